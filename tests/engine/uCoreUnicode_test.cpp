// The walk with names outside every code page: Japanese, Cyrillic, emoji, full-width and
// combining characters and a path of 400 characters are found under their real names and sizes;
// a name that differs from another only by a look-alike is never taken for it; names that are
// no Windows names are skipped with a trace line.
#include "uCoreTest.h"
#include "uUtf8.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Names of the fixtures, in UTF-8.
const char kJapanese[] = "\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.tmp";  // レポート.tmp
const char kCyrillic[] = "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.tmp";            // отчёт.tmp
const char kEmoji[] = "\xF0\x9F\x98\x80.tmp";                                      // 😀.tmp
const char kFullWidth[] = "\xEF\xBD\x92\xEF\xBD\x85\xEF\xBD\x90.tmp";               // ｒｅｐ.tmp
const char kCombining[] = "cafe\xCC\x81.tmp";                                      // café, e + accent
const char kJapaneseFolder[] = "\xE6\x97\xA5\xE6\x9C\xAC\\";                       // 日本
// "report.ｔｍｐ": best-fit mapping makes it "report.tmp".
const char kLookAlike[] = "report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90";

class UnicodeWalkTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    core_.Poster.SetInterval(0);
  }
};

// A folder path of at least `length` characters below `base`, made of folders of 100.
std::string LongFolder(const std::string& base, size_t length) {
  std::string folder = base;
  for (int i = 0; folder.size() < length; ++i) folder += std::string(96, static_cast<char>('a' + i)) + "-x\\";
  return folder;
}

TEST_F(UnicodeWalkTest, FindsEveryNameAsItIsWithItsOwnSize) {
  TScratch d("unicode", TScratch::DRIVE_C);
  const std::string deep = LongFolder(d.Path(), 400);
  struct TFile {
    std::string path;
    std::string content;
  };
  const TFile files[] = {
      {d / kJapanese, "1"},
      {d / kCyrillic, "22"},
      {d / kEmoji, "333"},
      {d / kFullWidth, "4444"},
      {d / kCombining, "55555"},
      {d / (std::string(kJapaneseFolder) + kCyrillic), "666666"},
      {deep + kEmoji, "7777777"},
  };
  for (const TFile& f : files) WriteFile(f.path, f.content);
  ASSERT_GT((deep + kEmoji).size(), 400u);
  ASSERT_TRUE(Exists(deep + kEmoji)) << "the fixture itself";
  AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true);
  Walk();
  ASSERT_EQ(FoundBelow(d.Path()).size(), std::size(files));
  for (const TFile& f : files) {
    const TFileRec* r = FoundPath(f.path);
    ASSERT_NE(r, nullptr) << f.path;
    EXPECT_EQ(r->Path, f.path) << "byte for byte";
    EXPECT_EQ(r->Size, static_cast<int64_t>(f.content.size())) << f.path;
    EXPECT_TRUE(IsValidUtf8(r->Path));
  }
}

struct TLookAlikeCase {
  const char* name;
  double oldHours;    // age of "report.tmp"
  double lookHours;   // age of "report.ｔｍｐ"
  bool plainFound;
};

class LookAlikeTest : public UnicodeWalkTest, public ::testing::WithParamInterface<TLookAlikeCase> {};

// "report.ｔｍｐ" and "report.tmp" side by side, "*.tmp" older than 5 days: only the ASCII name
// matches, and it is judged by its own age and size.
TEST_P(LookAlikeTest, IsNeverTakenForTheOtherFile) {
  const TLookAlikeCase& c = GetParam();
  TScratch d("lookalike", TScratch::DRIVE_C);
  WriteFile(d / "report.tmp", "12");
  WriteFile(d / kLookAlike, std::string(100, 'x'));
  SetAgeHours(d / "report.tmp", c.oldHours, c.oldHours);
  SetAgeHours(d / kLookAlike, c.lookHours, c.lookHours);
  core_.Init.Options.Core.System.DaysOlder = 5;
  AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true);
  Walk();
  if (c.plainFound) {
    ASSERT_EQ(FoundBelow(d.Path()), TStringList{d / "report.tmp"});
    EXPECT_EQ(FoundPath(d / "report.tmp")->Size, 2);
  } else {
    EXPECT_TRUE(FoundBelow(d.Path()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Ages, LookAlikeTest,
                         ::testing::Values(TLookAlikeCase{"OldLookAlikeFreshFile", 1, 240, false},
                                           TLookAlikeCase{"OldFileFreshLookAlike", 240, 1, true}),
                         [](const ::testing::TestParamInfo<TLookAlikeCase>& i) { return std::string(i.param.name); });

// core.cmake made these on the Linux side: plain.tmp, colon:x.tmp, q?.tmp, star*.tmp,
// back\slash.tmp, lt<gt>.tmp and the folder a:b with inner.tmp.
TEST_F(UnicodeWalkTest, NamesWindowsCannotHoldAreSkippedWithATraceLine) {
  const std::string names = "c:\\tnx-core-names\\";
  ASSERT_TRUE(Exists(names + "plain.tmp")) << "names fixture";
  AddItem(names, CAT_SYSJUNK, "*.tmp", true);
  Walk();
  EXPECT_EQ(FoundBelow(names), TStringList{names + "plain.tmp"});
  for (const char* bad : {"colon:x.tmp", "q?.tmp", "star*.tmp", "back\\slash.tmp", "lt<gt>.tmp", "a:b"})
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Name skipped, it is not a Windows name: " + names + bad)) << bad;
  for (const std::string& text : sink_.Texts(WM_CORE_PROGRESS))
    EXPECT_EQ(text.find("a:b"), std::string::npos) << "never entered: " << text;
}

}  // namespace
