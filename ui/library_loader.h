// Finds the DirectUI library's operations: the library is loaded from the
// program directory on first use, under the name the client carries it as.
#pragma once

inline constexpr const char* kDirectUiLibraryFileName = "libexdui.dll";

// The address of the named operation. A library that cannot be loaded, or
// lacks the operation, ends the process with exit code 2 after one line on
// standard error (and, on Windows, a message box with the same words).
void* BindOperation(const char* name);
