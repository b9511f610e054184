// The publishing tool: a release folder published, read back with the client's catalogue
// reader, every archive extracted, verified and installed; the console program's commands; and
// the refusals (a file the client would never offer or could not check, tampered or swapped
// archives, a tampered or unsigned catalogue).
#include "uPublish.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "uCompress.h"
#include "uHandles.h"
#include "uDelimited.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateSign.h"
#include "uUpdateVerify.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// The folder name must end in a backslash, since the subfolder names are appended directly. Only
// one level is created at a time, so the parent comes first. A folder that already exists makes
// the call fail harmlessly, and the result is not looked at.
void MakeProgramFolder(const std::string& folder) {
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "defines").c_str(), nullptr);
  ::CreateDirectoryA((folder + "languages").c_str(), nullptr);
}

// Packs a three-part version the way the catalogue stamp holds it: V(1, 11, 0) is 1 in the bits
// from 48 up, 11 in the bits from 32 up and 0 below, or 0x0001000B00000000.
constexpr int64_t V(int64_t a, int64_t b, int64_t c) { return (a << 48) | (b << 32) | c; }

// Each test works in the same three folders beside the test program, so two runs from one folder
// at the same time would delete each other's files. The key is loaded anew by SetUp and is the one
// every catalogue here is signed with.
class Publishing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes first because a run that was broken off leaves its folders behind, and
    // because one test calls SetUp again to get a fresh release.
    for (const std::string& f : {release, server, installed}) RemoveTree(f);
    std::string reason;
    ASSERT_TRUE(LoadSigningKey(folder + "publisher.pem", key, reason)) << reason;
    MakeProgramFolder(release);
    // Every row of the table: the programs and libraries carry this test's version resource,
    // the text files version lines of their own.
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) {
      std::string path = InstalledPath(release, id);
      // The row number becomes the middle part of the version, so every text file has its own: row
      // 11 gets 1.11.0, which the tests below rely on.
      if (IsTextVersioned(path))
        WriteAll(path, StrFormat("[1.%d.0]\r\ncontent of %s\r\n", id, UpdateFiles[id].FileName));
      else
        ASSERT_TRUE(::CopyFileA(ModuleFileName().c_str(), path.c_str(), FALSE));
    }
    // The quotes, the blank line and the comma are deliberate: the change list travels as
    // comma-delimited text, so quoting has to survive the trip and the blank line has to drop out.
    WriteAll(release + "english_lng.changes", "Fixed the \"Clean\" caption\r\n\r\nNew texts, for the options\r\n");
  }
  void TearDown() override {
    for (const std::string& f : {release, server, installed}) RemoveTree(f);
  }
  // Passing no vector discards the tool's output; otherwise each reported line is appended in
  // order, so the last one tells how the run ended.
  bool PublishRelease(std::vector<std::string>* lines = nullptr) {
    TPublishOptions o{release, server, "0102A0FF"};
    return Publish(o, key, [&](const std::string& l) {
      if (lines) lines->push_back(l);
    });
  }

  // Must stay declared ahead of the three folders below, whose initialisers use it; members are
  // initialised in order of declaration.
  std::string folder = ProgramFolder();
  std::string release = folder + "release\\";
  std::string server = folder + "server\\";
  std::string installed = folder + "installed\\";
  TSigningKey key;
};

TEST_F(Publishing, RoundTripPublishReadBackExtractVerifyInstall) {
  std::vector<std::string> lines;
  ASSERT_TRUE(PublishRelease(&lines));
  EXPECT_EQ(lines.back(), "All archives verified.");
  // Archives, their signatures, the two catalogues and their signatures.
  EXPECT_EQ(NamesIn(server).size(), 2u * UPDATE_FILE_COUNT + 4);

  // An installation with older text files and none of the others: everything is offered.
  MakeProgramFolder(installed);
  for (int id = 1; id <= UPDATE_FILE_COUNT; ++id)
    if (IsTextVersioned(UpdateFiles[id].FileName)) WriteAll(InstalledPath(installed, id), "[1.0.0]\r\n");
  std::string signedStamp, why;
  for (const auto& c : {std::make_pair(CATALOGUE_NAME, CATALOGUE_SIGNATURE_NAME),
                        std::make_pair(SECOND_CATALOGUE_NAME, SECOND_CATALOGUE_SIGNATURE_NAME)})
    ASSERT_EQ(ReadSignedCatalogue(server + c.first, server + c.second, installed, PublicKeyText(key.Public), signedStamp,
                                  nullptr, &why),
              TCatalogueResult::Ok)
        << c.first << ": " << why;
  // Each catalogue's signature holds for its own name only.
  ASSERT_TRUE(::CopyFileA((server + SECOND_CATALOGUE_NAME).c_str(), (installed + CATALOGUE_NAME).c_str(), FALSE));
  EXPECT_EQ(ReadSignedCatalogue(installed + CATALOGUE_NAME, server + SECOND_CATALOGUE_SIGNATURE_NAME, installed,
                                PublicKeyText(key.Public), signedStamp, nullptr, &why),
            TCatalogueResult::BadSignature);
  ::DeleteFileA((installed + CATALOGUE_NAME).c_str());
  std::vector<TUpdateRecordEx> offered;
  std::string stamp;
  ASSERT_EQ(ReadCatalogue(server + CATALOGUE_NAME, installed, stamp,
                          [&](TUpdateRecordEx&& e) { offered.push_back(e); }),
            TCatalogueResult::Ok);
  EXPECT_EQ(stamp, "0102A0FF");
  // The first catalogue holds only what the clients of the first table know: they stop at the
  // first id beyond it.
  ASSERT_EQ(offered.size(), static_cast<size_t>(FIRST_TABLE_FILE_COUNT));
  ASSERT_EQ(ReadCatalogue(server + SECOND_CATALOGUE_NAME, installed, stamp,
                          [&](TUpdateRecordEx&& e) { offered.push_back(e); }),
            TCatalogueResult::Ok);
  ASSERT_EQ(offered.size(), static_cast<size_t>(UPDATE_FILE_COUNT));
  for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) {
    const TUpdateRecordEx& e = offered[static_cast<size_t>(id - 1)];
    EXPECT_EQ(e.FileId, id);
    // The stamp is read exactly as the client reads the file.
    TVersionStamp local = ReadLocalVersion(InstalledPath(release, id));
    EXPECT_EQ(e.Version.Kind, local.Kind) << id;
    EXPECT_EQ(e.Version.Value, local.Value) << id;
  }
  EXPECT_EQ(VersionText(offered[0].Version), "3.0.1.9");
  EXPECT_EQ(offered[1].Version.Kind, vkBinary);
  EXPECT_EQ(offered[10].Version.Value, V(1, 11, 0));
  EXPECT_EQ(ParseDelimited(offered[10].Changes, ','),
            (TStringList{"Fixed the \"Clean\" caption", "New texts, for the options"}));
  EXPECT_EQ(offered[0].Changes, "");

  // The client's install pass: extract, check the digest and the signature, copy into place.
  const std::string updates = installed + "updates\\";
  ::CreateDirectoryA(updates.c_str(), nullptr);
  const std::string trusted = PublicKeyText(key.Public);
  for (const TUpdateRecordEx& e : offered) {
    const int id = static_cast<int>(e.FileId);
    TCompression c;
    ASSERT_TRUE(c.Decompress(server + UpdateFiles[id].ArchiveName, updates)) << id;
    std::string reason;
    ASSERT_TRUE(VerifySignedFile(updates + UpdateFiles[id].FileName, UpdateFiles[id].FileName, server + SignatureName(id),
                                 trusted, reason))
        << reason;
    ASSERT_TRUE(::CopyFileA((updates + UpdateFiles[id].FileName).c_str(), InstalledPath(installed, id).c_str(), FALSE));
  }
  offered.clear();
  for (const char* name : {CATALOGUE_NAME, SECOND_CATALOGUE_NAME})
    ASSERT_EQ(ReadCatalogue(server + name, installed, stamp, [&](TUpdateRecordEx&& e) { offered.push_back(e); }),
              TCatalogueResult::Ok);
  EXPECT_TRUE(offered.empty()) << offered.size() << " entries still newer after installing";
}

// A release without the later files publishes no second catalogue, and takes away the one an
// earlier release left, whose files this release no longer serves.
TEST_F(Publishing, ReleaseWithoutLaterFilesLeavesNoSecondCatalogue) {
  ASSERT_TRUE(PublishRelease());
  ASSERT_TRUE(Exists(server + SECOND_CATALOGUE_NAME));
  for (int id = FIRST_TABLE_FILE_COUNT + 1; id <= UPDATE_FILE_COUNT; ++id) ::DeleteFileA(InstalledPath(release, id).c_str());
  std::vector<std::string> lines;
  ASSERT_TRUE(PublishRelease(&lines));
  EXPECT_FALSE(Exists(server + SECOND_CATALOGUE_NAME));
  EXPECT_FALSE(Exists(server + SECOND_CATALOGUE_SIGNATURE_NAME));
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("No _tnxwul2_dat.zip: no file beyond the first table is published")),
            lines.end());
}

// A file of the second table put into the first catalogue by hand would stop every client
// installed before it: verify refuses such a server.
TEST_F(Publishing, VerifyRefusesALaterFileInTheFirstCatalogue) {
  ASSERT_TRUE(PublishRelease());
  std::string data = ReadAll(server + SECOND_CATALOGUE_NAME), stamp;
  std::vector<TUpdateRecordEx> second;
  ASSERT_EQ(ParseCatalogue(reinterpret_cast<const uint8_t*>(data.data()), data.size(), stamp,
                           [&](TUpdateRecordEx&& e) { second.push_back(e); }),
            TCatalogueResult::Ok);
  const uint8_t raw[4] = {1, 2, 0xA0, 0xFF};
  const std::string moved = BuildCatalogue(second, raw);
  std::string reason;
  WriteAll(server + CATALOGUE_NAME, moved);
  ASSERT_TRUE(SignContent(key, CATALOGUE_NAME, moved, server + CATALOGUE_SIGNATURE_NAME, reason)) << reason;
  std::vector<std::string> lines;
  EXPECT_FALSE(Verify(server, PublicKeyText(key.Public), [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("  FAILED: FileId 16 belongs in _tnxwul2_dat.zip")),
            lines.end());
}

TEST_F(Publishing, AFileTheClientWouldNeverOfferOrCouldNotCheckStopsBeforeAnythingIsWritten) {
  struct {
    int id;
    const char* content;
    const char* error;
  } cases[] = {
      {12, " [1.0.0] has a blank before it\r\n", "version value 0"},
      // No version resource: stamped by its write time, which the archive does not carry.
      {2, "no version resource", "no version resource"},
  };
  for (const auto& c : cases) {
    // Rebuilds the release and removes the server folder, so the file spoilt by the previous case
    // cannot cause this case's refusal.
    SetUp();
    WriteAll(InstalledPath(release, c.id), c.content);
    std::vector<std::string> lines;
    EXPECT_FALSE(PublishRelease(&lines)) << c.error;
    // The reason for the refusal is expected in the last line reported.
    EXPECT_NE(lines.back().find(c.error), std::string::npos) << lines.back();
    EXPECT_TRUE(NamesIn(server).empty()) << c.error;
  }
}

TEST_F(Publishing, VerifyRefusesTamperedSwappedAndForeignSignedArchives) {
  ASSERT_TRUE(PublishRelease());
  const std::string trusted = PublicKeyText(key.Public);
  auto quiet = [](const std::string&) {};
  // A passing check before any tampering shows that each refusal below comes from the change made
  // just before it.
  ASSERT_TRUE(Verify(server, trusted, quiet));

  // Another key.
  TSigningKey other;
  std::string reason;
  ASSERT_TRUE(LoadSigningKey(folder + "other.pem", other, reason)) << reason;
  EXPECT_FALSE(Verify(server, PublicKeyText(other.Public), quiet));

  // A well-formed archive of other content under the old signature.
  const std::string english = server + UpdateFiles[11].ArchiveName;
  const std::string original = ReadAll(english);
  // The version is still row 11's 1.11.0, so only the content differs from what was signed.
  WriteAll(english, BuildArchive("english.lng", "[1.11.0]\r\nsomething else\r\n"));
  EXPECT_FALSE(Verify(server, trusted, quiet));

  // The signed dutch file with its signature, passed off as the english one.
  WriteAll(english, BuildArchive("english.lng", "[1.10.0]\r\ncontent of dutch.lng\r\n"));
  // Kept for restoring, and used again further down as a genuine signature that belongs to
  // something other than the catalogue.
  const std::string englishSig = ReadAll(server + SignatureName(11));
  ASSERT_TRUE(::CopyFileA((server + SignatureName(10)).c_str(), (server + SignatureName(11)).c_str(), FALSE));
  EXPECT_FALSE(Verify(server, trusted, quiet));
  WriteAll(english, original);
  WriteAll(server + SignatureName(11), englishSig);
  // With archive and signature put back the folder must pass again, or the catalogue checks below
  // would prove nothing.
  ASSERT_TRUE(Verify(server, trusted, quiet));

  // The catalogue: one byte changed, its signature missing, or a file's signature in its place.
  const std::string catalogue = ReadAll(server + CATALOGUE_NAME);
  const std::string catalogueSig = ReadAll(server + CATALOGUE_SIGNATURE_NAME);
  std::string changed = catalogue;
  // Flips the lowest bit of the middle byte; the length stays the same.
  changed[changed.size() / 2] ^= 0x01;
  WriteAll(server + CATALOGUE_NAME, changed);
  EXPECT_FALSE(Verify(server, trusted, quiet));
  WriteAll(server + CATALOGUE_NAME, catalogue);
  ::DeleteFileA((server + CATALOGUE_SIGNATURE_NAME).c_str());
  EXPECT_FALSE(Verify(server, trusted, quiet));
  WriteAll(server + CATALOGUE_SIGNATURE_NAME, englishSig);
  EXPECT_FALSE(Verify(server, trusted, quiet));
  WriteAll(server + CATALOGUE_SIGNATURE_NAME, catalogueSig);
  EXPECT_TRUE(Verify(server, trusted, quiet));
}

// The console program, run as a maintainer runs it.
class Console : public Publishing {
 protected:
  // Returns the program's exit code, or -1 if it could not be started. Standard output and error
  // both go to one file, which is read into out once the program has ended.
  int Run(const std::string& args, std::string& out) {
    const std::string outFile = folder + "console.out";
    // The TRUE makes the handle inheritable; without it the child could not write to the file,
    // even though CreateProcess is told to pass handles on.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    THandle h(::CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = h.Get();
    si.hStdError = h.Get();
    si.hStdInput = nullptr;
    PROCESS_INFORMATION pi{};
    // The path is quoted because it may contain blanks, and the line is built in a string of its
    // own because CreateProcess takes a writable buffer.
    std::string cmd = "\"" + folder + "tnxpublish.exe\" " + args;
    if (!::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
    THandle process(pi.hProcess), thread(pi.hThread);
    // Our own write handle has to go before the file is read back: the later open shares for
    // reading only and would fail while a writer is still open.
    h.Reset();
    ::WaitForSingleObject(process.Get(), 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    out.clear();
    THandle r(::CreateFileA(outFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(r.Get(), buf, sizeof(buf), &n, nullptr) && n) out.append(buf, n);
    // The file was opened without delete sharing, so it cannot be deleted until this handle is
    // closed.
    r.Reset();
    ::DeleteFileA(outFile.c_str());
    return static_cast<int>(code);
  }
  // The trailing backslash is dropped because a backslash before the closing quote would escape
  // it: "C:\release\" would run on into the next argument.
  std::string Q(const std::string& s) { return "\"" + ExcludeTrailingBackslash(s) + "\""; }
  // Reads the expected key text from beside the test program, at most 512 bytes, without
  // surrounding blanks or line ends. A file that cannot be read gives an empty string.
  std::string Pub(const char* name) {
    std::string s;
    THandle f(::CreateFileA((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char buf[512];
    DWORD n = 0;
    if (f && ::ReadFile(f.Get(), buf, sizeof(buf), &n, nullptr)) s.assign(buf, n);
    return Trim(s);
  }
};

TEST_F(Console, KeyPrintsWhatOpensslReadsFromBothKeyForms) {
  std::string out;
  EXPECT_EQ(Run("key " + Q(folder + "publisher.pem"), out), 0);
  EXPECT_EQ(Trim(out), Pub("publisher.pub"));
  EXPECT_EQ(Run("key " + Q(folder + "other.pem"), out), 0);
  EXPECT_EQ(Trim(out), Pub("other.pub"));
  EXPECT_EQ(Run("key " + Q(folder + "missing.pem"), out), 1);
  // A file that exists but is no key, here the test program itself, ends with the same code as a
  // missing one.
  EXPECT_EQ(Run("key " + Q(ModuleFileName()), out), 1);
}

TEST_F(Console, PublishInspectExtractVerify) {
  std::string out;
  // The stamp is given in lower case on purpose; the listing below must show it as 0102A0FF.
  ASSERT_EQ(Run("publish " + Q(release) + " " + Q(server) + " --key " + Q(folder + "publisher.pem") +
                    " --stamp 0102a0ff",
                out),
            0)
      << out;
  EXPECT_NE(out.find("All archives verified."), std::string::npos) << out;

  const std::string pubkey = PublicKeyText(key.Public);
  EXPECT_EQ(Run("inspect " + Q(server + CATALOGUE_NAME) + " --pubkey " + pubkey, out), 0) << out;
  EXPECT_NE(out.find("stamp 0102A0FF, signature verified, 15 entries"), std::string::npos) << out;
  // Against the built-in key the catalogue is listed, but not as the publisher's.
  EXPECT_EQ(Run("inspect " + Q(server + CATALOGUE_NAME), out), 0) << out;
  EXPECT_NE(out.find("signature NOT VERIFIED"), std::string::npos) << out;
  EXPECT_NE(out.find("- New texts, for the options"), std::string::npos) << out;

  MakeProgramFolder(installed);
  for (int id = 1; id <= UPDATE_FILE_COUNT; ++id)
    if (IsTextVersioned(UpdateFiles[id].FileName)) ::CopyFileA(InstalledPath(release, id).c_str(), InstalledPath(installed, id).c_str(), FALSE);
  EXPECT_EQ(Run("inspect " + Q(server + CATALOGUE_NAME) + " --against " + Q(installed) + " --pubkey " + pubkey, out), 0)
      << out;
  // The nine text files were copied at their release versions, so of the 15 entries only the six
  // programs and libraries, absent from this folder, count as newer.
  EXPECT_NE(out.find("6 entries newer"), std::string::npos) << out;
  // What the client there would list: nothing, under a key that did not sign the catalogue.
  EXPECT_EQ(Run("inspect " + Q(server + CATALOGUE_NAME) + " --against " + Q(installed), out), 1) << out;
  EXPECT_NE(out.find("BadSignature"), std::string::npos) << out;

  EXPECT_EQ(Run("extract " + Q(server + "english_lng.zip") + " " + Q(installed) + " --pubkey " + pubkey, out), 0) << out;
  EXPECT_NE(out.find("Signature verified"), std::string::npos) << out;
  EXPECT_EQ(Run("extract " + Q(server + "english_lng.zip") + " " + Q(installed) + " --key " + Q(folder + "other.pem"),
                out),
            1)
      << out;

  EXPECT_EQ(Run("verify " + Q(server) + " --pubkey " + pubkey, out), 0) << out;
  // The key to check against can also be given as a key file; a different publisher's must be
  // refused.
  EXPECT_EQ(Run("verify " + Q(server) + " --key " + Q(folder + "other.pem"), out), 1) << out;
  EXPECT_EQ(Run("verify " + Q(server), out), 1) << out;  // the built-in key is not this test's
  // Exit code 2 stands for a command line that cannot be used, here a missing server folder and an
  // unknown command, as opposed to 1 for a command that ran and failed.
  EXPECT_EQ(Run("publish " + Q(release), out), 2);
  EXPECT_EQ(Run("frobnicate", out), 2);
}

}  // namespace
