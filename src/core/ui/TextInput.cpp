#include "core/ui/TextInput.h"

#include <cstddef>

namespace {
// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n;
  unsigned int cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

// Keeps the text on one line, drops what cannot be shown and stops at `limit` code points
// (0 = unlimited). `count` is the number of code points already in the field.
std::string Sanitize(std::string_view in, std::size_t count, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t n = SequenceLength(in, i);
    if (n == 0) {
      ++i;
      continue;
    }
    if (limit != 0 && count >= limit) break;
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (n == 1 && (c == '\n' || c == '\r' || c == '\t')) {
      out.push_back(' ');
    } else if (n == 1 && (c < 0x20 || c == 0x7F)) {
      i += n;
      continue;
    } else {
      out.append(in.substr(i, n));
    }
    ++count;
    i += n;
  }
  return out;
}

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void TextInput::Assign(std::string t) {
  if (t == text) return;
  text = std::move(t);
  OnValueChanged.Invoke(text);
}

void TextInput::SetText(std::string t) {
  Assign(Sanitize(t, 0, static_cast<std::size_t>(characterLimit < 0 ? 0 : characterLimit)));
}

void TextInput::Insert(std::string_view typed) {
  const std::size_t limit = static_cast<std::size_t>(characterLimit < 0 ? 0 : characterLimit);
  Assign(text + Sanitize(typed, CodePoints(text), limit));
}

void TextInput::Backspace() {
  if (text.empty()) return;
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  Assign(text.substr(0, cut));
}
