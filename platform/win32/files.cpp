// The file helpers Windows has no single function for, over the system's
// own file functions.
#include "platform/files.h"

#include <string>

BOOL DirectorySearchFindsAny(const char* pattern) {
  if (pattern == nullptr || pattern[0] == 0) return 0;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return 1;
}

std::string NativeProgramDirectory() {
  // Wide, so that a directory name outside the system's code page survives;
  // handed out as UTF-8.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  size_t backslash = path.rfind(L'\\');
  if (backslash == std::wstring::npos) return std::string();
  path.resize(backslash);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                  0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

std::string LastFileErrorText() {
  DWORD code = GetLastError();
  char* words = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&words),
      0, nullptr);
  std::string text =
      length > 0 && words != nullptr ? std::string(words, length) : "error " + std::to_string(code);
  if (words != nullptr) LocalFree(words);
  // The system's words end in a full stop and a line break; the reports
  // that quote them add their own.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}
