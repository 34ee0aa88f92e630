#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

/// Animated loading text: `loadingText` followed by zero to three dots, one more every
/// 1 / `dotsSpeed` seconds of game time, while its node is active.
class LoadingScreen : public Behaviour {
 public:
  /// Scene-data fields "loadingTMP", "loadingText", "dotsSpeed".
  static void Describe(TypeBuilder<LoadingScreen>& b) {
    b.Field("loadingTMP", &LoadingScreen::loadingTMP)
        .Field("loadingText", &LoadingScreen::loadingText)
        .Field("dotsSpeed", &LoadingScreen::dotsSpeed);
  }
  void Update() override;

 private:
  Ref<TextLabel> loadingTMP;
  std::string loadingText = "Loading";
  float dotsSpeed = 1.0f;
};
