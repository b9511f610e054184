// The publisher's signing key: an unencrypted P-256 private key in PEM (the SEC1 "EC PRIVATE
// KEY" or PKCS#8 "PRIVATE KEY" form openssl writes), and signing with it through CNG.
#pragma once

#include <string>

#include "uUpdateSign.h"

namespace tnx {

struct TSigningKey {
  TPublicKey Public{};                // X || Y
  std::array<uint8_t, 32> Private{};  // d
};

// Reads the key from PEM text; false with the reason for any other content (an encrypted key,
// another curve, a key without its public point).
bool ParseSigningKeyPem(const std::string& pem, TSigningKey& key, std::string& reason);
// The same from a file.
bool LoadSigningKey(const std::string& path, TSigningKey& key, std::string& reason);

// Signs a hash; the signature is checked against the public half before it is returned.
bool SignHash(const TSigningKey& key, const TSha256& hash, TSignature& signature, std::string& reason);

// Signs table file `fileId` with the content of `path` and writes the signature file.
bool SignUpdateFile(const TSigningKey& key, const std::string& path, int fileId, const std::string& signaturePath,
                    std::string& reason);
// Signs `content` published as `signedName` (the catalogue) and writes the signature file.
bool SignContent(const TSigningKey& key, const std::string& signedName, const std::string& content,
                 const std::string& signaturePath, std::string& reason);

}  // namespace tnx
