// tnxdrive: drives a real windowed program of the build from a script, for end-to-end window
// tests: it starts the program, finds its windows, clicks and types by control, reads texts and
// states, waits for them with a deadline, answers message boxes and saves PNG screenshots.
//
// Usage:  tnxdrive.exe [--shots FOLDER] SCRIPT
// The script holds one command a line; blank lines and lines starting with "#" are skipped.
// Arguments are separated by blanks; "double quotes" group one (a doubled "" is a quote).
// CTL names a control of the current window: "#1003" by its id, or its layout name
// ("btnOK"), which the form itself translates into the id. Timeouts are milliseconds
// (default 10000). The first failing command prints "FAIL <line>: <why>", saves the screen as
// fail-<line>.png and ends the driver with exit code 1; at the end it prints
// "tnxdrive: <n> commands passed" and exits 0.
//
//   start PROGRAM [ARG...]          start a program (the current process)
//   window CLASS TITLE [TIMEOUT]    wait for a visible top-level window of the current process
//                                   ("*" for any class or title); it becomes the current window
//   gone CLASS TITLE [TIMEOUT]      wait until no such window shows
//   attach CLASS TITLE [TIMEOUT]    wait for a visible top-level window of any process; it and
//                                   its process become current (a program the script did not
//                                   start, or the first of two starts)
//   click CTL                       click a control (buttons, check boxes: as BM_CLICK)
//   rclick CTL                      right-click a control (its context menu follows)
//   hover CTL                       move the mouse pointer over a control's centre (under Wine
//                                   the leave that follows comes late or not at all: hover
//                                   states are tested in-process)
//   check CTL 0|1|2                 click a check box until its state is unchecked/checked/grayed
//   type CTL TEXT                   set an edit's text (its change notification follows)
//   select CTL INDEX|=TEXT          select a combo box or list box entry (the owner is told)
//   checkrow CTL ROW 0|1            set a list view row's check mark, or a tree list row's as a
//                                   click sets it
//   focus CTL                       give a control the keyboard focus
//   key CTL|- KEY...                focus a control (- : keep the window's focus) and post it
//                                   keys, one after the other as typed; KEY is a
//                                   name (TAB RETURN ESCAPE SPACE UP DOWN LEFT RIGHT HOME END
//                                   F1..F12), one character, or ALT+X
//   wheel CTL NOTCHES               turn the mouse wheel over a control (negative: down)
//   scroll CTL WHAT [COUNT]         click the control's vertical scroll bar COUNT times (WHAT:
//                                   lineup linedown pageup pagedown top bottom); under Wine
//                                   another process's scroll position cannot be read: look
//                                   at a shot
//   expect CTL TEXT [TIMEOUT]       wait until the control's text is TEXT
//   expect-not CTL TEXT [TIMEOUT]   wait until the control's text is no longer TEXT
//   expect-state CTL STATE [TIMEOUT]  STATE: checked unchecked grayed enabled disabled
//                                   visible hidden focused
//   expect-count CTL N [TIMEOUT]    wait until a list, combo or list view holds N entries (a tree
//                                   list: N rows shown)
//   expect-row CTL ROW COL TEXT [TIMEOUT]  wait until a list view or tree list cell reads TEXT
//   In the tree list commands ROW is a row number (from 0, the rows shown) or =TEXT, the first
//   row shown whose first column reads TEXT.
//   expect-rowstate CTL ROW STATE [TIMEOUT]  a tree list row is checked, unchecked, grayed,
//                                   expanded, collapsed or selected; a list view row (by number)
//                                   is checked, unchecked or selected
//   expand CTL ROW 0|1              fold or unfold a tree list group row
//   selectrow CTL ROW               select a tree list row (and scroll it into view)
//   rows CTL                        print every row a tree list shows, its cells and state
//   expect-windows CLASS TITLE N [TIMEOUT]  wait until N visible top-level windows of any
//                                   process match ("*" for any class or title)
//   menu KEY...                     wait for a popup menu of the current process and post it keys
//                                   (names as for 'key'): DOWN DOWN RETURN picks the second item
//   expect-file PATH present|absent [TIMEOUT]  wait until a file or folder exists or is gone
//   read CTL                        print "CTL = text"
//   msgbox TEXT BUTTON [TIMEOUT]    wait for a message box of the process whose text is TEXT
//                                   ("*": any), print it, press BUTTON (OK CANCEL YES NO
//                                   ABORT RETRY IGNORE or an id); the owner becomes current
//   dialog TITLE BUTTON [TIMEOUT]   the same for any dialog box, by its title
//   shot NAME [window|desktop]      PNG of the current window (default) or the whole desktop
//   close                           ask the current window to close
//   wait-exit [TIMEOUT] [CODE]      wait for the current process to end (and its exit code)
//   What a screen reader reads, asked from this process through AccessibleObjectFromWindow on
//   the control's client object. PART is "self" or a part counted from 0 (a tree list's row, as
//   in the tree list commands, =TEXT included):
//   acc-expect CTL PART NAME [TIMEOUT]   wait until the part's name is NAME (NAME* : starts with
//                                   NAME; @CTL2: the text CTL2 shows)
//   acc-role CTL PART ROLE          its role is ROLE (outline outlineitem checkbox pushbutton
//                                   text graphic grouping client chart)
//   acc-state CTL PART STATE [TIMEOUT]   STATE: checked unchecked mixed expanded collapsed
//                                   selected focused
//   acc-do CTL PART                 the part's default action (a row's check or uncheck)
//   acc-rows CTL                    print every part with its name, role and state
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "uAccessibleTest.h"
#include "uScreenshot.h"
#include "uUnicode.h"

namespace tnx {
namespace {

const DWORD kDefaultTimeout = 10000;

struct TFail {
  std::string why;
};

std::vector<std::string> SplitArgs(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string a;
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            a += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        a += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') a += line[i++];
    }
    out.push_back(a);
  }
  return out;
}

// Polls `done` until it holds or the deadline passes; the other process changes state on its
// own, so there is nothing here to wait on but time.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(20);
  }
}

std::string ClassOf(HWND h) {
  wchar_t c[128] = {};
  ::GetClassNameW(h, c, 128);
  return Narrow(c);
}

std::string TextOf(HWND h) {
  // WM_GETTEXT is carried across processes by the system.
  DWORD_PTR len = 0;
  if (!::SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len)) return std::string();
  std::wstring w(len + 1, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(&w[0]), SMTO_ABORTIFHUNG, 5000, &got);
  w.resize(got);
  return Narrow(w);
}

bool Matches(const std::string& pattern, const std::string& value) { return pattern == "*" || pattern == value; }

// Memory in another process for the list view messages that take a pointer.
class TRemoteBuffer {
 public:
  TRemoteBuffer(HWND target, size_t size) : size_(size) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(target, &pid);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) mem_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!mem_) throw TFail{"cannot reach the other process's memory"};
  }
  ~TRemoteBuffer() {
    if (mem_) ::VirtualFreeEx(process_, mem_, 0, MEM_RELEASE);
    if (process_) ::CloseHandle(process_);
  }
  void Write(const void* data, size_t n, size_t offset = 0) {
    ::WriteProcessMemory(process_, static_cast<char*>(mem_) + offset, data, n, nullptr);
  }
  void Read(void* data, size_t n, size_t offset = 0) {
    ::ReadProcessMemory(process_, static_cast<char*>(mem_) + offset, data, n, nullptr);
  }
  void* At(size_t offset = 0) const { return static_cast<char*>(mem_) + offset; }

 private:
  HANDLE process_ = nullptr;
  void* mem_ = nullptr;
  size_t size_;
};

// The tree list's messages (the control's header, src/controls/uTreeList.h, is the reference).
constexpr UINT TLM_GETROWCOUNT = WM_USER + 0x100;
constexpr UINT TLM_GETROWTEXT = WM_USER + 0x101;
constexpr UINT TLM_GETROWSTATE = WM_USER + 0x102;
constexpr UINT TLM_SETROWCHECK = WM_USER + 0x103;
constexpr UINT TLM_EXPANDROW = WM_USER + 0x104;
constexpr UINT TLM_SELECTROW = WM_USER + 0x105;
struct TTreeListText {
  int Column;
  int Capacity;
  wchar_t* Buffer;
};
const char kTreeListClass[] = "TnxTreeList";

LRESULT SendWait(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR r = 0;
  if (!::SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &r)) return -1;
  return static_cast<LRESULT>(r);
}

int TreeRowCount(HWND h) { return static_cast<int>(SendWait(h, TLM_GETROWCOUNT, 0, 0)); }

std::string TreeCell(HWND h, int row, int column) {
  const size_t textAt = sizeof(TTreeListText);
  TRemoteBuffer buf(h, textAt + 1024 * sizeof(wchar_t));
  TTreeListText t{column, 1024, static_cast<wchar_t*>(buf.At(textAt))};
  buf.Write(&t, sizeof t);
  const LRESULT n = SendWait(h, TLM_GETROWTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buf.At()));
  if (n <= 0) return std::string();
  std::wstring w(static_cast<size_t>(n), L'\0');
  buf.Read(&w[0], static_cast<size_t>(n) * sizeof(wchar_t), textAt);
  return Narrow(w);
}

// A row number, or "=TEXT": the first row shown whose first column reads TEXT (-1 for none).

int TreeRow(HWND h, const std::string& which) {
  if (which.empty() || which[0] != '=') return std::stoi(which);
  const int n = TreeRowCount(h);
  for (int r = 0; r < n; ++r)
    if (TreeCell(h, r, 0) == which.substr(1)) return r;
  return -1;
}

class TDriver {
 public:
  explicit TDriver(const std::string& shots) : shots_(shots) {}
  ~TDriver() {
    if (process_) ::CloseHandle(process_);
  }
  int Run(const std::string& scriptPath);

 private:
  void Execute(const std::vector<std::string>& a);
  DWORD Timeout(const std::vector<std::string>& a, size_t i) const {
    return a.size() > i ? static_cast<DWORD>(std::stoul(a[i])) : kDefaultTimeout;
  }
  void Need(const std::vector<std::string>& a, size_t n) const {
    if (a.size() < n) throw TFail{"'" + a[0] + "' needs " + std::to_string(n - 1) + " argument(s)"};
  }
  HWND FindTopLevel(const std::string& cls, const std::string& title, bool dialogsOnly) const;
  HWND Control(const std::string& ctl);
  HWND Current() const {
    if (!window_ || !::IsWindow(window_)) throw TFail{"no current window (use 'window' first)"};
    return window_;
  }
  void PostClick(HWND h);
  void PostKey(HWND h, const std::string& key);
  int CheckState(HWND h);
  void Focus(HWND h);
  void Settle();
  void Shot(const std::string& name, bool desktop);

  std::string shots_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HWND window_ = nullptr;
};

struct TFindTop {
  DWORD pid;
  std::string cls, title;
  bool dialogsOnly;
  HWND found;
};

// ---- What a screen reader reads

// COM for the driver's thread from the first question to a reader's object on.
void JoinComForReaders() {
  static const HRESULT joined = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)joined;
}

// The control's client object, released at the end of the scope.
class TReaderObject {
 public:
  explicit TReaderObject(HWND h) {
    JoinComForReaders();
    acc_ = test::ClientObject(h);
  }
  ~TReaderObject() {
    if (acc_) acc_->Release();
  }
  TReaderObject(const TReaderObject&) = delete;
  TReaderObject& operator=(const TReaderObject&) = delete;
  IAccessible* Get() const { return acc_; }

 private:
  IAccessible* acc_ = nullptr;
};

// The child id of PART: 0 for "self", else the part counted from 0 plus one (a tree list's row).
long ReaderPart(HWND h, const std::string& part) {
  if (part == "self") return CHILDID_SELF;
  if (ClassOf(h) == kTreeListClass) {
    const int row = TreeRow(h, part);
    return row < 0 ? -1 : row + 1;
  }
  return std::stol(part) + 1;
}

std::string RoleName(long role) {
  static const struct {
    long role;
    const char* name;
  } names[] = {{ROLE_SYSTEM_OUTLINE, "outline"},     {ROLE_SYSTEM_OUTLINEITEM, "outlineitem"},
               {ROLE_SYSTEM_CHECKBUTTON, "checkbox"}, {ROLE_SYSTEM_PUSHBUTTON, "pushbutton"},
               {ROLE_SYSTEM_STATICTEXT, "text"},      {ROLE_SYSTEM_GRAPHIC, "graphic"},
               {ROLE_SYSTEM_GROUPING, "grouping"},    {ROLE_SYSTEM_CLIENT, "client"},
               {ROLE_SYSTEM_CHART, "chart"}};
  for (const auto& n : names)
    if (n.role == role) return n.name;
  return "role " + std::to_string(role);
}

bool StateHolds(long state, const std::string& s) {
  if (s == "checked") return (state & STATE_SYSTEM_CHECKED) != 0;
  if (s == "unchecked") return (state & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED)) == 0;
  if (s == "mixed") return (state & STATE_SYSTEM_MIXED) != 0;
  if (s == "expanded") return (state & STATE_SYSTEM_EXPANDED) != 0;
  if (s == "collapsed") return (state & STATE_SYSTEM_COLLAPSED) != 0;
  if (s == "selected") return (state & STATE_SYSTEM_SELECTED) != 0;
  if (s == "focused") return (state & STATE_SYSTEM_FOCUSED) != 0;
  throw TFail{"unknown reader state " + s};
}

BOOL CALLBACK FindTopProc(HWND h, LPARAM lp) {
  TFindTop* f = reinterpret_cast<TFindTop*>(lp);
  if (!::IsWindowVisible(h)) return TRUE;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (f->pid && pid != f->pid) return TRUE;
  const std::string cls = ClassOf(h);
  if (f->dialogsOnly && cls != "#32770") return TRUE;
  if (!Matches(f->cls, cls) || !Matches(f->title, TextOf(h))) return TRUE;
  f->found = h;
  return FALSE;
}

struct TCountTop {
  std::string cls, title;
  int count;
};

BOOL CALLBACK CountTopProc(HWND h, LPARAM lp) {
  TCountTop* c = reinterpret_cast<TCountTop*>(lp);
  if (::IsWindowVisible(h) && Matches(c->cls, ClassOf(h)) && Matches(c->title, TextOf(h))) ++c->count;
  return TRUE;
}

HWND TDriver::FindTopLevel(const std::string& cls, const std::string& title, bool dialogsOnly) const {
  TFindTop f{pid_, cls, title, dialogsOnly, nullptr};
  ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

struct TFindChild {
  int id;
  HWND found;
};

BOOL CALLBACK FindChildProc(HWND h, LPARAM lp) {
  TFindChild* f = reinterpret_cast<TFindChild*>(lp);
  if (::GetDlgCtrlID(h) != f->id) return TRUE;
  f->found = h;
  return FALSE;
}

HWND TDriver::Control(const std::string& ctl) {
  HWND top = Current();
  int id = 0;
  TFindChild f{0, nullptr};
  auto find = [&] {
    if (!ctl.empty() && ctl[0] == '#') {
      id = std::stoi(ctl.substr(1));
    } else {
      static const UINT msg = ::RegisterWindowMessageW(L"TnxControlIdByName");
      const ATOM atom = ::GlobalAddAtomW(Widen(ctl).c_str());
      DWORD_PTR r = 0;
      ::SendMessageTimeoutW(top, msg, atom, 0, SMTO_ABORTIFHUNG, 5000, &r);
      ::GlobalDeleteAtom(atom);
      id = static_cast<int>(r);
      if (!id) return false;
    }
    f = TFindChild{id, nullptr};
    ::EnumChildWindows(top, FindChildProc, reinterpret_cast<LPARAM>(&f));
    return f.found != nullptr;
  };
  // A window makes some of its controls at their first use: the click that makes them may still
  // be on its way (a sent question overtakes a posted click), so a missing control is awaited.
  if (!WaitFor(find, kDefaultTimeout)) {
    if (!id) throw TFail{"the window has no control named '" + ctl + "'"};
    throw TFail{"no control with id " + std::to_string(id) + " ('" + ctl + "')"};
  }
  return f.found;
}

void TDriver::PostClick(HWND h) {
  const std::string cls = ClassOf(h);
  if (cls == "Button" || cls == "TnxCheckBoxEx") {
    // Posted: a click that opens a modal dialog must not hold the driver until it closes.
    ::PostMessageW(h, BM_CLICK, 0, 0);
    return;
  }
  RECT r;
  ::GetClientRect(h, &r);
  const LPARAM pt = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::PostMessageW(h, WM_MOUSEMOVE, 0, pt);
  ::PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, pt);
  ::PostMessageW(h, WM_LBUTTONUP, 0, pt);
}

int TDriver::CheckState(HWND h) {
  const std::string cls = ClassOf(h);
  if (cls != "Button" && cls != "TnxCheckBoxEx") throw TFail{"not a check box: " + cls};
  DWORD_PTR r = 0;
  ::SendMessageTimeoutW(h, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
  return static_cast<int>(r);
}

void TDriver::PostKey(HWND h, const std::string& key) {
  static const struct {
    const char* name;
    UINT vk;
  } names[] = {{"TAB", VK_TAB},   {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE},
               {"ESC", VK_ESCAPE}, {"SPACE", VK_SPACE},  {"UP", VK_UP},        {"DOWN", VK_DOWN},
               {"LEFT", VK_LEFT},  {"RIGHT", VK_RIGHT},  {"HOME", VK_HOME},    {"END", VK_END},
               {"DELETE", VK_DELETE}, {"BACK", VK_BACK}};
  if (key.size() == 5 && key.compare(0, 4, "ALT+") == 0) {
    ::PostMessageW(h, WM_SYSCHAR, static_cast<WPARAM>(std::tolower(static_cast<unsigned char>(key[4]))), 0x20000001);
    return;
  }
  UINT vk = 0;
  for (const auto& n : names)
    if (key == n.name) vk = n.vk;
  if (!vk && key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1])))
    vk = VK_F1 + static_cast<UINT>(std::stoi(key.substr(1))) - 1;
  if (!vk && key.size() == 1) {
    ::PostMessageW(h, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key[0])), 1);
    return;
  }
  if (!vk) throw TFail{"unknown key " + key};
  ::PostMessageW(h, WM_KEYDOWN, vk, 1);
  if (vk == VK_SPACE) ::PostMessageW(h, WM_CHAR, L' ', 1);
  ::PostMessageW(h, WM_KEYUP, vk, 0xC0000001);
}

void TDriver::Focus(HWND h) {
  // SetFocus works on the windows of threads that share our input state.
  const DWORD target = ::GetWindowThreadProcessId(h, nullptr), self = ::GetCurrentThreadId();
  ::AttachThreadInput(self, target, TRUE);
  ::SetFocus(h);
  ::AttachThreadInput(self, target, FALSE);
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (!WaitFor([&] { return ::GetGUIThreadInfo(target, &gi) && gi.hwndFocus == h; }, kDefaultTimeout))
    throw TFail{"the control does not take the focus"};
}

void TDriver::Settle() {
  // The program has handled everything posted before, and painted.
  if (process_) ::WaitForInputIdle(process_, 2000);
  if (window_ && ::IsWindow(window_)) {
    DWORD_PTR r;
    ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
  }
}

void TDriver::Shot(const std::string& name, bool desktop) {
  Settle();
  const TPixels p = CaptureWindow(desktop ? nullptr : window_);
  const std::string path = shots_ + name + ".png";
  if (!WritePng(p, path)) throw TFail{"cannot write " + path};
  std::printf("shot %s (%dx%d)\n", path.c_str(), p.width, p.height);
}

void TDriver::Execute(const std::vector<std::string>& a) {
  const std::string& c = a[0];
  if (c == "start") {
    Need(a, 2);
    std::wstring cmd = L"\"" + Widen(a[1]) + L"\"";
    for (size_t i = 2; i < a.size(); ++i) cmd += L" \"" + Widen(a[i]) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      throw TFail{"cannot start " + a[1] + " (error " + std::to_string(::GetLastError()) + ")"};
    ::CloseHandle(pi.hThread);
    if (process_) ::CloseHandle(process_);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    window_ = nullptr;
  } else if (c == "window" || c == "gone") {
    Need(a, 3);
    HWND found = nullptr;
    const bool want = c == "window";
    if (!WaitFor([&] { return ((found = FindTopLevel(a[1], a[2], false)) != nullptr) == want; }, Timeout(a, 3)))
      throw TFail{want ? "no window " + a[1] + " \"" + a[2] + "\"" : "window " + a[1] + " \"" + a[2] + "\" still shows"};
    if (want) window_ = found;
  } else if (c == "attach") {
    Need(a, 3);
    HWND found = nullptr;
    if (!WaitFor([&] {
          TFindTop f{0, a[1], a[2], false, nullptr};
          ::EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
          return (found = f.found) != nullptr;
        }, Timeout(a, 3)))
      throw TFail{"no window " + a[1] + " \"" + a[2] + "\" of any process"};
    DWORD pid = 0;
    ::GetWindowThreadProcessId(found, &pid);
    HANDLE p = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!p) throw TFail{"cannot open the process of that window"};
    if (process_) ::CloseHandle(process_);
    process_ = p;
    pid_ = pid;
    window_ = found;
  } else if (c == "click") {
    Need(a, 2);
    PostClick(Control(a[1]));
  } else if (c == "rclick") {
    Need(a, 2);
    HWND h = Control(a[1]);
    RECT r;
    ::GetClientRect(h, &r);
    const LPARAM pt = MAKELPARAM(r.right / 2, r.bottom / 2);
    POINT sp{r.right / 2, r.bottom / 2};
    ::ClientToScreen(h, &sp);
    ::PostMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, pt);
    ::PostMessageW(h, WM_RBUTTONUP, 0, pt);
    ::PostMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(sp.x, sp.y));
  } else if (c == "hover") {
    Need(a, 2);
    RECT r;
    ::GetWindowRect(Control(a[1]), &r);
    const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::SetCursorPos(target.x, target.y);
    POINT now{};
    if (!WaitFor([&] { return ::GetCursorPos(&now) && now.x == target.x && now.y == target.y; }, kDefaultTimeout))
      throw TFail{"the mouse pointer does not move there"};
    Settle();
  } else if (c == "check") {
    Need(a, 3);
    HWND h = Control(a[1]);
    const int want = std::stoi(a[2]);
    for (int tries = 0; tries < 3 && CheckState(h) != want; ++tries) {
      const int before = CheckState(h);
      PostClick(h);
      WaitFor([&] { return CheckState(h) != before; }, kDefaultTimeout);
    }
    if (CheckState(h) != want) throw TFail{a[1] + " does not take state " + a[2]};
  } else if (c == "type") {
    Need(a, 3);
    const std::wstring w = Widen(a[2]);
    DWORD_PTR r;
    ::SendMessageTimeoutW(Control(a[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()), SMTO_ABORTIFHUNG, 5000, &r);
  } else if (c == "select") {
    Need(a, 3);
    HWND h = Control(a[1]);
    const std::string cls = ClassOf(h);
    const bool combo = cls == "ComboBox";
    if (!combo && cls != "ListBox") throw TFail{"not a combo or list box: " + cls};
    LRESULT index;
    if (a[2][0] == '=') {
      const std::wstring w = Widen(a[2].substr(1));
      index = ::SendMessageW(h, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(w.c_str()));
      if (index < 0) throw TFail{"no entry " + a[2].substr(1)};
    } else {
      index = std::stoi(a[2]);
    }
    ::SendMessageW(h, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::PostMessageW(::GetParent(h), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(h), combo ? CBN_SELCHANGE : LBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
  } else if (c == "checkrow" && ClassOf(Control(a[1])) == kTreeListClass) {
    Need(a, 4);
    HWND h = Control(a[1]);
    const int row = TreeRow(h, a[2]);
    if (row < 0 || SendWait(h, TLM_SETROWCHECK, static_cast<WPARAM>(row), a[3] == "1" ? 1 : 0) != 1)
      throw TFail{"no row " + a[2]};
  } else if (c == "checkrow") {
    Need(a, 4);
    HWND h = Control(a[1]);
    LVITEMW it{};
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(a[3] == "1" ? 2 : 1);
    TRemoteBuffer buf(h, sizeof it);
    buf.Write(&it, sizeof it);
    ::SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(std::stoi(a[2])), reinterpret_cast<LPARAM>(buf.At()));
  } else if (c == "key") {
    Need(a, 3);
    HWND h;
    if (a[1] == "-") {
      GUITHREADINFO gi{};
      gi.cbSize = sizeof gi;
      ::GetGUIThreadInfo(::GetWindowThreadProcessId(Current(), nullptr), &gi);
      h = gi.hwndFocus ? gi.hwndFocus : Current();
    } else {
      h = Control(a[1]);
      Focus(h);
    }
    for (size_t i = 2; i < a.size(); ++i) {
      PostKey(h, a[i]);
      Settle();
    }
  } else if (c == "focus") {
    Need(a, 2);
    Focus(Control(a[1]));
  } else if (c == "wheel") {
    Need(a, 3);
    HWND h = Control(a[1]);
    RECT r;
    ::GetWindowRect(h, &r);
    const int notches = std::stoi(a[2]);
    ::PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(notches * WHEEL_DELTA)),
                   MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  } else if (c == "scroll") {
    // As a click on the control's own vertical scroll bar: arrow, page area, or Home/End.
    Need(a, 3);
    HWND h = Control(a[1]);
    static const struct {
      const char* name;
      WPARAM code;
    } codes[] = {{"lineup", SB_LINEUP}, {"linedown", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
                 {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},           {"bottom", SB_BOTTOM}};
    WPARAM code = SB_ENDSCROLL;
    for (const auto& n : codes)
      if (a[2] == n.name) code = n.code;
    if (code == SB_ENDSCROLL) throw TFail{"unknown scroll " + a[2]};
    const int times = a.size() > 3 ? std::stoi(a[3]) : 1;
    DWORD_PTR r = 0;
    for (int i = 0; i < times; ++i) ::SendMessageTimeoutW(h, WM_VSCROLL, code, 0, SMTO_ABORTIFHUNG, 5000, &r);
    ::SendMessageTimeoutW(h, WM_VSCROLL, SB_ENDSCROLL, 0, SMTO_ABORTIFHUNG, 5000, &r);
  } else if (c == "expect") {
    Need(a, 3);
    HWND h = Control(a[1]);
    if (!WaitFor([&] { return TextOf(h) == a[2]; }, Timeout(a, 3)))
      throw TFail{a[1] + " reads \"" + TextOf(h) + "\", not \"" + a[2] + "\""};
  } else if (c == "expect-not") {
    Need(a, 3);
    HWND h = Control(a[1]);
    if (!WaitFor([&] { return TextOf(h) != a[2]; }, Timeout(a, 3))) throw TFail{a[1] + " still reads \"" + a[2] + "\""};
  } else if (c == "expect-state") {
    Need(a, 3);
    HWND h = Control(a[1]);
    const std::string& s = a[2];
    auto holds = [&]() -> bool {
      if (s == "checked") return CheckState(h) == BST_CHECKED;
      if (s == "unchecked") return CheckState(h) == BST_UNCHECKED;
      if (s == "grayed") return CheckState(h) == BST_INDETERMINATE;
      if (s == "enabled") return ::IsWindowEnabled(h) != FALSE;
      if (s == "disabled") return !::IsWindowEnabled(h);
      if (s == "visible") return ::IsWindowVisible(h) != FALSE;
      if (s == "hidden") return !::IsWindowVisible(h);
      if (s == "focused") {
        GUITHREADINFO gi{};
      gi.cbSize = sizeof gi;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(h, nullptr), &gi);
        return gi.hwndFocus == h;
      }
      throw TFail{"unknown state " + s};
    };
    if (!WaitFor(holds, Timeout(a, 3))) throw TFail{a[1] + " is not " + s};
  } else if (c == "expect-count") {
    Need(a, 3);
    HWND h = Control(a[1]);
    const std::string cls = ClassOf(h);
    const UINT msg = cls == "ComboBox"       ? CB_GETCOUNT
                     : cls == "ListBox"      ? LB_GETCOUNT
                     : cls == kTreeListClass ? TLM_GETROWCOUNT
                                             : LVM_GETITEMCOUNT;
    const LRESULT want = std::stoi(a[2]);
    if (!WaitFor([&] { return ::SendMessageW(h, msg, 0, 0) == want; }, Timeout(a, 3)))
      throw TFail{a[1] + " holds " + std::to_string(::SendMessageW(h, msg, 0, 0)) + " entries, not " + a[2]};
  } else if (c == "expect-row" && ClassOf(Control(a[1])) == kTreeListClass) {
    Need(a, 5);
    HWND h = Control(a[1]);
    const int column = std::stoi(a[3]);
    auto cell = [&] {
      const int row = TreeRow(h, a[2]);
      return row < 0 ? std::string("(no such row)") : TreeCell(h, row, column);
    };
    if (!WaitFor([&] { return cell() == a[4]; }, Timeout(a, 5)))
      throw TFail{"row " + a[2] + " column " + a[3] + " reads \"" + cell() + "\""};
  } else if (c == "expect-rowstate" && ClassOf(Control(a[1])) == WC_LISTVIEWA) {
    Need(a, 4);
    HWND h = Control(a[1]);
    const int row = std::stoi(a[2]);
    const std::string& s = a[3];
    if (s != "checked" && s != "unchecked" && s != "selected") throw TFail{"no list view row state " + s};
    auto holds = [&]() -> bool {
      if (row < 0 || row >= ::SendMessageW(h, LVM_GETITEMCOUNT, 0, 0)) return false;
      const LRESULT st = ::SendMessageW(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK | LVIS_SELECTED);
      // State image 1 is the empty box, 2 the checked one.
      const LRESULT image = (st & LVIS_STATEIMAGEMASK) >> 12;
      if (s == "checked") return image == 2;
      if (s == "unchecked") return image == 1;
      return (st & LVIS_SELECTED) != 0;
    };
    if (!WaitFor(holds, Timeout(a, 4))) throw TFail{"row " + a[2] + " is not " + s};
  } else if (c == "expect-rowstate") {
    Need(a, 4);
    HWND h = Control(a[1]);
    const std::string& s = a[3];
    auto holds = [&]() -> bool {
      const int row = TreeRow(h, a[2]);
      if (row < 0) return false;
      const LRESULT st = SendWait(h, TLM_GETROWSTATE, static_cast<WPARAM>(row), 0);
      if (st < 0) return false;
      if (s == "checked") return (st & 3) == 1;
      if (s == "unchecked") return (st & 3) == 0;
      if (s == "grayed") return (st & 3) == 2;
      if (s == "expanded") return (st & 8) != 0;
      if (s == "collapsed") return (st & 8) == 0;
      if (s == "selected") return (st & 16) != 0;
      throw TFail{"unknown row state " + s};
    };
    if (!WaitFor(holds, Timeout(a, 4))) throw TFail{"row " + a[2] + " is not " + s};
  } else if (c == "expand" || c == "selectrow") {
    Need(a, c == "expand" ? 4 : 3);
    HWND h = Control(a[1]);
    const int row = TreeRow(h, a[2]);
    const UINT msg = c == "expand" ? TLM_EXPANDROW : TLM_SELECTROW;
    if (row < 0 || SendWait(h, msg, static_cast<WPARAM>(row), c == "expand" && a[3] == "1" ? 1 : 0) != 1)
      throw TFail{"no row " + a[2] + " to " + c};
  } else if (c == "acc-expect" || c == "acc-state") {
    Need(a, 4);
    HWND h = Control(a[1]);
    TReaderObject acc(h);
    if (!acc.Get()) throw TFail{a[1] + " gives a reader no object"};
    std::string seen;
    auto holds = [&] {
      const long part = ReaderPart(h, a[2]);
      if (part < 0) return false;
      if (c == "acc-expect") {
        seen = test::AccName(acc.Get(), part);
        const std::string& want = a[3];
        if (want.size() > 1 && want[0] == '@') return seen == TextOf(Control(want.substr(1)));
        if (!want.empty() && want.back() == '*') return seen.rfind(want.substr(0, want.size() - 1), 0) == 0;
        return seen == want;
      }
      const long state = test::AccState(acc.Get(), part);
      seen = "state 0x" + std::to_string(state);
      return state >= 0 && StateHolds(state, a[3]);
    };
    if (!WaitFor(holds, Timeout(a, 4))) throw TFail{"reader's " + a[1] + " " + a[2] + " reads \"" + seen + "\", not " + a[3]};
    std::printf("  %s %s = %s\n", a[1].c_str(), a[2].c_str(), c == "acc-expect" ? seen.c_str() : a[3].c_str());
  } else if (c == "acc-role") {
    Need(a, 4);
    HWND h = Control(a[1]);
    TReaderObject acc(h);
    if (!acc.Get()) throw TFail{a[1] + " gives a reader no object"};
    const long part = ReaderPart(h, a[2]);
    const std::string role = part < 0 ? "(no such part)" : RoleName(test::AccRole(acc.Get(), part));
    if (role != a[3]) throw TFail{"reader's " + a[1] + " " + a[2] + " is " + role + ", not " + a[3]};
  } else if (c == "acc-do") {
    Need(a, 3);
    HWND h = Control(a[1]);
    TReaderObject acc(h);
    const long part = acc.Get() ? ReaderPart(h, a[2]) : -1;
    if (part < 0 || acc.Get()->accDoDefaultAction(test::AccChild(part)) != S_OK)
      throw TFail{"no default action on " + a[1] + " " + a[2]};
  } else if (c == "acc-rows") {
    Need(a, 2);
    HWND h = Control(a[1]);
    TReaderObject acc(h);
    if (!acc.Get()) throw TFail{a[1] + " gives a reader no object"};
    const long n = test::AccCount(acc.Get());
    for (long p = 0; p <= n; ++p)
      std::printf("  %3ld %-11s %08lx %s\n", p, RoleName(test::AccRole(acc.Get(), p)).c_str(),
                  static_cast<unsigned long>(test::AccState(acc.Get(), p)), test::AccName(acc.Get(), p).c_str());
  } else if (c == "rows") {
    Need(a, 2);
    HWND h = Control(a[1]);
    const int n = TreeRowCount(h);
    for (int r = 0; r < n; ++r) {
      const LRESULT st = SendWait(h, TLM_GETROWSTATE, static_cast<WPARAM>(r), 0);
      std::printf("  %3d %s%s %s | %s | %s\n", r, (st & 4) ? "+" : " ", (st & 3) == 1 ? "[x]" : (st & 3) == 2 ? "[-]" : "[ ]",
                  TreeCell(h, r, 0).c_str(), TreeCell(h, r, 1).c_str(), TreeCell(h, r, 2).c_str());
    }
  } else if (c == "expect-windows") {
    Need(a, 4);
    const int want = std::stoi(a[3]);
    int count = 0;
    auto counted = [&] {
      TCountTop ct{a[1], a[2], 0};
      ::EnumWindows(CountTopProc, reinterpret_cast<LPARAM>(&ct));
      count = ct.count;
      return count == want;
    };
    if (!WaitFor(counted, Timeout(a, 4)))
      throw TFail{std::to_string(count) + " windows " + a[1] + " \"" + a[2] + "\", not " + a[3]};
  } else if (c == "menu") {
    Need(a, 2);
    HWND menu = nullptr;
    if (!WaitFor([&] { return (menu = FindTopLevel("#32768", "*", false)) != nullptr; }, kDefaultTimeout))
      throw TFail{"no popup menu opened"};
    for (size_t i = 1; i < a.size(); ++i) {
      PostKey(menu, a[i]);
      Settle();
    }
  } else if (c == "expect-file") {
    Need(a, 3);
    const bool want = a[2] == "present";
    if (!want && a[2] != "absent") throw TFail{"expect-file takes present or absent"};
    const std::wstring path = WidePath(a[1]);
    if (!WaitFor([&] { return (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == want; }, Timeout(a, 3)))
      throw TFail{a[1] + (want ? " is missing" : " is still there")};
  } else if (c == "expect-row") {
    Need(a, 5);
    HWND h = Control(a[1]);
    const int row = std::stoi(a[2]);
    auto cell = [&] {
      const size_t textAt = sizeof(LVITEMW);
      TRemoteBuffer buf(h, textAt + 1024 * sizeof(wchar_t));
      LVITEMW it{};
      it.iSubItem = std::stoi(a[3]);
      it.pszText = static_cast<wchar_t*>(buf.At(textAt));
      it.cchTextMax = 1024;
      buf.Write(&it, sizeof it);
      const LRESULT n = ::SendMessageW(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buf.At()));
      std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
      if (n > 0) buf.Read(&w[0], static_cast<size_t>(n) * sizeof(wchar_t), textAt);
      return Narrow(w);
    };
    if (!WaitFor([&] { return cell() == a[4]; }, Timeout(a, 5)))
      throw TFail{"row " + a[2] + " column " + a[3] + " reads \"" + cell() + "\""};
  } else if (c == "read") {
    Need(a, 2);
    std::printf("%s = %s\n", a[1].c_str(), TextOf(Control(a[1])).c_str());
  } else if (c == "msgbox" || c == "dialog") {
    Need(a, 3);
    HWND box = nullptr;
    std::string text;
    const bool msg = c == "msgbox";
    const bool found = WaitFor(
        [&] {
          box = FindTopLevel("#32770", msg ? "*" : a[1], true);
          if (!box) return false;
          text = msg ? TextOf(::GetDlgItem(box, 0xFFFF)) : TextOf(box);
          return Matches(a[1], text);
        },
        Timeout(a, 3));
    if (!found) throw TFail{box ? "the dialog says \"" + text + "\"" : "no dialog " + a[1]};
    std::printf("%s: %s\n", c.c_str(), text.c_str());
    static const struct {
      const char* name;
      int id;
    } buttons[] = {{"OK", IDOK}, {"CANCEL", IDCANCEL}, {"YES", IDYES}, {"NO", IDNO},
                   {"ABORT", IDABORT}, {"RETRY", IDRETRY}, {"IGNORE", IDIGNORE}};
    int id = 0;
    for (const auto& b : buttons)
      if (a[2] == b.name) id = b.id;
    if (!id) id = std::stoi(a[2]);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
    if (!WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, kDefaultTimeout))
      throw TFail{"the dialog does not close"};
  } else if (c == "shot") {
    Need(a, 2);
    Shot(a[1], a.size() > 2 && a[2] == "desktop");
  } else if (c == "close") {
    ::PostMessageW(Current(), WM_CLOSE, 0, 0);
  } else if (c == "wait-exit") {
    if (!process_) throw TFail{"no program was started"};
    if (::WaitForSingleObject(process_, Timeout(a, 1)) != WAIT_OBJECT_0) throw TFail{"the program does not end"};
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    if (a.size() > 2 && code != static_cast<DWORD>(std::stoul(a[2])))
      throw TFail{"the program ended with " + std::to_string(code) + ", not " + a[2]};
  } else {
    throw TFail{"unknown command " + c};
  }
}

int TDriver::Run(const std::string& scriptPath) {
  std::ifstream in(WidePath(scriptPath).c_str());
  if (!in) {
    std::printf("FAIL 0: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  std::string line;
  int lineNo = 0, done = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> a = SplitArgs(line);
    if (a.empty() || a[0][0] == '#') continue;
    try {
      Execute(a);
      ++done;
    } catch (const TFail& f) {
      std::printf("FAIL %d: %s\n   %s\n", lineNo, f.why.c_str(), line.c_str());
      WritePng(CaptureWindow(nullptr), shots_ + "fail-" + std::to_string(lineNo) + ".png");
      if (process_) ::TerminateProcess(process_, 99);
      return 1;
    } catch (const std::exception& e) {
      std::printf("FAIL %d: bad argument (%s)\n   %s\n", lineNo, e.what(), line.c_str());
      if (process_) ::TerminateProcess(process_, 99);
      return 1;
    }
    std::fflush(stdout);
  }
  std::printf("tnxdrive: %d commands passed\n", done);
  return 0;
}

}  // namespace
}  // namespace tnx

int main() {
  const std::vector<std::string> args = tnx::CommandLineUtf8();
  std::string shots = "screenshots\\", script;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--shots" && i + 1 < args.size()) {
      shots = args[++i];
      if (!shots.empty() && shots.back() != '\\') shots += '\\';
    } else {
      script = args[i];
    }
  }
  if (script.empty()) {
    std::printf("usage: tnxdrive [--shots FOLDER] SCRIPT\n");
    return 2;
  }
  return tnx::TDriver(shots).Run(script);
}
