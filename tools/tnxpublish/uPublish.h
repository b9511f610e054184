// The publishing tool's operations: write the update server's files from a release folder, and
// read them back with the product's own catalogue reader, extractor and signature check.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uCatalogue.h"
#include "uSigningKey.h"

namespace tnx {

// Every line the operations print goes through this.
using TPublishLog = std::function<void(const std::string& line)>;

struct TPublishOptions {
  std::string ReleaseFolder;  // laid out like the program folder: "defines\", "languages\"
  std::string ServerFolder;   // receives the archives, their signatures and the catalogue
  std::string StampText;      // 8 hexadecimal digits; empty: the publishing time
};

// The archive bytes of a file: header, then its content as one zlib stream.
std::string BuildArchive(const std::string& storedName, const std::string& content);

// The change notes of a table file from the release folder's ChangesName file, one change per
// line (blank lines skipped), as the comma-delimited list the update dialog splits into lines.
std::string ReadChangeNotes(const std::string& releaseFolder, int fileId);

// Publishes every table file present in the release folder: its archive, its signature, then
// the catalogues, each with its signature: the files of the first table in "_tnxwul_dat.zip"
// (which every installed client reads), the later ones in "_tnxwul2_dat.zip" (which only the
// clients that know them read; removed when there are none), and checks the result
// with Verify. Nothing is written when a file cannot be read, is larger than the client
// accepts, has a version value of 0 (the client would never offer it) or is stamped by its
// write time (no version resource: the client could not check its version and refuses it).
bool Publish(const TPublishOptions& options, const TSigningKey& key, const TPublishLog& log);

// Checks the server folder as the client does, for each catalogue (the second may be missing):
// its signature against `keyText`, that it lists only the files it is meant for,
// then every entry's archive extracted in a scratch folder inside it (stored name, size, digest,
// signature, and the file's own version against the catalogue's).
bool Verify(const std::string& serverFolder, const std::string& keyText, const TPublishLog& log);

// Prints a catalogue's stamp, whether its signature holds under `keyText`, and its entries;
// with a program folder, only the entries the client there would offer, through its own
// ReadSignedCatalogue (so an unsigned catalogue offers nothing).
bool Inspect(const std::string& cataloguePath, const std::string& programFolder, const std::string& keyText,
             const TPublishLog& log);

// Extracts an archive with the client's extractor and prints what it found; when the signature
// file lies beside the archive, checks the extracted file against `keyText` too.
bool Extract(const std::string& archivePath, const std::string& destFolder, const std::string& keyText,
             const TPublishLog& log);

}  // namespace tnx
