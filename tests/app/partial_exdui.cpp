// A DirectUI library that offers only its first operations: the client must
// stop with a clear report when it reaches one that is missing.
#include <cstdint>

#include "directui/include/exdui_abi.h"

#ifdef _WIN32
#define PARTIAL_EXPORT extern "C" __declspec(dllexport)
#else
#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

PARTIAL_EXPORT int32_t EXDUI_CALL Ex_Init(intptr_t, uint32_t, intptr_t, const char16_t*,
                                          const void*, intptr_t, const void*, intptr_t) {
  return 1;
}

PARTIAL_EXPORT int32_t EXDUI_CALL Ex_UnInit() {
  return 1;
}
