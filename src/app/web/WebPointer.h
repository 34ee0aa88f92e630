#pragma once
#include "core/Math.h"

class Input;
class WebCanvas;

/// Turns the canvas's touches and left mouse button into the primary pointer. The first finger
/// down is the pointer until it lifts (other fingers are ignored meanwhile); the mouse acts the
/// same way on a desktop browser. A cancelled touch is a lost finger: released where it was,
/// clicking nothing. Positions become drawing-buffer pixels, origin bottom-left,
/// y up. The pointer, the input and the canvas must outlive the attachment.
class WebPointer {
 public:
  WebPointer() = default;
  WebPointer(const WebPointer&) = delete;
  WebPointer& operator=(const WebPointer&) = delete;

  /// Registers the canvas's touch and mouse callbacks; reports go to `input`.
  void Attach(Input& input, const WebCanvas& canvas);
  /// Removes the callbacks again.
  void Detach();

 private:
  enum class Source { None, Touch, Mouse };
  void Report(Source source, bool down, double cssX, double cssY);
  void Cancel();
  Vec2 ToPixels(double cssX, double cssY) const;

  friend struct WebPointerCallbacks;
  Input* input_ = nullptr;
  const WebCanvas* canvas_ = nullptr;
  Source holder_ = Source::None;  // who holds the pointer down now
  long touchId_ = -1;             // the finger that is the pointer
};
