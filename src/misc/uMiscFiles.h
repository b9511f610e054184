// File work of misc.dll: sizes of trees, deletion (direct, to the Recycle Bin, whole trees),
// version resources and size texts. No operation goes through a link.
#pragma once

#include <cstdint>
#include <string>

namespace tnx {
namespace mlib {

// Size and file count of a tree; a link to a folder below it is neither entered nor counted.
bool TreeSize(const std::string& folder, int64_t& size, int64_t& fileCount);
// Deletes one file (read-only ones too) or one link; never a real folder.
bool DeleteOneFile(const std::string& path);
// Moves a file or folder to the Recycle Bin, silently.
bool RecycleOne(const std::string& path);
// Removes a folder with everything below it; a link is removed itself, never what it points to.
bool DeleteTree(const std::string& folder);
// "a.b.c.d" of the file's version resource.
bool FileVersionText(const std::string& file, std::string& text);
// The shell's text for a byte count ("1.50 KB").
bool SizeText(int64_t bytes, std::string& text);

}  // namespace mlib
}  // namespace tnx
