/*
 * Walks the loaded libraries and reopens those whose path contains one of a few graphics driver
 * name parts, which keeps them mapped until exit. Without AddressSanitizer or outside Linux the
 * function is empty.
 */
#include "app/KeepGlDriverLoaded.h"

#include "core/Sanitizers.h"

#if ROLLRUN_ADDRESS_SANITIZER && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <initializer_list>

namespace {
int Pin(struct dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name;
  if (name == nullptr || *name == '\0') return 0;
  for (const char* part : {"mesa", "_dri", "gallium", "LLVM", "glapi", "libEGL", "libGLX", "libGL."}) {
    if (std::strstr(name, part) != nullptr) {
      // RTLD_NOLOAD only adds a reference to the library already loaded; NODELETE keeps it.
      dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
      break;
    }
  }
  // Zero continues the walk; any other value would make dl_iterate_phdr stop early.
  return 0;
}
}  // namespace

void KeepGlDriverLoaded() { dl_iterate_phdr(&Pin, nullptr); }
#else
void KeepGlDriverLoaded() {}
#endif
