#pragma once
#include <string>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/TextLabel.h"

/// Tells the player on screen when progress is not being kept: the preference file could not
/// be used at start-up (progress is then kept in memory for this session only), the latest
/// progress could not be written (a full disk; the store keeps retrying, and the line goes once a
/// write succeeds), or an unusable file was moved aside and a fresh one started (shown for
/// `keptAsideSeconds`), in a few words. Runs without a preference file (bots, tests) show nothing.
class SaveNotice : public Behaviour {
 public:
  /// Scene-data fields "label", "keptAsideSeconds".
  static void Describe(TypeBuilder<SaveNotice>& b) {
    b.Field("label", &SaveNotice::label).Field("keptAsideSeconds", &SaveNotice::keptAsideSeconds);
  }
  /// The line shown now ("" when nothing is wrong).
  std::string Message() const;

 protected:
  void Update() override;

 private:
  Ref<TextLabel> label;
  float keptAsideSeconds = 6;
};
