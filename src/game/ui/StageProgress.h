#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ImageView.h"
#include "core/ui/Sprite.h"

/// A row of stage icons: finished stages, the current one and those not yet reached.
class StageProgress : public Behaviour {
 public:
  /// One stage's icon and its three pictures (scene data: {"image", "inactiveSprite",
  /// "inProgressSprite", "doneSprite"}).
  struct Stage {
    Ref<ImageView> image;
    Sprite inactiveSprite;
    Sprite inProgressSprite;
    Sprite doneSprite;
    void Inactive() const;
    void InProgress() const;
    void Done() const;
  };

  /// Every stage inactive, then the first in progress. Does nothing without stages.
  void Reset();
  /// Finishes stage `stage` (1 is the first) and puts the next one in progress. Numbers outside
  /// 1..count are ignored; the last stage is finished with no next one.
  void EndStage(int stage);

  const std::vector<Stage>& Stages() const { return stages; }

  /// Scene-data field "stages"; method "Reset".
  static void Describe(TypeBuilder<StageProgress>& b);

 protected:
  void InitInternal() { Reset(); }

 private:
  std::vector<Stage> stages;
};
