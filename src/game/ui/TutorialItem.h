#pragma once
#include "core/Behaviour.h"
#include "core/data/TypeBuilder.h"

namespace Vantor::UI {

/// An overlay hint that can be played and hidden. Hiding deactivates the node, which also stops
/// every routine hosted on the item, so its animation stays where it was.
class TutorialItem : public Behaviour {
 public:
  /// Activates the item's node; the kinds add their animation.
  virtual void Play();
  /// Deactivates the item's node.
  virtual void Hide();

  static void Describe(TypeBuilder<TutorialItem>& b) { (void)b; }

 protected:
  TutorialItem() = default;
};

}  // namespace Vantor::UI
