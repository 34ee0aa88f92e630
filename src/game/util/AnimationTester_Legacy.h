#pragma once
#include "core/Ref.h"
#include "core/animation/ClipPlayer.h"
#include "core/data/TypeBuilder.h"

/// Test trigger for a clip player, wired in scene data: `Init` picks up the node's player when
/// none is set, `Play` plays its default clip.
class AnimationTester_Legacy : public Behaviour {
 public:
  static void Describe(TypeBuilder<AnimationTester_Legacy>& b) {
    b.Field("anim", &AnimationTester_Legacy::anim)
        .Method("Init", &AnimationTester_Legacy::Init)
        .Method("Play", &AnimationTester_Legacy::Play);
  }
  void Init() {
    if (!anim) anim = Node().GetComponent<ClipPlayer>();
  }
  void Play() {
    if (ClipPlayer* p = anim.Get()) p->Play();
  }

 private:
  Ref<ClipPlayer> anim;
};
