// Extraction of one update archive into a folder, with the MD5 check of what was written.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tnx {

// Raised for an archive that cannot be opened or read, a bad header, corrupt or short
// compressed data, a stored name or content size the rules refuse, or an output file that
// cannot be written.
class ECompressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No updatable file comes near this; an archive that claims more is refused before a byte of
// it is written, whatever else the caller allows.
constexpr int64_t ARCHIVE_MAX_CONTENT_SIZE = 64ll * 1024 * 1024;

// What an extraction accepts, checked on the header before any file is created.
struct TExtractRules {
  // The stored name must be this one (letters A to Z in either case); empty: any plain name.
  std::string ExpectedName;
  // The name of the file written inside the destination folder; empty: the stored name.
  std::string OutputName;
  // The largest ContentSize accepted (never more than ARCHIVE_MAX_CONTENT_SIZE).
  int64_t MaxContentSize = ARCHIVE_MAX_CONTENT_SIZE;
};

class TCompression;
using TCompressionProgress = void (*)(TCompression& sender, void* context);

class TCompression {
 public:
  // Pause after every progress notification while a handler is set: it paces the update
  // dialog's unpacking animation.
  static constexpr unsigned PROGRESS_PAUSE_MS = 100;
  // Largest piece copied from the inflate stream to the output file at once.
  static constexpr unsigned COPY_CHUNK = 61440;

  TCompression() = default;
  TCompression(const TCompression&) = delete;
  TCompression& operator=(const TCompression&) = delete;

  void SetOnProgress(TCompressionProgress callback, void* context) {
    onProgress_ = callback;
    context_ = context;
  }

  // Extracts the archive into destFolder (UTF-8, with or without its trailing backslash) under
  // its stored name, which must be a plain file name; nothing is created before the whole
  // header has been read and checked against `rules`. True when the written file's MD5 equals
  // the archive's digest. On a mismatch the written file is deleted and the result is false.
  // Every other failure raises ECompressionError after deleting whatever part of the output was
  // written, so no damaged file is left where the updater would install it. Four progress
  // notifications.
  bool Decompress(const std::string& archivePath, const std::string& destFolder,
                  const TExtractRules& rules = TExtractRules());

  // The path Decompress wrote last (empty before the first one got that far).
  const std::string& OutputPath() const { return outputPath_; }

 private:
  void Progress();

  TCompressionProgress onProgress_ = nullptr;
  void* context_ = nullptr;
  std::string outputPath_;
};

}  // namespace tnx
