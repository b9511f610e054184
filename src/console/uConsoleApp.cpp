// The console program's run over the start-up and run control it shares with the window: its
// thread's own message queue, the clean's refusals, the progress line, the result and the shutdown.
#include "uConsoleApp.h"

#include <exception>

#include "RunOnce.h"
#include "uCommunityOptions.h"
#include "uCommunityDownload.h"
#include "uConsoleEvents.h"
#include "uConsoleReport.h"
#include "uFileIO.h"
#include "uJsonTarget.h"
#include "uMiscWrapper.h"
#include "uReportRows.h"
#include "uDelimited.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUtf8.h"

namespace tnx {

namespace {

// The mutex a clean of the console holds, in the global namespace where it may, else the session's.
const wchar_t kCleanMutexGlobal[] = L"Global\\TarnixPro.ConsoleClean";
const wchar_t kCleanMutexLocal[] = L"TarnixPro.ConsoleClean";
// The progress line is redrawn at most this often, however many messages arrive.
constexpr UINT kProgressMs = 250;

TScanPreset ScanPresetOf(TConsolePreset p) {
  switch (p) {
    case TConsolePreset::Default: return TScanPreset::Default;
    case TConsolePreset::Fast: return TScanPreset::Fast;
    case TConsolePreset::Full: return TScanPreset::Full;
    case TConsolePreset::Internet: return TScanPreset::Internet;
    default: return TScanPreset::None;
  }
}

}  // namespace

TConsoleApp::TConsoleApp(const TConsoleArgs& args) : args_(args) {
  startTicks_ = ::GetTickCount64();
  finished_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  outcome_.Clean = args.Command == TConsoleCommand::Clean;
}

TConsoleApp::~TConsoleApp() { ShutDown(); }

void TConsoleApp::Log(int32_t level, const std::string& text) {
  if (TTrace* trace = startup_.TraceLog()) trace->Log(level, text);
}

void TConsoleApp::RequestStop() {
  // The flag first: a start that comes after this sees it, one that came before is stopped here.
  stopRequested_ = true;
  startup_.RequestStop();
  communityCancel_.Cancel();
}

void TConsoleApp::KeepStop() {
  if (stopRequested_) startup_.RequestStop();
}

// The engine posts to this thread's own queue: no window, not even a message-only one, which
// under Wine would start the desktop process for a run that shows nothing.
void TConsoleApp::CreateQueue() {
  MSG msg;
  ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  threadId_ = ::GetCurrentThreadId();
}

void TConsoleApp::Handle(const MSG& msg) {
  if (msg.message == WM_TIMER && msg.wParam == progressTimer_) {
    ShowProgress(false);
    return;
  }
  TRunControl* runs = startup_.Runs();
  TUpdateItem item;
  // An engine message the run control leaves (one without a record) is done with too.
  if (!runs || !runs->Handle(msg.message, msg.wParam, item)) return;
  if (msg.message == WM_CORE_PROGRESS) currText_ = item.Text;
  progressDirty_ = true;
}

// As the window does at clean end: the figures of this scan and clean go into the options, the
// last update check stays, and the configuration is saved. The preset of this run is not in
// the configuration's options, so it is not saved with them. A file whose scan options could not
// all be read stays as it is: saving would put the defaults in place of the user's values, and
// the next run would take them for the user's.
void TConsoleApp::StoreLastOperation() {
  const TConfigLoadResult& loaded = startup_.Config()->LoadResult;
  if (!loaded.DefaultsWritten && !loaded.FromUserFile()) {
    Log(LVL_WARNING, "Options not saved: they are not those of the options file");
    return;
  }
  if (!startup_.Runs()->StoreLastOperation(*startup_.Config())) {
    if (startup_.Config()->FileReadOnly())
      err_.Write("tarnixc: warning: " + startup_.Config()->XmlFile.FullFileName() +
                 " is read-only: the figures of this clean were not stored\n");
    else
      err_.Write("tarnixc: warning: the configuration could not be saved (see the trace log)\n");
  }
}

bool TConsoleApp::StartUp() {
  const TMiscLoadResult bound = startup_.BindMisc();
  if (bound != TMiscLoadResult::Ok) {
    startupError_ = std::string(MISC_ERR_CAPTION) + ": " + MiscLoadFailureText(bound);
    err_.Write("tarnixc: " + startupError_ + "\n");
    return false;
  }
  startup_.CreateTrace();
  // Load alone: the one-shot language of "tarnix.ini" is the window's to take. No defaults are
  // written: a file the console made would pass for the user's options at the next run.
  outcome_.Config = startup_.LoadConfig(CONFIG_FILE_NAME, false);
  // A save of the options that was killed halfway leaves its temporary file beside them.
  if (RemoveStaleTemporaries(startup_.Config()->XmlFile.FullFileName()) > 0)
    Log(LVL_INFO, "Temporary files of a killed save removed beside the options");
  const std::string note = outcome_.Config.Describe();
  if (!note.empty()) err_.Write("tarnixc: " + note + "\n");

  CreateQueue();
  startup_.CreateEngine(nullptr, threadId_);
  startup_.ApplyLogOptions();
  std::string error;
  if (!startup_.LoadApplications(error)) err_.Write("tarnixc: warning: no application scripts: " + error + "\n");
  // Only the entries this run may clean are read whole: those of --entries, else those the
  // options turn on.
  const TCommunityChoice chosen(startup_.Config()->Options.Core.Community);
  const std::function<bool(const std::string&)> wanted = [&](const std::string& name) {
    if (!args_.EntriesGiven) return chosen.IsEnabledName(name);
    for (const std::string& n : args_.Entries)
      if (SameTextAZ(n, name)) return true;
    return false;
  };
  const TCommunityLoad& community = startup_.LoadCommunity(&wanted);
  if (!community.Error.empty())
    err_.Write("tarnixc: warning: no community definitions: " + community.Error + "\n");

  // The preset changes this run's copy only; the configuration keeps its own scan options.
  runOptions_ = startup_.OptionsWithPreset(ScanPresetOf(args_.Preset));

  // The command line's entries and keep list, for this run only as well.
  if (args_.EntriesGiven) {
    TCOCommunity& c = runOptions_.Core.Community;
    const TCommunityDefs* defs = c.Defs.get();
    TCommunityChoice only(TCOCommunity{});
    for (const std::string& name : args_.Entries) {
      // A name of the shipped entries and of the community file's turns on both.
      bool known = false;
      for (size_t i = 0; defs && i < defs->Entries.size(); ++i) {
        if (!SameTextAZ(defs->Entries[i].Name, name)) continue;
        known = true;
        only.Set(name, true, defs->Entries[i].Shipped);
      }
      if (!known) {
        err_.Write("tarnixc: --entries: " + community.File + " has no entry named \"" + name + "\"\n");
        startupCode_ = EXIT_BAD_ARGS;
        return false;
      }
    }
    only.Store(c);
    c.OnlyEnabled = true;
    Log(LVL_NOTICE, "Community entries of this run: " + (c.Enabled.empty() ? std::string("none") : c.Enabled));
    if (!c.ShippedEnabled.empty()) Log(LVL_NOTICE, "Shipped entries of this run: " + c.ShippedEnabled);
  }
  if (args_.KeepCookiesGiven) runOptions_.Core.Cookies.KeepDomains = args_.KeepCookies;
  if (args_.ExcludeGiven) {
    runOptions_.Core.Exclude = args_.Exclude;
    Log(LVL_NOTICE, "Exclusion list of this run: " + (args_.Exclude.empty() ? std::string("none") : args_.Exclude));
  }
  return true;
}

void TConsoleApp::WaitForEnd() {
  const bool progress = err_.IsConsole();
  // A thread timer: its WM_TIMER comes with a null window and the timer's id.
  if (progress) progressTimer_ = ::SetTimer(nullptr, 0, kProgressMs, nullptr);
  MSG msg;
  while (startup_.Runs()->Running()) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    if (msg.hwnd) {
      ::DispatchMessageW(&msg);
      continue;
    }
    try {
      Handle(msg);
    } catch (const std::exception& e) {
      Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    }
  }
  if (progress) {
    ::KillTimer(nullptr, progressTimer_);
    progressTimer_ = 0;
    ClearProgress();
  }
}

void TConsoleApp::ShowProgress(bool force) {
  if (!progressDirty_ && !force) return;
  progressDirty_ = false;
  const TRunControl& runs = *startup_.Runs();
  std::string line = StrFormat("%s %lld objects, %s  ", runs.Operation() == OPTYPE_CLEAN ? "Cleaning:" : "Scanning:",
                               static_cast<long long>(runs.TotObjs()), misc::FormatSize(runs.TotSize()).c_str());
  const size_t width = static_cast<size_t>(err_.Width() - 1);
  std::string text = currText_;
  const size_t lineChars = Utf8Columns(line);
  if (lineChars + Utf8Columns(text) > width) {
    // The end of a long path tells more than its drive.
    const size_t room = width > lineChars + 3 ? width - lineChars - 3 : 0;
    text = room ? "..." + Utf8Tail(text, room) : std::string();
  }
  line += text;
  std::string padded = line;
  const size_t shown = Utf8Columns(shownLine_), now = Utf8Columns(line);
  if (now < shown) padded.append(shown - now, ' ');
  err_.Write("\r" + padded + "\r" + line);
  shownLine_ = line;
}

void TConsoleApp::ClearProgress() {
  if (shownLine_.empty()) return;
  err_.Write("\r" + std::string(Utf8Columns(shownLine_), ' ') + "\r");
  shownLine_.clear();
}

void TConsoleApp::ShutDown() {
  // The engine's messages still queued are drained by the start-up's end, before the window goes.
  startup_.EndCoreThread();
  startup_.Shutdown();
}

int TConsoleApp::Run() {
  try {
    return RunOperations();
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    err_.Write(std::string("tarnixc: ") + e.what() + "\n");
    ::SetEvent(finished_.Get());
    return EXIT_FAILED;
  }
}

std::string TConsoleApp::CleanRefusal() {
  if (args_.Command != TConsoleCommand::Clean) return std::string();
  // The window saves its own copy of the options after its next clean or options page, over what
  // this run would store; and the two would remove objects side by side.
  if (WindowRunning()) return "Tarnix Pro is running; clean there, or close it and run this again";
  // Created and tested in one step: of two cleans that start at once, one gets it.
  cleanLock_.Reset(::CreateMutexW(nullptr, FALSE, kCleanMutexGlobal));
  if (!cleanLock_) cleanLock_.Reset(::CreateMutexW(nullptr, FALSE, kCleanMutexLocal));
  if (cleanLock_ && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    cleanLock_.Reset();
    return "another tarnixc clean is running; run this again once it has ended";
  }
  const TConfigLoadResult& loaded = startup_.Config()->LoadResult;
  if (!loaded.FromUserFile() && args_.Preset == TConsolePreset::None) {
    const char* what = loaded.State == TConfigState::Missing      ? "there was no options file"
                       : loaded.State == TConfigState::Unreadable ? "the options file cannot be read"
                       : loaded.State == TConfigState::Reset      ? "the options file belongs to another program or version"
                                                                   : "scan options of the options file have values of the wrong type";
    return std::string(what) +
           ", so the options of this run are not yours; run \"tarnixc scan --list\" to see what they find, "
           "and name the options with --preset to clean with them";
  }
  return std::string();
}

int TConsoleApp::UpdateCommunity() {
  const TOptions& o = startup_.Config()->Options;
  const TCommunityUpdate r = UpdateCommunityDefinitions(o, communityCancel_, startup_.TraceLog());
  ::SetEvent(finished_.Get());
  if (!r.Ok) {
    err_.Write("tarnixc: community definitions not updated, " + r.File + " stays as it was: " + r.Error + "\n");
    return communityCancel_.Cancelled() ? EXIT_STOPPED : EXIT_FAILED;
  }
  out_.Write("Community definitions updated: " + r.File + ", version " + r.Version + ", " + std::to_string(r.Entries) +
             " entries" + (r.Previous.empty() ? std::string() : "; the previous copy is " + r.Previous) + "\n");
  return EXIT_DONE;
}

void TConsoleApp::WriteCleanEvent(int64_t notRemoved) {
  if (args_.Command != TConsoleCommand::Clean) return;
  const double seconds = static_cast<double>(::GetTickCount64() - startTicks_) / 1000.0;
  const TCleanEvent event = CleanEventOf(outcome_, notRemoved, seconds, ProgramFolder() + "traces\\");
  if (!MakeRunEventWriter()->Write(event)) Log(LVL_WARNING, "The clean's event could not be written to the event log");
}

int TConsoleApp::RunOperations() {
  if (!StartUp()) {
    ::SetEvent(finished_.Get());
    // A clean that could not start at all is a failure the administrator reads in the log; a bad
    // command line is told to whoever typed it.
    if (startupCode_ == EXIT_FAILED) {
      outcome_.Failed = true;
      outcome_.Error = startupError_.empty() ? std::string("the program could not start") : startupError_;
      WriteCleanEvent(0);
    }
    return startupCode_;
  }
  if (args_.Command == TConsoleCommand::UpdateCommunity) return UpdateCommunity();
  // The JSON file's folder is tried before anything is removed: a name that cannot be written is
  // a bad command line, found before the clean rather than after it. The result goes into a
  // temporary file beside it, which replaces the file only once it is whole.
  const bool jsonToStdout = args_.JsonFile == "-";
  if (!args_.JsonFile.empty() && !jsonToStdout) {
    // The temporary files of a run that was killed while it wrote this result.
    if (RemoveStaleTemporaries(args_.JsonFile) > 0) Log(LVL_INFO, "Temporary files of a killed run removed: " + args_.JsonFile);
    const std::string problem = JsonTargetProblem(args_.JsonFile, runOptions_.Main.ProgramFolder);
    if (!problem.empty()) {
      err_.Write("tarnixc: --json: " + args_.JsonFile + " " + problem + "; nothing was scanned or removed\n");
      Log(LVL_WARNING, "JSON target refused: " + args_.JsonFile + " " + problem);
      ::SetEvent(finished_.Get());
      return EXIT_BAD_ARGS;
    }
  }
  TAtomicFile json(args_.JsonFile);
  if (!args_.JsonFile.empty() && !jsonToStdout && !json.Open()) {
    err_.Write("tarnixc: cannot write " + args_.JsonFile + ": " + SysErrorMessage(json.Error()) + "\n");
    ::SetEvent(finished_.Get());
    return EXIT_BAD_ARGS;
  }

  const std::string refusal = CleanRefusal();
  if (!refusal.empty()) {
    Log(LVL_WARNING, "Clean refused: " + refusal);
    err_.Write("tarnixc: clean refused: " + refusal + ".\n");
    outcome_.Refused = true;
    outcome_.Failed = true;
    outcome_.Error = "clean refused: " + refusal;
  } else {
    RunScanAndClean();
  }
  ::SetEvent(finished_.Get());

  // Both results are written as they are made: nothing holds a copy of a million objects.
  TReportSettings settings = TReportSettings::From(runOptions_);
  if (startup_.Thread()) settings.HeldEntries = startup_.Thread()->Engine().RunningEntries;
  const TRunRecords records(FoundObjects);
  const TTextOut toStdout = [this](const std::string& piece) {
    out_.Write(piece);
    return true;
  };
  if (!jsonToStdout && !outcome_.Refused) WriteReportText(outcome_, records, settings, args_.List, toStdout);
  int64_t notRemoved = 0;
  if (outcome_.Cleaned)
    for (size_t i = 0; i < records.All().size(); ++i)
      if (records.All()[i] && records.All()[i]->Checked && !records.Removed(i)) ++notRemoved;
  WriteCleanEvent(notRemoved);
  if (outcome_.Failed && !outcome_.Refused && !outcome_.Error.empty())
    err_.Write("tarnixc: the engine failed: " + outcome_.Error + "\n");
  int code = outcome_.Failed ? EXIT_FAILED : outcome_.Aborted ? EXIT_STOPPED : EXIT_DONE;
  if (!args_.JsonFile.empty()) {
    if (jsonToStdout) {
      WriteReportJson(outcome_, records, settings, toStdout);
    } else if (!WriteReportJson(outcome_, records, settings, [&json](const std::string& piece) { return json.Write(piece); }) ||
               !json.Commit()) {
      err_.Write("tarnixc: cannot write " + args_.JsonFile + ": " + SysErrorMessage(json.Error()) + "\n");
      code = EXIT_FAILED;
    }
  }
  return code;
}

void TConsoleApp::RunScanAndClean() {
  TRunControl& runs = *startup_.Runs();
  runs.StartScan(runOptions_);
  KeepStop();
  WaitForEnd();
  outcome_.Aborted = runs.Aborted();
  outcome_.Failed = runs.Error();
  // The end message is the last thing the engine does in a run: its failure text is settled.
  if (runs.Error()) outcome_.Error = startup_.Thread()->Engine().FailReason;
  outcome_.FoundCount = runs.LastOperation().ObjsFound;
  outcome_.FoundSize = runs.LastOperation().SizeFound;
  {
    // What the scan left alone and why, once the engine has settled it.
    const TCore& core = startup_.Thread()->Engine();
    if (!core.RunningPrograms.empty())
      err_.Write("tarnixc: programs running, their entries left unchecked (close them to clean): " +
                 JoinDelimited(core.RunningPrograms, ',') + " (" + JoinDelimited(core.RunningEntries, ',') + ")\n");
    if (!core.KeptCookieStores.empty())
      err_.Write("tarnixc: cookie databases left whole while the cookie keep list names domains: " +
                 JoinDelimited(core.KeptCookieStores, ',') + "\n");
  }

  // A clean follows only a scan the window would offer its Clean button for; a stop (here also
  // one that ended the scan) ends the run.
  if (outcome_.Clean && !runs.Aborted() && runs.CanClean()) {
    if (stopRequested_) {
      outcome_.Aborted = true;
    } else {
      // What the clean removes is kept aside rather than freed, for the result to list it.
      FoundObjects.KeepRemoved(true);
      runs.StartClean(runOptions_);
      KeepStop();
      currText_.clear();
      WaitForEnd();
      FoundObjects.KeepRemoved(false);
      // As the window does at the clean's end message.
      if (!runs.Running()) StoreLastOperation();
      outcome_.Cleaned = true;
      outcome_.Aborted = runs.Aborted();
      outcome_.Failed = outcome_.Failed || runs.Error();
      if (runs.Error() && outcome_.Error.empty()) outcome_.Error = startup_.Thread()->Engine().FailReason;
      outcome_.RemovedCount = runs.LastOperation().ObjsRem;
      outcome_.RemovedSize = runs.LastOperation().SizeRem;
    }
  }
  if (stopRequested_) outcome_.Aborted = true;
}

}  // namespace tnx
