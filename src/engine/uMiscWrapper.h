// C++ face of the system-services table: std::string in and out, and the failures that the
// engine treats as raised turned into EMiscError.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "IMisc.h"
#include "uDateTime.h"
#include "uDelimited.h"

namespace tnx {

class EMiscError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace misc {

// Every call needs the bound table (uMiscLoad); without it they raise EMiscError.

// The folder of a kind without a trailing backslash; false (and empty) where the system has none.
bool GetFolder(TMiscFolder kind, std::string& path);
std::string GetAppInstallFolder(const std::string& searchKey, const std::string& searchExe);
std::string GetFixedDrives(const std::string& sep);
int IsSubFolder(const std::string& a, const std::string& b);
TDateTime FileTimeToDateTime(const FILETIME& ft);
bool FolderSize(const std::string& folder, int64_t& size, int64_t& fileCount);
bool RemoveFile(const std::string& path);
bool RecycleFile(const std::string& path);
bool DelTree(const std::string& folder);

bool DeleteRegKey(const std::string& root, const std::string& key);
bool RegKeyExists(const std::string& root, const std::string& key);
bool ReadRegInteger(const std::string& root, const std::string& key, const std::string& name, int32_t& value);
bool ReadRegString(const std::string& root, const std::string& key, const std::string& name, std::string& value);

bool CookieFileMatches(const std::string& file, const TStringList& defs);
bool MozCookiesMatch(const std::string& file, const TStringList& defs);
bool MozCookiesCount(const std::string& file, const TStringList& defs, int64_t& count, int64_t& size);
bool MozCookiesClean(const std::string& file, const TStringList& defs, bool eraseAll);

TMozProfilesHandle MozProfilesOpen(const std::string& subPath);
int MozProfilesCount(TMozProfilesHandle h);
bool MozProfileCache(TMozProfilesHandle h, int index, std::string& folder);
bool MozProfileFolder(TMozProfilesHandle h, int index, std::string& folder);
void MozProfilesClose(TMozProfilesHandle h);

bool IEHistoryCount(int64_t& count, int64_t& size);
bool AddressBarCount(int64_t& count, int64_t& size);
bool MruCount(int64_t& count, int64_t& size);
bool CleanIEHistory();
bool CleanAddressBar();
bool CleanMru();

// Raises EMiscError when Outlook cannot be driven (not installed or not started).
void OutlookFolderCount(int folderId, int64_t& count, int64_t& size);
bool OutlookEmptyFolder(int folderId);
bool OEFolderCount(const std::string& store, int64_t& count);

std::string FileVersion(const std::string& file);  // empty when the file has none
std::string FormatSize(int64_t bytes);

bool QueryRecycleBin(int64_t& count, int64_t& size);
bool EmptyRecycleBin(bool confirm, bool progress, bool noSound);
bool OpenRecycleBin();
bool OutlookAvailable();
bool LegacyFeaturesAbsent();

}  // namespace misc
}  // namespace tnx
