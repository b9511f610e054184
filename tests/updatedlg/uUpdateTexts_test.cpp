// The update dialog's texts: the placeholders filled in, its keys known to the program, and
// every shipped language's captions and status lines whole in their controls.
#include "uFormUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "uApplication.h"
#include "uLanguage.h"
#include "updatedlg_test_util.h"

using namespace tnx;
using namespace tnx::test;

namespace {

TEST(UpdateTexts, PlaceholdersAreFilledInOrderAndNothingElse) {
  struct {
    const char* text;
    std::vector<std::string> args;
    const char* filled;
  } cases[] = {
      {"%s of %s, file %d of %d", {"1 KB", "2 KB", "1", "3"}, "1 KB of 2 KB, file 1 of 3"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"100%% done", {}, "100% done"},
      {"%n %x %", {"a"}, "%n %x %"},          // never a printf format
      {"%s and %s", {"only"}, "only and "},    // missing arguments are empty
      {"%d%s%d", {"1", "2", "3"}, "123"},
      {"%s", {"%d %s"}, "%d %s"},              // an argument is not read again
      {"", {"a"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillText(c.text, c.args), c.filled) << c.text;
}

TEST(UpdateTexts, EveryKeyOfTheUpdateWindowsIsAProgramKey) {
  for (const std::string& key : UpdateWindowKeys())
    EXPECT_NE(std::find(LanguageKeys().begin(), LanguageKeys().end(), key), LanguageKeys().end()) << key;
}

// Every language's texts in the dialog: each caption and status fits its control.
class DialogTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogTexts, EveryCaptionAndStatusFitsItsControl) {
  const TShippedLanguage lng(GetParam());
  THostForm host(640, 480, "Tarnix Pro");
  TFormUpdater dialog;
  ASSERT_TRUE(dialog.Make(host.Handle()));
  dialog.ApplyTexts(lng.Lookup());
  EXPECT_EQ(dialog.Text(), lng.Text("FormUpdater.Caption"));
  EXPECT_EQ(dialog.lbDownload.Text(), lng.Text("FormUpdater.lbDownload"));
  const HFONT font = dialog.FormFont();
  struct {
    TWindow* control;
    const char* key;
  } captions[] = {{&dialog.btnCheck, "FormUpdater.btnCheck"},   {&dialog.btnUpdate, "FormUpdater.btnUpdate"},
                  {&dialog.btnSelAll, "FormUpdater.btnSelAll"}, {&dialog.btnClose, "FormUpdater.btnClose"},
                  {&dialog.lbNews, "FormUpdater.lbNews"}};
  for (const auto& c : captions) {
    EXPECT_EQ(c.control->Text(), lng.Text(c.key)) << c.key;
    // A button keeps a few pixels of its frame on each side.
    EXPECT_LE(TextWidth(font, lng.Text(c.key)), c.control->ClientWidth() - 8) << GetParam() << ": " << c.key;
  }
  // The status line shows one line of each text, the longest download line included.
  const int room = dialog.lbDownload.ClientWidth();
  std::vector<std::string> statuses;
  for (const char* key : {"FormUpdater.lbDownload", "FormUpdater.ErrorList", "FormUpdater.CheckSiteUpdates",
                          "FormUpdater.NoUpdates", "FormUpdater.ErrorUpdating", "FormUpdater.AppUpdated", KEY_NO_SERVER,
                          KEY_BAD_SIGNATURE, KEY_CANCELLED})
    statuses.push_back(lng.Text(key));
  statuses.push_back(lng.Text("FormUpdater.DownloadFile") + " applications.script... " +
                     FillText(lng.Text(KEY_PROGRESS), {"1023 KB", "1023 KB", "15", "15"}));
  statuses.push_back(lng.Text("FormUpdater.DownloadFile") + " " + CATALOGUE_NAME + "...");
  for (const std::string& s : statuses) EXPECT_LE(TextWidth(font, s), room) << GetParam() << ": " << s;
  const std::string name = std::string(GetParam()).substr(0, std::string(GetParam()).find('.'));
  dialog.CenterOn(host.Handle());
  dialog.Show();
  app::ProcessMessages();
  Shot(dialog.Handle(), "dialog-texts-" + name);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::ValuesIn(LANGUAGE_FILES),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n(info.param);
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
