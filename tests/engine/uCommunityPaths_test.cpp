// Variables of community paths (the 64-bit rules included) and wildcard expansion against real
// folders, links made from the Linux side, and bounds through an injected file system.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "uCommunityPaths.h"
#include "uCommunityTestTree.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

using test::MakeTree;
using test::Relative;
using test::TScratch;

// Gives the expansion tests a fixed set of folders, so their expected text does not depend on the
// machine. With wow64 false the two Native fields are left unset, and %ProgramFiles% then yields
// one path instead of two.
TCommunityFolders Folders(bool wow64) {
  TCommunityFolders f;
  f.LocalAppData = "C:\\Users\\u\\AppData\\Local";
  f.AppData = "C:\\Users\\u\\AppData\\Roaming\\";  // a trailing backslash is dropped on use
  f.ProgramData = "C:\\ProgramData";
  f.WinDir = "C:\\Windows";
  f.System = "C:\\Windows\\system32";
  f.SystemDrive = "C:";
  f.UserName = "u";
  f.ProgramFiles = "C:\\Program Files (x86)";
  f.CommonFiles = "C:\\Program Files (x86)\\Common Files";
  if (wow64) {
    f.ProgramFilesNative = "C:\\Program Files";
    f.CommonFilesNative = "C:\\Program Files\\Common Files";
  }
  f.Wow64 = wow64;
  // The return value, not the text, tells whether a variable exists. Names other than TNX_DATA get
  // false, and the "has no value" test relies on that for %NoSuchVariable% and %Nope%.
  f.Environment = [](const std::string& name, std::string& value) {
    if (name != "TNX_DATA") return false;
    value = "D:\\Data";
    return true;
  };
  return f;
}

struct TExpandCase {
  const char* path;
  bool wow64;
  std::vector<std::string> expected;  // "path <- variable folder"
};

// Besides plain substitution, the rows fix that names match in any case of letters and that a
// percent sign which is no part of a variable stays as text: C:\100%\a%b\c comes back unchanged,
// although it holds a pair of percent signs.
TEST(CommunityVariables, TableOfPaths) {
  const TExpandCase cases[] = {
      {"%LocalAppData%\\App\\Cache", false, {"C:\\Users\\u\\AppData\\Local\\App\\Cache <- C:\\Users\\u\\AppData\\Local"}},
      {"%LOCALAPPDATA%\\App", false, {"C:\\Users\\u\\AppData\\Local\\App <- C:\\Users\\u\\AppData\\Local"}},
      {"%AppData%\\App", false, {"C:\\Users\\u\\AppData\\Roaming\\App <- C:\\Users\\u\\AppData\\Roaming"}},
      {"%CommonAppData%\\App", false, {"C:\\ProgramData\\App <- C:\\ProgramData"}},
      {"%ProgramFiles%\\App", true,
       {"C:\\Program Files\\App <- C:\\Program Files", "C:\\Program Files (x86)\\App <- C:\\Program Files (x86)"}},
      {"%ProgramFiles%\\App", false, {"C:\\Program Files (x86)\\App <- C:\\Program Files (x86)"}},
      {"%CommonProgramFiles%\\Vendor", true,
       {"C:\\Program Files\\Common Files\\Vendor <- C:\\Program Files\\Common Files",
        "C:\\Program Files (x86)\\Common Files\\Vendor <- C:\\Program Files (x86)\\Common Files"}},
      // The 64-bit system folder through Sysnative, whichever way the rule names it.
      {"%WinDir%\\System32\\LogFiles", true, {"C:\\Windows\\Sysnative\\LogFiles <- C:\\Windows"}},
      {"%WinDir%\\system32\\LogFiles", false, {"C:\\Windows\\system32\\LogFiles <- C:\\Windows"}},
      {"%WinDir%\\Temp", true, {"C:\\Windows\\Temp <- C:\\Windows"}},
      {"%SystemDrive%\\Temp", false, {"C:\\Temp <- C:"}},
      {"%ProgramData%\\App\\%UserName%\\Logs", false, {"C:\\ProgramData\\App\\u\\Logs <- C:\\ProgramData"}},
      {"%TNX_DATA%\\App", false, {"D:\\Data\\App <- D:\\Data"}},
      {"C:\\Fixed\\Path", false, {"C:\\Fixed\\Path <- "}},
      {"C:\\100%\\a%b\\c", false, {"C:\\100%\\a%b\\c <- "}},
      {"C:\\App\\%UserName%", false, {"C:\\App\\u <- "}},
  };
  for (const TExpandCase& c : cases) {
    std::vector<TExpandedPath> out;
    std::string why;
    // A row that does not expand ends the test, while a wrong result below is only recorded and
    // the next row still runs.
    ASSERT_TRUE(ExpandCommunityVariables(c.path, Folders(c.wow64), out, why)) << c.path << ": " << why;
    std::vector<std::string> got;
    // Path and folder are joined into one string, so a single comparison checks both as well as
    // the number and order of the results.
    for (const TExpandedPath& p : out) got.push_back(p.Path + " <- " + p.VariableFolder);
    EXPECT_EQ(got, c.expected) << c.path;
  }
}

// Three ways to have no value: an unknown name at the start, a known name whose folder is empty,
// and an unknown name further along the path. Each makes the whole expansion fail; no path with
// the raw %name% left in it is accepted.
TEST(CommunityVariables, NameWithoutValueMakesThePathUnusable) {
  TCommunityFolders f = Folders(false);
  f.Public.clear();
  for (const char* path : {"%NoSuchVariable%\\App", "%Public%\\App", "C:\\App\\%Nope%"}) {
    std::vector<TExpandedPath> out;
    std::string why;
    EXPECT_FALSE(ExpandCommunityVariables(path, f, out, why)) << path;
    EXPECT_NE(why.find("has no value"), std::string::npos) << why;
  }
}

TEST(CommunityVariables, FoldersOfThisMachine) {
  const TCommunityFolders f = CommunityFoldersOfSystem();
  wchar_t win[MAX_PATH];
  // Zero means the call failed and the buffer holds no usable text, so the comparison below must
  // not run.
  ASSERT_GT(::GetWindowsDirectoryW(win, MAX_PATH), 0u);
  EXPECT_TRUE(SameTextAZ(f.WinDir, Narrow(win))) << f.WinDir;
  // The folders must come without a closing backslash because a rule brings its own separator
  // after the variable, as in %AppData%\App.
  for (const std::string* folder : {&f.LocalAppData, &f.AppData, &f.ProgramData, &f.UserProfile, &f.System, &f.Temp}) {
    EXPECT_FALSE(folder->empty());
    EXPECT_NE(folder->back(), '\\') << *folder;
    EXPECT_TRUE(DirectoryExists(*folder)) << *folder;
  }
  // Drive letter and colon only, so that %SystemDrive%\Temp becomes C:\Temp with a single
  // backslash.
  EXPECT_EQ(f.SystemDrive.size(), 2u);
  EXPECT_FALSE(f.UserName.empty());
  // The test prefix is a 64-bit one: this 32-bit program sees both program folders.
  ASSERT_TRUE(f.Wow64);
  EXPECT_FALSE(f.ProgramFilesNative.empty());
  // If both fields named the same folder, %ProgramFiles% would expand to that folder twice.
  EXPECT_FALSE(SameTextAZ(f.ProgramFilesNative, f.ProgramFiles));
  EXPECT_TRUE(DirectoryExists(f.ProgramFilesNative)) << f.ProgramFilesNative;
  // Sysnative is where the 64-bit system folder really lies for this process.
  std::vector<TExpandedPath> out;
  std::string why;
  ASSERT_TRUE(ExpandCommunityVariables("%WinDir%\\System32\\drivers", f, out, why));
  // Under WOW64 a %WinDir% rule still gives a single path; only the program folder variables are
  // doubled.
  ASSERT_EQ(out.size(), 1u);
  // Sysnative is an alias that Windows offers to 32-bit processes on 64-bit systems and not a real
  // folder, so this check would fail in a 64-bit build.
  EXPECT_TRUE(DirectoryExists(out[0].Path)) << out[0].Path;
}

// Each test gets its own scratch folder with the same small tree. The tree holds near misses on
// purpose: a profile without a Cache folder, a Cache that is a file, and names that share only the
// first letters.
class CommunityWildcards : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name that ends in a backslash becomes a folder, any other a file. The last one is "Café"
    // in UTF-8, where the accented letter takes two bytes.
    MakeTree(s_.Path(), {"Chrome\\User Data\\Default\\Cache\\", "Chrome\\User Data\\Profile 1\\Cache\\x.bin",
                         "Chrome\\User Data\\System Profile\\", "Chrome\\chrome.exe", "Chrome Beta\\User Data\\Default\\Cache\\",
                         "Chromium\\User Data\\Cache", "Caf\xC3\xA9\\Logs\\"});
  }
  // Runs a pattern below the scratch folder and cuts that folder off the results again. The
  // scratch path is joined without a separator, so it has to end in a backslash. With files set,
  // the last component may also name files.
  std::vector<std::string> Expand(const std::string& rel, bool files = false) {
    return Relative(s_.Path(), ExpandWildcards(s_.Path() + rel, SystemFileSystemProbe(), files).Paths);
  }
  TScratch s_{"glob"};
};

TEST_F(CommunityWildcards, ComponentByComponent) {
  // "Chrome*" takes Chrome and Chrome Beta but not Chromium. Under Chrome the second wildcard
  // meets three profiles, and System Profile drops out because it has no Cache, which leaves three
  // paths in all.
  EXPECT_EQ(Expand("Chrome*\\User Data\\*\\Cache"),
            (std::vector<std::string>{"Chrome Beta\\User Data\\Default\\Cache\\", "Chrome\\User Data\\Default\\Cache\\",
                                      "Chrome\\User Data\\Profile 1\\Cache\\"}));
  // The question mark stands for exactly one character, so neither Chromium nor Chrome Beta fits.
  EXPECT_EQ(Expand("Chrom?\\User Data"), (std::vector<std::string>{"Chrome\\User Data\\"}));
  // Literal components keep the spelling of the pattern; only the names matched by a wildcard take
  // their spelling from the disk.
  EXPECT_EQ(Expand("chrome\\user data\\*"),
            (std::vector<std::string>{"chrome\\user data\\Default\\", "chrome\\user data\\Profile 1\\",
                                      "chrome\\user data\\System Profile\\"}));
  // A file where a folder is asked for names nothing ("Chromium\User Data\Cache" is a file).
  EXPECT_EQ(Expand("Chrom*\\User Data\\Cache"), std::vector<std::string>());
  EXPECT_EQ(Expand("Nothing*\\Cache"), std::vector<std::string>());
  // The question mark must cover a whole character. Matching byte by byte would need two marks for
  // the accented letter and find nothing here.
  EXPECT_EQ(Expand("Caf?\\Logs"), (std::vector<std::string>{"Caf\xC3\xA9\\Logs\\"}));
}

TEST_F(CommunityWildcards, LiteralPathsAndFiles) {
  EXPECT_EQ(Expand("Chrome\\User Data"), (std::vector<std::string>{"Chrome\\User Data\\"}));
  // A folder comes back with one closing backslash whether or not the pattern had it.
  EXPECT_EQ(Expand("Chrome\\User Data\\"), (std::vector<std::string>{"Chrome\\User Data\\"}));
  EXPECT_EQ(Expand("Chrome\\Missing"), std::vector<std::string>());
  EXPECT_EQ(Expand("Chrome\\chrome.exe"), std::vector<std::string>());
  EXPECT_EQ(Expand("Chrome\\chrome.exe", true), (std::vector<std::string>{"Chrome\\chrome.exe"}));
  EXPECT_EQ(Expand("Chrome*\\*.exe", true), (std::vector<std::string>{"Chrome\\chrome.exe"}));
  // Only the last component may be a file. The two empty Cache folders match the pattern as far as
  // they go and add nothing.
  EXPECT_EQ(Expand("Chrome*\\User Data\\*\\Cache\\*.bin", true),
            (std::vector<std::string>{"Chrome\\User Data\\Profile 1\\Cache\\x.bin"}));
  // A path without a drive would depend on the current directory of the process, so it expands to
  // nothing.
  EXPECT_TRUE(ExpandWildcards("relative\\*", SystemFileSystemProbe()).Paths.empty());
}

// The caching probe sits on top of a counting one, which sits on top of the real file system. A
// counter therefore moves only when the cache has no answer of its own.
TEST_F(CommunityWildcards, CachingProbeAsksOncePerPathAndNeverBelowAMissingFolder) {
  // The lambdas hold these counters and the real probe by reference, so all of them must outlive
  // the cached probe.
  int attributeCalls = 0, listCalls = 0;
  const TFileSystemProbe real = SystemFileSystemProbe();
  TFileSystemProbe counting;
  counting.Attributes = [&](const std::string& p, uint32_t& a) {
    ++attributeCalls;
    return real.Attributes(p, a);
  };
  counting.List = [&](const std::string& f, std::vector<TDirEntry>& e) {
    ++listCalls;
    return real.List(f, e);
  };
  const TFileSystemProbe cached = CachingFileSystemProbe(counting);
  const std::string root = s_.Path();
  EXPECT_EQ(Relative(root, ExpandWildcards(root + "Chrome*\\User Data\\*\\Cache", cached).Paths),
            (std::vector<std::string>{"Chrome Beta\\User Data\\Default\\Cache\\", "Chrome\\User Data\\Default\\Cache\\",
                                      "Chrome\\User Data\\Profile 1\\Cache\\"}));
  // How many questions the first pattern costs is left open; the checks below count only what is
  // added to it.
  const int afterPattern = attributeCalls;
  // Folders are asked from the top down: "Missing" is asked, and found missing, once.
  EXPECT_TRUE(ExpandWildcards(root + "Missing\\App", cached).Paths.empty());
  // The scratch folder was already listed without "Missing" in it, yet one question is still
  // asked. "App" below it costs nothing.
  EXPECT_EQ(attributeCalls, afterPattern + 1);
  // Below it nothing is asked of the disk, in any case of letters.
  EXPECT_TRUE(ExpandWildcards(root + "MISSING\\App\\Deeper\\*\\Cache", cached).Paths.empty());
  EXPECT_TRUE(ExpandWildcards(root + "missing\\app", cached).Paths.empty());
  EXPECT_TRUE(ExpandWildcards(root + "Missing\\Other", cached).Paths.empty());
  EXPECT_EQ(attributeCalls, afterPattern + 1);
  // What a listing showed needs no question either; what it did not show is one question.
  uint32_t a = 0;
  EXPECT_TRUE(cached.Attributes(root + "CHROMIUM", a));  // in the listing of the scratch folder
  EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(attributeCalls, afterPattern + 1);
  EXPECT_FALSE(cached.Attributes(root + "Chrome\\Nothing", a));
  EXPECT_EQ(attributeCalls, afterPattern + 2);
  // Repeating the first pattern must move neither counter, so listings are remembered as well as
  // attributes.
  const int attributesAfterFirst = attributeCalls, listsAfterFirst = listCalls;
  EXPECT_EQ(ExpandWildcards(root + "Chrome*\\User Data\\*\\Cache", cached).Paths.size(), 3u);
  EXPECT_EQ(attributeCalls, attributesAfterFirst);
  EXPECT_EQ(listCalls, listsAfterFirst);
  std::vector<TDirEntry> entries;
  // The folder is known to be missing from the questions above, so its listing fails without a
  // call, despite the other case of letters and the closing backslash.
  EXPECT_FALSE(cached.List(root + "missing\\app\\", entries));
  EXPECT_EQ(listCalls, listsAfterFirst);
}

TEST(CommunityWildcardLinks, NeverThroughALink) {
  const std::string root = "C:\\tnx-community-links\\glob\\";
  // Without this folder the comparison below could still succeed, though no link had been tried.
  ASSERT_TRUE(DirectoryExists(root + "via")) << "the link fixture is missing";
  const TFileSystemProbe fs = SystemFileSystemProbe();
  // The wildcard meets "via" too, and DirectoryExists has just accepted it, but it must not appear
  // among the results.
  EXPECT_EQ(Relative(root, ExpandWildcards(root + "*\\Cache", fs).Paths),
            (std::vector<std::string>{"outside\\Cache\\", "real\\Cache\\"}));
  // A literal link component after a wildcard is not followed either.
  EXPECT_EQ(ExpandWildcards(root + "r*\\lnk\\Cache", fs).Paths, std::vector<std::string>());
}

// A file system of endless folders: every folder holds ten folders d0 to d9.
TFileSystemProbe EndlessFolders(size_t& listings) {
  TFileSystemProbe fs;
  // The counter belongs to the caller, who can set it back to zero between runs and must keep it
  // alive as long as the probe.
  fs.List = [&listings](const std::string&, std::vector<TDirEntry>& entries) {
    ++listings;
    entries.clear();
    for (int i = 0; i < 10; ++i) entries.push_back({"d" + std::to_string(i), FILE_ATTRIBUTE_DIRECTORY});
    return true;
  };
  // Every path asked for exists as a folder, so nothing but the length of the pattern or a limit
  // ends the expansion.
  fs.Attributes = [](const std::string&, uint32_t& a) {
    a = FILE_ATTRIBUTE_DIRECTORY;
    return true;
  };
  return fs;
}

TEST(CommunityWildcardLimits, ResultsAndListingsAreBounded) {
  size_t listings = 0;
  const TFileSystemProbe fs = EndlessFolders(listings);
  TWildcardLimits limits;
  limits.MaxResults = 50;
  limits.MaxListings = 1000;
  // Six wildcards over ten folders each would give a million paths.
  TWildcardResult r = ExpandWildcards("C:\\x\\*\\*\\*\\*\\*\\*", fs, false, limits);
  EXPECT_TRUE(r.Truncated);
  EXPECT_EQ(r.Paths.size(), 50u);
  for (const std::string& p : r.Paths) EXPECT_EQ(std::count(p.begin(), p.end(), '\\'), 8) << p;
  // Going level by level would take 1 + 10 + 100 + 1000 listings before the fifth level. Fifty
  // full paths within this bound need branches that are followed to their end first.
  EXPECT_LE(listings, 1000u);

  listings = 0;
  limits.MaxResults = 100000;
  // Three wildcards need 1 + 10 + 100 = 111 listings, and the thousand possible results stay below
  // MaxResults, so only the limit on listings can stop this run.
  limits.MaxListings = 25;
  r = ExpandWildcards("C:\\x\\*\\*\\*", fs, false, limits);
  EXPECT_TRUE(r.Truncated);
  EXPECT_EQ(listings, 25u);

  listings = 0;
  r = ExpandWildcards("C:\\x\\*\\*", fs, false, TWildcardLimits());
  EXPECT_FALSE(r.Truncated);
  EXPECT_EQ(r.Paths.size(), 100u);
  // One listing of C:\x and one for each of its ten folders; the hundred results fit the default
  // limits and nothing is marked as cut.
  EXPECT_EQ(listings, 11u);
}

TEST(CommunityWildcardLimits, LinksAndFilesInListingsAreSkipped) {
  TFileSystemProbe fs;
  fs.List = [](const std::string&, std::vector<TDirEntry>& entries) {
    entries = {{"plain", FILE_ATTRIBUTE_DIRECTORY},
               {"junction", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
               {"file", FILE_ATTRIBUTE_ARCHIVE}};
    return true;
  };
  // Attributes calls everything a plain folder, so the reparse flag of "junction" can be seen in
  // the listing alone.
  fs.Attributes = [](const std::string&, uint32_t& a) {
    a = FILE_ATTRIBUTE_DIRECTORY;
    return true;
  };
  EXPECT_EQ(ExpandWildcards("C:\\x\\*", fs).Paths, (std::vector<std::string>{"C:\\x\\plain\\"}));
  // Asking for files adds "file", without a closing backslash, but still leaves the junction out.
  EXPECT_EQ(ExpandWildcards("C:\\x\\*", fs, true).Paths, (std::vector<std::string>{"C:\\x\\plain\\", "C:\\x\\file"}));
}

}  // namespace
}  // namespace tnx
