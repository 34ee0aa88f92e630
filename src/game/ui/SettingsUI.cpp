/*
 * Keeps the settings icons and the haptics switch in step with the stored settings, and fades the
 * fold-out. Init reads the stored values; each click handler flips one, writes it back and updates
 * its icon. Opening and closing share one routine, which is stopped before a new one starts.
 */
#include "game/ui/SettingsUI.h"

#include "core/SceneNode.h"
#include "core/Time.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "game/persistence/SLS.h"
#include "game/util/Extensions.h"

namespace {
void SetSprite(const Ref<ImageView>& image, const Sprite& s) {
  if (ImageView* i = image.Get()) i->SetSprite(s);
}
void SetAlpha(ImageView* image, float a) {
  if (image) image->SetColor(Extensions::WithAlpha(image->GetColor(), a));
}
}  // namespace

void SettingsUI::Init() {
  const auto& s = SLS::Data().Settings;
  SetSprite(sound, s.SoundEnabled.Value() ? soundOn : soundOff);
  SetSprite(vibration, s.VibrationEnabled.Value() ? vibrationOn : vibrationOff);
  GetWorld().GetServices().GetHaptics().SetEnabled(s.VibrationEnabled.Value());
}

void SettingsUI::ShowSettingsButton() {
  if (ImageView* s = settings.Get()) s->Node().SetActive(true);
}

void SettingsUI::HideSettingsButton() {
  if (ImageView* s = settings.Get()) s->Node().SetActive(false);
  // A fade still running would write its own alpha to the same images every frame, against the new
  // one.
  StopAllRoutines();
  settingsOpened = false;
  StartRoutine(OpenClose(false));
}

void SettingsUI::OnClickOnSettings() {
  // The flag flips before the fade starts, so a press in the middle of a fade already turns it
  // round.
  settingsOpened = !settingsOpened;
  StopAllRoutines();
  StartRoutine(OpenClose(settingsOpened));
}

void SettingsUI::OnSoundClick() {
  auto& stored = SLS::Data().Settings.SoundEnabled;
  const bool on = !stored.Value();
  stored.SetValue(on);
  SetSprite(sound, on ? soundOn : soundOff);
}

void SettingsUI::OnVibrationClick() {
  auto& stored = SLS::Data().Settings.VibrationEnabled;
  const bool on = !stored.Value();
  stored.SetValue(on);
  SetSprite(vibration, on ? vibrationOn : vibrationOff);
  GetWorld().GetServices().GetHaptics().SetEnabled(on);
}

void SettingsUI::SetFoldOutAlpha(float a) {
  SetAlpha(sound.Get(), a);
  SetAlpha(vibration.Get(), a);
  SetAlpha(soundButton ? soundButton->Image() : nullptr, a);
  SetAlpha(vibrationButton ? vibrationButton->Image() : nullptr, a);
  SetAlpha(underlayImage.Get(), a);
}

// The vibration button's node is active for the whole fade: switched on before the first step and
// off only after the last.
Routine SettingsUI::OpenClose(bool open) {
  constexpr float kDuration = 0.2f;
  float t = 0;
  if (open)
    if (ButtonView* v = vibrationButton.Get()) v->Node().SetActive(true);
  while (t < kDuration) {
    t += GetWorld().GetTime().DeltaTime();
    // After 0.15 s of the 0.2 s, opening gives alpha 0.75 and closing 0.25.
    SetFoldOutAlpha(open ? t / kDuration : 1.0f - t / kDuration);
    co_await NextFrame{};
  }
  // The last step can overshoot, as t = 0.21 gives 1.05 or -0.05, so the exact end value is set
  // here.
  SetFoldOutAlpha(open ? 1.0f : 0.0f);
  if (!open)
    if (ButtonView* v = vibrationButton.Get()) v->Node().SetActive(false);
}
