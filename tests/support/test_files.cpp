/*
 * Gives tests the executable's folder, fresh temporary folders, and whole-file reads and writes in
 * binary mode. It works on Windows and Linux, using std::filesystem for everything but finding the
 * executable.
 */
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

std::string TestProgramDirectory() {
#ifdef _WIN32
  wchar_t path[MAX_PATH * 4] = {};
  // The return value is the number of characters copied, so the string is cut there; the buffer is
  // four times MAX_PATH to fit long paths.
  DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  return std::filesystem::path(std::wstring(path, length)).parent_path().string();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

std::string MakeTempDirectory(const std::string& prefix) {
  // A random name that nobody holds yet: create_directory says so by
  // making it, so two tests never share one.
  std::random_device seed;
  std::mt19937 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Names are the prefix plus up to eight decimal digits; after 100 taken names an empty string
    // is returned.
    std::filesystem::path candidate = base / (prefix + std::to_string(random() % 100000000u));
    std::error_code failed;
    // create_directory gives false for a name that already exists, so only a folder made here is
    // returned.
    if (std::filesystem::create_directory(candidate, failed) && !failed) return candidate.string();
  }
  return std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // Errors are ignored, and an empty path does nothing.
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep the first argument from being read as a function declaration; an
  // unreadable file gives an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void CopyExecutable(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // The permissions are replaced with the owner's read, write and execute, so the copy can be run.
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}
