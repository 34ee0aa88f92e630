#pragma once
#include "core/Ref.h"
#include "core/slicing/NodeCopier.h"
#include "core/slicing/SliceableBase.h"

class Renderer;
class RollerController;
template <class T>
class TypeBuilder;

/// The cuttable body the roller carries. It allows `maxSliceCount` more cuts (a cut that would
/// leave a part thinner than 2 % of the body across the plane is refused and costs none), keeps the wider
/// part of each cut on the roller, hands the narrower one to the level's holder for loose
/// objects (destroyed 5 s later), lets the roller re-take its collider and shed waste, and
/// 0.2 s later slides the roller sideways until the kept part is centred under the handle.
class IngredientSlicer : public SliceableBase, public CopyableComponent {
 public:
  /// The roller that carries this body (scene data "rollerController").
  Ref<RollerController> rollerController;
  /// Cuts still allowed (scene data "maxSliceCount").
  int maxSliceCount = 3;
  /// Speed of the sideways slide after a cut, units per second (scene data "centeringSpeed").
  float centeringSpeed = 5;

  /// Cuts made to this body and its ancestors' parts so far (both parts of a cut carry the count).
  int CutsMade() const { return cutsMade_; }
  /// The slicer of the body `roller` carries now, or nullptr.
  static const IngredientSlicer* OfBody(const RollerController* roller);

  static void Describe(TypeBuilder<IngredientSlicer>& b);
  std::unique_ptr<Component> CopyComponent() const override;

 protected:
  std::optional<SliceRequest> PrepareData(const Plane& plane) override;
  void OnSliceFinished(const SliceOutcome& outcome) override;

 private:
  Routine ChangeRollerCenterRoutine(bool isPosObjSave, Ref<Renderer> posObjRenderer, Ref<Renderer> negObjRenderer);
  void Discard(SceneNode& part);
  /// True while this body rides on its roller's rolling node (always, without a roller).
  bool OnRoller() const;
  int cutsMade_ = 0;
};
