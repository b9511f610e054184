// Detection of community entries: Windows version ranges, registry keys, files with variables
// and wildcards, the browser families, and entries whose detection could not be read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "uCommunityDetect.h"
#include "uCommunityTestTree.h"
#include "uTestFiles.h"

namespace tnx {
namespace {

using test::MakeTree;
using test::TScratch;

// Parses short snippets of definition text with ReadCommunityDefs and checks what detection makes
// of the entries that come out. The range tests feed WindowsVersionInRange with versions built by
// V, while the kernel test asks the machine itself. The fixture builds an environment from scratch
// folders, a set Windows version and a set of strings that stands for the registry, so its table
// runs against known surroundings. The last test uses the system's own environment instead.
TWinVersion V(uint32_t major, uint32_t minor, uint32_t build = 0, int parts = 3) { return {major, minor, build, parts}; }

TEST(CommunityDetectOS, RangesCompareTheGivenParts) {
  // The entries are taken by position below: a lower bound only, an upper bound only, both bounds,
  // and no DetectOS at all, which accepts even 4.0.
  const TCommunityDefs d = ReadCommunityDefs("[A]\nDetectOS=6.1|\n[B]\nDetectOS=|6.3\n[C]\nDetectOS=6.2|6.3\n[D]\n");
  ASSERT_EQ(d.Entries.size(), 4u);
  const TCommunityDetectOS &min61 = d.Entries[0].DetectOS, &max63 = d.Entries[1].DetectOS,
                           &range = d.Entries[2].DetectOS, &none = d.Entries[3].DetectOS;
  // A bound of two parts leaves the build out of the comparison: 6.3.9600 still lies within
  // "|6.3". The parts compare as numbers, so 10.0 is above 6.3, although as text it would sort
  // below.
  struct {
    const TCommunityDetectOS* range;
    TWinVersion v;
    bool in;
  } cases[] = {
      {&min61, V(6, 1, 7601), true},  {&min61, V(6, 0, 6002), false}, {&min61, V(10, 0, 19045), true},
      {&max63, V(6, 3, 9600), true},  {&max63, V(10, 0, 1), false},   {&max63, V(5, 1, 2600), true},
      {&range, V(6, 1, 7601), false}, {&range, V(6, 2, 9200), true},  {&range, V(6, 4, 0), false},
      {&none, V(4, 0, 0), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowsVersionInRange(*c.range, c.v), c.in) << c.v.Major << "." << c.v.Minor << "." << c.v.Build;
}

TEST(CommunityDetectOS, RunningVersionComesFromTheKernel) {
  // The result differs from machine to machine, so only lower bounds can be checked here, not one
  // exact version.
  const TWinVersion v = RunningWindowsVersion();
  EXPECT_EQ(v.Parts, 3);
  EXPECT_GE(v.Major, 6u);
  EXPECT_GT(v.Build, 0u);
}

class CommunityDetect : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTree(s_.Path(), {"Local\\Google\\Chrome\\User Data\\Default\\", "Local\\Vendor\\Tool 2\\tool.exe",
                         "Roaming\\Thunderbird\\Profiles\\", "Roaming\\Opera\\Opera\\"});
    env_.Folders.LocalAppData = s_ / "Local";
    env_.Folders.AppData = s_ / "Roaming";
    env_.Files = SystemFileSystemProbe();
    env_.Windows = V(6, 1, 7601);
    // Keys are looked up when an entry is tested, so keys_ may be filled after this assignment.
    // The set compares exactly, case included, and a hive other than LocalMachine counts as HKCU.
    env_.KeyExists = [this](TCommunityHive h, const std::string& key) {
      return keys_.count((h == TCommunityHive::LocalMachine ? "HKLM\\" : "HKCU\\") + key) > 0;
    };
    keys_ = {"HKCU\\Software\\Present", "HKLM\\Software\\Machine"};
  }
  bool Detected(const std::string& body) {
    const TCommunityDefs d = ReadCommunityDefs("[Entry *]\n" + body);
    EXPECT_EQ(d.Entries.size(), 1u);
    // EXPECT_EQ does not stop the test, so the check for empty keeps Entries[0] from being read
    // when the body did not parse into an entry.
    return !d.Entries.empty() && IsCommunityEntryDetected(d.Entries[0], env_);
  }
  TScratch s_{"detect"};
  TCommunityEnvironment env_;
  std::set<std::string> keys_;
};

TEST_F(CommunityDetect, TableOfEntries) {
  // Several detections in one entry are alternatives: one hit is enough, even beside a line that
  // cannot be read. DetectOS is a condition on top: with Windows at 6.1, "6.2|" rejects an entry
  // whose key is present.
  const struct {
    const char* body;
    bool detected;
  } cases[] = {
      {"FileKey1=%AppData%\\X|*\n", true},  // no detection at all
      {"Detect=HKCU\\Software\\Present\n", true},
      {"Detect=HKCU\\Software\\Absent\n", false},
      {"Detect1=HKCU\\Software\\Absent\nDetect2=HKLM\\Software\\Machine\n", true},
      {"DetectFile=%LocalAppData%\\Vendor\\Tool*\\tool.exe\n", true},
      {"DetectFile=%LocalAppData%\\Vendor\\Tool*\n", true},
      {"DetectFile=%LocalAppData%\\Vendor\\Other*\\tool.exe\n", false},
      {"DetectFile=%NoSuchVariable%\\Vendor\n", false},
      {"Detect=HKCU\\Software\\Absent\nDetectFile=%LocalAppData%\\Vendor\n", true},
      {"SpecialDetect=DET_CHROME\n", true},
      {"SpecialDetect=DET_MOZILLA\n", false},
      {"SpecialDetect=DET_THUNDERBIRD\n", true},
      {"SpecialDetect=DET_OPERA\n", true},
      // The Windows range comes first.
      {"DetectOS=6.2|\nDetect=HKCU\\Software\\Present\n", false},
      {"DetectOS=|6.1\n", true},
      {"DetectOS=6.2|\n", false},
      // A detection that cannot be read never makes the entry apply everywhere.
      {"Detect=HKCC\\Software\\Present\n", false},
      {"SpecialDetect=DET_SOMETHING\n", false},
      {"DetectOS=sometime\n", false},
      {"Detect1=HKCC\\Software\\Present\nDetect2=HKCU\\Software\\Present\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Detected(c.body), c.detected) << c.body;
}

TEST_F(CommunityDetect, RealRegistryInBothViews) {
  TCommunityEnvironment env = TCommunityEnvironment::OfSystem();
  const TCommunityDefs d = ReadCommunityDefs(
      "[Machine *]\nDetect=HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\n"
      "[Missing *]\nDetect=HKCU\\Software\\TnxCommunityTest\\NotThere\n");
  ASSERT_EQ(d.Entries.size(), 2u);
  EXPECT_TRUE(IsCommunityEntryDetected(d.Entries[0], env));
  EXPECT_FALSE(IsCommunityEntryDetected(d.Entries[1], env));
}

}  // namespace
}  // namespace tnx
