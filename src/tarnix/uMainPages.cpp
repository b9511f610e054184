// The main window's pages and home status, through the window's hooks.
#include "uMainPages.h"

#include "uConfig.h"
#include "uInterfaceTexts.h"
#include "uTrace.h"

namespace tnx {

TMainPages::TMainPages(TFormMain& form, TPageEnv env) : form_(form), env_(std::move(env)) {
  TMainWindowHooks& h = form.Hooks();
  h.BuildOptionPages = [this](TFormMain&) { return Build(); };
  h.LoadMainOptionsPage = [this](TFormMain&) {
    texts_.SetIndex(form_.CurrentLanguage());
    pages_->Main.FillLanguages();
    pages_->Main.Load();
  };
  h.LoadScanOptionsPage = [this](TFormMain&) { pages_->Scan.Load(); };
  h.PageButton = [this](TFormMain&, bool) { pages_->ReloadShownPages(); };
  h.LoadApplications = [this](TFormMain&) {
    pages_->Apps.Load();
    // The community definitions come with the applications: an update brings both.
    const TCommunityLoad& community = form_.Startup().LoadCommunity();
    if (!community.Error.empty() && Trace) Trace->Log(LVL_WARNING, "No community definitions: " + community.Error);
    pages_->Apps.LoadCommunity();
  };
  h.ClearApplications = [this](TFormMain&) { pages_->Apps.Clear(); };
  h.ApplyMoreTexts = [this](TFormMain&) { ApplyTexts(); };
  h.ShowStartupStatus = [this](TFormMain&) {
    // The pages' pictures come with the window's, just before the advice is shown.
    if (TResHandler* res = form_.Pictures()) {
      TOptionsPages& p = *pages_;
      for (TImageEx* i : {&p.Main.imgMainOptions, &p.Settings.iMainOptions}) i->SetPicture(res->GetBitmap("MAINOPTS"));
      for (TImageEx* i : {&p.Scan.imgScanOptions, &p.Settings.iScanOptions}) i->SetPicture(res->GetBitmap("SCANOPTS"));
      for (TImageEx* i : {&p.Apps.imgAppsOptions, &p.Settings.iAppsOptions}) i->SetPicture(res->GetBitmap("APPSOPTS"));
      // Their background is the key colour, which lets the page show through.
      for (TImageEx* i : {&p.Main.imgMainOptions, &p.Settings.iMainOptions, &p.Scan.imgScanOptions,
                          &p.Settings.iScanOptions, &p.Apps.imgAppsOptions, &p.Settings.iAppsOptions})
        i->SetTransparent(true);
    }
    home_->ShowStartupStatus();
  };
  h.ShowLastScanValues = [this](TFormMain&) { home_->ShowLastScan(); };
  h.LoadDefinitionVersions = [this](TFormMain&) {
    home_->LoadDefinitionVersions();
    home_->ShowScriptsVersion(pages_->Apps.ScriptsVersion());
    started_ = true;
  };
  h.RefreshRecycleBin = [this](TFormMain&) { home_->RefreshRecycleBin(); };
  h.EmptyRecycleBinOnClose = [this](TFormMain&) { home_->EmptyOnClose(); };
  h.RecycleBinCommand = [this](TFormMain&, TRecycleBinCommand c) {
    switch (c) {
      case TRecycleBinCommand::Open: home_->OpenRecycleBin(); break;
      case TRecycleBinCommand::Refresh: home_->RefreshRecycleBin(); break;
      case TRecycleBinCommand::Empty: home_->EmptyRecycleBin(); break;
    }
  };
  h.RouteWheel = [this](TFormMain&, const MSG& msg) { return pages_->RouteWheel(msg); };
}

bool TMainPages::Build() {
  env_.config = &form_.Config();
  env_.text = [this](const std::string& key) { return form_.Lng(key); };
  pages_ = std::make_unique<TOptionsPages>(env_, texts_, form_.Startup().Applications());
  if (!pages_->Build(form_, {&form_.pSettings, &form_.pScanOptions, &form_.pMainOptions, &form_.pAppsOptions},
                     [this](TPanel& p) { form_.ShowPage(p); }))
    return false;
  pages_->Main.OnLanguageChanged = [this] { form_.SetCurrentLanguage(texts_.Index()); };
  pages_->Main.OnShowLastScan = [this] { home_->ShowLastScan(); };
  hints_.Create(form_.Handle());
  // The help button is a picture: its caption names it and shows as its hint.
  form_.bbHelp.SetCaptionShown(false);
  THomeControls c;
  c.gbStartupStatus = &form_.gbStartupStatus;
  c.lbStartupStatus = &form_.lbStartupStatus;
  c.btnScanNow = &form_.btnScanNow;
  c.btnCheckUpdate = &form_.btnCheckUpdate;
  c.lbLastScanVal = &form_.lbLastScanVal;
  c.lbLastObjsFoundVal = &form_.lbLastObjsFoundVal;
  c.lbLastObjsRemVal = &form_.lbLastObjsRemVal;
  c.lbLastObjsRemSizeVal = &form_.lbLastObjsRemSizeVal;
  c.lbDefExtensions = &form_.lbDefExtensions;
  c.lbDefCookies = &form_.lbDefCookies;
  c.lbScriptApps = &form_.lbScriptApps;
  c.lbDefWindows = &form_.lbDefWindows;
  c.imgRBin = &form_.imgRBin;
  c.ilRBin = &form_.ilRBin;
  c.pmRecycleBin = &form_.pmRecycleBin;
  c.hints = &hints_;
  home_ = std::make_unique<THomeStatus>(env_, c);
  return true;
}

void TMainPages::ApplyTexts() {
  if (!pages_) return;
  // The languages are open by the first time: the pages read them through the window's layer.
  if (!texts_.Languages() && form_.Languages())
    texts_.Adopt(*form_.Languages(), form_.Options().Main.ProgramFolder + "languages\\");
  texts_.SetIndex(form_.CurrentLanguage());
  TInterfaceWindows w;
  w.main.form = &form_;
  w.main.menus = {&form_.pmMain, &form_.pmVirtualTree, &form_.pmRecycleBin};
  w.main.setField = [this](const std::string& field, const std::string& text) {
    if (field == "pdAddFolders") pages_->Scan.FolderDialogCaption = text;
  };
  w.about.form = &form_.AboutBox;
  w.message.form = &form_.FormMessage;
  w.languageVersion = [this] { return texts_.VersionOf(form_.CurrentLanguage()); };
  missing_.clear();
  ApplyInterfaceTexts(w, env_.text, &missing_);
  hints_.SetHint(form_.bbHelp, form_.bbHelp.Text());
  // What the home page says in words follows the language at once.
  if (started_) {
    if (form_.gbStartupStatus.Visible()) home_->ShowStartupStatus();
    home_->RefreshRecycleBin();
  }
}

}  // namespace tnx
