#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/physics/LayerMask.h"
#include "game/flow/LevelRoller.h"

class Animator;
class Collider;
class MeshCollider;
class Renderer;
class SceneNode;
class SkinnedMesh;
class TrailEffect;
template <class T>
class TypeBuilder;

/// The roller the player pushes: a rotating body (`roller`) around which picked-up items ride,
/// the handle the hands hold, the body's mesh collider and renderer (whose world bounds give
/// the roller's width), a handle stick whose blend shape follows the width, an animator for the
/// colour change and a trail for the bonus zone.
///
/// It picks up every node tagged "Item" that enters the body's collider, puts it on the body's
/// surface (a ray toward the axis onto layer 8) inside the width, widens on request, sheds the
/// items beyond its ends every 0.2 s once the body has been cut, and in the bonus zone lays its
/// items on the track one by one, last picked first, and wins the level when the last is down.
/// Level events come from the level state, attached on the first frame.
class RollerController : public Behaviour, public LevelRoller {
 public:
  static void Describe(TypeBuilder<RollerController>& b);

  /// Seconds between two items laid down in the bonus zone (the level state sets it).
  float DropTime() const { return dropTime; }
  void SetDropTime(float seconds) override { dropTime = seconds; }
  /// The carried items, in pickup order; each is a child of `Roller()`.
  const std::vector<Ref<SceneNode>>& Items() const { return items; }
  std::vector<Ref<SceneNode>>& Items() { return items; }
  /// The rotating body that carries the items.
  SceneNode* Roller() const { return roller.Get(); }
  void SetRoller(SceneNode* node) { roller = node; }
  /// The handle the character's hands hold; destroyed when the level ends.
  SceneNode* RollerHandler() const { return rollerHandler.Get(); }
  void SetRollerHandler(SceneNode* node) { rollerHandler = node; }
  /// The body's collider and renderer now (empty after a refresh that found no body).
  MeshCollider* RollerCollider() const { return rollerCollider.Get(); }
  Renderer* RollerRenderer() const { return rollerRenderer.Get(); }
  /// Whether the body turns every frame (set when the run starts).
  bool Rolling() const { return rolling; }
  /// Items picked up so far (dropped and shed ones included).
  int PickedUpCount() const { return pickedUp_; }
  /// The roller's width now: the size along world X of the body renderer's bounds (0 without one).
  float Width() const;

  /// Turns `item` so that its forward axis faces the roller's axis, level with the item.
  void UpdateItemsRotation(SceneNode& item);
  /// Scales `item` to 0.6, puts it on the body's surface and keeps its x inside the width band.
  void UpdateItemsPosition(SceneNode& item);
  /// One frame's rotation of the body while rolling.
  void RotateRoller();
  /// One growth: the body's X scale tweens `widthDegree` wider over `scalingTime` seconds about
  /// the body's own centre (a part kept after a cut stays where it is), and the stick follows.
  void IncreaseRollerWidth();
  /// Fires the animator's "ColorChange" trigger.
  void ChangeColor();
  /// After a cut of the body: takes the kept part as the body at once (a trigger from 0.1 s
  /// on), and sheds waste from 0.2 s on.
  void AssignRollerCollider();
  /// One waste pass (items beyond the body's ends leave), then the next in 0.2 s.
  void RemoveWasteItems();

  void OnFirstFrame() override;
  void Update() override;
  void OnDestroyed() override;

 private:
  void OnRollerTriggerEnter(Collider& other);
  void WatchCollider(MeshCollider* collider);
  /// The first mesh collider under this node (the body on the roller now) and its renderer.
  void TakeBody();
  Routine UpdateColliderRoutine();
  Routine DropItemsRoutine(std::vector<Ref<SceneNode>>& list);
  void DropItem(SceneNode& item);
  void UpdateBlendMesh();
  void StartBlendTicker(float seconds);
  void SetTrailFromRoller();
  void OnLevelStart();
  void OnLevelEnd(bool playerWin);
  void OnBonusZone();

  float dropTime = 0.5f;
  LayerMask layerMask;
  std::vector<Ref<SceneNode>> items;
  Ref<SceneNode> roller;
  Ref<SceneNode> rollerHandler;
  Ref<MeshCollider> rollerCollider;
  Ref<Renderer> rollerRenderer;
  Ref<Animator> rollerAnim;
  Vec3 rollDirection{0.0f};
  float rollSpeed = 50;
  bool rolling = false;
  Ref<SkinnedMesh> stickRenderer;
  float widthDegree = 0.2f;
  float scalingTime = 0.5f;
  Ref<TrailEffect> rollerTrail;
  float trailAppearDelay = 0.7f;

  Ref<MeshCollider> watched_;  // collider whose trigger entries reach the pickup
  int pickedUp_ = 0;
  bool finaleStarted_ = false;
  bool levelEnded_ = false;
};
