#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextLabel.h"

/// The coin counter: shows the stored coin total and pulses (scales to `scaleAmount` for
/// `scaleTime` seconds) whenever it changes. Attaches to the total at start-up (the game
/// controller's `OnInitComplite`) and never detaches.
class CoinsForm : public Behaviour {
 public:
  /// Scene-data fields "coinsCount", "coinsUI", "scaleAmount", "scaleTime".
  static void Describe(TypeBuilder<CoinsForm>& b) {
    b.Field("coinsCount", &CoinsForm::coinsCount)
        .Field("coinsUI", &CoinsForm::coinsUI)
        .Field("scaleAmount", &CoinsForm::scaleAmount)
        .Field("scaleTime", &CoinsForm::scaleTime);
  }

 protected:
  void OnFirstFrame() override;

 private:
  void Init();
  void SetConsCount(int count);
  Routine ScalingUIRoutine();

  Ref<TextLabel> coinsCount;
  Ref<RectNode> coinsUI;
  float scaleAmount = 1.2f;
  float scaleTime = 0.1f;
};
