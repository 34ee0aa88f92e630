/*
 * Holds one component type's description in small vectors searched by name, with names kept unique
 * on adding. A replaced entry keeps its place in the order.
 */
#include "core/data/TypeInfo.h"

#include "core/Component.h"

// Gives nullptr until `SetFactory` has supplied a factory.
std::unique_ptr<Component> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (auto& m : methods_)
    if (m.name == name) return &m;
  return nullptr;
}

void TypeInfo::AddField(FieldInfo f) {
  for (auto& existing : fields_)
    if (existing.name == f.name) {
      existing = std::move(f);
      return;
    }
  // May move the vector's storage, so `FindField` pointers must not outlive a later add.
  fields_.push_back(std::move(f));
}

void TypeInfo::AddMethod(MethodInfo m) {
  for (auto& existing : methods_)
    if (existing.name == m.name) {
      existing = std::move(m);
      return;
    }
  methods_.push_back(std::move(m));
}
