// A seeded profile (a Chromium-style browser with two profiles, a media player cache, a program
// whose detection key is absent) and a small definitions file: detection, resolution and the
// exclusions together name exactly the expected files, and refused folders are named.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "uCommunityResolve.h"
#include "uCommunityTestTree.h"
#include "uHandles.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

using test::MakeTree;
using test::Relative;
using test::TScratch;

// Chromium is detected by a folder and the player by a registry key, the absent program asks for a
// key that is never created, and Reckless has no detection rule and so counts as detected. The
// order matters, because one test takes Reckless by its index.
const char* const kDefinitions =
    "; Version: 240101\r\n"
    "; # of entries: 5\r\n"
    "[Chromium Cache *]\r\n"
    "LangSecRef=3029\r\n"
    "DetectFile=%LocalAppData%\\Chromium\\User Data\r\n"
    "FileKey1=%LocalAppData%\\Chromium\\User Data\\*\\Cache|*|RECURSE\r\n"
    "FileKey2=%LocalAppData%\\Chromium\\User Data\\*|Current Session;Last Tabs\r\n"
    "ExcludeKey1=FILE|%LocalAppData%\\Chromium\\User Data\\Profile 1\\Cache\\|keep.idx\r\n"
    "ExcludeKey2=PATH|%LocalAppData%\\Chromium\\User Data\\Default\\Cache\\Pinned\\\r\n"
    "[Media Player *]\r\n"
    "LangSecRef=3023\r\n"
    "Detect=HKCU\\Software\\TnxCommunityTest\\MediaPlayer\r\n"
    "FileKey1=%AppData%\\TnxPlayer\\cache|*.tmp|REMOVESELF\r\n"
    "ExcludeKey1=PATH|%AppData%\\TnxPlayer\\cache\\sub\\|keep*\r\n"
    "RegKey1=HKCU\\Software\\TnxCommunityTest\\MediaPlayer\\Recent\r\n"
    "[Absent Program *]\r\n"
    "Detect=HKCU\\Software\\TnxCommunityTest\\Absent\r\n"
    "FileKey1=%AppData%\\TnxPlayer|*.ini\r\n"
    "[Reckless *]\r\n"
    "FileKey1=%SystemDrive%\\|*.log\r\n"
    "FileKey2=%LocalAppData%\\..\\..|*\r\n"
    "FileKey3=%WinDir%|*.log\r\n"
    "FileKey4=%AppData%\\TnxPlayer|*.ini\r\n"
    "FileKey5=%NoSuchVariable%\\x|*\r\n";

// Rules are resolved against a scratch profile and a registry key of the test's own, both built
// afresh for each test.
class CommunityResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some files are there to be left alone: Bookmarks fits no pattern, c.dat is not a *.tmp file,
    // and config.ini is named only by the absent program and by Reckless. keep.idx appears twice,
    // once where an exclusion applies and once below that folder.
    MakeTree(s_.Path(), {
                            "Local\\Chromium\\User Data\\Default\\Cache\\data_0",
                            "Local\\Chromium\\User Data\\Default\\Cache\\f_000001",
                            "Local\\Chromium\\User Data\\Default\\Cache\\Pinned\\p.bin",
                            "Local\\Chromium\\User Data\\Default\\Current Session",
                            "Local\\Chromium\\User Data\\Default\\Bookmarks",
                            "Local\\Chromium\\User Data\\Profile 1\\Cache\\data_0",
                            "Local\\Chromium\\User Data\\Profile 1\\Cache\\keep.idx",
                            "Local\\Chromium\\User Data\\Profile 1\\Cache\\index\\keep.idx",
                            "Local\\Chromium\\User Data\\Profile 1\\Last Tabs",
                            "Roaming\\TnxPlayer\\cache\\a.tmp",
                            "Roaming\\TnxPlayer\\cache\\sub\\b.tmp",
                            "Roaming\\TnxPlayer\\cache\\sub\\keep.tmp",
                            "Roaming\\TnxPlayer\\cache\\sub\\c.dat",
                            "Roaming\\TnxPlayer\\config.ini",
                        });
    // The environment begins as the real one, so %WinDir% and %SystemDrive% in the Reckless entry
    // mean the actual system folders. Only the two profile folders are turned towards the scratch
    // tree.
    env_ = TCommunityEnvironment::OfSystem();
    env_.Folders.LocalAppData = s_ / "Local";
    env_.Folders.AppData = s_ / "Roaming";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TnxCommunityTest");
    TRegKey k;
    // Creating Recent also creates MediaPlayer above it, and that key is what the player's Detect
    // line looks for.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\TnxCommunityTest\\MediaPlayer\\Recent", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TnxCommunityTest"); }

  // What a walk of the resolved folders takes: the files matching a FileKey's patterns, directly
  // in its folder or (RECURSE) below it, unless an exclusion keeps them.
  static void Walk(const std::string& folder, const TResolvedFileKey& k, const TCommunityExclusions& x,
                   std::vector<std::string>& found) {
    WIN32_FIND_DATAW fd;
    // The folder must end in a backslash, since the search mask is added directly to it.
    TFindHandle h(::FindFirstFileW(Widen(folder + "*").c_str(), &fd));
    // A folder that is missing or cannot be read adds nothing.
    if (!h) return;
    do {
      const std::string name = Narrow(fd.cFileName);
      if (name == "." || name == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // An excluded folder is not entered at all, so the files below it are never tested one by
        // one. That is how Pinned\p.bin stays out.
        if (k.Recurse && !x.IsExcludedFolder(folder + name + "\\")) Walk(folder + name + "\\", k, x, found);
      } else if (CommunityMaskMatchesAny(name, k.Patterns) && !x.IsExcluded(folder + name)) {
        found.push_back(folder + name);
      }
    } while (::FindNextFileW(h.Get(), &fd));
  }

  TScratch s_{"profile"};
  TCommunityEnvironment env_;
};

TEST_F(CommunityResolve, SeededProfileGivesExactlyTheExpectedObjects) {
  const TCommunityDefs defs = ReadCommunityDefs(kDefinitions);
  ASSERT_TRUE(defs.Diagnostics.empty());
  EXPECT_EQ(defs.Version, "240101");
  ASSERT_EQ(defs.Entries.size(), 4u);

  std::vector<std::string> detected, found, folders;
  for (const TCommunityEntry& e : defs.Entries) {
    // If the absent program passed this check, its *.ini rule would add config.ini to the files
    // found.
    if (!IsCommunityEntryDetected(e, env_)) continue;
    detected.push_back(e.Name);
    // Skipped only after its name is recorded, because the list of detected entries below includes
    // it.
    if (e.Name == "Reckless") continue;  // its own test below
    const TResolvedEntry r = ResolveCommunityEntry(e, env_);
    // The streamed text is evaluated only when the check fails, so the first message is not read
    // from an empty list.
    EXPECT_TRUE(r.Messages.empty()) << e.Name << ": " << r.Messages[0];
    for (const TResolvedFileKey& k : r.Folders) {
      // A REMOVESELF key also recurses, as the files found in cache\sub show, so RemoveSelf has to
      // be tested first or the folder would be marked R.
      folders.push_back(k.Folder + (k.RemoveSelf ? " S" : k.Recurse ? " R" : ""));
      Walk(k.Folder, k, r.Exclusions, found);
    }
  }
  EXPECT_EQ(detected, (std::vector<std::string>{"Chromium Cache", "Media Player", "Reckless"}));
  // Two FileKeys with a wildcard over two profiles make four folders, and the player's cache is
  // the fifth.
  EXPECT_EQ(Relative(s_.Path(), folders), (std::vector<std::string>{
                                              "Local\\Chromium\\User Data\\Default\\",
                                              "Local\\Chromium\\User Data\\Default\\Cache\\ R",
                                              "Local\\Chromium\\User Data\\Profile 1\\",
                                              "Local\\Chromium\\User Data\\Profile 1\\Cache\\ R",
                                              "Roaming\\TnxPlayer\\cache\\ S",
                                          }));
  // The FILE exclusion covers keep.idx directly in Cache, so index\keep.idx is still taken. In the
  // player's sub folder the mask keep* holds back keep.tmp alone, and b.tmp is found.
  EXPECT_EQ(Relative(s_.Path(), found), (std::vector<std::string>{
                                            "Local\\Chromium\\User Data\\Default\\Cache\\data_0",
                                            "Local\\Chromium\\User Data\\Default\\Cache\\f_000001",
                                            "Local\\Chromium\\User Data\\Default\\Current Session",
                                            "Local\\Chromium\\User Data\\Profile 1\\Cache\\data_0",
                                            "Local\\Chromium\\User Data\\Profile 1\\Cache\\index\\keep.idx",
                                            "Local\\Chromium\\User Data\\Profile 1\\Last Tabs",
                                            "Roaming\\TnxPlayer\\cache\\a.tmp",
                                            "Roaming\\TnxPlayer\\cache\\sub\\b.tmp",
                                        }));
}

TEST_F(CommunityResolve, FoldersThatFailTheConfinedCheckAreRefusedAndTheRestIsUsed) {
  const TCommunityDefs defs = ReadCommunityDefs(kDefinitions);
  ASSERT_EQ(defs.Entries.size(), 4u);
  // Resolved directly, without asking for detection first.
  const TResolvedEntry r = ResolveCommunityEntry(defs.Entries[3], env_);
  // Of five FileKeys only the fourth leaves a folder; one bad key does not cost the entry its good
  // ones.
  ASSERT_EQ(r.Folders.size(), 1u);
  EXPECT_EQ(Relative(s_.Path(), {r.Folders[0].Folder}), (std::vector<std::string>{"Roaming\\TnxPlayer\\"}));
  // One message for each rejected key, in the order of the keys.
  ASSERT_EQ(r.Messages.size(), 4u);
  EXPECT_NE(r.Messages[0].find("Reckless: FileKey1 refused:"), std::string::npos) << r.Messages[0];
  EXPECT_NE(r.Messages[0].find("a drive root"), std::string::npos) << r.Messages[0];
  EXPECT_NE(r.Messages[1].find("FileKey2 refused:"), std::string::npos) << r.Messages[1];
  // Followed literally, the two steps up would lead from Local to the folder above the scratch
  // folder. The path is refused as written and not shortened first.
  EXPECT_NE(r.Messages[1].find("not a normalised path"), std::string::npos) << r.Messages[1];
  EXPECT_NE(r.Messages[2].find("FileKey3 refused:"), std::string::npos) << r.Messages[2];
  EXPECT_NE(r.Messages[2].find("the Windows or system folder itself"), std::string::npos) << r.Messages[2];
  // A missing variable is worded differently from a refusal: here there was no folder to check.
  EXPECT_EQ(r.Messages[3], "Reckless: FileKey5 cannot be resolved (%NoSuchVariable% has no value)");
}

TEST_F(CommunityResolve, AnExclusionThatCannotBeResolvedDropsTheWholeEntry) {
  // These lines end in a plain line feed, while the larger definitions use carriage return and
  // line feed; the reader has to take both.
  const TCommunityDefs defs = ReadCommunityDefs(
      "[Guarded *]\nFileKey1=%AppData%\\TnxPlayer\\cache|*.tmp|RECURSE\nExcludeKey1=PATH|%NoSuchVariable%\\keep\\\n");
  ASSERT_EQ(defs.Entries.size(), 1u);
  const TResolvedEntry r = ResolveCommunityEntry(defs.Entries[0], env_);
  // FileKey1 would resolve by itself. Using it without its exclusion could take files that the
  // entry means to keep, so no folder is returned at all.
  EXPECT_TRUE(r.Folders.empty());
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_NE(r.Messages[0].find("ExcludeKey1 cannot be resolved"), std::string::npos) << r.Messages[0];
}

// The exclusion has no file mask and therefore covers all of sub. FileKey1 points at just that
// folder and drops out, while FileKey2 on the parent folder remains.
TEST_F(CommunityResolve, AFolderKeptWholeIsNotResolved) {
  const TCommunityDefs defs = ReadCommunityDefs(
      "[Kept *]\nFileKey1=%AppData%\\TnxPlayer\\cache\\sub|*\nFileKey2=%AppData%\\TnxPlayer\\cache|*\n"
      "ExcludeKey1=PATH|%AppData%\\TnxPlayer\\cache\\sub\n");
  ASSERT_EQ(defs.Entries.size(), 1u);
  const TResolvedEntry r = ResolveCommunityEntry(defs.Entries[0], env_);
  ASSERT_EQ(r.Folders.size(), 1u);
  // Number is the one written in the FileKey's name and not a position in the result: the only
  // folder left carries 2.
  EXPECT_EQ(r.Folders[0].Number, 2);
}

}  // namespace
}  // namespace tnx
