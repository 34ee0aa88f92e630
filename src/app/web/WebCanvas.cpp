#include "app/web/WebCanvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <ostream>

WebCanvas::WebCanvas() = default;

WebCanvas::~WebCanvas() {
  renderer_.reset();
  DestroyContext();
}

bool WebCanvas::Open(const RenderConfig& config, std::ostream& err) {
  config_ = config;
  const double cap = EM_ASM_DOUBLE({ return (typeof Module !== 'undefined' && Module.rollrunPixelRatioCap) || 0; });
  if (cap > 0) cap_ = cap;
  return CreateContext(err);
}

bool WebCanvas::Restore(std::ostream& err) {
  // The old renderer's GL names belong to the lost context: deleting them is a harmless no-op.
  // The old handle is not destroyed: that would also remove every event handler on the canvas
  // (the touches among them). It stays registered, one small table entry per loss.
  renderer_.reset();
  context_ = 0;
  width_ = height_ = 0;  // the drawing buffer is set again
  return CreateContext(err);
}

bool WebCanvas::CreateContext(std::ostream& err) {
  // The page makes the context early with these same attributes (page/index.html); a
  // canvas's first context keeps the attributes it was made with.
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  // The page's screenshots (and the browser tests) read the canvas after the frame was shown.
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  // The renderer uses WebGL2's core only; asking the browser for each of its extensions is a
  // good part of making the context.
  attrs.enableExtensionsByDefault = EM_FALSE;
  // Sized first: the context's buffers are then made once, at their size.
  Fit();
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kSelector, &attrs);
  if (context <= 0) {
    err << "rollrun: " << kSelector << ": this browser offers no WebGL2 context (error " << context << ")\n";
    return false;
  }
  context_ = static_cast<int>(context);
  emscripten_webgl_make_context_current(context);
  renderer_ = std::make_unique<GlRenderer>();
  if (std::string error; !renderer_->Init(config_, error)) {
    err << error << '\n';
    renderer_.reset();
    return false;
  }
  return true;
}

void WebCanvas::DestroyContext() {
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
  context_ = 0;
}

void WebCanvas::Fit() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
  ratio_ = emscripten_get_device_pixel_ratio();
  if (ratio_ <= 0) ratio_ = 1.0;
  ratio_ = std::min(ratio_, cap_);
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio_)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)));
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Setting a canvas's size, even to the one it has, makes its drawing buffer again; the page
  // sizes the canvas before it makes the context.
  int current[2] = {0, 0};
  emscripten_get_canvas_element_size(kSelector, &current[0], &current[1]);
  if (current[0] != width_ || current[1] != height_) emscripten_set_canvas_element_size(kSelector, width_, height_);
}

void WebCanvas::Draw(World& world) {
  if (renderer_) renderer_->Draw(world, width_, height_);
}
