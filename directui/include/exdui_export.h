// How the library exports its operations: extern "C", in the calling
// convention of the interface header, exported from the DLL on Windows and
// with default visibility elsewhere (everything else in the library is
// hidden). The definitions take the convention from these declarations.
#pragma once

#include "directui/include/exdui_abi.h"

#ifdef _WIN32
// Naming the exports keeps every other function of the DLL out of its table.
#define EXDUI_EXPORT extern "C" __declspec(dllexport)
#else
#define EXDUI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#define EXDUI_DECLARE_EXPORT(ret, name, params, args) EXDUI_EXPORT ret EXDUI_CALL name params;
EXDUI_OPERATIONS(EXDUI_DECLARE_EXPORT)
#undef EXDUI_DECLARE_EXPORT
