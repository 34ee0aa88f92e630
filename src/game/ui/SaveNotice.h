#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

/// Tells the player on screen when progress is not being kept: the preference file could not
/// be used at start-up (progress is then kept in memory for this session only, shown all along),
/// the latest progress could not be written (a full disk: shown for `failureSeconds` while the
/// store keeps retrying in the background, and again for a later failure of another kind or one
/// after a write succeeded), or an unusable file was moved aside and a fresh one started (shown
/// for `keptAsideSeconds`), in a few words. Runs without a preference file (bots, tests) show
/// nothing.
class SaveNotice : public Behaviour {
 public:
  /// Scene-data fields "label", "keptAsideSeconds", "failureSeconds".
  static void Describe(TypeBuilder<SaveNotice>& b) {
    b.Field("label", &SaveNotice::label)
        .Field("keptAsideSeconds", &SaveNotice::keptAsideSeconds)
        .Field("failureSeconds", &SaveNotice::failureSeconds);
  }
  /// The line shown now ("" when nothing is wrong or the player has been told).
  std::string Message() const;

 protected:
  void Update() override;

 private:
  /// Notes a write failure the player has not been told of yet.
  void WatchWrites();

  Ref<TextLabel> label;
  float keptAsideSeconds = 6;
  float failureSeconds = 6;
  bool failing_ = false;       // a write is failing now
  std::string toldFailure_;    // why the failure told last was
  double failureUntil_ = -1;   // game time until which the failure is shown
};
