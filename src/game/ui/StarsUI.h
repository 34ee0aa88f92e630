#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TypeBuilder.h"
#include "core/ui/ImageView.h"
#include "core/ui/Sprite.h"

namespace Vantor::UI {

/// A row of stars: the first `count` show `starIcon`, the rest `starBackgroundIcon`.
class StarsUI : public Behaviour {
 public:
  void SetCount(int count);

  /// Scene-data fields "stars", "starIcon", "starBackgroundIcon".
  static void Describe(TypeBuilder<StarsUI>& b) {
    b.Field("stars", &StarsUI::stars)
        .Field("starIcon", &StarsUI::starIcon)
        .Field("starBackgroundIcon", &StarsUI::starBackgroundIcon);
  }

 private:
  std::vector<Ref<ImageView>> stars;
  Sprite starIcon;
  Sprite starBackgroundIcon;
};

}  // namespace Vantor::UI
