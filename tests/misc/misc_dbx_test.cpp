// misc.dll through its table: the message count of Outlook Express ".dbx" stores.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Writes the value with its lowest byte first, whatever the byte order of the host: 0x6F74FDC5
// becomes C5 FD 74 6F. The string must already hold at + 4 bytes.
void PutWord(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A store of `size` bytes whose header says `messages`.
std::string Store(uint32_t kind, uint32_t messages, size_t size = 0x24BC + 0x200) {
  std::string s(size, '\0');
  if (size >= 8) {
    PutWord(s, 0, 0xFE12ADCFu);
    PutWord(s, 4, kind);
  }
  // 0xC8 is the end of the four bytes at 0xC4. The "truncated" store of 0x100 bytes therefore
  // still carries its 9 messages, and must be refused all the same.
  if (size >= 0xC8) PutWord(s, 0xC4, messages);
  return s;
}

struct TDbxCase {
  const char* name;
  std::string bytes;
  bool ok;
  int64_t count;
};

class DbxStores : public ::testing::TestWithParam<TDbxCase> {};

TEST_P(DbxStores, CountFromTheHeader) {
  TScratch t("dbx", TScratch::USER_TEMP);
  std::string file = t.Path() + "Deleted Items.dbx";
  WriteAll(file, GetParam().bytes);
  // Starts at -1 because a failing call is expected to set the count to 0, not leave it alone.
  int64_t count = -1;
  EXPECT_EQ(Misc().OEFolderCount(file.c_str(), &count) != FALSE, GetParam().ok);
  EXPECT_EQ(count, GetParam().count);
}

// "large" shows that the count is widened as unsigned: 0xFFFFFFFF must give 4294967295, not -1.
// "folderlist" differs from a message store only in its kind, and "notdbx" is long enough to fail
// by content alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbxStores,
    ::testing::Values(TDbxCase{"messages", Store(0x6F74FDC5u, 17), true, 17},
                      TDbxCase{"empty", Store(0x6F74FDC5u, 0), true, 0},
                      TDbxCase{"large", Store(0x6F74FDC5u, 0xFFFFFFFFu), true, 0xFFFFFFFFLL},
                      TDbxCase{"folderlist", Store(0x6F74FDC6u, 5), false, 0},
                      TDbxCase{"truncated", Store(0x6F74FDC5u, 9, 0x100), false, 0},
                      TDbxCase{"notdbx", std::string(0x3000, 'x'), false, 0},
                      TDbxCase{"zero", std::string(), false, 0}),
    [](const ::testing::TestParamInfo<TDbxCase>& i) { return std::string(i.param.name); });

TEST(DbxStores, MissingFileFails) {
  int64_t count = -1;
  EXPECT_FALSE(Misc().OEFolderCount("C:\\tnx-missing\\Deleted Items.dbx", &count));
  EXPECT_EQ(count, 0);
}

}  // namespace
