// The exported table of misc.dll: every operation of IMisc, each behind a guard so that no
// exception crosses the library's boundary; a failure is the operation's failure result.
#include <windows.h>

#include "IMisc.h"
#include "uFolderRel.h"
#include "uMiscCommon.h"
#include "uMiscCookies.h"
#include "uMiscDbx.h"
#include "uMiscFiles.h"
#include "uMiscFolders.h"
#include "uMiscHistories.h"
#include "uMiscMozProfiles.h"
#include "uMiscOutlook.h"
#include "uMiscRecycleBin.h"
#include "uMiscRegistry.h"
#include "uSysUtils.h"

using namespace tnx;
using namespace tnx::mlib;

// The version word the table carries; only the binding test builds the library with another one.
#ifndef IMISC_TABLE_VERSION
#define IMISC_TABLE_VERSION IMISC_VERSION
#endif

namespace {

// A text's length is 0 or more, so -1 tells a failure from an empty text.
constexpr int TEXT_FAILED = -1;

// With "C:\Windows" and a bufLen of 4 the caller gets "C:\" and the NUL, and the result 10: it
// must ask again with at least 11 bytes. On failure buf is left as it was.
int IMISC_CALL GetFolder(int kind, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string path;
    return GetFolderPath(kind, path) ? CopyOut(path, buf, bufLen) : TEXT_FAILED;
  });
}

// Either search text may be null, which Str turns into an empty one and AppInstallFolder takes as
// not given; with both empty the result is -1.
int IMISC_CALL GetAppInstallFolder(const char* searchKey, const char* searchExe, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string folder;
    return AppInstallFolder(Str(searchKey), Str(searchExe), folder) ? CopyOut(folder, buf, bufLen) : TEXT_FAILED;
  });
}

// No fixed drive gives an empty text and 0, not -1. With ";" as separator, drives C and D give
// "C:\;D:\" and 7.
int IMISC_CALL GetFixedDrives(const char* sep, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] { return CopyOut(FixedDrives(Str(sep)), buf, bufLen); });
}

// A throw becomes FOLDER_UNDECIDABLE, the one failure result here that is neither FALSE nor
// TEXT_FAILED.
int IMISC_CALL IsSubFolderOp(const char* a, const char* b) {
  return Guard(FOLDER_UNDECIDABLE, [&] { return tnx::IsSubFolder(Str(a), Str(b)); });
}

// Local time: the engine compares file ages with the local "now" (NowDateTime).
BOOL IMISC_CALL FileTimeToDateTimeOp(const FILETIME* ft, double* dateTime) {
  return Guard(FALSE, [&]() -> BOOL {
    if (!ft || !dateTime) return FALSE;
    *dateTime = FileTimeToLocalDateTime(*ft);
    return TRUE;
  });
}

// Either pointer may be null. The totals gather in locals and go out even when TreeSize returns
// false, as zeros then; only a throw leaves the caller's variables untouched. A folder that is
// itself a link gives TRUE with zeros.
BOOL IMISC_CALL FolderSize(const char* folder, int64_t* size, int64_t* fileCount) {
  return Guard(FALSE, [&]() -> BOOL {
    int64_t s = 0, n = 0;
    BOOL ok = TreeSize(Str(folder), s, n);
    if (size) *size = s;
    if (fileCount) *fileCount = n;
    return ok;
  });
}

BOOL IMISC_CALL RemoveFile(const char* path) {
  return Guard(FALSE, [&]() -> BOOL { return DeleteOneFile(Str(path)); });
}

// TRUE means the shell reported success and the path is gone afterwards.
BOOL IMISC_CALL RecycleFile(const char* path) {
  return Guard(FALSE, [&]() -> BOOL { return RecycleOne(Str(path)); });
}

// The result says whether the folder itself is gone. FALSE can come after part of its content was
// already deleted, since one entry that stays does not stop the walk.
BOOL IMISC_CALL DelTree(const char* folder) {
  return Guard(FALSE, [&]() -> BOOL { return DeleteTree(Str(folder)); });
}

// The root crosses the table as text, and RootKey turns it into the registry handle; the other
// registry operations here do the same.
BOOL IMISC_CALL DeleteRegKey(const char* root, const char* key) {
  return Guard(FALSE, [&]() -> BOOL { return DeleteKeyTree(RootKey(Str(root)), Str(key)); });
}

BOOL IMISC_CALL RegKeyExists(const char* root, const char* key) {
  return Guard(FALSE, [&]() -> BOOL { return KeyExists(RootKey(Str(root)), Str(key)); });
}

BOOL IMISC_CALL ReadRegInteger(const char* root, const char* key, const char* name, int32_t* value) {
  return Guard(FALSE, [&]() -> BOOL {
    int32_t v = 0;
    // The null check comes first, so no read is made without a place for its result. `*value` is
    // written only on success, so a default the caller put there survives a missing value.
    if (!value || !ReadInteger(RootKey(Str(root)), Str(key), Str(name), v)) return FALSE;
    *value = v;
    return TRUE;
  });
}

// A value that reads as empty text returns 0, one that cannot be read returns -1.
int IMISC_CALL ReadRegString(const char* root, const char* key, const char* name, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string v;
    return ReadString(RootKey(Str(root)), Str(key), Str(name), v) ? CopyOut(v, buf, bufLen) : TEXT_FAILED;
  });
}

// StrList copies the C array into strings: a null array or a count of 0 or less becomes an empty
// list, a null item an empty text.
BOOL IMISC_CALL CookieFileMatches(const char* file, const char* const* defs, int defCount) {
  return Guard(FALSE, [&]() -> BOOL { return IECookieFileMatches(Str(file), StrList(defs, defCount)); });
}

BOOL IMISC_CALL MozCookiesMatch(const char* file, const char* const* defs, int defCount) {
  return Guard(FALSE, [&]() -> BOOL { return MozCookieFileMatches(Str(file), StrList(defs, defCount)); });
}

// As in FolderSize, the numbers go out on FALSE too, and are then 0.
BOOL IMISC_CALL MozCookiesCount(const char* file, const char* const* defs, int defCount, int64_t* count,
                                int64_t* size) {
  return Guard(FALSE, [&]() -> BOOL {
    int64_t c = 0, s = 0;
    BOOL ok = MozCookieFileCount(Str(file), StrList(defs, defCount), c, s);
    if (count) *count = c;
    if (size) *size = s;
    return ok;
  });
}

BOOL IMISC_CALL MozCookiesClean(const char* file, const char* const* defs, int defCount, BOOL eraseAll) {
  // BOOL is an int, so any nonzero eraseAll counts as true.
  return Guard(FALSE, [&]() -> BOOL { return MozCookieFileClean(Str(file), StrList(defs, defCount), eraseAll != 0); });
}

// The handle type is named because R deduced from a bare nullptr would be std::nullptr_t, which
// cannot carry a handle. The caller ends its use of the handle with MozProfilesClose.
TMozProfilesHandle IMISC_CALL MozProfilesOpen(const char* subPath) {
  return Guard<TMozProfilesHandle>(nullptr, [&] { return OpenMozProfiles(Str(subPath)); });
}

// A throw gives 0, so a loop over the profiles simply does not run.
int IMISC_CALL MozProfilesCount(TMozProfilesHandle h) {
  return Guard(0, [&] { return MozProfileCount(h); });
}

// The failure result is -1, so a caller can tell it from a folder text of any length.
int IMISC_CALL MozProfileCache(TMozProfilesHandle h, int index, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string folder;
    return MozProfileCacheFolder(h, index, folder) ? CopyOut(folder, buf, bufLen) : TEXT_FAILED;
  });
}

int IMISC_CALL MozProfileFolder(TMozProfilesHandle h, int index, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string folder;
    return MozProfileRootFolder(h, index, folder) ? CopyOut(folder, buf, bufLen) : TEXT_FAILED;
  });
}

void IMISC_CALL MozProfilesClose(TMozProfilesHandle h) {
  // Guard must return something, so the body yields a 0 that is dropped.
  Guard(0, [&] {
    CloseMozProfiles(h);
    return 0;
  });
}

// The shared frame of the counting operations: `f` fills two locals by reference, and its bool
// becomes the BOOL result. Null pointers are skipped, so a caller may ask for one number only.
// What `f` left in the locals is passed on even when it returns false; after a throw nothing is
// written.
template <typename F>
BOOL Counted(int64_t* count, int64_t* size, F&& f) {
  return Guard(FALSE, [&]() -> BOOL {
    int64_t c = 0, s = 0;
    BOOL ok = f(c, s);
    if (count) *count = c;
    if (size) *size = s;
    return ok;
  });
}

BOOL IMISC_CALL IEHistoryCount(int64_t* count, int64_t* size) { return Counted(count, size, IEHistoryStats); }
BOOL IMISC_CALL AddressBarCount(int64_t* count, int64_t* size) { return Counted(count, size, TypedUrlStats); }
BOOL IMISC_CALL MruCount(int64_t* count, int64_t* size) { return Counted(count, size, MruStats); }
BOOL IMISC_CALL CleanIEHistory() { return Guard(FALSE, []() -> BOOL { return ClearIEHistory(); }); }
BOOL IMISC_CALL CleanAddressBar() { return Guard(FALSE, []() -> BOOL { return ClearTypedUrls(); }); }
BOOL IMISC_CALL CleanMru() { return Guard(FALSE, []() -> BOOL { return ClearMrus(); }); }

BOOL IMISC_CALL OutlookFolderCount(int folderId, int64_t* count, int64_t* size) {
  // The lambda binds folderId, because Counted calls its function with the two totals only.
  return Counted(count, size, [&](int64_t& c, int64_t& s) { return OutlookFolderStats(folderId, c, s); });
}

BOOL IMISC_CALL OutlookEmptyFolder(int folderId) {
  return Guard(FALSE, [&]() -> BOOL { return OutlookEmpty(folderId); });
}

// Only a count comes from the store's header, so this does not go through Counted. A file that is
// no message store gives FALSE and a count of 0, while an empty store gives TRUE and 0.
BOOL IMISC_CALL OEFolderCount(const char* store, int64_t* count) {
  return Guard(FALSE, [&]() -> BOOL {
    int64_t c = 0;
    BOOL ok = DbxFileMessageCount(Str(store), c);
    if (count) *count = c;
    return ok;
  });
}

int IMISC_CALL FileVersion(const char* file, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string v;
    return FileVersionText(Str(file), v) ? CopyOut(v, buf, bufLen) : TEXT_FAILED;
  });
}

int IMISC_CALL FormatSize(int64_t bytes, char* buf, int bufLen) {
  return Guard(TEXT_FAILED, [&] {
    std::string v;
    return SizeText(bytes, v) ? CopyOut(v, buf, bufLen) : TEXT_FAILED;
  });
}

BOOL IMISC_CALL QueryRecycleBin(int64_t* count, int64_t* size) { return Counted(count, size, QueryBin); }

BOOL IMISC_CALL EmptyRecycleBin(BOOL confirm, BOOL progress, BOOL noSound) {
  return Guard(FALSE, [&]() -> BOOL { return EmptyBin(confirm != 0, progress != 0, noSound != 0); });
}

BOOL IMISC_CALL OpenRecycleBin() { return Guard(FALSE, []() -> BOOL { return OpenBin(); }); }
BOOL IMISC_CALL OutlookAvailable() { return Guard(FALSE, []() -> BOOL { return OutlookRegistered(); }); }
BOOL IMISC_CALL LegacyFeaturesAbsent() { return Guard(FALSE, []() -> BOOL { return LegacyUpdateFoldersAbsent(); }); }

// The entries are matched to the members of IMisc by position alone. Many share a signature,
// RemoveFile and DelTree among them, so two swapped lines would still compile and callers would
// run the wrong operation. Keep this order in step with IMisc.h.
const IMisc kTable = {
    IMISC_TABLE_VERSION,
    GetFolder,
    GetAppInstallFolder,
    GetFixedDrives,
    IsSubFolderOp,
    FileTimeToDateTimeOp,
    FolderSize,
    RemoveFile,
    RecycleFile,
    DelTree,
    DeleteRegKey,
    RegKeyExists,
    ReadRegInteger,
    ReadRegString,
    CookieFileMatches,
    MozCookiesMatch,
    MozCookiesCount,
    MozCookiesClean,
    MozProfilesOpen,
    MozProfilesCount,
    MozProfileCache,
    MozProfileFolder,
    MozProfilesClose,
    IEHistoryCount,
    AddressBarCount,
    MruCount,
    CleanIEHistory,
    CleanAddressBar,
    CleanMru,
    OutlookFolderCount,
    OutlookEmptyFolder,
    OEFolderCount,
    FileVersion,
    FormatSize,
    QueryRecycleBin,
    EmptyRecycleBin,
    OpenRecycleBin,
    OutlookAvailable,
    LegacyFeaturesAbsent,
};

}  // namespace

// The table is constant and lives as long as the library stays loaded: callers must not free it,
// nor use it after unloading. The C linkage keeps C++ name mangling off the exported name.
extern "C" const IMisc* IMISC_CALL GetIMisc(void) { return &kTable; }
