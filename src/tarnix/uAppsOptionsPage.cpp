// The applications page: loading, listing, the choices written into the script, and the
// community file's download.
#include "uAppsOptionsPage.h"

#include <algorithm>

#include "uConfig.h"
#include "uMiscWrapper.h"
#include "uShippedDefs.h"
#include "uStrUtils.h"
#include "uTrace.h"

namespace tnx {

namespace {

// What the download thread posts to the page's sink.
constexpr UINT WM_COMMUNITY_PROGRESS = WM_APP + 1;
constexpr UINT WM_COMMUNITY_DONE = WM_APP + 2;  // lParam: a TCommunityUpdate the page frees

// The shipped entries of a combined list (they come first), without the community file's.
std::shared_ptr<const TCommunityDefs> ShippedPart(const std::shared_ptr<const TCommunityDefs>& all) {
  if (!all) return nullptr;
  auto shipped = std::make_shared<TCommunityDefs>();
  for (const TCommunityEntry& e : all->Entries)
    if (e.Shipped) shipped->Entries.push_back(e);
  return shipped;
}

}  // namespace

bool TPostSink::Make(std::function<void(UINT, WPARAM, LPARAM)> handler) {
  handler_ = std::move(handler);
  return CreateOwn(L"TnxPostSink", HWND_MESSAGE, 0, 0, 0, RECT{0, 0, 0, 0});
}

LRESULT TPostSink::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_APP && msg < 0xC000) {
    if (handler_) handler_(msg, wp, lp);
    return 0;
  }
  return TWindow::HandleMessage(msg, wp, lp);
}

TAppsOptionsPage::~TAppsOptionsPage() {
  if (cancel_) cancel_->Cancel();
  if (worker_.joinable()) worker_.join();
  // The end the thread posted and no one took.
  if (sink_.HasWindow()) {
    MSG msg;
    while (::PeekMessageW(&msg, sink_.Handle(), WM_COMMUNITY_DONE, WM_COMMUNITY_DONE, PM_REMOVE))
      delete reinterpret_cast<TCommunityUpdate*>(msg.lParam);
  }
}

bool TAppsOptionsPage::Build(TForm& form, TPanel& page) {
  form_ = &form;
  sbAppsOptions.SetWheelScrolls(false);
  lvApps.SetCheckBoxes(true);
  lvApps.SetGridLines(true);
  lvApps.SetHeaderClicks(false);
  const TLayout layout = {
      {&imgAppsOptions, &page, 8, 6, 48, 48, "imgAppsOptions"},
      {&lbCapAppsOptions, &page, 64, 8, 330, 18, "lbCapAppsOptions", "Applications"},
      {&sbAppsOptions, &page, 0, 58, 681, 333, "sbAppsOptions"},
      {&aoPanel, &page, 0, 391, 681, 36, "aoPanel"},
      {&bbaoClose, &aoPanel, 592, 6, 80, 25, "bbaoClose", "Close"},
      {&lbOptionsApps, &sbAppsOptions, 8, 8, 648, 17, "lbOptionsApps", "Application scripts"},
      {&lvApps, &sbAppsOptions, 16, 32, 494, 170, "lvApps"},
      {&lbOptionsCommunity, &sbAppsOptions, 8, 214, 648, 17, "lbOptionsCommunity", "Community definitions"},
      {&lbCommunityFilter, &sbAppsOptions, 16, 242, 120, 15, "lbCommunityFilter", "Filter:"},
      {&eCommunityFilter, &sbAppsOptions, 140, 238, 200, 21, "eCommunityFilter"},
      {&lvCommunity, &sbAppsOptions, 16, 266, 494, 220, "lvCommunity"},
      {&bbCommunityDownload, &sbAppsOptions, 16, 494, 240, 25, "bbCommunityDownload", "Download community definitions"},
      {&bbCommunityCancel, &sbAppsOptions, 262, 494, 80, 25, "bbCommunityCancel", "Cancel"},
      {&lbCommunityStatus, &sbAppsOptions, 16, 525, 640, 34, "lbCommunityStatus", ""},
  };
  lvCommunity.SetCheckBoxes(true);
  lvCommunity.SetGridLines(true);
  lvCommunity.SetHeaderClicks(false);
  if (!form.Build(layout)) return false;
  sbAppsOptions.SetRange(SCROLL_RANGE);
  aoPanel.SetBorder(true);
  lbCapAppsOptions.SetFontStyle(true, false);
  for (TLabelEx* rule : {&lbOptionsApps, &lbOptionsCommunity}) {
    rule->SetShowLine(true);
    rule->SetFont(form.FormFont(true));
  }
  lvCommunity.AddColumn({"Name", 220});
  lvCommunity.AddColumn({"Group", 180});
  lvCommunity.AddColumn({"Found", 70, LVCFMT_RIGHT});
  lvCommunity.OnItemChecked = [this](int row) {
    if (!filling_) ChooseCommunity(row);
  };
  eCommunityFilter.OnChange = [this] { FilterCommunity(); };
  lvApps.AddColumn({"Name", 400});
  lvApps.AddColumn({"Version", 70, LVCFMT_RIGHT});
  lvApps.OnItemChecked = [this](int row) {
    if (!filling_) WriteChoice(row);
  };
  bbaoClose.OnClick = [this] {
    if (OnDone) OnDone();
  };
  bbCommunityDownload.OnClick = [this] { StartCommunityDownload(); };
  bbCommunityCancel.OnClick = [this] { CancelCommunityDownload(); };
  if (!sink_.Make([this](UINT msg, WPARAM wp, LPARAM lp) { Posted(msg, wp, lp); })) return false;
  ShowDownloadState();
  return true;
}

void TAppsOptionsPage::Opened() {
  sbAppsOptions.ScrollTo(0);
  // The address may have come into the options since the page was made.
  ShowDownloadState();
}

void TAppsOptionsPage::Load() {
  Clear();
  std::string error;
  // A script that cannot be read leaves the list empty; the reason is in the trace log.
  list_.Load(env_.config->Options.Main.ProgramFolder, Trace, error);
  // The options get a pointer to the list inside list_, not a copy, so list_ must outlive their
  // use of it. It is set even when loading failed.
  env_.config->Options.Core.CustomDefines = &list_.List();
  FillApps();
}

void TAppsOptionsPage::FillApps() {
  // A page not made yet lists them when it is.
  if (!lvApps.Exists()) return;
  filling_ = true;
  lvApps.Clear();
  for (TCustomDefine* d : list_.List()) {
    const int row = lvApps.AddItem(d->Section, reinterpret_cast<LPARAM>(d));
    lvApps.SetItemText(row, 1, d->Version);
    lvApps.SetChecked(row, d->Selected);
  }
  filling_ = false;
}

// The rows go before the definitions, because each row's item data points to a definition held by
// list_.
void TAppsOptionsPage::Clear() {
  if (lvApps.Exists()) {
    filling_ = true;
    lvApps.Clear();
    filling_ = false;
  }
  list_.Clear();
}

// Compares the mark with the definition and writes only a difference, so it can be called for
// unchanged rows too. True means that mark and definition agree at the end, or that the row has no
// definition.
bool TAppsOptionsPage::WriteChoice(int row) {
  auto* d = reinterpret_cast<TCustomDefine*>(lvApps.ItemData(row));
  if (!d) return true;
  const bool want = lvApps.Checked(row);
  if (d->Selected == want) return true;
  if (d->SetSelected(want)) return true;
  // The page shows what the file holds: the mark goes back.
  filling_ = true;
  lvApps.SetChecked(row, d->Selected);
  filling_ = false;
  ShowMessage(env_, form_ ? form_->Handle() : nullptr,
              FormatText(env_.text("Message.AppChoiceNotSaved"), {d->Section, d->ScriptFile}), MB_OK | MB_ICONERROR);
  return false;
}

void TAppsOptionsPage::LoadCommunity() {
  const TOptions& o = env_.config->Options;
  // A start reads only the chosen entries' rules: the others are read whole when the list
  // first shows them (CompleteCommunity).
  defs_ = o.Core.Community.Defs;
  // Which entries this machine has is asked when the list shows: at the start of the program
  // nothing shows it, and the disk and the registry take long for a large file.
  detected_.clear();
  detectedKnown_ = false;
  // The choice must exist before the filling below, which lists nothing without it.
  choice_ = std::make_unique<TCommunityChoice>(o.Core.Community);
  FillCommunity();
}

void TAppsOptionsPage::FilterCommunity() { FillCommunity(); }

void TAppsOptionsPage::SetFoundCounts(std::unordered_map<size_t, int64_t> counts) {
  found_ = std::move(counts);
  foundKnown_ = true;
  if (choice_) FillCommunity();
}

void TAppsOptionsPage::Fill() {
  FillApps();
  if (choice_) FillCommunity();
}

void TAppsOptionsPage::CompleteCommunity() {
  if (!defs_ || defs_->Complete) return;
  TOptions& o = env_.config->Options;
  const TCommunityLoad full = LoadCommunityDefinitions(o, Trace);
  if (!full.Defs) return;
  // The shipped entries stay as they were read; the file's follow them in the same order, so
  // every entry keeps its index (the report's rows and the found counts name entries by it).
  defs_ = CombineDefinitions(ShippedPart(defs_), full.Defs);
  // An entry the user turns on here is scanned with its rules.
  o.Core.Community.Defs = defs_;
}

void TAppsOptionsPage::FillCommunity() {
  if (!lvCommunity.Exists()) return;
  CompleteCommunity();
  filling_ = true;
  lvCommunity.Clear();
  const std::string filter = LowerAZ(Trim(eCommunityFilter.Text()));
  if (defs_ && choice_) {
    if (!detectedKnown_) {
      detected_ = DetectedCommunityEntries(*defs_);
      detectedKnown_ = true;
    }
    // Group by group, the file's order inside each.
    std::vector<size_t> shown;
    for (size_t i : detected_) {
      const TCommunityEntry& e = defs_->Entries[i];
      if (filter.empty() || LowerAZ(e.Name).find(filter) != std::string::npos ||
          LowerAZ(CommunityGroupName(e)).find(filter) != std::string::npos)
        shown.push_back(i);
    }
    std::stable_sort(shown.begin(), shown.end(), [this](size_t a, size_t b) {
      return CommunityGroupName(defs_->Entries[a]) < CommunityGroupName(defs_->Entries[b]);
    });
    for (size_t i : shown) {
      const TCommunityEntry& e = defs_->Entries[i];
      const int row = lvCommunity.AddItem(e.Name, static_cast<LPARAM>(i));
      // Default=True of the file only suggests the entry: it is on once the user checks it.
      std::string group = CommunityGroupName(e);
      if (choice_->IsSuggested(e)) group += " (" + env_.text("lvCommunity.Suggested") + ")";
      lvCommunity.SetItemText(row, 1, group);
      // What the last scan found for it; nothing before the first scan of this start.
      if (foundKnown_) {
        const auto f = found_.find(i);
        lvCommunity.SetItemText(row, 2, std::to_string(f == found_.end() ? 0 : f->second));
      }
      lvCommunity.SetChecked(row, choice_->IsEnabled(e));
    }
  }
  filling_ = false;
}

bool TAppsOptionsPage::ChooseCommunity(int row) {
  if (!defs_ || !choice_) return false;
  const size_t index = static_cast<size_t>(lvCommunity.ItemData(row));
  if (index >= defs_->Entries.size()) return false;
  const TCommunityEntry& e = defs_->Entries[index];
  const bool want = lvCommunity.Checked(row);
  auto putBack = [&] {
    filling_ = true;
    lvCommunity.SetChecked(row, choice_->IsEnabled(e));
    filling_ = false;
    return false;
  };
  if (want == choice_->IsEnabled(e)) return true;
  const HWND owner = form_ ? form_->Handle() : nullptr;
  if (want && !e.Warning.empty() &&
      ShowMessage(env_, owner, FormatText(env_.text("Message.CommunityWarning"), {e.Name, e.Warning}),
                  MB_YESNO | MB_ICONWARNING) != IDYES)
    return putBack();
  TOptions& o = env_.config->Options;
  const TCOCommunity before = o.Core.Community;
  if (!choice_->Set(e.Name, want, e.Shipped)) return putBack();
  choice_->Store(o.Core.Community);
  if (!env_.config->Save()) {
    o.Core.Community.Enabled = before.Enabled;
    o.Core.Community.Disabled = before.Disabled;
    o.Core.Community.ShippedEnabled = before.ShippedEnabled;
    o.Core.Community.ShippedDisabled = before.ShippedDisabled;
    choice_ = std::make_unique<TCommunityChoice>(o.Core.Community);
    ShowMessage(env_, owner, FormatText(env_.text(env_.config->FileReadOnly() ? "Message.OptionsReadOnly" : "Message.OptionsNotSaved"), {env_.config->XmlFile.FullFileName()}),
                MB_OK | MB_ICONERROR);
    return putBack();
  }
  return true;
}

bool TAppsOptionsPage::StartCommunityDownload() {
  if (CommunityDownloading() || !sink_.HasWindow()) return false;
  const TOptions& o = env_.config->Options;
  if (Trim(o.Core.Community.Url).empty()) {
    ShowDownloadState();
    return false;
  }
  cancel_ = std::make_unique<TDownloadCancel>();
  bytes_ = 0;
  announced_ = 0;
  progressPosted_ = false;
  lastDownload_.reset();
  // The thread works on a copy of the options and only posts: the page's thread owns the rest.
  const HWND sink = sink_.Handle();
  worker_ = std::thread([this, sink, options = o, cancel = cancel_.get(), limit = DownloadLimit] {
    auto progress = [this, sink](uint64_t bytes, uint64_t announced) {
      bytes_ = bytes;
      announced_ = announced;
      if (!progressPosted_.exchange(true)) ::PostMessageW(sink, WM_COMMUNITY_PROGRESS, 0, 0);
    };
    auto* r = new TCommunityUpdate(UpdateCommunityDefinitions(options, *cancel, Trace, limit, progress));
    if (!::PostMessageW(sink, WM_COMMUNITY_DONE, 0, reinterpret_cast<LPARAM>(r))) delete r;
  });
  ShowDownloadState();
  return true;
}

void TAppsOptionsPage::CancelCommunityDownload() {
  if (cancel_ && CommunityDownloading()) cancel_->Cancel();
}

void TAppsOptionsPage::Posted(UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_COMMUNITY_PROGRESS) {
    progressPosted_ = false;
    if (CommunityDownloading()) ShowDownloadState();
    return;
  }
  if (msg != WM_COMMUNITY_DONE) return;
  std::unique_ptr<TCommunityUpdate> r(reinterpret_cast<TCommunityUpdate*>(lp));
  if (worker_.joinable()) worker_.join();
  lastCancelled_ = !r->Ok && cancel_ && cancel_->Cancelled();
  cancel_.reset();
  DownloadEnded(*r);
  lastDownload_ = std::move(r);
  ShowDownloadState();
}

void TAppsOptionsPage::DownloadEnded(const TCommunityUpdate& r) {
  if (r.Ok) {
    if (ReloadDefinitions) {
      ReloadDefinitions();
    } else {
      TOptions& o = env_.config->Options;
      o.Core.Community.Defs = CombineDefinitions(ShippedPart(defs_), LoadCommunityDefinitions(o, Trace).Defs);
    }
    // The entries of the new file, listed again; the choices are names in the options and stay.
    // What the last scan found was counted for the old file's entries.
    found_.clear();
    foundKnown_ = false;
    LoadCommunity();
  }
}

void TAppsOptionsPage::ShowDownloadState() {
  if (!bbCommunityDownload.Exists()) return;
  const bool running = CommunityDownloading();
  const bool address = !Trim(env_.config->Options.Core.Community.Url).empty();
  bbCommunityDownload.SetEnabled(!running && address);
  bbCommunityCancel.SetVisible(running);
  std::string text;
  if (running) {
    const uint64_t announced = announced_;
    std::string got = misc::FormatSize(static_cast<int64_t>(bytes_.load()));
    if (announced) got += " / " + misc::FormatSize(static_cast<int64_t>(announced));
    text = FormatText(env_.text("Community.Downloading"), {got});
  } else if (lastDownload_ && lastDownload_->Ok) {
    text = FormatText(env_.text("Community.Updated"), {lastDownload_->Version, std::to_string(lastDownload_->Entries)});
  } else if (lastDownload_ && lastCancelled_) {
    text = env_.text("Community.Cancelled");
  } else if (lastDownload_) {
    // The reason is the download's own, in English as the trace has it.
    text = FormatText(env_.text("Community.NotUpdated"), {lastDownload_->Error});
  } else if (!address) {
    text = env_.text("Community.NoAddress");
  }
  if (lbCommunityStatus.Text() != text) lbCommunityStatus.SetText(text);
}

bool TAppsOptionsPage::SaveChoices() {
  bool ok = true;
  // WriteChoice stands left of && so that it runs for every row, even after an earlier one failed.
  for (int row = 0; row < lvApps.Count(); ++row) ok = WriteChoice(row) && ok;
  return ok;
}

}  // namespace tnx
