// libFuzzer target of the save reader: any stored text must be read without a crash, a throw
// or undefined behaviour, and whatever it reads must write a document that reads back cleanly
// to the same tree. Built by tests/fuzz/run with clang, never by the GoogleTest build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/persistence/SaveDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SaveLoadData tree;
  const SaveDocument::ReadResult result = SaveDocument::Read(text, tree);
  if (!result.readable) return 0;
  const std::string written = SaveDocument::Write(tree);
  SaveLoadData again;
  const SaveDocument::ReadResult reread = SaveDocument::Read(written, again);
  if (!reread.Clean() || SaveDocument::Write(again) != written) std::abort();
  return 0;
}
