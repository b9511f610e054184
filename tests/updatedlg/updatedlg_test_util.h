// Helpers of the update window tests: a release built here and published with the publishing
// tool's own code, served on loopback to an installation of older files; the machine's update
// settings pointed at that server for the length of a test; the shipped languages' texts; and a
// thread that answers the message boxes the dialog shows while the test's own thread sits in
// their loops.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uHttpTestServer.h"
#include "uLngFile.h"
#include "uPublish.h"
#include "uScreenshot.h"
#include "uSigningKey.h"
#include "uUpdateDefines.h"
#include "uUpdateSettings.h"
#include "uUpdateSign.h"
#include "uUpdateTexts.h"
#include "uWindowTest.h"
#include "update_test_util.h"

namespace tnx::test {

constexpr int ID_TARNIX = 1, ID_DELETE = 2, ID_MISC = 6, ID_COOKIES = 7, ID_DUTCH = 10, ID_ENGLISH = 11;
inline const char* const SITE_PREFIX = "/public/updates/v1_0/";
inline const char* const LANGUAGE_FILES[] = {"dutch.lng", "english.lng", "italian.lng", "portbr.lng", "spanish.lng"};

inline std::string StandIn(int v) { return ProgramFolder() + "fakecleaner_v" + std::to_string(v) + ".exe"; }

// Polls `done` every 10 ms until it holds or the deadline passes; for a thread that has no
// message loop of its own to wait in.
inline bool PollUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG until = ::GetTickCount64() + timeoutMs;
  while (!done()) {
    if (::GetTickCount64() >= until) return false;
    ::Sleep(10);
  }
  return true;
}

// How wide a text is drawn in a font, in pixels.
inline int TextWidth(HFONT font, const std::string& text) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  const std::wstring w = Widen(text);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx;
}

// The texts of a shipped language file, UTF-8, as the main window gives them to the dialog.
class TShippedLanguage {
 public:
  explicit TShippedLanguage(const std::string& file) : file_(file) {
    const std::string bytes = ReadAll(ProgramFolder() + "..\\..\\languages\\" + file);
    EXPECT_EQ(ParseLngFile(bytes, data_), TLngError::None) << file << ": " << bytes.substr(0, 40);
  }
  const std::string& File() const { return file_; }
  std::string Text(const std::string& key) const {
    const std::string* t = FindLngText(data_, key);
    return t ? CodePageToUtf8(*t, 1252) : key;
  }
  TTextLookup Lookup() const {
    return [this](const std::string& key) { return Text(key); };
  }

 private:
  std::string file_;
  TLngFileData data_;
};

// The machine-wide update settings (64-bit view) the programs read, set for one test and
// removed afterwards.
class TUpdateSettingsScope {
 public:
  TUpdateSettingsScope(const std::string& url, const std::string& keyText) {
    Set(UPDATE_URL_VALUE_NAME, url);
    Set(UPDATE_KEY_VALUE_NAME, keyText);
  }
  ~TUpdateSettingsScope() {
    Remove(UPDATE_URL_VALUE_NAME);
    Remove(UPDATE_KEY_VALUE_NAME);
  }
  TUpdateSettingsScope(const TUpdateSettingsScope&) = delete;
  TUpdateSettingsScope& operator=(const TUpdateSettingsScope&) = delete;
  static void Set(const std::string& name, const std::string& value) {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring w = Widen(value);
    ASSERT_EQ(::RegSetValueExW(k.Get(), Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                               static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  static void Remove(const std::string& name) {
    TRegKey k;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                        k.Put()) == ERROR_SUCCESS)
      ::RegDeleteValueW(k.Get(), Widen(name).c_str());
  }
};

// A release of newer files, published once per test program: tarnix.exe, delete.bin and
// misc.dll of the stand-in's version 2, cookies.def 1.3.0, english.lng 2.2.0 with change notes,
// and dutch.lng 1.0.0, the same as installed.
class TUpdateSite {
 public:
  static TUpdateSite& Get() {
    static TUpdateSite site;
    return site;
  }
  const TSigningKey& Key() const { return key_; }
  std::string KeyText() const { return PublicKeyText(key_.Public); }
  const std::string& Published() const { return published_; }
  std::string ReleaseFile(int id) const { return ReadAll(InstalledPath(files_, id)); }
  static std::string NewEnglish() { return "[2.2.0]\r\nnew english\r\n"; }
  static std::string NewCookies() { return "[1.3.0]\r\nnew cookies\r\n"; }
  // The files of the installation the release updates.
  static void Install(const std::string& programFolder) {
    for (const char* sub : {"defines", "languages", "updates"}) MakeDirs(programFolder + sub);
    for (int id : {ID_TARNIX, ID_DELETE, ID_MISC})
      ASSERT_TRUE(::CopyFileW(Widen(StandIn(1)).c_str(), Widen(InstalledPath(programFolder, id)).c_str(), FALSE))
          << InstalledPath(programFolder, id) << " error " << ::GetLastError();
    WriteAll(InstalledPath(programFolder, ID_COOKIES), "[1.2.0]\r\nold cookies\r\n");
    WriteAll(InstalledPath(programFolder, ID_ENGLISH), "[2.1.0]\r\nenglish in place\r\n");
    WriteAll(InstalledPath(programFolder, ID_DUTCH), "[1.0.0]\r\nsame dutch\r\n");
  }

 private:
  TUpdateSite() : scratch_("site_release"), key_(NewKey()) {
    files_ = scratch_ / "files\\";
    published_ = scratch_ / "published\\";
    MakeDirs(files_ + "defines");
    MakeDirs(files_ + "languages");
    for (int id : {ID_TARNIX, ID_DELETE, ID_MISC})
      ::CopyFileW(Widen(StandIn(2)).c_str(), Widen(InstalledPath(files_, id)).c_str(), FALSE);
    WriteAll(InstalledPath(files_, ID_COOKIES), NewCookies());
    WriteAll(InstalledPath(files_, ID_ENGLISH), NewEnglish());
    WriteAll(InstalledPath(files_, ID_DUTCH), "[1.0.0]\r\nsame dutch\r\n");
    WriteAll(files_ + "english_lng.changes", "Fixed the \"Clean\" caption\r\nNew texts, for the options\r\n");
    WriteAll(files_ + "tarnix_exe.changes", "Faster scans\r\n");
    EXPECT_TRUE(Publish({files_, published_, "00C0FFEE"}, key_, [](const std::string&) {}));
  }
  TScratch scratch_;
  TSigningKey key_;
  std::string files_, published_;
};

// A served copy of the published release and the installation it updates, with the machine's
// settings pointing at the server.
class TServedSite {
 public:
  TServedSite()
      : served_("site_served"), pf_("site_pf"), server_(served_.Path(), SITE_PREFIX),
        settings_(server_.BaseUrl(), TUpdateSite::Get().KeyText()) {
    for (const std::string& n : NamesIn(TUpdateSite::Get().Published()))
      EXPECT_TRUE(::CopyFileW(Widen(TUpdateSite::Get().Published() + n).c_str(), Widen(served_ / n).c_str(), FALSE)) << n;
    TUpdateSite::Install(pf_.Path());
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) before_[id] = ReadAll(InstalledPath(pf_.Path(), id));
  }
  THttpTestServer& Server() { return server_; }
  std::string Served(const std::string& name) const { return served_ / name; }
  std::string Route(const std::string& name) const { return std::string(SITE_PREFIX) + name; }
  const std::string& ProgramFolder() const { return pf_.Path(); }
  std::string Updates() const { return pf_ / "updates\\"; }
  std::string Installed(int id) const { return ReadAll(InstalledPath(pf_.Path(), id)); }
  const std::string& Before(int id) const { return before_[id]; }
  // The installed files as they are now become the ones ChangedFiles compares with.
  void Snapshot() {
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) before_[id] = ReadAll(InstalledPath(pf_.Path(), id));
  }
  // Which installed files differ from what was installed at the start.
  std::vector<std::string> ChangedFiles() const {
    std::vector<std::string> changed;
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id)
      if (Installed(id) != before_[id]) changed.push_back(UpdateFiles[id].FileName);
    return changed;
  }

 private:
  TScratch served_, pf_;
  THttpTestServer server_;
  TUpdateSettingsScope settings_;
  std::string before_[UPDATE_FILE_COUNT + 1];
};

// A message box of this process: its title and text.
struct TBoxSeen {
  std::string Caption, Text;
};

struct TBoxSearch {
  DWORD pid;
  HWND found;
};
inline BOOL CALLBACK FindBoxProc(HWND h, LPARAM lp) {
  TBoxSearch* f = reinterpret_cast<TBoxSearch*>(lp);
  wchar_t cls[16] = {};
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid != f->pid || !::IsWindowVisible(h) || !::GetClassNameW(h, cls, 16) || std::wstring(cls) != L"#32770")
    return TRUE;
  f->found = h;
  return FALSE;
}

// The visible message box of this process, or null.
inline HWND FindOwnMessageBox() {
  TBoxSearch f{::GetCurrentProcessId(), nullptr};
  ::EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// On a thread of its own: waits for the next `count` message boxes of this process, one after
// the other; saves each one's screenshot (when named), remembers it and presses `button`. Joined
// by the destructor.
class TBoxAnswer {
 public:
  explicit TBoxAnswer(int button = IDOK, const std::string& shotName = std::string(), int count = 1,
                      DWORD timeoutMs = 60000)
      : thread_([this, button, shotName, count, timeoutMs] {
          for (int i = 0; i < count; ++i) {
            HWND box = nullptr;
            if (!PollUntil([&] { return stop_.load() || (box = FindOwnMessageBox()) != nullptr; }, timeoutMs) || !box)
              return;
            // Settled: its text is there.
            PollUntil([&] { return ::GetDlgItem(box, 0xFFFF) != nullptr; }, 5000);
            TBoxSeen seen;
            seen.Caption = WindowTextUtf8(box);
            seen.Text = WindowTextUtf8(::GetDlgItem(box, 0xFFFF));
            if (!shotName.empty()) {
              ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
              WritePng(CaptureWindow(box), ShotDir() + shotName + (i ? "-" + std::to_string(i + 1) : "") + ".png");
            }
            {
              std::lock_guard<std::mutex> hold(lock_);
              seen_.push_back(seen);
            }
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
            PollUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 10000);
          }
        }) {}
  ~TBoxAnswer() {
    stop_ = true;
    thread_.join();
  }
  TBoxAnswer(const TBoxAnswer&) = delete;
  TBoxAnswer& operator=(const TBoxAnswer&) = delete;
  // How many boxes were answered, and what the first (or i-th) said.
  size_t Answered() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_.size();
  }
  TBoxSeen Seen(size_t i = 0) const {
    std::lock_guard<std::mutex> hold(lock_);
    return i < seen_.size() ? seen_[i] : TBoxSeen();
  }

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<TBoxSeen> seen_;
  std::thread thread_;
};

}  // namespace tnx::test
