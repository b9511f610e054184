// The update client end to end: a release folder built here, published with the publishing
// tool's own code, served on loopback; the check lists exactly the newer rows with their texts;
// select all and update installs at once what the cleaner does not hold open and leaves the rest
// verified for the updater; every refusal of a broken or hostile server leaves the installed
// files and an empty "updates\"; a cancel removes what was fetched.
#include "uUpdateClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "uDelimited.h"
#include "uHttpTestServer.h"
#include "uPublish.h"
#include "uSigningKey.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::NewKey;
using tnx::test::THttpTestServer;
using tnx::test::TScratch;

namespace {

// Indexes into UpdateFiles, which are also the FileId of a listed row. The rows come in this
// ascending order, and several tests rely on which file is handled before another.
constexpr int ID_TARNIX = 1, ID_DELETE = 2, ID_MISC = 6, ID_COOKIES = 7, ID_DUTCH = 10, ID_ENGLISH = 11;
// Requests arrive under this path, so a test that overrides a response with Route has to put it
// before the file name.
const char* const PREFIX = "/public/updates/v1_0/";

std::string StandIn(int v) { return ProgramFolder() + "fakecleaner_v" + std::to_string(v) + ".exe"; }

// Everything the client told its window.
struct TViewLog : IUpdateClientView {
  std::vector<size_t> added;
  std::vector<std::pair<size_t, int>> images;
  std::vector<std::string> started;
  std::vector<TTransferProgress> progress;
  std::vector<std::string> trace;
  // The fixture's Check and Update compare these counters with their value before the start to
  // learn that a run has ended.
  int checks = 0, passes = 0, unpacking = 0;
  TCheckResult check = TCheckResult::Cancelled;
  std::string checkReason;
  TPassResult pass;
  void RowAdded(size_t row) override { added.push_back(row); }
  // The callback tells which row changed but not its new image; the tests read that from
  // client->Rows().
  void RowImageChanged(size_t row) override { images.push_back({row, -100}); }
  void DownloadStarted(const std::string& name) override { started.push_back(name); }
  void DownloadProgress(const TTransferProgress& p) override { progress.push_back(p); }
  void CheckFinished(TCheckResult r, const std::string& reason) override {
    ++checks;
    check = r;
    checkReason = reason;
  }
  void PassFinished(const TPassResult& r) override {
    ++passes;
    pass = r;
  }
  void Unpacking() override { ++unpacking; }
  void Trace(const std::string& line) override { trace.push_back(line); }
};

// The suite publishes one release, and SetUp copies it to a served folder and builds an older
// installation in pf. A test then makes a client, calls Check, ticks rows and calls Update.
// Downloads report back through messages to the fixture's window, so progress is made only while
// that window is pumped.
class UpdateClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One release, published once; each test serves a fresh copy of it.
    TScratch* r = new TScratch("client_release");
    release_ = r->Path();
    published_ = release_ + "published\\";
    key_ = new TSigningKey(NewKey());
    test::MakeDirs(release_ + "files\\defines");
    test::MakeDirs(release_ + "files\\languages");
    const std::string files = release_ + "files\\";
    // One program stands for three binaries, so the cleaner, the delete tool and the library all
    // carry the same new version.
    for (int id : {ID_TARNIX, ID_DELETE, ID_MISC}) ::CopyFileW(Widen(StandIn(2)).c_str(), Widen(InstalledPath(files, id)).c_str(), FALSE);
    // A text file carries its version in brackets on its first line: 1.3.0 here against the
    // installed 1.2.0. Dutch is 1.0.0 on both sides and so must not be listed.
    test::WriteAll(InstalledPath(files, ID_COOKIES), "[1.3.0]\r\nnew cookies\r\n");
    test::WriteAll(InstalledPath(files, ID_ENGLISH), NewEnglish());
    test::WriteAll(InstalledPath(files, ID_DUTCH), "[1.0.0]\r\nsame dutch\r\n");
    // One line holds quotes and the other a comma, the two characters that need quoting in a
    // comma-delimited list, so the list test proves that both survive publishing and parsing.
    test::WriteAll(files + "english_lng.changes", "Fixed the \"Clean\" caption\r\nNew texts, for the options\r\n");
    // The third value is the stamp that the client later returns from CatalogueStamp.
    ASSERT_TRUE(Publish({files, published_, "00C0FFEE"}, *key_, [](const std::string&) {}));
    // An older english file, signed back then, for the downgrade.
    test::MakeDirs(release_ + "old\\languages");
    // Version 2.1.5 lies between the installed 2.1.0 and the published 2.2.0. It would pass as an
    // upgrade of the installed file, so a refusal has to come from comparing it with the version
    // that the catalogue promised.
    test::WriteAll(InstalledPath(release_ + "old\\", ID_ENGLISH), "[2.1.5]\r\nold english\r\n");
    // The same key signs it into a separate folder, so its signature is genuine and the current
    // release is not overwritten.
    ASSERT_TRUE(Publish({release_ + "old\\", release_ + "oldserver\\", "00000001"}, *key_, [](const std::string&) {}));
    scratch_ = r;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    delete key_;
  }
  static std::string NewEnglish() { return "[2.2.0]\r\nnew english\r\n"; }
  static std::string OldEnglish() { return "[2.1.0]\r\nenglish in place\r\n"; }

  // Besides running before each test, this is called at the top of every case in the table tests
  // to undo the previous case. The copies overwrite what is there, but routes, the contents of
  // "updates\" and files added to the served folder stay, and the loops deal with those themselves
  // where it matters.
  void SetUp() override {
    ASSERT_TRUE(server.Started());
    // The served copy of the release.
    for (const std::string& n : test::NamesIn(published_))
      ASSERT_TRUE(::CopyFileW(Widen(published_ + n).c_str(), Widen(served.Path() + n).c_str(), FALSE)) << n;
    // The installation: older programs and texts, the same dutch file.
    for (const char* sub : {"defines", "languages", "updates"}) test::MakeDirs(pf.Path() + sub);
    for (int id : {ID_TARNIX, ID_DELETE, ID_MISC})
      ASSERT_TRUE(::CopyFileW(Widen(StandIn(1)).c_str(), Widen(InstalledPath(pf.Path(), id)).c_str(), FALSE));
    test::WriteAll(InstalledPath(pf.Path(), ID_COOKIES), "[1.2.0]\r\nold cookies\r\n");
    test::WriteAll(InstalledPath(pf.Path(), ID_ENGLISH), OldEnglish());
    test::WriteAll(InstalledPath(pf.Path(), ID_DUTCH), "[1.0.0]\r\nsame dutch\r\n");
    // Taken after the installation is complete, as the reference for ExpectInstalledUntouched. Ids
    // start at 1, so element 0 stays empty, and the array has one element more than there are
    // files.
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) before[id] = test::ReadAll(InstalledPath(pf.Path(), id));
  }
  TUpdateClientSetup Setup(bool animate = false) {
    TUpdateClientSetup s;
    s.ProgramFolder = pf.Path();
    s.DownloadFolder = updates;
    s.BaseUrl = server.BaseUrl();
    s.KeyText = PublicKeyText(key_->Public);
    s.Window = window.Handle();
    s.ProgressIntervalMs = 0;
    s.AnimateUnpacking = animate;
    return s;
  }
  // The new client is built before the old one is destroyed, so for a moment both exist on the
  // same view and window.
  void MakeClient(const TUpdateClientSetup& s) { client = std::make_unique<TUpdateClient>(s, view); }
  // False means that the check was refused at the start or did not end within a minute; what it
  // found is in view.check. The counter is read before StartCheck, so a check that ends inside
  // that call is counted as well.
  bool Check() {
    const int n = view.checks;
    if (!client->StartCheck()) return false;
    return window.PumpUntil([&] { return view.checks > n; }, 60000);
  }
  // Works as Check does, with passes; a pass with nothing ticked is refused and gives false.
  bool Update() {
    const int n = view.passes;
    if (!client->StartUpdate()) return false;
    return window.PumpUntil([&] { return view.passes > n; }, 60000);
  }
  // An id that is not listed gives SIZE_MAX, which is no valid index, so callers first have to
  // establish that the check listed the file.
  size_t RowOf(int id) const {
    for (size_t i = 0; i < client->Rows().size(); ++i)
      if (client->Rows()[i].Entry.FileId == id) return i;
    return SIZE_MAX;
  }
  // Adds to the ticks already set and clears none.
  void Tick(std::initializer_list<int> ids) {
    for (int id : ids) client->SetTicked(RowOf(id), true);
  }
  // The installed files are byte for byte what they were.
  void ExpectInstalledUntouched(const std::string& what) {
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id)
      EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), id)), before[id]) << what << ": " << UpdateFiles[id].FileName;
  }
  std::string Served(const std::string& name) { return served.Path() + name; }
  // Replaces just the signature on the server: `content` is signed as table file `id` by `signer`,
  // and the archive stays as published. Signing works from a file, so the content passes through a
  // temporary one that is deleted before the client asks for anything.
  void Resign(const std::string& file, int id, const TSigningKey& signer, const std::string& content) {
    const std::string tmp = served.Path() + "sign.tmp";
    test::WriteAll(tmp, content);
    std::string reason;
    ASSERT_TRUE(SignUpdateFile(signer, tmp, id, Served(file), reason)) << reason;
    ::DeleteFileW(Widen(tmp).c_str());
  }

  static inline TScratch* scratch_ = nullptr;
  static inline std::string release_, published_;
  static inline TSigningKey* key_ = nullptr;

  // The order of these members matters: updates and server take their paths from the folders above
  // them. The window comes last and is therefore destroyed first, so its callback cannot reach a
  // client or view that is already gone.
  TScratch served{"client_served"};
  TScratch pf{"client_pf"};
  std::string updates = pf.Path() + "updates\\";
  THttpTestServer server{served.Path(), PREFIX};
  std::string before[UPDATE_FILE_COUNT + 1];
  TViewLog view;
  std::unique_ptr<TUpdateClient> client;
  test::TMessageWindow window{[this](UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DOWNLOAD_DONE) {
      // A finished download carries its result in l. With no client to hand it to,
      // TakeDownloadResult still takes it over, while a progress message is simply dropped.
      if (client)
        client->HandleDownloadDone(w, l);
      else
        TakeDownloadResult(l);
    } else if (m == WM_DOWNLOAD_PROGRESS && client) {
      client->HandleDownloadProgress(w, l);
    }
  }};
};

TEST_F(UpdateClient, CheckListsExactlyTheNewerRowsWithTheirTexts) {
  MakeClient(Setup());
  ASSERT_TRUE(Check());
  EXPECT_EQ(view.check, TCheckResult::Listed) << view.checkReason;
  EXPECT_TRUE(client->CatalogueChecked());
  EXPECT_EQ(client->CatalogueStamp(), "00C0FFEE");
  // In catalogue order; dutch.lng, equal in version, is absent.
  std::vector<int64_t> ids;
  for (const TUpdateRow& r : client->Rows()) ids.push_back(r.Entry.FileId);
  EXPECT_EQ(ids, (std::vector<int64_t>{ID_TARNIX, ID_DELETE, ID_MISC, ID_COOKIES, ID_ENGLISH}));
  EXPECT_EQ(view.added.size(), 5u);
  const TUpdateRecordEx& english = client->Rows()[RowOf(ID_ENGLISH)].Entry;
  EXPECT_EQ(VersionText(english.Version), "2.2.0");
  EXPECT_EQ(VersionText(client->Rows()[RowOf(ID_TARNIX)].Entry.Version), "1.0.4.2");
  EXPECT_FALSE(FormatFileDate(english.Date).empty());
  // The size in an entry is that of the unpacked content, 22 bytes here, not that of the archive.
  // The refusal of oversized archives depends on this.
  EXPECT_EQ(english.Size, static_cast<int64_t>(NewEnglish().size()));
  EXPECT_EQ(ParseDelimited(english.Changes, ','),
            (TStringList{"Fixed the \"Clean\" caption", "New texts, for the options"}));
  for (const TUpdateRow& r : client->Rows()) {
    EXPECT_FALSE(r.Ticked);
    EXPECT_EQ(r.Image, imgNone);
  }
  // The catalogue and its signature, then the second catalogue, which this server has not.
  EXPECT_EQ(view.started, (std::vector<std::string>{CATALOGUE_NAME, CATALOGUE_NAME, SECOND_CATALOGUE_NAME}));
  // The catalogue stays until the install pass ends.
  EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME}));
  EXPECT_FALSE(client->StartUpdate()) << "nothing is ticked";
}

TEST_F(UpdateClient, SelectAllInstallsWhatItCanAndLeavesTheHeldFilesVerifiedForTheUpdater) {
  MakeClient(Setup(true));
  ASSERT_TRUE(Check());
  client->TickAll();
  ASSERT_TRUE(Update());
  EXPECT_FALSE(view.pass.InstallFailed);
  EXPECT_TRUE(view.pass.RestartNeeded);
  EXPECT_TRUE(client->RestartNeeded());
  // Three of the five files can be replaced at once; the cleaner and its library count as staged,
  // not as failed, and are what makes the restart necessary.
  EXPECT_EQ(view.pass.Installed, 3u);
  EXPECT_EQ(view.pass.Staged, 2u);
  const std::string files = release_ + "files\\";
  for (int id : {ID_DELETE, ID_COOKIES, ID_ENGLISH})
    EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), id)), test::ReadAll(InstalledPath(files, id))) << id;
  for (int id : {ID_TARNIX, ID_MISC}) {
    EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), id)), before[id]) << "held open by the cleaner: " << id;
    std::string reason;
    // The updater runs later, so what waits on disk has to pass verification again from the folder
    // alone.
    EXPECT_TRUE(VerifyDownloadedFile(updates, id, PublicKeyText(key_->Public), reason)) << reason;
  }
  EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{"misc.dll", "misc_dll.zip", "misc_dll.zip.sig",
                                                              "tarnix.exe", "tarnix_exe.zip", "tarnix_exe.zip.sig"}));
  EXPECT_EQ(client->Rows()[RowOf(ID_TARNIX)].Image, imgRestart);
  EXPECT_EQ(client->Rows()[RowOf(ID_MISC)].Image, imgRestart);
  for (int id : {ID_DELETE, ID_COOKIES, ID_ENGLISH}) EXPECT_EQ(client->Rows()[RowOf(id)].Image, imgDone) << id;
  // Downloads shown by name, progress counted in files of the ticked ones, unpacking animated.
  EXPECT_EQ(std::count(view.started.begin(), view.started.end(), std::string("english.lng")), 2);
  ASSERT_FALSE(view.progress.empty());
  EXPECT_EQ(view.progress.back().FilesTotal, 5u);
  // FilesDone counts the files finished before the current one, so the last report, made during
  // the fifth file, says 4 of 5.
  EXPECT_EQ(view.progress.back().FilesDone, 4u);
  EXPECT_EQ(view.progress.back().FileName, "english.lng");
  // With the animation on, each of the five files calls Unpacking four times.
  EXPECT_EQ(view.unpacking, 5 * 4);
}

TEST_F(UpdateClient, ACatalogueThatIsNotThePublishersListsNothing) {
  const TSigningKey other = NewKey();
  const std::string catalogue = test::ReadAll(Served(CATALOGUE_NAME));
  struct {
    const char* what;
    std::function<void()> arrange;
    TCheckResult result;
  } cases[] = {
      {"a missing catalogue", [&] { ::DeleteFileW(Widen(Served(CATALOGUE_NAME)).c_str()); }, TCheckResult::DownloadFailed},
      {"a missing signature", [&] { ::DeleteFileW(Widen(Served(CATALOGUE_SIGNATURE_NAME)).c_str()); },
       TCheckResult::BadSignature},
      {"a signature from another key", [&] { Resign(CATALOGUE_SIGNATURE_NAME, ID_ENGLISH, other, catalogue); },
       TCheckResult::BadSignature},
      {"a raised value", [&] {
         std::string c = catalogue;
         // Raises the low byte of the major version (bits 48 to 55 of the packed value) after
         // signing. The catalogue still parses, so the signature is the thing that has to catch
         // it.
         c[24 + 32 + 6] = 0x7F;  // the first entry's major version
         test::WriteAll(Served(CATALOGUE_NAME), c);
       }, TCheckResult::BadSignature},
      {"not a catalogue, unsigned", [&] { test::WriteAll(Served(CATALOGUE_NAME), "<html>maintenance</html>"); },
       TCheckResult::BadSignature},
      {"not a catalogue, signed", [&] {
         // With a genuine signature the same kind of garbage gives BadFormat, while the unsigned
         // page above gives BadSignature: the signature is judged before the content is parsed.
         test::WriteAll(Served(CATALOGUE_NAME), "signed garbage");
         std::string reason;
         ASSERT_TRUE(SignContent(*key_, CATALOGUE_NAME, "signed garbage", Served(CATALOGUE_SIGNATURE_NAME), reason));
       }, TCheckResult::BadFormat},
      {"an endless catalogue", [&] {
         // The body has no end, so the client must give up by itself; otherwise Check would run
         // into its one minute limit and the case would fail.
         server.Route(std::string(PREFIX) + CATALOGUE_NAME, {200, "", THttpTestServer::TMode::Endless});
       }, TCheckResult::DownloadFailed},
  };
  for (const auto& c : cases) {
    SetUp();
    // Routes outlive SetUp, and one left from an earlier case would hide the served file.
    server.ClearRoutes();
    c.arrange();
    view = TViewLog();
    MakeClient(Setup());
    ASSERT_TRUE(Check()) << c.what;
    EXPECT_EQ(view.check, c.result) << c.what << ": " << CheckResultName(view.check) << " " << view.checkReason;
    EXPECT_TRUE(client->Rows().empty()) << c.what;
    EXPECT_TRUE(view.added.empty()) << c.what;
    EXPECT_FALSE(client->CatalogueChecked()) << c.what;
    // A catalogue that was refused must not stay behind, where a later step could take it for a
    // checked one.
    EXPECT_TRUE(test::NamesIn(updates).empty()) << c.what;
  }
}

// The files beyond the first table come from the second catalogue: its rows follow the first
// one's and install as they do; an id this client does not know is skipped and named; a second
// catalogue that is missing, unsigned or signed by another key leaves the first one's rows.
TEST_F(UpdateClient, SecondCatalogueAddsTheLaterFilesAndItsFaultsLeaveTheFirstOnesRows) {
  constexpr int ID_PROGRAMS = 16;
  const std::string later = release_ + "later\\", laterServer = release_ + "laterserver\\";
  test::MakeDirs(later + "defines");
  test::WriteAll(InstalledPath(later, ID_PROGRAMS), "[1.1.0]\r\nnew programs\r\n");
  // This release holds a single file beyond the first table, so its second catalogue has exactly
  // one row. It is published apart from the main release, whose first catalogue stays in use.
  ASSERT_TRUE(Publish({later, laterServer, "00C0FFEF"}, *key_, [](const std::string&) {}));
  const TSigningKey other = NewKey();
  // The second catalogue with a row of a still later file before the known one.
  std::string second = test::ReadAll(laterServer + SECOND_CATALOGUE_NAME), stamp;
  std::vector<TUpdateRecordEx> rows;
  ASSERT_EQ(ParseCatalogue(reinterpret_cast<const uint8_t*>(second.data()), second.size(), stamp,
                           [&](TUpdateRecordEx&& e) { rows.push_back(e); }),
            TCatalogueResult::Ok);
  ASSERT_EQ(rows.size(), 1u);
  TUpdateRecordEx unknown = rows[0];
  unknown.FileId = 17;
  // The unknown row goes in front, so a reader that stopped at it instead of skipping it would
  // lose programs.def and fail the case.
  rows.insert(rows.begin(), unknown);
  // The stamp given to Publish above, written as four bytes.
  const uint8_t raw[4] = {0, 0xC0, 0xFF, 0xEF};
  const std::string withUnknown = BuildCatalogue(rows, raw);

  struct {
    const char* what;
    std::function<void()> arrange;
    bool offered;          // programs.def is listed
    const char* traced;    // a trace line that says why (or what was skipped)
  } cases[] = {
      {"the published second catalogue", [] {}, true, nullptr},
      {"a row of a file this client does not know", [&] {
         test::WriteAll(Served(SECOND_CATALOGUE_NAME), withUnknown);
         std::string reason;
         ASSERT_TRUE(SignContent(*key_, SECOND_CATALOGUE_NAME, withUnknown, Served(SECOND_CATALOGUE_SIGNATURE_NAME), reason));
       }, true, "Update catalogue _tnxwul2_dat.zip: file id 17 is not known to this version, skipped"},
      {"no second catalogue", [&] { ::DeleteFileW(Widen(Served(SECOND_CATALOGUE_NAME)).c_str()); }, false,
       "Update check: the server has no second catalogue"},
      {"a second catalogue without its signature",
       [&] { ::DeleteFileW(Widen(Served(SECOND_CATALOGUE_SIGNATURE_NAME)).c_str()); }, false,
       "Update check: the second catalogue has no signature, its files are not offered"},
      {"a second catalogue signed by another key", [&] {
         std::string reason;
         // The content is right and the key is wrong. No trace line is demanded here; the case is
         // judged by the missing row.
         ASSERT_TRUE(SignContent(other, SECOND_CATALOGUE_NAME, second, Served(SECOND_CATALOGUE_SIGNATURE_NAME), reason));
       }, false, nullptr},
      {"the first catalogue's signature beside the second", [&] {
         ::CopyFileW(Widen(Served(CATALOGUE_SIGNATURE_NAME)).c_str(), Widen(Served(SECOND_CATALOGUE_SIGNATURE_NAME)).c_str(), FALSE);
       }, false, nullptr},
  };
  for (const auto& c : cases) {
    SetUp();
    // Installed at 1.0.0, below the published 1.1.0, as a file of equal version would not be
    // listed.
    test::WriteAll(InstalledPath(pf.Path(), ID_PROGRAMS), "[1.0.0]\r\nold programs\r\n");
    // SetUp restores just the main release, so the files of the later one are copied anew for each
    // case before arrange removes or replaces some of them.
    for (const char* n : {SECOND_CATALOGUE_NAME, SECOND_CATALOGUE_SIGNATURE_NAME, "programs_def.zip", "programs_def.zip.sig"})
      ASSERT_TRUE(::CopyFileW(Widen(laterServer + n).c_str(), Widen(Served(n)).c_str(), FALSE)) << n;
    c.arrange();
    view = TViewLog();
    MakeClient(Setup());
    ASSERT_TRUE(Check()) << c.what;
    // A fault in the second catalogue does not change the result of the check, since the first
    // catalogue was read completely.
    EXPECT_EQ(view.check, TCheckResult::Listed) << c.what << ": " << view.checkReason;
    std::vector<int64_t> ids;
    for (const TUpdateRow& r : client->Rows()) ids.push_back(r.Entry.FileId);
    std::vector<int64_t> expected = {ID_TARNIX, ID_DELETE, ID_MISC, ID_COOKIES, ID_ENGLISH};
    if (c.offered) expected.push_back(ID_PROGRAMS);
    EXPECT_EQ(ids, expected) << c.what;
    if (c.traced) {
      EXPECT_NE(std::find(view.trace.begin(), view.trace.end(), std::string(c.traced)), view.trace.end()) << c.what;
    }
    // The refused cases end here; the others go on to install the extra file through the normal
    // pass.
    if (!c.offered) continue;
    Tick({ID_PROGRAMS});
    ASSERT_TRUE(Update()) << c.what;
    EXPECT_FALSE(view.pass.InstallFailed) << c.what;
    EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), ID_PROGRAMS)), "[1.1.0]\r\nnew programs\r\n") << c.what;
  }
}

TEST_F(UpdateClient, AnErrorWhileReadingEndsTheListButKeepsTheRowsBeforeIt) {
  // A text-versioned file the catalogue names cannot be read: its version is unknown.
  ::DeleteFileW(Widen(InstalledPath(pf.Path(), ID_DUTCH)).c_str());
  MakeClient(Setup());
  ASSERT_TRUE(Check());
  // Dutch has id 10, so the rows up to cookies (7) are already listed when reading stops, and
  // english (11) is not reached although a newer one is published.
  EXPECT_EQ(view.check, TCheckResult::ReadError);
  EXPECT_NE(view.checkReason.find("dutch.lng"), std::string::npos) << view.checkReason;
  std::vector<int64_t> ids;
  for (const TUpdateRow& r : client->Rows()) ids.push_back(r.Entry.FileId);
  EXPECT_EQ(ids, (std::vector<int64_t>{ID_TARNIX, ID_DELETE, ID_MISC, ID_COOKIES}));
  EXPECT_FALSE(client->CatalogueChecked());
  // Those rows can still be installed from the catalogue they came from.
  Tick({ID_COOKIES});
  ASSERT_TRUE(Update());
  EXPECT_FALSE(view.pass.InstallFailed);
  EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), ID_COOKIES)), "[1.3.0]\r\nnew cookies\r\n");
}

TEST_F(UpdateClient, NoServerConfiguredFetchesNothing) {
  TUpdateClientSetup s = Setup();
  s.BaseUrl.clear();
  MakeClient(s);
  // The check still starts and reports its result through CheckFinished, so the window learns the
  // reason in the usual way.
  ASSERT_TRUE(Check());
  EXPECT_EQ(view.check, TCheckResult::NoServer);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(test::NamesIn(updates).empty());
}

TEST_F(UpdateClient, EveryRefusalLeavesTheInstalledFilesAndAnEmptyUpdatesFolder) {
  const TSigningKey other = NewKey();
  const std::string english = std::string(PREFIX) + "english_lng.zip";
  struct {
    const char* what;
    std::function<void()> arrange;
    bool withTarnix;  // tarnix.exe ticked before it, left verified for the updater
  } cases[] = {
      {"a 404", [&] { ::DeleteFileW(Widen(Served("english_lng.zip")).c_str()); }, false},
      {"the server going away mid-download", [&] {
         // The server sends 20 bytes of a correct archive and then drops the connection, so a
         // partial file has to be cleaned up.
         server.Route(english, {200, test::ReadAll(Served("english_lng.zip")), THttpTestServer::TMode::DropAfter, 20});
       }, false},
      {"a truncated archive", [&] {
         std::string a = test::ReadAll(Served("english_lng.zip"));
         test::WriteAll(Served("english_lng.zip"), a.substr(0, a.size() - 12));
       }, false},
      {"a flipped byte", [&] {
         std::string a = test::ReadAll(Served("english_lng.zip"));
         // An exclusive or with 0x04 is certain to change the byte, and the length stays the same,
         // so a size check cannot notice it.
         a[a.size() - 10] ^= 0x04;
         test::WriteAll(Served("english_lng.zip"), a);
       }, false},
      {"a signature from another key", [&] { Resign("english_lng.zip.sig", ID_ENGLISH, other, NewEnglish()); }, false},
      {"a signature of another file", [&] {
         ::CopyFileW(Widen(Served("dutch_lng.zip.sig")).c_str(), Widen(Served("english_lng.zip.sig")).c_str(), FALSE);
       }, false},
      {"an older signed file listed with a higher value", [&] {
         // The archive and its signature go together, so everything about the file is genuine
         // except that it is 2.1.5 where the catalogue promises 2.2.0.
         for (const char* n : {"english_lng.zip", "english_lng.zip.sig"})
           ::CopyFileW(Widen(release_ + "oldserver\\" + n).c_str(), Widen(Served(n)).c_str(), FALSE);
       }, false},
      {"an archive whose stored name is another table file", [&] {
         test::WriteAll(Served("english_lng.zip"), BuildArchive("tarnix.exe", "not the cleaner"));
       }, true},
      {"an archive that inflates far past its entry's size", [&] {
         // The entry promises 22 bytes and the archive yields a million more, so unpacking has to
         // be bounded by the entry and not by the archive.
         test::WriteAll(Served("english_lng.zip"), BuildArchive("english.lng", NewEnglish() + std::string(1000000, '\0')));
       }, false},
  };
  for (const auto& c : cases) {
    SetUp();
    server.ClearRoutes();
    // SetUp does not empty this folder, and the case with tarnix.exe leaves three files in it on
    // purpose.
    test::RemoveTree(updates);
    test::MakeDirs(updates);
    c.arrange();
    view = TViewLog();
    MakeClient(Setup());
    ASSERT_TRUE(Check()) << c.what;
    ASSERT_EQ(view.check, TCheckResult::Listed) << c.what;
    if (c.withTarnix) Tick({ID_TARNIX});
    Tick({ID_ENGLISH});
    ASSERT_TRUE(Update()) << c.what;
    EXPECT_TRUE(view.pass.InstallFailed) << c.what;
    // One failure even where tarnix.exe was ticked too: a bad row does not spoil the one staged
    // before it.
    EXPECT_EQ(view.pass.Failed, 1u) << c.what;
    EXPECT_EQ(client->Rows()[RowOf(ID_ENGLISH)].Image, imgFailed) << c.what;
    ExpectInstalledUntouched(c.what);
    if (c.withTarnix) {
      EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{"tarnix.exe", "tarnix_exe.zip", "tarnix_exe.zip.sig"}))
          << c.what;
      EXPECT_EQ(test::ReadAll(updates + "tarnix.exe"), test::ReadAll(StandIn(2))) << c.what;
    } else {
      EXPECT_TRUE(test::NamesIn(updates).empty()) << c.what;
    }
  }
}

TEST_F(UpdateClient, AFailedPassDoesNotMakeTheNextOneFail) {
  const std::string archive = test::ReadAll(Served("cookies_def.zip"));
  ::DeleteFileW(Widen(Served("cookies_def.zip")).c_str());
  MakeClient(Setup());
  ASSERT_TRUE(Check());
  Tick({ID_COOKIES});
  ASSERT_TRUE(Update());
  EXPECT_TRUE(view.pass.InstallFailed);
  EXPECT_FALSE(view.pass.RestartNeeded);
  EXPECT_NE(std::find_if(view.trace.begin(), view.trace.end(),
                         [](const std::string& l) { return l.find("cookies_def.zip failed (not found)") != std::string::npos; }),
            view.trace.end());
  test::WriteAll(Served("cookies_def.zip"), archive);
  // The failed pass has cleared "updates\" of the catalogue as well, so a new check has to fetch
  // it and build the rows again, and the tick is set anew.
  ASSERT_TRUE(Check());
  Tick({ID_COOKIES});
  ASSERT_TRUE(Update());
  EXPECT_FALSE(view.pass.InstallFailed);
  EXPECT_EQ(test::ReadAll(InstalledPath(pf.Path(), ID_COOKIES)), "[1.3.0]\r\nnew cookies\r\n");
  EXPECT_TRUE(test::NamesIn(updates).empty());
}

TEST_F(UpdateClient, CancelStopsThePassAndRemovesWhatWasFetched) {
  // The server stops after 10 bytes and keeps the connection open, so the pass is surely in the
  // middle of this download when it is cancelled. Cookies comes earlier in the catalogue and is
  // complete by then.
  server.Route(std::string(PREFIX) + "english_lng.zip",
               {200, test::ReadAll(Served("english_lng.zip")), THttpTestServer::TMode::HoldAfter, 10});
  MakeClient(Setup());
  ASSERT_TRUE(Check());
  Tick({ID_COOKIES, ID_ENGLISH});
  // Started directly, because the fixture's Update would wait for the end of a pass that cannot
  // end by itself.
  ASSERT_TRUE(client->StartUpdate());
  // WaitHolding is polled with a wait of 0 inside the pump. A blocking wait would stop the
  // messages through which the cookies download finishes, and the english one would not be
  // reached.
  ASSERT_TRUE(window.PumpUntil([&] { return server.WaitHolding(0); }, 30000));
  EXPECT_TRUE(client->Busy());
  EXPECT_FALSE(client->StartCheck()) << "no check while a pass runs";
  client->Cancel();
  ASSERT_TRUE(window.PumpUntil([&] { return view.passes > 0; }, 10000));
  EXPECT_TRUE(view.pass.Cancelled);
  EXPECT_FALSE(client->Busy());
  ExpectInstalledUntouched("cancelled");
  // The cookies archive had come already; it goes too, and so does the partial english one, and
  // the catalogue: "updates\" is as the check found it.
  EXPECT_TRUE(test::NamesIn(updates).empty());
  EXPECT_EQ(client->Rows().size(), 5u) << "the list stays for another pass";
  // Released after the checks, so the pass must have ended while the server was still holding the
  // connection.
  server.Release();
}

TEST_F(UpdateClient, EndingWithoutAnInstallLeavesTheFolderAsTheCheckFoundIt) {
  MakeClient(Setup());
  ASSERT_TRUE(Check());
  ASSERT_EQ(test::NamesIn(updates), (std::vector<std::string>{CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME}));
  // A file that the client did not put there; clearing the whole folder instead of removing the
  // catalogue and its signature by name would lose it.
  test::WriteAll(updates + "notes.txt", "the user's");
  client->EndWithoutInstall();
  EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{"notes.txt"}));
}

}  // namespace
