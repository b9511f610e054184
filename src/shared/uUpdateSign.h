// The parts of the update signatures that the publishing tool and the checking side share: the
// key's text, the 72-byte signature file ("TNXS", the 32-bit little-endian scheme number 1, the
// raw 64-byte signature r || s) and the raw ECDSA P-256 check through the system's CNG. What is
// signed, and the one check of a file or the catalogue, are uUpdateVerify's (src/updatecore).
//
// The trusted key is the setting "UpdateKey" (REG_SZ) under HKEY_LOCAL_MACHINE\SOFTWARE\Tarnix
// Software\Tarnix Pro, read by UpdateKeyText() (uUpdateSettings); without it the built-in
// DEFAULT_UPDATE_KEY applies. Its text is the public point in hexadecimal: X || Y (128 digits),
// optionally after "04" (130 digits), as "tnxpublish key" prints it.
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

// Parses the key text (surrounding blanks ignored); false for anything but 128 or "04" + 128
// hexadecimal digits.
bool ParsePublicKeyText(const std::string& text, TPublicKey& key);
std::string PublicKeyText(const TPublicKey& key);  // 130 lower-case digits, "04" first

// The signature file's bytes and back; false for a file of another size, magic or scheme.
std::string SignatureFileBytes(const TSignature& signature);
bool ParseSignatureFile(const std::string& bytes, TSignature& signature);

// The raw check: a P-256 signature of `hash` under `key`.
bool VerifyHashSignature(const TPublicKey& key, const TSha256& hash, const TSignature& signature);

}  // namespace tnx
