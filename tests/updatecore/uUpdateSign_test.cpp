// Signatures of update files: the right key accepts, a flipped byte of content or signature,
// another key, another table file and a malformed key refuse; the trusted key setting of the
// shared signature code.
#include "uUpdateSign.h"

#include <windows.h>
#include <bcrypt.h>

#include <gtest/gtest.h>

#include "uPublish.h"
#include "uSigningKey.h"
#include "uUpdateDefines.h"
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
    bool ok = VerifyUpdateFile(file, fileId, sig, keyText, reason);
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

// The setting lives under HKEY_LOCAL_MACHINE; the test puts it there and removes it again.
class TrustedKeySetting : public ::testing::Test {
 protected:
  void TearDown() override {
    TRegKey k;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, UPDATE_KEY_REGISTRY_PATH, 0, KEY_SET_VALUE, k.Put()) == ERROR_SUCCESS)
      ::RegDeleteValueA(k.Get(), UPDATE_KEY_VALUE_NAME);
  }
  void Set(const std::string& text) {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, UPDATE_KEY_REGISTRY_PATH, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                k.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(k.Get(), UPDATE_KEY_VALUE_NAME, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
  }
};

TEST_F(TrustedKeySetting, DefaultWithoutTheSettingTheSettingWhenPresent) {
  TearDown();
  EXPECT_EQ(TrustedUpdateKey(), DEFAULT_UPDATE_KEY);
  Set("");
  EXPECT_EQ(TrustedUpdateKey(), DEFAULT_UPDATE_KEY);

  TScratch dir("trusted_key");
  TSigningKey own = NewKey();
  test::WriteAll(dir / "cookies.def", "[1.0.0]\r\n");
  std::string reason;
  ASSERT_TRUE(SignUpdateFile(own, dir / "cookies.def", 7, dir / "cookies_def.zip.sig", reason)) << reason;
  EXPECT_FALSE(VerifyUpdateFile(dir / "cookies.def", 7, dir / "cookies_def.zip.sig", reason));

  Set(" " + PublicKeyText(own.Public) + " ");
  EXPECT_EQ(TrustedUpdateKey(), PublicKeyText(own.Public));
  EXPECT_TRUE(VerifyUpdateFile(dir / "cookies.def", 7, dir / "cookies_def.zip.sig", reason)) << reason;

  // A malformed setting trusts nothing; it does not fall back to the default.
  Set("not a key");
  EXPECT_FALSE(VerifyUpdateFile(dir / "cookies.def", 7, dir / "cookies_def.zip.sig", reason));
}

}  // namespace

