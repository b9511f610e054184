// Extraction of one update archive into a folder, with the MD5 check of what was written.
#pragma once

#include <stdexcept>
#include <string>

namespace tnx {

// Raised for an archive that cannot be opened or read, a bad header, corrupt or short
// compressed data, or an output file that cannot be written.
class ECompressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

  // Extracts the archive into destFolder (with or without its trailing backslash) under its
  // stored name, which must be a plain file name; nothing is created before the whole header
  // has been read and checked. True when the written file's MD5 equals the archive's digest.
  // On a mismatch the written file is deleted and the result is false. Every other failure
  // raises ECompressionError after deleting whatever part of the output was written, so no
  // damaged file is left where the updater would install it. Four progress notifications.
  bool Decompress(const std::string& archivePath, const std::string& destFolder);

  // The path Decompress wrote last (empty before the first one got that far).
  const std::string& OutputPath() const { return outputPath_; }

 private:
  void Progress();

  TCompressionProgress onProgress_ = nullptr;
  void* context_ = nullptr;
  std::string outputPath_;
};

}  // namespace tnx
