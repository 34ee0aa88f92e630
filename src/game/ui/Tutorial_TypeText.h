#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Routine.h"
#include "core/ui/TextLabel.h"
#include "game/ui/TutorialItem.h"

namespace Vantor::UI {

/// What `Tutorial_TypeText::time` measures.
enum class TimeType { TimeForEachChar = 0, FullTime = 1 };

/// Typing text: the label's text is cleared and typed again one character at a time.
class Tutorial_TypeText : public TutorialItem {
 public:
  static void Describe(TypeBuilder<Tutorial_TypeText>& b) {
    b.Field("text", &Tutorial_TypeText::text)
        .Field("time", &Tutorial_TypeText::time)
        .Field("timeType", &Tutorial_TypeText::timeType)
        .Enum<TimeType>({{"TimeForEachChar", TimeType::TimeForEachChar},
                         {"FullTime", TimeType::FullTime}});
  }
  void Play() override;

  /// Splits UTF-8 text into characters (code points), so non-Latin text types whole letters.
  static std::vector<std::string> SplitCharacters(const std::string& text);

 private:
  Routine TypeCor(std::vector<std::string> chars, float step);

  Ref<TextLabel> text;
  float time = 0;
  TimeType timeType = TimeType::TimeForEachChar;
};

}  // namespace Vantor::UI
