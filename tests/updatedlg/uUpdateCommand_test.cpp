// The main window's update command with the dialog shown modally and driven from another thread
// as a user would: the first showing checks by itself and a later one does not; a pass that
// leaves files for the updater starts update.bin with the texts of every language whole; a pass
// without them reloads instead; the failures of the command are shown. Then the updater's note
// at the next start, the placeholders of the texts, and every language's texts in the dialog.
#include "uUpdateCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "uApplication.h"
#include "uLanguage.h"
#include "uUpdateNote.h"
#include "updatedlg_test_util.h"

using namespace tnx;
using namespace tnx::test;

namespace {

TEST(UpdateTexts, PlaceholdersAreFilledInOrderAndNothingElse) {
  struct {
    const char* text;
    std::vector<std::string> args;
    const char* filled;
  } cases[] = {
      {"%s of %s, file %d of %d", {"1 KB", "2 KB", "1", "3"}, "1 KB of 2 KB, file 1 of 3"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"100%% done", {}, "100% done"},
      {"%n %x %", {"a"}, "%n %x %"},          // never a printf format
      {"%s and %s", {"only"}, "only and "},    // missing arguments are empty
      {"%d%s%d", {"1", "2", "3"}, "123"},
      {"%s", {"%d %s"}, "%d %s"},              // an argument is not read again
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillText(c.text, c.args), c.filled) << c.text;
}

TEST(UpdateTexts, EveryKeyOfTheUpdateWindowsIsAProgramKey) {
  for (const std::string& key : UpdateWindowKeys())
    EXPECT_NE(std::find(LanguageKeys().begin(), LanguageKeys().end(), key), LanguageKeys().end()) << key;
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
    text = GetFile(folder + "args.txt");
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

class UpdateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site.Server().Started());
    ASSERT_TRUE(dialog.Make(host.Handle()));
    dialog.ApplyTexts(english.Lookup());
    hooks.ClearApplications = [this] { calls.push_back("clear"); };
    hooks.CatalogueChecked = [this] { calls.push_back("checked"); };
    hooks.ReloadAfterUpdate = [this] { calls.push_back("reload"); };
    handOver = {english.Text("FormUpdater.Caption"), english.Text("Update.Close"), english.Text("Update.Update"),
                english.Text("Update.Restart")};
  }
  void PutUpdater() {
    ASSERT_TRUE(::CopyFileW(Widen(ProgramFolder() + "argsprobe.exe").c_str(),
                            Widen(site.ProgramFolder() + "update.bin").c_str(), FALSE));
    site.Snapshot();
  }
  // Runs the command on this thread while `drive` works the dialog from another.
  TUpdateCommandResult Run(const std::function<void()>& drive) {
    std::thread driver(drive);
    const TUpdateCommandResult r =
        RunUpdateCommand(dialog, host.Handle(), site.ProgramFolder(), handOver, hooks, english.Lookup());
    driver.join();
    return r;
  }
  // The driver's part of a first showing: wait for the rows, tick them, update.
  std::function<void()> TickAndUpdate(std::vector<int> rows) {
    return [this, rows] {
      ASSERT_TRUE(PollUntil([&] { return ItemCount(dialog.lvUpdates.Handle()) == 5; }, 60000));
      ASSERT_TRUE(PollUntil([&] { return ::IsWindowEnabled(dialog.btnUpdate.Handle()) != FALSE; }, 10000));
      for (int row : rows) {
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(2);
        DWORD_PTR r;
        ::SendMessageTimeoutW(dialog.lvUpdates.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                              reinterpret_cast<LPARAM>(&it), SMTO_ABORTIFHUNG, 5000, &r);
      }
      if (rows.size() == 0) Click(dialog.btnSelAll.Handle());
      Click(dialog.btnUpdate.Handle());
    };
  }
  std::function<void()> CloseOnceShown() {
    return [this] {
      ASSERT_TRUE(PollUntil([&] { return ::IsWindowVisible(dialog.Handle()) != FALSE; }, 30000));
      Click(dialog.btnClose.Handle());
    };
  }

  TServedSite site;
  TShippedLanguage english{"english.lng"};
  THostForm host{640, 480, "Tarnix Pro"};
  TFormUpdater dialog;
  TUpdateCommandHooks hooks;
  TUpdaterHandOver handOver;
  std::vector<std::string> calls;
};

TEST_F(UpdateCommand, ARestartStartsTheUpdaterWithTheTextsAndTheMainWindow) {
  PutUpdater();
  {
    TBoxAnswer restart(IDOK);
    EXPECT_EQ(Run(TickAndUpdate({})), TUpdateCommandResult::UpdaterStarted);
    EXPECT_EQ(restart.Answered(), 1u);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "checked"})) << "the applications stay cleared";
  EXPECT_TRUE(dialog.ShownOnce());
  EXPECT_TRUE(dialog.RestartRequested());
  EXPECT_EQ(ProbedArgs(site.ProgramFolder()),
            (std::vector<std::string>{"parsed", handOver.Title, handOver.ClosingText + "...", handOver.CopyingText + "...",
                                      handOver.RestartingText + "...",
                                      std::to_string(reinterpret_cast<intptr_t>(host.Handle()))}));
  EXPECT_TRUE(DirectoryExists(site.Updates()));
  EXPECT_EQ(site.ChangedFiles(), (std::vector<std::string>{"delete.bin", "cookies.def", "english.lng"}));

  // A later showing starts no check and shows the list as it was left; the files still wait for
  // the updater, so closing starts it again.
  const size_t requests = site.Server().Requests().size();
  calls.clear();
  EXPECT_EQ(Run([this] {
              ASSERT_TRUE(PollUntil([&] { return ::IsWindowVisible(dialog.Handle()) != FALSE; }, 30000));
              EXPECT_EQ(ItemCount(dialog.lvUpdates.Handle()), 5);
              Click(dialog.btnClose.Handle());
            }),
            TUpdateCommandResult::UpdaterStarted);
  EXPECT_EQ(site.Server().Requests().size(), requests);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "checked"}));
  EXPECT_EQ(ProbedArgs(site.ProgramFolder()).size(), 6u);
}

TEST_F(UpdateCommand, EveryLanguagesTextsReachTheUpdaterWhole) {
  PutUpdater();
  {
    TBoxAnswer restart(IDOK);
    ASSERT_EQ(Run(TickAndUpdate({0})), TUpdateCommandResult::UpdaterStarted);
  }
  ProbedArgs(site.ProgramFolder());
  for (const char* file : LANGUAGE_FILES) {
    const TShippedLanguage lng(file);
    dialog.ApplyTexts(lng.Lookup());
    const TUpdaterHandOver plain{lng.Text("FormUpdater.Caption"), lng.Text("Update.Close"), lng.Text("Update.Update"),
                                 lng.Text("Update.Restart")};
    // The same texts as a translator might write them, with quotes and backslashes.
    const TUpdaterHandOver marked{"\"" + plain.Title + "\" \\\"", plain.ClosingText + " C:\\Program Files\\",
                                  "\\\\server\\\"" + plain.CopyingText + "\"", plain.RestartingText + "\\"};
    for (const TUpdaterHandOver& texts : {plain, marked}) {
      handOver = texts;
      ASSERT_EQ(Run(CloseOnceShown()), TUpdateCommandResult::UpdaterStarted) << file;
      const std::vector<std::string> args = ProbedArgs(site.ProgramFolder());
      ASSERT_EQ(args.size(), 6u) << file;
      EXPECT_EQ(args[1], texts.Title) << file;
      EXPECT_EQ(args[2], texts.ClosingText + "...") << file;
      EXPECT_EQ(args[3], texts.CopyingText + "...") << file;
      EXPECT_EQ(args[4], texts.RestartingText + "...") << file;
      EXPECT_EQ(args[5], std::to_string(reinterpret_cast<intptr_t>(host.Handle()))) << file;
    }
  }
}

TEST_F(UpdateCommand, WithoutARestartTheApplicationsAreLoadedAgain) {
  PutUpdater();
  // english.lng is row 4; the client installs it at once, and the dialog stays open.
  const std::function<void()> update = TickAndUpdate({4});
  EXPECT_EQ(Run([&] {
              update();
              EXPECT_TRUE(PollUntil([&] { return WindowTextUtf8(dialog.lbDownload.Handle()) ==
                                                 english.Text("FormUpdater.AppUpdated"); }, 60000))
                  << WindowTextUtf8(dialog.lbDownload.Handle());
              Click(dialog.btnClose.Handle());
            }),
            TUpdateCommandResult::Closed);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "checked", "reload"}));
  EXPECT_EQ(site.ChangedFiles(), std::vector<std::string>{"english.lng"});
  EXPECT_EQ(GetFile(site.ProgramFolder() + "args.txt"), MISSING_FILE) << "no updater was started";
}

TEST_F(UpdateCommand, ClosedWithoutACatalogueStoresNoCheckTime) {
  TUpdateSettingsScope::Remove(UPDATE_URL_VALUE_NAME);
  EXPECT_EQ(Run(CloseOnceShown()), TUpdateCommandResult::Closed);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "reload"}));
  EXPECT_FALSE(dialog.CatalogueChecked());
}

TEST_F(UpdateCommand, AnUpdaterThatCannotStartIsShownAndTheProgramGoesOn) {
  TBoxAnswer boxes(IDOK, "command-updater-missing", 2);
  EXPECT_EQ(Run(TickAndUpdate({})), TUpdateCommandResult::UpdaterFailed);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "checked", "reload"}));
  ASSERT_EQ(boxes.Answered(), 2u);
  EXPECT_EQ(boxes.Seen(0).Text, english.Text("FormUpdater.RestartNeeded"));
  EXPECT_EQ(boxes.Seen(1).Caption, english.Text("capError"));
  EXPECT_EQ(boxes.Seen(1).Text.find(english.Text("FormUpdater.ErrorUpdating")), 0u) << boxes.Seen(1).Text;
}

TEST_F(UpdateCommand, ADownloadFolderThatCannotBeMadeIsShown) {
  RemoveTree(site.Updates());
  PutFile(site.ProgramFolder() + "updates", "a file where the folder belongs");
  TBoxAnswer error(IDOK);
  EXPECT_EQ(RunUpdateCommand(dialog, host.Handle(), site.ProgramFolder(), handOver, hooks, english.Lookup()),
            TUpdateCommandResult::NoFolder);
  EXPECT_TRUE(app::WaitUntil([&] { return error.Answered(); }, 10000));
  EXPECT_EQ(error.Seen().Caption, english.Text("capError"));
  EXPECT_NE(error.Seen().Text.find(english.Text("FormUpdater.ErrorUpdating")), std::string::npos) << error.Seen().Text;
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(dialog.ShownOnce());
}

// The note update.bin leaves when it could not finish, told once at the next start.
TEST(UpdateNoteBox, TellsWhatTheUpdaterCouldNotDoOnceInTheUsersLanguage) {
  TScratch pf("note_pf");
  MakeFolder(pf / "updates");
  THostForm host(400, 300, "Tarnix Pro");
  struct {
    const char* what;
    TUpdateNote note;
    const char* shot;
  } cases[] = {
      {"not closed", {true, {}}, "note-not-closed"},
      {"two files failed", {false, {5, ID_MISC}}, "note-failed"},  // in table order, as the note keeps them
      {"both", {true, {ID_TARNIX}}, "note-both"},
  };
  for (const char* file : LANGUAGE_FILES) {
    const TShippedLanguage lng(file);
    for (const auto& c : cases) {
      std::string reason;
      ASSERT_TRUE(WriteUpdateNote(pf / "updates\\", c.note, reason)) << reason;
      const std::string expected = UpdateNoteMessage(c.note, lng.Lookup());
      EXPECT_FALSE(expected.empty());
      for (int id : c.note.FailedFiles) EXPECT_NE(expected.find(UpdateFiles[id].FileName), std::string::npos) << file;
      EXPECT_EQ(expected.find('%'), std::string::npos) << file << ": " << expected;
      const bool english = std::string(file) == "english.lng";
      TBoxAnswer box(IDOK, english ? c.shot : "");
      EXPECT_TRUE(ShowUpdateNote(host.Handle(), pf.Path(), lng.Lookup())) << c.what;
      ASSERT_TRUE(box.Answered()) << c.what;
      EXPECT_EQ(box.Seen().Caption, lng.Text("FormUpdater.Caption")) << file;
      EXPECT_EQ(box.Seen().Text, expected) << file;
      EXPECT_FALSE(FileExists(pf / "updates\\update.note")) << "told once";
      EXPECT_FALSE(ShowUpdateNote(host.Handle(), pf.Path(), lng.Lookup()));
    }
  }
  // A file that is no note tells nothing.
  PutFile(pf / "updates\\update.note", "something else\r\nfailed misc.dll\r\n");
  EXPECT_FALSE(ShowUpdateNote(host.Handle(), pf.Path(), TShippedLanguage("english.lng").Lookup()));
}

// Every language's texts in the dialog: each caption and status fits its control.
class DialogTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogTexts, EveryCaptionAndStatusFitsItsControl) {
  const TShippedLanguage lng(GetParam());
  THostForm host(640, 480, "Tarnix Pro");
  TFormUpdater dialog;
  ASSERT_TRUE(dialog.Make(host.Handle()));
  dialog.ApplyTexts(lng.Lookup());
  EXPECT_EQ(dialog.Text(), lng.Text("FormUpdater.Caption"));
  EXPECT_EQ(dialog.lbDownload.Text(), lng.Text("FormUpdater.lbDownload"));
  const HFONT font = dialog.FormFont();
  struct {
    TWindow* control;
    const char* key;
  } captions[] = {{&dialog.btnCheck, "FormUpdater.btnCheck"},   {&dialog.btnUpdate, "FormUpdater.btnUpdate"},
                  {&dialog.btnSelAll, "FormUpdater.btnSelAll"}, {&dialog.btnClose, "FormUpdater.btnClose"},
                  {&dialog.lbNews, "FormUpdater.lbNews"}};
  for (const auto& c : captions) {
    EXPECT_EQ(c.control->Text(), lng.Text(c.key)) << c.key;
    // A button keeps a few pixels of its frame on each side.
    EXPECT_LE(TextWidth(font, lng.Text(c.key)), c.control->ClientWidth() - 8) << GetParam() << ": " << c.key;
  }
  // The status line shows one line of each text, the longest download line included.
  const int room = dialog.lbDownload.ClientWidth();
  std::vector<std::string> statuses;
  for (const char* key : {"FormUpdater.lbDownload", "FormUpdater.ErrorList", "FormUpdater.CheckSiteUpdates",
                          "FormUpdater.NoUpdates", "FormUpdater.ErrorUpdating", "FormUpdater.AppUpdated", KEY_NO_SERVER,
                          KEY_BAD_SIGNATURE, KEY_CANCELLED})
    statuses.push_back(lng.Text(key));
  statuses.push_back(lng.Text("FormUpdater.DownloadFile") + " applications.script... " +
                     FillText(lng.Text(KEY_PROGRESS), {"1023 KB", "1023 KB", "15", "15"}));
  statuses.push_back(lng.Text("FormUpdater.DownloadFile") + " " + CATALOGUE_NAME + "...");
  for (const std::string& s : statuses) EXPECT_LE(TextWidth(font, s), room) << GetParam() << ": " << s;
  const std::string name = std::string(GetParam()).substr(0, std::string(GetParam()).find('.'));
  dialog.CenterOn(host.Handle());
  dialog.Show();
  app::ProcessMessages();
  Shot(dialog.Handle(), "dialog-texts-" + name);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::ValuesIn(LANGUAGE_FILES),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n(info.param);
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
