// The update dialog driven in-process against a release served on loopback: the check lists
// exactly the newer files with their texts and change notes; select all and update installs what
// the cleaner does not hold open, leaves the rest for the updater and asks for the restart; each
// end of a check and pass shows its status; the download shows its bytes and files; Close stops a
// download cleanly; the controls follow the state; every language's texts fit. Screenshots of
// each state land in screenshots\ beside the test program.
#include "uFormUpdater.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "uApplication.h"
#include "uCatalogue.h"
#include "uUpdateCheck.h"
#include "uUpdateInstall.h"
#include "uUpdateVerify.h"
#include "updatedlg_test_util.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Expected size text, made by the Windows shell function so that it follows the user's number
// format instead of a fixed string.
std::string ByteSize(int64_t bytes) {
  wchar_t buf[64] = {};
  ::StrFormatByteSizeW(bytes, buf, 64);
  return Narrow(buf);
}

class UpdateDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site.Server().Started());
    ASSERT_TRUE(dialog.Make(host.Handle()));
    dialog.ApplyTexts(english.Lookup());
    dialog.ProgramFolder = site.ProgramFolder();
    dialog.DownloadFolder = site.Updates();
    // Keeps the dialog's trace lines so that a failing test can print what the pass did.
    dialog.OnTrace = [this](const std::string& line) { trace.push_back(line); };
  }
  // A test that stopped halfway can leave a pass running. Close cancels it, Release frees a
  // response the server still holds, and the wait lets the pass end before the members go. That
  // matters for trace in particular: it is declared after the dialog and so destroyed before it,
  // while OnTrace still writes to it.
  void TearDown() override {
    if (dialog.Busy()) {
      dialog.btnCloseClick();
      site.Server().Release();
      WaitIdle();
    }
  }
  // The first showing, without the modal loop: the dialog shows and checks.
  void ShowAndCheck() {
    dialog.CenterOn(host.Handle());
    dialog.Show();
    // FormShow is called by hand, as no modal loop runs here, and it is what starts the check. The
    // wait then covers the whole check, so callers find the final list.
    dialog.FormShow();
    ASSERT_TRUE(WaitIdle());
  }
  bool WaitIdle(DWORD timeoutMs = 60000) {
    return app::WaitUntil([&] { return !dialog.Busy(); }, timeoutMs);
  }
  // Finds the row of a file id, or -1 when the file is not listed. With two entries for one file
  // the first row wins.
  int RowOf(int id) const {
    for (size_t i = 0; i < dialog.Rows().size(); ++i)
      if (dialog.Rows()[i].Entry.FileId == id) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < dialog.lvUpdates.Count(); ++i) names.push_back(dialog.lvUpdates.ItemText(i, 0));
    return names;
  }
  std::string Status() const { return dialog.lbDownload.Text(); }
  struct TButtons {
    bool check, update, selAll, close;
    bool operator==(const TButtons& o) const {
      return check == o.check && update == o.update && selAll == o.selAll && close == o.close;
    }
  };
  // The enabled state of the four buttons as one value, in the order check, update, select all,
  // close, so that a test compares them all at once.
  TButtons Buttons() const {
    return {dialog.btnCheck.Enabled(), dialog.btnUpdate.Enabled(), dialog.btnSelAll.Enabled(), dialog.btnClose.Enabled()};
  }
  // The ids must be in the list: RowOf gives -1 for others, which is no row.
  void Tick(std::initializer_list<int> ids) {
    for (int id : ids) dialog.lvUpdates.SetChecked(RowOf(id), true);
  }
  // Starts the pass and waits for its end, answering the restart question with OK.
  TBoxSeen UpdateAndAnswer(const std::string& shotName = std::string()) {
    // The answer has to be waiting before the click, since the question can come up while WaitIdle
    // is still handling messages. The pass may also turn idle before the question is answered,
    // hence the second wait, which ends at once if no restart is needed. The last ProcessMessages
    // lets the dialog finish acting on the answer. Without a question, Seen has an empty text.
    TBoxAnswer answer(IDOK, shotName);
    dialog.btnUpdateClick();
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(app::WaitUntil([&] { return answer.Answered() > 0 || !dialog.RestartNeeded(); }, 30000));
    app::ProcessMessages();
    return answer.Seen();
  }

  TServedSite site;
  TShippedLanguage english{"english.lng"};
  THostForm host{640, 480, "Tarnix Pro"};
  TFormUpdater dialog;
  std::vector<std::string> trace;
};

TEST_F(UpdateDialog, CheckListsExactlyTheNewerFilesWithTheirTextsAndNotes) {
  ShowAndCheck();
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(dialog.CatalogueChecked());
  // The columns fill the list: no empty header cell at the right.
  {
    RECT client;
    ::GetClientRect(dialog.lvUpdates.Handle(), &client);
    int widths = 0;
    for (int c = 0; c < 4; ++c) widths += ListView_GetColumnWidth(dialog.lvUpdates.Handle(), c);
    EXPECT_GE(widths, client.right - client.left);
  }
  // In catalogue order; dutch.lng, equal in version to the installed one, is absent.
  EXPECT_EQ(Names(), (std::vector<std::string>{"tarnix.exe", "delete.bin", "misc.dll", "cookies.def", "english.lng"}));
  ASSERT_EQ(dialog.Rows().size(), 5u);
  for (int i = 0; i < dialog.lvUpdates.Count(); ++i) {
    const TUpdateRecordEx& e = dialog.Rows()[static_cast<size_t>(i)].Entry;
    EXPECT_EQ(dialog.lvUpdates.ItemText(i, 1), VersionText(e.Version)) << i;
    EXPECT_EQ(dialog.lvUpdates.ItemText(i, 2), FormatFileDate(e.Date)) << i;
    EXPECT_FALSE(dialog.lvUpdates.ItemText(i, 2).empty()) << i;
    // Every cell's text is whole in its column (the list keeps a few pixels of margin).
    for (int c = 0; c < 4; ++c)
      EXPECT_LE(TextWidth(dialog.FormFont(), dialog.lvUpdates.ItemText(i, c)) + 12,
                ListView_GetColumnWidth(dialog.lvUpdates.Handle(), c))
          << i << ", " << c << ": " << dialog.lvUpdates.ItemText(i, c);
    EXPECT_EQ(dialog.lvUpdates.ItemText(i, 3), ByteSize(e.Size)) << i;
    EXPECT_FALSE(dialog.lvUpdates.Checked(i)) << i;
    EXPECT_EQ(dialog.lvUpdates.ItemImage(i), -1) << i;
  }
  EXPECT_EQ(dialog.lvUpdates.ItemText(RowOf(ID_TARNIX), 1), "1.0.4.2");
  EXPECT_EQ(dialog.lvUpdates.ItemText(RowOf(ID_ENGLISH), 1), "2.2.0");
  EXPECT_EQ(dialog.lvUpdates.ItemText(RowOf(ID_COOKIES), 3), ByteSize(TUpdateSite::NewCookies().size()));
  EXPECT_EQ(Buttons(), (TButtons{true, true, true, true}));
  EXPECT_EQ(dialog.lbChanges.Count(), 0);

  dialog.lvUpdates.SetItemIndex(RowOf(ID_ENGLISH));
  app::ProcessMessages();
  EXPECT_EQ(dialog.lbChanges.Items(), (std::vector<std::string>{"Fixed the \"Clean\" caption", "New texts, for the options"}));
  Shot(dialog.Handle(), "dialog-list-with-notes");
  dialog.lvUpdates.SetItemIndex(RowOf(ID_DELETE));
  app::ProcessMessages();
  EXPECT_EQ(dialog.lbChanges.Count(), 0) << "delete.bin has no notes";
  // The catalogue stays for the install pass.
  EXPECT_EQ(NamesIn(site.Updates()), (std::vector<std::string>{CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME}));
}

TEST_F(UpdateDialog, ChangeNotesAreSplitAsTheListFormatSays) {
  // Blanks, control characters and commas separate the notes. Quotes keep a note with blanks
  // whole, and a doubled quote inside them stands for one. A comma at the end adds an empty last
  // note, so "one," gives two, while an empty text gives none.
  struct {
    const char* changes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a b,c", {"a", "b", "c"}},
      {"\"a b\",c", {"a b", "c"}},
      {"", {}},
      {"one,", {"one", ""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"  lead\ttab\r\nline", {"lead", "tab", "line"}},
      {"caf\xC3\xA9 (UTF-8)", {"caf\xC3\xA9", "(UTF-8)"}},
      {"caf\xE9", {"caf\xC3\xA9"}},  // the ANSI code page
  };
  // One catalogue, signed by the publisher, listing english.lng once per case.
  std::vector<TUpdateRecordEx> entries;
  for (const auto& c : cases) {
    TUpdateRecordEx e;
    e.FileId = ID_ENGLISH;
    e.Size = 100;
    e.Version.Kind = vkText;
    // 9.0.0 is above the installed english.lng, so every case's entry is listed.
    e.Version.Value = TextVersionValue(9, 0, 0);
    e.Date = 0x01D9'0000'0000'0000ull;
    e.Changes = c.changes;
    // The length counts bytes, not characters: "caf\xC3\xA9 (UTF-8)" is 13 bytes long but has 12
    // characters.
    e.ChangesLength = static_cast<int32_t>(e.Changes.size());
    entries.push_back(e);
  }
  const uint8_t stamp[4] = {1, 2, 3, 4};
  const std::string catalogue = BuildCatalogue(entries, stamp);
  WriteAll(site.Served(CATALOGUE_NAME), catalogue);
  std::string reason;
  // The new catalogue needs a new signature by the site's key; under the old one the check would
  // refuse it and list nothing.
  ASSERT_TRUE(SignContent(TUpdateSite::Get().Key(), CATALOGUE_NAME, catalogue, site.Served(CATALOGUE_SIGNATURE_NAME), reason))
      << reason;
  ShowAndCheck();
  ASSERT_EQ(dialog.lvUpdates.Count(), static_cast<int>(std::size(cases))) << "two entries of one file are two rows";
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Rows keep the catalogue's order, so row i belongs to case i. RowOf would not do here,
    // because all the rows share one file id.
    dialog.lvUpdates.SetItemIndex(static_cast<int>(i));
    app::ProcessMessages();
    EXPECT_EQ(dialog.lbChanges.Items(), cases[i].lines) << cases[i].changes;
  }
}

TEST_F(UpdateDialog, SelectAllAndUpdateInstallsLeavesTheHeldFilesAndAsksForTheRestart) {
  ShowAndCheck();
  // Ticks all five rows, so a single pass meets both kinds of file: those that can be replaced now
  // and those the running program holds.
  dialog.btnSelAllClick();
  for (int i = 0; i < dialog.lvUpdates.Count(); ++i) EXPECT_TRUE(dialog.lvUpdates.Checked(i)) << i;
  const TBoxSeen box = UpdateAndAnswer("dialog-restart-question");
  EXPECT_EQ(box.Caption, english.Text("FormUpdater.Caption"));
  EXPECT_EQ(box.Text, english.Text("FormUpdater.RestartNeeded"));
  EXPECT_TRUE(dialog.RestartRequested());
  EXPECT_EQ(Status(), english.Text("FormUpdater.AppUpdated"));
  // Installed at once: what the running cleaner does not hold open.
  for (int id : {ID_DELETE, ID_COOKIES, ID_ENGLISH})
    EXPECT_EQ(site.Installed(id), TUpdateSite::Get().ReleaseFile(id)) << UpdateFiles[id].FileName;
  // Compares the program folder as a whole, so a held file that was replaced after all, or a stray
  // new one, would show here.
  EXPECT_EQ(site.ChangedFiles(), (std::vector<std::string>{"delete.bin", "cookies.def", "english.lng"}));
  // Left verified for the updater: the cleaner's program and its library.
  for (int id : {ID_TARNIX, ID_MISC}) {
    std::string reason;
    // The held files are checked again from the download folder, with the same call the updater's
    // tests use, because they are only as good there as their signatures.
    EXPECT_TRUE(VerifyDownloadedFile(site.Updates(), id, TUpdateSite::Get().KeyText(), reason)) << reason;
    EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(id)), imgRestart);
  }
  for (int id : {ID_DELETE, ID_COOKIES, ID_ENGLISH}) EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(id)), imgDone);
  // Each held file keeps its content, archive and signature, six names in all. The installed files
  // and the catalogue have left nothing behind.
  EXPECT_EQ(NamesIn(site.Updates()), (std::vector<std::string>{"misc.dll", "misc_dll.zip", "misc_dll.zip.sig", "tarnix.exe",
                                                               "tarnix_exe.zip", "tarnix_exe.zip.sig"}));
  EXPECT_EQ(Buttons(), (TButtons{true, true, true, true}));
}

// One tick on a file that can be replaced at once: the pass ends without a question, and the
// download folder is left empty, the catalogue included.
TEST_F(UpdateDialog, AFileThatTheCleanerDoesNotHoldNeedsNoRestart) {
  ShowAndCheck();
  Tick({ID_ENGLISH});
  const TBoxSeen box = UpdateAndAnswer();
  EXPECT_TRUE(box.Text.empty()) << "no restart question: " << box.Text;
  EXPECT_FALSE(dialog.RestartRequested());
  EXPECT_EQ(Status(), english.Text("FormUpdater.AppUpdated"));
  EXPECT_EQ(site.Installed(ID_ENGLISH), TUpdateSite::NewEnglish());
  EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(ID_ENGLISH)), imgDone);
  EXPECT_TRUE(NamesIn(site.Updates()).empty());
  Shot(dialog.Handle(), "dialog-done");
}

TEST_F(UpdateDialog, ARefusedFileFailsItsRowAndThePassTouchingNothing) {
  std::string a = ReadAll(site.Served("english_lng.zip"));
  // Flips one bit near the end of the served archive. Its length stays the same, so the size
  // cannot give the change away.
  a[a.size() - 10] ^= 0x04;
  WriteAll(site.Served("english_lng.zip"), a);
  ShowAndCheck();
  // A bad and a good file share the pass. The bad one marks its own row and turns the status into
  // an error, yet the good one is still installed and marked done.
  Tick({ID_ENGLISH, ID_COOKIES});
  UpdateAndAnswer();
  EXPECT_EQ(Status(), english.Text("FormUpdater.ErrorUpdating"));
  EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(ID_ENGLISH)), imgFailed);
  EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(ID_COOKIES)), imgDone);
  EXPECT_EQ(site.ChangedFiles(), std::vector<std::string>{"cookies.def"});
  EXPECT_TRUE(NamesIn(site.Updates()).empty());
  Shot(dialog.Handle(), "dialog-failed-row");
}

// Each end of a check: its status text, no row, the buttons for another check.
struct TCheckEnd {
  const char* what;
  // A plain function pointer, so the lambdas in the table can capture nothing and reach the site
  // through the parameter.
  void (*arrange)(TServedSite& site);
  const char* key;  // the status text's language key
  bool catalogueChecked;
  // Names the screenshot and, with its hyphens replaced, the test itself, so it must differ from
  // case to case.
  const char* shot;
};

// UpdateDialog is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CheckEnd : public UpdateDialog, public ::testing::WithParamInterface<TCheckEnd> {};

TEST_P(CheckEnd, ShowsItsStatusAndNoRow) {
  const TCheckEnd& c = GetParam();
  c.arrange(site);
  // The snapshot is taken after arrange, because the "nothing newer" case writes into the program
  // folder itself. With an earlier snapshot those files would count as changed by the dialog.
  site.Snapshot();
  ShowAndCheck();
  EXPECT_EQ(Status(), english.Text(c.key)) << c.what;
  EXPECT_EQ(dialog.lvUpdates.Count(), 0) << c.what;
  EXPECT_EQ(dialog.CatalogueChecked(), c.catalogueChecked) << c.what;
  // With no row there is nothing to select or update, but another check stays possible.
  EXPECT_EQ(Buttons(), (TButtons{true, false, false, true})) << c.what;
  EXPECT_TRUE(NamesIn(site.Updates()).empty()) << c.what;
  EXPECT_TRUE(site.ChangedFiles().empty()) << c.what;
  Shot(dialog.Handle(), std::string("dialog-") + c.shot);
}

// Serves other content under a signature that holds, so that a refusal is about the content and
// not about the signature.
void Resign(TServedSite& site, const std::string& content) {
  WriteAll(site.Served(CATALOGUE_NAME), content);
  std::string reason;
  ASSERT_TRUE(SignContent(TUpdateSite::Get().Key(), CATALOGUE_NAME, content, site.Served(CATALOGUE_SIGNATURE_NAME), reason))
      << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckEnd,
    ::testing::Values(
        TCheckEnd{"no update server", [](TServedSite&) { TUpdateSettingsScope::Remove(UPDATE_URL_VALUE_NAME); },
                  KEY_NO_SERVER, false, "no-server"},
        TCheckEnd{"an unusable server setting",
                  [](TServedSite&) { TUpdateSettingsScope::Set(UPDATE_URL_VALUE_NAME, "ftp://127.0.0.1/updates/"); },
                  KEY_NO_SERVER, false, "unusable-server"},
        TCheckEnd{"a missing catalogue",
                  [](TServedSite& s) { ::DeleteFileW(Widen(s.Served(CATALOGUE_NAME)).c_str()); },
                  "FormUpdater.ErrorList", false, "no-catalogue"},
        TCheckEnd{"a missing catalogue signature",
                  [](TServedSite& s) { ::DeleteFileW(Widen(s.Served(CATALOGUE_SIGNATURE_NAME)).c_str()); },
                  KEY_BAD_SIGNATURE, false, "unsigned-catalogue"},
        TCheckEnd{"a catalogue changed after signing",
                  [](TServedSite& s) {
                    std::string c = ReadAll(s.Served(CATALOGUE_NAME));
                    // The version is an 8-byte number at offset 24 + 32, lowest byte first, so
                    // byte 6 holds the low half of the first part. The signature is left as it was
                    // and no longer matches.
                    c[24 + 32 + 6] = 0x7F;  // the first entry's major version
                    WriteAll(s.Served(CATALOGUE_NAME), c);
                  },
                  KEY_BAD_SIGNATURE, false, "changed-catalogue"},
        TCheckEnd{"a catalogue signed with another key",
                  [](TServedSite& s) {
                    std::string reason;
                    // The served bytes stay the same and are signed correctly, but with a key made
                    // for this case, which is not the one in the settings.
                    ASSERT_TRUE(SignContent(NewKey(), CATALOGUE_NAME, ReadAll(s.Served(CATALOGUE_NAME)),
                                            s.Served(CATALOGUE_SIGNATURE_NAME), reason));
                  },
                  KEY_BAD_SIGNATURE, false, "foreign-catalogue"},
        TCheckEnd{"a signed catalogue this client cannot read",
                  [](TServedSite& s) { Resign(s, "TNXU, but no catalogue"); }, "FormUpdater.CheckSiteUpdates", false,
                  "unreadable-catalogue"},
        TCheckEnd{"nothing newer",
                  [](TServedSite& s) {
                    // Installs the release's own content for the five files a check would list.
                    // dutch.lng already matches, so nothing newer remains.
                    for (int id : {ID_TARNIX, ID_DELETE, ID_MISC, ID_COOKIES, ID_ENGLISH})
                      WriteAll(InstalledPath(s.ProgramFolder(), id), TUpdateSite::Get().ReleaseFile(id));
                  },
                  "FormUpdater.NoUpdates", true, "no-updates"}),
    [](const ::testing::TestParamInfo<TCheckEnd>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name: "no-server"
      // becomes "no_server".
      std::string name = info.param.shot;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST_F(UpdateDialog, TheStatusLineShowsTheDownloadingFileItsBytesAndTheFilesDone) {
  const std::string archive = ReadAll(site.Served("english_lng.zip"));
  // The server sends 10 bytes of the archive and then waits, which freezes the status line at a
  // known figure long enough to compare it.
  site.Server().Route(site.Route("english_lng.zip"), {200, archive, THttpTestServer::TMode::HoldAfter, 10});
  ShowAndCheck();
  Tick({ID_COOKIES, ID_ENGLISH});
  dialog.btnUpdateClick();
  const std::string line = english.Text("FormUpdater.DownloadFile") + " english.lng... ";
  // cookies.def comes before english.lng in the list, so the held archive is file 2 of 2. The
  // total is the full archive's size although only 10 bytes have come.
  const std::string figures = ByteSize(10) + " of " + ByteSize(static_cast<int64_t>(archive.size())) + ", file 2 of 2";
  EXPECT_TRUE(app::WaitUntil([&] { return Status() == line + figures; }, 30000)) << Status();
  EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(ID_COOKIES)), imgDone);
  EXPECT_EQ(dialog.lvUpdates.ItemImage(RowOf(ID_ENGLISH)), imgDownloading);
  EXPECT_EQ(Buttons(), (TButtons{false, false, false, true})) << "the list stays as it is while the pass runs";
  // A tick changed now goes back: the pass works on the ticks it started with.
  dialog.lvUpdates.SetChecked(RowOf(ID_DELETE), true);
  // The dialog takes the tick back while handling the list's notification, so messages must run
  // first. Both the box on screen and the row's own Ticked have to be clear.
  app::ProcessMessages();
  EXPECT_FALSE(dialog.lvUpdates.Checked(RowOf(ID_DELETE)));
  EXPECT_FALSE(dialog.Rows()[static_cast<size_t>(RowOf(ID_DELETE))].Ticked);
  Shot(dialog.Handle(), "dialog-downloading");
  // Releasing ends the held response. The test then waits for the pass to finish, so that nothing
  // is running when the fixture goes.
  site.Server().Release();
  site.Server().ClearRoutes();
  WaitIdle();
}

TEST_F(UpdateDialog, CheckingShowsTheCatalogueAndKeepsTheButtonsOff) {
  const std::string catalogue = ReadAll(site.Served(CATALOGUE_NAME));
  site.Server().Route(site.Route(CATALOGUE_NAME), {200, catalogue, THttpTestServer::TMode::HoldAfter, 8});
  // The steps of ShowAndCheck without its wait, since the state in the middle of the check is what
  // is looked at here.
  dialog.CenterOn(host.Handle());
  dialog.Show();
  dialog.FormShow();
  EXPECT_TRUE(dialog.Busy());
  EXPECT_EQ(Status(), english.Text("FormUpdater.DownloadFile") + " " + CATALOGUE_NAME + "...");
  EXPECT_EQ(Buttons(), (TButtons{false, false, false, true}));
  ASSERT_TRUE(app::WaitUntil([&] { return site.Server().WaitHolding(0); }, 30000));
  Shot(dialog.Handle(), "dialog-checking");
  dialog.btnCheckClick();  // no second check while one runs
  // The held catalogue is the one request so far. A second check, or asking for the signature
  // before the catalogue is complete, would raise the count.
  EXPECT_EQ(site.Server().Requests().size(), 1u);
  site.Server().Release();
  site.Server().ClearRoutes();
  ASSERT_TRUE(WaitIdle());
  // Release ends the response after its first 8 bytes instead of sending the rest, so the check
  // ends as a failed download.
  EXPECT_EQ(Status(), english.Text("FormUpdater.ErrorList")) << "the catalogue was cut off";
}

// The keyboard alone: Tab and Shift+Tab go round the list, the notes and the buttons in reading
// order, the arrows choose a row and show its notes, Space ticks it, Enter on Update installs
// it, and Escape closes the dialog as its close box does.
TEST_F(UpdateDialog, TheKeyboardAloneChoosesTicksAndUpdatesARow) {
  ShowAndCheck();
  dialog.lvUpdates.SetFocus();
  app::ProcessMessages();
  std::vector<std::string> order = {"lvUpdates", "lbChanges", "btnCheck", "btnUpdate", "btnSelAll", "btnClose"};
  EXPECT_EQ(TabTour(false, 12), order);
  std::reverse(order.begin() + 1, order.end());
  EXPECT_EQ(TabTour(true, 12), order);
  ASSERT_TRUE(dialog.lvUpdates.Focused());
  PressKey(VK_HOME);
  for (int i = 0; i < RowOf(ID_ENGLISH) && dialog.lvUpdates.ItemIndex() != RowOf(ID_ENGLISH); ++i) PressKey(VK_DOWN);
  ASSERT_EQ(dialog.lvUpdates.ItemIndex(), RowOf(ID_ENGLISH));
  EXPECT_EQ(dialog.lbChanges.Count(), 2) << "the row's notes";
  PressKey(VK_SPACE);
  EXPECT_TRUE(dialog.lvUpdates.Checked(RowOf(ID_ENGLISH)));
  Shot(dialog.Handle(), "dialog-keyboard");
  while (!dialog.btnUpdate.Focused() && !HasFailure()) {
    PressKey(VK_TAB);
    ASSERT_TRUE(dialog.btnUpdate.Enabled());
  }
  {
    TBoxAnswer answer(IDOK, std::string());
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitIdle());
  }
  EXPECT_EQ(site.ChangedFiles(), (std::vector<std::string>{"english.lng"}));
  dialog.btnClose.SetFocus();
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Visible()) << "Escape closes";
}

TEST_F(UpdateDialog, UpdateWithNothingTickedDoesNothingButComesBack) {
  ShowAndCheck();
  // The check has already made requests, so the count is taken now and must not move after the
  // click.
  const size_t requests = site.Server().Requests().size();
  dialog.btnUpdateClick();
  EXPECT_FALSE(dialog.Busy());
  EXPECT_TRUE(dialog.btnUpdate.Enabled());
  EXPECT_EQ(site.Server().Requests().size(), requests);
  // Unticking works too: a row ticked and unticked again is not updated.
  Tick({ID_ENGLISH});
  // Ticking and unticking both go through the list, so this shows that the dialog follows the box
  // in both directions and does not only collect ticks.
  dialog.lvUpdates.SetChecked(RowOf(ID_ENGLISH), false);
  dialog.btnUpdateClick();
  EXPECT_FALSE(dialog.Busy());
  EXPECT_TRUE(site.ChangedFiles().empty());
}

// A check that lists files and a close without an install leave "updates\" as the check found it,
// by the button and by the close box alike.
class CloseAfterTheList : public UpdateDialog, public ::testing::WithParamInterface<bool> {};
TEST_P(CloseAfterTheList, LeavesNoCatalogueBehind) {
  ShowAndCheck();
  ASSERT_EQ(NamesIn(site.Updates()), (std::vector<std::string>{CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME}));
  if (GetParam())
    dialog.btnCloseClick();
  else
    dialog.Close();
  app::ProcessMessages();
  EXPECT_TRUE(NamesIn(site.Updates()).empty()) << ::testing::PrintToString(NamesIn(site.Updates()));
  EXPECT_TRUE(site.ChangedFiles().empty());
}
INSTANTIATE_TEST_SUITE_P(Ways, CloseAfterTheList, ::testing::Values(true, false));

// Close during a download: with the button the list goes too, with the close box it stays; in
// both the download stops, nothing of it is left and nothing is installed.
struct TCloseWay {
  const char* what;
  bool button;
};
class CloseWhileDownloading : public UpdateDialog, public ::testing::WithParamInterface<TCloseWay> {};

TEST_P(CloseWhileDownloading, StopsTheDownloadAndClosesOnceItEnded) {
  const std::string archive = ReadAll(site.Served("english_lng.zip"));
  // Held after half of it: the download must still be waiting for the rest when the dialog is
  // closed (a fixed count could be the whole of a small archive, which then installs).
  ASSERT_GT(archive.size(), 20u);
  site.Server().Route(site.Route("english_lng.zip"),
                      {200, archive, THttpTestServer::TMode::HoldAfter, archive.size() / 2});
  ShowAndCheck();
  Tick({ID_COOKIES, ID_ENGLISH});
  dialog.btnUpdateClick();
  ASSERT_TRUE(app::WaitUntil([&] { return site.Server().WaitHolding(0); }, 30000));
  if (GetParam().button)
    dialog.btnCloseClick();
  else
    dialog.Close();
  EXPECT_TRUE(dialog.Visible()) << "it closes once the download has ended";
  ASSERT_TRUE(WaitIdle(15000)) << "cancelling wakes the waiting download at once";
  app::WaitUntil([&] { return !dialog.Visible() || dialog.ModalResult() == mrCancel; }, 5000);
  EXPECT_EQ(dialog.ModalResult(), mrCancel);
  EXPECT_EQ(dialog.lvUpdates.Count(), GetParam().button ? 0 : 5);
  for (int i = 0; i < dialog.lvUpdates.Count(); ++i) EXPECT_EQ(dialog.lvUpdates.ItemImage(i), -1) << i;
  EXPECT_TRUE(site.ChangedFiles().empty()) << ::testing::PrintToString(site.ChangedFiles()) << "\n"
                                           << ::testing::PrintToString(trace) << "\n"
                                           << ::testing::PrintToString(site.Server().Requests());
  // What had come (the cookies archive), what was coming (the partial english one) and the
  // catalogue are gone.
  EXPECT_TRUE(NamesIn(site.Updates()).empty()) << ::testing::PrintToString(NamesIn(site.Updates()));
  EXPECT_FALSE(dialog.RestartRequested());
  site.Server().Release();
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhileDownloading,
                         ::testing::Values(TCloseWay{"the Close button", true}, TCloseWay{"the close box", false}),
                         [](const ::testing::TestParamInfo<TCloseWay>& info) {
                           return info.param.button ? std::string("Button") : std::string("CloseBox");
                         });

}  // namespace
