/*
 * Expands a scene or template document into the nodes, components and field values of a ScenePlan,
 * without making any live object. AddScene and AddTemplate are the entries; both lead to
 * PlanNodeJson, which recurses through children and, where a node names a template, goes through
 * PlanInstance and PlanTemplateRoot back to itself. An instance's overrides are applied once the
 * template's tree is planned. Field values stay as pointers into the parsed documents, each with
 * the file, scope and path needed to look up references and report errors. The first problem
 * throws and leaves the plan partly filled.
 */
#include "core/data/ScenePlanner.h"

#include "core/data/DataError.h"
#include "core/data/DataPath.h"
#include "core/data/FieldCodec.h"
#include "core/data/TemplateCache.h"
#include "core/data/TypeRegistry.h"

namespace {
std::string Key(const std::string& k) { return DataError::PointerToken(k); }
std::string Index(std::size_t i) { return "/" + std::to_string(i); }

// Node settings never need the reference context; this one answers nothing.
class NoContext final : public FieldContext {
 public:
  bool Resolve(std::string_view, RefTarget&, std::string& error) const override {
    error = "no references here";
    return false;
  }
  const EnumNames* FindEnum(std::type_index) const override { return nullptr; }
  std::string TypeNameOf(std::type_index) const override { return {}; }
  const MethodInfo* FindMethod(const Component&, std::string_view) const override { return nullptr; }
  std::string CheckDataFile(std::string_view) const override { return "no files here"; }
};
}  // namespace

ScenePlanner::ScenePlanner(const TypeRegistry& types, TemplateCache& templates,
                           std::string dataDir, ScenePlan& plan)
    : types_(types), templates_(templates), dataDir_(std::move(dataDir)), plan_(plan) {}

void ScenePlanner::Fail(std::uint32_t file, const std::string& path, std::string message) const {
  throw DataError(plan_.files.at(file), path, std::move(message));
}

// `files` and `docs` grow together, so one index serves both. Storing the document here keeps the
// key and value pointers of each PlanField valid after planning.
std::uint32_t ScenePlanner::AddFile(std::string display, std::shared_ptr<const json> doc) {
  plan_.files.push_back(std::move(display));
  plan_.docs.push_back(std::move(doc));
  return static_cast<std::uint32_t>(plan_.files.size() - 1);
}

void ScenePlanner::AddScene(std::shared_ptr<const json> doc, const std::string& file) {
  const json& j = *doc;
  const std::uint32_t f = AddFile(file, doc);
  if (!j.is_object()) Fail(f, "", "expected a scene object {\"nodes\": [...]}");
  const std::uint32_t scope = static_cast<std::uint32_t>(plan_.scopes.size());
  plan_.scopes.emplace_back();
  const json* nodes = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "name") {
      if (!it->is_string()) Fail(f, "/name", "expected a text, got " + field_codec::Describe(*it));
      plan_.name = it->get<std::string>();
    } else if (it.key() == "nodes") {
      // Only remembered here, so the top-level keys are all checked before the first node is
      // planned.
      nodes = &*it;
    } else {
      Fail(f, Key(it.key()), "unknown scene key \"" + it.key() + "\" (expected \"name\" or \"nodes\")");
    }
  }
  if (!nodes) Fail(f, "", "missing \"nodes\" list");
  if (!nodes->is_array()) Fail(f, "/nodes", "expected a list of nodes, got " + field_codec::Describe(*nodes));
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    PlanNode& n = PlanNodeJson((*nodes)[i], f, scope, "/nodes" + Index(i), nullptr, 0);
    // The scope is reached by index because planning a template node appends to `scopes`, which
    // can move its elements; `&n` stays valid because `nodes` is a deque that grows only at its
    // end. The name is read after any overrides, so the scene's references use a renamed root's
    // new name.
    plan_.scopes[scope].roots.emplace_back(n.name, &n);
  }
}

const ScenePlanner::TemplatePath& ScenePlanner::ResolveTemplate(const std::string& rel) {
  // A path is checked and normalised on its first use; later calls get the stored result, a stored
  // problem included.
  auto [it, added] = templatePaths_.try_emplace(rel);
  TemplatePath& t = it->second;
  if (added) {
    t.problem = DataPath::Check(rel);
    if (t.problem.empty()) {
      t.key = DataPath::Normalize(rel);
      t.file = DataPath::Join(dataDir_, t.key);
    }
  }
  return t;
}

PlanNode& ScenePlanner::AddTemplate(const std::string& rel) {
  const std::string& problem = ResolveTemplate(rel).problem;
  if (!problem.empty()) throw DataError(rel, "", problem);
  // On an empty plan index 0 names no file yet. PlanTemplateRoot then passes a missing-file error
  // on unchanged, as there is no referring place to report.
  return PlanTemplateRoot(rel, 0, {}, nullptr, 0);
}

PlanNode& ScenePlanner::PlanNodeJson(const json& j, std::uint32_t file, std::uint32_t scope,
                                     const std::string& path, PlanNode* parent, int depth) {
  if (!j.is_object()) Fail(file, path, "expected a node object, got " + field_codec::Describe(j));
  // Children and template instances each add one to the depth, so this limit bounds both kinds of
  // nesting.
  if (depth > kMaxDepth) Fail(file, path, "nodes nested more than " + std::to_string(kMaxDepth) + " deep");
  if (j.contains("template")) return PlanInstance(j, file, scope, path, parent, depth);
  if (plan_.nodes.size() >= kMaxNodes)
    Fail(file, path, "more than " + std::to_string(kMaxNodes) + " nodes");

  // Added before its children are planned, which gives the parent-first order that
  // SceneBuilder::CreateNodes relies on.
  PlanNode& n = plan_.nodes.emplace_back();
  n.parent = parent;
  if (parent) {
    parent->children.push_back(&n);
  } else {
    plan_.roots.push_back(&n);
  }
  const json* children = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (ApplyProperty(n, key, *it, file, path)) continue;
    if (key == "components") {
      if (!it->is_array())
        Fail(file, path + "/components", "expected a list of components, got " + field_codec::Describe(*it));
      for (std::size_t i = 0; i < it->size(); ++i)
        PlanComponentJson(n, (*it)[i], file, scope, path + "/components" + Index(i));
    } else if (key == "children") {
      if (!it->is_array())
        Fail(file, path + "/children", "expected a list of nodes, got " + field_codec::Describe(*it));
      // Planned only after the loop, so a bad key of this node is reported before any error inside
      // its children.
      children = &*it;
    } else if (key == "overrides") {
      Fail(file, path + "/overrides", "\"overrides\" needs a \"template\" beside it");
    } else {
      Fail(file, path + Key(key), "unknown node key \"" + key + "\"");
    }
  }
  if (children) {
    for (std::size_t i = 0; i < children->size(); ++i)
      PlanNodeJson((*children)[i], file, scope, path + "/children" + Index(i), &n, depth + 1);
  }
  return n;
}

PlanNode& ScenePlanner::PlanInstance(const json& j, std::uint32_t file, std::uint32_t scope,
                                     const std::string& path, PlanNode* parent, int depth) {
  const json& t = j["template"];
  if (!t.is_string())
    Fail(file, path + "/template", "expected a template file path, got " + field_codec::Describe(t));
  const std::string& rel = t.get_ref<const std::string&>();
  const std::string& problem = ResolveTemplate(rel).problem;
  if (!problem.empty()) Fail(file, path + "/template", problem);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "components" || key == "children")
      Fail(file, path + Key(key),
           "a template instance takes no \"" + key + "\"; change its components under \"overrides\"");
  }

  // The expansion comes before the loop below, because that loop changes values the template has
  // already set on its root.
  PlanNode& root = PlanTemplateRoot(rel, file, path + "/template", parent, depth + 1);

  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "template") continue;
    if (key == "overrides") {
      // The instance's file and scope are passed, not the template's, so references in override
      // values are looked up among the names of the file that wrote the override.
      ApplyOverrides(root, *it, file, scope, path + "/overrides");
    } else if (!ApplyProperty(root, key, *it, file, path)) {
      Fail(file, path + Key(key), "unknown key \"" + key + "\" beside a template");
    }
  }
  return root;
}

PlanNode& ScenePlanner::PlanTemplateRoot(const std::string& rel, std::uint32_t refFile,
                                         const std::string& refPath, PlanNode* parent, int depth) {
  const TemplatePath& where = ResolveTemplate(rel);
  const std::string& key = where.key;
  // The stack holds the templates being expanded at this moment. With "a" and "b" on it and "a"
  // asked for again, `chain` becomes "a -> b -> " and the message ends in "a -> b -> a".
  for (std::size_t i = 0; i < templateStack_.size(); ++i) {
    if (templateStack_[i] != key) continue;
    std::string chain;
    for (std::size_t k = i; k < templateStack_.size(); ++k) chain += templateStack_[k] + " -> ";
    Fail(refFile, refPath, "template recursion: " + chain + key);
  }
  if (depth > kMaxDepth) Fail(refFile, refPath, "templates nested more than " + std::to_string(kMaxDepth) + " deep");

  std::shared_ptr<const json> doc;
  try {
    doc = templates_.Get(where.file);
  } catch (const DataError& e) {
    // A missing template is reported at the place that names it. Other errors, such as bad syntax,
    // keep their own file and position inside the template.
    if (e.GetKind() != DataError::Kind::MissingFile || plan_.files.empty()) throw;
    Fail(refFile, refPath, "cannot open template " + e.File());
  }
  const std::uint32_t f = AddFile(where.file, doc);
  const json& j = *doc;
  if (!j.is_object() || !j.contains("node"))
    Fail(f, "", "expected a template object {\"node\": {...}}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "node") Fail(f, Key(it.key()), "unknown template key \"" + it.key() + "\"");

  // Each use of a template gets a scope of its own, so references inside one instance lead to that
  // instance's nodes and not to those of another.
  const std::uint32_t scope = static_cast<std::uint32_t>(plan_.scopes.size());
  plan_.scopes.emplace_back();
  templateStack_.push_back(key);
  PlanNode& root = PlanNodeJson(j["node"], f, scope, "/node", parent, depth);
  // Popped once the subtree is planned, so the same template may be used again beside this one;
  // only nesting it in itself is refused.
  templateStack_.pop_back();
  // Recorded before PlanInstance can rename the root, so references written in the template still
  // find it by the name used there.
  plan_.scopes[scope].roots.emplace_back(root.name, &root);
  return root;
}

void ScenePlanner::PlanComponentJson(PlanNode& node, const json& j, std::uint32_t file,
                                     std::uint32_t scope, const std::string& path) {
  if (!j.is_object()) Fail(file, path, "expected a component object, got " + field_codec::Describe(j));
  auto type = j.find("type");
  if (type == j.end()) Fail(file, path, "component without \"type\"");
  if (!type->is_string()) Fail(file, path + "/type", "expected a type name, got " + field_codec::Describe(*type));
  const auto& name = type->get_ref<const std::string&>();
  const TypeInfo* info = types_.Find(name);
  if (!info) Fail(file, path + "/type", "unknown component type \"" + name + "\"");
  PlanComponent& c = node.components.emplace_back();
  c.type = info;
  AddValues(c, j, file, scope, path);
  // Overrides add paths of their own later, but these two keep pointing at the declaration, which
  // is the place named when a required reference is not set.
  c.file = file;
  c.path = static_cast<std::uint32_t>(plan_.paths.size() - 1);  // the path AddValues recorded
}

// Serves declarations and overrides alike. Fields are appended, so an override follows the value
// it changes, while `enabled` is a single slot in which the last value stays. Both pointers kept
// in a PlanField lead into the document, not to locals of the loop.
void ScenePlanner::AddValues(PlanComponent& c, const json& j, std::uint32_t file,
                             std::uint32_t scope, const std::string& path) {
  const auto base = static_cast<std::uint32_t>(plan_.paths.size());
  plan_.paths.push_back(path);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    if (key == "enabled") {
      if (!it->is_boolean()) Fail(file, path + "/enabled", "expected true or false, got " + field_codec::Describe(*it));
      c.enabled = it->get<bool>();
      c.enabledFile = file;
      c.enabledPath = path + "/enabled";
      continue;
    }
    const FieldInfo* f = c.type->FindField(key);
    if (!f) Fail(file, path + Key(key), "unknown field \"" + key + "\" of " + c.type->Name());
    c.fields.push_back(PlanField{f, &*it, &key, file, scope, base});
  }
}

void ScenePlanner::ApplyOverrides(PlanNode& root, const json& overrides, std::uint32_t file,
                                  std::uint32_t scope, const std::string& path) {
  if (!overrides.is_object())
    Fail(file, path, "expected an object of overrides, got " + field_codec::Describe(overrides));
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    if (ApplyProperty(root, key, *it, file, path)) continue;
    if (key != "components") Fail(file, path + Key(key), "unknown override \"" + key + "\"");
    if (!it->is_array())
      Fail(file, path + "/components", "expected a list of component overrides, got " + field_codec::Describe(*it));
    // The k-th entry naming a type changes the template's k-th component of that type.
    std::vector<std::pair<const TypeInfo*, std::size_t>> seen;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& entry = (*it)[i];
      const std::string epath = path + "/components" + Index(i);
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        Fail(file, epath, "expected a component override {\"type\": ..., fields}");
      const auto& name = entry["type"].get_ref<const std::string&>();
      const TypeInfo* info = types_.Find(name);
      if (!info) Fail(file, epath + "/type", "unknown component type \"" + name + "\"");
      // The first entry of a type finds nothing in `seen`, keeps 0 and is stored with count 0; the
      // second raises the count to 1 and takes 1, the third takes 2.
      std::size_t nth = 0;
      for (auto& [t, count] : seen)
        if (t == info) nth = ++count;
      if (nth == 0) seen.emplace_back(info, 0);
      PlanComponent* target = nullptr;
      std::size_t k = 0;
      // `k` advances only on components of the wanted type. With Light, Sound, Light and `nth` 1,
      // the first Light compares 0 and is passed over, Sound is not counted, and the second Light
      // compares 1 and is chosen.
      for (auto& c : root.components)
        if (c.type == info && k++ == nth) {
          target = &c;
          break;
        }
      // `nth` counts from 0 but the message from 1: a second Light entry without a match reports
      // "component #2 of type Light".
      if (!target)
        Fail(file, epath + "/type",
             "the template has no " + (nth ? "component #" + std::to_string(nth + 1) + " of type " : std::string()) +
                 name + (nth ? "" : " component") + " to override");
      AddValues(*target, entry, file, scope, epath);
    }
  }
}

// Returns false only for a key that is not a node setting, so that callers can try their own keys
// next; a known key with a bad value throws. Nodes, instances and overrides share it, hence the
// caller's `path` in front of the error's place.
bool ScenePlanner::ApplyProperty(PlanNode& n, const std::string& key, const json& v,
                                 std::uint32_t file, const std::string& path) const {
  static const NoContext none;
  FieldError err;
  bool ok = true;
  if (key == "name") {
    ok = FieldCodec<std::string>::Decode(v, n.name, none, err);
  } else if (key == "tag") {
    ok = FieldCodec<std::string>::Decode(v, n.tag, none, err);
  } else if (key == "layer") {
    ok = FieldCodec<int>::Decode(v, n.layer, none, err);
    // The codec accepts any int that fits, so the range is checked here: 0 and 31 pass, -1 and 32
    // fail.
    if (ok && (n.layer < 0 || n.layer > 31)) {
      ok = false;
      err.message = "expected a layer 0..31, got " + field_codec::Describe(v);
    }
  } else if (key == "active") {
    ok = FieldCodec<bool>::Decode(v, n.active, none, err);
  } else if (key == "position") {
    ok = FieldCodec<Vec3>::Decode(v, n.position, none, err);
  } else if (key == "rotation") {
    // The floats are written through a pointer to `x`, which relies on Vec3 holding x, y and z one
    // after another.
    ok = field_codec::DecodeFloats(v, &n.euler.x, 3, 0, "Euler angles [x, y, z] in degrees", err);
  } else if (key == "scale") {
    ok = FieldCodec<Vec3>::Decode(v, n.scale, none, err);
  } else {
    return false;
  }
  // For a node at "/nodes/2" with a bad "position", the place is "/nodes/2/position", followed by
  // whatever inner path the codec reported.
  if (!ok) Fail(file, path + Key(key) + err.path, err.message);
  return true;
}
