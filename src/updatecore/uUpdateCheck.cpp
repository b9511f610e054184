// The update client's view of the installed files: version stamps, newer entries, catalogue.
#include "uUpdateCheck.h"

#include <vector>

#include "uDateTime.h"
#include "uFileIO.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"

namespace tnx {

// Works out how new an installed file is and passes on just the catalogue entries that beat it.
// IsNewer finds the installed path from an entry's FileId, takes a number for that file from
// ReadLocalVersion and compares the two. Both catalogue readers load the whole file into memory
// and meet in ParseNewer, which puts IsNewer between the parser and the caller's callback; the
// signed one gets there only after the signature has held. A file that cannot be loaded raises an
// exception, but a catalogue over its limit becomes BadFormat. The date formatters at the end
// stand apart from this path.
std::string LoadFileBytes(const std::string& path, uint64_t maxSize) {
  std::string data;
  DWORD err = ERROR_SUCCESS;
  if (ReadWholeFile(path, maxSize, data, err)) return data;
  if (err == ERROR_FILE_TOO_LARGE)
    throw EFileTooLarge(StrFormat("The file \"%s\" is larger than %llu bytes", path.c_str(),
                                 static_cast<unsigned long long>(maxSize)));
  throw EUpdateError(StrFormat("Cannot open file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str()));
}

// The two results differ: hasResource says that a version resource exists, the return value that
// it was also read. ReadLocalVersion goes by hasResource alone, so a damaged resource does not
// fall through to the text or file-time reading.
static bool ReadResourceVersion(const std::string& path, TVersionStamp& stamp, bool& hasResource) {
  const std::wstring wide = WidePath(path);
  DWORD dummy = 0;
  DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &dummy);
  hasResource = size != 0;
  if (!hasResource) return false;
  std::vector<char> info(size);
  if (!::GetFileVersionInfoW(wide.c_str(), 0, size, info.data())) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed ||
      len < sizeof(VS_FIXEDFILEINFO))
    return false;
  stamp.Kind = vkBinary;
  stamp.Value = BinaryVersionValue(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  return true;
}

TVersionStamp ReadLocalVersion(const std::string& path) {
  TVersionStamp stamp;
  bool hasResource = false;
  ReadResourceVersion(path, stamp, hasResource);
  if (hasResource) return stamp;  // a resource that cannot be read or queried leaves Value 0

  if (IsTextVersioned(path)) {
    stamp.Kind = vkText;
    // A missing text-versioned file raises here, while other missing files reach the file-time
    // branch below, fail to open and keep Value 0. An empty file skips the parse.
    std::string text = LoadFileBytes(path, TEXT_VERSIONED_MAX_SIZE);
    if (!text.empty()) stamp.Value = ReadTextVersion(FirstTextLine(text.data(), text.size()));
    return stamp;
  }

  stamp.Kind = vkFileTime;
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  FILETIME written;
  // The two halves join into one 64-bit count: high 1 and low 5 give 4294967296 + 5 = 4294967301.
  if (f && ::GetFileTime(f.Get(), nullptr, nullptr, &written))
    stamp.Value = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  return stamp;
}

bool IsNewer(const TUpdateRecordEx& entry, const std::string& programFolder) {
  // The check must precede the cast to int and the path lookup, since the id serves as a table
  // index from there on.
  if (!IsValidFileId(entry.FileId))
    throw EUpdateError(StrFormat("Range check error: FileId %lld is not in 1..%d", static_cast<long long>(entry.FileId),
                                 UPDATE_FILE_COUNT));
  std::string path = InstalledPath(programFolder, static_cast<int>(entry.FileId));
  // Strictly greater, so an equal value is not offered again. A missing file that reads as 0 loses
  // to any positive value.
  return entry.Version.Value > ReadLocalVersion(path).Value;
}

static TCatalogueResult ParseNewer(const std::string& data, const std::string& programFolder, std::string& stamp,
                                   const TCatalogueEntryFn& onAccepted, const TUnknownFileIdFn& onUnknown) {
  return ParseCatalogue(reinterpret_cast<const uint8_t*>(data.data()), data.size(), stamp,
                        [&](TUpdateRecordEx&& entry) {
                          // A file of a later version than this client: not ours to install,
                          // and no reason to miss the files after it.
                          if (!IsValidFileId(entry.FileId)) {
                            if (onUnknown) onUnknown(entry.FileId);
                            return;
                          }
                          if (IsNewer(entry, programFolder) && onAccepted) onAccepted(std::move(entry));
                        });
}

TCatalogueResult ReadCatalogue(const std::string& path, const std::string& programFolder, std::string& stamp,
                               const TCatalogueEntryFn& onAccepted, const TUnknownFileIdFn& onUnknown) {
  std::string data;
  try {
    data = LoadFileBytes(path, CATALOGUE_MAX_SIZE);
  } catch (const EFileTooLarge&) {
    stamp.clear();
    return TCatalogueResult::BadFormat;
  }
  return ParseNewer(data, programFolder, stamp, onAccepted, onUnknown);
}

TCatalogueResult ReadSignedCatalogue(const std::string& cataloguePath, const std::string& signaturePath,
                                     const std::string& programFolder, const std::string& keyText, std::string& stamp,
                                     const TCatalogueEntryFn& onAccepted, std::string* reason,
                                     const TUnknownFileIdFn& onUnknown) {
  stamp.clear();
  std::string why;
  std::string data, sig;
  try {
    data = LoadFileBytes(cataloguePath, CATALOGUE_MAX_SIZE);
  } catch (const EFileTooLarge& e) {
    if (reason) *reason = e.what();
    return TCatalogueResult::BadFormat;
  }
  TSha256 hash;
  const char* signedName =
      SameTextAZ(ExtractFileName(cataloguePath), SECOND_CATALOGUE_NAME) ? SECOND_CATALOGUE_NAME : CATALOGUE_NAME;
  if (!LoadSignatureFile(signaturePath, sig, why) || !SignedContentHash(signedName, data.data(), data.size(), hash, why) ||
      !VerifySignature(hash, sig, keyText, why)) {
    if (reason) *reason = "The catalogue's signature does not hold: " + why;
    return TCatalogueResult::BadSignature;
  }
  TCatalogueResult r = ParseNewer(data, programFolder, stamp, onAccepted, onUnknown);
  if (r != TCatalogueResult::Ok && reason) *reason = "The catalogue is not in a format this client reads";
  return r;
}

std::string FormatFileDate(uint64_t date) {
  const TDateTime days = FileDateDays(date);
  const int year = DecodeDateTime(days).year;
  // SYSTEMTIME holds the years 1601 to 30827, so other years give an empty text before the
  // conversion.
  if (year < 1601 || year > 30827) return std::string();
  SYSTEMTIME st = DateTimeToSystemTime(days);
  wchar_t buf[128];
  if (!::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128)) return std::string();
  std::string text = Narrow(buf);
  if (!IsMidnight(date)) {
    if (!::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, 128)) return std::string();
    text += ' ';
    text += Narrow(buf);
  }
  return text;
}

std::string FormatFileDate(const FILETIME& date) {
  return FormatFileDate((static_cast<uint64_t>(date.dwHighDateTime) << 32) | date.dwLowDateTime);
}

}  // namespace tnx
