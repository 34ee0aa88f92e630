#pragma once
#include "core/Ref.h"
#include "core/animation/Animator.h"
#include "core/data/TypeBuilder.h"

/// Test trigger for an animator, wired in scene data: `Init` picks up the node's animator when
/// none is set, `Play` sets its trigger "Play".
class AnimationTester_Animator : public Behaviour {
 public:
  static void Describe(TypeBuilder<AnimationTester_Animator>& b) {
    b.Field("animator", &AnimationTester_Animator::animator)
        .Method("Init", &AnimationTester_Animator::Init)
        .Method("Play", &AnimationTester_Animator::Play);
  }
  void Init() {
    if (!animator) animator = Node().GetComponent<Animator>();
  }
  void Play() {
    if (Animator* a = animator.Get()) a->SetTrigger("Play");
  }

 private:
  Ref<Animator> animator;
};
