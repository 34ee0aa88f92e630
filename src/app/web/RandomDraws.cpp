#include "app/web/RandomDraws.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Random.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {

// A float's bit pattern as hex: how a float prints differs between the two C libraries, its bits
// do not. (memcpy: the browser build's library has no std::bit_cast.)
std::string Bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  char buf[16];
  std::snprintf(buf, sizeof buf, " %08x", static_cast<unsigned>(bits));
  return buf;
}

}  // namespace

std::string RandomDraws::Line(std::uint64_t seed) {
  Random r(seed);
  std::string line = "ints";
  for (int i = 0; i < 4; ++i) line += ' ' + std::to_string(r.Range(0, 100));
  line += ' ' + std::to_string(r.Range(INT_MIN, INT_MAX));
  line += " floats";
  for (int i = 0; i < 3; ++i) line += Bits(r.Range(-1.0f, 1.0f));
  line += Bits(r.Value());
  char raw[24];
  std::snprintf(raw, sizeof raw, " raw %016llx", static_cast<unsigned long long>(r.Next()));
  line += raw;
  return line;
}

#ifdef __EMSCRIPTEN__
namespace {
EM_JS(void, HandOverDraws, (const char* line), { Module['rollrunRandomDraws'] = UTF8ToString(line); });
}  // namespace

// Module._rollrun_random_draws(seed) leaves the line in Module.rollrunRandomDraws (the page's
// tests compare it with the desktop program's). Seeds up to 2^53 pass through JavaScript exactly.
extern "C" EMSCRIPTEN_KEEPALIVE void rollrun_random_draws(double seed) {
  HandOverDraws(RandomDraws::Line(static_cast<std::uint64_t>(seed)).c_str());
}
#endif
