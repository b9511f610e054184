// The about box and its link labels.
#include "uAbout.h"

#include <oleacc.h>

#include <shellapi.h>

#include "uAccessible.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// The links' colour: the system's hot-tracking colour, unless the colour scheme makes it too pale
// to read on the box (Wine's light scheme sets it to a light grey); the selection colour then.
TColor LinkColor() {
  // The weights add up to 10000, so the brightness comes out as a whole number from 0 (black) to
  // 255 (white).
  auto luma = [](COLORREF c) { return (2126 * GetRValue(c) + 7152 * GetGValue(c) + 722 * GetBValue(c)) / 10000; };
  const int hot = luma(::GetSysColor(COLOR_HOTLIGHT)), back = luma(::GetSysColor(COLOR_BTNFACE));
  // The two must differ by at least 96, whichever is brighter. On a face of grey 240, a link of
  // RGB 0, 102, 204 has brightness 87 and is kept (153 apart); a grey 192 is only 48 apart and
  // gives way.
  return (hot > back ? hot - back : back - hot) >= 96 ? clHotLight : clHighlight;
}

}  // namespace

TWebLink::TWebLink() = default;

void TWebLink::SetUrl(const std::string& url) {
  const std::string lower = LowerAZ(url);
  // Open hands the address to the shell, which would also run a program or open a file, so only
  // web schemes pass, and no text with a blank, quote, angle bracket or backslash.
  const bool web = (StartsWith(lower, "https://") || StartsWith(lower, "http://")) &&
                   url.find_first_of(" \"<>\\") == std::string::npos;
  // An empty url_ is the mark of "no link" that Open and AccDescribe go by. A refused address also
  // clears an earlier one, and the label then looks like plain text.
  url_ = web ? url : std::string();
  SetFontColor(url_.empty() ? clWindowText : LinkColor());
  SetAlwaysUnderlined(!url_.empty());
}

bool TWebLink::Open() {
  if (url_.empty()) return false;
  // The top-level window is passed as the owner of any message the shell shows.
  const HINSTANCE r = ::ShellExecuteW(::GetAncestor(Handle(), GA_ROOT), L"open", Widen(url_).c_str(), nullptr,
                                      nullptr, SW_SHOWNORMAL);
  // ShellExecute returns no real handle: a value above 32 means success, anything else is an error
  // code.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

bool TWebLink::AccDescribe(int part, TAccItem& item) {
  // Part 0 is the label itself; the base class describes any other.
  if (part != 0) return TLinkLabel::AccDescribe(part, item);
  item.Name = StripAccelerator(Text());
  item.Role = ROLE_SYSTEM_STATICTEXT;
  item.State = STATE_SYSTEM_READONLY;
  // Without an address, a screen reader is told of plain read-only text; the link's role, value
  // and action are filled in only below.
  if (url_.empty()) return true;
  item.Role = ROLE_SYSTEM_LINK;
  item.State = STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE | (Focused() ? STATE_SYSTEM_FOCUSED : 0);
  item.Value = url_;
  item.DefaultAction = "Jump";
  return true;
}

// False for any other part, and also when there is no address or the shell refuses it.
bool TWebLink::AccDoDefault(int part) { return part == 0 && Open(); }

TAboutLinks TAboutLinks::FromBase(const std::string& base) {
  TAboutLinks l;
  const std::string lower = LowerAZ(base);
  // An empty base fails this test as well, so base.back() below always has a character to read.
  // The links returned here are all empty, which makes the about box leave its links out.
  if (!(StartsWith(lower, "https://") || StartsWith(lower, "http://"))) return l;
  // A base with or without its final slash gives the same four addresses.
  const std::string b = base.back() == '/' ? base : base + "/";
  l.Site = b;
  l.Forum = b + "forum/";
  l.Blog = b + "blog/";
  l.Shop = b + "shop/";
  return l;
}

bool TAboutBox::Make(const std::string& programVersion, const std::string& supportVersion, const TAboutLinks& links) {
  TFormStyle st;
  st.border = TFormBorder::Dialog;
  // Without an address the links' band is left out: the button moves up and the box is shorter.
  const bool linked = !links.Site.empty();
  // With links the box is 351 high and the button sits at 308; without them, 281 and 238.
  const int band = linked ? 0 : 70;
  if (!CreateForm(nullptr, "About", 305, 351 - band, st)) return false;
  btnAboutOK.SetModalResult(mrOk);
  // A failure here does not stop the set-up below; it is only reported by the final return.
  const bool ok = Build({
      {&Logo, nullptr, 29, 14, 246, 52, "Logo"},
      {&ProgramIcon, nullptr, 20, 84, 48, 48, "ProgramIcon"},
      {&lbAboutCopyright, nullptr, 80, 88, 209, 44, "lbAboutCopyright", ""},
      {&lbAboutVersion, nullptr, 20, 150, 120, 17, "lbAboutVersion", ""},
      {&lbAboutVersionValue, nullptr, 144, 150, 145, 17, "lbAboutVersionValue", ""},
      {&lbAboutSupport, nullptr, 20, 172, 120, 17, "lbAboutSupport", ""},
      {&lbAboutSupportValue, nullptr, 144, 172, 145, 17, "lbAboutSupportValue", ""},
      {&imgGlobe, nullptr, 20, 214, 16, 16, "imgGlobe"},
      {&wlbsite, nullptr, 42, 214, 110, 17, "wlbsite", ""},
      {&wlbforum, nullptr, 164, 214, 110, 17, "wlbforum", ""},
      {&imgInfo, nullptr, 20, 242, 16, 16, "imgInfo"},
      {&wlbblog, nullptr, 42, 242, 110, 17, "wlbblog", ""},
      {&wlbshop, nullptr, 164, 242, 110, 17, "wlbshop", ""},
      {&btnAboutOK, nullptr, 115, 308 - band, 75, 25, "btnAboutOK", "OK"},
  });
  SetDefaultButton(&btnAboutOK);
  SetCancelButton(&btnAboutOK);
  lbAboutVersionValue.SetText(programVersion);
  lbAboutSupportValue.SetText(supportVersion);
  // SetUrl checks each address itself, so an empty one simply leaves its label without a link.
  wlbsite.SetUrl(links.Site);
  wlbforum.SetUrl(links.Forum);
  wlbblog.SetUrl(links.Blog);
  wlbshop.SetUrl(links.Shop);
  // Each handler keeps a copy of the pointer to its own label, a member of this box, so the box
  // must stay at the same place in memory while the handlers can run.
  for (TWebLink* l : {&wlbsite, &wlbforum, &wlbblog, &wlbshop}) l->OnClick = [l] { l->Open(); };
  // Without an address the links and their pictures stay hidden: text that opens nothing is no link.
  if (!linked)
    for (TWindow* w : std::initializer_list<TWindow*>{&wlbsite, &wlbforum, &wlbblog, &wlbshop, &imgGlobe, &imgInfo})
      w->SetVisible(false);
  for (TImageEx* i : {&Logo, &ProgramIcon, &imgInfo, &imgGlobe}) i->SetTransparent(true);
  CenterOnScreen();
  return ok;
}

}  // namespace tnx
