/*
 * Copies the library and theme bytes embedded in the executable into the run directory when they
 * are missing. Each copy goes through WriteFileWhole, which writes a .tmp sibling, flushes it and
 * renames it onto the final name. A failed write is printed and does not stop start-up.
 */
#include "app/carried_file_writing.h"

#include <cstdio>

#include "app/carried_files.h"
#include "platform/files.h"

namespace {

void ReportFailedWrite(const Text& path, const std::string& reason) {
  std::fprintf(stderr, "tovi-chat: cannot write %s: %s\n", GbkToUtf8(path).c_str(), reason.c_str());
}

}  // namespace

void WriteCarriedFiles() {
  const Text libraryPath = ConcatText(RunDirectory(), "\\libexdui.dll");
  const Text themePath = ConcatText(RunDirectory(), "\\Default.ext");
  // Both tests come before any write.
  const bool libraryPresent = FileExists(libraryPath);
  const bool themePresent = FileExists(themePath);
  // One reason string serves both writes. Every false return of WriteFileWhole sets it first, so a
  // message never shows the other file's reason.
  std::string reason;
  if (!libraryPresent &&
      !WriteFileWhole(libraryPath, Bytes(kCarriedLibrary, kCarriedLibraryLength), &reason)) {
    ReportFailedWrite(libraryPath, reason);
  }
  if (!themePresent &&
      !WriteFileWhole(themePath, Bytes(kCarriedTheme, kCarriedThemeLength), &reason)) {
    ReportFailedWrite(themePath, reason);
  }
}

bool WriteFileWhole(const Text& path, const Bytes& bytes, std::string* reason) {
  if (path.empty()) {
    *reason = "no file name";
    return false;
  }
  const Text temporary = ConcatText(path, ".tmp");
  HANDLE file = CreateFileA(TextData(temporary), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = LastFileErrorText();
    return false;
  }
  const auto size = static_cast<DWORD>(BytesLength(bytes));
  DWORD written = 0;
  // An empty byte run counts as written without calling WriteFile. The flush and rename still run,
  // so an empty file can be put in place.
  bool whole = size == 0 ||
               (WriteFile(file, BytesData(bytes), size, &written, nullptr) != 0 && written == size);
  whole = whole && FlushFileBuffers(file) != 0;
  // The error text is taken before CloseHandle, so it names the write or flush that failed, not
  // the close.
  if (!whole) *reason = LastFileErrorText();
  if (CloseHandle(file) == 0 && whole) {
    whole = false;
    *reason = LastFileErrorText();
  }
  if (whole && MoveFileExA(TextData(temporary), TextData(path), 0) == 0) {
    whole = false;
    *reason = LastFileErrorText();
  }
  // On every failure only the temporary is deleted; the final name is never touched here.
  if (!whole) DeleteFileA(TextData(temporary));
  return whole;
}
