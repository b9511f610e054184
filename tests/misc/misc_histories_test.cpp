// misc.dll through its table: Internet Explorer's history, the typed URLs and the MRU lists, on
// the real keys and folders of the prefix's user.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>

#include "MiscTestSupport.h"
#include "uStrUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Fills the current user's typed URLs, MRU lists and history folder with known entries, then
// counts and cleans them through the Misc() table. The main tests keep one order: fill, count,
// clean, look at the registry or disk directly, count again. The direct look matters, because a
// clean that reported success without removing anything would otherwise be seen only by the
// library's own count. TTempKey objects hold the keys for a test's length, while history files are
// written straight into the real folder.
const char kTyped[] = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
const char kTypedTime[] = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";
const char kExplorer[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";

TEST(MiscAddressBar, CountsAndEmptiesTheTypedUrls) {
  TTempKey typed(HKEY_CURRENT_USER, kTyped);
  TTempKey times(HKEY_CURRENT_USER, kTypedTime);
  // Starting at -1 shows that the call writes its results even when they are 0.
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().AddressBarCount(&count, &size));
  EXPECT_EQ(count, 0);
  typed.SetString("url1", "http://example.com/");    // 20 bytes with its NUL
  typed.SetString("url2", "http://tarnix.test/a");   // 21
  times.SetBinary("url1", std::string(8, '\1'));
  ASSERT_TRUE(Misc().AddressBarCount(&count, &size));
  EXPECT_EQ(count, 2);
  // 20 + 21 bytes of URL text. The 8-byte time stored for url1 in the second key is not part of
  // the size.
  EXPECT_EQ(size, 41);
  EXPECT_TRUE(Misc().CleanAddressBar());
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, kTyped), 0);
  // The times belong to the URLs by value name, so both keys must be emptied together.
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, kTypedTime), 0);
  ASSERT_TRUE(Misc().AddressBarCount(&count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
}

TEST(MiscAddressBar, MissingListIsEmpty) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kTyped);
  ::RegDeleteKeyA(HKEY_CURRENT_USER, kTyped);
  int64_t count = -1, size = -1;
  // A missing key counts as an empty list and not as an error, and cleaning it succeeds as well.
  ASSERT_TRUE(Misc().AddressBarCount(&count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Misc().CleanAddressBar());
}

struct TMruList {
  const char* sub;  // below Explorer\, or a full path beginning with "Software\"
  const char* subkey;  // a nested list key, or nullptr
};

// "RunMRU" goes below the Explorer key, while the Search Assistant list lies elsewhere and so
// gives its full path.
std::string FullKey(const TMruList& l) {
  return StartsWith(l.sub, "Software\\") ? std::string(l.sub) : std::string(kExplorer) + l.sub;
}

const TMruList kLists[] = {
    {"RecentDocs", ".txt"},
    {"RunMRU", nullptr},
    {"ComDlg32\\OpenSaveMRU", "*"},
    {"ComDlg32\\OpenSavePidlMRU", "txt"},
    {"ComDlg32\\LastVisitedMRU", nullptr},
    {"ComDlg32\\LastVisitedPidlMRU", nullptr},
    {"ComDlg32\\CIDSizeMRU", nullptr},
    {"TypedPaths", nullptr},
    {"WordWheelQuery", nullptr},
    {"Software\\Microsoft\\Search Assistant\\ACMru", "5603"},
    {"Map Network Drive MRU", nullptr},
};

TEST(MiscMru, CountsAndEmptiesEveryList) {
  // Keeps the TTempKey objects alive until the test ends; a local in the loop would be destroyed
  // before the lists are counted.
  std::vector<std::unique_ptr<TTempKey>> keys;
  int64_t expectCount = 0, expectSize = 0;
  for (const TMruList& l : kLists) {
    keys.emplace_back(new TTempKey(HKEY_CURRENT_USER, FullKey(l)));
    keys.back()->SetString("a", "C:\\doc.txt");     // 11 bytes
    keys.back()->SetString("MRUList", "a");         // bookkeeping, not counted
    expectCount += 1;
    expectSize += 11;
    if (l.subkey) {
      keys.emplace_back(new TTempKey(HKEY_CURRENT_USER, FullKey(l) + "\\" + l.subkey));
      keys.back()->SetBinary("0", std::string(6, 'x'));
      // The binary form of the bookkeeping value must be left out of the count as well.
      keys.back()->SetBinary("MRUListEx", std::string(8, '\xff'));
      expectCount += 1;
      expectSize += 6;
    }
  }
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().MruCount(&count, &size));
  // Eleven lists and four nested ones make 15 entries, and 11 * 11 + 4 * 6 = 145 bytes.
  EXPECT_EQ(count, expectCount);
  EXPECT_EQ(size, expectSize);
  EXPECT_TRUE(Misc().CleanMru());
  for (const TMruList& l : kLists) {
    EXPECT_EQ(CountValues(HKEY_CURRENT_USER, FullKey(l)), 0) << l.sub;
    if (l.subkey) {
      // A list's own key stays with no values, but a nested list goes as a whole key, for which
      // CountValues gives -1.
      EXPECT_EQ(CountValues(HKEY_CURRENT_USER, FullKey(l) + "\\" + l.subkey), -1) << l.sub;
    }
  }
  ASSERT_TRUE(Misc().MruCount(&count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
}

TEST(MiscMru, LeavesOtherExplorerSettingsAlone) {
  TTempKey other(HKEY_CURRENT_USER, std::string(kExplorer) + "TarnixTestSetting");
  other.SetString("keep", "me");
  TTempKey run(HKEY_CURRENT_USER, std::string(kExplorer) + "RunMRU");
  // Gives the clean something to remove, so the other setting survives a run that had work to do.
  run.SetString("a", "cmd");
  EXPECT_TRUE(Misc().CleanMru());
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, std::string(kExplorer) + "TarnixTestSetting"), 1);
}

std::string HistoryFolder() {
  char buf[MAX_PATH] = {};
  ::SHGetFolderPathA(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, buf);
  return IncludeTrailingBackslash(buf);
}

// Wine's URL history object answers E_NOTIMPL, so here the history is the history folder.
TEST(MiscIEHistory, CountsAndEmptiesTheHistoryFolder) {
  std::string h = HistoryFolder();
  MakeDirs(h + "History.IE5\\MSHist012026010120260108");
  WriteAll(h + "desktop.ini", "[.ShellClassInfo]");
  WriteAll(h + "History.IE5\\index.dat", std::string(1000, 'i'));
  WriteAll(h + "History.IE5\\MSHist012026010120260108\\index.dat", std::string(500, 'j'));
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().IEHistoryCount(&count, &size));
  // The two index.dat files count, 1000 + 500 bytes; desktop.ini belongs to the folder itself and
  // is neither counted nor deleted.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 1500);
  EXPECT_TRUE(Misc().CleanIEHistory());
  EXPECT_FALSE(Exists(h + "History.IE5"));
  EXPECT_TRUE(Exists(h + "desktop.ini"));
  ASSERT_TRUE(Misc().IEHistoryCount(&count, &size));
  EXPECT_EQ(count, 0);
  ::DeleteFileA((h + "desktop.ini").c_str());
}

TEST(MiscIEHistory, ALockedEntryMakesTheCleanFail) {
  std::string h = HistoryFolder();
  MakeDirs(h + "History.IE5");
  WriteAll(h + "History.IE5\\index.dat", "held");
  // The share mode lacks FILE_SHARE_DELETE, so the file cannot be deleted while this handle is
  // open.
  HANDLE held = ::CreateFileA((h + "History.IE5\\index.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Misc().CleanIEHistory());
  ::CloseHandle(held);
  // The same call succeeds once the handle is closed, so the lock alone made it fail.
  EXPECT_TRUE(Misc().CleanIEHistory());
  RemoveTree(h + "History.IE5");
}

}  // namespace
