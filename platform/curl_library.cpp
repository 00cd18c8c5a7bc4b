// Loads libcurl by its ABI name and looks the functions up by their names.
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace {

// The library file of libcurl's ABI version 4, the one the headers describe.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const CurlLibrary* Load() {
  // The library stays loaded until the process ends: handles made with it
  // live in process-wide caches.
  void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static CurlLibrary curl;
  bool found = Find(library, "curl_global_init", curl.globalInit) &&
               Find(library, "curl_share_init", curl.shareInit) &&
               Find(library, "curl_share_setopt", curl.shareSetopt) &&
               Find(library, "curl_easy_init", curl.easyInit) &&
               Find(library, "curl_easy_setopt", curl.easySetopt) &&
               Find(library, "curl_easy_getinfo", curl.easyGetinfo) &&
               Find(library, "curl_easy_reset", curl.easyReset) &&
               Find(library, "curl_easy_cleanup", curl.easyCleanup) &&
               Find(library, "curl_multi_init", curl.multiInit) &&
               Find(library, "curl_multi_add_handle", curl.multiAddHandle) &&
               Find(library, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
               Find(library, "curl_multi_perform", curl.multiPerform) &&
               Find(library, "curl_multi_poll", curl.multiPoll) &&
               Find(library, "curl_multi_info_read", curl.multiInfoRead) &&
               Find(library, "curl_slist_append", curl.slistAppend) &&
               Find(library, "curl_slist_free_all", curl.slistFreeAll);
  return found ? &curl : nullptr;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary() {
  static const CurlLibrary* curl = Load();  // thread-safe one-time start
  return curl;
}
