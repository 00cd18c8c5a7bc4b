// Reading a whole file, as the main window reads its theme package.
#pragma once

#include "text/text.h"

// The whole content of a file, or an empty Bytes. `path` is a UTF-16LE file
// name ended by a zero character, as AnsiToWide makes it.
Bytes ReadWholeFile(const Bytes& path);
