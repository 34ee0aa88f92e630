#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

/// Shows how many frames were drawn in about the last second: counts frames until their
/// scaled delta times add up to 1 s, shows the count and starts the next window.
class FPSCounter : public Behaviour {
 public:
  /// Scene-data field "counterText".
  static void Describe(TypeBuilder<FPSCounter>& b) {
    b.Field("counterText", &FPSCounter::counterText);
  }

 protected:
  void OnFirstFrame() override { StartRoutine(Count()); }

 private:
  Routine Count();

  Ref<TextLabel> counterText;
};
