#pragma once
#include <cstdint>

#include "render/GlApi.h"

/// An OpenGL 2D texture (RGBA8 or single-channel R8), linear filtering with mipmaps, clamped at
/// the edges. Owns the GL name; needs a current context for its whole life.
class Texture {
 public:
  enum class Format { Rgba8, R8 };

  Texture() = default;
  ~Texture();
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Uploads `pixels` (rows top to bottom, tightly packed) and builds the mipmaps.
  void Upload(Format format, int width, int height, const std::uint8_t* pixels);
  void Bind(GLenum unit = GL_TEXTURE0) const;
  GLuint Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
};
