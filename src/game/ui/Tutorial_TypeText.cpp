/*
 * Cuts the label's text into characters, empties the label and lets a routine append them again,
 * one per step.
 */
#include "game/ui/Tutorial_TypeText.h"

namespace Vantor::UI {

std::vector<std::string> Tutorial_TypeText::SplitCharacters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four; lower values
    // count as one.
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    // A sequence cut off by the end of the string is shortened to the bytes that are left.
    len = std::min(len, s.size() - i);
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

void Tutorial_TypeText::Play() {
  TutorialItem::Play();
  TextLabel* label = text.Get();
  if (!label) return;
  auto chars = SplitCharacters(label->Text());
  label->SetText("");
  // Leaving here also keeps the division below from having a zero divisor. With FullTime, 2
  // seconds over 10 characters give a step of 0.2.
  if (chars.empty()) return;
  const float step =
      timeType == TimeType::FullTime ? time / static_cast<float>(chars.size()) : time;
  StartRoutine(TypeCor(std::move(chars), step));
}

// The characters are taken by value so that the coroutine owns them across its waits, after Play
// has returned.
Routine Tutorial_TypeText::TypeCor(std::vector<std::string> chars, float step) {
  for (const auto& c : chars) {
    co_await Seconds{step};
    if (TextLabel* label = text.Get()) label->SetText(label->Text() + c);
  }
}

}  // namespace Vantor::UI
