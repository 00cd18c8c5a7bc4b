// Loads the DirectUI library with the dynamic loader.
#include "ui/library_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "ui/posix/library_file_check.h"

namespace {

std::string LibraryPath() {
  return NativeProgramDirectory() + "/" + kDirectUiLibraryFileName;
}

// Initialised once; the file is checked before dlopen because a truncated object makes the loader
// crash instead of failing. RTLD_NOW resolves every symbol at load time, so unresolved
// dependencies fail here with dlerror's reason.
void* LoadedLibrary() {
  static void* library = [] {
    std::string path = LibraryPath();
    RefuseDamagedLibrary(path);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      std::fprintf(stderr, "tovi-chat: cannot load the DirectUI library %s: %s\n", path.c_str(),
                   why ? why : "unknown error");
      std::exit(2);
    }
    return handle;
  }();
  return library;
}

}  // namespace

void* BindOperation(const char* name) {
  void* library = LoadedLibrary();
  // Clears any pending loader error before the lookup.
  dlerror();
  void* address = dlsym(library, name);
  // A null address is treated as a missing operation.
  if (address == nullptr) {
    std::fprintf(stderr, "tovi-chat: the DirectUI library %s has no operation %s\n",
                 LibraryPath().c_str(), name);
    std::exit(2);
  }
  return address;
}
