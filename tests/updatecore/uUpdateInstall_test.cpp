// The install step of one downloaded entry, on real files: a text file installed at once, a
// library left with its signature for the updater, and every refusal (another key, another
// file's signature, other content, another table name in the archive, no signature, no
// archive, a truncated or flipped archive, content past the entry's size, an older signed file
// listed under a higher value, a file no newer than the installed one, an installed file held
// open) leaving the installed file as it was and nothing of the entry in "updates\".
#include "uUpdateInstall.h"

#include <gtest/gtest.h>

#include <functional>

#include "uPublish.h"
#include "uSigningKey.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::NewKey;
using tnx::test::TScratch;

namespace {

constexpr int ID_TARNIX = 1, ID_MISC = 6, ID_ENGLISH = 11, ID_DUTCH = 10;
// Packs a version so that plain integer comparison orders it: the first part from bit 48, the
// second from bit 32, the third below. V(2, 1, 8) is 562954248388616, one more than V(2, 1, 7).
// This holds while the second part stays below 65536 and the third below 2^32.
constexpr int64_t V(int64_t a, int64_t b, int64_t c) { return (a << 48) | (b << 32) | c; }

// The stand-in programs of version 1.0.4.1 and 1.0.4.2, beside this test.
std::string StandIn(int v) { return ProgramFolder() + "fakecleaner_v" + std::to_string(v) + ".exe"; }

// Runs InstallEntry without a server. Prepare builds a program folder, Stage writes what a
// download would have left in "updates\", Entry makes the catalogue's claim about it, and Install
// joins the two. A test creates a disagreement by varying one of these against the others.
class InstallStep : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(root.Path() + "pf\\"); }
  // Removes the whole root, so it also serves a test that wants to start again with another
  // program folder.
  void TearDown() override { test::RemoveTree(root.Path()); }
  void Prepare(const std::string& programFolder) {
    pf = programFolder;
    updates = pf + "updates\\";
    test::MakeDirs(pf);
    for (const char* sub : {"defines", "languages", "updates"}) test::MakeDirs(pf + sub);
    // English 2.1.7 and the older cleaner are installed, but misc.dll is not, which the test of
    // the held library relies on.
    test::WriteAll(InstalledPath(pf, ID_ENGLISH), installedEnglish);
    ASSERT_TRUE(::CopyFileW(Widen(StandIn(1)).c_str(), Widen(InstalledPath(pf, ID_TARNIX)).c_str(), FALSE));
    // Built last, since it takes the paths that were set above.
    folders = TInstallFolders{pf, updates, keyText};
  }
  // The archive of `id` holding `content` under `storedName`, and a signature by `signer` over
  // `signedContent` as table file `signedId`.
  void Stage(int id, const std::string& content, const std::string& storedName, const TSigningKey& signer,
             const std::string& signedContent, int signedId) {
    test::WriteAll(updates + UpdateFiles[id].ArchiveName, BuildArchive(storedName, content));
    // Kept in root and not in "updates\", so the temporary file cannot appear in what Waiting
    // returns.
    const std::string scratch = root.Path() + "signed.tmp";
    test::WriteAll(scratch, signedContent);
    std::string reason;
    ASSERT_TRUE(SignUpdateFile(signer, scratch, signedId, updates + SignatureName(id), reason)) << reason;
    ::DeleteFileW(Widen(scratch).c_str());
  }
  // Archive, stored name, key and signature agree; a case that needs a fault in the files damages
  // them afterwards.
  void StageGood(int id, const std::string& content) { Stage(id, content, UpdateFiles[id].FileName, publisher, content, id); }
  // Only the fields set here differ from a default record; size is the unpacked size that the
  // content may not exceed.
  static TUpdateRecordEx Entry(int id, int32_t kind, int64_t value, int64_t size) {
    TUpdateRecordEx e;
    e.FileId = id;
    e.Version.Kind = kind;
    e.Version.Value = value;
    e.Size = size;
    return e;
  }
  TInstallOutcome Install(const TUpdateRecordEx& e) {
    TCompression c;
    return InstallEntry(folders, e, c);
  }
  std::vector<std::string> Waiting() { return test::NamesIn(updates); }

  TScratch root{"install_step"};
  std::string pf, updates;
  TSigningKey publisher = NewKey();
  // Derived from publisher, so it has to be declared after it.
  std::string keyText = PublicKeyText(publisher.Public);
  TInstallFolders folders;
  const std::string installedEnglish = "[2.1.7]\r\nold texts\r\n";
  const std::string newEnglish = "[2.1.8]\r\nnew texts\r\n";
};

TEST_F(InstallStep, TextFileIsInstalledAtOnceAndNothingStays) {
  StageGood(ID_ENGLISH, newEnglish);
  TInstallOutcome out = Install(Entry(ID_ENGLISH, vkText, V(2, 1, 8), static_cast<int64_t>(newEnglish.size())));
  EXPECT_EQ(out.Image, imgDone) << out.Reason;
  EXPECT_FALSE(out.Failed);
  EXPECT_FALSE(out.RestartNeeded);
  EXPECT_EQ(test::ReadAll(InstalledPath(pf, ID_ENGLISH)), newEnglish);
  // Success clears the archive, the signature and the unpacked copy.
  EXPECT_TRUE(Waiting().empty());
  EXPECT_EQ(test::NamesIn(pf + "languages"), std::vector<std::string>{"english.lng"});  // no temporary file left
}

TEST_F(InstallStep, HeldLibraryWaitsVerifiedForTheUpdater) {
  const std::string library = test::ReadAll(StandIn(2));
  StageGood(ID_MISC, library);
  const TVersionStamp v = ReadLocalVersion(StandIn(2));
  TInstallOutcome out = Install(Entry(ID_MISC, vkBinary, v.Value, static_cast<int64_t>(library.size())));
  EXPECT_EQ(out.Image, imgRestart) << out.Reason;
  EXPECT_TRUE(out.RestartNeeded);
  EXPECT_FALSE(out.Failed);
  EXPECT_EQ(Waiting(), (std::vector<std::string>{"misc.dll", "misc_dll.zip", "misc_dll.zip.sig"}));
  // No misc.dll was installed, so nothing was locked: the file waits because of which file it is,
  // not because a copy failed.
  EXPECT_FALSE(test::HasFile(InstalledPath(pf, ID_MISC)));
  std::string reason;
  EXPECT_TRUE(VerifyDownloadedFile(updates, ID_MISC, keyText, reason)) << reason;
}

TEST_F(InstallStep, UnderAUtf8ProgramFolder) {
  // Drops the folder made by SetUp and builds the same installation under a path with a space and
  // characters beyond ASCII, given in UTF-8. A path that skipped the conversion to wide characters
  // would miss its files on most code pages.
  TearDown();
  Prepare(root.Path() + "Programmi \xC3\xA0 \xE4\xB8\xAD\xE6\x96\x87\\");  // "à 中文"
  StageGood(ID_ENGLISH, newEnglish);
  TInstallOutcome out = Install(Entry(ID_ENGLISH, vkText, V(2, 1, 8), static_cast<int64_t>(newEnglish.size())));
  EXPECT_EQ(out.Image, imgDone) << out.Reason;
  EXPECT_EQ(test::ReadAll(InstalledPath(pf, ID_ENGLISH)), newEnglish);
  EXPECT_TRUE(Waiting().empty());
}

TEST_F(InstallStep, EveryRefusalLeavesTheInstalledFileAndNothingInUpdates) {
  const int64_t size = static_cast<int64_t>(newEnglish.size());
  const TSigningKey other = NewKey();
  // A verified program file left by an earlier row for the updater must survive every refusal.
  const std::string waitingTarnix = test::ReadAll(StandIn(2));
  const std::string older = "[2.1.5]\r\nolder texts, signed long ago\r\n";
  // In the signature cases the archive itself is sound. The dutch one covers the very same bytes
  // under id 10 instead of 11, so the table id has to be part of what is verified. In the version
  // cases the signature is genuine and the number decides: 2.1.5 does not meet the promised 2.1.8,
  // and 2.1.7 over an installed 2.1.7 is not newer.
  struct {
    const char* what;
    std::function<void()> stage;
    TUpdateRecordEx entry;
  } cases[] = {
      {"another key", [&] { Stage(ID_ENGLISH, newEnglish, "english.lng", other, newEnglish, ID_ENGLISH); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"a signature of another file",
       [&] { Stage(ID_ENGLISH, newEnglish, "english.lng", publisher, "[2.1.8]\r\ndutch\r\n", ID_ENGLISH); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"the dutch signature over the same content",
       [&] { Stage(ID_ENGLISH, newEnglish, "english.lng", publisher, newEnglish, ID_DUTCH); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"another table name stored", [&] { Stage(ID_ENGLISH, newEnglish, "tarnix.exe", publisher, newEnglish, ID_ENGLISH); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"no signature",
       [&] {
         StageGood(ID_ENGLISH, newEnglish);
         ::DeleteFileW(Widen(updates + SignatureName(ID_ENGLISH)).c_str());
       },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"no archive",
       [&] {
         StageGood(ID_ENGLISH, newEnglish);
         ::DeleteFileW(Widen(updates + UpdateFiles[ID_ENGLISH].ArchiveName).c_str());
       },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"a truncated archive",
       [&] {
         StageGood(ID_ENGLISH, newEnglish);
         const std::string a = test::ReadAll(updates + "english_lng.zip");
         // The signature stays as it was, so the damage has to be found in the archive.
         test::WriteAll(updates + "english_lng.zip", a.substr(0, a.size() - 10));
       },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"a flipped byte",
       [&] {
         StageGood(ID_ENGLISH, newEnglish);
         std::string a = test::ReadAll(updates + "english_lng.zip");
         // Flips a single bit and keeps the length.
         a[a.size() - 8] ^= 0x20;
         test::WriteAll(updates + "english_lng.zip", a);
       },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"content past the entry's size", [&] { StageGood(ID_ENGLISH, newEnglish + std::string(1000000, ' ')); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), size)},
      {"an older signed file listed under a higher value", [&] { StageGood(ID_ENGLISH, older); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 8), static_cast<int64_t>(older.size()))},
      {"the promised version, but not newer than the installed one",
       [&] { StageGood(ID_ENGLISH, installedEnglish); },
       Entry(ID_ENGLISH, vkText, V(2, 1, 7), static_cast<int64_t>(installedEnglish.size()))},
      {"a program whose own version is not the catalogue's",
       [&] { StageGood(ID_TARNIX, waitingTarnix); },
       Entry(ID_TARNIX, vkBinary, ReadLocalVersion(StandIn(2)).Value + 1, static_cast<int64_t>(waitingTarnix.size()))},
      {"a program older than the installed one",
       [&] { StageGood(ID_TARNIX, test::ReadAll(StandIn(1))); },
       Entry(ID_TARNIX, vkBinary, ReadLocalVersion(StandIn(1)).Value, static_cast<int64_t>(waitingTarnix.size()))},
  };
  for (const auto& c : cases) {
    // Planted anew for each case and deleted at its end, so one case cannot lend its file to the
    // next.
    test::WriteAll(updates + "tarnix.exe", waitingTarnix);
    c.stage();
    TInstallOutcome out = Install(c.entry);
    EXPECT_EQ(out.Image, imgFailed) << c.what;
    EXPECT_TRUE(out.Failed) << c.what;
    EXPECT_FALSE(out.Reason.empty()) << c.what;
    EXPECT_EQ(test::ReadAll(InstalledPath(pf, ID_ENGLISH)), installedEnglish) << c.what;
    EXPECT_EQ(test::ReadAll(InstalledPath(pf, ID_TARNIX)), test::ReadAll(StandIn(1))) << c.what;
    // The archive, signature and partial output of the refused entry are gone, but cleaning up by
    // emptying the folder would have taken tarnix.exe too.
    EXPECT_EQ(Waiting(), std::vector<std::string>{"tarnix.exe"}) << c.what << ": " << out.Reason;
    // The last two cases are about tarnix.exe itself. In the last one the refused archive holds
    // the older program, so these bytes show that rejected content did not replace the copy that
    // was waiting.
    EXPECT_EQ(test::ReadAll(updates + "tarnix.exe"), waitingTarnix) << c.what;
    ::DeleteFileW(Widen(updates + "tarnix.exe").c_str());
  }
}

TEST_F(InstallStep, AFileHeldOpenIsNotReplacedAndTheRowFails) {
  StageGood(ID_ENGLISH, newEnglish);
  // Reading and writing are shared but deletion is not, so the installed version can still be read
  // while renaming over the file or deleting it fails.
  THandle held(::CreateFileW(Widen(InstalledPath(pf, ID_ENGLISH)).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  TInstallOutcome out = Install(Entry(ID_ENGLISH, vkText, V(2, 1, 8), static_cast<int64_t>(newEnglish.size())));
  // Closed before the checks and the teardown, as an open handle would keep the folder from being
  // removed.
  held.Reset();
  EXPECT_EQ(out.Image, imgFailed);
  EXPECT_TRUE(out.Failed) << "a copy that failed is a failed row, not an updated one";
  EXPECT_EQ(test::ReadAll(InstalledPath(pf, ID_ENGLISH)), installedEnglish);
  // The temporary file used for the replacement must go on failure as well.
  EXPECT_EQ(test::NamesIn(pf + "languages"), std::vector<std::string>{"english.lng"});
  EXPECT_TRUE(Waiting().empty());
}

}  // namespace
