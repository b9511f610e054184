// The publishing tool's operations: publish, verify, inspect and extract.
#include "uPublish.h"

#include <windows.h>
#include <zlib.h>

#include <ctime>

#include "uArchive.h"
#include "uCompress.h"
#include "uDownloader.h"
#include "uDelimited.h"
#include "uFileDigest.h"
#include "uFileReplace.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateSettings.h"
#include "uUpdateVerify.h"

namespace tnx {

namespace {

// Writes the update server's files from a release folder and reads them back through the client's
// own reading code. Publish gathers and checks every file in memory, writes archives with their
// signatures, then the catalogue with its signature, and ends by running Verify on the result.
// Verify trusts the catalogue only after its signature holds, then extracts each archive into a
// scratch folder and compares it with its row. Inspect and Extract are the reading halves for a
// single catalogue or archive. Failures go to the log and come back as false.
bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string& reason) {
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  DWORD written = 0;
  // A write that stores fewer bytes than asked counts as a failure too, so a truncated file is
  // never reported as written.
  if (!f || !::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    reason = StrFormat("cannot write \"%s\". %s", path.c_str(), SysErrorMessage(::GetLastError()).c_str());
    return false;
  }
  return true;
}

// Gives the write time as one 64-bit count of 100-nanosecond steps since 1601, joined from two
// 32-bit halves: high 1 and low 0 give 4294967296. Publish stores it as the entry's date.
bool LastWriteTime(const std::string& path, uint64_t& ticks) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

// Returns -1 when the attributes cannot be read, a size no file has, so the caller can compare
// without a separate error path.
int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

std::string KindName(int32_t kind) {
  switch (kind) {
    case vkFileTime: return "file time";
    case vkBinary: return "binary";
    case vkText: return "text";
    default: return StrFormat("kind %d", kind);
  }
}

std::string EntryLine(const TUpdateRecordEx& e) {
  // The id comes from the catalogue's bytes, so it is checked before it indexes the table. A row
  // with an unknown id is still printed.
  const char* name = IsValidFileId(e.FileId) ? UpdateFiles[e.FileId].FileName : "(not in the table)";
  std::string version;
  // A version that cannot be put into words shows its error text in brackets instead of ending the
  // whole listing.
  try {
    version = VersionText(e.Version);
  } catch (const EUpdateError& err) {
    version = std::string("(") + err.what() + ")";
  }
  return StrFormat("  %2lld %-20s size %lld, %s version %s (value %lld), date %s", static_cast<long long>(e.FileId),
                   name, static_cast<long long>(e.Size), KindName(e.Version.Kind).c_str(), version.c_str(),
                   static_cast<long long>(e.Version.Value), FormatFileDate(e.Date).c_str());
}

void LogChanges(const TUpdateRecordEx& e, const TPublishLog& log) {
  if (e.Changes.empty()) return;
  // Splits with the same separator ReadChangeNotes joins with, so each note comes back on a line
  // of its own.
  for (const std::string& line : ParseDelimited(e.Changes, LIST_SEP_FIXED)) log("       - " + line);
}

bool IsFolder(const std::string& path) {
  DWORD a = ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(path)).c_str());
  // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, the directory bit
  // included; without it a missing path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The entries of catalogue bytes, all of them; false for bytes that are not a catalogue.
bool AllEntries(const std::string& data, std::string& stamp, std::vector<TUpdateRecordEx>& entries) {
  return ParseCatalogue(reinterpret_cast<const uint8_t*>(data.data()), data.size(), stamp,
                        [&](TUpdateRecordEx&& e) { entries.push_back(std::move(e)); }) == TCatalogueResult::Ok;
}

// Whether the signature file beside the catalogue signs these bytes, published under
// `signedName`, under keyText.
bool CatalogueSigned(const std::string& data, const std::string& signaturePath, const std::string& keyText,
                     std::string& reason, const char* signedName = CATALOGUE_NAME) {
  std::string sig;
  TSha256 hash;
  return LoadSignatureFile(signaturePath, sig, reason) &&
         SignedContentHash(signedName, data.data(), data.size(), hash, reason) &&
         VerifySignature(hash, sig, keyText, reason);
}

// The two catalogues: the first lists the files of the first table, which every installed
// client knows (a client stops at the first id beyond its table), the second every later file.
struct TCatalogueFile {
  const char* name;
  const char* signature;
  bool second;
};
const TCatalogueFile kCatalogues[] = {{CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME, false},
                                      {SECOND_CATALOGUE_NAME, SECOND_CATALOGUE_SIGNATURE_NAME, true}};

// A scratch folder that is removed with whatever is left in it.
struct TScratchFolder {
  // Keeps its trailing backslash, so a file name can be appended directly.
  std::string path;
  explicit TScratchFolder(const std::string& parent) : path(IncludeTrailingBackslash(parent) + "tnxpublish.check\\") {
    ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(path)).c_str(), nullptr);
  }
  ~TScratchFolder() {
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileW(WidePath(path + "*").c_str(), &fd));
    if (h) {
      do {
        // Skipping directories also passes over the "." and ".." entries that the search returns.
        // Subfolders are not emptied, and RemoveDirectoryW removes only an empty folder, so
        // nothing but plain files should be put here.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW(WidePath(path + Narrow(fd.cFileName)).c_str());
      } while (::FindNextFileW(h.Get(), &fd));
    }
    // The search handle must be closed before the folder is removed, because an open search keeps
    // the directory in use.
    h.Reset();
    ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(path)).c_str());
  }
};

}  // namespace

// The header carries the length and MD5 of the content before compression, so they describe the
// file as it is after extraction. Throws ECompressionError when zlib fails.
std::string BuildArchive(const std::string& storedName, const std::string& content) {
  // size has two roles: compress2 reads it as the room in the buffer and writes back the bytes
  // used. compressBound gives the worst case, so the buffer suffices even for content that does
  // not shrink, and the resize below cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(content.data()),
                static_cast<uLong>(content.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw ECompressionError("compression failed");
  packed.resize(size);
  return BuildArchiveHeader(storedName, static_cast<int64_t>(content.size()), MD5Of(content.data(), content.size())) +
         packed;
}

// The id indexes the table unchecked, so it must be a valid one; Publish passes 1 to
// UPDATE_FILE_COUNT. A missing notes file is not an error and gives an empty text.
std::string ReadChangeNotes(const std::string& releaseFolder, int fileId) {
  std::string path = IncludeTrailingBackslash(releaseFolder) + UpdateFiles[fileId].ChangesName;
  if (!IsExistingFile(path)) return std::string();
  std::string text = LoadFileBytes(path);
  TStringList lines;
  size_t start = 0;
  // Splitting at each CR and each LF makes a CRLF pair yield an extra empty piece, which is
  // dropped with the blank lines. "a\r\n\r\nb" gives "a", three empty pieces and "b", so two
  // notes. Since start becomes end + 1, the last piece moves it past text.size() and ends the
  // loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines.empty() ? std::string() : JoinDelimited(lines, LIST_SEP_FIXED);
}

bool Publish(const TPublishOptions& options, const TSigningKey& key, const TPublishLog& log) {
  uint8_t stamp[4];
  if (options.StampText.empty()) {
    // The publishing time in seconds since 1970, most significant byte first, so the
    // catalogue's 8-digit text reads as that number.
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    for (int i = 0; i < 4; ++i) stamp[i] = static_cast<uint8_t>(now >> (24 - 8 * i));
  } else if (!ParseStampText(options.StampText, stamp)) {
    log("error: the stamp must be 8 hexadecimal digits: " + options.StampText);
    return false;
  }
  if (!IsFolder(options.ReleaseFolder)) {
    log("error: no release folder " + options.ReleaseFolder);
    return false;
  }
  const std::string server = IncludeTrailingBackslash(options.ServerFolder);
  if (!IsFolder(server) && !::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(server)).c_str(), nullptr)) {
    log("error: cannot create " + server);
    return false;
  }

  // Everything is read and checked before anything is written.
  struct TItem {
    int id;
    std::string path, content;
    TUpdateRecordEx entry;
  };
  std::vector<TItem> items;
  for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) {
    TItem item{id, InstalledPath(options.ReleaseFolder, id), std::string(), TUpdateRecordEx()};
    if (!IsExistingFile(item.path)) {
      log(StrFormat("  %2d %-20s not in the release folder, skipped", id, UpdateFiles[id].FileName));
      continue;
    }
    try {
      item.content = LoadFileBytes(item.path, static_cast<uint64_t>(ARCHIVE_MAX_CONTENT_SIZE));
      item.entry.FileId = id;
      item.entry.Size = static_cast<int64_t>(item.content.size());  // the installed file's size: the client's cap
      item.entry.Version = ReadLocalVersion(item.path);  // exactly as the client reads the installed file
      item.entry.Changes = ReadChangeNotes(options.ReleaseFolder, id);
      item.entry.ChangesLength = static_cast<int32_t>(item.entry.Changes.size());
    } catch (const EFileTooLarge&) {
      log(StrFormat("error: %s is larger than the %lld bytes the client accepts", item.path.c_str(),
                    static_cast<long long>(ARCHIVE_MAX_CONTENT_SIZE)));
      return false;
    } catch (const std::exception& e) {
      log(std::string("error: ") + e.what());
      return false;
    }
    if (!LastWriteTime(item.path, item.entry.Date)) {
      log("error: cannot read the write time of " + item.path);
      return false;
    }
    if (item.entry.Version.Value == 0) {
      log(StrFormat("error: %s has the version value 0 (no version resource, no readable \"[a.b.c]\" first line); "
                    "the client would never offer it",
                    item.path.c_str()));
      return false;
    }
    if (item.entry.Version.Kind == vkFileTime) {
      // The client installs a file only when its own version stamp is the catalogue's; a write
      // time does not travel inside the archive, so such a file would always be refused.
      log(StrFormat("error: %s has no version resource; the client cannot check its version and would refuse it",
                    item.path.c_str()));
      return false;
    }
    items.push_back(std::move(item));
  }
  if (items.empty()) {
    log("error: the release folder holds none of the update table's files");
    return false;
  }

  std::vector<TUpdateRecordEx> entries[2];
  std::string reason;
  for (TItem& item : items) {
    const TFileInfo& info = UpdateFiles[item.id];
    if (!WriteFileBytes(server + info.ArchiveName, BuildArchive(info.FileName, item.content), reason) ||
        !SignUpdateFile(key, item.path, item.id, server + SignatureName(item.id), reason)) {
      log("error: " + reason);
      return false;
    }
    log(EntryLine(item.entry));
    LogChanges(item.entry, log);
    entries[item.id > FIRST_TABLE_FILE_COUNT ? 1 : 0].push_back(item.entry);
  }
  // The catalogues last, each with its signature after it: a client that fetches while this
  // runs finds either the old pair or a catalogue that does not verify yet, never rows without
  // files. The second goes first, so that the first catalogue is the last thing written. A
  // release without later files leaves no second catalogue behind from an earlier one.
  for (int c = 1; c >= 0; --c) {
    const TCatalogueFile& f = kCatalogues[c];
    if (f.second && entries[c].empty()) {
      RemoveFileIfPresent(server + f.name);
      RemoveFileIfPresent(server + f.signature);
      continue;
    }
    const std::string catalogue = BuildCatalogue(entries[c], stamp);
    if (!WriteFileBytes(server + f.name, catalogue, reason) ||
        !SignContent(key, f.name, catalogue, server + f.signature, reason)) {
      log("error: " + reason);
      return false;
    }
    log(StrFormat("Wrote %u archives, their signatures, %s and %s to %s", static_cast<unsigned>(entries[c].size()),
                  f.name, f.signature, server.c_str()));
  }
  return Verify(server, PublicKeyText(key.Public), log);
}

namespace {

// One catalogue of the server checked as the client reads it; `present` false for a second
// catalogue the server does not have (no error: a release without later files).
bool VerifyCatalogue(const std::string& server, const TCatalogueFile& f, const std::string& keyText,
                     const TPublishLog& log) {
  std::string data, stamp, reason;
  std::vector<TUpdateRecordEx> entries;
  if (f.second && !IsExistingFile(server + f.name)) {
    log(StrFormat("No %s: no file beyond the first table is published", f.name));
    return true;
  }
  try {
    data = LoadFileBytes(server + f.name, CATALOGUE_MAX_SIZE);
  } catch (const std::exception& e) {
    log(std::string("error: ") + e.what());
    return false;
  }
  if (!CatalogueSigned(data, server + f.signature, keyText, reason, f.name)) {
    log(StrFormat("error: the signature of %s does not hold: %s", f.name, reason.c_str()));
    return false;
  }
  if (!AllEntries(data, stamp, entries)) {
    log("error: " + server + f.name + " is not a catalogue this client reads (BadFormat)");
    return false;
  }
  log(StrFormat("Checking %s: signature verified, stamp %s, %u entries", f.name, stamp.c_str(),
                static_cast<unsigned>(entries.size())));
  TScratchFolder scratch(server);
  bool ok = true;
  for (const TUpdateRecordEx& e : entries) {
    if (!IsValidFileId(e.FileId)) {
      log(StrFormat("  FAILED: FileId %lld is not in the update table", static_cast<long long>(e.FileId)));
      ok = false;
      continue;
    }
    if ((e.FileId > FIRST_TABLE_FILE_COUNT) != f.second) {
      log(StrFormat("  FAILED: FileId %lld belongs in %s", static_cast<long long>(e.FileId),
                    CatalogueNameOf(static_cast<int>(e.FileId))));
      ok = false;
      continue;
    }
    const int id = static_cast<int>(e.FileId);
    const TFileInfo& info = UpdateFiles[id];
    // The client's own checks, but for the installed file it is compared with.
    const std::string extracted = scratch.path + info.FileName;
    try {
      TCompression extractor;
      TExtractRules rules;
      rules.ExpectedName = info.FileName;
      rules.MaxContentSize = e.Size;
      if (!extractor.Decompress(server + info.ArchiveName, scratch.path, rules)) {
        log(StrFormat("  FAILED %s: the digest does not match", info.ArchiveName));
        ok = false;
        continue;
      }
      bool signedOk = VerifySignedFile(extracted, info.FileName, server + SignatureName(id), keyText, reason);
      bool sizeOk = FileSize(extracted) == e.Size;
      int64_t own = ReadLocalVersion(extracted).Value;
      RemoveFileIfPresent(extracted);
      if (!signedOk) {
        log(StrFormat("  FAILED %s: %s", info.ArchiveName, reason.c_str()));
        ok = false;
      } else if (!sizeOk) {
        log(StrFormat("  FAILED %s: the catalogue's size is not the file's", info.ArchiveName));
        ok = false;
      } else if (own != e.Version.Value) {
        log(StrFormat("  FAILED %s: the file's version value %lld is not the catalogue's %lld", info.ArchiveName,
                      static_cast<long long>(own), static_cast<long long>(e.Version.Value)));
        ok = false;
      } else {
        log(StrFormat("  ok %s: digest, signature and version verified", info.ArchiveName));
      }
    } catch (const std::exception& ex) {
      RemoveFileIfPresent(extracted);
      log(StrFormat("  FAILED %s: %s", info.ArchiveName, ex.what()));
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool Verify(const std::string& serverFolder, const std::string& keyText, const TPublishLog& log) {
  const std::string server = IncludeTrailingBackslash(serverFolder);
  bool ok = true;
  for (const TCatalogueFile& f : kCatalogues) ok = VerifyCatalogue(server, f, keyText, log) && ok;
  log(ok ? "All archives verified." : "VERIFICATION FAILED.");
  return ok;
}

bool Inspect(const std::string& cataloguePath, const std::string& programFolder, const std::string& keyText,
             const TPublishLog& log) {
  std::string stamp, data, reason;
  std::vector<TUpdateRecordEx> entries;
  TCatalogueResult result;
  // The second catalogue has a signature of its own, signed under its own name.
  const bool second = SameTextAZ(ExtractFileName(cataloguePath), SECOND_CATALOGUE_NAME);
  const char* signedName = second ? SECOND_CATALOGUE_NAME : CATALOGUE_NAME;
  const std::string sigPath =
      ExtractFilePath(cataloguePath) + (second ? SECOND_CATALOGUE_SIGNATURE_NAME : CATALOGUE_SIGNATURE_NAME);
  try {
    data = LoadFileBytes(cataloguePath, CATALOGUE_MAX_SIZE);
    if (programFolder.empty()) {
      result = AllEntries(data, stamp, entries) ? TCatalogueResult::Ok : TCatalogueResult::BadFormat;
    } else {
      // Exactly what the client there would list, its signature check included.
      result = ReadSignedCatalogue(cataloguePath, sigPath, programFolder, keyText, stamp,
                                   [&](TUpdateRecordEx&& e) { entries.push_back(std::move(e)); }, &reason);
    }
  } catch (const std::exception& e) {
    for (const TUpdateRecordEx& r : entries) log(EntryLine(r));
    log(std::string("error: ") + e.what());
    return false;
  }
  if (result == TCatalogueResult::BadSignature) {
    log("BadSignature: " + reason);
    return false;
  }
  if (result != TCatalogueResult::Ok) {
    log("BadFormat: " + cataloguePath + " is not a catalogue this client reads");
    return false;
  }
  const bool signedOk = CatalogueSigned(data, sigPath, keyText, reason, signedName);
  log(StrFormat("Catalogue %s: stamp %s, signature %s, %u %s", cataloguePath.c_str(), stamp.c_str(),
                signedOk ? "verified" : ("NOT VERIFIED (" + reason + ")").c_str(),
                static_cast<unsigned>(entries.size()),
                programFolder.empty() ? "entries" : ("entries newer than the files in " + programFolder).c_str()));
  for (const TUpdateRecordEx& r : entries) {
    log(EntryLine(r));
    LogChanges(r, log);
  }
  return true;
}

bool Extract(const std::string& archivePath, const std::string& destFolder, const std::string& keyText,
             const TPublishLog& log) {
  std::string head;
  try {
    // The whole archive is loaded although only its header is parsed here; Decompress opens the
    // file again by its path.
    head = LoadFileBytes(archivePath, DOWNLOAD_HARD_LIMIT);
  } catch (const std::exception& e) {
    log(std::string("error: ") + e.what());
    return false;
  }
  TArchiveHeader header;
  std::string error;
  if (!ParseArchiveHeader(reinterpret_cast<const uint8_t*>(head.data()), head.size(), header, error)) {
    log("error: " + error);
    return false;
  }
  log(StrFormat("Archive %s: stored name \"%s\", %lld bytes, MD5 %s", archivePath.c_str(), header.StoredName.c_str(),
                static_cast<long long>(header.ContentSize), DigestToHex(header.ContentDigest).c_str()));
  // The id comes from the archive's file name and is 0 when the table has no such archive. A
  // renamed archive is therefore extracted without the stored-name comparison and without a
  // signature check.
  const int id = FileIdOfArchive(ExtractFileName(archivePath));
  if (id != 0 && !SameTextAZ(header.StoredName, UpdateFiles[id].FileName)) {
    log(StrFormat("FAILED: the stored name is not %s, the file the client installs from %s; nothing extracted",
                  UpdateFiles[id].FileName, UpdateFiles[id].ArchiveName));
    return false;
  }
  TCompression extractor;
  bool match;
  try {
    // No rules are passed, unlike in Verify, because there is no catalogue row to take a size
    // limit from.
    match = extractor.Decompress(archivePath, destFolder);
  } catch (const std::exception& e) {
    log(std::string("error: ") + e.what());
    return false;
  }
  if (!match) {
    log("FAILED: the digest of the extracted file does not match; it was deleted");
    return false;
  }
  log("Extracted " + extractor.OutputPath() + ", digest verified");
  const std::string sigPath = archivePath + SIGNATURE_SUFFIX;
  // A missing signature is not a failure: the digest has already matched, and the log says that no
  // signature was checked.
  if (id == 0 || !IsExistingFile(sigPath)) {
    log("No signature checked (no table archive name, or no " + ExtractFileName(sigPath) + " beside it)");
    return true;
  }
  std::string reason;
  if (!VerifySignedFile(extractor.OutputPath(), UpdateFiles[id].FileName, sigPath, keyText, reason)) {
    // The file already lies in the destination folder when its signature is tested, so a failed
    // test has to delete it again.
    RemoveFileIfPresent(extractor.OutputPath());
    log("FAILED: " + reason + "; the extracted file was deleted");
    return false;
  }
  log("Signature verified against key " + Trim(keyText));
  return true;
}

}  // namespace tnx
