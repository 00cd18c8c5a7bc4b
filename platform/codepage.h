// Code page functions under their Windows names: the system's own on
// Windows, over iconv elsewhere. Supported code pages: 936 (GBK, mapped
// like Windows) and 65001 (UTF-8).
#pragma once

#include <concepts>

#include "platform/windows_types.h"

constexpr UINT CP_GBK = 936;

#ifdef _WIN32

// The system's functions take wchar_t units; the client keeps UTF-16 as
// char16_t, which has the same size and encoding there. These forward such
// units unchanged. They are templates so that a null buffer still picks the
// system's function.
template <typename Unit>
requires std::same_as<Unit, char16_t>
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, Unit* dst,
                        int dstLength) {
  return ::MultiByteToWideChar(codePage, flags, src, srcLength, reinterpret_cast<WCHAR*>(dst),
                               dstLength);
}
template <typename Unit>
requires std::same_as<Unit, const char16_t> || std::same_as<Unit, char16_t>
int WideCharToMultiByte(UINT codePage, DWORD flags, Unit* src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefaultChar) {
  return ::WideCharToMultiByte(codePage, flags, reinterpret_cast<const WCHAR*>(src), srcLength, dst,
                               dstLength, defaultChar, usedDefaultChar);
}
template <typename Unit>
requires std::same_as<Unit, const char16_t> || std::same_as<Unit, char16_t>
int lstrlenW(Unit* s) {
  return ::lstrlenW(reinterpret_cast<const WCHAR*>(s));
}

#else

constexpr UINT CP_ACP = 0;  // the system's ANSI code page, fixed to 936 here
constexpr UINT CP_UTF8 = 65001;

// srcLength -1 converts through the terminating zero and counts it.
// A null or zero-sized output only counts. Returns the count, 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst,
                        int dstLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst,
                        int dstLength, const char* defaultChar, BOOL* usedDefaultChar);
int lstrlenA(const char* s);
int lstrlenW(const WCHAR* s);

#endif  // _WIN32
