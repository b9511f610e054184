// misc.dll through its table: the registry operations under "machine" and "user".
#include <gtest/gtest.h>

#include "MiscTestSupport.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Reads, finds and deletes registry keys through the Misc() table, where a root is given as a
// word: "machine" for HKEY_LOCAL_MACHINE and "user" for HKEY_CURRENT_USER. TTempKey writes the
// keys directly under those roots, so the library's answers are checked against data it did not
// write itself. The deletion tests also look at the neighbouring keys, since removing too much
// matters as much as removing too little.
const char kKey[] = "SOFTWARE\\TarnixTest\\Registry";

// A missing value, a value of another type and an unknown root all end as FAILED_TEXT.
std::string ReadStr(const char* root, const char* key, const char* name) {
  return TextOf([&](char* b, int n) { return Misc().ReadRegString(root, key, name, b, n); });
}

TEST(MiscRegistry, ReadsIntegersAndStrings) {
  TTempKey k(HKEY_LOCAL_MACHINE, kKey);
  k.SetDword("NoRemove", 1);
  k.SetString("DisplayName", "Security Update for Windows (KB123456)");
  k.SetString("Expand", "%SystemRoot%\\x", REG_EXPAND_SZ);
  // Long enough to show that a value is returned whole and not cut at some fixed length.
  k.SetString("Long", std::string(5000, 'L'));
  int32_t v = 0;
  EXPECT_TRUE(Misc().ReadRegInteger("machine", kKey, "NoRemove", &v));
  EXPECT_EQ(v, 1);
  // Text is not converted to a number: the value's type has to fit.
  EXPECT_FALSE(Misc().ReadRegInteger("machine", kKey, "DisplayName", &v));
  EXPECT_FALSE(Misc().ReadRegInteger("machine", kKey, "Missing", &v));
  EXPECT_EQ(ReadStr("machine", kKey, "DisplayName"), "Security Update for Windows (KB123456)");
  // The root word is accepted in any case, and a REG_EXPAND_SZ text comes back with its variables
  // unexpanded.
  EXPECT_EQ(ReadStr("MACHINE", kKey, "Expand"), "%SystemRoot%\\x");
  EXPECT_EQ(ReadStr("machine", kKey, "Long"), std::string(5000, 'L'));
  EXPECT_EQ(ReadStr("machine", kKey, "NoRemove"), FAILED_TEXT);
  EXPECT_EQ(ReadStr("machine", kKey, "Missing"), FAILED_TEXT);
  // The key exists under the other root only.
  EXPECT_EQ(ReadStr("user", kKey, "DisplayName"), FAILED_TEXT);
  EXPECT_EQ(ReadStr("classes", kKey, "DisplayName"), FAILED_TEXT);
  // A buffer too small: the text is cut and its whole length returned.
  char small[8];
  // The whole text has 38 characters; the 8-byte buffer takes 7 of them and the NUL.
  EXPECT_EQ(Misc().ReadRegString("machine", kKey, "DisplayName", small, sizeof small), 38);
  EXPECT_STREQ(small, "Securit");
}

TEST(MiscRegistry, TextsAreUtf8BothWays) {
  const std::string key = std::string(kKey) + "\\\xE6\x97\xA5\xE6\x9C\xAC";  // a key named 日本
  TTempKey k(HKEY_LOCAL_MACHINE, key);
  // The data ends in a character of four UTF-8 bytes, which is a surrogate pair in UTF-16, so both
  // conversions must handle characters beyond 16 bits.
  k.SetString("\xD0\xB8\xD0\xBC\xD1\x8F", "C:\\\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88\\\xF0\x9F\x98\x80");
  EXPECT_TRUE(Misc().RegKeyExists("machine", key.c_str()));
  EXPECT_EQ(ReadStr("machine", key.c_str(), "\xD0\xB8\xD0\xBC\xD1\x8F"),
            "C:\\\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88\\\xF0\x9F\x98\x80");
  EXPECT_TRUE(Misc().DeleteRegKey("machine", key.c_str()));
  EXPECT_FALSE(Misc().RegKeyExists("machine", key.c_str()));
}

TEST(MiscRegistry, ExistsAndDeletesWholeKeys) {
  TTempKey k(HKEY_LOCAL_MACHINE, kKey);
  // A key below KB1 makes the deletion prove that it takes subkeys along; RegDeleteKey alone
  // refuses a key that has any.
  TTempKey sub(HKEY_LOCAL_MACHINE, std::string(kKey) + "\\KB1\\Deep");
  sub.SetString("x", "y");
  TTempKey user(HKEY_CURRENT_USER, kKey);
  EXPECT_TRUE(Misc().RegKeyExists("machine", kKey));
  EXPECT_TRUE(Misc().RegKeyExists("user", kKey));
  EXPECT_FALSE(Misc().RegKeyExists("machine", "SOFTWARE\\TarnixTest\\Missing"));
  EXPECT_TRUE(Misc().DeleteRegKey("machine", (std::string(kKey) + "\\KB1").c_str()));
  EXPECT_FALSE(Misc().RegKeyExists("machine", (std::string(kKey) + "\\KB1").c_str()));
  EXPECT_TRUE(Misc().RegKeyExists("machine", kKey));
  // Deleting a key that is already gone is a failure, not a silent success.
  EXPECT_FALSE(Misc().DeleteRegKey("machine", (std::string(kKey) + "\\KB1").c_str()));
  // The same path under the other root must survive.
  EXPECT_TRUE(Misc().RegKeyExists("user", kKey));
}

// An empty update name must never turn the deletion of "...\Uninstall\" + name into the deletion
// of the whole list.
TEST(MiscRegistry, RefusesKeysWithEmptyParts) {
  TTempKey k(HKEY_LOCAL_MACHINE, kKey);
  TTempKey sub(HKEY_LOCAL_MACHINE, std::string(kKey) + "\\KB1");
  // Empty, a lone backslash, then a trailing, a doubled and a leading one: each leaves some part
  // of the path empty.
  for (const char* bad : {"", "\\", "SOFTWARE\\TarnixTest\\Registry\\", "SOFTWARE\\\\TarnixTest\\Registry",
                          "\\SOFTWARE\\TarnixTest\\Registry"}) {
    EXPECT_FALSE(Misc().DeleteRegKey("machine", bad)) << bad;
  }
  // The return value alone would not show a deletion that removed something before it failed.
  EXPECT_TRUE(Misc().RegKeyExists("machine", (std::string(kKey) + "\\KB1").c_str()));
  EXPECT_FALSE(Misc().DeleteRegKey("nowhere", kKey));
  EXPECT_TRUE(Misc().RegKeyExists("machine", kKey));
}

}  // namespace
