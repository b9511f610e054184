// The update client's extraction step: a downloaded archive is extracted and its file is kept
// only when both the archive's digest and the publisher's signature hold.
#pragma once

#include <string>

#include "uCompress.h"

namespace tnx {

// Extracts downloadFolder + ArchiveName of table file `fileId` into downloadFolder with
// `extractor` (its progress handler included) and checks the extracted file against
// downloadFolder + SignatureName(fileId) and the trusted key. True only when the stored name is
// the table's FileName, the digest matches and the signature verifies; otherwise the extracted
// file is deleted, so the updater program never finds it, and `reason` says why. Raises what
// TCompression::Decompress raises (its output is deleted then too).
bool ExtractUpdate(TCompression& extractor, const std::string& downloadFolder, int fileId, std::string& reason);
// The same against the key given as text instead of the trusted one.
bool ExtractUpdate(TCompression& extractor, const std::string& downloadFolder, int fileId, const std::string& keyText,
                   std::string& reason);

}  // namespace tnx
