// Archive extraction: digest match and mismatch, the destination with and without its
// backslash, stored names refused before anything is written, the caller's rules (expected
// name, content cap, output name), short headers and short or corrupt zlib streams, UTF-8
// folders, and the progress notifications.
#include "uCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "uArchive.h"
#include "uFileDigest.h"
#include "uPublish.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::TGuardedBytes;
using tnx::test::TScratch;

namespace {

// 200000 letters repeating every 26 bytes, starting a, p, e, so they compress well. The product
// stays within an int: its largest value is 199999 * 7919 = 1583792081. A length above about
// 271000 would overflow it.
std::string Content() {
  std::string s;
  for (int i = 0; i < 200000; ++i) s += static_cast<char>('a' + (i * 7919) % 26);
  return s;
}

// n goes in as the capacity, which compressBound makes large enough for any content of this size,
// and comes back as the length used. Without the resize the result would carry zero bytes after
// the stream.
std::string Deflate(const std::string& content) {
  uLongf n = compressBound(static_cast<uLong>(content.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(content.data()),
            static_cast<uLong>(content.size()), 9);
  out.resize(n);
  return out;
}

// An archive whose header claims `size` and `digest` over the zlib stream of `content`.
std::string Archive(const std::string& name, const std::string& content, int64_t size, const TMD5Digest& digest) {
  // Unlike BuildArchive, this lets the header disagree with the stream, which the tests of wrong
  // sizes and digests rely on.
  return BuildArchiveHeader(name, size, digest) + Deflate(content);
}

class Extract : public ::testing::Test {
 protected:
  // The archive lies beside the destination folder, so a name that escaped would land there.
  std::string Put(const std::string& bytes) {
    // The path is the same for each call, so a new archive replaces the one before it and the root
    // folder holds just "dest" and "test.zip".
    std::string path = root / "test.zip";
    test::WriteAll(path, bytes);
    return path;
  }
  TScratch root{"extract"};
  // Must be declared after root, whose path it is built from, since members are initialised in the
  // order of declaration.
  std::string dest = root.Path() + "dest\\";
  void SetUp() override { ::CreateDirectoryA(dest.c_str(), nullptr); }
};

TEST_F(Extract, MatchingDigestWritesTheFileWithAndWithoutTrailingBackslash) {
  const std::string content = Content();
  std::string archive = Put(BuildArchive("english.lng", content));
  // The second pass extracts over the file of the first. Both spellings of the folder must give
  // the same OutputPath, and the listing afterwards shows that no temporary file stayed behind.
  for (const std::string& folder : {dest, ExcludeTrailingBackslash(dest)}) {
    TCompression c;
    EXPECT_TRUE(c.Decompress(archive, folder)) << folder;
    EXPECT_EQ(c.OutputPath(), dest + "english.lng");
    EXPECT_EQ(test::ReadAll(dest + "english.lng"), content);
  }
  EXPECT_EQ(test::NamesIn(dest), std::vector<std::string>{"english.lng"});
}

TEST_F(Extract, ReplacesAnExistingFile) {
  // Much longer than the new content: if the old file were overwritten without being cut, 299995
  // of its bytes would remain after "short".
  test::WriteAll(dest + "english.lng", std::string(300000, 'x'));
  std::string archive = Put(BuildArchive("english.lng", "short"));
  TCompression c;
  EXPECT_TRUE(c.Decompress(archive, dest));
  EXPECT_EQ(test::ReadAll(dest + "english.lng"), "short");
}

// The call without rules expects no particular name, so the file gets the name stored in the
// archive.
TEST_F(Extract, StoredNameOtherThanTheRowsNameIsKept) {
  std::string archive = Put(BuildArchive("other.txt", "abc"));
  TCompression c;
  EXPECT_TRUE(c.Decompress(archive, dest));
  EXPECT_EQ(test::NamesIn(dest), std::vector<std::string>{"other.txt"});
}

TEST_F(Extract, DigestMismatchReturnsFalseAndDeletesTheWrittenFile) {
  const std::string content = Content();
  std::string changed = content;
  // Flips one bit, turning a 'y' into an 'x'. Size and stream stay valid, so the digest alone can
  // tell. A mismatch is reported as false, whereas a malformed archive raises.
  changed[1234] ^= 1;
  std::string archive = Put(Archive("english.lng", changed, static_cast<int64_t>(changed.size()),
                                    MD5Of(content.data(), content.size())));
  TCompression c;
  EXPECT_FALSE(c.Decompress(archive, dest));
  EXPECT_TRUE(test::NamesIn(dest).empty());
}

TEST_F(Extract, EmptyContent) {
  std::string archive = Put(BuildArchive("empty.def", ""));
  TCompression c;
  EXPECT_TRUE(c.Decompress(archive, dest));
  EXPECT_EQ(test::ReadAll(dest + "empty.def"), "");
}

TEST_F(Extract, ContentBeyondContentSizeIsNotRead) {
  const std::string content = Content();
  const std::string part = content.substr(0, 1000);
  // The header claims 1000 bytes, with the digest of just those, while the stream holds 200000.
  // Extraction has to stop at 1000 and ignore both the rest of the stream and the bytes after it.
  std::string archive = Put(Archive("part.bin", content, 1000, MD5Of(part.data(), part.size())) + "trailing junk");
  TCompression c;
  EXPECT_TRUE(c.Decompress(archive, dest));
  EXPECT_EQ(test::ReadAll(dest + "part.bin"), part);
}

struct TNameCase {
  const char* name;
};

// Extract already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExtractBadName : public Extract, public ::testing::WithParamInterface<TNameCase> {};

TEST_P(ExtractBadName, FailsBeforeWritingAnything) {
  const std::string name = GetParam().name;
  std::string archive = Put(BuildArchive(name, "evil"));
  TCompression c;
  EXPECT_THROW(c.Decompress(archive, dest), ECompressionError) << name;
  EXPECT_TRUE(test::NamesIn(dest).empty()) << name;
  // A name that climbed out of dest would show up here, beside the archive.
  EXPECT_EQ(test::NamesIn(root.Path()), (std::vector<std::string>{"dest", "test.zip"})) << name;
  EXPECT_FALSE(IsPlainFileName(name)) << name;
}

// Refused are names with either slash, the dot folders, and any colon, which Windows reads as a
// drive or an alternate stream. So are device names in any case, with or without an extension,
// names ending in a dot or space, which Windows strips, and wildcards, control characters and the
// empty name.
const TNameCase kBadNames[] = {{"..\\evil.txt"}, {"sub\\evil.txt"}, {"../evil.txt"}, {"sub/evil.txt"}, {".."},
                               {"."},            {"c:evil.txt"},    {"C:\\evil.txt"}, {"\\evil.txt"},  {""},
                               {"evil.txt:ads"}, {"nul"},           {"CON.txt"},      {"com1"},        {"evil."},
                               {"evil "},        {"a*b"},           {"a?b"},          {"tab\there"}};

INSTANTIATE_TEST_SUITE_P(Names, ExtractBadName, ::testing::ValuesIn(kBadNames));

TEST(ArchiveName, PlainNamesPass) {
  // The near misses: dots are fine unless they are the whole name or end it, and "console.txt",
  // "com10" and "nul2.txt" merely begin like a device name.
  for (const char* ok : {"english.lng", "tarnix.exe", "a", "..a", "a..b", "console.txt", "com10", "nul2.txt", "x y.def"})
    EXPECT_TRUE(IsPlainFileName(ok)) << ok;
  // One more than the 255 characters Windows allows in a file name.
  EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));
}

TEST_F(Extract, EveryCutOfTheHeaderFailsWithoutWriting) {
  const std::string full = BuildArchive("english.lng", "some content");
  TArchiveHeader h;
  std::string error;
  ASSERT_TRUE(ParseArchiveHeader(reinterpret_cast<const uint8_t*>(full.data()), full.size(), h, error));
  // 32 fixed bytes plus the 11 of "english.lng".
  ASSERT_EQ(h.HeaderSize, 32u + 11u);
  for (size_t cut = 0; cut < h.HeaderSize; ++cut) {
    // Parsed from guarded memory first, where reading past the cut would fault, then extracted
    // from a file of the same length.
    TGuardedBytes guarded(full.data(), cut);
    TArchiveHeader part;
    EXPECT_FALSE(ParseArchiveHeader(guarded.Data(), guarded.Size(), part, error)) << "cut at " << cut;

    std::string archive = Put(full.substr(0, cut));
    TCompression c;
    EXPECT_THROW(c.Decompress(archive, dest), ECompressionError) << "cut at " << cut;
    EXPECT_TRUE(test::NamesIn(dest).empty()) << "cut at " << cut;
  }
}

TEST_F(Extract, TruncatedZlibStreamFailsAndLeavesNoFile) {
  const std::string content = Content();
  const std::string full = BuildArchive("english.lng", content);
  const size_t header = 32 + 11;
  // The cuts leave no stream at all, one byte of the two-byte zlib header, the header alone, about
  // half the stream, and all but the last six bytes. Those six are the four of the checksum and
  // two of compressed data, so content is missing there too.
  for (size_t cut : {header, header + 1, header + 2, (header + full.size()) / 2, full.size() - 6}) {
    std::string archive = Put(full.substr(0, cut));
    TCompression c;
    EXPECT_THROW(c.Decompress(archive, dest), ECompressionError) << "cut at " << cut;
    EXPECT_TRUE(test::NamesIn(dest).empty()) << "cut at " << cut;
  }
  // Only ContentSize bytes are taken from the stream: without its Adler-32 trailer the content
  // is still whole, and the digest says so.
  TCompression c;
  EXPECT_TRUE(c.Decompress(Put(full.substr(0, full.size() - 4)), dest));
  EXPECT_EQ(test::ReadAll(dest + "english.lng"), content);
}

TEST_F(Extract, ContentSizeBeyondTheStreamIsAReadError) {
  const std::string content = "abc";
  // The stream ends properly after 3 bytes, but the header asks for 4. This raises as a failed
  // read and does not get as far as a digest mismatch.
  std::string archive = Put(Archive("english.lng", content, 4, MD5Of(content.data(), content.size())));
  TCompression c;
  EXPECT_THROW(c.Decompress(archive, dest), ECompressionError);
  EXPECT_TRUE(test::NamesIn(dest).empty());
}

TEST_F(Extract, CorruptStreamHeaderLengthsAndMissingArchiveRaise) {
  const std::string content = Content();
  std::string corrupt = BuildArchive("english.lng", content);
  // Damages compressed data well past both headers, so extraction has begun when the error
  // appears.
  corrupt[32 + 11 + 100] ^= 0x55;
  corrupt[32 + 11 + 101] ^= 0x55;
  // The header is valid, but the data starts with 'a', 0x61, whose low four bits are 1 where zlib
  // needs 8 for deflate.
  std::string notZlib = BuildArchiveHeader("english.lng", 3, MD5Of("abc", 3)) + "abcdefgh";
  // The first eight bytes are a little-endian length: here -1, next 2^31, which would turn
  // negative if cut to 32 bits, and then 256, more than the 72 bytes of the whole file.
  std::string negativeLength = std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + std::string(64, 'a');
  std::string hugeLength = std::string("\x00\x00\x00\x80\x00\x00\x00\x00", 8) + std::string(64, 'a');
  std::string lengthBeyondFile = std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8) + std::string(64, 'a');
  std::string negativeSize = BuildArchiveHeader("english.lng", -1, MD5Of("", 0)) + Deflate("");
  for (const std::string* bytes : {&corrupt, &notZlib, &negativeLength, &hugeLength, &lengthBeyondFile, &negativeSize}) {
    std::string archive = Put(*bytes);
    TCompression c;
    EXPECT_THROW(c.Decompress(archive, dest), ECompressionError);
    EXPECT_TRUE(test::NamesIn(dest).empty());
  }
  TCompression c;
  EXPECT_THROW(c.Decompress(root / "missing.zip", dest), ECompressionError);
}

// The rules are checked on the header, before a file is created: a file of the refused name (an
// earlier row's verified file) is not even opened.
TEST_F(Extract, RulesRefuseAnotherNameAndOversizedContentBeforeWriting) {
  const std::string verified = "verified content waiting for the updater";
  test::WriteAll(dest + "tarnix.exe", verified);
  const std::string big(5000000, '\0');  // inflates from a few kilobytes
  // The content of 5000000 bytes is one over its cap of 4999999. A caller's cap above
  // ARCHIVE_MAX_CONTENT_SIZE does not lift that limit, and a negative cap refuses even one byte.
  // The output name must be a plain file name like the stored one.
  struct {
    const char* what;
    std::string archive;
    TExtractRules rules;
  } cases[] = {
      {"another table name", BuildArchive("tarnix.exe", "evil"), {"english.lng", "", ARCHIVE_MAX_CONTENT_SIZE}},
      {"past the entry's size", BuildArchive("english.lng", big), {"english.lng", "", 4999999}},
      {"past the hard limit", BuildArchiveHeader("english.lng", ARCHIVE_MAX_CONTENT_SIZE + 1, MD5Of("", 0)) + Deflate(""),
       {"english.lng", "", ARCHIVE_MAX_CONTENT_SIZE * 2}},
      {"a negative cap", BuildArchive("english.lng", "a"), {"english.lng", "", -1}},
      {"an output name that is a path", BuildArchive("english.lng", "a"), {"english.lng", "..\\english.lng", 100}},
  };
  for (const auto& c : cases) {
    std::string archive = Put(c.archive);
    TCompression x;
    EXPECT_THROW(x.Decompress(archive, dest, c.rules), ECompressionError) << c.what;
    EXPECT_EQ(test::NamesIn(dest), std::vector<std::string>{"tarnix.exe"}) << c.what;
    EXPECT_EQ(test::ReadAll(dest + "tarnix.exe"), verified) << c.what;
    EXPECT_EQ(test::NamesIn(root.Path()), (std::vector<std::string>{"dest", "test.zip"})) << c.what;
  }
  // The expected name in another case, the content exactly at the cap, under an output name.
  TCompression x;
  // The name is compared without regard to case, and 3 bytes against a cap of 3 pass. The file
  // appears under the output name instead of the stored one.
  EXPECT_TRUE(x.Decompress(Put(BuildArchive("English.LNG", "abc")), dest, {"english.lng", "~english.lng", 3}));
  EXPECT_EQ(x.OutputPath(), dest + "~english.lng");
  EXPECT_EQ(test::ReadAll(dest + "~english.lng"), "abc");
}

TEST_F(Extract, Utf8FoldersAndNames) {
  // Written as escapes, so the bytes do not depend on the encoding of the source file.
  const std::string folder = root.Path() + "Programme \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC\\";  // "ü 日本"
  test::MakeDirs(folder);
  const std::string archive = folder + "english_lng.zip";
  test::WriteAll(archive, BuildArchive("english.lng", "[2.0.0]\r\n"));
  TCompression x;
  EXPECT_TRUE(x.Decompress(archive, folder));
  EXPECT_EQ(test::ReadAll(folder + "english.lng"), "[2.0.0]\r\n");
  EXPECT_TRUE(x.Decompress(archive, folder, {"english.lng", "\xC3\xA9t\xC3\xA9.lng", 100}));  // "été.lng"
  EXPECT_EQ(test::ReadAll(folder + "\xC3\xA9t\xC3\xA9.lng"), "[2.0.0]\r\n");
  // The digest has to open the same UTF-8 path; the content is 9 bytes long, line end included.
  EXPECT_EQ(FileDigest(folder + "english.lng"), MD5Of("[2.0.0]\r\n", 9));
  test::RemoveTree(folder);
}

struct TProgressLog {
  int calls = 0;
  TCompression* sender = nullptr;
};

// The handler is a plain function, so its state travels through the context pointer. The log must
// live as long as it is set and Decompress may run.
void CountProgress(TCompression& sender, void* context) {
  auto* log = static_cast<TProgressLog*>(context);
  ++log->calls;
  log->sender = &sender;
}

TEST_F(Extract, FourNotificationsWithTheirPausesWhenAHandlerIsSet) {
  std::string archive = Put(BuildArchive("english.lng", "abc"));
  TCompression c;
  TProgressLog log;
  c.SetOnProgress(CountProgress, &log);
  DWORD start = ::GetTickCount();
  EXPECT_TRUE(c.Decompress(archive, dest));
  // The unsigned difference stays right even if the tick count wraps during the extraction.
  EXPECT_GE(::GetTickCount() - start, 4 * TCompression::PROGRESS_PAUSE_MS - 20);  // timer granularity
  EXPECT_EQ(log.calls, 4);
  EXPECT_EQ(log.sender, &c);

  TProgressLog failed;
  c.SetOnProgress(CountProgress, &failed);
  EXPECT_THROW(c.Decompress(root / "missing.zip", dest), ECompressionError);
  // A missing archive gets as far as the first notification and raises before the second.
  EXPECT_EQ(failed.calls, 1);

  // With the handler removed, extraction works as before.
  c.SetOnProgress(nullptr, nullptr);
  EXPECT_TRUE(c.Decompress(archive, dest));
}

}  // namespace
