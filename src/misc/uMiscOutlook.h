// Outlook through its automation interface: Application, the "MAPI" namespace, a default folder
// and its items. Only the deleted-items (3) and junk (23) folders are ever counted or emptied.
#pragma once

#include <cstdint>

namespace tnx {
namespace mlib {

// Outlook's automation class "Outlook.Application" is registered with a server.
bool OutlookRegistered();
// Number of items of the folder and their total size; false when Outlook cannot be driven.
bool OutlookFolderStats(int folderId, int64_t& count, int64_t& size);
// Deletes every item of the folder; true when the folder is empty afterwards.
bool OutlookEmpty(int folderId);

}  // namespace mlib
}  // namespace tnx
