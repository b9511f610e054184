// The real main window's update command with the update dialog connected, in this process,
// against a release served on loopback: the dialog shown modally and driven from another thread
// as a user would; a pass that leaves files for the updater starts update.bin (argsprobe standing
// in) with the window's kept texts and handle, in every language; a pass without them loads the
// applications again; the check time is stored only for a checked catalogue; an updater that
// cannot start is shown and the program goes on.
#include "uManagedInstall.h"
#include "uUpdateDialogHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "uApplication.h"
#include "uConfig.h"
#include "uDateTime.h"
#include "uSysUtils.h"
#include "uStrUtils.h"
#include "uUpdaterCommand.h"
#include "updatedlg_test_util.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// The build's program folder, which holds the shipped data.
std::string ShippedFolder() {
  return ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder()))));
}

void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryW(WidePath(to).c_str(), nullptr);
  for (const std::string& n : NamesIn(from))
    ASSERT_TRUE(::CopyFileW(WidePath(from + n).c_str(), WidePath(to + n).c_str(), FALSE)) << from + n;
}

// Cross-thread helpers for a thread that drives the modal dialog by its windows.
int ItemCount(HWND listView) {
  DWORD_PTR n = 0;
  ::SendMessageTimeoutW(listView, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &n);
  return static_cast<int>(n);
}
void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// The command line update.bin got: argsprobe, standing in for it, writes it to args.txt.
std::vector<std::string> ProbedArgs(const std::string& folder) {
  std::string text;
  PollUntil([&] {
    text = ReadAll(folder + "args.txt");
    return text != MISSING_FILE && std::count(text.begin(), text.end(), '\n') == 6;
  }, 30000);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ::DeleteFileW(Widen(folder + "args.txt").c_str());
  return lines;
}

class MainWindowUpdate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CopyFolder(ShippedFolder() + "languages\\", ProgramFolder() + "languages\\");
    CopyFolder(ShippedFolder() + "defines\\", ProgramFolder() + "defines\\");
  }
  void SetUp() override {
    ASSERT_TRUE(site.Server().Started());
    TConfig cfg("tarnix.xml");
    cfg.SetDefaults();
    cfg.Options.Main.LngFile = "english.lng";
    ASSERT_TRUE(cfg.Save());
    startup = std::make_unique<TStartup>();
    ASSERT_EQ(startup->BindMisc(), TMiscLoadResult::Ok);
    startup->CreateTrace();
    form = std::make_unique<TFormMain>(*startup);
    hook.Connect(*form);
    form->Hooks().ClearApplications = [this](TFormMain&) { calls.push_back("clear"); };
    form->Hooks().LoadApplications = [this](TFormMain&) { calls.push_back("load"); };
    ASSERT_TRUE(form->Make());
    calls.clear();  // the start-up's own loading
    form->ShowMain();
    app::ProcessMessages();
    // The window updates the site's installation, not the test's own folder.
    form->Options().Main.ProgramFolder = site.ProgramFolder();
  }
  void TearDown() override {
    form.reset();
    startup.reset();
  }
  void PutUpdater() {
    ASSERT_TRUE(::CopyFileW(Widen(ProgramFolder() + "argsprobe.exe").c_str(),
                            Widen(site.ProgramFolder() + "update.bin").c_str(), FALSE));
    site.Snapshot();
  }
  // The dialog once it shows (it is made at its first showing, on the window's thread).
  TFormUpdater* WaitShown() {
    if (!PollUntil([&] { return hook.Dialog() && ::IsWindowVisible(hook.Dialog()->Handle()); }, 30000)) return nullptr;
    return hook.Dialog();
  }
  // Runs the command on this thread while `drive` works the dialog from another.
  void Run(const std::function<void()>& drive) {
    std::thread driver(drive);
    form->UpdateCommand();
    driver.join();
  }
  // The driver's part of a first showing: wait for the rows, tick some (none: select all), update.
  std::function<void()> TickAndUpdate(std::vector<int> rows) {
    return [this, rows] {
      TFormUpdater* d = WaitShown();
      ASSERT_TRUE(d);
      ASSERT_TRUE(PollUntil([&] { return ItemCount(d->lvUpdates.Handle()) == 5; }, 60000));
      ASSERT_TRUE(PollUntil([&] { return ::IsWindowEnabled(d->btnUpdate.Handle()) != FALSE; }, 10000));
      for (int row : rows) {
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(2);
        DWORD_PTR r;
        ::SendMessageTimeoutW(d->lvUpdates.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                              reinterpret_cast<LPARAM>(&it), SMTO_ABORTIFHUNG, 5000, &r);
      }
      if (rows.empty()) Click(d->btnSelAll.Handle());
      Click(d->btnUpdate.Handle());
    };
  }
  std::function<void()> CloseOnceShown() {
    return [this] {
      TFormUpdater* d = WaitShown();
      ASSERT_TRUE(d);
      Click(d->btnClose.Handle());
    };
  }
  std::vector<std::string> ExpectedArgs() const {
    const std::vector<std::string>& t = form->UpdaterTexts();
    return {"parsed", t[0], t[1] + "...", t[2] + "...", t[3] + "...",
            std::to_string(reinterpret_cast<intptr_t>(form->Handle()))};
  }

  TServedSite site;
  TShippedLanguage english{"english.lng"};
  std::unique_ptr<TStartup> startup;
  TUpdateDialogHook hook;
  std::unique_ptr<TFormMain> form;
  std::vector<std::string> calls;
};

TEST_F(MainWindowUpdate, ARestartStartsTheUpdaterWithTheWindowsTextsAndHandle) {
  PutUpdater();
  {
    TBoxAnswer restart(IDOK, "main-restart-question");
    Run(TickAndUpdate({}));
    EXPECT_EQ(restart.Answered(), 1u);
    EXPECT_EQ(restart.Seen().Text, english.Text("FormUpdater.RestartNeeded"));
  }
  EXPECT_EQ(calls, std::vector<std::string>{"clear"}) << "the applications stay cleared for the updater";
  EXPECT_NE(form->Options().UpdateTime, 0.0) << "a checked catalogue stores the check time";
  EXPECT_EQ(ProbedArgs(site.ProgramFolder()), ExpectedArgs());
  EXPECT_EQ(form->UpdaterTexts()[0], english.Text("FormUpdater.Caption"));
  EXPECT_EQ(site.ChangedFiles(), (std::vector<std::string>{"delete.bin", "cookies.def", "english.lng"}));

  // A later showing starts no check and shows the list as it was left; the files still wait for
  // the updater, so closing starts it again.
  const size_t requests = site.Server().Requests().size();
  calls.clear();
  Run([this] {
    TFormUpdater* d = WaitShown();
    ASSERT_TRUE(d);
    EXPECT_EQ(ItemCount(d->lvUpdates.Handle()), 5);
    Click(d->btnClose.Handle());
  });
  EXPECT_EQ(site.Server().Requests().size(), requests);
  EXPECT_EQ(calls, std::vector<std::string>{"clear"});
  EXPECT_EQ(ProbedArgs(site.ProgramFolder()).size(), 6u);
}

TEST_F(MainWindowUpdate, EveryLanguagesTextsReachTheUpdaterWhole) {
  PutUpdater();
  {
    TBoxAnswer restart(IDOK);
    Run(TickAndUpdate({0}));
  }
  ProbedArgs(site.ProgramFolder());
  ASSERT_GE(form->Languages()->Count(), 5);
  for (int i = 0; i < form->Languages()->Count(); ++i) {
    form->SetCurrentLanguage(i);
    Run(CloseOnceShown());
    EXPECT_EQ(ProbedArgs(site.ProgramFolder()), ExpectedArgs()) << i;
    // The dialog took the language too.
    EXPECT_EQ(hook.Dialog()->Text(), form->Lng("FormUpdater.Caption")) << i;
    EXPECT_EQ(hook.Dialog()->btnClose.Text(), form->Lng("FormUpdater.btnClose")) << i;
    // The same texts as a translator might write them, with quotes and backslashes, through the
    // same start the window makes.
    const std::vector<std::string>& t = form->UpdaterTexts();
    const std::vector<std::string> marked = {"\"" + t[0] + "\" \\\"", t[1] + " C:\\Program Files\\",
                                             "\\\\server\\\"" + t[2] + "\"", t[3] + "\\"};
    std::string reason;
    ASSERT_TRUE(StartUpdater(site.ProgramFolder(), marked[0], marked[1], marked[2], marked[3], form->Handle(), reason))
        << reason;
    EXPECT_EQ(ProbedArgs(site.ProgramFolder()),
              (std::vector<std::string>{"parsed", marked[0], marked[1] + "...", marked[2] + "...", marked[3] + "...",
                                        std::to_string(reinterpret_cast<intptr_t>(form->Handle()))}))
        << i;
  }
}

TEST_F(MainWindowUpdate, WithoutARestartTheApplicationsAreLoadedAgain) {
  PutUpdater();
  // english.lng is row 4; the client installs it at once, and the dialog stays open.
  const std::function<void()> update = TickAndUpdate({4});
  Run([&] {
    update();
    TFormUpdater* d = hook.Dialog();
    EXPECT_TRUE(PollUntil([&] { return WindowTextUtf8(d->lbDownload.Handle()) == english.Text("FormUpdater.AppUpdated"); },
                          60000))
        << WindowTextUtf8(d->lbDownload.Handle());
    Click(d->btnClose.Handle());
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "load"}));
  EXPECT_NE(form->Options().UpdateTime, 0.0);
  EXPECT_EQ(site.ChangedFiles(), std::vector<std::string>{"english.lng"});
  EXPECT_EQ(ReadAll(site.ProgramFolder() + "args.txt"), MISSING_FILE) << "no updater was started";
}

TEST_F(MainWindowUpdate, ClosedWithoutACatalogueStoresNoCheckTime) {
  TUpdateSettingsScope::Remove(UPDATE_URL_VALUE_NAME);
  Run(CloseOnceShown());
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "load"}));
  EXPECT_EQ(form->Options().UpdateTime, 0.0);
  EXPECT_FALSE(hook.Dialog()->CatalogueChecked());
  EXPECT_EQ(hook.Dialog()->lbDownload.Text(), english.Text(KEY_NO_SERVER));
}

// A file where the downloads folder belongs: the check fails with the list's error, nothing is
// stored and nothing of the installation changes.
TEST_F(MainWindowUpdate, ADownloadsFolderThatCannotBeMadeFailsTheCheck) {
  ASSERT_TRUE(::RemoveDirectoryW(Widen(ExcludeTrailingBackslash(site.Updates())).c_str()));
  WriteAll(ExcludeTrailingBackslash(site.Updates()), "not a folder");
  Run([this] {
    TFormUpdater* d = WaitShown();
    ASSERT_TRUE(d);
    EXPECT_TRUE(PollUntil([&] { return d->lbDownload.Text() == english.Text("FormUpdater.ErrorList"); }, 30000))
        << d->lbDownload.Text();
    Click(d->btnClose.Handle());
  });
  EXPECT_FALSE(hook.Dialog()->CatalogueChecked());
  EXPECT_EQ(form->Options().UpdateTime, 0.0);
  EXPECT_TRUE(site.ChangedFiles().empty());
}

TEST_F(MainWindowUpdate, AnUpdaterThatCannotStartIsShownAndTheProgramGoesOn) {
  TBoxAnswer boxes(IDOK, "main-updater-missing", 2);
  Run(TickAndUpdate({}));
  ASSERT_TRUE(app::WaitUntil([&] { return boxes.Answered() == 2; }, 10000));
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "load"}));
  EXPECT_EQ(boxes.Seen(0).Text, english.Text("FormUpdater.RestartNeeded"));
  EXPECT_EQ(boxes.Seen(1).Caption, english.Text("capError"));
  EXPECT_NE(boxes.Seen(1).Text.find("update.bin"), std::string::npos) << boxes.Seen(1).Text;
}

// The command's steps around the dialog, with a stand-in for the dialog that answers as each case
// says: the menu's entry or the start-up advice's button, a catalogue read or not, a restart.
TEST_F(MainWindowUpdate, TheCommandAroundTheDialog) {
  struct TCase {
    const char* what;
    bool fromButton, checked, restart;
    bool groupHiddenAfter, updaterStarted;
    std::vector<std::string> calls;
  } cases[] = {
      // The menu's cases first: the button's click is remembered for the rest of the run.
      {"menu, catalogue read", false, true, false, false, false, {"clear", "load"}},
      {"menu, restart needed", false, true, true, false, true, {"clear"}},
      {"button, dialog closed unread", true, false, false, false, false, {"clear", "load"}},
      {"button, catalogue read", true, true, false, true, false, {"clear", "load"}},
  };
  PutUpdater();
  const std::string folder = site.ProgramFolder();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(::RemoveDirectoryW(Widen(ExcludeTrailingBackslash(site.Updates())).c_str()));
    form->Options().UpdateTime = 0;
    ASSERT_TRUE(form->Config().Save());
    const std::string options = ProgramFolder() + "tarnix.xml";
    const std::string stored = ReadAll(options);
    ASSERT_NE(stored, MISSING_FILE);
    form->gbStartupStatus.SetVisible(true);
    calls.clear();
    TUpdateDialogRequest seen;
    form->Hooks().ShowUpdateDialog = [&](TFormMain&, const TUpdateDialogRequest& r) {
      seen = r;
      EXPECT_EQ(calls, std::vector<std::string>{"clear"}) << "the scripts are let go before the dialog";
      EXPECT_TRUE(DirectoryExists(site.Updates())) << "the downloads folder is made first";
      TUpdateDialogResult result;
      result.CatalogueChecked = c.checked;
      result.RestartRequested = c.restart;
      return result;
    };
    const TDateTime before = NowDateTime();
    if (c.fromButton) form->btnCheckUpdate.Click();
    else form->UpdateCommand();
    EXPECT_EQ(seen.CatalogueName, "_tnxwul_dat.zip");
    EXPECT_EQ(seen.DownloadFolder, folder + "updates\\");
    EXPECT_EQ(seen.ProgramFolder, folder);
    if (c.checked) {
      EXPECT_GE(form->Options().UpdateTime, before - 1.0 / 86400);
      EXPECT_NE(ReadAll(options), stored) << "the check time is saved";
    } else {
      EXPECT_EQ(form->Options().UpdateTime, 0);
      EXPECT_EQ(ReadAll(options), stored);
    }
    EXPECT_EQ(form->gbStartupStatus.Visible(), !c.groupHiddenAfter);
    EXPECT_EQ(calls, c.calls);
    if (c.updaterStarted) EXPECT_EQ(ProbedArgs(folder), ExpectedArgs());
    else EXPECT_EQ(ReadAll(folder + "args.txt"), MISSING_FILE) << "no updater was started";
  }
}

// An installation of the MSI package: the command says where its updates come from and neither
// opens the dialog nor starts the updater; the site's files stay as they were.
TEST_F(MainWindowUpdate, AManagedInstallationExplainsItsUpdatesAndChangesNothing) {
  PutUpdater();
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(MANAGED_INSTALL_KEY).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD off = 0;
  ::RegSetValueExW(key, L"SelfUpdate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  ::RegCloseKey(key);
  ASSERT_TRUE(SelfUpdateOff());
  std::string said;
  Run([&] {
    HWND box = nullptr;
    ASSERT_TRUE(PollUntil([&] {
      box = ::FindWindowW(L"#32770", L"Tarnix Pro");
      return box != nullptr;
    }, 30000));
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
    said = Narrow(text);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Widen(MANAGED_INSTALL_KEY).c_str(), KEY_WOW64_32KEY, 0);
  EXPECT_FALSE(SelfUpdateOff());
  EXPECT_EQ(said, form->Lng("Message.ManagedUpdates"));
  EXPECT_NE(said.find("administrator"), std::string::npos) << said;
  EXPECT_EQ(hook.Dialog(), nullptr) << "no update dialog";
  EXPECT_FALSE(FileExists(site.ProgramFolder() + "args.txt")) << "no updater started";
}

}  // namespace
