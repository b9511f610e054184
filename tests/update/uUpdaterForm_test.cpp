// The updater's message window in this process: each step the worker posts shows its text, the
// failures join it under a warning sign, the window closes once the worker is finished, no
// window is made without the cleaner's window, and every language's texts fit. Screenshots of
// each state land in screenshots\ beside the test program.
#include "uUpdaterForm.h"

#include <gtest/gtest.h>

#include "uApplication.h"
#include "uWindowTest.h"
#include "updater_texts.h"

using namespace tnx;
using tnx::test::LanguageCaptions;
using tnx::test::TCaptions;

namespace {

std::vector<std::string> Args(const TCaptions& c, const std::string& window) {
  // The dots are added here because the form gets its arguments as the updater receives them,
  // after the command line was built.
  return {"update.bin", c.title, c.closing + "...", c.copying + "...", c.restarting + "...", window};
}
std::string HandleText(HWND h) { return std::to_string(reinterpret_cast<intptr_t>(h)); }

// Posts and then runs the message loop, so the form has handled the message when this returns and
// the caller can check the result at once.
void Post(updater::TFormMain& form, UINT msg, LPARAM lp = 0) {
  ::PostMessageW(form.Handle(), msg, 0, lp);
  app::ProcessMessages();
}
void PostFailures(updater::TFormMain& form, std::vector<std::string> names) {
  // Ownership goes with the message: nothing here deletes the object, the form that receives it
  // has to.
  TUpdaterFailures* f = new TUpdaterFailures();
  f->FileNames = std::move(names);
  Post(form, WM_UPDATER_FAILED, reinterpret_cast<LPARAM>(f));
}

// How tall the label's text is drawn in its width, in pixels.
int DrawnHeight(HWND label, const std::string& text) {
  RECT r{};
  ::GetClientRect(label, &r);
  HDC dc = ::GetDC(label);
  // A fresh device context has the system's default font. The label's own font has to be selected,
  // or the height would be measured for other letters.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  const std::wstring w = Widen(text);
  ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_WORDBREAK);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  // DT_CALCRECT draws nothing. It keeps the label's width for wrapping and moves the bottom edge
  // to where the text would end.
  return r.bottom - r.top;
}

TEST(UpdaterWindow, ShowsEachStepTheFailuresAndClosesWhenFinished) {
  const TCaptions english = LanguageCaptions()[1];
  // Guards the index above: a changed order of the language list is noticed here and not in the
  // texts.
  ASSERT_EQ(english.language, "english");
  // A real window stands for the cleaner, because the form refuses to be made without one.
  test::THostForm cleaner(300, 200, "Tarnix Pro");
  updater::TFormMain form;
  ASSERT_TRUE(form.FormCreate(Args(english, HandleText(cleaner.Handle()))));
  app::ProcessMessages();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(::GetWindowLongW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) << "it stays on top";
  EXPECT_EQ(form.gbMessage.Text(), english.title);
  EXPECT_EQ(form.ClientWidth(), updater::MESSAGE_WINDOW_WIDTH);
  EXPECT_EQ(form.ClientHeight(), updater::MESSAGE_WINDOW_HEIGHT);

  struct {
    UINT msg;
    std::vector<std::string> failed;  // posted before the step's check
    std::string shown;
    bool warning;
    const char* shot;
  } steps[] = {
      {WM_UPDATER_CLOSING, {}, english.closing + "...", false, "updater-closing"},
      {WM_UPDATER_COPYING, {}, english.copying + "...", false, "updater-copying"},
      {0, {"lng.dll", "misc.dll"}, english.copying + "...\r\nlng.dll, misc.dll", true, "updater-failed"},
      {WM_UPDATER_RESTARTING, {}, english.restarting + "...\r\nlng.dll, misc.dll", true, "updater-restarting-after-failure"},
  };
  // The steps build on each other in one form. The row with message 0 posts only the failures, so
  // the copying text stays, and the names are still there under the restarting text.
  for (const auto& s : steps) {
    if (s.msg) Post(form, s.msg);
    if (!s.failed.empty()) PostFailures(form, s.failed);
    EXPECT_EQ(form.MessageText(), s.shown) << s.shot;
    EXPECT_EQ(form.ShowsWarning(), s.warning) << s.shot;
    test::Shot(form.Handle(), s.shot);
  }
  EXPECT_EQ(form.FailedFiles(), (std::vector<std::string>{"lng.dll", "misc.dll"}));
  Post(form, WM_UPDATER_FINISHED, 0);
  // The window need not close at once, so the test gives it up to ten seconds.
  EXPECT_TRUE(app::WaitUntil([&] { return !form.Visible(); }, 10000)) << "finished: the window closes";
}

TEST(UpdaterWindow, NoWindowWithoutTheCleanersWindow) {
  const TCaptions english = LanguageCaptions()[1];
  HWND gone = nullptr;
  {
    // Destroyed at the end of this block, so gone keeps the handle of a window that no longer
    // exists.
    test::THostForm closed(100, 100, "gone");
    gone = closed.Handle();
  }
  for (const std::string& window : {std::string("0"), std::string("abc"), std::string(""), HandleText(gone)}) {
    updater::TFormMain form;
    EXPECT_FALSE(form.FormCreate(Args(english, window))) << window;
    // A refusal has to come before a window is made, not hide one afterwards.
    EXPECT_FALSE(form.Exists()) << window;
  }
  updater::TFormMain few;
  // Five entries: the handle is left out altogether.
  EXPECT_FALSE(few.FormCreate({"update.bin", "t", "c", "u", "r"}));
  EXPECT_FALSE(few.Exists());
}

TEST(UpdaterWindow, EveryLanguagesStepsFitWithTwoFailedNames) {
  test::THostForm cleaner(300, 200, "Tarnix Pro");
  for (const TCaptions& c : LanguageCaptions()) {
    // An empty text would fit any label, so a missing key has to stop the test here.
    ASSERT_FALSE(c.closing.empty() || c.copying.empty() || c.restarting.empty() || c.title.empty()) << c.language;
    updater::TFormMain form;
    ASSERT_TRUE(form.FormCreate(Args(c, HandleText(cleaner.Handle())))) << c.language;
    HWND label = form.lbMessage.Handle();
    // Each step is measured with the line of failed names under it, wrapped at the label's width,
    // and must not be taller than the label. A longer translation that wraps once more is caught
    // here.
    for (const std::string& step : {c.closing, c.copying, c.restarting})
      EXPECT_LE(DrawnHeight(label, step + "...\r\ndelete.bin, misc.dll"), form.lbMessage.ClientHeight())
          << c.language << ": " << step;
    // The step comes first, so the screenshot shows the copying text with the names below it.
    Post(form, WM_UPDATER_COPYING);
    PostFailures(form, {"delete.bin", "misc.dll"});
    test::Shot(form.Handle(), "updater-failed-" + c.language);
  }
}

}  // namespace
