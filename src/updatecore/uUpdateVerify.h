// The publisher's signatures as the update client and the updater check them: every update file
// and the catalogue itself. The scheme is the one tnxpublish writes: the 72-byte signature file
// ("TNXS", scheme 1, r || s) over the SHA-256 of "Tarnix update signature 1", a NUL, the name the
// content is published under, a NUL and the content. The name binds the signature to its file:
// a table file's FileName, or "_tnxwul_dat.zip" for the catalogue, so no signed content can be
// passed off under another name. Paths are UTF-8; the key text is the caller's (UpdateKeyText()).
#pragma once

#include <cstddef>
#include <string>

#include "uUpdateSign.h"

namespace tnx {

// The catalogue's signature, beside it on the server and in the download folder.
constexpr const char* CATALOGUE_SIGNATURE_NAME = "_tnxwul_dat.zip.sig";
constexpr const char* SECOND_CATALOGUE_SIGNATURE_NAME = "_tnxwul2_dat.zip.sig";

// The hash that is signed for `size` bytes at `data` published as `signedName`.
bool SignedContentHash(const std::string& signedName, const void* data, size_t size, TSha256& hash,
                       std::string& reason);
// The same over a file's content.
bool SignedFileHash(const std::string& path, const std::string& signedName, TSha256& hash, std::string& reason);

// Whether `signatureBytes` (a signature file's content) signs `hash` under `keyText`. False with
// the reason for a malformed key text (an empty one included) or signature file, or a mismatch.
bool VerifySignature(const TSha256& hash, const std::string& signatureBytes, const std::string& keyText,
                     std::string& reason);

// A signature file's content, at most one byte more than a signature file holds (so an
// oversized one is told apart). False with the reason when it cannot be read.
bool LoadSignatureFile(const std::string& path, std::string& bytes, std::string& reason);

// Whether the file at `path`, published as `signedName`, carries a valid signature in
// `signaturePath` under `keyText`.
bool VerifySignedFile(const std::string& path, const std::string& signedName, const std::string& signaturePath,
                      const std::string& keyText, std::string& reason);

// The check before a downloaded table file is installed, by the client and the updater alike:
// downloadFolder + FileName of `fileId` against downloadFolder + SignatureName(fileId).
bool VerifyDownloadedFile(const std::string& downloadFolder, int fileId, const std::string& keyText,
                          std::string& reason);

}  // namespace tnx
