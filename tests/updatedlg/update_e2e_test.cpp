// Self-update end to end with the real programs: tarnix.exe installed in a folder of the test's
// own, a release of its next build (tarnix.exe and lng.dll) published here and served on
// loopback. The window driver opens the update dialog from the help menu, selects all, updates
// and answers the restart question; update.bin, started by the window, shows its steps, closes
// the cleaner, copies and starts the next version, whose about box shows its version. Once more
// with lng.dll held open by another process: tarnix.exe is still replaced, the failure shows in
// the updater's window, the old lng.dll stays whole and the restarted cleaner tells the note.
#include <windows.h>

#include <gtest/gtest.h>

#include "uConfig.h"
#include "uUpdateCheck.h"
#include "updatedlg_test_util.h"

using namespace tnx;
using namespace tnx::test;

namespace {

constexpr int ID_LNG = 5;
const char* const PROGRAM_FILES[] = {"tarnix.exe", "misc.dll", "lng.dll", "tnxres.dll", "delete.bin", "update.bin"};

// The build's program folder (T:\), which holds the shipped programs and data.
std::string BuildPrograms() {
  return ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder()))));
}

void CopyFolder(const std::string& from, const std::string& to) {
  MakeDirs(to);
  for (const std::string& n : NamesIn(from))
    ASSERT_TRUE(::CopyFileW(WidePath(from + n).c_str(), WidePath(to + n).c_str(), FALSE)) << from + n;
}

// The next release, published once: the next build's tarnix.exe and lng.dll.
class TNextRelease {
 public:
  static TNextRelease& Get() {
    static TNextRelease release;
    return release;
  }
  const std::string& Published() const { return published_; }
  std::string KeyText() const { return PublicKeyText(key_.Public); }
  std::string File(const std::string& name) const { return ReadAll(files_ + name); }

 private:
  TNextRelease() : scratch_("e2e_release"), key_(NewKey()) {
    files_ = scratch_ / "files\\";
    published_ = scratch_ / "published\\";
    MakeDirs(files_);
    EXPECT_TRUE(::CopyFileW(WidePath(ProgramFolder() + "tarnix_next.exe").c_str(), WidePath(files_ + "tarnix.exe").c_str(),
                            FALSE));
    EXPECT_TRUE(
        ::CopyFileW(WidePath(ProgramFolder() + "lng_next.dll").c_str(), WidePath(files_ + "lng.dll").c_str(), FALSE));
    WriteAll(files_ + "tarnix_exe.changes", "The next build\r\n");
    EXPECT_TRUE(Publish({files_, published_, "00E2E001"}, key_, [](const std::string&) {}));
  }
  TScratch scratch_;
  TSigningKey key_;
  std::string files_, published_;
};

// The driver run as a child process on a script; its output is kept.
struct TDriverRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

TDriverRun RunDriver(const std::string& script, const std::string& shots, DWORD timeoutMs) {
  TDriverRun run;
  const std::string folder = ProgramFolder();
  WriteAll(folder + "e2e.tnx", script);
  const std::string log = folder + "driver.log";
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  THandle out(::CreateFileW(WidePath(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
  EXPECT_TRUE(out.Valid());
  std::wstring cmd = L"\"" + WidePath(BuildPrograms() + "tests\\driver\\tnxdrive.exe") + L"\" --shots \"" +
                     WidePath(shots) + L"\" \"" + WidePath(folder + "e2e.tnx") + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out.Get();
  si.hStdError = out.Get();
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the driver: " << ::GetLastError();
    return run;
  }
  THandle process(pi.hProcess), thread(pi.hThread);
  if (::WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 2);
    ::WaitForSingleObject(process.Get(), 10000);
  }
  ::GetExitCodeProcess(process.Get(), &run.exitCode);
  out = THandle();
  run.output = ReadAll(log);
  return run;
}

// A process of the test that holds a file open without FILE_SHARE_DELETE, so no rename replaces it.
class THeldFile {
 public:
  explicit THeldFile(const std::string& path) {
    ready_ = THandle(::CreateEventW(nullptr, TRUE, FALSE, L"TnxE2eHoldReady"));
    release_ = THandle(::CreateEventW(nullptr, TRUE, FALSE, L"TnxE2eHoldRelease"));
    std::wstring cmd = L"\"" + WidePath(ProgramFolder() + "holdfile.exe") + L"\" \"" + WidePath(path) +
                       L"\" noshare TnxE2eHoldReady TnxE2eHoldRelease 300000";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    process_ = THandle(pi.hProcess);
    THandle thread(pi.hThread);
    EXPECT_EQ(::WaitForSingleObject(ready_.Get(), 30000), WAIT_OBJECT_0) << "the file is not held";
  }
  ~THeldFile() {
    ::SetEvent(release_.Get());
    ::WaitForSingleObject(process_.Get(), 10000);
  }

 private:
  THandle ready_, release_, process_;
};

class UpdateEndToEnd : public ::testing::Test {
 protected:
  UpdateEndToEnd()
      : served_("e2e_served"), pf_("e2e_pf"), server_(served_.Path(), SITE_PREFIX),
        settings_(server_.BaseUrl(), TNextRelease::Get().KeyText()) {}
  void SetUp() override {
    ASSERT_TRUE(server_.Started());
    CopyFolder(TNextRelease::Get().Published(), served_.Path());
    for (const char* f : PROGRAM_FILES)
      ASSERT_TRUE(::CopyFileW(WidePath(BuildPrograms() + f).c_str(), WidePath(pf_ / f).c_str(), FALSE)) << f;
    CopyFolder(BuildPrograms() + "languages\\", pf_ / "languages\\");
    CopyFolder(BuildPrograms() + "defines\\", pf_ / "defines\\");
    {
      // The options file is written beside this program (its name is the program folder's) and
      // put in place.
      TConfig cfg("e2e_tarnix.xml");
      cfg.SetDefaults();
      cfg.Options.Main.LngFile = "english.lng";
      ASSERT_TRUE(cfg.Save());
    }
    ASSERT_TRUE(::MoveFileExW(WidePath(ProgramFolder() + "e2e_tarnix.xml").c_str(), WidePath(pf_ / "tarnix.xml").c_str(),
                              MOVEFILE_REPLACE_EXISTING));
    ASSERT_EQ(VersionText(ReadLocalVersion(pf_ / "tarnix.exe")), TNX_THIS_VERSION);
    oldLng_ = ReadAll(pf_ / "lng.dll");
  }
  // The program as the driver names it: relative to T:\.
  std::string Program() const { return pf_.Path().substr(3) + "tarnix.exe"; }
  static std::string Quote(const std::string& s) { return "\"" + s + "\""; }

  // The script up to the updater's copying step: the dialog opened from the help menu, every
  // newer file selected and updated, the restart question answered.
  std::string UpdateScript() const {
    const std::string caption = english_.Text("FormUpdater.Caption");
    return "start " + Quote(Program()) + "\n" +
           "window TnxForm \"Tarnix Pro\" 30000\n"
           "click sSpeedButton1\n"
           "menu DOWN DOWN RETURN\n"
           "window TnxForm " + Quote(caption) + "\n"
           "expect-count lvUpdates 2 30000\n"
           "expect-row lvUpdates 0 0 tarnix.exe\n"
           "expect-row lvUpdates 0 1 " TNX_NEXT_VERSION "\n"
           "expect-row lvUpdates 1 0 lng.dll\n"
           "shot 01_dialog_list\n"
           "click btnSelAll\n"
           "click btnUpdate\n"
           "msgbox " + Quote(english_.Text("FormUpdater.RestartNeeded")) + " OK 60000\n"
           "expect-state lvUpdates hidden 30000\n"
           "attach TnxForm " + Quote(caption) + " 30000\n"
           "expect lbMessage " + Quote(english_.Text("Update.Update") + "...") + " 30000\n"
           "shot 02_updater_copying\n";
  }
  // After the updater: the next version comes up; its about box tells its version.
  static std::string RestartedScript(const std::string& noteBox) {
    return "wait-exit 60000 0\n"
           "attach TnxForm \"Tarnix Pro\" 30000\n" +
           noteBox +
           "shot 04_restarted\n"
           "click sSpeedButton1\n"
           "menu DOWN DOWN DOWN RETURN\n"
           "window TnxForm \"About Tarnix Pro\"\n"
           "read lbAboutVersionValue\n"
           "shot 05_about_next_version\n"
           "click btnAboutOK\n"
           "gone TnxForm \"About Tarnix Pro\"\n"
           "attach TnxForm \"Tarnix Pro\"\n"
           "close\n"
           "wait-exit 30000 0\n";
  }

  TScratch served_, pf_;
  THttpTestServer server_;
  TUpdateSettingsScope settings_;
  TShippedLanguage english_{"english.lng"};
  std::string oldLng_;
};

TEST_F(UpdateEndToEnd, TheUpdaterClosesTheCleanerCopiesAndStartsTheNextVersion) {
  const std::string script = UpdateScript() +
                             "expect lbMessage " + Quote(english_.Text("Update.Restart") + "...") + " 30000\n"
                             "shot 03_updater_restarting\n" +
                             RestartedScript("");
  const TDriverRun run = RunDriver(script, ShotDir() + "e2e_update", 240000);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("lbAboutVersionValue = " TNX_NEXT_VERSION), std::string::npos) << run.output;
  EXPECT_EQ(VersionText(ReadLocalVersion(pf_ / "tarnix.exe")), TNX_NEXT_VERSION);
  EXPECT_EQ(ReadAll(pf_ / "tarnix.exe"), TNextRelease::Get().File("tarnix.exe"));
  EXPECT_EQ(ReadAll(pf_ / "lng.dll"), TNextRelease::Get().File("lng.dll"));
  EXPECT_TRUE(PollUntil([&] { return NamesIn(pf_ / "updates\\").empty(); }, 10000))
      << NamesIn(pf_ / "updates\\").size() << " files left in updates\\";
}

TEST_F(UpdateEndToEnd, AFileHeldOpenStaysWholeTheRestIsCopiedAndTheRestartedCleanerSaysSo) {
  THeldFile held(pf_ / "lng.dll");
  const std::string note = FillText(english_.Text("UpdateNote.Failed"), {"lng.dll"});
  const std::string script = UpdateScript() +
                             // The failed names join the step's text, with the warning sign.
                             "expect-not lbMessage " + Quote(english_.Text("Update.Update") + "...") + " 30000\n"
                             "shot 03_updater_failed\n" +
                             RestartedScript("msgbox " + Quote(note) + " OK 30000\n");
  const TDriverRun run = RunDriver(script, ShotDir() + "e2e_update_held", 240000);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("lbAboutVersionValue = " TNX_NEXT_VERSION), std::string::npos) << run.output;
  EXPECT_EQ(VersionText(ReadLocalVersion(pf_ / "tarnix.exe")), TNX_NEXT_VERSION);
  EXPECT_EQ(ReadAll(pf_ / "lng.dll"), oldLng_) << "the held file is whole";
  EXPECT_FALSE(Exists(pf_ / "updates\\update.note")) << "the note was told and removed";
}

}  // namespace
