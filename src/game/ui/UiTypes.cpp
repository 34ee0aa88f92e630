/*
 * Binds the overlay's behaviour classes to the names they are registered under, in one function
 * that is handed the registry. The headers are included because each registration is a template
 * instantiated with the class itself, so a new widget needs both its include and a line in the
 * function.
 */
#include "game/ui/UiTypes.h"

#include "core/data/TypeRegistry.h"
#include "game/ui/CoinsForm.h"
#include "game/ui/SaveNotice.h"
#include "game/ui/FPSCounter.h"
#include "game/ui/FadeGroupUI.h"
#include "game/ui/LevelUI.h"
#include "game/ui/LoadingScreen.h"
#include "game/ui/LoseUI.h"
#include "game/ui/MenuUI.h"
#include "game/ui/LevelProgressUI.h"
#include "game/ui/LossFeedback.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/SettingsUI.h"
#include "game/ui/ShopButton.h"
#include "game/ui/ShopItem.h"
#include "game/ui/ShopManager.h"
#include "game/ui/StageDemoForm.h"
#include "game/ui/StageProgress.h"
#include "game/ui/StarsUI.h"
#include "game/ui/StartForm.h"
#include "game/ui/TutorialController.h"
#include "game/ui/Tutorial_HoldToMove.h"
#include "game/ui/Tutorial_Swipe.h"
#include "game/ui/Tutorial_TapToPlay.h"
#include "game/ui/Tutorial_TypeText.h"
#include "game/ui/WinUI.h"

// The using directive is local to the function and lets the tutorial classes be named without
// their namespace, next to classes such as StartForm and WinUI that live in the global one. The
// string is independent of the C++ name: renaming a class does not change the name it is
// registered under.
void RegisterUiTypes(TypeRegistry& types) {
  using namespace Vantor::UI;
  types.Register<TutorialController>("TutorialController");
  // The shared base TutorialItem has a protected constructor and gets no entry of its own; the
  // kinds derived from it are registered instead.
  types.Register<Tutorial_Swipe>("Tutorial_Swipe");
  types.Register<Tutorial_HoldToMove>("Tutorial_HoldToMove");
  types.Register<Tutorial_TapToPlay>("Tutorial_TapToPlay");
  types.Register<Tutorial_TypeText>("Tutorial_TypeText");
  types.Register<MenuUI>("MenuUI");
  types.Register<SaveNotice>("SaveNotice");
  types.Register<FadeGroupUI>("FadeGroupUI");
  types.Register<LoseUI>("LoseUI");
  types.Register<WinUI>("WinUI");
  types.Register<ShopManager>("ShopManager");
  types.Register<ShopItem>("ShopItem");
  types.Register<ShopButton>("ShopButton");
  types.Register<CoinsForm>("CoinsForm");
  types.Register<LevelUI>("LevelUI");
  types.Register<LoadingScreen>("LoadingScreen");
  types.Register<SettingsUI>("SettingsUI");
  types.Register<StageProgress>("StageProgress");
  types.Register<ProgressBar>("ProgressBar");
  types.Register<LevelProgressUI>("LevelProgressUI");
  types.Register<LossFeedback>("LossFeedback");
  types.Register<StarsUI>("StarsUI");
  types.Register<StageDemoForm>("StageDemoForm");
  types.Register<StartForm>("StartForm");
  types.Register<FPSCounter>("FPSCounter");
}
