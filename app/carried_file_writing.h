// Writing the carried files into the program directory.
#pragma once

#include <string>

#include "text/text.h"

// Writes each carried file that is missing from the program directory, never
// replacing one that exists (not even one that differs from the carried
// copy). A write that fails is reported on standard error, naming the file
// and the reason, and start-up goes on.
void WriteCarriedFiles();

// Writes the bytes to the path whole or not at all: they go to a temporary
// file beside it, are flushed to the disk and only then renamed into place,
// so an interrupted or failed write never leaves a partial file under the
// path. An existing file at the path is never replaced. On failure `reason`
// says why.
bool WriteFileWhole(const Text& path, const Bytes& bytes, std::string* reason);
