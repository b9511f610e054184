// Extraction of one update archive: header, zlib inflate into the output file, MD5 check.
#include "uCompress.h"

#include <windows.h>
#include <zlib.h>

#include <vector>

#include "uArchive.h"
#include "uFileDigest.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw ECompressionError(what); }

[[noreturn]] void FailSys(const std::string& what, const std::string& path) {
  DWORD err = ::GetLastError();
  Fail(StrFormat("%s \"%s\". %s", what.c_str(), path.c_str(), SysErrorMessage(err).c_str()));
}

// Reads exactly `size` bytes; false at the end of the file.
bool ReadExact(HANDLE f, void* buf, size_t size, const std::string& path) {
  char* p = static_cast<char*>(buf);
  while (size) {
    DWORD got = 0;
    DWORD want = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!::ReadFile(f, p, want, &got, nullptr)) FailSys("Cannot read archive", path);
    if (got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

// Ends the inflate stream on every way out.
struct TInflateStream {
  z_stream z{};
  bool open = false;
  ~TInflateStream() {
    if (open) inflateEnd(&z);
  }
};

// Deletes the output file unless told to keep it.
struct TOutputGuard {
  std::string path;
  bool keep = false;
  ~TOutputGuard() {
    if (!keep && !path.empty()) ::DeleteFileW(WidePath(path).c_str());
  }
};

void WriteAll(HANDLE f, const void* data, size_t size, const std::string& path) {
  DWORD written = 0;
  if (!::WriteFile(f, data, static_cast<DWORD>(size), &written, nullptr) || written != size)
    FailSys("Cannot write file", path);
}

}  // namespace

void TCompression::Progress() {
  if (!onProgress_) return;
  onProgress_(*this, context_);
  ::Sleep(PROGRESS_PAUSE_MS);
}

bool TCompression::Decompress(const std::string& archivePath, const std::string& destFolder,
                              const TExtractRules& rules) {
  outputPath_.clear();
  Progress();
  THandle archive(::CreateFileW(WidePath(archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!archive) FailSys("Cannot open archive", archivePath);
  Progress();

  // The header, checked whole before any file is created. The name's length is bounded by the
  // archive's size before anything of that length is allocated.
  std::string error;
  uint8_t lengthField[ARCHIVE_NAME_LENGTH_SIZE];
  int64_t nameLength = 0;
  size_t got = ReadExact(archive.Get(), lengthField, sizeof(lengthField), archivePath) ? sizeof(lengthField) : 0;
  if (!ReadStoredNameLength(lengthField, got, nameLength, error)) Fail(error + ": " + archivePath);
  LARGE_INTEGER archiveSize{};
  if (!::GetFileSizeEx(archive.Get(), &archiveSize)) FailSys("Cannot read archive", archivePath);
  if (static_cast<uint64_t>(archiveSize.QuadPart) < ARCHIVE_FIXED_SIZE + static_cast<uint64_t>(nameLength))
    Fail("The archive header ends early: " + archivePath);
  std::vector<uint8_t> headerBytes(ARCHIVE_FIXED_SIZE + static_cast<size_t>(nameLength));
  std::copy(lengthField, lengthField + sizeof(lengthField), headerBytes.begin());
  if (!ReadExact(archive.Get(), headerBytes.data() + sizeof(lengthField), headerBytes.size() - sizeof(lengthField),
                 archivePath))
    Fail("The archive header ends early: " + archivePath);
  TArchiveHeader header;
  if (!ParseArchiveHeader(headerBytes.data(), headerBytes.size(), header, error)) Fail(error + ": " + archivePath);
  // The rules hold before anything is created: an archive for one file must not be able to
  // overwrite another (an earlier row's verified file waiting for the updater), and the
  // content size is what inflation is held to.
  if (!rules.ExpectedName.empty() && !SameTextAZ(header.StoredName, rules.ExpectedName))
    Fail(StrFormat("The archive holds \"%s\", not \"%s\": %s", header.StoredName.c_str(), rules.ExpectedName.c_str(),
                   archivePath.c_str()));
  const int64_t maxContent =
      rules.MaxContentSize < ARCHIVE_MAX_CONTENT_SIZE ? rules.MaxContentSize : ARCHIVE_MAX_CONTENT_SIZE;
  if (header.ContentSize > maxContent)
    Fail(StrFormat("The archive's content of %lld bytes is larger than the %lld allowed: %s",
                   static_cast<long long>(header.ContentSize), static_cast<long long>(maxContent > 0 ? maxContent : 0),
                   archivePath.c_str()));
  const std::string outName = rules.OutputName.empty() ? header.StoredName : rules.OutputName;
  if (!IsPlainFileName(outName)) Fail("Not a plain file name: " + outName);

  const std::string outPath = IncludeTrailingBackslash(destFolder) + outName;
  TOutputGuard guard;
  {
    THandle out(::CreateFileW(WidePath(outPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) FailSys("Cannot create file", outPath);
    guard.path = outPath;
    outputPath_ = outPath;

    TInflateStream zs;
    if (inflateInit(&zs.z) != Z_OK) Fail("Cannot start decompression: " + archivePath);
    zs.open = true;
    Progress();

    std::vector<unsigned char> in(COPY_CHUNK), buf(COPY_CHUNK);
    uint64_t remaining = static_cast<uint64_t>(header.ContentSize);
    bool streamEnded = false;
    while (remaining) {
      zs.z.next_out = buf.data();
      zs.z.avail_out = static_cast<uInt>(remaining < COPY_CHUNK ? remaining : COPY_CHUNK);
      while (zs.z.avail_out) {
        if (zs.z.avail_in == 0 && !streamEnded) {
          DWORD read = 0;
          if (!::ReadFile(archive.Get(), in.data(), COPY_CHUNK, &read, nullptr)) FailSys("Cannot read archive", archivePath);
          zs.z.next_in = in.data();
          zs.z.avail_in = read;
          if (read == 0) Fail("Read error: the compressed data ends early: " + archivePath);
        }
        int rc = inflate(&zs.z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
          streamEnded = true;
          if (zs.z.avail_out) Fail("Read error: the compressed data ends before the content does: " + archivePath);
        } else if (rc != Z_OK) {
          Fail(StrFormat("Decompression error (%s): %s", zs.z.msg ? zs.z.msg : zError(rc), archivePath.c_str()));
        }
      }
      size_t produced = static_cast<size_t>(zs.z.next_out - buf.data());
      WriteAll(out.Get(), buf.data(), produced, outPath);
      remaining -= produced;
    }
    Progress();
  }  // the output file and the inflate stream are closed here, also when the copy failed

  bool match = FileDigest(outPath) == header.ContentDigest;
  guard.keep = match;
  return match;
}

}  // namespace tnx
