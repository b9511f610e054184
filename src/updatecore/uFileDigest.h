// MD5 of a file's whole content, read through a read-only file mapping.
#pragma once

#include <string>

#include "uMD5.h"

namespace tnx {

// A file that cannot be opened, mapped or viewed adds nothing: its digest is that of empty
// input, which is also the right digest of a zero-length file (such a file cannot be mapped).
TMD5Digest FileDigest(const std::string& path);

}  // namespace tnx
