/*
 * Repaints the whole row on each call: count 2 of 3 lights indexes 0 and 1, a negative count none.
 */
#include "game/ui/StarsUI.h"

namespace Vantor::UI {

void StarsUI::SetCount(int count) {
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (ImageView* star = stars[i].Get())
      star->SetSprite(static_cast<long long>(i) < count ? starIcon : starBackgroundIcon);
}

}  // namespace Vantor::UI
