/*
 * Inserts only after `JsonFile::Read` returns, so a throwing read leaves no entry behind.
 */
#include "core/data/TemplateCache.h"

#include "core/data/JsonFile.h"

std::shared_ptr<const nlohmann::json> TemplateCache::Get(const std::string& full) {
  auto it = docs_.find(full);
  if (it != docs_.end()) return it->second;
  auto doc = JsonFile::Read(full);
  docs_.emplace(full, doc);
  return doc;
}
