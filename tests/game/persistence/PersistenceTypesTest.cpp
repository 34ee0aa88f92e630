/*
 * Registers the persistence types in an empty registry, creates a SaveLoadSystem by its name and
 * sets its saveDelay through the registry's field entry, with NoContext answering every scene
 * lookup with a failure.
 */
#include "game/persistence/PersistenceTypes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/TypeRegistry.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

// The save system's one field needs nothing from the scene being loaded.
struct NoContext : FieldContext {
  bool Resolve(std::string_view, RefTarget&, std::string&) const override { return false; }
  const EnumNames* FindEnum(std::type_index) const override { return nullptr; }
  std::string TypeNameOf(std::type_index) const override { return {}; }
  const MethodInfo* FindMethod(const Component&, std::string_view) const override { return nullptr; }
  std::string CheckDataFile(std::string_view) const override { return "unused"; }
};

TEST(PersistenceTypesTest, SaveSystemIsCreatableWithItsCooldownFromSceneData) {
  TypeRegistry types;
  RegisterPersistenceTypes(types);
  auto c = types.Create("SaveLoadSystem");
  auto* system = dynamic_cast<SaveLoadSystem*>(c.get());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->SaveDelay(), 1.0f);

  const FieldInfo* field = types.Find("SaveLoadSystem")->FindField("saveDelay");
  ASSERT_NE(field, nullptr);
  FieldError error;
  // 0.25 is a power of two, so the double in the JSON value becomes a float without rounding and
  // the exact comparison below holds.
  ASSERT_TRUE(field->set(*system, nlohmann::json(0.25), NoContext{}, error)) << error.message;
  EXPECT_EQ(system->SaveDelay(), 0.25f);
}

}  // namespace
