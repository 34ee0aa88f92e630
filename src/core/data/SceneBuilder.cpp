/*
 * Builds the live nodes of a plan in two stages. Nodes are made in batches that resume at `next_`;
 * once they all exist, one call attaches the components, writes their fields and sets the tags.
 * Each field's setter gets this object as its context, and a reference lookup then walks the
 * plan's nodes, not the live ones, in the scope put into `scope_` just before the write. Live
 * nodes are held through `Ref`, as they can be destroyed between batches; finding one gone ends
 * the build with an error.
 */
#include "core/data/SceneBuilder.h"

#include "core/Behaviour.h"
#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/data/DataError.h"
#include "core/data/DataPath.h"
#include "core/data/TypeRegistry.h"

SceneBuilder::SceneBuilder(World& world, ScenePlan plan, std::string dataDir)
    : world_(world), types_(world.Types()), plan_(std::move(plan)), dataDir_(std::move(dataDir)) {}

SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::SetTarget(Scene& scene, SceneNode* parent) {
  scene_ = &scene;
  parent_ = Ref<SceneNode>(parent);
  hasParent_ = parent != nullptr;
}

void SceneBuilder::SetRootPose(const Vec3& position, const Quat& rotation) {
  rootPose_ = std::make_pair(position, rotation);
}

void SceneBuilder::LostNodes() const {
  throw DataError(plan_.files.empty() ? std::string("scene") : plan_.files.front(), "",
                  "nodes being loaded were destroyed before loading ended");
}

// Parents stand before their children in the plan, so a parent's `built` is already filled when
// the child's turn comes. With 250 nodes and a budget of 100, successive calls return 100, 100, 50
// and then 0.
std::size_t SceneBuilder::CreateNodes(std::size_t budget) {
  std::size_t made = 0;
  while (made < budget && next_ < plan_.nodes.size()) {
    PlanNode& p = plan_.nodes[next_];
    SceneNode* parent = nullptr;
    if (p.parent) {
      parent = p.parent->built.Get();
      if (!parent) LostNodes();
    } else if (hasParent_) {
      // `hasParent_` remembers that a parent was given, so one destroyed since then is an error
      // and the node does not become a scene root instead.
      parent = parent_.Get();
      if (!parent) LostNodes();
    }
    SceneNode& n = parent ? parent->CreateChild(p.name) : scene_->CreateRoot(p.name);
    if (p.position != Vec3(0.0f)) n.SetLocalPosition(p.position);
    if (p.euler != Vec3(0.0f)) n.SetLocalEulerAngles(p.euler);
    if (p.scale != Vec3(1.0f)) n.SetLocalScale(p.scale);
    if (p.layer != 0) n.SetLayer(p.layer);
    if (!p.active) n.SetActive(false);
    p.built = Ref<SceneNode>(&n);
    ++next_;
    ++made;
  }
  return made;
}

void SceneBuilder::SetValues() {
  for (auto& p : plan_.nodes)
    if (!p.built) LostNodes();
  if (rootPose_ && !plan_.roots.empty()) {
    SceneNode& root = *plan_.roots.front()->built;
    // A world pose, written over the local position and rotation that CreateNodes set. Only the
    // first root gets it.
    root.SetPosition(rootPose_->first);
    root.SetRotation(rootPose_->second);
  }
  // Every component exists before any value is written, so references can name any of them.
  for (auto& p : plan_.nodes) {
    for (auto& c : p.components) {
      Component& made = p.built->Attach(c.type->Create(), false);
      c.built = Ref<Component>(&made);
    }
  }
  for (auto& p : plan_.nodes) {
    for (auto& c : p.components) {
      Component& comp = *c.built;
      // The template's own values stand before those of overrides, so a field named in both is set
      // twice, the override last.
      for (auto& f : c.fields) {
        // Resolve reads its scope from here. It is set per field because an override's value can
        // belong to another scope than the template's value for the same component.
        scope_ = f.scope;
        FieldError err;
        if (!f.info->set(comp, *f.value, *this, err))
          throw DataError(plan_.files[f.file],
                          plan_.paths[f.base] + DataError::PointerToken(*f.key) + err.path, err.message);
      }
      // Checked only after all of this component's fields are written, since an override may be
      // what supplies the reference.
      for (const RequiredInfo& r : c.type->RequiredFields())
        if (!r.isSet(comp))
          throw DataError(plan_.files[c.file], plan_.paths[c.path],
                          c.type->Name() + " needs \"" + r.name + "\": a reference to an existing object");
      if (c.enabled) {
        auto* b = dynamic_cast<Behaviour*>(&comp);
        if (!b) throw DataError(plan_.files[c.enabledFile], c.enabledPath, c.type->Name() + " is not a behaviour; it has no enabled flag");
        b->SetEnabled(*c.enabled);
      }
    }
  }
  // Tags last, so that a half-built node is never found by tag.
  for (auto& p : plan_.nodes)
    if (!p.tag.empty()) p.built->SetTag(p.tag);
}

// A root that was not made yet or is already gone gives a null `Get()` and is skipped, so this
// also works after a build that stopped halfway.
void SceneBuilder::DestroyBuilt() {
  for (PlanNode* r : plan_.roots)
    if (SceneNode* n = r->built.Get()) world_.DestroyImmediate(*n);
}

SceneNode* SceneBuilder::FirstRoot() const {
  return plan_.roots.empty() ? nullptr : plan_.roots.front()->built.Get();
}

// For "UI/Play#MenuHub" the walk looks for "UI" among the scope's roots, then "Play" among its
// children, then a "MenuHub" component on that node. Among equal names the first wins. `out.node`
// is set before the type is checked, so it can hold a node even when the result is false.
bool SceneBuilder::Resolve(std::string_view refPath, RefTarget& out, std::string& error) const {
  const auto hash = refPath.find('#');
  const std::string_view nodePath = refPath.substr(0, hash);
  const std::string_view typeName =
      hash == std::string_view::npos ? std::string_view() : refPath.substr(hash + 1);
  const std::string whole(refPath);
  if (nodePath.empty()) {
    error = "reference \"" + whole + "\" names no node";
    return false;
  }
  const PlanScope& scope = plan_.scopes.at(scope_);
  const PlanNode* cur = nullptr;
  std::string_view rest = nodePath;
  std::string walked;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty()) {
      error = "reference \"" + whole + "\" has an empty node name";
      return false;
    }
    const PlanNode* next = nullptr;
    if (!cur) {
      // Roots match by the name stored in the scope, children by their planned name with overrides
      // applied.
      for (auto& [name, node] : scope.roots)
        if (name == part) {
          next = node;
          break;
        }
      if (!next) {
        error = "dangling reference \"" + whole + "\": no root node \"" + std::string(part) + "\" in this file";
        return false;
      }
    } else {
      for (const PlanNode* ch : cur->children)
        if (ch->name == part) {
          next = ch;
          break;
        }
      if (!next) {
        error = "dangling reference \"" + whole + "\": \"" + walked + "\" has no child \"" +
                std::string(part) + "\"";
        return false;
      }
    }
    walked += (walked.empty() ? "" : "/") + std::string(part);
    cur = next;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  out.node = cur->built.Get();
  out.component = nullptr;
  out.typeName = std::string(typeName);
  if (hash == std::string_view::npos) return true;
  if (typeName.empty()) {
    error = "reference \"" + whole + "\" has an empty type after '#'";
    return false;
  }
  if (!types_.Find(typeName)) {
    error = "unknown component type \"" + std::string(typeName) + "\" in reference \"" + whole + "\"";
    return false;
  }
  for (auto& c : cur->components)
    if (c.type->Name() == typeName) {
      out.component = c.built.Get();
      return true;
    }
  error = "dangling reference \"" + whole + "\": node \"" + walked + "\" has no " +
          std::string(typeName) + " component";
  return false;
}

const EnumNames* SceneBuilder::FindEnum(std::type_index type) const { return types_.FindEnum(type); }

std::string SceneBuilder::TypeNameOf(std::type_index type) const { return types_.NameOf(type); }

const MethodInfo* SceneBuilder::FindMethod(const Component& c, std::string_view name) const {
  const TypeInfo* t = types_.Find(c.TypeName());
  return t ? t->FindMethod(name) : nullptr;
}

std::string SceneBuilder::CheckDataFile(std::string_view relPath) const {
  if (dataDir_.empty()) return "no data directory set";
  return DataPath::CheckFile(dataDir_, relPath);
}
