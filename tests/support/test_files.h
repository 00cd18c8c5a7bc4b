// Files and folders for tests, on Linux and Windows alike.
#pragma once

#include <string>

// The directory of the running test executable (the top of the build tree).
std::string TestProgramDirectory();

// A fresh, empty directory under the system's temporary folder; removed with
// everything in it by RemoveTree.
std::string MakeTempDirectory(const std::string& prefix);
void RemoveTree(const std::string& path);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
void CopyExecutable(const std::string& from, const std::string& to);
