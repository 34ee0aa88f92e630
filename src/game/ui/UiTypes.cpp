#include "game/ui/UiTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/ui/TutorialController.h"
#include "game/ui/Tutorial_HoldToMove.h"
#include "game/ui/Tutorial_Swipe.h"
#include "game/ui/Tutorial_TapToPlay.h"
#include "game/ui/Tutorial_TypeText.h"

void RegisterUiTypes(TypeRegistry& types) {
  using namespace Vantor::UI;
  types.Register<TutorialController>("TutorialController");
  types.Register<Tutorial_Swipe>("Tutorial_Swipe");
  types.Register<Tutorial_HoldToMove>("Tutorial_HoldToMove");
  types.Register<Tutorial_TapToPlay>("Tutorial_TapToPlay");
  types.Register<Tutorial_TypeText>("Tutorial_TypeText");
}
