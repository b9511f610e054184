// The shipped definitions over a seeded profile of a current Windows 11 machine in the prefix's
// real folders: caches, logs and traces of Windows, six browsers with two profiles each and the
// programs most installed, each beside what the user keeps there (documents, bookmarks,
// preferences, passwords, extensions, a program's settings). The default preset finds every
// junk place whose entry is on by default and nothing the user keeps; a cookie keep list
// leaves the cookie databases whole; a running browser is found but left unchecked.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "uCleanTest.h"
#include "uCommunityIds.h"
#include "uCommunityPaths.h"
#include "uCommunityTestTree.h"
#include "uConfig.h"
#include "uHandles.h"
#include "uShippedDefs.h"
#include "uReportRows.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Where a seeded path starts.
enum TRoot : char { LOCAL = 'L', ROAMING = 'A', LOCALLOW = 'W', WINDIR = 'S', PROGRAMDATA = 'P', PROGRAMS = 'F', PROFILE = 'U' };

// What a seeded file is: junk of the entry named (found by the default preset under that
// entry), junk of an entry that is off by default (not found by the default preset), or a file
// the user keeps (found by nothing at all).
constexpr const char* KEEP = "";
struct TSeed {
  TRoot root;
  const char* path;
  const char* entry;  // an entry name, KEEP, or "off:" + the entry that would take it
};

// The profiles of the browsers, two each: what a rule must find in every profile and what it
// must never touch.
struct TBrowser {
  TRoot root;
  const char* userData;  // the folder of its profiles
  const char* profiles[2];
  const char* prefix;  // its entries' names start with it
};
const TBrowser kChromium[] = {
    {LOCAL, "Google\\Chrome\\User Data", {"Default", "Profile 1"}, "Google Chrome"},
    {LOCAL, "Microsoft\\Edge\\User Data", {"Default", "Profile 2"}, "Microsoft Edge"},
    {LOCAL, "BraveSoftware\\Brave-Browser\\User Data", {"Default", "Profile 3"}, "Brave"},
    {LOCAL, "Vivaldi\\User Data", {"Default", "Profile 1"}, "Vivaldi"},
};

// Every Chromium profile: junk by kind of entry, and the user's own files.
struct TProfileFile {
  const char* path;
  const char* kind;  // " cache", " history", ...: the entry is the browser's name + kind; KEEP
};
const TProfileFile kChromiumProfile[] = {
    {"Cache\\Cache_Data\\data_1", " cache"},
    {"Cache\\Cache_Data\\f_00a1b2", " cache"},
    {"Code Cache\\js\\0a1b2c3d_0", " cache"},
    {"Code Cache\\wasm\\index", " cache"},
    {"GPUCache\\data_0", " cache"},
    {"DawnWebGPUCache\\data_0", " cache"},
    {"Service Worker\\CacheStorage\\5f2e\\index", " cache"},
    {"Service Worker\\ScriptCache\\index-dir\\the-real-index", " cache"},
    {"History", " history"},
    {"History-journal", " history"},
    {"Visited Links", " history"},
    {"Top Sites", " history"},
    {"Shortcuts", " history"},
    {"Network Action Predictor", " history"},
    {"Network\\Cookies", " cookies"},
    {"Network\\Cookies-journal", " cookies"},
    {"Sessions\\Session_13350000000000000", "off: sessions"},
    {"Sessions\\Tabs_13350000000000000", "off: sessions"},
    {"Bookmarks", KEEP},
    {"Preferences", KEEP},
    {"Secure Preferences", KEEP},
    {"Login Data", KEEP},
    {"Login Data-journal", KEEP},
    {"Web Data", KEEP},
    {"Favicons", KEEP},
    {"Extensions\\abcdefghijklmnopabcdefghijklmnop\\1.2.3_0\\manifest.json", KEEP},
    {"Local Extension Settings\\abcdefghijklmnopabcdefghijklmnop\\000003.log", KEEP},
    {"Service Worker\\Database\\MANIFEST-000001", KEEP},
    {"Local Storage\\leveldb\\000005.ldb", KEEP},
    {"IndexedDB\\https_mail.example_0.indexeddb.leveldb\\000004.log", KEEP},
};
// Beside the profiles, in the folder of the profiles.
const TProfileFile kChromiumUserData[] = {
    {"GrShaderCache\\data_1", " cache"},
    {"ShaderCache\\data_1", " cache"},
    {"Crashpad\\reports\\0f3a-crash.dmp", " crash reports"},
    {"Local State", KEEP},
    {"First Run", KEEP},
    {"Crashpad\\settings.dat", KEEP},
};

// Opera keeps its main profile in the roaming folder itself, its caches in the local one, and
// further profiles below "_side_profiles".
const char* const kOperaProfiles[] = {"Opera Software\\Opera Stable", "Opera Software\\Opera Stable\\_side_profiles\\17a3f0c2"};

// Firefox: profiles in the roaming folder, their caches in the local one.
const char* const kFirefoxProfiles[] = {"Mozilla\\Firefox\\Profiles\\x1y2z3.default-release",
                                        "Mozilla\\Firefox\\Profiles\\q8w9e0.work"};
const TProfileFile kFirefoxRoaming[] = {
    {"cookies.sqlite", "Firefox cookies"},
    {"cookies.sqlite-wal", "Firefox cookies"},
    {"storage\\default\\https+++app.example\\cache\\morgue\\12\\{a1b2}.final", "Firefox cache"},
    {"minidumps\\5d3e.dmp", "Firefox crash reports and telemetry"},
    {"datareporting\\archived\\2026-12\\1766000000.main.jsonlz4", "Firefox crash reports and telemetry"},
    {"sessionstore.jsonlz4", "off:Firefox sessions"},
    {"sessionstore-backups\\recovery.jsonlz4", "off:Firefox sessions"},
    {"formhistory.sqlite", "off:Firefox form history"},
    {"places.sqlite", KEEP},
    {"places.sqlite-wal", KEEP},
    {"favicons.sqlite", KEEP},
    {"logins.json", KEEP},
    {"key4.db", KEEP},
    {"cert9.db", KEEP},
    {"prefs.js", KEEP},
    {"extensions.json", KEEP},
    {"extensions\\uBlock0@raymondhill.net.xpi", KEEP},
    {"bookmarkbackups\\bookmarks-2026-12-30_812.jsonlz4", KEEP},
    {"storage\\default\\https+++app.example\\idb\\3561288849sdhlie.sqlite", KEEP},
};
const TProfileFile kFirefoxLocal[] = {
    {"cache2\\entries\\0A1B2C3D4E5F", "Firefox cache"},
    {"cache2\\doomed\\1", "Firefox cache"},
    {"startupCache\\startupCache.8.little", "Firefox cache"},
    {"thumbnails\\a1b2c3.png", "Firefox cache"},
};

// Windows and the programs: one line per file.
const TSeed kPlaces[] = {
    // Windows 11.
    {WINDIR, "ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache\\0a1b\\c2d3", "Delivery Optimization cache"},
    {WINDIR, "Logs\\CBS\\CbsPersist_20261201101010.log", "Windows servicing logs"},
    {WINDIR, "Logs\\CBS\\CbsPersist_20261101101010.cab", "Windows servicing logs"},
    {WINDIR, "Logs\\DISM\\dism.log", "Windows servicing logs"},
    {WINDIR, "Logs\\WindowsUpdate\\WindowsUpdate.20261201.101010.123.1.etl", "Windows Update logs"},
    {WINDIR, "LiveKernelReports\\WATCHDOG\\WATCHDOG-20261201-1010.dmp", "Windows crash dumps"},
    {WINDIR, "Minidump\\120126-10101-01.dmp", "Windows crash dumps"},
    {LOCAL, "CrashDumps\\explorer.exe.4242.dmp", "Windows crash dumps"},
    {PROGRAMDATA, "Microsoft\\Windows\\WER\\ReportArchive\\AppCrash_game.exe_1a2b\\Report.wer", "Windows Error Reporting"},
    {LOCAL, "Microsoft\\Windows\\WER\\ReportQueue\\AppHang_x.exe_3c4d\\Report.wer", "Windows Error Reporting"},
    {LOCAL, "Microsoft\\Terminal Server Client\\Cache\\bcache24.bmc", "Remote Desktop bitmap cache"},
    {LOCAL, "Microsoft\\Terminal Server Client\\Cache\\Cache0000.bin", "Remote Desktop bitmap cache"},
    {LOCAL, "Microsoft\\Windows\\Explorer\\thumbcache_256.db", "Thumbnail cache"},
    {LOCAL, "D3DSCache\\6f1e2d3c4b5a\\data.idx", "DirectX shader cache"},
    {LOCAL, "Microsoft\\OneDrive\\logs\\Personal\\SyncDiagnostics.log", "OneDrive logs"},
    {LOCAL, "Microsoft\\OneDrive\\setup\\logs\\Update_2026-12-01.log", "OneDrive logs"},
    {LOCAL, "Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\AC\\INetCache\\ABCD1234\\logo[1].png", "Store apps' web caches"},
    {WINDIR, "SoftwareDistribution\\Download\\a1b2c3d4e5f6\\windows11.0-kb5048667-x64.cab", "off:Windows Update downloads"},
    {WINDIR, "ServiceProfiles\\LocalService\\AppData\\Local\\FontCache\\~FontCache-S-1-5-21.dat", "off:Font cache"},
    {ROAMING, "Microsoft\\Windows\\Recent\\AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms", "off:Jump lists"},
    {LOCAL, "Microsoft\\OneDrive\\settings\\Personal\\global.ini", KEEP},
    {LOCAL, "Microsoft\\Windows\\Explorer\\ExplorerStartupLog.etl", KEEP},
    {LOCAL, "Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\Settings\\settings.dat", KEEP},
    {WINDIR, "Logs\\CBS\\FilterList.log.keep", KEEP},
    {PROFILE, "Documents\\Tax return 2026.docx", KEEP},
    {PROFILE, "Documents\\notes.log", KEEP},
    {PROFILE, "Desktop\\Holiday.jpg", KEEP},
    {PROFILE, "Pictures\\Screenshots\\Screenshot 2026-12-01.png", KEEP},
    // Collaboration and chat.
    {ROAMING, "Microsoft\\Teams\\Cache\\data_0", "Microsoft Teams (classic)"},
    {ROAMING, "Microsoft\\Teams\\Code Cache\\js\\index", "Microsoft Teams (classic)"},
    {ROAMING, "Microsoft\\Teams\\GPUCache\\data_1", "Microsoft Teams (classic)"},
    {ROAMING, "Microsoft\\Teams\\Service Worker\\CacheStorage\\aa\\index", "Microsoft Teams (classic)"},
    {ROAMING, "Microsoft\\Teams\\logs.txt", "Microsoft Teams (classic)"},
    {ROAMING, "Microsoft\\Teams\\desktop-config.json", KEEP},
    {ROAMING, "Microsoft\\Teams\\storage.json", KEEP},
    {LOCAL, "Packages\\MSTeams_8wekyb3d8bbwe\\LocalCache\\Microsoft\\MSTeams\\EBWebView\\WV2Profile_tfw\\Cache\\Cache_Data\\data_0", "Microsoft Teams"},
    {LOCAL, "Packages\\MSTeams_8wekyb3d8bbwe\\LocalCache\\Microsoft\\MSTeams\\Logs\\MSTeams_2026-12-01.log", "Microsoft Teams"},
    {LOCAL, "Packages\\MSTeams_8wekyb3d8bbwe\\LocalCache\\Microsoft\\MSTeams\\app_settings.json", KEEP},
    {LOCAL, "Packages\\MSTeams_8wekyb3d8bbwe\\LocalCache\\Microsoft\\MSTeams\\EBWebView\\WV2Profile_tfw\\Local Storage\\leveldb\\000003.log", KEEP},
    {ROAMING, "discord\\Cache\\Cache_Data\\f_000001", "Discord"},
    {ROAMING, "discord\\Code Cache\\js\\index", "Discord"},
    {ROAMING, "discord\\settings.json", KEEP},
    {ROAMING, "discord\\Local Storage\\leveldb\\000005.ldb", KEEP},
    {ROAMING, "Slack\\Cache\\Cache_Data\\data_1", "Slack"},
    {ROAMING, "Slack\\logs\\browser.log", "Slack"},
    {ROAMING, "Slack\\storage\\root-state.json", KEEP},
    {ROAMING, "Zoom\\logs\\zoom_stdout_stderr.log", "Zoom"},
    {ROAMING, "Zoom\\data\\Zoom.us.ini", KEEP},
    // Music and video.
    {LOCAL, "Spotify\\Storage\\0a\\0a1b2c3d4e5f.file", "off:Spotify"},
    {LOCAL, "Spotify\\Data\\0b\\0b1c2d.file", "off:Spotify"},
    {ROAMING, "Spotify\\prefs", KEEP},
    {ROAMING, "vlc\\art\\artistalbum\\Artist\\Album\\art.jpg", "VLC media player"},
    {ROAMING, "vlc\\vlcrc", KEEP},
    {ROAMING, "vlc\\ml.xspf", KEEP},
    // Game launchers.
    {PROGRAMS, "Steam\\steam.exe", KEEP},
    {PROGRAMS, "Steam\\appcache\\httpcache\\0a\\0a1b2c3d", "Steam"},
    {PROGRAMS, "Steam\\logs\\content_log.txt", "Steam"},
    {PROGRAMS, "Steam\\dumps\\crash_steam.dmp", "Steam"},
    {LOCAL, "Steam\\htmlcache\\Cache\\data_0", "Steam"},
    {PROGRAMS, "Steam\\config\\config.vdf", KEEP},
    {PROGRAMS, "Steam\\userdata\\12345\\7\\remote\\sharedconfig.vdf", KEEP},
    {PROGRAMS, "Steam\\steamapps\\common\\Some Game\\save\\slot1.sav", KEEP},
    {LOCAL, "EpicGamesLauncher\\Saved\\webcache_4430\\Cache\\data_0", "Epic Games Launcher"},
    {LOCAL, "EpicGamesLauncher\\Saved\\Logs\\EpicGamesLauncher.log", "Epic Games Launcher"},
    {LOCAL, "EpicGamesLauncher\\Saved\\Config\\Windows\\GameUserSettings.ini", KEEP},
    {LOCAL, "Battle.net\\Cache\\data_0", "Battle.net"},
    {LOCAL, "Battle.net\\BrowserCache\\Cache\\data_1", "Battle.net"},
    {ROAMING, "Battle.net\\Battle.net.config", KEEP},
    // Editors.
    {ROAMING, "Code\\Cache\\Cache_Data\\data_0", "Visual Studio Code"},
    {ROAMING, "Code\\CachedData\\a1b2c3\\chrome\\js\\index", "Visual Studio Code"},
    {ROAMING, "Code\\logs\\20261201T101010\\main.log", "Visual Studio Code"},
    {ROAMING, "Code\\CachedExtensionVSIXs\\ms-python.python-2026.1.0", "Visual Studio Code"},
    {ROAMING, "Code\\User\\settings.json", KEEP},
    {ROAMING, "Code\\User\\keybindings.json", KEEP},
    {ROAMING, "Code\\User\\workspaceStorage\\a1b2\\state.vscdb", KEEP},
    {ROAMING, "Code\\User\\History\\-1a2b\\entries.json", KEEP},
    {PROFILE, ".vscode\\extensions\\ms-python.python-2026.1.0\\package.json", KEEP},
    // Office and PDF.
    {LOCAL, "Adobe\\AcroCef\\DC\\Acrobat\\Cache\\Cache_Data\\data_0", "Adobe Acrobat"},
    {ROAMING, "Adobe\\Acrobat\\DC\\Preferences\\AcroPrefs.dat", KEEP},
    // Graphics drivers.
    {LOCAL, "NVIDIA\\DXCache\\a1b2c3d4.nvph", "NVIDIA shader caches"},
    {LOCAL, "NVIDIA\\GLCache\\0a1b\\c2d3\\e4f5.bin", "NVIDIA shader caches"},
    {LOCALLOW, "NVIDIA\\PerDriverVersion\\DXCache\\a1b2.nvph", "NVIDIA shader caches"},
    {LOCAL, "AMD\\DxCache\\0a1b2c3d.parc", "AMD shader caches"},
    {LOCAL, "AMD\\VkCache\\0a1b2c3d.parc", "AMD shader caches"},
    {LOCALLOW, "Intel\\ShaderCache\\sc_0a1b2c3d", "Intel shader cache"},
};

// What the seeds made, removed at the end: the folders of their own, and single files in the
// folders a profile has anyway.
const TSeed kCleanup[] = {
    {LOCAL, "Google", nullptr}, {LOCAL, "BraveSoftware", nullptr}, {LOCAL, "Vivaldi", nullptr},
    {LOCAL, "Opera Software", nullptr}, {ROAMING, "Opera Software", nullptr}, {LOCAL, "Microsoft\\Edge", nullptr},
    {LOCAL, "Mozilla\\Firefox\\Profiles\\x1y2z3.default-release", nullptr},
    {LOCAL, "Mozilla\\Firefox\\Profiles\\q8w9e0.work", nullptr},
    {ROAMING, "Mozilla\\Firefox\\Profiles\\x1y2z3.default-release", nullptr},
    {ROAMING, "Mozilla\\Firefox\\Profiles\\q8w9e0.work", nullptr}, {ROAMING, "Mozilla\\Firefox\\Crash Reports", nullptr},
    {WINDIR, "ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization", nullptr},
    {WINDIR, "ServiceProfiles\\LocalService\\AppData\\Local\\FontCache", nullptr}, {WINDIR, "Logs\\CBS", nullptr},
    {WINDIR, "Logs\\DISM", nullptr}, {WINDIR, "Logs\\WindowsUpdate", nullptr}, {WINDIR, "LiveKernelReports", nullptr},
    {WINDIR, "Minidump", nullptr}, {WINDIR, "SoftwareDistribution\\Download", nullptr},
    {LOCAL, "CrashDumps", nullptr}, {PROGRAMDATA, "Microsoft\\Windows\\WER", nullptr},
    {LOCAL, "Microsoft\\Windows\\WER", nullptr}, {LOCAL, "Microsoft\\Terminal Server Client", nullptr},
    {LOCAL, "Microsoft\\Windows\\Explorer\\thumbcache_256.db", nullptr},
    {LOCAL, "Microsoft\\Windows\\Explorer\\ExplorerStartupLog.etl", nullptr}, {LOCAL, "D3DSCache", nullptr},
    {LOCAL, "Microsoft\\OneDrive", nullptr}, {LOCAL, "Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe", nullptr},
    {LOCAL, "Packages\\MSTeams_8wekyb3d8bbwe", nullptr},
    {ROAMING, "Microsoft\\Windows\\Recent\\AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms", nullptr},
    {PROFILE, "Documents\\Tax return 2026.docx", nullptr}, {PROFILE, "Documents\\notes.log", nullptr},
    {PROFILE, "Desktop\\Holiday.jpg", nullptr}, {PROFILE, "Pictures\\Screenshots\\Screenshot 2026-12-01.png", nullptr},
    {PROFILE, ".vscode", nullptr}, {ROAMING, "Microsoft\\Teams", nullptr}, {ROAMING, "discord", nullptr},
    {ROAMING, "Slack", nullptr}, {ROAMING, "Zoom", nullptr}, {LOCAL, "Spotify", nullptr}, {ROAMING, "Spotify", nullptr},
    {ROAMING, "vlc", nullptr}, {PROGRAMS, "Steam", nullptr}, {LOCAL, "Steam", nullptr},
    {LOCAL, "EpicGamesLauncher", nullptr}, {LOCAL, "Battle.net", nullptr}, {ROAMING, "Battle.net", nullptr},
    {ROAMING, "Code", nullptr}, {LOCAL, "Adobe", nullptr}, {ROAMING, "Adobe", nullptr}, {LOCAL, "NVIDIA", nullptr},
    {LOCALLOW, "NVIDIA", nullptr}, {LOCAL, "AMD", nullptr}, {LOCALLOW, "Intel", nullptr},
};

// One seeded file as a test sees it.
struct TPlace {
  std::string path;   // full, as the scan reports it
  std::string entry;  // the entry that finds it by default; empty when none must
  bool keep = false;  // the user's: nothing may find it
};

class ShippedProfileTest : public test::CleanTest {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    const TCommunityFolders f = CommunityFoldersOfSystem();
    folders_ = {{LOCAL, f.LocalAppData}, {ROAMING, f.AppData}, {LOCALLOW, f.LocalLowAppData}, {WINDIR, f.WinDir},
                {PROGRAMDATA, f.ProgramData}, {PROGRAMS, f.ProgramFiles}, {PROFILE, f.UserProfile}};
    for (const auto& r : folders_) ASSERT_FALSE(r.second.empty()) << "no folder for root " << r.first;
    Cleanup();
    Seed();
    for (const TPlace& p : places_) MakeFile(p.path);

    // The program folder of the build, where "defines\" holds the shipped file.
    TOptions& o = core_.Init.Options;
    o.Main.ProgramFolder = LowerAZ(ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder())))));
    ApplyScanPreset(o, TScanPreset::Default);
    o.SelFoundObjs = true;
    o.Core.Community = TCOCommunity();
    o.Core.Community.Defs = CombineDefinitions(LoadShippedDefinitions(o, trace_.Get()), nullptr);
    ASSERT_NE(o.Core.Community.Defs, nullptr) << ShippedDefinitionsPath(o);
  }
  void TearDown() override {
    Cleanup();
    CleanTest::TearDown();
  }
  void Cleanup() {
    for (const TSeed& c : kCleanup) {
      const std::string path = Full(c.root, c.path);
      if (!::DeleteFileW(WidePath(path).c_str())) test::RemoveTree(IncludeTrailingBackslash(path));
    }
    // The browsers' parent folders go too when the seeds left them empty: other tests take a
    // Mozilla folder for one a run before them left behind.
    for (TRoot root : {ROAMING, LOCAL})
      for (const char* f : {"Mozilla\\Firefox\\Profiles", "Mozilla\\Firefox", "Mozilla"})
        ::RemoveDirectoryW(WidePath(Full(root, f)).c_str());
  }

  std::string Full(TRoot root, const std::string& rel) { return IncludeTrailingBackslash(folders_[root]) + rel; }
  void Add(TRoot root, const std::string& rel, const std::string& entry) {
    TPlace p;
    p.path = Full(root, rel);
    if (entry.empty()) p.keep = true;
    else if (entry.compare(0, 4, "off:") != 0) p.entry = entry;
    places_.push_back(p);
  }
  void Seed() {
    for (const TBrowser& b : kChromium) {
      for (const char* profile : b.profiles)
        for (const TProfileFile& f : kChromiumProfile)
          Add(b.root, std::string(b.userData) + "\\" + profile + "\\" + f.path, Entry(b.prefix, f.kind));
      for (const TProfileFile& f : kChromiumUserData)
        Add(b.root, std::string(b.userData) + "\\" + f.path, Entry(b.prefix, f.kind));
    }
    for (const char* profile : kOperaProfiles) {
      for (const TProfileFile& f : kChromiumProfile) {
        // The disk cache lives in the local folder, the rest in the roaming one.
        const bool local = std::string(f.path).compare(0, 6, "Cache\\") == 0;
        Add(local ? LOCAL : ROAMING, std::string(profile) + "\\" + f.path, Entry("Opera", f.kind));
      }
    }
    Add(ROAMING, std::string(kOperaProfiles[0]) + "\\Crashpad\\reports\\77aa.dmp", "Opera crash reports");
    for (const char* profile : kFirefoxProfiles) {
      for (const TProfileFile& f : kFirefoxRoaming) Add(ROAMING, std::string(profile) + "\\" + f.path, f.kind);
      for (const TProfileFile& f : kFirefoxLocal) Add(LOCAL, std::string(profile) + "\\" + f.path, f.kind);
    }
    Add(ROAMING, "Mozilla\\Firefox\\Crash Reports\\pending\\8c1e.dmp", "Firefox crash reports and telemetry");
    Add(ROAMING, "Mozilla\\Firefox\\Crash Reports\\InstallTime20261201101010", KEEP);
    for (const TSeed& s : kPlaces) Add(s.root, s.path, s.entry);
  }
  static std::string Entry(const std::string& browser, const char* kind) {
    if (!*kind) return KEEP;
    const std::string k = kind;
    if (k.compare(0, 4, "off:") == 0) return "off:" + browser + k.substr(4);
    return browser + k;
  }
  static void MakeFile(const std::string& path) {
    test::MakeDirs(ExtractFilePath(path));
    THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f.Valid()) << path;
    DWORD n = 0;
    ::WriteFile(f.Get(), path.data(), static_cast<DWORD>(path.size()), &n, nullptr);
  }

  void Scan() {
    sink_.Clear();
    core_.Operation = OPTYPE_SCAN;
    ASSERT_TRUE(core_.Run());
    ExpectFoundSumsMatch();
    found_.clear();
    for (const TFileRec* r : FoundObjects) {
      if (!r || r->Path.empty()) continue;
      std::string entry = "(built-in " + std::to_string(r->Type) + ")";
      size_t index = 0;
      const TCommunityDefs& defs = *core_.Init.Options.Core.Community.Defs;
      if (CommunityEntryIndex(r->Type, index) && index < defs.Entries.size()) entry = defs.Entries[index].Name;
      found_[LowerAZ(r->Path)] = {entry, r->Checked};
    }
  }

  struct TFound {
    std::string entry;
    bool checked;
  };
  std::map<char, std::string> folders_;
  std::vector<TPlace> places_;
  std::map<std::string, TFound> found_;
};

TEST_F(ShippedProfileTest, DefaultPresetFindsEveryJunkPlaceOfItsEntriesAndNothingTheUserKeeps) {
  for (const auto& l : trace_.Lines()) EXPECT_GT(l.Level, LVL_WARNING) << "the shipped file: " << l.Text;
  Scan();
  size_t junk = 0;
  for (const TPlace& p : places_) {
    const auto it = found_.find(LowerAZ(p.path));
    if (p.keep) {
      EXPECT_EQ(it, found_.end()) << "a file the user keeps, found by " << it->second.entry << ": " << p.path;
    } else if (p.entry.empty()) {
      EXPECT_EQ(it, found_.end()) << "the junk of an entry off by default, found by " << it->second.entry << ": " << p.path;
    } else {
      ++junk;
      ASSERT_NE(it, found_.end()) << p.entry << " did not find " << p.path;
      // A built-in category that covers the same place (the memory dumps) takes the file first.
      if (!StartsWith(it->second.entry, "(built-in ")) {
        EXPECT_EQ(it->second.entry, p.entry) << p.path;
      }
      EXPECT_TRUE(it->second.checked) << p.path;
    }
  }
  EXPECT_GT(junk, 0u);
  EXPECT_TRUE(core_.RunningPrograms.empty());
}

TEST_F(ShippedProfileTest, CookieKeepListLeavesTheCookieDatabasesWhole) {
  core_.Init.Options.Core.Cookies.KeepDomains = "bank.example";
  Scan();
  const TCommunityDefs& defs = *core_.Init.Options.Core.Community.Defs;
  std::set<std::string> stores;
  for (const TCommunityEntry& e : defs.Entries)
    if (e.CookieStore) stores.insert(e.Name);
  EXPECT_EQ(stores, (std::set<std::string>{"Google Chrome cookies", "Microsoft Edge cookies", "Brave cookies",
                                           "Vivaldi cookies", "Opera cookies", "Firefox cookies"}));
  for (const TPlace& p : places_) {
    if (!stores.count(p.entry)) continue;
    EXPECT_EQ(found_.count(LowerAZ(p.path)), 0u) << p.path;
  }
  EXPECT_EQ(std::set<std::string>(core_.KeptCookieStores.begin(), core_.KeptCookieStores.end()), stores);
  EXPECT_TRUE(trace_.HasText("Google Chrome cookies: left whole, the cookie keep list names domains and this cookie "
                             "database cannot be filtered by them"));
  // The browsers' caches are found as before.
  EXPECT_EQ(found_.count(LowerAZ(Full(LOCAL, "Google\\Chrome\\User Data\\Default\\GPUCache\\data_0"))), 1u);
}

// The stand-in runs as "chrome.exe" beside the test and holds a cache file of the first
// profile open, as the running browser does.
TEST_F(ShippedProfileTest, RunningBrowserIsFoundUncheckedAndNamed) {
  const std::string held = Full(LOCAL, "Google\\Chrome\\User Data\\Default\\Cache\\Cache_Data\\data_1");
  const std::string tag = test::ProcessTag();
  const std::string readyName = "tnx-standin-ready-" + tag, endName = "tnx-standin-end-" + tag;
  THandle ready(::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
  THandle end(::CreateEventA(nullptr, TRUE, FALSE, endName.c_str()));
  ASSERT_TRUE(ready.Valid() && end.Valid());
  std::string cmd = "\"" + ProgramFolder() + "chrome.exe\" \"" + held + "\" " + readyName + " " + endName;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << cmd;
  THandle process(pi.hProcess), thread(pi.hThread);
  HANDLE waits[2] = {ready.Get(), process.Get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, 30000), WAIT_OBJECT_0) << "the stand-in did not start";

  Scan();
  ::SetEvent(end.Get());
  EXPECT_EQ(::WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0);

  EXPECT_EQ(core_.RunningPrograms, (TStringList{"chrome.exe"}));
  EXPECT_EQ(std::set<std::string>(core_.RunningEntries.begin(), core_.RunningEntries.end()),
            (std::set<std::string>{"Google Chrome cache", "Google Chrome history", "Google Chrome cookies",
                                   "Google Chrome crash reports"}));
  size_t chrome = 0;
  for (const TPlace& p : places_) {
    if (p.entry.empty()) continue;
    const auto it = found_.find(LowerAZ(p.path));
    ASSERT_NE(it, found_.end()) << p.path;
    const bool isChrome = StartsWith(p.entry, "Google Chrome");
    if (isChrome) ++chrome;
    // Found, so that the report shows what waits; checked only where no program holds it.
    EXPECT_EQ(it->second.checked, !isChrome) << p.path;
  }
  EXPECT_GT(chrome, 0u);
  EXPECT_TRUE(trace_.HasText("Google Chrome cache: its program runs, the objects are left unchecked (close it to clean)"));

  // The report says so beside the row and leaves it unchecked; the other browsers' rows are
  // as they always are.
  TReportSettings settings = TReportSettings::From(core_.Init.Options);
  settings.HeldEntries = core_.RunningEntries;
  TReport report;
  report.Build(FoundObjects.Items(), settings);
  std::map<std::string, bool> rows;
  for (const TReportRow& row : report.Rows) rows[row.Display] = row.Checked;
  EXPECT_EQ(rows.count("Google Chrome cache (close it to clean)"), 1u);
  EXPECT_FALSE(rows["Google Chrome cache (close it to clean)"]);
  EXPECT_EQ(rows.count("Google Chrome cache"), 0u);
  EXPECT_TRUE(rows["Microsoft Edge cache"]);
}

// Internet Explorer 10 and 11 keep their cookies in INetCookies (random names, a Low\ folder
// for protected mode) and their cache in INetCache\IE\ and INetCache\Low\IE\: the built-in
// categories find them there as in the older folders, a cookie by its content.
TEST_F(ShippedProfileTest, LaterInternetExplorerFoldersAreFoundByTheBuiltInCategories) {
  const std::string later = IncludeTrailingBackslash(folders_[LOCAL]) + "Microsoft\\Windows\\";
  const std::string tracking = "id\nabc\ndoubleclick.net/\n1024\n1\n2\n3\n4\n*\n";
  const std::string ordinary = "session\nxyz\nbank.example/\n1024\n1\n2\n3\n4\n*\n";
  const struct {
    const char* path;
    const std::string* content;
    int32_t category;  // 0: never found
  } cases[] = {
      {"INetCookies\\7QK2ZP1M.txt", &tracking, CAT_COOKIES},
      {"INetCookies\\Low\\R4T6Y8U0.txt", &tracking, CAT_COOKIES},
      {"INetCookies\\B3N5M7K9.txt", &ordinary, 0},  // not a tracking cookie: the default keeps it
      {"INetCache\\IE\\Q1W2E3R4\\logo[1].png", nullptr, CAT_IECACHE},
      {"INetCache\\Low\\IE\\Z9X8C7V6\\app[2].js", nullptr, CAT_IECACHE},
  };
  std::vector<std::string> madeFolders;
  for (const auto& c : cases) {
    const std::string path = later + c.path;
    for (size_t i = later.size(); (i = path.find('\\', i + 1)) != std::string::npos;)
      if (::CreateDirectoryW(WidePath(path.substr(0, i)).c_str(), nullptr)) madeFolders.push_back(path.substr(0, i));
    test::WriteAll(path, c.content ? *c.content : std::string("cached"));
  }
  Scan();
  for (const auto& c : cases) {
    const std::string path = later + c.path;
    int32_t type = 0;
    for (const TFileRec* r : FoundObjects)
      if (r && SameTextAZ(r->Path, path)) type = r->Type;
    EXPECT_EQ(type, c.category) << c.path;
    ::DeleteFileW(WidePath(path).c_str());
  }
  for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::RemoveDirectoryW(WidePath(*it).c_str());
}

}  // namespace
}  // namespace tnx
