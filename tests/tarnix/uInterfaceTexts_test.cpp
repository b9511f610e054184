// The interface texts in each shipped language: every key on its control, the three number
// boxes that follow their labels, and no text clipped on any page.
#include <gtest/gtest.h>

#include "uInterfaceTexts.h"
#include "uLabeledEdit.h"
#include "uLngFile.h"
#include "uPagesFixture.h"
#include "uTextFit.h"
#include "uTexts.h"

namespace tnx::test {
namespace {

// Puts a shipped language onto the pages' controls and compares what they show with the text read
// straight from the language file. Apply chooses the language in texts, then lets
// ApplyInterfaceTexts carry the texts to the form by its rule tables; FileText parses the file
// afresh for the expected value, and Shown reads a rule's target back. The choice in texts is
// shared state, so Apply has to run before anything is compared. Other tests measure how the
// number boxes move with their labels and search the pages for texts that do not fit.
class TextsTest : public PagesTest {
 protected:
  // The language file's own text of a key, as the window shows it; "<missing>" when it lacks one.
  std::string FileText(const std::string& file, const std::string& key) {
    // Parsed anew on each call, so the expected text does not come from the language object being
    // tested.
    TLngFileData data;
    EXPECT_EQ(ParseLngFile(ReadAll(folder + "languages\\" + file), data), TLngError::None) << file;
    const std::string* t = FindLngText(data, key);
    if (!t) return "<missing>";
    // The file's bytes are in its own code page and have to become UTF-8 before they can equal a
    // control's text.
    return LanguageTextToUtf8(*t, TLanguageTexts::CodePageOfFile(folder + "languages\\" + file));
  }
  void Apply(int index) {
    // The language is chosen first, because env.text answers from the one that is current when the
    // rules run.
    texts->SetIndex(index);
    TInterfaceWindows w;
    w.main.form = &form;
    // The folder dialog's caption is no control on the form, so it arrives as a named field and is
    // kept on the scan page, where Shown looks for it.
    w.main.setField = [this](const std::string& field, const std::string& text) {
      if (field == "pdAddFolders") pages->Scan.FolderDialogCaption = text;
    };
    w.languageVersion = [this] { return texts->VersionOf(texts->EffectiveIndex()); };
    ApplyInterfaceTexts(w, env.text, &missing);
    pages->Main.Load();
  }
  // What a rule's target shows now.
  std::string Shown(const TTextRule& r) {
    // The target may be absent for a Field, which does not use c. For the other kinds the caller
    // has to skip targets the form lacks, as c is used unchecked.
    TControl* c = form.FindControl(r.target);
    // A labelled edit's own text is what was typed in it; the translated part is its label.
    if (r.kind == TTextTarget::EditLabel) return dynamic_cast<TLabeledEdit*>(c)->LabelText();
    if (r.kind == TTextTarget::Field) return pages->Scan.FolderDialogCaption;
    return c->Text();
  }
  std::vector<std::string> missing;
};

TEST_F(TextsTest, EveryKeyOfEveryLanguageIsOnItsControl) {
  for (size_t i = 0; i < ShippedLanguages().size(); ++i) {
    const std::string& file = ShippedLanguages()[i];
    Apply(static_cast<int>(i));
    // The keys are checked for all five tables, including those of windows this form does not
    // hold, since that needs only the file.
    for (const TTextRules* rules : {&MainWindowTextRules(), &MainWindowColumnRules(), &AboutBoxTextRules(),
                                    &MessageWindowTextRules(), &UpdateDialogTextRules()})
      for (const TTextRule& r : *rules) EXPECT_NE(FileText(file, r.key), "<missing>") << file << " lacks " << r.key;
    for (const TTextRule& r : MainWindowTextRules()) {
      // Menu items are no controls of the form, so FindControl could not give their text.
      if (r.kind == TTextTarget::MenuItem) continue;
      if (r.kind != TTextTarget::Field && !form.FindControl(r.target)) continue;  // the main window's own
      EXPECT_EQ(Shown(r), FileText(file, r.key)) << file << ": " << r.key << " -> " << r.target;
    }
    for (const TTextRule& r : MainWindowColumnRules()) {
      auto* lv = dynamic_cast<TListView*>(form.FindControl(r.target));
      if (!lv) continue;
      // A column's heading is no window text and has to be asked of the list view, as UTF-16. At
      // most 127 characters and the terminator fit.
      wchar_t buf[128] = {};
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT;
      col.pszText = buf;
      col.cchTextMax = 128;
      ::SendMessageW(lv->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(r.column), reinterpret_cast<LPARAM>(&col));
      EXPECT_EQ(Narrow(buf), FileText(file, r.key)) << file << ": " << r.key;
    }
    EXPECT_EQ(pages->Main.lbLngFileVersion.Text(), "v" + languages->VersionOf(static_cast<int>(i)));
    ASSERT_EQ(pages->Main.cbxLogLevel.Count(), 7);
    EXPECT_EQ(pages->Main.cbxLogLevel.Item(4), FileText(file, "llInfo")) << file << ": entry 4 is level 4";
    EXPECT_EQ(pages->Main.cbxLogLevel.Item(5), FileText(file, "llNotice")) << file;
  }
}

// The callback notes which language's code page was asked for and when. Two texts and a name of
// language 1 lead to a single question; the name of language 0 adds the second, giving 1, 0.
TEST_F(TextsTest, AdoptedLanguagesReadTheirCodePageWhenFirstNeeded) {
  TLanguageTexts adopted;
  std::vector<int32_t> asked;
  adopted.Adopt(*languages, [&](int32_t i) {
    asked.push_back(i);
    return texts->CodePageOf(i);
  });
  EXPECT_TRUE(asked.empty()) << "nothing read before a text is needed";
  adopted.SetIndex(1);
  EXPECT_EQ(adopted.Text("bbHome"), FileText(ShippedLanguages()[1], "bbHome"));
  EXPECT_EQ(adopted.Text("bbScan"), FileText(ShippedLanguages()[1], "bbScan"));
  EXPECT_EQ(adopted.NameOf(1), texts->NameOf(1));
  EXPECT_EQ(asked, std::vector<int32_t>{1}) << "once for the language shown";
  EXPECT_EQ(adopted.NameOf(0), texts->NameOf(0));
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 0}));
  // An index outside the list gives the system's ANSI code page without calling back.
  EXPECT_EQ(adopted.CodePageOf(99), static_cast<UINT>(CP_ACP));
  EXPECT_EQ(asked.size(), 2u) << "no language 99 to ask about";
}

TEST_F(TextsTest, NumberBoxesFollowTheirLabels) {
  auto left = [](TWindow& w) { return static_cast<int>(w.Bounds().left); };
  auto textWidth = [&](TWindow& w) {
    HDC dc = ::GetDC(nullptr);
    // The width is measured here with the form's font, independently of the code that places the
    // boxes. The old font goes back into the DC before it is released.
    HGDIOBJ old = ::SelectObject(dc, form.FormFont());
    const std::wstring t = Widen(w.Text());
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return static_cast<int>(sz.cx);
  };
  auto outer = [](TSpinEdit& s) {
    RECT u;
    ::GetWindowRect(s.UpDownHandle(), &u);
    return s.Width() + static_cast<int>(u.right - u.left);
  };
  TScanOptionsPage& p = pages->Scan;
  auto check = [&](const std::string& what) {
    // Parts in a row are 5 pixels apart. A label at 10 with a text 80 wide puts its box at 95; if
    // box and arrows take 60, the next label starts at 160. The prefetch row starts from a check
    // box and adds 16 more.
    EXPECT_EQ(left(p.seDays), left(p.lbDaysOlder) + textWidth(p.lbDaysOlder) + 5) << what;
    EXPECT_EQ(left(p.lbDays), left(p.seDays) + outer(p.seDays) + 5) << what;
    EXPECT_EQ(left(p.sepfDays), left(p.cbPrefetch) + textWidth(p.cbPrefetch) + 16 + 5) << what;
    EXPECT_EQ(left(p.lbpfDays), left(p.sepfDays) + outer(p.sepfDays) + 5) << what;
    EXPECT_EQ(left(p.sewuDays), left(p.lbwuDaysOlder) + textWidth(p.lbwuDaysOlder) + 5) << what;
    EXPECT_EQ(left(p.lbwuDays), left(p.sewuDays) + outer(p.sewuDays) + 5) << what;
  };
  // The shortest and the longest texts of the shipped languages, and one longer still.
  int shortest = 0, longest = 0, shortW = 1 << 30, longW = 0;
  for (size_t i = 0; i < ShippedLanguages().size(); ++i) {
    Apply(static_cast<int>(i));
    check(ShippedLanguages()[i]);
    const int w = textWidth(p.cbPrefetch);
    if (w < shortW) shortW = w, shortest = static_cast<int>(i);
    if (w > longW) longW = w, longest = static_cast<int>(i);
  }
  Apply(shortest);
  const int shortLeft = left(p.sepfDays);
  Apply(longest);
  // Proves the box follows the text and is not just set wide enough for the longest language: the
  // difference in position equals the difference in width.
  EXPECT_EQ(left(p.sepfDays) - shortLeft, longW - shortW) << "the box moves by the text's width";
  // Only this one key is replaced; the rest still comes from the language chosen last.
  env.text = [this](const std::string& key) {
    return key == "cbPrefetch" ? std::string("Prefetch files of every program that was started and is older than")
                               : texts->Text(key);
  };
  TInterfaceWindows w;
  w.main.form = &form;
  ApplyInterfaceTexts(w, env.text);
  check("a long prefetch text");
  EXPECT_GT(left(p.sepfDays), left(p.cbPrefetch) + 300);
}

TEST_F(TextsTest, NoTextIsClippedInAnyLanguageOnAnyPage) {
  ASSERT_TRUE(FontInstalled(L"Tahoma")) << "the layout is made for Tahoma (fonts-wine)";
  // Windows quietly substitutes a font it lacks, so the face really in use is checked too. With
  // another face the measured widths would say nothing about this layout.
  ASSERT_EQ(RealizedFace(form.FormFont()), "Tahoma");
  // Misfits are collected instead of failing at once, so one run names the language and page of
  // all it found.
  std::string report;
  for (size_t i = 0; i < ShippedLanguages().size(); ++i) {
    Apply(static_cast<int>(i));
    pages->Scan.lbxDefExts.SetVisible(true);  // shown by its link: it must fit too
    pages->Scan.ToggleDefExts();
    pages->Scan.ToggleDefExts();
    // "italian.lng" gives "italian", used in the report and the picture names.
    const std::string lang = ShippedLanguages()[i].substr(0, ShippedLanguages()[i].find('.'));
    struct TPage {
      const char* name;
      TPanel* panel;
    } pagesToCheck[] = {{"settings", &pSettings}, {"scan-options", &pScanOptions}, {"main-options", &pMainOptions},
                        {"apps-options", &pAppsOptions}};
    for (const TPage& pg : pagesToCheck) {
      ShowPage(*pg.panel);
      const auto misfits = FindTextMisfits(pg.panel->Handle());
      if (!misfits.empty()) report += "[" + lang + " " + pg.name + "]\n" + DescribeMisfits(misfits);
      Shot(form.Handle(), lang + "-" + pg.name);
      if (pg.panel == &pScanOptions) {
        // These positions are for the pictures only; the search for misfits has been done above.
        for (int pos : {400, 800, 1100, TScanOptionsPage::SCROLL_RANGE}) {
          pages->Scan.sbScanOptions.ScrollTo(pos);
          Shot(form.Handle(), lang + "-" + pg.name + "-" + std::to_string(pos));
        }
        pages->Scan.sbScanOptions.ScrollTo(0);
      }
      if (pg.panel == &pMainOptions) {
        // The automatic clean at the foot of the page, a weekly one with every field on.
        pages->Main.cbxSchedule.SetItemIndex(3, true);
        pages->Main.sbMainOptions.ScrollTo(TMainOptionsPage::SCROLL_RANGE);
        // Searched again, since the weekly choice changed the state of the schedule's fields after
        // the first search.
        const auto lower = FindTextMisfits(pg.panel->Handle());
        if (!lower.empty()) report += "[" + lang + " " + pg.name + " bottom]\n" + DescribeMisfits(lower);
        Shot(form.Handle(), lang + "-" + pg.name + "-bottom");
        pages->Main.sbMainOptions.ScrollTo(0);
        // Drops the unsaved weekly choice, so the next language starts from the stored options.
        pages->Main.Load();
      }
    }
    pages->Scan.lbxDefExts.SetVisible(false);
  }
  EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace tnx::test
