// Outlook Express ".dbx" stores on disk: the message count from the file header.
#pragma once

#include <cstdint>
#include <string>

namespace tnx {
namespace mlib {

bool DbxFileMessageCount(const std::string& store, int64_t& count);

}  // namespace mlib
}  // namespace tnx
