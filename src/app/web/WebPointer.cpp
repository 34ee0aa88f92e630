#include "app/web/WebPointer.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/web/WebCanvas.h"
#include "core/input/Input.h"

namespace {

// The game's touches must not scroll, zoom or turn into emulated mouse events, so they are
// cancelled here, where the event says whether it can be: a browser that already scrolls
// (or a touchcancel, which never can be) logs an error for every refused preventDefault.
EM_JS(void, GuardTouches, (const char* selector, int on), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var guard = Module['rollrunTouchGuard'];
  var types = ['touchstart', 'touchmove', 'touchend'];
  if (canvas && guard) types.forEach(function (t) { canvas.removeEventListener(t, guard); });
  Module['rollrunTouchGuard'] = null;
  if (!canvas || !on) return;
  guard = Module['rollrunTouchGuard'] = function (e) { if (e.cancelable) e.preventDefault(); };
  types.forEach(function (t) { canvas.addEventListener(t, guard, { passive: false }); });
});

}  // namespace

struct WebPointerCallbacks {
  static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& p = *static_cast<WebPointer*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const bool isPointer = p.holder_ == WebPointer::Source::Touch && t.identifier == p.touchId_;
      switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
          if (p.holder_ != WebPointer::Source::None) break;
          p.touchId_ = t.identifier;
          p.Report(WebPointer::Source::Touch, true, t.targetX, t.targetY);
          break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
          if (isPointer) p.Report(WebPointer::Source::Touch, true, t.targetX, t.targetY);
          break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
          // The system took the finger (a notification pulled down, a gesture): it did not lift
          // over anything, so nothing is clicked and the drag ends where it was.
          if (isPointer) p.Cancel();
          break;
        default:
          if (isPointer) p.Report(WebPointer::Source::Touch, false, t.targetX, t.targetY);
          break;
      }
    }
    return EM_FALSE;  // GuardTouches cancels what can be cancelled
  }

  static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& p = *static_cast<WebPointer*>(data);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0 || p.holder_ != WebPointer::Source::None) return EM_FALSE;
        p.Report(WebPointer::Source::Mouse, true, e->targetX, e->targetY);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || p.holder_ != WebPointer::Source::Mouse) return EM_FALSE;
        p.Report(WebPointer::Source::Mouse, false, e->targetX, e->targetY);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        // A released mouse still moves the pointer's position, as on the desktop window.
        if (p.holder_ == WebPointer::Source::Touch) return EM_FALSE;
        p.Report(WebPointer::Source::Mouse, p.holder_ == WebPointer::Source::Mouse, e->targetX, e->targetY);
        return EM_FALSE;
      default:  // leaving the canvas with the button held ends the press there
        if (p.holder_ != WebPointer::Source::Mouse) return EM_FALSE;
        p.Report(WebPointer::Source::Mouse, false, e->targetX, e->targetY);
        return EM_FALSE;
    }
  }
};

void WebPointer::Attach(Input& input, const WebCanvas& canvas) {
  input_ = &input;
  canvas_ = &canvas;
  const char* target = WebCanvas::kSelector;
  emscripten_set_touchstart_callback(target, this, EM_FALSE, &WebPointerCallbacks::Touch);
  emscripten_set_touchmove_callback(target, this, EM_FALSE, &WebPointerCallbacks::Touch);
  emscripten_set_touchend_callback(target, this, EM_FALSE, &WebPointerCallbacks::Touch);
  emscripten_set_touchcancel_callback(target, this, EM_FALSE, &WebPointerCallbacks::Touch);
  emscripten_set_mousedown_callback(target, this, EM_FALSE, &WebPointerCallbacks::Mouse);
  emscripten_set_mouseup_callback(target, this, EM_FALSE, &WebPointerCallbacks::Mouse);
  emscripten_set_mousemove_callback(target, this, EM_FALSE, &WebPointerCallbacks::Mouse);
  emscripten_set_mouseleave_callback(target, this, EM_FALSE, &WebPointerCallbacks::Mouse);
  GuardTouches(target, 1);
}

void WebPointer::Detach() {
  if (!input_) return;
  const char* target = WebCanvas::kSelector;
  emscripten_set_touchstart_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_touchmove_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_touchend_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_touchcancel_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_mouseup_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousemove_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_mouseleave_callback(target, nullptr, EM_FALSE, nullptr);
  GuardTouches(target, 0);
  input_ = nullptr;
}

void WebPointer::Report(Source source, bool down, double cssX, double cssY) {
  holder_ = down ? source : Source::None;
  if (!down && source == Source::Touch) touchId_ = -1;
  input_->SetPointer(down, ToPixels(cssX, cssY));
}

void WebPointer::Cancel() {
  holder_ = Source::None;
  touchId_ = -1;
  input_->CancelPointer();
}

Vec2 WebPointer::ToPixels(double cssX, double cssY) const {
  const double ratio = canvas_->PixelRatio();
  return Vec2(static_cast<float>(cssX * ratio), static_cast<float>(canvas_->Height() - cssY * ratio));
}
