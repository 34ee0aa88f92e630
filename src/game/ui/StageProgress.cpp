/*
 * Decodes the stage list from scene data and moves the icons along as stages finish. Reset gives
 * the starting picture, and each EndStage then touches only the finished stage and its successor,
 * so stages are expected to end in order after a Reset.
 */
#include "game/ui/StageProgress.h"

#include "core/data/RecordCodec.h"

// Must stand before Describe, whose "stages" field needs a decoder for the elements of the vector.
template <>
struct FieldCodec<StageProgress::Stage> {
  static bool Decode(const nlohmann::json& j, StageProgress::Stage& out, const FieldContext& ctx,
                     FieldError& err) {
    using S = StageProgress::Stage;
    return DecodeRecord(j, out, ctx, err, RecordMember<S, Ref<ImageView>>{"image", &S::image},
                        RecordMember<S, Sprite>{"inactiveSprite", &S::inactiveSprite},
                        RecordMember<S, Sprite>{"inProgressSprite", &S::inProgressSprite},
                        RecordMember<S, Sprite>{"doneSprite", &S::doneSprite});
  }
};

void StageProgress::Describe(TypeBuilder<StageProgress>& b) {
  b.Field("stages", &StageProgress::stages).Method("Reset", &StageProgress::Reset);
}

void StageProgress::Stage::Inactive() const {
  if (ImageView* i = image.Get()) i->SetSprite(inactiveSprite);
}
void StageProgress::Stage::InProgress() const {
  if (ImageView* i = image.Get()) i->SetSprite(inProgressSprite);
}
void StageProgress::Stage::Done() const {
  if (ImageView* i = image.Get()) i->SetSprite(doneSprite);
}

void StageProgress::Reset() {
  if (stages.empty()) return;
  for (const Stage& s : stages) s.Inactive();
  stages.front().InProgress();
}

void StageProgress::EndStage(int stage) {
  // Testing for below 1 first keeps 0 from wrapping round in the unsigned subtraction below.
  if (stage < 1 || static_cast<std::size_t>(stage) > stages.size()) return;
  const std::size_t i = static_cast<std::size_t>(stage) - 1;
  stages[i].Done();
  // Of three stages, ending 1 puts index 1 in progress; ending 3 starts nothing.
  if (i + 1 < stages.size()) stages[i + 1].InProgress();
}
