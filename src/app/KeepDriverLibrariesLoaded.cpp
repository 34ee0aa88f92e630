#include "app/KeepDriverLibrariesLoaded.h"

#include "core/Sanitizers.h"

#if ROLLRUN_ADDRESS_SANITIZER && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

namespace {
int Pin(struct dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name;
  if (name == nullptr || *name == '\0') return 0;  // the program itself
  // RTLD_NOLOAD only adds a reference to the library already loaded; NODELETE keeps it. Libraries
  // the program links against are never unloaded anyway, so pinning them too costs nothing.
  dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
}  // namespace

void KeepDriverLibrariesLoaded() { dl_iterate_phdr(&Pin, nullptr); }
#else
void KeepDriverLibrariesLoaded() {}
#endif
