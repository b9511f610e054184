// Tests of the language file reader: version lines, header, texts, escapes and rejections.
#include "uLngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tnx {
namespace {

const std::string kHeader = "[Language]\r\nName=Test\r\nFile=test.lng\r\nLangId=0413\r\n";

struct TVersionCase {
  const char* line;
  const char* version;
};

class VersionLine : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(VersionLine, ParsesOnlyWellFormedLines) {
  EXPECT_EQ(ParseVersionLine(GetParam().line), GetParam().version) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionLine,
                         ::testing::Values(TVersionCase{"[1.0.0]", "1.0.0"}, TVersionCase{"[2.1]", "2.1"},
                                           TVersionCase{"[10.20.300]  ", "10.20.300"},
                                           TVersionCase{"[1]", ""}, TVersionCase{"[1.2.3.4]", ""},
                                           TVersionCase{" [1.0.0]", ""}, TVersionCase{"[1..0]", ""},
                                           TVersionCase{"[1.0.]", ""}, TVersionCase{"[a.b.c]", ""},
                                           TVersionCase{"[1.0.0] x", ""}, TVersionCase{"[1234567890.0]", ""},
                                           TVersionCase{"", ""}));

struct TRejectCase {
  const char* name;
  std::string bytes;
  TLngError error;
};

class Rejects : public ::testing::TestWithParam<TRejectCase> {};

TEST_P(Rejects, BrokenFiles) {
  TLngFileData data;
  EXPECT_EQ(ParseLngFile(GetParam().bytes, data), GetParam().error) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rejects,
    ::testing::Values(
        TRejectCase{"empty", "", TLngError::Empty},
        TRejectCase{"too large", "[1.0.0]\n" + std::string(LNG_MAX_FILE_SIZE, ';'), TLngError::TooLarge},
        TRejectCase{"nul byte", std::string("[1.0.0]\n") + '\0' + kHeader, TLngError::NulByte},
        TRejectCase{"utf-8 bom", "\xEF\xBB\xBF[1.0.0]\n" + kHeader, TLngError::Utf8Bom},
        TRejectCase{"no version", kHeader, TLngError::BadVersion},
        TRejectCase{"version later", "; comment\n[1.0.0]\n" + kHeader, TLngError::BadVersion},
        TRejectCase{"no name", "[1.0.0]\n[Language]\nFile=a.lng\n", TLngError::NoName},
        TRejectCase{"empty name", "[1.0.0]\n[Language]\nName=\nFile=a.lng\n", TLngError::NoName},
        TRejectCase{"no file", "[1.0.0]\n[Language]\nName=A\n", TLngError::NoFile},
        TRejectCase{"name in texts", "[1.0.0]\n[Texts]\nName=A\nFile=a.lng\n", TLngError::NoName},
        TRejectCase{"bad lang id", "[1.0.0]\n[Language]\nName=A\nFile=a.lng\nLangId=dutch\n", TLngError::BadLangId},
        TRejectCase{"lang id too long", "[1.0.0]\n[Language]\nName=A\nFile=a.lng\nLangId=10413\n",
                    TLngError::BadLangId}),
    [](const ::testing::TestParamInfo<TRejectCase>& info) {
      std::string n;
      for (char c : std::string(info.param.name)) n += (c == ' ' || c == '-') ? '_' : c;
      return n;
    });

TEST(LngFile, ReadsHeaderAndTexts) {
  TLngFileData data;
  ASSERT_EQ(ParseLngFile("[1.2.3]\r\n; comment\r\n" + kHeader +
                             "[Texts]\r\n  bbScan  =  Scannen  \r\nempty=\r\nnot a key line\r\n=no key\r\n",
                         data),
            TLngError::None);
  EXPECT_EQ(data.Version, "1.2.3");
  EXPECT_EQ(data.Name, "Test");
  EXPECT_EQ(data.File, "test.lng");
  EXPECT_EQ(data.LangId, 0x0413);
  ASSERT_NE(FindLngText(data, "bbScan"), nullptr);
  EXPECT_EQ(*FindLngText(data, "bbScan"), "Scannen");
  ASSERT_NE(FindLngText(data, "empty"), nullptr);
  EXPECT_EQ(*FindLngText(data, "empty"), "");
  EXPECT_EQ(FindLngText(data, "not a key line"), nullptr);
  EXPECT_EQ(data.Keys, (std::vector<std::string>{"bbScan", "empty"}));
}

TEST(LngFile, KeysIgnoreCaseAndTheFirstTextWins) {
  TLngFileData data;
  ASSERT_EQ(ParseLngFile("[1.0]\n" + kHeader + "[Texts]\ncbDBCache=first\nCBDBCACHE=second\n", data),
            TLngError::None);
  ASSERT_NE(FindLngText(data, "cbDBcache"), nullptr);
  EXPECT_EQ(*FindLngText(data, "cbDBcache"), "first");
  EXPECT_EQ(data.Duplicates, std::vector<std::string>{"CBDBCACHE"});
}

TEST(LngFile, AcceptsEveryLineEnd) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    std::string e(eol);
    TLngFileData data;
    ASSERT_EQ(ParseLngFile("[1.0.0]" + e + "[Language]" + e + "Name=A" + e + "File=a.lng" + e + "[Texts]" + e +
                               "k=v" + e + "k2=v2",
                           data),
              TLngError::None);
    EXPECT_EQ(data.Texts.size(), 2u);
  }
}

TEST(LngFile, UnknownSectionsAreSkipped) {
  TLngFileData data;
  ASSERT_EQ(ParseLngFile("[1.0.0]\n" + kHeader + "[Future]\nk=ignored\n[Texts]\nk=kept\n", data), TLngError::None);
  EXPECT_EQ(*FindLngText(data, "k"), "kept");
}

TEST(LngFile, Escapes) {
  EXPECT_EQ(UnescapeLngText("one\\ntwo"), "one\r\ntwo");
  EXPECT_EQ(UnescapeLngText("a\\tb"), "a\tb");
  EXPECT_EQ(UnescapeLngText("C:\\\\Windows\\x"), "C:\\Windows\\x");
  EXPECT_EQ(UnescapeLngText("ends in \\"), "ends in \\");
}

TEST(LngFile, CopyNeverPassesTheCapacity) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(CopyLngText("0123456789", buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 8), "0123####");
  EXPECT_EQ(CopyLngText("ab", buffer, 4), 2);
  EXPECT_EQ(CopyLngText("ab", nullptr, 4), 0);
}

struct TDefaultCase {
  uint16_t file;
  uint16_t user;
  std::vector<uint16_t> open;
  bool isDefault;
};

class DefaultLanguage : public ::testing::TestWithParam<TDefaultCase> {};

TEST_P(DefaultLanguage, FollowsTheUsersLanguageThenEnglish) {
  const TDefaultCase& c = GetParam();
  EXPECT_EQ(IsDefaultLanguage(c.file, c.user, c.open), c.isDefault)
      << std::hex << "file " << c.file << " user " << c.user;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultLanguage,
    ::testing::Values(
        TDefaultCase{0x0413, 0x0413, {0x0409, 0x0413}, true},    // exact
        TDefaultCase{0x0409, 0x0413, {0x0409, 0x0413}, false},   // English loses to the exact one
        TDefaultCase{0x0413, 0x0813, {0x0409, 0x0413}, true},    // Dutch serves Belgian Dutch
        TDefaultCase{0x0409, 0x0813, {0x0409, 0x0413}, false},
        TDefaultCase{0x0C0A, 0x080A, {0x0C0A, 0x080A}, false},   // the exact Mexican file wins
        TDefaultCase{0x080A, 0x080A, {0x0C0A, 0x080A}, true},
        TDefaultCase{0x0409, 0x0407, {0x0409, 0x0413}, true},    // German user: English
        TDefaultCase{0x0413, 0x0407, {0x0409, 0x0413}, false},
        TDefaultCase{0x0413, 0x0407, {0x0413, 0x0410}, false},   // no English at all: none
        TDefaultCase{0x0000, 0x0000, {0x0000}, false}));

}  // namespace
}  // namespace tnx
