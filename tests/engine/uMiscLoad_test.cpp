// The binding of misc.dll: the real library is bound, a missing library and one without GetIMisc
// give the first fatal text, one of another version word the second; all with the caption
// "Fatal error" (the start-up reports them; each program shows them its own way).
#include "uMiscLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uSysUtils.h"

using namespace tnx;

namespace {

class MiscLoad : public ::testing::Test {
 protected:
  void TearDown() override { UnloadMisc(); }
};

TEST_F(MiscLoad, BindsTheLibraryOfTheProgramFolder) {
  ASSERT_EQ(LoadMisc(), TMiscLoadResult::Ok);
  EXPECT_EQ(MiscLoadFailureText(TMiscLoadResult::Ok), nullptr);
  ASSERT_NE(MiscTable(), nullptr);
  EXPECT_EQ(MiscTable()->Version, 0x1015000u);  // UTF-8 texts
  EXPECT_NE(::GetModuleHandleA((ProgramFolder() + "misc.dll").c_str()), nullptr);
  UnloadMisc();
  EXPECT_EQ(MiscTable(), nullptr);
  EXPECT_EQ(::GetModuleHandleA((ProgramFolder() + "misc.dll").c_str()), nullptr);
}

struct TFatalCase {
  const char* name;
  const char* relPath;  // below the program folder
  TMiscLoadResult result;
  const char* text;
};

class MiscLoadFatal : public MiscLoad, public ::testing::WithParamInterface<TFatalCase> {};

TEST_P(MiscLoadFatal, GivesTheFatalTextAndBindsNothing) {
  const TFatalCase& c = GetParam();
  std::string path = ProgramFolder() + c.relPath;
  EXPECT_EQ(LoadMisc(path), c.result);
  EXPECT_EQ(MiscTable(), nullptr);
  ASSERT_NE(MiscLoadFailureText(c.result), nullptr);
  EXPECT_STREQ(MiscLoadFailureText(c.result), c.text);
  EXPECT_STREQ(MISC_ERR_CAPTION, "Fatal error");
  // A refused library is not left loaded.
  EXPECT_EQ(::GetModuleHandleA(path.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MiscLoadFatal,
    ::testing::Values(TFatalCase{"missing", "nothere\\misc.dll", TMiscLoadResult::NotLoaded,
                                 "Unable to load misc.dll library. Application will be closed."},
                      TFatalCase{"noexport", "noexport\\misc.dll", TMiscLoadResult::NotLoaded,
                                 "Unable to load misc.dll library. Application will be closed."},
                      TFatalCase{"badversion", "badversion\\misc.dll", TMiscLoadResult::BadVersion,
                                 "Invalid misc.dll interface library. Reinstall application."}),
    [](const ::testing::TestParamInfo<TFatalCase>& i) { return std::string(i.param.name); });

TEST_F(MiscLoad, TheTextsAreTheFixedOnes) {
  EXPECT_STREQ(MISC_ERR_NOT_LOADED, "Unable to load misc.dll library. Application will be closed.");
  EXPECT_STREQ(MISC_ERR_BAD_VERSION, "Invalid misc.dll interface library. Reinstall application.");
  EXPECT_STREQ(MISC_ERR_CAPTION, "Fatal error");
}

// A failed load after a good one leaves nothing bound: the old table is gone with its library.
TEST_F(MiscLoad, ARefusedReloadUnbindsTheOldTable) {
  ASSERT_EQ(LoadMisc(), TMiscLoadResult::Ok);
  EXPECT_EQ(LoadMisc(ProgramFolder() + "badversion\\misc.dll"), TMiscLoadResult::BadVersion);
  EXPECT_EQ(MiscTable(), nullptr);
}

}  // namespace
