/*
 * Loads scene and template files from the test data directory and checks both sides of the loader:
 * the nodes, field values, references and event listeners built from good files, and the exact
 * error line produced by bad ones. A test registers the small component types, loads or
 * instantiates through the scene manager, and then inspects the resulting nodes or the returned
 * error. Failing loads are also measured against counts taken beforehand, so that half-built
 * objects left in the world are noticed. The broken files run through one parameterised test, with
 * a table giving file, place and message for each.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Scene.h"
#include "core/data/DataPath.h"
#include "core/scene/SceneManager.h"
#include "core/services/Services.h"
#include "core/data/SceneDataTypes.h"
#include "support/WorldFixture.h"

namespace {
std::string SceneDataDir() { return std::string(ROLLRUN_TEST_DATA_DIR) + "/scenedata"; }

class SceneDataTest : public WorldFixture {
 protected:
  // Types are registered before any load because files name their components by string. Echo is
  // off since many tests provoke errors on purpose and read them from the log's entries instead.
  void SetUp() override {
    RegisterSdTypes(world->Types());
    world->Scenes().SetDataDir(SceneDataDir());
    world->GetServices().Log().SetEcho(false);
  }
  SceneManager& Scenes() { return world->Scenes(); }
  // Returns a reference, so a failed load cannot simply continue: the expectation records the
  // error text and the throw ends the test before the empty result is dereferenced. The fatal
  // ASSERT macros are no choice here, as they need a function returning void.
  Scene& Load(const std::string& rel) {
    auto r = Scenes().LoadSceneFileNow(rel);
    EXPECT_TRUE(r) << r.error;
    if (!r) throw std::runtime_error(r.error);
    return *r;
  }
};

// Compares component by component with a small tolerance, since angles and world positions pass
// through floating-point maths and may be off in the last digits. A failure then names the
// component that differs.
void ExpectNearVec(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST_F(SceneDataTest, RegistryMakesNamedComponentsAndKnowsTheirFields) {
  TypeRegistry& t = world->Types();
  EXPECT_TRUE(t.Has("SdProbe"));
  EXPECT_FALSE(t.Has("Nope"));
  EXPECT_EQ(t.Create("Nope"), nullptr);
  auto c = t.Create("SdProbe");
  // The cast checks the concrete class behind the base pointer, so a factory registered under the
  // wrong name would fail even if the name matched.
  ASSERT_NE(dynamic_cast<SdProbe*>(c.get()), nullptr);
  EXPECT_EQ(c->TypeName(), "SdProbe");
  // The reverse lookup, from C++ type to registered name.
  EXPECT_EQ(t.NameOf<SdMarker>(), "SdMarker");
  // Inherited description: the base's field and method plus its own.
  const TypeInfo* child = t.Find("SdMarkerChild");
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child->FindField("value"), nullptr);
  EXPECT_NE(child->FindField("extra"), nullptr);
  EXPECT_NE(child->FindMethod("Bump"), nullptr);
}

TEST_F(SceneDataTest, NestedSceneBuildsNodesFieldsAndReferences) {
  Scene& s = Load("scenes/nested.json");
  EXPECT_EQ(s.Name(), "Nested");
  ASSERT_EQ(s.Roots().size(), 3u);
  SceneNode* root = s.FindRoot("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Tag(), "Player");
  EXPECT_EQ(root->Layer(), 8);
  ExpectNearVec(root->LocalPosition(), {1, 2, 3});
  ExpectNearVec(root->LocalEulerAngles(), {0, 90, 0});
  ExpectNearVec(root->LocalScale(), {2, 2, 2});
  SceneNode* arm = root->Find("Arm");
  SceneNode* hand = root->Find("Arm/Hand");
  ASSERT_TRUE(arm && hand);
  ExpectNearVec(arm->LocalPosition(), {0, 1, 0});
  // Looked up by path although it is inactive; Find does not skip such nodes, and later checks
  // rely on that.
  EXPECT_FALSE(hand->ActiveSelf());

  auto* p = root->GetComponent<SdProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->count, -3);
  EXPECT_EQ(p->label, "hello");
  EXPECT_TRUE(p->flag);
  ExpectNearVec(p->offset, {0.5f, 1, -1});
  EXPECT_EQ(p->tint, Color(1, 0, 0, 0.5f));
  const Quat want = math::FromEulerDegrees({0, 0, 90});
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped before comparing with 1.
  EXPECT_NEAR(std::abs(glm::dot(p->turn, want)), 1.0f, 1e-5f);
  EXPECT_EQ(p->mode, SdMode::Fast);
  EXPECT_EQ(p->modes, (std::vector<SdMode>{SdMode::Slow, SdMode::Slow, SdMode::Fast}));
  EXPECT_EQ(p->weights, (std::vector<double>{1, 2.5, 3}));
  EXPECT_EQ(p->spawn.path, "templates/crate.json");

  // References point at the objects of this file.
  auto* handMarker = hand->GetComponent<SdMarker>();
  auto* otherMarker = s.FindRoot("Other")->GetComponent<SdMarker>();
  EXPECT_EQ(p->target.Get(), hand);
  EXPECT_EQ(p->buddy.Get(), handMarker);
  ASSERT_EQ(p->path.size(), 3u);
  EXPECT_EQ(p->path[0].Get(), arm);
  EXPECT_EQ(p->path[1].Get(), s.FindRoot("Other"));
  // An empty reference keeps its slot in the list, which is why the size above is 3 and not 2.
  EXPECT_FALSE(p->path[2]);
  auto* child = s.FindRoot("Child")->GetComponent<SdMarkerChild>();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->value, 5);
  EXPECT_EQ(child->extra, "x");
  EXPECT_EQ(child->probe.Get(), p);  // a node path picks the component of the field's type

  // Created hooks ran once, after the values were in place; inactive and disabled ones wait.
  EXPECT_EQ(p->created, 1);
  EXPECT_TRUE(p->sawTarget);
  // Read inside the probe's created hook: 7 is the marker's loaded value, not its default 0. The
  // reference and the other component's fields were therefore ready, even though that marker's own
  // hook had not run.
  EXPECT_EQ(p->sawBuddyValue, 7);
  EXPECT_EQ(handMarker->created, 0);
  EXPECT_EQ(handMarker->value, 7);
  EXPECT_FALSE(otherMarker->Enabled());
  // Being disabled did not hold back this marker's created hook. The marker on the inactive hand
  // node is the one still waiting, with a count of 0.
  EXPECT_EQ(otherMarker->created, 1);
  EXPECT_FALSE(otherMarker->IsActiveAndEnabled());
}

TEST_F(SceneDataTest, WiredSceneEventCallsDataListenersThenCodeOnesAndSkipsDestroyedTargets) {
  Scene& s = Load("scenes/nested.json");
  auto* p = s.FindRoot("Root")->GetComponent<SdProbe>();
  auto* other = s.FindRoot("Other")->GetComponent<SdMarker>();
  auto* hand = s.FindRoot("Root")->Find("Arm/Hand")->GetComponent<SdMarker>();
  std::vector<std::string> order;
  // Captures the hand marker's value at the moment of the call. It starts at 7, so "after 8"
  // proves that the listener wired in the file had already bumped it when the code listener ran.
  p->onPing.Subscribe([&](int v) { order.push_back("code " + std::to_string(v) + " after " + std::to_string(hand->value)); });
  // Two listeners come from the file and one from the subscription above.
  EXPECT_EQ(p->onPing.ListenerCount(), 3u);
  p->onPing.Invoke(5);
  EXPECT_EQ(other->value, 2);
  EXPECT_EQ(hand->value, 8);
  EXPECT_EQ(order, (std::vector<std::string>{"code 5 after 8"}));
  // The file still wires a listener to this marker. The next Invoke must pass over the destroyed
  // target and go on to the hand marker, taking it from 8 to 9.
  world->DestroyImmediate(*other);
  p->onPing.Invoke(6);
  EXPECT_EQ(hand->value, 9);
}

TEST_F(SceneDataTest, TemplatesApplyOverridesAndKeepTheirReferencesInside) {
  Scene& s = Load("scenes/with_templates.json");
  SceneNode* level = s.FindRoot("Level");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->ChildCount(), 3u);
  SceneNode* a = level->Find("CrateA");
  SceneNode* b = level->Find("CrateB");
  ASSERT_TRUE(a && b);
  ExpectNearVec(a->LocalPosition(), {1, 0, 0});
  ExpectNearVec(b->LocalPosition(), {5, 0, 0});
  // CrateA shows what the template gives when tag and value are not overridden, CrateB the same
  // fields replaced: "Untagged" against "Item", 3 against 42.
  EXPECT_EQ(a->Tag(), "Untagged");
  EXPECT_EQ(b->Tag(), "Item");
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_EQ(a->GetComponent<SdMarker>()->value, 3);
  EXPECT_EQ(b->GetComponent<SdMarker>()->value, 42);

  // Each instance's own paths ("Crate/Lid") name that instance's nodes.
  auto* pa = a->GetComponent<SdProbe>();
  auto* pb = b->GetComponent<SdProbe>();
  // Both crates come from the same reference text, so a lookup from the scene's root, or a pointer
  // shared with the cached template, would give both probes the same lid.
  EXPECT_EQ(pa->target.Get(), a->Find("Lid"));
  EXPECT_EQ(pa->buddy.Get(), a->GetComponent<SdMarker>());
  EXPECT_EQ(pb->target.Get(), b->Find("Lid"));
  EXPECT_TRUE(pa->sawTarget);
  // 3 is the template's marker value, so the instance's references and values were in place before
  // its hooks ran.
  EXPECT_EQ(pa->sawBuddyValue, 3);
  EXPECT_EQ(pb->created, 0);  // inactive instance

  // The scene refers into instances by their overridden names.
  auto* w = s.FindRoot("Watcher")->GetComponent<SdProbe>();
  EXPECT_EQ(w->target.Get(), b->Find("Lid"));
  EXPECT_EQ(w->buddy.Get(), a->GetComponent<SdMarker>());

  // A template inside a template, with its own override.
  SceneNode* inner = level->Find("Shelf/Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_FLOAT_EQ(inner->GetComponent<SdProbe>()->speed, 9.0f);
  // References stay inside the instance even when it is nested in another template; the override
  // of speed does not disturb them.
  EXPECT_EQ(inner->GetComponent<SdProbe>()->target.Get(), inner->Find("Lid"));
  // Counts distinct templates, not instances: the crates share one entry.
  EXPECT_EQ(Scenes().CachedTemplateCount(), 2u);
}

TEST_F(SceneDataTest, InstantiateCopiesACachedTemplateIntoAScene) {
  Scene& s = world->ActiveScene();
  SceneNode& parent = s.CreateRoot("Holder");
  // This overload takes a position and rotation and makes a root node; the one used for the second
  // copy takes a parent instead.
  auto first = Scenes().Instantiate(TemplateRef{"templates/crate.json"}, s, Vec3(3, 0, 4),
                                    math::FromEulerDegrees({0, 180, 0}));
  ASSERT_TRUE(first) << first.error;
  auto second = Scenes().Instantiate(TemplateRef{"templates/crate.json"}, s, &parent);
  ASSERT_TRUE(second) << second.error;
  // The second call reuses the entry made by the first, yet the two results are separate nodes.
  EXPECT_EQ(Scenes().CachedTemplateCount(), 1u);
  EXPECT_NE(first.value, second.value);
  EXPECT_EQ(first->Name(), "Crate");
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_EQ(second->Parent(), &parent);
  ExpectNearVec(first->Position(), {3, 0, 4});
  // A half turn about y can also be written as (180, 0, 180). The comparison is per component, so
  // it needs the form with x and z at zero.
  ExpectNearVec(first->EulerAngles(), {0, 180, 0});
  auto* probe = first->GetComponent<SdProbe>();
  EXPECT_EQ(probe->created, 1);
  EXPECT_TRUE(probe->sawTarget);
  EXPECT_EQ(probe->target.Get(), first->Find("Lid"));
  // Each copy's probe points at its own lid, so references are resolved again for every copy
  // rather than carried over from the first.
  EXPECT_EQ(second->GetComponent<SdProbe>()->target.Get(), second->Find("Lid"));
}

TEST_F(SceneDataTest, InstantiateFailuresReturnAnErrorAndLeaveNothing) {
  Scene& s = world->ActiveScene();
  // Taken before the loop and compared after each case, so nodes left behind by one failure are
  // caught at that case.
  const std::size_t objects = world->LiveObjectCount();
  // A template path and the whole error text it must give.
  struct Case {
    std::string path, error;
  };
  // Errors about a file's presence or content start with its full path, while the escaping path is
  // reported as it was given. For the loop, the file named is loop_b, where the step that closes
  // the circle stands, and the chain runs from loop_a back to itself.
  const std::vector<Case> cases = {
      {"", "Instantiate: empty template reference"},
      {"templates/none.json", SceneDataDir() + "/templates/none.json: cannot open file"},
      {"../scenes.json", "../scenes.json: path \"../scenes.json\" leaves the data directory"},
      {"templates/bad_value.json",
       SceneDataDir() + "/templates/bad_value.json: /node/components/0/speed: expected a number, got \"fast\""},
      {"templates/loop_a.json", SceneDataDir() + "/templates/loop_b.json: /node/children/0/template: template "
                                        "recursion: templates/loop_a.json -> templates/loop_b.json -> "
                                        "templates/loop_a.json"},
  };
  for (const auto& c : cases) {
    // Emptied per case, so the count of one below belongs to this path alone.
    world->GetServices().Log().Clear();
    auto r = Scenes().Instantiate(TemplateRef{c.path}, s);
    EXPECT_FALSE(r) << c.path;
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(world->GetServices().Log().Count(LogLevel::Error), 1u) << c.path;
    EXPECT_EQ(world->LiveObjectCount(), objects) << c.path;
    // The scene was empty at the start, so any root here would be a leftover of the failed call.
    EXPECT_TRUE(s.Roots().empty()) << c.path;
  }
}

// ---------------------------------------------------------------------------------------------
// Broken files: each fails with one line naming file, place and fault, and builds nothing.

struct BrokenCase {
  const char* file;       ///< scene file, relative to the test data dir
  const char* errorFile;  ///< file named in the error, when not the scene file itself
  // Held as std::string, unlike its neighbours, because the deep-nesting case builds its pointer
  // at run time. The others point to string literals, which outlive the test table.
  std::string place;      ///< JSON pointer or line/column; "" for whole-file errors
  // The rest of the error line after file and place, compared in full.
  const char* message;
};

// Used for long JSON pointers; an n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Joins the fixture, with its registered types and data directory, to the table of broken files.
// Each row gets a fresh fixture, so counts and log entries do not carry over.
class SceneDataBrokenTest : public SceneDataTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SceneDataBrokenTest, FailsWithOneLineAndLeavesNothing) {
  const BrokenCase& c = GetParam();
  // Both counts are taken before the load and must be the same after it, even for files whose
  // fault is found after some nodes were built.
  const std::size_t objects = world->LiveObjectCount();
  const std::size_t scenes = world->AllScenes().size();
  // Assembled from up to three parts. For bad_layer.json it reads: data directory,
  // "/broken/bad_layer.json: ", "/nodes/0/layer: ", "expected a layer 0..31, got 40".
  std::string expected = SceneDataDir() + "/" + (c.errorFile ? c.errorFile : c.file) + ": ";
  // Whole-file errors have no place; its separator is dropped too, so the text does not get a
  // doubled ": ".
  if (!c.place.empty()) expected += c.place + ": ";
  expected += c.message;

  auto r = Scenes().LoadSceneFileNow(c.file);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, expected);
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_EQ(world->LiveObjectCount(), objects);
  EXPECT_EQ(world->AllScenes().size(), scenes);
  EXPECT_EQ(Scenes().LoadedCount(), 0);
  const auto& log = world->GetServices().Log();
  // Fatal on purpose: back() on an empty list is undefined, so the test must stop here if nothing
  // was logged.
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  // The logged line and the returned one are identical, so either can be used to find the fault.
  EXPECT_EQ(log.Entries().back().message, expected);
}

// Pointers count from zero, so /nodes/1/components/1 is the second component of the second node,
// while "#2" in the override message counts from one. A fault inside a template names the
// template's file through errorFile; a fault in how a scene uses a template names the scene. In
// deep_nodes.json the refused node lies 201 child steps below its root, one past the limit of 200.
INSTANTIATE_TEST_SUITE_P(
    SceneData, SceneDataBrokenTest,
    ::testing::Values(
        BrokenCase{"broken/does_not_exist.json", nullptr, "", "cannot open file"},
        BrokenCase{"broken/malformed.json", nullptr, "line 3, column 22",
                   "syntax error while parsing array - unexpected number literal; expected ']'"},
        BrokenCase{"broken/not_object.json", nullptr, "", "expected a scene object {\"nodes\": [...]}"},
        BrokenCase{"broken/unknown_type.json", nullptr, "/nodes/0/components/0/type",
                   "unknown component type \"Nope\""},
        BrokenCase{"broken/unknown_field.json", nullptr, "/nodes/0/components/0/bogus",
                   "unknown field \"bogus\" of SdProbe"},
        BrokenCase{"broken/unknown_node_key.json", nullptr, "/nodes/0/colour", "unknown node key \"colour\""},
        BrokenCase{"broken/wrong_value.json", nullptr, "/nodes/1/components/1/speed",
                   "expected a number, got \"abc\""},
        BrokenCase{"broken/wrong_vector.json", nullptr, "/nodes/0/position/1", "expected a number, got \"x\""},
        BrokenCase{"broken/list_element.json", nullptr, "/nodes/0/components/0/weights/2",
                   "expected a number, got \"x\""},
        BrokenCase{"broken/int_fraction.json", nullptr, "/nodes/0/components/0/count",
                   "expected an integer, got 1.5"},
        BrokenCase{"broken/bad_layer.json", nullptr, "/nodes/0/layer", "expected a layer 0..31, got 40"},
        BrokenCase{"broken/enum_name.json", nullptr, "/nodes/0/components/0/mode",
                   "unknown value \"Medium\" (one of: Slow, Fast)"},
        BrokenCase{"broken/ref_as_text.json", nullptr, "/nodes/0/components/0/target",
                   "expected a reference {\"ref\": \"Node/Path\"} or null, got \"A\""},
        BrokenCase{"broken/dangling_ref.json", nullptr, "/nodes/0/components/0/target/ref",
                   "dangling reference \"A/C\": \"A\" has no child \"C\""},
        BrokenCase{"broken/dangling_component.json", nullptr, "/nodes/0/components/0/buddy/ref",
                   "dangling reference \"A#SdMarker\": node \"A\" has no SdMarker component"},
        BrokenCase{"broken/wrong_component_type.json", nullptr, "/nodes/0/components/0/buddy",
                   "SdProbe is not a SdMarker"},
        BrokenCase{"broken/late_error.json", nullptr, "/nodes/1/components/1/target/ref",
                   "dangling reference \"Gone\": no root node \"Gone\" in this file"},
        BrokenCase{"broken/missing_method.json", nullptr, "/nodes/0/components/0/onPing/0/method",
                   "no registered method \"Nope\" on any component of node \"A\""},
        BrokenCase{"broken/enabled_on_component.json", nullptr, "/nodes/0/components/0/enabled",
                   "SdPlain is not a behaviour; it has no enabled flag"},
        BrokenCase{"broken/missing_template.json", nullptr, "/nodes/0/template",
                   "cannot open template " ROLLRUN_TEST_DATA_DIR "/scenedata/templates/none.json"},
        BrokenCase{"broken/absolute_template.json", nullptr, "/nodes/0/template",
                   "absolute path \"/etc/hostname\" not allowed: paths are relative to the data directory"},
        BrokenCase{"broken/escaping_template.json", nullptr, "/nodes/0/template",
                   "path \"templates/../../../secret.json\" leaves the data directory"},
        BrokenCase{"broken/escaping_field.json", nullptr, "/nodes/0/components/0/spawn/template",
                   "path \"../scenes.json\" leaves the data directory"},
        BrokenCase{"broken/recursion.json", "templates/loop_b.json", "/node/children/0/template",
                   "template recursion: templates/loop_a.json -> templates/loop_b.json -> templates/loop_a.json"},
        BrokenCase{"broken/template_bad_value.json", "templates/bad_value.json", "/node/components/0/speed",
                   "expected a number, got \"fast\""},
        BrokenCase{"broken/not_a_template.json", "templates/not_a_template.json", "",
                   "expected a template object {\"node\": {...}}"},
        BrokenCase{"broken/override_missing.json", nullptr, "/nodes/0/overrides/components/1/type",
                   "the template has no component #2 of type SdMarker to override"},
        BrokenCase{"broken/override_unknown_field.json", nullptr, "/nodes/0/overrides/components/0/valu",
                   "unknown field \"valu\" of SdMarker"},
        BrokenCase{"broken/deep_value.json", nullptr, "/nodes/0/components/0/speed",
                   "expected a number, got [[[...]]]"},
        BrokenCase{"broken/deep_nodes.json", nullptr, "/nodes/0" + Repeat("/children/0", 201),
                   "nodes nested more than 200 deep"},
        // A template's second instance, nested so deep that its lid is a level too deep.
        BrokenCase{"broken/deep_template_copy.json", "templates/crate.json", "/node/children/0",
                   "nodes nested more than 200 deep"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      // Test names may hold letters, digits and underscores, so folder and extension are cut off:
      // "broken/bad_layer.json" becomes "bad_layer". The names must also be unique, so a file can
      // appear in the table just once.
      std::string n = info.param.file;
      n = n.substr(n.find('/') + 1);
      return n.substr(0, n.find('.'));
    });

TEST(SceneDataPathTest, AcceptsOnlyPathsInsideTheDataDirectory) {
  // What counts is where the path ends up, not whether it contains "..": "a/../b.json" stays
  // inside, "a/../../x.json" climbs one level too far. "templates/.." and "." resolve to the data
  // directory itself, which is no file, so both are refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"scenes/main.json", true},   {"a/../b.json", true},    {"./templates/x.json", true},
      {"", false},                  {".", false},             {"../x.json", false},
      {"a/../../x.json", false},    {"/etc/passwd", false},   {"templates/..", false},
  };
  // Check returns an error text, and an empty one means the path is accepted.
  for (auto& [path, ok] : cases) EXPECT_EQ(DataPath::Check(path).empty(), ok) << path;
  // The "." is dropped and ".." cancels the "b" before it.
  EXPECT_EQ(DataPath::Normalize("./a/b/../c.json"), "a/c.json");
}
