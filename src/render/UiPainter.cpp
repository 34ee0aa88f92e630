/*
 * Walks the scene tree once a frame, turns images, labels and input text into one list of coloured
 * triangles in screen pixels, and uploads that list in one go. `Init` has to succeed before the
 * first `Draw`, because `Flush` relies on its program, textures and vertex layout. `Walk` hands
 * the canvas matrix and the fade alpha down the tree; the methods for the component kinds cut
 * their content into rectangles that end in `Quad`, which fills the shared vertex and batch lists.
 * Nothing is sorted, so whatever is walked later covers what came before.
 */
#include "render/UiPainter.h"

#include <algorithm>

#include "core/Scene.h"
#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "core/ui/ButtonView.h"
#include "core/ui/Canvas.h"
#include "core/ui/FadeGroup.h"
#include "core/ui/ImageView.h"
#include "core/ui/RectNode.h"
#include "core/ui/TextInput.h"
#include "core/ui/TextLabel.h"
#include "core/ui/UIEventSystem.h"

namespace {

// Maps pixels to clip space: in a viewport 800 wide, x = 0 becomes -1, 400 becomes 0 and 800
// becomes 1.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;  // screen pixels, origin bottom-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// In font mode the coverage scales only the alpha, so glyph edges fade out without darkening the
// text colour.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;  // 0: picture, 1: font coverage in the red channel
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

constexpr float kShadowOffset = 0.06f;  // of the font size
constexpr float kShadowAlpha = 0.35f;

Color Clamped(Color c) { return glm::clamp(c, Color(0.0f), Color(1.0f)); }

}  // namespace

UiPainter::~UiPainter() {
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

bool UiPainter::Init(gl::Dialect dialect, std::string& error) {
  if (!program_.Build("UI", kVertexShader, kFragmentShader, dialect, error)) return false;
  // One white pixel lets images without a sprite texture use the same shader: white times the
  // vertex colour is the plain colour.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_.Upload(Texture::Format::Rgba8, 1, 1, white);
  fontTexture_.Upload(Texture::Format::R8, font_.Width(), font_.Height(), font_.Pixels().data());
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // The attribute pointers below record the buffer bound at that moment, so it must be bound
  // first. `Flush` may give the buffer new storage later without setting them again, as its name
  // stays the same.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  return true;
}

void UiPainter::Draw(World& world, int width, int height) {
  // Reset before the early return, so a frame that draws nothing reports zeros instead of the
  // previous figures.
  lastFrame_ = DrawFigures{};
  if (width <= 0 || height <= 0) return;
  vertices_.clear();
  batches_.clear();
  UIEventSystem& ui = world.GetUI();
  const Visit visit{&world.GetServices().Log(), ui.FocusedInput()};
  for (const auto& scene : world.AllScenes())
    for (const auto& root : scene->Roots()) Walk(visit, *root, nullptr, 1.0f);
  Flush(width, height);
}

void UiPainter::Walk(const Visit& visit, const SceneNode& node, const Mat4* canvasToScreen, float alpha) {
  if (!node.ActiveInHierarchy()) return;
  // Lives in this call's stack frame; the children are walked before the call returns, so the
  // pointer they get stays valid. A nested canvas replaces the matrix for its own subtree only.
  Mat4 ownCanvas;
  if (const Canvas* canvas = node.GetComponent<Canvas>()) {
    // Canvas pixels (the canvas node's local space) to screen pixels.
    ownCanvas = glm::scale(Mat4(1.0f), Vec3(canvas->ScaleFactor(), canvas->ScaleFactor(), 1.0f)) *
                node.WorldToLocal();
    canvasToScreen = &ownCanvas;
  }
  // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. `alpha` is this call's own copy, so
  // siblings are not affected.
  for (const FadeGroup* group : node.GetComponents<FadeGroup>())
    if (group->IsActiveAndEnabled()) alpha *= group->Alpha();
  if (alpha <= 0.0f) return;  // a faded-out group hides its whole subtree

  if (canvasToScreen != nullptr && node.GetComponent<RectNode>() != nullptr) {
    const Mat4 toScreen = *canvasToScreen * node.LocalToWorld();
    for (const auto& component : node.Components()) {
      if (const auto* image = dynamic_cast<const ImageView*>(component.get())) {
        if (image->IsActiveAndEnabled()) DrawImage(visit, *image, toScreen, alpha);
      } else if (const auto* label = dynamic_cast<const TextLabel*>(component.get())) {
        if (label->IsActiveAndEnabled()) DrawLabel(*label, toScreen, alpha);
      } else if (const auto* input = dynamic_cast<const TextInput*>(component.get())) {
        if (input->IsActiveAndEnabled()) DrawInput(*input, toScreen, alpha, input == visit.focused);
      }
    }
  }
  for (const auto& child : node.Children()) Walk(visit, *child, canvasToScreen, alpha);
}

void UiPainter::DrawImage(const Visit& visit, const ImageView& image, const Mat4& toScreen, float alpha) {
  const RectNode* rect = image.Node().GetComponent<RectNode>();
  Rect r = rect->LocalRect();
  Color color = Clamped(image.GetColor());
  color.a *= alpha;
  // A button shows whether it can be pressed and that it is being pressed.
  for (const SceneNode* n = &image.Node(); n != nullptr; n = n->Parent()) {
    // The search ends at the nearest button, starting from the image's own node. That button tints
    // the image only if it names it as its own; other images below it keep their colour.
    const ButtonView* button = n->GetComponent<ButtonView>();
    if (button == nullptr) continue;
    if (button->Image() == &image) color *= button->Tint();
    break;
  }
  // Tested after the tint, which can bring the alpha to zero as well.
  if (color.a <= 0.0f) return;
  const Texture* texture = sprites_.Get(image.GetSprite(), visit.log);
  const SpriteDef* def = texture != nullptr ? sprites_.Find(image.GetSprite()) : nullptr;
  Vec2 uvMax(1.0f);  // sprite textures run bottom row first, like the canvas
  if (image.Type() == ImageType::Filled) {
    const float fill = image.FillAmount();
    if (fill <= 0.0f) return;
    // The rectangle and the texture coordinates are cut by the same share, so the picture is
    // cropped and not squeezed: a width of 200 at fill 0.25 becomes 50, with u ending at 0.25.
    if (image.GetFillMethod() == FillMethod::Horizontal) {
      r.max.x = r.min.x + (r.max.x - r.min.x) * fill;
      uvMax.x = fill;
    } else {
      r.max.y = r.min.y + (r.max.y - r.min.y) * fill;
      uvMax.y = fill;
    }
  } else if (def != nullptr && def->border > 0.0f) {
    NineSlice(texture, toScreen, r, def->border, color);
    return;
  }
  Quad(texture != nullptr ? texture : &white_, 0, toScreen, r.min, r.max, Vec2(0.0f), uvMax, color);
}

void UiPainter::NineSlice(const Texture* texture, const Mat4& toScreen, Rect r, float border, Color color) {
  // Corners keep their shape: squares of the border's share of the rectangle's smaller side.
  const Vec2 size = r.max - r.min;
  // With a border of 0.25 on 200 × 40 the corner is 10, giving columns of 10, 180 and 10. The cap
  // at half the smaller side keeps opposite corners from crossing.
  const float corner = std::min(border * std::min(size.x, size.y), 0.5f * std::min(size.x, size.y));
  const float xs[4] = {r.min.x, r.min.x + corner, r.max.x - corner, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + corner, r.max.y - corner, r.max.y};
  const float uv[4] = {0.0f, border, 1.0f - border, 1.0f};
  // Cells without width or height are skipped: a border of 0.5 on 200 × 40 makes corners of 20 and
  // leaves no middle row.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        Quad(texture, 0, toScreen, Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(uv[i], uv[j]),
             Vec2(uv[i + 1], uv[j + 1]), color);
}

void UiPainter::DrawLabel(const TextLabel& label, const Mat4& toScreen, float alpha) {
  if (label.Text().empty()) return;
  Color color = Clamped(label.GetColor());
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  const Rect r = label.Node().GetComponent<RectNode>()->LocalRect();
  const float size = std::max(1.0f, label.FontSize());
  const int align = static_cast<int>(label.Alignment());
  // A soft drop shadow keeps light text readable over a light track.
  const Vec2 drop = Vec2(1.0f, -1.0f) * std::max(1.0f, size * kShadowOffset);
  DrawText(label.Text(), size, align, r.min + drop, r.max + drop, toScreen, Color(0.0f, 0.0f, 0.0f, color.a * kShadowAlpha));
  DrawText(label.Text(), size, align, r.min, r.max, toScreen, color);
}

void UiPainter::DrawInput(const TextInput& input, const Mat4& toScreen, float alpha, bool focused) {
  // The field's own image is its background; the text sits on it, dark, with a caret while
  // the field has the focus.
  const Rect r = input.Node().GetComponent<RectNode>()->LocalRect();
  // A field 40 high gets text of size 20 and a margin of 8 on either side.
  const float size = std::max(1.0f, (r.max.y - r.min.y) * 0.5f);
  const float margin = size * 0.4f;
  std::string text = input.Text();
  // Added to a copy before the test for empty text, so an empty field with the focus still shows
  // its caret.
  if (focused) text += "|";
  if (text.empty()) return;
  DrawText(text, size, static_cast<int>(TextAlign::Left), Vec2(r.min.x + margin, r.min.y), Vec2(r.max.x - margin, r.max.y),
           toScreen, Color(0.1f, 0.1f, 0.1f, alpha));
}

void UiPainter::DrawText(const std::string& text, float size, int align, Vec2 rectMin, Vec2 rectMax,
                         const Mat4& toScreen, Color color) {
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (true) {
    const auto br = rest.find('\n');
    // Without a further break this takes all the rest. A trailing break yields an empty last line,
    // which still counts towards the block's height.
    lines.push_back(rest.substr(0, br));
    if (br == std::string_view::npos) break;
    rest.remove_prefix(br + 1);
  }
  const float lineHeight = font_.LineHeight(size);
  const float total = lineHeight * static_cast<float>(lines.size());
  const float centreY = (rectMin.y + rectMax.y) * 0.5f;
  // Two lines of height 24 around a centre of 100 have their tops at 124 and 100.
  float top = centreY + total * 0.5f;
  for (std::string_view line : lines) {
    // The spare line height is split evenly above and below: height 24 at size 20 leaves 2 above
    // the ascent.
    const float baseline = top - (lineHeight - size) * 0.5f - font_.Ascent(size);
    const float width = font_.LineWidth(line, size);
    float left = rectMin.x;
    if (align == static_cast<int>(TextAlign::Center)) left = (rectMin.x + rectMax.x - width) * 0.5f;
    if (align == static_cast<int>(TextAlign::Right)) left = rectMax.x - width;
    glyphs_.clear();
    font_.AppendLine(line, size, glyphs_);
    for (const FontAtlas::Quad& g : glyphs_)
      Quad(&fontTexture_, 1, toScreen, g.min + Vec2(left, baseline), g.max + Vec2(left, baseline), g.uvMin, g.uvMax,
           color);
    top -= lineHeight;
  }
}

void UiPainter::Quad(const Texture* texture, int mode, const Mat4& toScreen, Vec2 min, Vec2 max, Vec2 uvMin,
                     Vec2 uvMax, Color color) {
  // Only the last batch can be extended, which keeps the painting order: textures A, B, A make
  // three batches. The texture is held by pointer and must stay alive until `Flush`.
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().mode != mode)
    batches_.push_back(Batch{texture, mode, vertices_.size(), 0});
  // Transforming here rather than in the shader lets quads from different nodes and canvases share
  // one draw call.
  auto corner = [&](float x, float y, float u, float v) {
    const Vec4 p = toScreen * Vec4(x, y, 0.0f, 1.0f);
    vertices_.push_back(Vertex{p.x, p.y, u, v, color.r, color.g, color.b, color.a});
  };
  corner(min.x, min.y, uvMin.x, uvMin.y);
  corner(max.x, min.y, uvMax.x, uvMin.y);
  corner(max.x, max.y, uvMax.x, uvMax.y);
  corner(min.x, min.y, uvMin.x, uvMin.y);
  corner(max.x, max.y, uvMax.x, uvMax.y);
  corner(min.x, max.y, uvMin.x, uvMax.y);
  batches_.back().count += 6;
}

void UiPainter::Flush(int width, int height) {
  if (vertices_.empty()) return;
  // Painting order alone decides what covers what. Both tests are still off when this method
  // returns; only blending is switched back.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5 +
  // 1 × 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniform2f(program_.Uniform("uViewport"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.Uniform("uTexture"), 0);
  const GLint mode = program_.Uniform("uMode");
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  // At least doubling keeps reallocations rare: with room for 1000 bytes, a need of 1200 reserves
  // 2000. Smaller frames reuse the storage.
  if (bytes > vboCapacity_) {
    vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  for (const Batch& b : batches_) {
    b.texture->Bind();
    glUniform1i(mode, b.mode);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    lastFrame_.triangles += b.count / 3;
    ++lastFrame_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}
