// The publisher's signatures as the client and the updater check them: the same hash as the
// signing side, the name bound into every signature (a file's signature never passes for the
// catalogue and back), oversized signature files, UTF-8 paths, and the signed catalogue read:
// nothing listed unless its signature holds over exactly the bytes that are read.
#include "uUpdateVerify.h"

#include <gtest/gtest.h>

#include "uCatalogue.h"
#include "uSigningKey.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::NewKey;
using tnx::test::TScratch;

namespace {

constexpr int ID_COOKIES = 7, ID_ENGLISH = 11;
// Packs three version parts into one number, the first in the bits from 48 up, the second from bit
// 32 and the third below. V(1, 2, 4) is 0x0001000200000004, so a higher earlier part outweighs
// whatever the later ones hold.
constexpr int64_t V(int64_t a, int64_t b, int64_t c) { return (a << 48) | (b << 32) | c; }

// Hashes the same bytes three ways: by file id, by path and name, and from memory. All three must
// agree, or a file signed by the publisher would be refused by the client. The fourth hash changes
// the name alone, so its difference can only come from the name being part of what is hashed.
TEST(SignedHash, FileAndContentHashesAreTheSignersAndBindTheName) {
  TScratch dir("verify_hash");
  const std::string content = "[1.2.3]\r\ncookie list\r\n";
  test::WriteAll(dir / "cookies.def", content);
  TSha256 shared, file, bytes, otherName;
  std::string reason;
  ASSERT_TRUE(UpdateFileHash(dir / "cookies.def", ID_COOKIES, shared, reason)) << reason;
  ASSERT_TRUE(SignedFileHash(dir / "cookies.def", "cookies.def", file, reason)) << reason;
  ASSERT_TRUE(SignedContentHash("cookies.def", content.data(), content.size(), bytes, reason)) << reason;
  ASSERT_TRUE(SignedContentHash("windows.def", content.data(), content.size(), otherName, reason)) << reason;
  EXPECT_EQ(file, shared);
  EXPECT_EQ(bytes, shared);
  EXPECT_NE(otherName, shared);
  EXPECT_FALSE(SignedFileHash(dir / "missing.def", "missing.def", file, reason));
}

class SignedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeDirs(folder);
    test::WriteAll(folder + "english.lng", content);
    std::string reason;
    ASSERT_TRUE(SignUpdateFile(publisher, folder + "english.lng", ID_ENGLISH, folder + "english_lng.zip.sig", reason))
        << reason;
  }
  // The folder is removed here, while the fixture's members still exist; folder itself was built
  // from dir.Path(), so dir has to stay declared before it.
  void TearDown() override { test::RemoveTree(folder); }
  TScratch dir{"verify_files"};
  // A program folder with characters no ANSI code page holds.
  const std::string folder = dir.Path() + "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3 \xE2\x98\x83\\updates\\";
  const std::string content = "[2.1.8]\r\n[Main]\r\n";
  TSigningKey publisher = NewKey();
  std::string keyText = PublicKeyText(publisher.Public);
};

TEST_F(SignedFiles, DownloadedFileVerifiesUnderItsOwnNameAndKeyOnly) {
  std::string reason;
  EXPECT_TRUE(VerifyDownloadedFile(folder, ID_ENGLISH, keyText, reason)) << reason;
  EXPECT_TRUE(VerifySignedFile(folder + "english.lng", "english.lng", folder + "english_lng.zip.sig", keyText, reason));
  // Content, signature and key are the ones that passed a line earlier. Only the name differs, so
  // this refusal shows that the name is bound into the signature.
  EXPECT_FALSE(VerifySignedFile(folder + "english.lng", CATALOGUE_NAME, folder + "english_lng.zip.sig", keyText, reason));
  EXPECT_FALSE(VerifyDownloadedFile(folder, ID_ENGLISH, PublicKeyText(NewKey().Public), reason));
  EXPECT_FALSE(VerifyDownloadedFile(folder, ID_ENGLISH, "", reason));  // an unusable setting trusts nothing
  EXPECT_FALSE(VerifyDownloadedFile(folder, 0, keyText, reason));
  EXPECT_FALSE(VerifyDownloadedFile(folder, 12, keyText, reason));  // no italian.lng there

  // The good signature is read before the loop overwrites it. The bad ones are one byte too long,
  // one byte too short and far too long.
  const std::string sig = test::ReadAll(folder + "english_lng.zip.sig");
  for (const std::string& bad : {sig + "x", sig.substr(0, sig.size() - 1), std::string(100000, 'x')}) {
    test::WriteAll(folder + "english_lng.zip.sig", bad);
    EXPECT_FALSE(VerifyDownloadedFile(folder, ID_ENGLISH, keyText, reason)) << bad.size();
  }
  std::string loaded;
  // The loop's last write, 100000 bytes, is still on disk. Loading it succeeds but stops at one
  // byte over the right size, which is enough to tell that the file is too long without reading
  // all of it.
  ASSERT_TRUE(LoadSignatureFile(folder + "english_lng.zip.sig", loaded, reason));
  EXPECT_EQ(loaded.size(), SIGNATURE_FILE_SIZE + 1);  // never more than one byte past a signature's size
}

// The signed catalogue read against a program folder.
class SignedCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeDirs(pf / "defines");
    test::MakeDirs(pf / "languages");
    test::WriteAll(InstalledPath(pf.Path(), ID_COOKIES), "[1.2.3]\r\n");
    test::WriteAll(InstalledPath(pf.Path(), ID_ENGLISH), "[2.1.7]\r\n");
  }
  // Writes the bytes and signs those same bytes under the catalogue's name. A case that wants a
  // mismatch changes one of the two files afterwards.
  void Publish(const std::string& bytes, const TSigningKey& key) {
    test::WriteAll(pf / CATALOGUE_NAME, bytes);
    std::string reason;
    ASSERT_TRUE(SignContent(key, CATALOGUE_NAME, bytes, pf / CATALOGUE_SIGNATURE_NAME, reason)) << reason;
  }
  // Collects what the reader's callback delivers in got, and hands the reason out only when the
  // caller passes a place for it. The local stamp hides the fixture's byte array of the same name.
  TCatalogueResult Read(std::vector<TUpdateRecordEx>& got, std::string* why = nullptr) {
    std::string stamp, reason;
    TCatalogueResult r = ReadSignedCatalogue(pf / CATALOGUE_NAME, pf / CATALOGUE_SIGNATURE_NAME, pf.Path(), keyText,
                                             stamp, [&](TUpdateRecordEx&& e) { got.push_back(e); }, &reason);
    if (why) *why = reason;
    return r;
  }
  static TUpdateRecordEx Entry(int64_t id, int64_t value) {
    TUpdateRecordEx e;
    e.FileId = id;
    e.Size = 10;
    e.Version.Kind = vkText;
    e.Version.Value = value;
    return e;
  }
  TScratch pf{"signed_catalogue"};
  TSigningKey publisher = NewKey();
  std::string keyText = PublicKeyText(publisher.Public);
  // Has to stay above catalogue, whose initialiser reads it: members are initialised in the order
  // of their declaration.
  const uint8_t stamp[4] = {1, 2, 3, 4};
  const std::string catalogue =
      BuildCatalogue({Entry(ID_COOKIES, V(1, 2, 4)), Entry(ID_ENGLISH, V(2, 1, 7))}, stamp);
};

// The cookies entry is 1.2.4 against an installed 1.2.3 and is listed. The english entry is 2.1.7,
// equal to the installed one, and is left out.
TEST_F(SignedCatalogue, TheNewerEntriesOfACatalogueThePublisherSigned) {
  Publish(catalogue, publisher);
  std::vector<TUpdateRecordEx> got;
  std::string why;
  ASSERT_EQ(Read(got, &why), TCatalogueResult::Ok) << why;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].FileId, ID_COOKIES);
}

TEST_F(SignedCatalogue, NothingIsListedWithoutTheRightSignatureOverTheseBytes) {
  const TSigningKey other = NewKey();
  std::string raised = catalogue;
  // Byte 112 is the low byte of V(2, 1, 7), stored lowest byte first, so 7 becomes 8 and the entry
  // reads 2.1.8 against an installed 2.1.7.
  raised[24 + 56 + 32] = 0x08;  // the english entry's value, raised by an attacker: newer now
  struct {
    const char* what;
    std::function<void()> arrange;
    TCatalogueResult result;
  } cases[] = {
      {"another key", [&] { Publish(catalogue, other); }, TCatalogueResult::BadSignature},
      {"no signature", [&] { Publish(catalogue, publisher); ::DeleteFileA((pf / CATALOGUE_SIGNATURE_NAME).c_str()); },
       TCatalogueResult::BadSignature},
      {"a raised value", [&] { Publish(catalogue, publisher); test::WriteAll(pf / CATALOGUE_NAME, raised); },
       TCatalogueResult::BadSignature},
      {"a file's signature", [&] {
         Publish(catalogue, publisher);
         std::string reason;
         test::WriteAll(pf / "english.lng", catalogue);
         // Signs the catalogue's own bytes with the right key, but as english.lng, and puts the
         // result in place of the catalogue's signature. The bound name is all that is wrong.
         ASSERT_TRUE(SignUpdateFile(publisher, pf / "english.lng", ID_ENGLISH, pf / CATALOGUE_SIGNATURE_NAME, reason));
       }, TCatalogueResult::BadSignature},
      {"no catalogue signed", [&] { Publish("not a catalogue at all", publisher); }, TCatalogueResult::BadFormat},
      {"too large", [&] { Publish(catalogue + std::string(CATALOGUE_MAX_SIZE, '\0'), publisher); },
       TCatalogueResult::BadFormat},
  };
  for (const auto& c : cases) {
    // Every arrange starts from a fresh Publish, so no case inherits the damage of the one before.
    c.arrange();
    std::vector<TUpdateRecordEx> got;
    std::string why;
    EXPECT_EQ(Read(got, &why), c.result) << c.what;
    // A refusal must come before the first callback: entries handed out ahead of a failed check
    // would already have reached the caller.
    EXPECT_TRUE(got.empty()) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

}  // namespace
