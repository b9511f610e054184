// The main window's option pages and applications, through the window's hooks; each option page is made
// at its first showing, in the language of that moment.
#include "uMainPages.h"

#include <unordered_map>

#include "uCommunityIds.h"
#include "uConfig.h"
#include "uInterfaceTexts.h"
#include "uTrace.h"

namespace tnx {

TMainPages::TMainPages(TFormMain& form, TPageEnv env) : form_(form), env_(std::move(env)) {
  TMainWindowHooks& h = form.Hooks();
  h.BuildOptionPages = [this](TFormMain&) { return Build(); };
  h.LoadMainOptionsPage = [this](TFormMain&) {
    texts_.SetIndex(form_.CurrentLanguage());
    if (pages_->Made(TOptionsPages::TPage::Main)) {
      pages_->Main.FillLanguages();
      pages_->Main.Load();
    } else {
      // What the page's load does beyond its controls: the log options and the home page's
      // last-scan values. The controls are loaded when the page is made.
      form_.Startup().ApplyLogOptions();
      form_.Home().ShowLastScan();
    }
  };
  h.LoadScanOptionsPage = [this](TFormMain&) {
    if (pages_->Made(TOptionsPages::TPage::Scan)) pages_->Scan.Load();
    else if (Trace) Trace->Log(LVL_DEBUG, "Setting core options...");
  };
  h.PageShowing = [this](TFormMain&, TPanel& page) {
    using P = TOptionsPages::TPage;
    if (&page == &form_.pSettings) pages_->Make(P::Settings);
    else if (&page == &form_.pMainOptions) pages_->Make(P::Main);
    else if (&page == &form_.pScanOptions) pages_->Make(P::Scan);
    else if (&page == &form_.pAppsOptions) pages_->Make(P::Apps);
  };
  h.PageButton = [this](TFormMain&, bool) { pages_->ReloadShownPages(); };
  h.LoadApplications = [this](TFormMain&) {
    pages_->Apps.Load();
    // The community definitions come with the applications: an update brings both. Only the
    // entries the user turned on are read whole; the page reads the rest when it lists them.
    const TCommunityChoice chosen(form_.Options().Core.Community);
    const std::function<bool(const std::string&)> wanted = [&chosen](const std::string& name) {
      return chosen.IsEnabledName(name);
    };
    const TCommunityLoad& community = form_.Startup().LoadCommunity(&wanted);
    if (!community.Error.empty() && Trace) Trace->Log(LVL_WARNING, "No community definitions: " + community.Error);
    pages_->Apps.LoadCommunity();
  };
  h.ClearApplications = [this](TFormMain&) { pages_->Apps.Clear(); };
  h.ReportBuilt = [this](TFormMain&, const TReportTree& report) {
    // An entry's files and registry objects share its row.
    std::unordered_map<size_t, int64_t> counts;
    for (const TReportRow& row : report.Categories()) {
      size_t entry = 0;
      if (CommunityEntryIndex(row.RowType, entry)) counts[entry] += row.Count;
    }
    pages_->Apps.SetFoundCounts(std::move(counts));
  };
  h.ApplyMoreTexts = [this](TFormMain&) { ApplyTexts(); };
  h.RouteWheel = [this](TFormMain&, const MSG& msg) { return pages_->RouteWheel(msg); };
  h.PicturesScaled = [this](TFormMain&) {
    using P = TOptionsPages::TPage;
    for (P page : {P::Settings, P::Scan, P::Main, P::Apps})
      if (pages_->Made(page)) PagePictures(page);
  };
}

bool TMainPages::Build() {
  env_.config = &form_.Config();
  env_.text = [this](const std::string& key) { return form_.Lng(key); };
  pages_ = std::make_unique<TOptionsPages>(env_, texts_, form_.Startup().Applications());
  pages_->OnMade = [this](TOptionsPages::TPage page) { PageMade(page); };
  if (!pages_->Prepare(form_, {&form_.pSettings, &form_.pScanOptions, &form_.pMainOptions, &form_.pAppsOptions},
                       [this](TPanel& p) { form_.ShowPage(p); }))
    return false;
  pages_->Main.OnLanguageChanged = [this] { form_.SetCurrentLanguage(texts_.Index()); };
  pages_->Main.OnShowLastScan = [this] { form_.Home().ShowLastScan(); };
  pages_->Apps.ReloadDefinitions = [this] { form_.Startup().LoadCommunity(); };
  return true;
}

void TMainPages::PagePictures(TOptionsPages::TPage page) {
  using P = TOptionsPages::TPage;
  TOptionsPages& p = *pages_;
  TResHandler* res = form_.Pictures();
  if (!res) return;
  const int scale = form_.PictureScaleNow();
  // Their background is the key colour, which lets the page show through.
  auto show = [res, scale](TImageEx& image, const char* name) {
    image.SetPicture(res->GetBitmap(name, scale));
    image.SetTransparent(true);
  };
  switch (page) {
    case P::Settings:
      show(p.Settings.iMainOptions, "MAINOPTS");
      show(p.Settings.iScanOptions, "SCANOPTS");
      show(p.Settings.iAppsOptions, "APPSOPTS");
      break;
    case P::Main: show(p.Main.imgMainOptions, "MAINOPTS"); break;
    case P::Scan: show(p.Scan.imgScanOptions, "SCANOPTS"); break;
    case P::Apps: show(p.Apps.imgAppsOptions, "APPSOPTS"); break;
  }
}

void TMainPages::PageMade(TOptionsPages::TPage page) {
  using P = TOptionsPages::TPage;
  TOptionsPages& p = *pages_;
  PagePictures(page);
  // Its texts in the language of now; then what it shows, from the options as they are.
  if (form_.Languages()) ApplyPageTexts();
  switch (page) {
    case P::Settings: break;
    case P::Main:
      p.Main.FillLanguages();
      p.Main.Load();
      break;
    case P::Scan: p.Scan.Load(); break;
    case P::Apps: p.Apps.Fill(); break;
  }
}

void TMainPages::ApplyTexts() {
  if (!pages_) return;
  ApplyPageTexts();
}

void TMainPages::ApplyPageTexts() {
  // The languages are open by the first time: the pages read them through the window's layer.
  if (!texts_.Languages() && form_.Languages())
    texts_.Adopt(*form_.Languages(), [this](int32_t index) { return form_.LanguageCodePage(index); });
  texts_.SetIndex(form_.CurrentLanguage());
  TInterfaceWindows w;
  w.main.form = &form_;
  w.main.menus = {&form_.pmMain, &form_.pmVirtualTree, &form_.pmRecycleBin};
  w.main.setField = [this](const std::string& field, const std::string& text) {
    if (field == "pdAddFolders") pages_->Scan.FolderDialogCaption = text;
  };
  // The about box once it is made (it takes its texts then).
  if (form_.AboutBox.Exists()) w.about.form = &form_.AboutBox;
  if (form_.FormMessage.Exists()) w.message.form = &form_.FormMessage;
  w.languageVersion = [this] { return texts_.VersionOf(form_.CurrentLanguage()); };
  missing_.clear();
  ApplyInterfaceTexts(w, env_.text, &missing_);
  if (pages_->Made(TOptionsPages::TPage::Apps)) pages_->Apps.ShowDownloadState();
  form_.Hints().SetHint(form_.bbHelp, form_.bbHelp.Text());
}

}  // namespace tnx
