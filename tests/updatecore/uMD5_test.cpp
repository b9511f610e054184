// MD5 against the test suite of RFC 1321, piecewise updates, and FileDigest over a mapping.
#include "uMD5.h"

#include <gtest/gtest.h>

#include "uFileDigest.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::TScratch;

namespace {

struct TDigestCase {
  const char* input;
  const char* hex;
};

// The last two lengths exercise the 64-byte block. 62 characters leave no room for the 0x80 byte
// and the 8-byte length (62 + 1 + 8 = 71), so the padding spills into a second block. 80 is one
// full block and 16 bytes more.
const TDigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class MD5Rfc : public ::testing::TestWithParam<TDigestCase> {};

TEST_P(MD5Rfc, DigestOfTheWholeInput) {
  const std::string in = GetParam().input;
  EXPECT_EQ(DigestToHex(MD5Of(in.data(), in.size())), GetParam().hex);
}

TEST_P(MD5Rfc, SameDigestWhenAddedInTwoRunsSplitAnywhere) {
  const std::string in = GetParam().input;
  // The cut runs from 0 to the full size inclusive, so either run may be empty; the empty input
  // goes through once with two updates of length 0. For the 80 character input the cuts fall
  // before, on and after byte 64.
  for (size_t cut = 0; cut <= in.size(); ++cut) {
    TMD5Context ctx;
    MD5Init(ctx);
    MD5Update(ctx, in.data(), cut);
    MD5Update(ctx, in.data() + cut, in.size() - cut);
    TMD5Digest d;
    MD5Final(ctx, d);
    EXPECT_EQ(DigestToHex(d), GetParam().hex) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, MD5Rfc, ::testing::ValuesIn(kRfcSuite));

TEST(MD5, FinalZeroesTheContext) {
  TMD5Context ctx;
  MD5Init(ctx);
  MD5Update(ctx, "abc", 3);
  TMD5Digest d;
  MD5Final(ctx, d);
  const TMD5Context zero{};
  // The comparison covers the raw bytes of the struct, so any input or state left behind by
  // MD5Final fails here.
  EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof(ctx)), 0);
}

TEST(MD5, PaddingBoundaries) {
  // 55, 56 and 64 bytes are where the length field does or does not fit the last block;
  // a million "a" is the well-known long case.
  struct {
    // 55 + 1 + 8 = 64 fills one block exactly, 56 comes to 65 and needs a second, and 1000000 is
    // 15625 whole blocks.
    size_t n;
    const char* hex;
  } cases[] = {{55, "ef1772b6dff9a122358552954ad0df65"},
               {56, "3b0c8ac703f828b04c6c197006d17218"},
               {64, "014842d480b571495a4a0363793f7367"},
               {1000000, "7707d6ae4e027c70eea2a935c2296f21"}};
  for (const auto& c : cases) {
    std::string in(c.n, 'a');
    EXPECT_EQ(DigestToHex(MD5Of(in.data(), in.size())), c.hex) << c.n;
  }
}

TEST(FileDigest, MatchesTheContentOfSmallEmptyAndMultiViewFiles) {
  TScratch dir("md5_files");
  const std::string small = "message digest";
  test::WriteAll(dir / "small.bin", small);
  EXPECT_EQ(DigestToHex(FileDigest(dir / "small.bin")), "f96b697d7cb7938d525a2f31aaf161d0");

  test::WriteAll(dir / "empty.bin", "");
  EXPECT_EQ(DigestToHex(FileDigest(dir / "empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");

  // Larger than one view of the mapping, with a remainder in the last view.
  std::string big(17 * 1024 * 1024 + 12345, '\0');
  // The bytes vary with their position, so a view read twice, skipped or mapped at a wrong offset
  // changes the digest.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  test::WriteAll(dir / "big.bin", big);
  EXPECT_EQ(FileDigest(dir / "big.bin"), MD5Of(big.data(), big.size()));
}

// The digest alone cannot tell a missing file from an empty one; a caller that cares has to look
// for the file itself.
TEST(FileDigest, MissingFileDigestsAsEmptyInput) {
  EXPECT_EQ(DigestToHex(FileDigest(ProgramFolder() + "no such file.bin")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileDigest, ReadsAFileThatIsOpenForWriting) {
  TScratch dir("md5_shared");
  test::WriteAll(dir / "open.bin", "abc");
  // While this handle has write access, another open succeeds only if it shares writing too, so
  // FileDigest must open with FILE_SHARE_WRITE.
  THandle writer(::CreateFileA((dir / "open.bin").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr));
  ASSERT_TRUE(writer.Valid());
  EXPECT_EQ(DigestToHex(FileDigest(dir / "open.bin")), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
