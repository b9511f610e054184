// The relation of two folder paths, as the engine's walk and root reduction use it.
#pragma once

#include <string>

namespace tnx {

constexpr int FOLDER_SAME = 0;
constexpr int FOLDER_A_IN_B = -1;
constexpr int FOLDER_B_IN_A = 1;
constexpr int FOLDER_UNRELATED = 2;
constexpr int FOLDER_UNDECIDABLE = 255;

// 0 the same folder, -1 a lies inside b, 1 b lies inside a, 2 unrelated, 255 undecidable
// (one path is not empty but holds nothing but backslashes). Letters A to Z compare without
// regard to case; "/" counts as "\".
int IsSubFolder(const std::string& a, const std::string& b);

}  // namespace tnx
