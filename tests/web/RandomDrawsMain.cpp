// The desktop side of the browser suite's random-number comparison: one line of
// RandomDraws::Line per seed given, built by the suite with the host's compiler and library.
#include <cstdlib>
#include <iostream>

#include "app/web/RandomDraws.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::cout << RandomDraws::Line(std::strtoull(argv[i], nullptr, 10)) << '\n';
}
