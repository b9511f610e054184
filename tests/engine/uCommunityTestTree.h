// Small trees of folders and files for the community tests: "a\b\" is a folder, "a\b\c.tmp" a
// file holding its own name; every parent is made on the way. UTF-8 names through the W calls.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "uHandles.h"
#include "uUnicode.h"

namespace tnx::test {

inline void MakeTree(const std::string& root, std::initializer_list<const char*> paths) {
  for (const char* p : paths) {
    const std::string rel = p;
    for (size_t i = rel.find('\\'); i != std::string::npos; i = rel.find('\\', i + 1))
      ::CreateDirectoryW(Widen(root + rel.substr(0, i)).c_str(), nullptr);
    if (rel.back() == '\\') continue;
    THandle f(::CreateFileW(Widen(root + rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f.Valid()) << root + rel;
    DWORD n = 0;
    ::WriteFile(f.Get(), rel.data(), static_cast<DWORD>(rel.size()), &n, nullptr);
  }
}

// Paths with the root cut off, sorted: what a test compares.
inline std::vector<std::string> Relative(const std::string& root, std::vector<std::string> paths) {
  for (std::string& p : paths)
    if (p.compare(0, root.size(), root) == 0) p = p.substr(root.size());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tnx::test
