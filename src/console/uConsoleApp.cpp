// The console program's run: start-up, the scan and clean start sequences, the message
// handlers with their totals, storing the last-operation figures, and shutdown.
#include "uConsoleApp.h"

#include <exception>

#include "uConsoleReport.h"
#include "uDefFiles.h"
#include "uFileIO.h"
#include "uMiscLoad.h"
#include "uMiscWrapper.h"
#include "uReportRows.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUtf8.h"

namespace tnx {

namespace {

const wchar_t kSinkClass[] = L"TarnixConsoleSink";
// The window's single-instance mutexes (its entry point creates one of them).
const wchar_t* const kWindowMutexes[] = {L"Global\\TarnixPro.Running", L"TarnixPro.Running"};
const char kConfigFile[] = "tarnix.xml";
const char kStartupFile[] = "tarnix.ini";
constexpr UINT_PTR kProgressTimer = 1;
// The progress line is redrawn at most this often, however many messages arrive.
constexpr UINT kProgressMs = 250;

TConsoleOut* gErr = nullptr;

void FatalToConsole(const char* text, const char* caption) {
  if (gErr) gErr->Write(std::string("tarnixc: ") + caption + ": " + text + "\n");
}

std::string FileBytes(const std::string& path) {
  try {
    return ReadTextFile(path);
  } catch (const std::exception&) {
    return std::string();
  }
}

}  // namespace

TConsoleApp::TConsoleApp(const TConsoleArgs& args) : args_(args) {
  finished_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  outcome_.Clean = args.Command == TConsoleCommand::Clean;
}

TConsoleApp::~TConsoleApp() { ShutDown(); }

void TConsoleApp::Log(int32_t level, const std::string& text) {
  if (trace_) trace_->Log(level, text);
}

void TConsoleApp::RequestStop() {
  // The flag first: a start that comes after this sees it, one that came before is stopped here.
  stopRequested_ = true;
  TLockGuard guard(threadLock_);
  if (thread_) thread_->RequestStop();
}

bool TConsoleApp::CreateSink() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &TConsoleApp::WndProc;
  wc.hInstance = inst;
  wc.lpszClassName = kSinkClass;
  if (!::RegisterClassW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  wnd_ = ::CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, this);
  return wnd_ != nullptr;
}

LRESULT CALLBACK TConsoleApp::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TConsoleApp*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!self || wnd != self->wnd_) return ::DefWindowProcW(wnd, msg, wp, lp);
  // Nothing may unwind through the system's dispatch.
  try {
    return self->Handle(msg, wp, lp);
  } catch (const std::exception& e) {
    self->Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
  }
  return 0;
}

LRESULT TConsoleApp::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CORE_SCANEND:
    case WM_CORE_CLEANEND:
    case WM_CORE_PROGRESS:
    case WM_CORE_FOUND:
    case WM_CORE_CLEANED: {
      // The record is ours from here on, whatever happens below.
      std::unique_ptr<TUpdateItem> item(reinterpret_cast<TUpdateItem*>(wp));
      if (!item) {
        // The end messages always carry a record; a bare one still ends the operation.
        if (msg == WM_CORE_SCANEND || msg == WM_CORE_CLEANEND) ended_ = true;
        return 0;
      }
      switch (msg) {
        case WM_CORE_SCANEND: OnScanEnd(*item); break;
        case WM_CORE_CLEANEND: OnCleanEnd(*item); break;
        case WM_CORE_PROGRESS: OnProgress(*item); break;
        case WM_CORE_FOUND: OnFound(*item); break;
        default: OnCleaned(*item); break;
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kProgressTimer) ShowProgress(false);
      return 0;
    default: return ::DefWindowProcW(wnd_, msg, wp, lp);
  }
}

void TConsoleApp::OnProgress(const TUpdateItem& item) {
  Log(LVL_TRASH, "Update CurrPath " + item.Text);
  currText_ = item.Text;
  progressDirty_ = true;
}

void TConsoleApp::OnFound(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Update Scan " + StrFormat("count +%u, size +%u", static_cast<unsigned>(item.Count),
                                            static_cast<unsigned>(item.Size)));
  fTotObjs += item.Count;
  fTotSize += item.Size;
  progressDirty_ = true;
}

void TConsoleApp::OnCleaned(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Update Clean " + StrFormat("count -%u, size -%u", static_cast<unsigned>(item.Count),
                                             static_cast<unsigned>(item.Size)));
  fTotObjs -= item.Count;
  fTotSize -= item.Size;
  progressDirty_ = true;
}

void TConsoleApp::OnScanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Scan end...");
  fAborted = item.Aborted;
  fError = item.Failed;
  fLastOper.ObjsFound = fTotObjs;
  fLastOper.SizeFound = fTotSize;
  fLastOper.ObjsRem = 0;
  fLastOper.SizeRem = 0;
  if (fTotObjs > 0 && !fError) Log(LVL_NOTICE, "fTotObjs > 0");
  ended_ = true;
}

void TConsoleApp::OnCleanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Clean end...");
  fAborted = item.Aborted;
  fError = item.Failed;
  fLastOper.ObjsRem = fLastOper.ObjsFound - fTotObjs;
  fLastOper.SizeRem = fLastOper.SizeFound - fTotSize;
  for (const TFileRec* r : FoundObjects) {
    if (r) {
      Log(LVL_NOTICE, "List count > 0");
      break;
    }
  }
  StoreLastOperation();
  ended_ = true;
}

// As the window does at clean end: the figures of this scan and clean go into the options, the
// last update check stays, and the configuration is saved. The preset of this run is not in
// the configuration's options, so it is not saved with them. A file whose scan options could not
// all be read stays as it is: saving would put the defaults in place of the user's values, and
// the next run would take them for the user's.
void TConsoleApp::StoreLastOperation() {
  const TConfigLoadResult& loaded = config_->LoadResult;
  if (!loaded.DefaultsWritten && !loaded.FromUserFile()) {
    Log(LVL_WARNING, "Options not saved: they are not those of the options file");
    return;
  }
  TOptions& o = config_->Options;
  o.OperTime = fLastOper.OperTime;
  o.ObjsFound = fLastOper.ObjsFound;
  o.SizeFound = fLastOper.SizeFound;
  o.ObjsRem = fLastOper.ObjsRem;
  o.SizeRem = fLastOper.SizeRem;
  if (!config_->Save()) err_.Write("tarnixc: warning: the configuration could not be saved (see the trace log)\n");
}

bool TConsoleApp::StartUp() {
  gErr = &err_;
  if (!BindMiscOrExplain(&FatalToConsole)) return false;
  // The trace log as the window's entry point creates it; the configured level and retention
  // replace these once the options are loaded.
  trace_ = std::make_unique<TTrace>(ModuleFileName(), LVL_TRASH, true, "traces", "", 0);
  Trace = trace_.get();

  Log(LVL_DEBUG, "Set default inits...");
  // Loading the configuration takes the one-shot language choice of "tarnix.ini" and deletes
  // the file; the choice is the window's to take, so the file is put back as it was.
  const std::string startupIni = ProgramFolder() + kStartupFile;
  const bool hadStartupIni = FileExists(startupIni);
  const std::string startupBytes = hadStartupIni ? FileBytes(startupIni) : std::string();
  config_ = std::make_unique<TConfig>(kConfigFile);
  config_->Load();
  outcome_.Config = config_->LoadResult;
  const std::string note = outcome_.Config.Describe();
  if (!note.empty()) err_.Write("tarnixc: " + note + "\n");
  if (hadStartupIni && !FileExists(startupIni)) {
    try {
      WriteTextFile(startupIni, startupBytes);
    } catch (const std::exception& e) {
      Log(LVL_WARNING, std::string("Cannot restore the start-up file: ") + e.what());
    }
  }
  TOptions& o = config_->Options;
  o.Main.OutlookEnabled = misc::OutlookAvailable();
  o.Main.UpdateOptionsOff = misc::LegacyFeaturesAbsent();

  if (!CreateSink()) {
    err_.Write("tarnixc: cannot create the message window\n");
    Log(LVL_ERROR, "Cannot create the message window");
    return false;
  }
  Log(LVL_DEBUG, "Creating core thread...");
  {
    auto thread = std::make_unique<TCoreThread>();
    TCoreInit init;
    init.Trace = trace_.get();
    init.Wnd = wnd_;
    thread->SetInit(init);
    TLockGuard guard(threadLock_);
    thread_ = std::move(thread);
  }

  Log(LVL_DEBUG, "Setting options...");
  if (o.LogLevel < 0) o.LogLevel = 0;
  trace_->SetLevel(o.LogLevel);
  trace_->SetRetention(o.MaxRetention);

  std::string error;
  if (!apps_.Load(o.Main.ProgramFolder, trace_.get(), error))
    err_.Write("tarnixc: warning: no application scripts: " + error + "\n");
  o.Core.CustomDefines = &apps_.List();

  // The preset changes this run's copy only; the configuration keeps its own scan options.
  const TOptions saved = o;
  switch (args_.Preset) {
    case TConsolePreset::Default: config_->PresetDefaultScan(); break;
    case TConsolePreset::Fast: config_->PresetFastScan(); break;
    case TConsolePreset::Full: config_->PresetFullScan(); break;
    case TConsolePreset::Internet: config_->PresetInternetScan(); break;
    case TConsolePreset::None: break;
  }
  runOptions_ = o;
  o = saved;
  return true;
}

void TConsoleApp::StartScan() {
  Log(LVL_DEBUG, "Starting OPTYPE_SCAN...");
  TCoreInit init;
  thread_->GetInit(init);
  init.Options = runOptions_;
  fTotObjs = fTotSize = 0;
  fAborted = fError = false;
  Log(LVL_DEBUG, "Clearing existing list...");
  FoundObjects.Clear();
  thread_->SetInit(init);
  thread_->SetOperation(OPTYPE_SCAN);
  fStartTime = NowDateTime();
  fLastOper.OperTime = fStartTime;
  cleaning_ = false;
  ended_ = false;
  Log(LVL_DEBUG, "Resume thread...");
  thread_->Wake();
  thread_->Start();
  // Start clears the engine's stop flag: a Ctrl+C that came before it is passed on again.
  if (stopRequested_) thread_->RequestStop();
}

void TConsoleApp::StartClean() {
  Log(LVL_DEBUG, "Starting OPTYPE_CLEAN...");
  TCoreInit init;
  thread_->GetInit(init);
  init.Options = runOptions_;
  fAborted = fError = false;
  thread_->SetInit(init);
  thread_->SetOperation(OPTYPE_CLEAN);
  fStartTime = NowDateTime();
  currText_.clear();
  cleaning_ = true;
  ended_ = false;
  thread_->Wake();
  thread_->Start();
  if (stopRequested_) thread_->RequestStop();
}

void TConsoleApp::WaitForEnd() {
  const bool progress = err_.IsConsole();
  if (progress) ::SetTimer(wnd_, kProgressTimer, kProgressMs, nullptr);
  MSG msg;
  while (!ended_) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    ::DispatchMessageW(&msg);
  }
  if (progress) {
    ::KillTimer(wnd_, kProgressTimer);
    ClearProgress();
  }
}

void TConsoleApp::ShowProgress(bool force) {
  if (!progressDirty_ && !force) return;
  progressDirty_ = false;
  std::string line = StrFormat("%s %lld objects, %s  ", cleaning_ ? "Cleaning:" : "Scanning:",
                               static_cast<long long>(fTotObjs), misc::FormatSize(fTotSize).c_str());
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

// Engine messages still queued when the program ends carry records that are ours to free.
void TConsoleApp::DrainQueue() {
  if (!wnd_) return;
  MSG msg;
  while (::PeekMessageW(&msg, wnd_, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_REMOVE))
    delete reinterpret_cast<TUpdateItem*>(msg.wParam);
}

void TConsoleApp::ShutDown() {
  std::unique_ptr<TCoreThread> thread;
  {
    TLockGuard guard(threadLock_);
    thread = std::move(thread_);
  }
  if (thread) {
    Log(LVL_DEBUG, "Freeing core thread...");
    if (thread->IsRunning()) thread->RequestStop();
    Log(LVL_DEBUG, "CoreThread.Terminate");
    const DWORD r = thread->Shutdown(CORE_THREAD_SHUTDOWN_MS);
    if (r == WAIT_TIMEOUT) Log(LVL_DEBUG, "WaitForSingleObject(CoreThread.Handle, 10000) = WAIT_TIMEOUT");
    else if (r == WAIT_ABANDONED) Log(LVL_DEBUG, "WaitForSingleObject(CoreThread.Handle, 10000) = WAIT_ABANDONED");
    thread.reset();
  }
  DrainQueue();
  if (wnd_) {
    ::DestroyWindow(wnd_);
    wnd_ = nullptr;
  }
  FoundObjects.Clear();
  config_.reset();
  if (trace_) {
    Trace = nullptr;
    trace_.reset();
  }
  UnloadMisc();
  gErr = nullptr;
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
  for (const wchar_t* name : kWindowMutexes) {
    THandle running(::OpenMutexW(SYNCHRONIZE, FALSE, name));
    if (running) return "Tarnix Pro is running; clean there, or close it and run this again";
  }
  const TConfigLoadResult& loaded = config_->LoadResult;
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

int TConsoleApp::RunOperations() {
  if (!StartUp()) {
    ::SetEvent(finished_.Get());
    return EXIT_FAILED;
  }
  // The JSON file's folder is tried before anything is removed: a name that cannot be written is
  // a bad command line, found before the clean rather than after it. The result goes into a
  // temporary file beside it, which replaces the file only once it is whole.
  const bool jsonToStdout = args_.JsonFile == "-";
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
  const TReportSettings settings = TReportSettings::From(runOptions_);
  const TRunRecords records(FoundObjects);
  const TTextOut toStdout = [this](const std::string& piece) {
    out_.Write(piece);
    return true;
  };
  if (!jsonToStdout && !outcome_.Refused) WriteReportText(outcome_, records, settings, args_.List, toStdout);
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
  StartScan();
  WaitForEnd();
  outcome_.Aborted = fAborted;
  outcome_.Failed = fError;
  // The end message is the last thing the engine does in a run: its failure text is settled.
  if (fError) outcome_.Error = thread_->Engine().FailReason;
  outcome_.FoundCount = fLastOper.ObjsFound;
  outcome_.FoundSize = fLastOper.SizeFound;

  // A clean follows only a scan that ended normally and found something: as the window, which
  // offers its Clean button only then. A stop between the two ends the run.
  if (outcome_.Clean && !fAborted && !fError && fTotObjs > 0 && !FoundObjects.Empty()) {
    if (stopRequested_) {
      outcome_.Aborted = true;
    } else {
      // What the clean removes is kept aside rather than freed, for the result to list it.
      FoundObjects.KeepRemoved(true);
      StartClean();
      WaitForEnd();
      FoundObjects.KeepRemoved(false);
      outcome_.Cleaned = true;
      outcome_.Aborted = fAborted;
      outcome_.Failed = outcome_.Failed || fError;
      if (fError && outcome_.Error.empty()) outcome_.Error = thread_->Engine().FailReason;
      outcome_.RemovedCount = fLastOper.ObjsRem;
      outcome_.RemovedSize = fLastOper.SizeRem;
    }
  }
  if (stopRequested_) outcome_.Aborted = true;
}

}  // namespace tnx
