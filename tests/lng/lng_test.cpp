// Tests of lng.dll through its exports: plain names, handles, texts, buffer limits, default.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "uHandles.h"
#include "uSysUtils.h"

namespace tnx {
namespace {

using TLngOpen = uint32_t(__stdcall*)(const char*);
using TLngClose = void(__stdcall*)(uint32_t*);
using TLngGetString = int32_t(__stdcall*)(uint32_t, const char*, char*);
using TLngGetBuffer = int32_t(__stdcall*)(uint32_t, char*);
using TLngGetDefault = int32_t(__stdcall*)(uint32_t);

const char* const kExports[] = {"LngOpen", "LngClose", "LngGetString", "LngGetName",
                                "LngGetFile", "LngGetVersion", "LngGetDefault"};

class LngLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.Reset(::LoadLibraryA("lng.dll"));
    ASSERT_TRUE(lib_) << "lng.dll beside the test";
    open_ = Get<TLngOpen>("LngOpen");
    close_ = Get<TLngClose>("LngClose");
    getString_ = Get<TLngGetString>("LngGetString");
    getName_ = Get<TLngGetBuffer>("LngGetName");
    getFile_ = Get<TLngGetBuffer>("LngGetFile");
    getVersion_ = Get<TLngGetBuffer>("LngGetVersion");
    getDefault_ = Get<TLngGetDefault>("LngGetDefault");
    dir_ = ProgramFolder() + "lngwork\\";
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    for (uint32_t& h : handles_) close_(&h);
    for (const std::string& f : files_) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }

  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(lib_.Get(), name)));
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return path;
  }
  static std::string File(const std::string& name, const std::string& texts, const std::string& langId = "0413",
                          const std::string& version = "1.2.3") {
    return "[" + version + "]\r\n[Language]\r\nName=" + name + "\r\nFile=" + name + ".lng\r\nLangId=" + langId +
           "\r\n[Texts]\r\n" + texts;
  }
  uint32_t Open(const std::string& path) {
    uint32_t h = open_(path.c_str());
    if (h) handles_.push_back(h);
    return h;
  }
  std::string Text(uint32_t h, const char* key) {
    char buffer[1024];
    int32_t n = getString_(h, key, buffer);
    return n < 0 ? std::string("<negative>") : std::string(buffer, static_cast<size_t>(n));
  }

  TModule lib_;
  TLngOpen open_ = nullptr;
  TLngClose close_ = nullptr;
  TLngGetString getString_ = nullptr;
  TLngGetBuffer getName_ = nullptr, getFile_ = nullptr, getVersion_ = nullptr;
  TLngGetDefault getDefault_ = nullptr;
  std::string dir_;
  std::vector<std::string> files_;
  std::vector<uint32_t> handles_;
};

TEST_F(LngLibrary, ExportsEveryEntryPointUnderItsPlainName) {
  for (const char* name : kExports) EXPECT_NE(::GetProcAddress(lib_.Get(), name), nullptr) << name;
  EXPECT_EQ(::GetProcAddress(lib_.Get(), "LngOpen@4"), nullptr);
  EXPECT_EQ(::GetProcAddress(lib_.Get(), "_LngOpen@4"), nullptr);
}

TEST_F(LngLibrary, CarriesAVersionResource) {
  DWORD dummy = 0;
  EXPECT_GT(::GetFileVersionInfoSizeA(ModuleFileName(lib_.Get()).c_str(), &dummy), 0u);
}

TEST_F(LngLibrary, OpensAFileAndAnswersFromIt) {
  uint32_t h = Open(Write("nl.lng", File("Nederlands", "bbScan=Scannen\r\nhint=one\\ntwo\r\n")));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Text(h, "bbScan"), "Scannen");
  EXPECT_EQ(Text(h, "BBSCAN"), "Scannen");
  EXPECT_EQ(Text(h, "hint"), "one\r\ntwo");
  EXPECT_EQ(Text(h, "NoSuchKey"), "NoSuchKey");  // a missing text shows its key
  char buffer[128];
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(getName_(h, buffer))), "Nederlands");
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(getFile_(h, buffer))), "Nederlands.lng");
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(getVersion_(h, buffer))), "1.2.3");
}

TEST_F(LngLibrary, RejectsWhatIsNotALanguageFile) {
  EXPECT_EQ(Open(dir_ + "missing.lng"), 0u);
  EXPECT_EQ(Open(dir_), 0u);  // a folder
  EXPECT_EQ(open_(nullptr), 0u);
  EXPECT_EQ(Open(Write("noversion.lng", "[Language]\r\nName=A\r\nFile=a.lng\r\n")), 0u);
  EXPECT_EQ(Open(Write("binary.lng", std::string("[1.0.0]\r\n\0\0\0", 12))), 0u);
  EXPECT_EQ(Open(Write("big.lng", "[1.0.0]\r\n" + std::string(2 * 1024 * 1024, ';'))), 0u);
}

TEST_F(LngLibrary, HandlesAreDistinctAndNeverZero) {
  std::string path = Write("a.lng", File("A", "k=v\r\n"));
  uint32_t a = Open(path), b = Open(path);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

TEST_F(LngLibrary, CloseClearsTheVariableAndForgetsTheHandle) {
  uint32_t h = open_(Write("a.lng", File("A", "k=v\r\n")).c_str());
  ASSERT_NE(h, 0u);
  uint32_t copy = h;
  close_(&h);
  EXPECT_EQ(h, 0u);
  char buffer[1024];
  EXPECT_EQ(getString_(copy, "k", buffer), 0);
  EXPECT_EQ(getName_(copy, buffer), 0);
  EXPECT_EQ(getDefault_(copy), 0);
  close_(&h);     // closing the cleared variable again
  close_(&copy);  // and a handle that is no longer open
  close_(nullptr);
  EXPECT_EQ(copy, 0u);
}

// Every answer goes into a buffer of the documented size; guard bytes after it stay untouched.
struct TGuardCase {
  const char* what;
  size_t capacity;
};

class LngGuard : public LngLibrary, public ::testing::WithParamInterface<TGuardCase> {};

TEST_P(LngGuard, NeverWritesPastTheBuffer) {
  const std::string what = GetParam().what;
  const size_t capacity = GetParam().capacity;
  const std::string longText(capacity + 300, 'L');
  std::string file;
  if (what == "string") file = File("A", "long=" + longText + "\r\n");
  if (what == "name") file = "[1.0.0]\r\n[Language]\r\nName=" + longText + "\r\nFile=a.lng\r\n";
  if (what == "file") file = "[1.0.0]\r\n[Language]\r\nName=A\r\nFile=" + longText + "\r\n";
  if (what == "version") file = File("A", "", "0413", "123456789.123456789.123456789");
  uint32_t h = Open(Write("guard.lng", file));
  ASSERT_NE(h, 0u);

  const size_t guard = 64;
  std::vector<unsigned char> buffer(capacity + guard, 0xA5);
  char* p = reinterpret_cast<char*>(buffer.data());
  int32_t n = what == "string" ? getString_(h, "long", p)
              : what == "name" ? getName_(h, p)
              : what == "file" ? getFile_(h, p)
                               : getVersion_(h, p);
  size_t expected = what == "version" ? std::string("123456789.123456789.123456789").size() : capacity;
  EXPECT_EQ(n, static_cast<int32_t>(expected));
  for (size_t i = capacity; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], 0xA5) << what << " guard byte " << i;
  }
  if (what != "version") {
    EXPECT_EQ(std::string(p, expected), longText.substr(0, expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, LngGuard,
                         ::testing::Values(TGuardCase{"string", 1024}, TGuardCase{"name", 64},
                                           TGuardCase{"file", 128}, TGuardCase{"version", 64}),
                         [](const ::testing::TestParamInfo<TGuardCase>& info) { return std::string(info.param.what); });

TEST_F(LngLibrary, TheUsersLanguageIsTheDefault) {
  const uint16_t user = ::GetUserDefaultUILanguage();
  char id[8];
  std::snprintf(id, sizeof id, "%04X", user);
  // A language that is neither the user's nor English.
  const char* other = (user & 0x3FF) == 0x13 ? "0410" : "0413";
  uint32_t mine = Open(Write("mine.lng", File("Mine", "", id)));
  uint32_t foreign = Open(Write("foreign.lng", File("Foreign", "", other)));
  ASSERT_NE(mine, 0u);
  ASSERT_NE(foreign, 0u);
  EXPECT_NE(getDefault_(mine), 0);
  EXPECT_EQ(getDefault_(foreign), 0);
}

}  // namespace
}  // namespace tnx
