#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"

template <class T>
class TypeBuilder;
class Renderer;
class TrailEffect;
struct Look;

/// Dresses the player of a level in the looks worn in the shop: the roller body's colour and
/// pattern, the shirt and trousers colours (and the shirt's pattern), the trail's colour and
/// width factor. Applied on its first frame (the level has just loaded) and again whenever
/// the shop changes what is worn. A body cut later keeps its look, since the cut copies the
/// renderer's colour and pattern with the part.
class LookWearer : public Behaviour {
 public:
  /// Scene-data fields "rollerBody", "shirt", "trousers", "trail".
  static void Describe(TypeBuilder<LookWearer>& b);

  /// Applies the worn looks now (nothing without a registered shop).
  void Wear();

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  Ref<Renderer> rollerBody;
  std::vector<Ref<Renderer>> shirt;
  std::vector<Ref<Renderer>> trousers;
  Ref<TrailEffect> trail;
  bool subscribed_ = false;
};
