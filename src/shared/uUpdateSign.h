// Authenticity of update files: the publisher signs every file that the client or the updater
// may install, and nothing is installed unless that signature verifies against the key this
// program trusts. ECDSA P-256 over SHA-256, through the system's CNG.
//
// The signature of table file i travels beside its archive as SignatureName(i)
// ("english_lng.zip.sig"). Its 72 bytes: "TNXS", the 32-bit little-endian scheme number 1, and
// the raw 64-byte signature r || s. What is signed is the SHA-256 of the text
// "Tarnix update signature 1", a NUL, the table's FileName, a NUL, and the file's exact content:
// the name is part of it so that the signed content of one table file cannot be passed off as
// another.
//
// The trusted key is the setting "UpdateKey" (REG_SZ) under HKEY_LOCAL_MACHINE\SOFTWARE\Tarnix
// Software\Tarnix Pro, machine-wide and writable by administrators only; without it the
// built-in DEFAULT_UPDATE_KEY applies. Its text is the public point in hexadecimal: X || Y
// (128 digits), optionally after "04" (130 digits), as "tnxpublish key" prints it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tnx {

extern const char* const DEFAULT_UPDATE_KEY;
extern const char* const UPDATE_KEY_REGISTRY_PATH;  // "SOFTWARE\Tarnix Software\Tarnix Pro" under HKLM
extern const char* const UPDATE_KEY_VALUE_NAME;     // "UpdateKey"

constexpr size_t SIGNATURE_FILE_SIZE = 72;
constexpr uint32_t SIGNATURE_SCHEME_ECDSA_P256_SHA256 = 1;

using TPublicKey = std::array<uint8_t, 64>;  // X || Y, big-endian coordinates
using TSignature = std::array<uint8_t, 64>;  // r || s
using TSha256 = std::array<uint8_t, 32>;

// The trusted key's text: the registry setting when it is present and not empty, else the default.
std::string TrustedUpdateKey();

// Parses the key text (surrounding blanks ignored); false for anything but 128 or "04" + 128
// hexadecimal digits.
bool ParsePublicKeyText(const std::string& text, TPublicKey& key);
std::string PublicKeyText(const TPublicKey& key);  // 130 lower-case digits, "04" first

// The signature file's bytes and back; false for a file of another size, magic or scheme.
std::string SignatureFileBytes(const TSignature& signature);
bool ParseSignatureFile(const std::string& bytes, TSignature& signature);

// The SHA-256 that is signed for table file `fileId` with the content of `path`. False with
// the reason when the file cannot be read or the id is not in the table.
bool UpdateFileHash(const std::string& path, int fileId, TSha256& hash, std::string& reason);

// Whether `signaturePath` holds a valid signature by `keyText` over table file `fileId` with
// the content of `filePath`. False with the reason otherwise (also for a malformed key text).
bool VerifyUpdateFile(const std::string& filePath, int fileId, const std::string& signaturePath,
                      const std::string& keyText, std::string& reason);
// The same against TrustedUpdateKey().
bool VerifyUpdateFile(const std::string& filePath, int fileId, const std::string& signaturePath, std::string& reason);

// The check before installing a downloaded file: downloadFolder + FileName of table file
// `fileId` against downloadFolder + SignatureName(fileId) and the trusted key. The update
// client and the updater program both call it before a file is copied into place.
bool VerifyDownloadedFile(const std::string& downloadFolder, int fileId, std::string& reason);

// The raw check: a P-256 signature of `hash` under `key`.
bool VerifyHashSignature(const TPublicKey& key, const TSha256& hash, const TSignature& signature);

}  // namespace tnx
