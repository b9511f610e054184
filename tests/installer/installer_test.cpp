// The release installed for real, in a Wine prefix of its own: silent installs into the default
// folder and into one given with /D=, the files, shortcuts and installed-programs entry they
// leave, a scan from the installed folder, an install over the older version, a running cleaner
// that closes or does not, and uninstalls that leave the machine as it was but for the user's
// own data (and not even that with /REMOVEDATA).
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "uInstallSupport.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"
#include "uUnicode.h"

using namespace tnx;
using namespace tnx::test;

namespace {

const char kProduct[] = "Tarnix Pro";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarnixPro";
// The console's event source; HKLM\SYSTEM has one view for 32- and 64-bit programs.
const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarnix Pro";
// Where the scheduler keeps the automatic clean's task: the system's own System32, which a 32-bit
// program of a 64-bit system reaches as Sysnative.
std::string TaskFolder() {
  return DirectoryExists("C:\\windows\\sysnative") ? "C:\\windows\\sysnative\\tasks\\Tarnix Pro"
                                                    : "C:\\windows\\system32\\tasks\\Tarnix Pro";
}
// The MSI package's settings of its installation.
const char kManagedKey[] = "Software\\Tarnix Pro";
const char kPendingKey[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kCustomFolder[] = "C:\\Apps\\Tarnix Test";
const DWORD kRunTimeoutMs = 180000;

// What the release holds today; the windowed cleaner and the updater join when they ship.
const char* const kCoreFiles[] = {"tarnixc.exe",         "misc.dll",          "lng.dll",
                                  "tnxres.dll",          "delete.bin",        "LICENSE.txt",
                                  "README.txt",          "defines\\cookies.def", "defines\\extensions.def",
                                  "defines\\windows.def", "defines\\applications.script", "defines\\programs.def",
                                  "languages\\english.lng",
                                  "languages\\dutch.lng", "languages\\italian.lng", "languages\\portbr.lng",
                                  "languages\\spanish.lng"};

// The release folders; the install prefix shows the build tree as R:.
std::string Env(const char* name, const char* otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
}

struct TRelease {
  std::string Folder;   // the release build folder as drive R: shows it
  std::string Version;  // the product version its binaries carry
  std::string Setup() const { return Folder + "\\setup.exe"; }
  std::string Msi() const { return Folder + "\\tarnix.msi"; }
  std::string Dist() const { return Folder + "\\dist"; }
};

TRelease Current() { return {Env("TNX_RELEASE", "R:\\release"), TNX_PRODUCT_VERSION}; }

// The installer's pictures as the release build drew them (resources/ of the release tree).
std::string ProductIcon() { return Current().Folder + "\\resources\\icon\\tarnix.ico"; }
std::string WelcomePicture() { return Current().Folder + "\\resources\\setup\\welcome.bmp"; }

// The images of an icon file, each as its bytes.
std::multiset<std::string> IconFileImages(const std::string& path) {
  std::multiset<std::string> out;
  const std::string ico = ReadAll(path);
  if (ico.size() < 6) return out;
  const size_t count = static_cast<unsigned char>(ico[4]) | (static_cast<unsigned char>(ico[5]) << 8);
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
    DWORD size = 0, offset = 0;
    memcpy(&size, ico.data() + 6 + 16 * i + 8, 4);
    memcpy(&offset, ico.data() + 6 + 16 * i + 12, 4);
    if (offset + static_cast<uint64_t>(size) <= ico.size()) out.insert(ico.substr(offset, size));
  }
  return out;
}

BOOL CALLBACK FirstResourceName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<LPWSTR*>(found) = IS_INTRESOURCE(name) ? name : _wcsdup(name);
  return FALSE;
}

// The images of a program's first icon group (the one Explorer and the title bar show): RT_GROUP_ICON
// (14), whose entries name their RT_ICON (3) images.
std::multiset<std::string> ProgramIconImages(const std::string& exe) {
  std::multiset<std::string> out;
  HMODULE m = ::LoadLibraryExW(WidePath(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return out;
  LPWSTR group = nullptr;
  ::EnumResourceNamesW(m, MAKEINTRESOURCEW(14), FirstResourceName, reinterpret_cast<LONG_PTR>(&group));
  HRSRC res = group ? ::FindResourceW(m, group, MAKEINTRESOURCEW(14)) : nullptr;
  const BYTE* dir = res ? static_cast<const BYTE*>(::LockResource(::LoadResource(m, res))) : nullptr;
  const DWORD dirSize = res ? ::SizeofResource(m, res) : 0;
  if (dir && dirSize >= 6) {
    const WORD count = static_cast<WORD>(dir[4] | (dir[5] << 8));
    // Entries of 14 bytes: the image's size and format, then the id of its RT_ICON.
    for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= dirSize; ++i) {
      const BYTE* e = dir + 6 + 14 * i;
      const WORD id = static_cast<WORD>(e[12] | (e[13] << 8));
      HRSRC img = ::FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
      if (!img) continue;
      const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(m, img)));
      if (bytes) out.insert(std::string(bytes, ::SizeofResource(m, img)));
    }
  }
  if (group && !IS_INTRESOURCE(group)) free(group);
  ::FreeLibrary(m);
  return out;
}

// The mean colour of a bitmap's pixels, as 0xRRGGBB parts.
struct TMean {
  double r = 0, g = 0, b = 0;
};
TMean MeanOf(HDC dc, HBITMAP bitmap, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<RGBQUAD> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  TMean m;
  if (w <= 0 || h <= 0 || !::GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS)) return m;
  for (const RGBQUAD& q : px) {
    m.r += q.rgbRed;
    m.g += q.rgbGreen;
    m.b += q.rgbBlue;
  }
  m.r /= static_cast<double>(px.size());
  m.g /= static_cast<double>(px.size());
  m.b /= static_cast<double>(px.size());
  return m;
}

// The largest picture control of a wizard's pages: the welcome or finish page's side picture.
BOOL CALLBACK LargestPicture(HWND child, LPARAM found) {
  wchar_t cls[32] = L"";
  ::GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Static") != 0 || !::IsWindowVisible(child) ||
      (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
    return TRUE;
  HWND& best = *reinterpret_cast<HWND*>(found);
  RECT a{}, b{};
  ::GetWindowRect(child, &a);
  if (best) ::GetWindowRect(best, &b);
  if (!best || (a.right - a.left) * (a.bottom - a.top) > (b.right - b.left) * (b.bottom - b.top)) best = child;
  return TRUE;
}

// The wizard's side picture shows the product's welcome picture (stretched to the control's size
// at this DPI: the mean colour stays), not the packager's.
void ExpectWelcomePicture(HWND wizard, const std::string& page) {
  HWND picture = nullptr;
  ::EnumChildWindows(wizard, LargestPicture, reinterpret_cast<LPARAM>(&picture));
  ASSERT_TRUE(picture) << page << ": no picture on the page";
  // What the screen shows there (another process's window gives nothing through its own DC).
  RECT r{};
  ::GetWindowRect(picture, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP shot = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, shot);
  ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(mem, old);
  const TMean shown = MeanOf(mem, shot, w, h);
  HBITMAP file = static_cast<HBITMAP>(
      ::LoadImageW(nullptr, WidePath(WelcomePicture()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_TRUE(file) << WelcomePicture();
  BITMAP bm{};
  ::GetObjectW(file, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 164);
  EXPECT_EQ(bm.bmHeight, 314);
  const TMean drawn = MeanOf(mem, file, bm.bmWidth, bm.bmHeight);
  ::DeleteObject(file);
  ::DeleteObject(shot);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  EXPECT_GT(w, 100) << page;
  EXPECT_NEAR(shown.r, drawn.r, 12.0) << page;
  EXPECT_NEAR(shown.g, drawn.g, 12.0) << page;
  EXPECT_NEAR(shown.b, drawn.b, 12.0) << page;
}
TRelease Previous() { return {Env("TNX_RELEASE_PREVIOUS", "R:\\release-previous"), TNX_PREVIOUS_VERSION}; }

bool IsBinary(const std::string& name) {
  const std::string n = LowerAZ(name);
  for (const char* ext : {".exe", ".dll", ".bin"})
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ext) == 0) return true;
  return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Wine's display driver writes the date and time of its start into the display adapter's keys
// whenever a program opens a window (a run that passes midnight sees the date change); its task
// scheduler service makes itself start with the system once a program has used it; its console
// host stores the user's console defaults the first time a console program runs. Nothing of this
// system's writes those.
std::vector<std::string> WithoutWineStamps(std::vector<std::string> lines) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& l) {
                               if (l.rfind("HKLM\\System\\", 0) == 0 &&
                                   (l.find(" \"DriverDateData\"=") != std::string::npos ||
                                    l.find(" \"DriverDate\"=") != std::string::npos))
                                 return true;
                               if (l.find("\\\\Services\\\\Schedule \"Start\"=") != std::string::npos) return true;
                               const size_t console = l.find("\\\\Console");
                               return l.rfind("HKU\\", 0) == 0 && console != std::string::npos &&
                                      (console + 9 == l.size() || l[console + 9] == ' ');
                             }),
              lines.end());
  return lines;
}

// Sets a file's last write (and access) time to that many days ago.
void Age(const std::string& path, int days) {
  THandle f(::CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  t.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10000000ULL;
  ft.dwLowDateTime = t.LowPart;
  ft.dwHighDateTime = t.HighPart;
  ASSERT_TRUE(::SetFileTime(f.Get(), nullptr, &ft, &ft));
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

  void SetUp() override {
    for (const TRelease& r : {Current(), Previous()})
      ASSERT_TRUE(FileExists(r.Setup())) << r.Setup()
                                         << " is missing: build the releases first (sh scripts/release.sh and "
                                            "sh scripts/release.sh --previous; the test command does both)";
    RemoveLeftovers();
    // The folder that the custom install goes into exists, as a deployment's tools folder would.
    ::CreateDirectoryW(L"C:\\Apps", nullptr);
    filesBefore_ = ListFiles("C:\\");
    registryBefore_ = ListRegistry();
  }

  void TearDown() override {
    standIn_.Kill();
    RemoveLeftovers();
  }

  static std::string DefaultFolder() { return ProgramFilesFolder() + "\\" + kProduct; }
  static std::string StartMenu() { return CommonProgramsFolder() + "\\" + kProduct; }
  static std::string JunkFolder() { return TempFolder() + "tnx-install-junk"; }

  // Whatever a run that failed half-way may have left: the test starts from a clean machine.
  static void RemoveLeftovers() {
    for (const std::string& f : {DefaultFolder(), std::string(kCustomFolder), StartMenu(), JunkFolder()})
      RemoveTree(f);
    ::RemoveDirectoryW(L"C:\\Apps");
    ::DeleteFileW(WidePath(TempFolder() + "tnx-scan.json").c_str());
    DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kEventSourceKey, KEY_WOW64_64KEY);
    RemoveTree(TaskFolder());
    ForgetUninstallerTempCopies();
  }

  // An uninstaller that runs from the install folder hands over to a copy of itself in the temp
  // folder, which Windows deletes at the next start (a pending rename of the session manager).
  // The tests do what that start would do.
  static void ForgetUninstallerTempCopies() {
    for (const std::string& n : NamesIn(TempFolder()))
      if (n.rfind("~nsu", 0) == 0 && n.size() > 4 && LowerAZ(n).find(".tmp") != std::string::npos)
        RemoveTree(TempFolder() + n);
    TRegKey k;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(kPendingKey).c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                        k.Put()) == ERROR_SUCCESS)
      ::RegDeleteValueW(k.Get(), L"PendingFileRenameOperations");
  }

  static TRunResult RunSetup(const TRelease& r, const std::string& args) {
    return RunTree(Quoted(r.Setup()) + " " + args, kRunTimeoutMs);
  }

  static TRunResult RunUninstall(const std::string& folder, const std::string& args) {
    TRunResult r = RunTree(Quoted(folder + "\\uninstall.exe") + " " + args, kRunTimeoutMs);
    return r;
  }

  static void ExpectRan(const TRunResult& r, const std::string& what) {
    ASSERT_TRUE(r.Started) << what;
    ASSERT_TRUE(r.Ended) << what << " did not end";
    ASSERT_EQ(r.Code, 0u) << what;
  }

  // The folder holds exactly the release's files, byte for byte, and the uninstaller; every
  // program file carries the release's version; the shortcuts and the installed-programs entry
  // point into the folder.
  void ExpectInstalled(const std::string& folder, const TRelease& r) {
    const std::set<std::string> dist = FilesBelow(r.Dist());
    for (const char* f : kCoreFiles) EXPECT_TRUE(dist.count(f)) << "the release lacks " << f;
    std::set<std::string> expected = dist;
    expected.insert("uninstall.exe");
    std::set<std::string> installed = FilesBelow(folder);
    for (const char* userFile : {"tarnix.ini", "tarnix.xml"}) installed.erase(userFile);
    for (auto it = installed.begin(); it != installed.end();)
      it = (it->rfind("traces\\", 0) == 0 || it->rfind("saves\\", 0) == 0 || it->rfind("updates\\", 0) == 0)
               ? installed.erase(it)
               : std::next(it);
    EXPECT_EQ(installed, expected);
    for (const std::string& f : dist) {
      EXPECT_EQ(ReadAll(folder + "\\" + f), ReadAll(r.Dist() + "\\" + f)) << f << " differs from the release";
      if (IsBinary(f)) {
        EXPECT_EQ(FileVersionOf(folder + "\\" + f), r.Version) << f;
      }
    }
    EXPECT_EQ(FileVersionOf(folder + "\\uninstall.exe"), r.Version);

    const bool hasCleaner = dist.count("tarnix.exe") > 0;
    std::string target, args;
    ASSERT_TRUE(ReadShortcut(StartMenu() + "\\" + kProduct + ".lnk", target, args));
    if (hasCleaner) {
      EXPECT_TRUE(SameTextAZ(target, folder + "\\tarnix.exe")) << target;
    } else {
      // Until the window ships, the entry opens a console with a scan.
      EXPECT_NE(LowerAZ(target).find("cmd.exe"), std::string::npos) << target;
      EXPECT_NE(LowerAZ(args).find(LowerAZ(folder + "\\tarnixc.exe")), std::string::npos) << args;
    }
    ASSERT_TRUE(ReadShortcut(StartMenu() + "\\Uninstall " + kProduct + ".lnk", target, args));
    EXPECT_TRUE(SameTextAZ(target, folder + "\\uninstall.exe")) << target;

    // The entry of a 32-bit program lives in the 32-bit view; nothing in the 64-bit one.
    std::string s;
    DWORD d = 0;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", KEY_WOW64_32KEY, s));
    EXPECT_EQ(s, kProduct);
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", KEY_WOW64_32KEY, s));
    EXPECT_EQ(s, r.Version);
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "Publisher", KEY_WOW64_32KEY, s));
    EXPECT_EQ(s, "Tarnix Software");
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation", KEY_WOW64_32KEY, s));
    EXPECT_TRUE(SameTextAZ(s, folder)) << s;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", KEY_WOW64_32KEY, s));
    EXPECT_TRUE(SameTextAZ(s, Quoted(folder + "\\uninstall.exe"))) << s;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString", KEY_WOW64_32KEY, s));
    EXPECT_TRUE(SameTextAZ(s, Quoted(folder + "\\uninstall.exe") + " /S")) << s;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon", KEY_WOW64_32KEY, s));
    EXPECT_TRUE(SameTextAZ(s, folder + (hasCleaner ? "\\tarnix.exe,0" : "\\uninstall.exe,0"))) << s;
    ASSERT_TRUE(ReadRegDword(HKEY_LOCAL_MACHINE, kUninstallKey, "EstimatedSize", KEY_WOW64_32KEY, d));
    uint64_t distBytes = 0;
    for (const std::string& f : dist) distBytes += ReadAll(r.Dist() + "\\" + f).size();
    EXPECT_GE(d, distBytes / 1024) << "EstimatedSize is in KB of the installed folder";
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY));

    // The event source: its texts are tarnixc.exe's message table.
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kEventSourceKey, "EventMessageFile", KEY_WOW64_64KEY, s));
    EXPECT_TRUE(SameTextAZ(s, folder + "\\tarnixc.exe")) << s;
    ASSERT_TRUE(ReadRegDword(HKEY_LOCAL_MACHINE, kEventSourceKey, "TypesSupported", KEY_WOW64_64KEY, d));
    EXPECT_EQ(d, 7u) << "information, warning and error";
  }

  // The automatic clean set from the installed folder: the uninstall must take its task away.
  void SetSchedule(const std::string& folder) {
    ExpectRan(RunTree(Quoted(folder + "\\tarnixc.exe") + " schedule set daily 03:00", kRunTimeoutMs),
              "tarnixc schedule set");
    EXPECT_TRUE(DirectoryExists(TaskFolder())) << "the scheduler keeps the task in " << TaskFolder();
  }

  // tarnixc from the installed folder, with the default options (the console writes none), finds junk seeded
  // in the user's temp folder; the scan leaves a trace in the folder.
  void ExpectScanFindsSeededJunk(const std::string& folder) {
    ASSERT_TRUE(::CreateDirectoryW(WidePath(JunkFolder()).c_str(), nullptr));
    const std::string junk = JunkFolder() + "\\old-download.tmp";
    WriteAll(junk, std::string(4096, 'j'));
    Age(junk, 40);
    const std::string json = TempFolder() + "tnx-scan.json";
    ExpectRan(RunTree(Quoted(folder + "\\tarnixc.exe") + " scan --json " + Quoted(json), kRunTimeoutMs),
              "tarnixc scan");
    std::string escaped;
    for (char c : LowerAZ(junk)) {
      if (c == '\\') escaped += '\\';
      escaped += c;
    }
    EXPECT_NE(ReadAll(json).find("\"path\":\"" + escaped + "\""), std::string::npos) << ReadAll(json);
    // The console makes no options file of its own; the user's options come from the window.
    EXPECT_FALSE(NamesIn(folder + "\\traces").empty());
    RemoveTree(JunkFolder());
    ::DeleteFileW(WidePath(json).c_str());
  }

  // The rest of the program's own data: a saved list and a downloaded update.
  static void AddUserData(const std::string& folder) {
    // The options as the window saves them (the program keeps them whatever their values).
    WriteAll(folder + "\\tarnix.xml",
             "<?xml version=\"1.0\"?>\r\n<application title=\"tarnix pro\" version=\"1.0\"><options><log>"
             "<level>3</level></log></options></application>\r\n");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(folder + "\\saves").c_str(), nullptr));
    WriteAll(folder + "\\saves\\tnxpro_log_2026010112.txt", "saved report\r\n");
    ASSERT_TRUE(::CreateDirectoryW(WidePath(folder + "\\updates").c_str(), nullptr));
    WriteAll(folder + "\\updates\\misc_dll.zip", "downloaded archive");
  }

  // Uninstalls silently and compares the machine with what it was before the install: the only
  // difference allowed is the user's data in the folder, listed in keep (relative to it).
  void UninstallAndCompare(const std::string& folder, const std::string& args, const std::set<std::string>& keep) {
    ExpectListingsSeeTheInstall();
    ExpectRan(RunUninstall(folder, args), "uninstall " + args);
    ExpectMachineAsBefore(folder, keep);
  }

  // The listings see what the install added, so that they can see it go.
  void ExpectListingsSeeTheInstall() {
    const TListing installed = ListRegistry();
    ASSERT_TRUE(std::any_of(installed.begin(), installed.end(), [](const std::string& l) {
      // Key paths as Wine saves them, with doubled backslashes.
      return l.find("Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\TarnixPro "
                    "\"DisplayName\"=") != std::string::npos;
    })) << "the registry listing does not show the installed-programs entry";
    ASSERT_FALSE(Minus(ListFiles("C:\\"), filesBefore_).empty());
  }

  void ExpectMachineAsBefore(const std::string& folder, const std::set<std::string>& keep) {
    ForgetUninstallerTempCopies();
    std::set<std::string> left = FilesBelow(folder);
    EXPECT_EQ(left, keep) << "what the uninstaller leaves in " << folder;

    std::vector<std::string> added = Minus(ListFiles("C:\\"), filesBefore_);
    std::vector<std::string> removed = Minus(filesBefore_, ListFiles("C:\\"));
    // The kept data and the folders that hold it.
    std::set<std::string> allowed;
    if (!keep.empty()) allowed.insert(folder + "\\");
    for (const std::string& f : keep) {
      for (size_t p = f.find('\\'); p != std::string::npos; p = f.find('\\', p + 1))
        allowed.insert(folder + "\\" + f.substr(0, p + 1));
    }
    std::vector<std::string> unexpected;
    for (const std::string& a : added) {
      const std::string path = a.substr(0, a.find('|'));
      bool ok = allowed.count(path) > 0;
      for (const std::string& f : keep) ok = ok || SameTextAZ(path, folder + "\\" + f);
      // Windows Installer's own store, made empty at its first package.
      ok = ok || (windowsInstallerStore_ && SameTextAZ(path, "C:\\windows\\Installer\\"));
      if (!ok) unexpected.push_back(a);
    }
    EXPECT_TRUE(unexpected.empty()) << "left on the disk: " << ::testing::PrintToString(unexpected);
    EXPECT_TRUE(removed.empty()) << "gone from the disk: " << ::testing::PrintToString(removed);
    const TListing registryAfter = ListRegistry();
    std::vector<std::string> leftKeys = WithoutWineStamps(Minus(registryAfter, registryBefore_));
    std::vector<std::string> goneKeys = WithoutWineStamps(Minus(registryBefore_, registryAfter));
    if (windowsInstallerStore_) {
      // Windows Installer keeps its empty bookkeeping keys once it has installed a package. Wine's
      // installer removes a key that a removed value left empty with its empty parents: the
      // prefix's Application log key holds no source of its own (Windows' holds the system's).
      leftKeys.erase(std::remove_if(leftKeys.begin(), leftKeys.end(),
                                    [](const std::string& l) {
                                      return l.find("\\\\Installer\\\\") != std::string::npos && l.find(' ') == std::string::npos;
                                    }),
                     leftKeys.end());
      // The key comes back, empty, with the next event source written below it.
      const std::string application = "HKLM\\System\\\\CurrentControlSet\\\\Services\\\\Eventlog\\\\Application";
      for (std::vector<std::string>* keys : {&leftKeys, &goneKeys})
        keys->erase(std::remove_if(keys->begin(), keys->end(),
                                   [&](const std::string& l) { return SameTextAZ(l, application); }),
                    keys->end());
    }
    EXPECT_EQ(leftKeys, std::vector<std::string>()) << "left in the registry";
    EXPECT_EQ(goneKeys, std::vector<std::string>()) << "gone from the registry";
  }

  // Starts the stand-in for a cleaner as the folder's tarnix.exe and waits until it is ready.
  void StartCleaner(const std::string& folder, bool stays) {
    ASSERT_TRUE(::CopyFileW(WidePath(ProgramFolder() + "standin_cleaner.exe").c_str(),
                            WidePath(folder + "\\tarnix.exe").c_str(), FALSE));
    THandle ready(::CreateEventW(nullptr, TRUE, FALSE, L"TnxStandInReady"));
    ASSERT_TRUE(standIn_.Start(Quoted(folder + "\\tarnix.exe") + " TnxStandInReady" + (stays ? " --stay" : "")));
    ASSERT_EQ(::WaitForSingleObject(ready.Get(), 30000), WAIT_OBJECT_0) << "the stand-in did not start";
  }

  // The stand-in is no file of this release unless the release ships the windowed cleaner.
  void RemoveCleanerStandIn(const std::string& folder) {
    if (!FileExists(Current().Dist() + "\\tarnix.exe")) ::DeleteFileW(WidePath(folder + "\\tarnix.exe").c_str());
  }

  // Saves a picture of a window for a person to look at: build/bin/tests/installer_test/*.png.
  static void Shot(HWND window, const std::string& name) {
    EXPECT_TRUE(SaveWindowPng(window, ProgramFolder() + name + ".png")) << name;
  }

  TListing filesBefore_, registryBefore_;
  bool windowsInstallerStore_ = false;  // the case installs a package
  TChild standIn_;
};

TEST_F(InstallTest, SilentInstallIntoTheDefaultFolderAndUninstallKeepingTheUserData) {
  ExpectRan(RunSetup(Current(), "/S"), "setup /S");
  const std::string folder = DefaultFolder();
  ASSERT_TRUE(DirectoryExists(folder)) << folder;
  ExpectInstalled(folder, Current());
  // setup.exe and the uninstaller it wrote wear the product's icon, every size of it.
  const std::multiset<std::string> icon = IconFileImages(ProductIcon());
  ASSERT_GE(icon.size(), 5u) << ProductIcon();
  EXPECT_TRUE(ProgramIconImages(Current().Setup()) == icon) << "setup.exe's icon";
  EXPECT_TRUE(ProgramIconImages(folder + "\\uninstall.exe") == icon) << "the uninstaller's icon";
  // A first install leaves the cleaner the language of setup (English here) for its first start.
  EXPECT_NE(ReadAll(folder + "\\tarnix.ini").find("filename=english.lng"), std::string::npos);
  ExpectScanFindsSeededJunk(folder);
  AddUserData(folder);
  std::set<std::string> keep;
  for (const std::string& f : FilesBelow(folder))
    if (f == "tarnix.xml" || f.rfind("traces\\", 0) == 0 || f.rfind("saves\\", 0) == 0 || f.rfind("updates\\", 0) == 0)
      keep.insert(f);
  ASSERT_GE(keep.size(), 4u);
  SetSchedule(folder);
  UninstallAndCompare(folder, "/S", keep);
}

TEST_F(InstallTest, SilentInstallIntoAFolderGivenWithDAndUninstallRemovingTheData) {
  // /D= comes last and unquoted, also with a blank in the folder.
  ExpectRan(RunSetup(Current(), std::string("/S /D=") + kCustomFolder), "setup /S /D=");
  EXPECT_FALSE(DirectoryExists(DefaultFolder()));
  ExpectInstalled(kCustomFolder, Current());
  ExpectScanFindsSeededJunk(kCustomFolder);
  AddUserData(kCustomFolder);
  UninstallAndCompare(kCustomFolder, "/S /REMOVEDATA", {});
}

TEST_F(InstallTest, NewerVersionOverAnOlderOneReplacesTheProgramsAndKeepsTheUserData) {
  ExpectRan(RunSetup(Previous(), "/S"), "setup of the older version");
  const std::string folder = DefaultFolder();
  ExpectInstalled(folder, Previous());
  ExpectScanFindsSeededJunk(folder);
  AddUserData(folder);
  // The user's own options, as the window would have saved them.
  const std::string options = ReadAll(folder + "\\tarnix.xml");
  ASSERT_NE(options, MISSING_FILE);
  const std::set<std::string> before = FilesBelow(folder);

  ExpectRan(RunSetup(Current(), "/S"), "setup of the newer version");
  ExpectInstalled(folder, Current());
  EXPECT_EQ(ReadAll(folder + "\\tarnix.xml"), options);
  EXPECT_EQ(ReadAll(folder + "\\saves\\tnxpro_log_2026010112.txt"), "saved report\r\n");
  EXPECT_EQ(ReadAll(folder + "\\updates\\misc_dll.zip"), "downloaded archive");
  for (const std::string& f : before) {
    if (f.rfind("traces\\", 0) == 0) {
      EXPECT_TRUE(FileExists(folder + "\\" + f)) << f;
    }
  }
  UninstallAndCompare(folder, "/S /REMOVEDATA", {});
}

TEST_F(InstallTest, ARunningCleanerIsAskedToCloseAndTheInstallGoesOn) {
  ExpectRan(RunSetup(Previous(), "/S"), "setup of the older version");
  const std::string folder = DefaultFolder();
  StartCleaner(folder, false);
  ExpectRan(RunSetup(Current(), "/S"), "setup while the cleaner runs");
  EXPECT_TRUE(standIn_.WaitEnded(0)) << "the cleaner was not closed before the files were replaced";
  RemoveCleanerStandIn(folder);
  ExpectInstalled(folder, Current());
  UninstallAndCompare(folder, "/S /REMOVEDATA", {});
}

TEST_F(InstallTest, ACleanerThatDoesNotCloseStopsTheInstallBeforeAnyFileIsReplaced) {
  ExpectRan(RunSetup(Previous(), "/S"), "setup of the older version");
  const std::string folder = DefaultFolder();
  StartCleaner(folder, true);
  const TRunResult r = RunSetup(Current(), "/S");
  ASSERT_TRUE(r.Ended);
  EXPECT_NE(r.Code, 0u) << "a failed install must not report success";
  EXPECT_FALSE(standIn_.WaitEnded(0));
  EXPECT_EQ(FileVersionOf(folder + "\\tarnixc.exe"), Previous().Version);
  std::string version;
  ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", KEY_WOW64_32KEY, version));
  EXPECT_EQ(version, Previous().Version);
  standIn_.Kill();
  RemoveCleanerStandIn(folder);
  UninstallAndCompare(folder, "/S /REMOVEDATA", {});
}

// Setup and the uninstaller driven through their pages as a person would, in Dutch: the language
// chosen in setup is the cleaner's first language and the uninstaller's, and the uninstaller's
// question about the user's data removes it when answered yes.
TEST_F(InstallTest, InteractiveSetupAndUninstallInTheLanguageChosen) {
  const DWORD kWait = 60000;
  TJobRun setup;
  ASSERT_TRUE(setup.Start(Quoted(Current().Setup())));
  HWND language = WaitForTopWindow("Installer Language", kWait);
  ASSERT_TRUE(language) << "no language choice";
  HWND combo = ::FindWindowExW(language, nullptr, L"ComboBox", nullptr);
  ASSERT_TRUE(combo);
  const LRESULT dutch = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(L"Nederlands"));
  ASSERT_NE(dutch, CB_ERR) << "the five languages of the program are offered";
  for (const wchar_t* other : {L"English", L"Italiano", L"Português Brasileiro", L"Español"})
    EXPECT_NE(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(other)),
              CB_ERR)
        << Narrow(other);
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(dutch), 0);
  Shot(language, "setup-0-language");
  ClickButton(language, IDOK);

  HWND wizard = WaitForTopWindow("Tarnix Pro-installatie", kWait);
  ASSERT_TRUE(wizard) << "no setup window in Dutch";
  const struct {
    const char* Button;  // the text of the page's forward button, which tells the page
    const char* Shot;
  } pages[] = {{"&Volgende >", "setup-1-welcome"},
               {"&Akkoord", "setup-2-licence"},
               {"&Installeren", "setup-3-folder"},
               {"&Voltooien", "setup-4-finished"}};
  for (const auto& page : pages) {
    ASSERT_TRUE(WaitForButtonText(wizard, IDOK, page.Button, kWait)) << page.Shot;
    Shot(wizard, page.Shot);
    if (page.Button == pages[0].Button || page.Button == pages[3].Button) ExpectWelcomePicture(wizard, page.Shot);
    ClickButton(wizard, IDOK);
  }
  // The finish page's run box is checked: Finish starts the installed cleaner, which is closed
  // again as a person would close it.
  HWND cleaner = WaitForTopWindow("Tarnix Pro", kWait);
  ASSERT_TRUE(cleaner) << "the finish page did not start the cleaner";
  // Shown is not yet painted: once its loop answers, the paint asked for is done before the next answer.
  DWORD_PTR answered = 0;
  ::SendMessageTimeoutW(cleaner, WM_NULL, 0, 0, SMTO_BLOCK, kWait, &answered);
  ::RedrawWindow(cleaner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::SendMessageTimeoutW(cleaner, WM_NULL, 0, 0, SMTO_BLOCK, kWait, &answered);
  Shot(cleaner, "setup-5-cleaner-started");
  ::PostMessageW(cleaner, WM_CLOSE, 0, 0);
  DWORD code = 0;
  ASSERT_TRUE(setup.WaitAllEnded(kWait, code));
  EXPECT_EQ(code, 0u);
  const std::string folder = DefaultFolder();
  ExpectInstalled(folder, Current());
  // The cleaner's first start took the language setup left in "tarnix.ini" (once) into its options.
  EXPECT_FALSE(FileExists(folder + "\\tarnix.ini")) << ReadAll(folder + "\\tarnix.ini");
  EXPECT_NE(ReadAll(folder + "\\tarnix.xml").find("<lngfile>dutch.lng</lngfile>"), std::string::npos)
      << ReadAll(folder + "\\tarnix.xml");
  ExpectScanFindsSeededJunk(folder);
  AddUserData(folder);
  ExpectListingsSeeTheInstall();

  TJobRun uninstall;
  ASSERT_TRUE(uninstall.Start(Quoted(folder + "\\uninstall.exe")));
  HWND unwizard = WaitForTopWindow("Tarnix Pro-deïnstallatie", kWait);
  ASSERT_TRUE(unwizard) << "no uninstaller window in the language of setup: " << VisibleWindowCaptions();
  ASSERT_TRUE(WaitForButtonText(unwizard, IDOK, "&Verwijderen", kWait));
  Shot(unwizard, "uninstall-1-confirm");
  ClickButton(unwizard, IDOK);
  HWND question = WaitForMessageBox("Ook uw instellingen", kWait);
  ASSERT_TRUE(question) << "no question about the user's data";
  Shot(question, "uninstall-2-remove-data");
  ClickButton(question, IDYES);
  // The finish page, with the product's picture.
  ASSERT_TRUE(WaitForButtonText(unwizard, IDOK, "&Voltooien", kWait));
  Shot(unwizard, "uninstall-3-finished");
  ExpectWelcomePicture(unwizard, "uninstall-3-finished");
  ClickButton(unwizard, IDOK);
  ASSERT_TRUE(uninstall.WaitAllEnded(kWait, code));
  EXPECT_EQ(code, 0u);
  ExpectMachineAsBefore(folder, {});
}


// ---- The MSI package ----

// msiexec with the package of a release, silently.
TRunResult RunMsi(const std::string& action, const TRelease& r, const std::string& properties = std::string()) {
  return RunTree("msiexec " + action + " " + Quoted(r.Msi()) + " /qn" + (properties.empty() ? "" : " " + properties),
                 kRunTimeoutMs);
}

// The installed-programs entries named Tarnix Pro, in the 32-bit view: their key names.
std::vector<std::string> ProductEntries() {
  std::vector<std::string> out;
  TRegKey k;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_READ | KEY_WOW64_32KEY, k.Put()) != ERROR_SUCCESS)
    return out;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD len = 256;
    if (::RegEnumKeyExW(k.Get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::string display;
    const std::string key = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + Narrow(name);
    if (ReadRegString(HKEY_LOCAL_MACHINE, key, "DisplayName", KEY_WOW64_32KEY, display) && display == kProduct)
      out.push_back(Narrow(name));
  }
  return out;
}

class MsiTest : public InstallTest {
 protected:
  void SetUp() override {
    for (const TRelease& r : {Current(), Previous()})
      ASSERT_TRUE(FileExists(r.Msi())) << r.Msi() << " is missing: build the releases first";
    windowsInstallerStore_ = true;
    InstallTest::SetUp();
  }
  void TearDown() override {
    // A package left installed by a failed case goes the way it came.
    for (const TRelease& r : {Current(), Previous()}) RunMsi("/x", r);
    InstallTest::TearDown();
    DeleteRegTree(HKEY_LOCAL_MACHINE, kManagedKey, KEY_WOW64_32KEY);
  }

  // The folder holds exactly the release's files, byte for byte; one entry, the shortcuts for all
  // users, the event source and the managed install's settings.
  void ExpectMsiInstalled(const std::string& folder, const TRelease& r) {
    const std::set<std::string> dist = FilesBelow(r.Dist());
    std::set<std::string> installed = FilesBelow(folder);
    for (auto it = installed.begin(); it != installed.end();)
      it = (*it == "tarnix.ini" || *it == "tarnix.xml" || it->rfind("traces\\", 0) == 0 || it->rfind("saves\\", 0) == 0 ||
            it->rfind("updates\\", 0) == 0)
               ? installed.erase(it)
               : std::next(it);
    EXPECT_EQ(installed, dist);
    for (const std::string& f : dist) {
      EXPECT_EQ(ReadAll(folder + "\\" + f), ReadAll(r.Dist() + "\\" + f)) << f << " differs from the release";
      if (IsBinary(f)) {
        EXPECT_EQ(FileVersionOf(folder + "\\" + f), r.Version) << f;
      }
    }
    EXPECT_EQ(ProductEntries().size(), 1u) << ::testing::PrintToString(ProductEntries());
    std::string target, args;
    ASSERT_TRUE(ReadShortcut(StartMenu() + "\\" + kProduct + ".lnk", target, args)) << StartMenu();
    EXPECT_TRUE(SameTextAZ(target, folder + "\\tarnix.exe")) << target;
    ASSERT_TRUE(ReadShortcut(StartMenu() + "\\Uninstall " + kProduct + ".lnk", target, args));
    EXPECT_NE(LowerAZ(target).find("msiexec.exe"), std::string::npos) << target;
    EXPECT_EQ(args.rfind("/x {", 0), 0u) << args;
    std::string s;
    DWORD d = 0;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kEventSourceKey, "EventMessageFile", KEY_WOW64_64KEY, s));
    EXPECT_TRUE(SameTextAZ(s, folder + "\\tarnixc.exe")) << s;
    ASSERT_TRUE(ReadRegDword(HKEY_LOCAL_MACHINE, kEventSourceKey, "TypesSupported", KEY_WOW64_64KEY, d));
    EXPECT_EQ(d, 7u);
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kManagedKey, "InstalledBy", KEY_WOW64_32KEY, s));
    EXPECT_EQ(s, "msi");
    ASSERT_TRUE(ReadRegDword(HKEY_LOCAL_MACHINE, kManagedKey, "SelfUpdate", KEY_WOW64_32KEY, d));
    EXPECT_EQ(d, 0u) << "the program's own updates are off";
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, kManagedKey, "UninstallCommand", KEY_WOW64_32KEY, s));
    EXPECT_EQ(s.rfind("msiexec /x {", 0), 0u) << s;
  }

  void MsiUninstallAndCompare(const TRelease& r, const std::string& folder, const std::string& properties,
                              const std::set<std::string>& keep) {
    ExpectRan(RunMsi("/x", r, properties), "msiexec /x " + properties);
    ExpectMachineAsBefore(folder, keep);
  }

  static std::set<std::string> UserData(const std::string& folder) {
    std::set<std::string> keep;
    for (const std::string& f : FilesBelow(folder))
      if (f == "tarnix.xml" || f.rfind("traces\\", 0) == 0 || f.rfind("saves\\", 0) == 0 || f.rfind("updates\\", 0) == 0)
        keep.insert(f);
    return keep;
  }
};

TEST_F(MsiTest, SilentInstallScanAndUninstallKeepingTheUserData) {
  ExpectRan(RunMsi("/i", Current()), "msiexec /i");
  const std::string folder = DefaultFolder();
  ExpectMsiInstalled(folder, Current());
  EXPECT_FALSE(FileExists(folder + "\\tarnix.ini")) << "no language named: the window takes the user's";
  ExpectScanFindsSeededJunk(folder);
  AddUserData(folder);
  const std::set<std::string> keep = UserData(folder);
  ASSERT_GE(keep.size(), 4u);
  SetSchedule(folder);
  MsiUninstallAndCompare(Current(), folder, "", keep);
}

TEST_F(MsiTest, IntoAFolderWithALanguageAndUninstallRemovingTheData) {
  ExpectRan(RunMsi("/i", Current(), std::string("INSTALLDIR=") + Quoted(std::string(kCustomFolder) + "\\") + " LANGUAGE=dutch"),
            "msiexec /i INSTALLDIR LANGUAGE");
  ExpectMsiInstalled(kCustomFolder, Current());
  EXPECT_NE(ReadAll(std::string(kCustomFolder) + "\\tarnix.ini").find("filename=dutch.lng"), std::string::npos);
  ExpectScanFindsSeededJunk(kCustomFolder);
  AddUserData(kCustomFolder);
  MsiUninstallAndCompare(Current(), kCustomFolder, "REMOVEDATA=1", {});
}

TEST_F(MsiTest, AnUpgradeFromThePreviousPackageKeepsTheOptionsByteForByte) {
  ExpectRan(RunMsi("/i", Previous()), "msiexec /i previous");
  const std::string folder = DefaultFolder();
  ExpectMsiInstalled(folder, Previous());
  AddUserData(folder);
  const std::string options = ReadAll(folder + "\\tarnix.xml");
  ExpectRan(RunMsi("/i", Current()), "msiexec /i current");
  ExpectMsiInstalled(folder, Current());
  EXPECT_EQ(ReadAll(folder + "\\tarnix.xml"), options);
  MsiUninstallAndCompare(Current(), folder, "", UserData(folder));
}

TEST_F(MsiTest, AnOlderPackageOverANewerOneIsRefused) {
  ExpectRan(RunMsi("/i", Current()), "msiexec /i current");
  const TRunResult older = RunMsi("/i", Previous());
  ASSERT_TRUE(older.Ended);
  EXPECT_NE(older.Code, 0u) << "a downgrade";
  ExpectMsiInstalled(DefaultFolder(), Current());
  MsiUninstallAndCompare(Current(), DefaultFolder(), "", {});
}

TEST_F(MsiTest, SetupAndThePackageRefuseToInstallOverEachOther) {
  ExpectRan(RunMsi("/i", Current()), "msiexec /i");
  const std::string folder = DefaultFolder();
  const TListing files = ListFiles(folder);
  const TRunResult setup = RunSetup(Current(), "/S");
  ASSERT_TRUE(setup.Ended);
  EXPECT_EQ(setup.Code, 3u) << "setup.exe over the package's installation";
  EXPECT_EQ(ListFiles(folder), files) << "nothing of the folder changed";
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
  MsiUninstallAndCompare(Current(), folder, "", {});

  ExpectRan(RunSetup(Current(), "/S"), "setup /S");
  const TListing bySetup = ListFiles(folder);
  const TRunResult msi = RunMsi("/i", Current());
  ASSERT_TRUE(msi.Ended);
  EXPECT_NE(msi.Code, 0u) << "the package over setup.exe's installation";
  EXPECT_EQ(ListFiles(folder), bySetup);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kManagedKey, KEY_WOW64_32KEY));
  UninstallAndCompare(folder, "/S", {});
}

}  // namespace
