// Loads the DirectUI library with LoadLibraryW and finds each operation with
// GetProcAddress.
#include "ui/library_loader.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

std::wstring Wide(const std::string& utf8) {
  int units =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  return wide;
}

// The library's full path in the program's own directory, wide, so that a
// directory name outside the system's code page still loads.
std::wstring LibraryPath() {
  return Wide(NativeProgramDirectory() + "\\" + kDirectUiLibraryFileName);
}

// The system's words for the last error, without their closing full stop
// and line break.
std::string LastErrorWords() {
  DWORD code = GetLastError();
  wchar_t* words = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text = length > 0 && words != nullptr ? Utf8(std::wstring(words, length))
                                                    : "error " + std::to_string(code);
  if (words != nullptr) LocalFree(words);
  // Some messages hold a place for the file's name ("%1 is not a valid
  // Win32 application"); the report names the file itself.
  for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at)) {
    text.replace(at, 2, "the file");
  }
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// The one line on standard error, the same words in a message box for a
// user who started the program from the desktop, then exit code 2.
[[noreturn]] void Refuse(const std::string& words) {
  std::fprintf(stderr, "tovi-chat: %s\n", words.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Wide(words).c_str(), L"tovi-chat", MB_OK | MB_ICONERROR);
  std::exit(2);
}

HMODULE LoadedLibrary() {
  static HMODULE library = [] {
    std::wstring path = LibraryPath();
    HMODULE handle = LoadLibraryW(path.c_str());
    if (handle == nullptr) {
      Refuse("cannot load the DirectUI library " + Utf8(path) + ": " + LastErrorWords());
    }
    return handle;
  }();
  return library;
}

}  // namespace

void* BindOperation(const char* name) {
  HMODULE library = LoadedLibrary();
  FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) {
    Refuse("the DirectUI library " + Utf8(LibraryPath()) + " has no operation " + name);
  }
  return reinterpret_cast<void*>(address);
}
