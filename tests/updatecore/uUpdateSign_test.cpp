// Signatures of update files as the publisher makes them and the one check reads them: the right
// key accepts, a flipped byte of content or signature, another key, another table file and a
// malformed key refuse; the key text's round trip.
#include "uUpdateSign.h"

#include <windows.h>
#include <bcrypt.h>

#include <gtest/gtest.h>

#include "uPublish.h"
#include "uSigningKey.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::NewKey;
using tnx::test::TScratch;

namespace {

constexpr int ID_ENGLISH = 11, ID_DUTCH = 10;

class Signature : public ::testing::Test {
 protected:
  void SetUp() override {
    content = "[2.1.7]\r\n[Main]\r\nCaption=Tarnix Pro\r\n";
    test::WriteAll(file, content);
    std::string reason;
    ASSERT_TRUE(SignUpdateFile(publisher, file, ID_ENGLISH, sig, reason)) << reason;
  }
  bool Check(const std::string& keyText, int fileId = ID_ENGLISH) {
    std::string reason;
    // The name the content is checked under: a table file's, or none for an id outside the table.
    const std::string name = IsValidFileId(fileId) ? UpdateFiles[fileId].FileName : "";
    bool ok = VerifySignedFile(file, name, sig, keyText, reason);
    EXPECT_EQ(ok, reason.empty()) << reason;
    return ok;
  }
  TScratch dir{"signature"};
  std::string file = dir / "english.lng";
  std::string sig = dir / "english_lng.zip.sig";
  std::string content;
  TSigningKey publisher = NewKey();
  std::string publisherText = PublicKeyText(publisher.Public);
};

TEST_F(Signature, RightKeyAccepts) {
  EXPECT_TRUE(Check(publisherText));
  EXPECT_EQ(test::ReadAll(sig).size(), SIGNATURE_FILE_SIZE);
  EXPECT_EQ(test::ReadAll(sig).substr(0, 8), std::string("TNXS\x01\0\0\0", 8));
  EXPECT_TRUE(Check(publisherText.substr(2)));  // without the "04" in front
}

TEST_F(Signature, FlippedContentByteRefuses) {
  for (size_t at : {size_t(0), content.size() / 2, content.size() - 1}) {
    std::string changed = content;
    changed[at] ^= 0x01;
    test::WriteAll(file, changed);
    EXPECT_FALSE(Check(publisherText)) << at;
  }
  test::WriteAll(file, content + "x");
  EXPECT_FALSE(Check(publisherText));
}

TEST_F(Signature, FlippedSignatureByteRefuses) {
  const std::string good = test::ReadAll(sig);
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] ^= 0x80;
    test::WriteAll(sig, bad);
    EXPECT_FALSE(Check(publisherText)) << at;
  }
  test::WriteAll(sig, good.substr(0, 71));
  EXPECT_FALSE(Check(publisherText));
  test::WriteAll(sig, good + "x");
  EXPECT_FALSE(Check(publisherText));
  ::DeleteFileA(sig.c_str());
  EXPECT_FALSE(Check(publisherText));
}

TEST_F(Signature, AnotherKeyRefuses) {
  EXPECT_FALSE(Check(PublicKeyText(NewKey().Public)));
  EXPECT_FALSE(Check(DEFAULT_UPDATE_KEY));
}

TEST_F(Signature, SignedContentOfOneTableFileDoesNotPassAsAnother) {
  EXPECT_FALSE(Check(publisherText, ID_DUTCH));
  EXPECT_FALSE(Check(publisherText, 0));
}

TEST_F(Signature, MalformedKeyTextRefuses) {
  for (const std::string& bad : {std::string(), publisherText.substr(0, 129), publisherText + "0",
                                 "05" + publisherText.substr(2), std::string(128, 'g')})
    EXPECT_FALSE(Check(bad)) << bad;
  // A point that is not on the curve.
  EXPECT_FALSE(Check("04" + std::string(128, '1')));
}

TEST(SignatureKey, KeyTextRoundTripAndTheDefaultParses) {
  TPublicKey key;
  ASSERT_TRUE(ParsePublicKeyText(DEFAULT_UPDATE_KEY, key));
  EXPECT_EQ(PublicKeyText(key), DEFAULT_UPDATE_KEY);
  EXPECT_TRUE(ParsePublicKeyText("  " + std::string(DEFAULT_UPDATE_KEY) + "\r\n", key));
}

}  // namespace

