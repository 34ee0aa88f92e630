#pragma once
#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ButtonView.h"
#include "core/ui/ImageView.h"
#include "core/ui/Sprite.h"

/// The settings panel: a settings button that opens and closes a fold-out with a sound and a
/// vibration toggle. Each toggle flips its stored setting and swaps its icon; the vibration
/// toggle also switches the haptics service, which then ignores every haptic request of the
/// game. The fold-out's five images fade in or out over 0.2 s.
class SettingsUI : public Behaviour {
 public:
  /// Shows the icons for the stored settings and sets the haptics switch to the stored
  /// vibration setting. Also run on the panel's first frame.
  void Init();
  /// Activates the settings button's node (the fold-out stays as it is).
  void ShowSettingsButton();
  /// Hides the settings button and closes the fold-out.
  void HideSettingsButton();
  /// Opens or closes the fold-out.
  void OnClickOnSettings();
  /// Flips the stored sound setting and its icon.
  void OnSoundClick();
  /// Flips the stored vibration setting, its icon and the haptics switch.
  void OnVibrationClick();

  /// Whether the fold-out is open or opening.
  bool SettingsOpened() const { return settingsOpened; }

  /// Scene-data fields "soundOn", "soundOff", "vibrationOn", "vibrationOff", "soundButton",
  /// "vibrationButton", "underlayImage", "settings", "sound", "vibration"; the six operations
  /// above as methods.
  static void Describe(TypeBuilder<SettingsUI>& b) {
    b.Field("soundOn", &SettingsUI::soundOn)
        .Field("soundOff", &SettingsUI::soundOff)
        .Field("vibrationOn", &SettingsUI::vibrationOn)
        .Field("vibrationOff", &SettingsUI::vibrationOff)
        .Field("soundButton", &SettingsUI::soundButton)
        .Field("vibrationButton", &SettingsUI::vibrationButton)
        .Field("underlayImage", &SettingsUI::underlayImage)
        .Field("settings", &SettingsUI::settings)
        .Field("sound", &SettingsUI::sound)
        .Field("vibration", &SettingsUI::vibration)
        .Method("Init", &SettingsUI::Init)
        .Method("ShowSettingsButton", &SettingsUI::ShowSettingsButton)
        .Method("HideSettingsButton", &SettingsUI::HideSettingsButton)
        .Method("OnClickOnSettings", &SettingsUI::OnClickOnSettings)
        .Method("OnSoundClick", &SettingsUI::OnSoundClick)
        .Method("OnVibrationClick", &SettingsUI::OnVibrationClick);
  }

 protected:
  void OnFirstFrame() override { Init(); }

 private:
  Routine OpenClose(bool open);
  void SetFoldOutAlpha(float a);

  Sprite soundOn;
  Sprite soundOff;
  Sprite vibrationOn;
  Sprite vibrationOff;
  Ref<ButtonView> soundButton;
  Ref<ButtonView> vibrationButton;
  Ref<ImageView> underlayImage;
  Ref<ImageView> settings;
  Ref<ImageView> sound;
  Ref<ImageView> vibration;
  bool settingsOpened = false;
};
