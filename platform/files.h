// File functions under their Windows names: the system's own on Windows;
// elsewhere stand-ins whose narrow paths are code page 936 and may use
// backslashes, which map to "/".
#pragma once

#include <string>

#include "platform/windows_types.h"

#ifndef _WIN32

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD attributes, HANDLE templateFile);
HANDLE CreateFileW(const WCHAR* fileName, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD attributes, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, DWORD* fileSizeHigh);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               void* overlapped);
BOOL CloseHandle(HANDLE handle);
// Forces what was written to the file onto the disk.
BOOL FlushFileBuffers(HANDLE file);
// Renames a file; without MOVEFILE_REPLACE_EXISTING an existing target is
// never replaced and the call fails.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 1;
BOOL MoveFileExA(const char* existingFileName, const char* newFileName, DWORD flags);
BOOL DeleteFileA(const char* fileName);
// The executable's full path in Windows form (code page 936, backslashes).
DWORD GetModuleFileNameA(HANDLE module, char* fileName, DWORD size);
BOOL SetCurrentDirectoryA(const char* path);

#endif  // _WIN32

// A directory search: true when the pattern (wildcards allowed) matches at
// least one entry, a directory as well as a file.
BOOL DirectorySearchFindsAny(const char* pattern);

// The executable's directory as a native path, for loading libraries: on
// Windows with backslashes, elsewhere with slashes.
std::string NativeProgramDirectory();
// The reason the last failed file function gave, in words ("Permission
// denied"), for reports to the user.
std::string LastFileErrorText();
