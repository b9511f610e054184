// The update catalogue: byte layout, which entries are newer, the errors that end a read, and
// every truncation of a valid catalogue read against an inaccessible page.
#include "uCatalogue.h"

#include <gtest/gtest.h>

#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::TGuardedBytes;
using tnx::test::TScratch;

namespace {

// Packs a three-part version into one integer: a from bit 48, b in bits 32 to 47, c in the low 32
// bits. V(2, 1, 7) is 0x0002000100000007, so comparing two values compares a first, then b, then
// c. Nothing is masked: b must stay below 65536 or it would run into a.
constexpr int64_t V(int64_t a, int64_t b, int64_t c) { return (a << 48) | (b << 32) | c; }
// Read back as upper-case hex in byte order, "0ABC12FF"; the first byte checks that a leading zero
// is kept.
const uint8_t kStamp[4] = {0x0A, 0xBC, 0x12, 0xFF};

// Row numbers in UpdateFiles, which counts from 1. The fixture below installs files for rows 2, 7
// and 11 and leaves row 1 missing.
constexpr int ID_TARNIX = 1, ID_DELETE = 2, ID_COOKIES = 7, ID_ENGLISH = 11;

// Size and Date are derived from the id, so entries of different files differ in these fields too:
// id 11 gets Size 1011. ChangesLength follows the notes, which keeps a built catalogue consistent
// until a test spoils its bytes.
TUpdateRecordEx Entry(int64_t fileId, int32_t kind, int64_t value, const std::string& changes = std::string()) {
  TUpdateRecordEx r;
  r.FileId = fileId;
  r.Size = 1000 + fileId;
  r.Version.Kind = kind;
  r.Version.Value = value;
  r.Date = 133500000000000000ULL + static_cast<uint64_t>(fileId);
  r.Changes = changes;
  r.ChangesLength = static_cast<int32_t>(changes.size());
  return r;
}

// Overwrites four bytes in place, lowest byte first, to match the catalogue's little-endian
// fields. The string must already reach at + 4, as it is not grown.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The bytes are copied into a guarded block first, so a read past the last one faults instead of
// passing unnoticed. Entries come back in the order they were handed over; result and stamp return
// through the references.
std::vector<TUpdateRecordEx> Parse(const std::string& bytes, TCatalogueResult& result, std::string& stamp) {
  std::vector<TUpdateRecordEx> got;
  TGuardedBytes guarded(bytes.data(), bytes.size());
  result = ParseCatalogue(guarded.Data(), guarded.Size(), stamp, [&](TUpdateRecordEx&& e) { got.push_back(e); });
  return got;
}

TEST(CatalogueFormat, ByteLayoutOfHeaderAndEntry) {
  // One entry with three bytes of notes: 24 bytes of header, 56 of fixed fields and 3 of text make
  // 83.
  TUpdateRecordEx e = Entry(ID_ENGLISH, vkText, V(2, 1, 7), "a,b");
  std::string b = BuildCatalogue({e}, kStamp);
  ASSERT_EQ(b.size(), 24u + 56u + 3u);
  EXPECT_EQ(b.substr(0, 4), "TNXU");
  // Little-endian 0x01000002. The explicit length is needed because the literal contains zero
  // bytes, which would otherwise end the string early.
  EXPECT_EQ(b.substr(4, 4), std::string("\x02\x00\x00\x01", 4));
  EXPECT_EQ(b.substr(8, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(b.substr(12, 4), std::string("\x0A\xBC\x12\xFF", 4));
  // From here offsets count from the start of the entry, so the notes begin at 56.
  const std::string entry = b.substr(24);
  EXPECT_EQ(entry.substr(8, 8), std::string("\x0B\0\0\0\0\0\0\0", 8));  // FileId
  EXPECT_EQ(entry.substr(24, 4), std::string("\x02\0\0\0", 4));         // Kind vkText
  // V(2, 1, 7) with its lowest byte first: 7 in four bytes, then 1 and 2 in two bytes each.
  EXPECT_EQ(entry.substr(32, 8), std::string("\x07\0\0\0\x01\0\x02\0", 8));
  EXPECT_EQ(entry.substr(48, 4), std::string("\x03\0\0\0", 4));         // ChangesLength
  EXPECT_EQ(entry.substr(52, 4), std::string(4, '\0'));
  EXPECT_EQ(entry.substr(56), "a,b");

  TCatalogueResult r;
  std::string stamp;
  std::vector<TUpdateRecordEx> got = Parse(b, r, stamp);
  ASSERT_EQ(r, TCatalogueResult::Ok);
  EXPECT_EQ(stamp, "0ABC12FF");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].FileId, ID_ENGLISH);
  EXPECT_EQ(got[0].Size, 1000 + ID_ENGLISH);
  EXPECT_EQ(got[0].Version.Kind, vkText);
  EXPECT_EQ(got[0].Version.Value, V(2, 1, 7));
  EXPECT_EQ(got[0].Date, e.Date);
  EXPECT_EQ(got[0].ChangesLength, 3);
  EXPECT_EQ(got[0].Changes, "a,b");
}

// One way to damage a valid catalogue. The function changes the built bytes in place, and what
// names the case in a failure message.
struct TBadCase {
  const char* what;
  void (*spoil)(std::string& bytes);  // bytes of a catalogue of two entries, notes "ab" and ""
};

// The first entry takes 56 + 2 bytes, so the second starts at 24 + 58 = 82 and the file ends at
// 138. The last entry has no notes, so a ChangesLength of 1 there already points past the end. The
// reserved field covers offsets 52 to 55; one case sets its first byte and the other its last,
// which is also the last byte of the file.
const TBadCase kBad[] = {
    {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
    {"wrong format version", [](std::string& b) { Put32(b, 4, 0x01000001); }},
    {"EntryCount beyond the file", [](std::string& b) { Put32(b, 8, 3); }},
    {"EntryCount huge", [](std::string& b) { Put32(b, 8, 0xFFFFFFFF); }},
    {"negative ChangesLength", [](std::string& b) { Put32(b, 24 + 48, 0xFFFFFFFF); }},
    {"ChangesLength past the end", [](std::string& b) { Put32(b, 24 + 58 + 48, 1); }},
    {"ChangesLength 2^31-1", [](std::string& b) { Put32(b, 24 + 48, 0x7FFFFFFF); }},
    {"reserved field at offset 52 of the first entry", [](std::string& b) { b[24 + 52] = 1; }},
    {"reserved field at offset 52 of the last entry", [](std::string& b) { b[24 + 58 + 55] = 1; }},
    {"shorter than a header", [](std::string& b) { b.resize(23); }},
};

class CatalogueBad : public ::testing::TestWithParam<TBadCase> {};

// Several cases leave the first entry intact and damage the second. An empty list therefore means
// the whole catalogue is checked before the first entry is handed over, not entry by entry.
TEST_P(CatalogueBad, IsBadFormatWithNothingHandedOver) {
  std::string b = BuildCatalogue({Entry(ID_TARNIX, vkBinary, 5, "ab"), Entry(ID_DELETE, vkFileTime, 6)}, kStamp);
  GetParam().spoil(b);
  TCatalogueResult r;
  std::string stamp;
  std::vector<TUpdateRecordEx> got = Parse(b, r, stamp);
  EXPECT_EQ(r, TCatalogueResult::BadFormat) << GetParam().what;
  EXPECT_TRUE(got.empty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueBad, ::testing::ValuesIn(kBad));

TEST(CatalogueFormat, EveryTruncationIsBadFormatAndReadsNothingBeyondTheBytes) {
  // The full size is 24 + 68 + 56 + 57 = 205. The last entry ends in one byte of notes, so the
  // cuts go through the header, the fixed fields and the text, down to losing just that "x" at
  // 204.
  const std::string full = BuildCatalogue(
      {Entry(ID_TARNIX, vkBinary, 5, "first,second"), Entry(ID_COOKIES, vkText, 7), Entry(ID_ENGLISH, vkText, 9, "x")},
      kStamp);
  for (size_t cut = 0; cut < full.size(); ++cut) {
    TCatalogueResult r;
    std::string stamp;
    std::vector<TUpdateRecordEx> got = Parse(full.substr(0, cut), r, stamp);
    EXPECT_EQ(r, TCatalogueResult::BadFormat) << "cut at " << cut;
    EXPECT_TRUE(got.empty()) << "cut at " << cut;
  }
  // The uncut bytes must parse, or the loop above would prove nothing.
  TCatalogueResult r;
  std::string stamp;
  EXPECT_EQ(Parse(full, r, stamp).size(), 3u);
  EXPECT_EQ(r, TCatalogueResult::Ok);
  // Bytes after the last entry are not part of any entry.
  EXPECT_EQ(Parse(full + "trailing", r, stamp).size(), 3u);
  EXPECT_EQ(r, TCatalogueResult::Ok);
}

// ReadCatalogue against a program folder with installed files.
class CatalogueRead : public ::testing::Test {
 protected:
  // Text-versioned files carry their version in brackets on the first line. The program file of
  // row 1 is left out on purpose, as is the language file of row 12, for the tests of missing
  // files.
  void SetUp() override {
    ::CreateDirectoryA((pf / "defines").c_str(), nullptr);
    ::CreateDirectoryA((pf / "languages").c_str(), nullptr);
    test::WriteAll(InstalledPath(pf.Path(), ID_COOKIES), "[1.2.3]\r\n");
    test::WriteAll(InstalledPath(pf.Path(), ID_ENGLISH), "[2.1.7]\r\n[Main]\r\n");
    test::WriteAll(InstalledPath(pf.Path(), ID_DELETE), "plain bytes");
    // Set after the content is written, because writing would change the time again.
    test::SetWriteTime(InstalledPath(pf.Path(), ID_DELETE), deleteTime);
  }

  // Writes the entries as the catalogue file and reads it against the installed files. Entries are
  // appended to got, which is not cleared. If ReadCatalogue raises, stamp stays untouched, but got
  // keeps what was handed over before the error.
  TCatalogueResult Read(const std::vector<TUpdateRecordEx>& entries, std::vector<TUpdateRecordEx>& got,
                        std::string* stamp = nullptr) {
    test::WriteAll(pf / CATALOGUE_NAME, BuildCatalogue(entries, kStamp));
    std::string s;
    TCatalogueResult r = ReadCatalogue(pf / CATALOGUE_NAME, pf.Path(), s, [&](TUpdateRecordEx&& e) { got.push_back(e); });
    if (stamp) *stamp = s;
    return r;
  }

  TScratch pf{"catalogue_pf"};
  const uint64_t deleteTime = 133500000000000000ULL;
};

TEST_F(CatalogueRead, EqualIsNotNewerOneMoreIs) {
  // Each kind is tried at the installed value and one above it, since newer means strictly
  // greater. V(1, 2, 3) + 1 is the same number as V(1, 2, 4).
  struct {
    TUpdateRecordEx entry;
    bool newer;
  } cases[] = {
      {Entry(ID_COOKIES, vkText, V(1, 2, 3)), false},
      {Entry(ID_COOKIES, vkText, V(1, 2, 3) + 1), true},
      {Entry(ID_COOKIES, vkText, V(1, 2, 2)), false},
      {Entry(ID_ENGLISH, vkText, V(2, 1, 7)), false},
      {Entry(ID_ENGLISH, vkText, V(2, 1, 8)), true},
      // A binary stamp for a ".def" file: compared by value alone, shown as four numbers.
      {Entry(ID_COOKIES, vkBinary, V(1, 2, 3)), false},
      {Entry(ID_COOKIES, vkBinary, V(1, 2, 3) + 1), true},
      {Entry(ID_DELETE, vkFileTime, static_cast<int64_t>(deleteTime)), false},
      {Entry(ID_DELETE, vkFileTime, static_cast<int64_t>(deleteTime) + 1), true},
      // A missing file that is not text-versioned reads as 0.
      {Entry(ID_TARNIX, vkBinary, 1), true},
      {Entry(ID_TARNIX, vkBinary, 0), false},
      {Entry(ID_TARNIX, vkBinary, -5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNewer(c.entry, pf.Path()), c.newer) << c.entry.FileId << " " << c.entry.Version.Value;

  TUpdateRecordEx binaryDef = Entry(ID_COOKIES, vkBinary, V(1, 2, 3) + 1);
  EXPECT_EQ(VersionText(binaryDef.Version), "1.2.0.4");
}

TEST_F(CatalogueRead, NewerEntriesInCatalogueOrderTwoWithOneFileIdBothListed) {
  std::vector<TUpdateRecordEx> got;
  std::string stamp;
  // Installed are 2.1.7 for row 11 and 1.2.3 for row 7, so only 1.0.0 is dropped. Both entries of
  // row 11 are compared with the installed file, not with each other, so 2.2.0 stays although
  // 3.0.0 follows.
  ASSERT_EQ(Read({Entry(ID_ENGLISH, vkText, V(2, 2, 0), "a b,c"), Entry(ID_COOKIES, vkText, V(1, 0, 0)),
                  Entry(ID_TARNIX, vkBinary, 99), Entry(ID_ENGLISH, vkText, V(3, 0, 0))},
                 got, &stamp),
            TCatalogueResult::Ok);
  EXPECT_EQ(stamp, "0ABC12FF");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].FileId, ID_ENGLISH);
  EXPECT_EQ(got[0].Changes, "a b,c");
  EXPECT_EQ(got[1].FileId, ID_TARNIX);
  EXPECT_EQ(got[1].Changes, "");
  EXPECT_EQ(got[1].ChangesLength, 0);
  EXPECT_EQ(got[2].FileId, ID_ENGLISH);
  EXPECT_EQ(got[2].Version.Value, V(3, 0, 0));
}

TEST_F(CatalogueRead, NoEntryOrNothingNewerIsAnEmptyList) {
  std::vector<TUpdateRecordEx> got;
  std::string stamp;
  // Just the header, with EntryCount 0. The stamp is still delivered.
  EXPECT_EQ(Read({}, got, &stamp), TCatalogueResult::Ok);
  EXPECT_EQ(stamp, "0ABC12FF");
  // One equal and one older entry. got is shared with the call above, so the final check covers
  // both reads.
  EXPECT_EQ(Read({Entry(ID_COOKIES, vkText, V(1, 2, 3)), Entry(ID_ENGLISH, vkText, V(1, 0, 0))}, got),
            TCatalogueResult::Ok);
  EXPECT_TRUE(got.empty());
}

// An id outside the table (a file of a later version, or garbage) is skipped: the entries on
// both sides of it are read.
TEST_F(CatalogueRead, FileIdOutsideTheTableIsSkippedBetweenTheEntriesAroundIt) {
  for (int64_t bad : {0LL, 17LL, -1LL, 1LL << 40}) {
    std::vector<TUpdateRecordEx> got;
    EXPECT_EQ(Read({Entry(ID_TARNIX, vkBinary, 1), Entry(bad, vkBinary, 1), Entry(ID_TARNIX, vkBinary, 2)}, got),
              TCatalogueResult::Ok)
        << bad;
    ASSERT_EQ(got.size(), 2u) << bad;
    EXPECT_EQ(got[0].FileId, ID_TARNIX);
    EXPECT_EQ(got[1].FileId, ID_TARNIX);
  }
  // IsNewer itself still refuses to look past the table.
  EXPECT_THROW(IsNewer(Entry(17, vkBinary, 1), pf.Path()), EUpdateError);
}

// A missing binary file counts as version 0, but a missing text-versioned file is an error, even
// for an entry that would be newer than 0.
TEST_F(CatalogueRead, MissingTextVersionedFileRaisesAfterTheEntriesBeforeIt) {
  std::vector<TUpdateRecordEx> got;
  EXPECT_THROW(Read({Entry(ID_ENGLISH, vkText, V(9, 0, 0)), Entry(12 /* italian.lng */, vkText, V(1, 0, 0))}, got),
               EUpdateError);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].FileId, ID_ENGLISH);
}

// A catalogue of a later version lists files this client's table does not have: each is
// skipped and named, and the files after it are still offered.
TEST_F(CatalogueRead, UnknownFileIdsAreSkippedAndNamedAndTheRestIsRead) {
  const std::vector<TUpdateRecordEx> entries = {Entry(0, vkText, V(9, 0, 0)), Entry(17, vkText, V(9, 0, 0)),
                                                Entry(ID_ENGLISH, vkText, V(9, 0, 0)), Entry(-1, vkText, V(9, 0, 0)),
                                                Entry(ID_COOKIES, vkText, V(9, 0, 0))};
  test::WriteAll(pf / CATALOGUE_NAME, BuildCatalogue(entries, kStamp));
  std::vector<TUpdateRecordEx> got;
  std::vector<int64_t> unknown;
  std::string stamp;
  EXPECT_EQ(ReadCatalogue(pf / CATALOGUE_NAME, pf.Path(), stamp, [&](TUpdateRecordEx&& e) { got.push_back(e); },
                          [&](int64_t id) { unknown.push_back(id); }),
            TCatalogueResult::Ok);
  EXPECT_EQ(unknown, (std::vector<int64_t>{0, 17, -1}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].FileId, ID_ENGLISH);
  EXPECT_EQ(got[1].FileId, ID_COOKIES);
  // Without a callback the unknown ids are skipped all the same.
  got.clear();
  EXPECT_EQ(ReadCatalogue(pf / CATALOGUE_NAME, pf.Path(), stamp, [&](TUpdateRecordEx&& e) { got.push_back(e); }),
            TCatalogueResult::Ok);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(CatalogueRead, MalformedCatalogueHandsOverNothing) {
  std::string b = BuildCatalogue({Entry(ID_ENGLISH, vkText, V(9, 0, 0)), Entry(ID_TARNIX, vkBinary, 5)}, kStamp);
  // Cuts one byte from the last entry's fixed fields. Both entries would be newer, so only the
  // format check keeps the list empty.
  b.resize(b.size() - 1);
  test::WriteAll(pf / CATALOGUE_NAME, b);
  std::vector<TUpdateRecordEx> got;
  std::string stamp;
  EXPECT_EQ(ReadCatalogue(pf / CATALOGUE_NAME, pf.Path(), stamp, [&](TUpdateRecordEx&& e) { got.push_back(e); }),
            TCatalogueResult::BadFormat);
  EXPECT_TRUE(got.empty());
}

TEST_F(CatalogueRead, MissingCatalogueFileRaises) {
  std::string stamp;
  // No callback is needed, as the read raises before there is an entry to hand over.
  EXPECT_THROW(ReadCatalogue(pf / "none.zip", pf.Path(), stamp, nullptr), EUpdateError);
}

TEST(UpdateTable, SixteenRowsAsTabled) {
  EXPECT_STREQ(UpdateFiles[1].FileName, "tarnix.exe");
  EXPECT_STREQ(UpdateFiles[9].ArchiveName, "applications_script.zip");
  EXPECT_STREQ(UpdateFiles[9].Folder, "defines\\");
  EXPECT_STREQ(UpdateFiles[13].ChangesName, "portbr_lng.changes");
  EXPECT_STREQ(UpdateFiles[15].FileName, "windows.def");
  // The first row beyond the table the installed clients know, listed in the second catalogue.
  EXPECT_STREQ(UpdateFiles[16].FileName, "programs.def");
  EXPECT_STREQ(CatalogueNameOf(15), CATALOGUE_NAME);
  EXPECT_STREQ(CatalogueNameOf(16), SECOND_CATALOGUE_NAME);
  for (int i = 1; i <= UPDATE_FILE_COUNT; ++i) {
    std::string name = UpdateFiles[i].FileName;
    std::string stem = name;
    stem[stem.find('.')] = '_';
    EXPECT_EQ(UpdateFiles[i].ArchiveName, stem + ".zip") << i;
    EXPECT_EQ(UpdateFiles[i].ChangesName, stem + ".changes") << i;
    EXPECT_EQ(std::string(UpdateFiles[i].Folder),
              IsTextVersioned(name) ? (EndsWith(name, ".lng") ? "languages\\" : "defines\\") : "")
        << i;
    EXPECT_EQ(IsInstalledByUpdater(i), i == 1 || i == 4 || i == 5 || i == 6) << i;
    EXPECT_EQ(FileIdOfName(name), i);
    EXPECT_EQ(FileIdOfArchive(UpdateFiles[i].ArchiveName), i);
  }
  EXPECT_EQ(InstalledPath("C:\\pf\\", 11), "C:\\pf\\languages\\english.lng");
  EXPECT_EQ(SignatureName(11), "english_lng.zip.sig");
  EXPECT_FALSE(IsValidFileId(0));
  EXPECT_TRUE(IsValidFileId(16));
  EXPECT_FALSE(IsValidFileId(17));
}

}  // namespace
