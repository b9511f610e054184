// The option pages, the applications and the interface texts plugged into the main window: what
// its hooks run at start, on the page buttons, on a language switch and at close.
#pragma once

#include <memory>

#include "uLanguageTexts.h"
#include "uMain.h"
#include "uOptionsPages.h"
#include "uToolTip.h"

namespace tnx {

class TMainPages {
 public:
  // Sets the form's hooks; the pages are made when the form is. `env` supplies the message box
  // and the folder dialog (empty: the real ones); its configuration and texts are the form's.
  explicit TMainPages(TFormMain& form, TPageEnv env = TPageEnv());
  TMainPages(const TMainPages&) = delete;
  TMainPages& operator=(const TMainPages&) = delete;

  TOptionsPages& Pages() { return *pages_; }
  TLanguageTexts& Texts() { return texts_; }
  TToolTip& Hints() { return form_.Hints(); }
  // The rules whose control was missing at the last application of the texts (the controls of
  // a page not made yet among them).
  const std::vector<std::string>& MissingTexts() const { return missing_; }

 private:
  bool Build();
  void ApplyTexts();
  void ApplyPageTexts();
  void PageMade(TOptionsPages::TPage page);
  // The page's pictures at the window's scale of now.
  void PagePictures(TOptionsPages::TPage page);

  TFormMain& form_;
  TPageEnv env_;
  TLanguageTexts texts_;
  std::unique_ptr<TOptionsPages> pages_;
  std::vector<std::string> missing_;
};

}  // namespace tnx
