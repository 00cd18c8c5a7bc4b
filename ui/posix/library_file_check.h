// A look at the carried library file before it is loaded: a shared object
// cut short (a full disk, an interrupted copy) makes the loader crash with
// SIGBUS instead of failing, so such a file is refused first.
#pragma once

#include <string>

// False when the file is an ELF file, or too short to be any library, whose
// header, program headers or loadable segments do not all lie within its
// size. Anything else counts as complete here: a missing file, a directory or
// a file of another format is left for the loader to refuse with its reason.
bool SharedObjectIsComplete(const std::string& path);

// Ends the process with exit code 2 and one line on standard error that names
// the file and says to delete it, when the file is not complete.
void RefuseDamagedLibrary(const std::string& path);
