// The clipped-text check: measuring each control's text the way the control draws it.
#include "uTextFit.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "LabelEx.h"
#include "uLinkLabel.h"
#include "uListView.h"
#include "uStdControls.h"
#include "uUnicode.h"

namespace tnx::test {

namespace {

// What one control shows: the rectangle its text takes (parent client coordinates) and whether
// that text has the room.
struct TShown {
  HWND hwnd = nullptr;
  // Null for a window that is no TWindow; such a one is only kept as a possible neighbour.
  TWindow* window = nullptr;
  RECT bounds{};     // the control's own rectangle
  RECT occupied{};   // where its text really is (for a check box: its glyph and text)
  // Stays false for an empty text and for group boxes, combo boxes and lists: they start no
  // neighbour check but can still be the one that is covered.
  bool text = false;  // a text control (checked for room and neighbours)
};

// DT_CALCRECT makes DrawTextW compute the rectangle without drawing. `width` matters only with
// DT_WORDBREAK, where lines break at it and the height grows. Without DT_NOPREFIX in `flags`, an
// "&" counts as a mnemonic mark and takes no width.
SIZE Measure(HFONT font, const std::wstring& text, UINT flags, int width) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, width > 0 ? width : 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// For texts drawn with their "&" as a plain character.
SIZE LineSize(HFONT font, const std::wstring& text) { return Measure(font, text, DT_SINGLELINE | DT_NOPREFIX, 0); }

// May return null when neither the control nor WM_GETFONT names a font; Measure then takes the
// default GUI font.
HFONT FontOf(HWND h, TWindow* w) {
  HFONT f = w ? w->Font() : nullptr;
  if (!f) f = reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0));
  return f;
}

RECT BoundsIn(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Walks from the control up to `root`, which is itself not asked. IsWindowVisible would not do
// here, as it also looks at the root and the windows above it.
bool ShownUpTo(HWND h, HWND root) {
  for (HWND p = h; p && p != root; p = ::GetParent(p)) {
    // A control its parent draws keeps its window hidden: it shows as the control says.
    const TWindow* w = TWindow::FromHandle(p);
    if (w ? !w->Visible() : !(::GetWindowLongW(p, GWL_STYLE) & WS_VISIBLE)) return false;
  }
  return true;
}

std::string NameOf(HWND h, TWindow* w) {
  if (w && !w->Name().empty()) return w->Name();
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  return "<" + Narrow(cls) + ">";
}

// The room a child has inside its parent: the client area, less the frame of a group box.
RECT ParentRoom(HWND child) {
  HWND p = ::GetParent(child);
  RECT r{};
  ::GetClientRect(p, &r);
  // A group box with a client area of 200 by 100 leaves its children 2 to 198 across and 2 to 98
  // down.
  if (dynamic_cast<TGroupBoxBase*>(TWindow::FromHandle(p))) ::InflateRect(&r, -2, -2);
  return r;
}

// Being called at all is the answer: a font of the name exists. The 0 ends the enumeration at the
// first one.
int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lp) {
  *reinterpret_cast<bool*>(lp) = true;
  return 0;
}

BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

void Add(std::vector<TTextMisfit>& out, const std::string& name, const std::string& text, SIZE need, SIZE room,
         const std::string& why) {
  out.push_back(TTextMisfit{name, text, need, room, why});
}

}  // namespace

// A font handle only records the face asked for; the substitute the system may have picked shows
// once the font is selected into a DC.
std::string RealizedFace(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return Narrow(face);
}

bool FontInstalled(const std::wstring& face) {
  LOGFONTW lf{};
  // DEFAULT_CHARSET with a face name finds the family in whatever character sets it has.
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(dc, &lf, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, dc);
  return found;
}

// Works in two passes. The first measures each shown control by the rule of its class, reports
// what lacks room and notes where its text lies. The second compares siblings, which needs all of
// them collected first. One control can give several misfits.
std::vector<TTextMisfit> FindTextMisfits(HWND root) {
  std::vector<HWND> all;
  ::EnumChildWindows(root, CollectChild, reinterpret_cast<LPARAM>(&all));
  std::vector<TTextMisfit> out;
  // Grouped by parent because the rectangles are in the parent's client coordinates and compare
  // only between siblings.
  std::map<HWND, std::vector<TShown>> byParent;
  for (HWND h : all) {
    if (!ShownUpTo(h, root)) continue;
    TWindow* w = TWindow::FromHandle(h);
    TShown s;
    s.hwnd = h;
    s.window = w;
    s.bounds = BoundsIn(h);
    s.occupied = s.bounds;
    const std::string name = NameOf(h, w);
    const std::string utf8 = w ? w->Text() : std::string();
    const std::wstring text = Widen(utf8);
    const HFONT font = FontOf(h, w);
    const int bw = s.bounds.right - s.bounds.left, bh = s.bounds.bottom - s.bounds.top;
    // The first cast that succeeds decides the rule, so a class derived from another one in this
    // chain has to be tested before its base.
    if (auto* cb = dynamic_cast<TCheckBoxEx*>(w)) {
      if (!text.empty()) {
        // The box sizes itself to its text: it needs the glyph, the text and its focus frame.
        const SIZE t = Measure(font, text, DT_SINGLELINE, 0);
        // A glyph of 13 and a text of 60 need 13 + 2 + 60 + 2 = 77. No misfit is added here: a box
        // that needs too much shows up below, as outside its parent or covering a neighbour.
        const int needW = cb->GlyphSize() + 2 + t.cx + 2;
        const int needH = std::max<int>(cb->GlyphSize(), t.cy);
        s.occupied = RECT{s.bounds.left, s.bounds.top, s.bounds.left + needW, s.bounds.top + std::max(needH, bh)};
        s.text = true;
      }
    } else if (auto* link = dynamic_cast<TLinkLabel*>(w)) {
      if (!text.empty()) {
        const SIZE t = LineSize(link->DrawFont(), text);
        // The text needs 4 pixels beyond its own width: 100 wide, it is reported in a link of 102.
        if (t.cx + 4 > bw || t.cy > bh) Add(out, name, utf8, SIZE{t.cx + 4, t.cy}, SIZE{bw, bh}, "too small");
        // Only the part the text takes counts against neighbours, never more than the control's
        // width.
        s.occupied.right = s.occupied.left + std::min(bw, static_cast<int>(t.cx + 4));
        s.text = true;
      }
    } else if (auto* rule = dynamic_cast<TLabelEx*>(w)) {
      if (!text.empty()) {
        const SIZE t = LineSize(font, text);
        const int needW = t.cx + (rule->ShowLine() ? 12 : 0);
        if (needW > bw || t.cy > bh) Add(out, name, utf8, SIZE{needW, t.cy}, SIZE{bw, bh}, "too small");
        s.text = true;
      }
    } else if (auto* group = dynamic_cast<TGroupBoxBase*>(w)) {
      if (!text.empty()) {
        // The caption is measured with a blank on each side, then given 8 pixels at both ends: 84
        // measured needs a box 100 wide. Its height is held against the caption strip, not the
        // whole box.
        const SIZE t = LineSize(font, L" " + text + L" ");
        if (8 + t.cx + 8 > bw || t.cy > group->CaptionHeight())
          Add(out, name, utf8, SIZE{16 + t.cx, t.cy}, SIZE{bw, group->CaptionHeight()}, "caption too small");
      }
    } else if (auto* ib = dynamic_cast<TImageButton*>(w)) {
      if (!text.empty() && ib->CaptionShown()) {
        const SIZE t = Measure(font, text, DT_SINGLELINE, 0);
        // The text starts at 40 beside an image and at 6 without one, so a text of 50 needs 94 or
        // 60 with the 4 pixels behind it.
        const int left = ib->CurrentImage() >= 0 ? 4 + 32 + 4 : 6;
        if (left + t.cx + 4 > bw) Add(out, name, utf8, SIZE{left + t.cx + 4, t.cy}, SIZE{bw, bh}, "too narrow");
        s.text = true;
      }
    } else if (dynamic_cast<TButton*>(w)) {
      if (!text.empty()) {
        // The push button's frame and its focus rectangle take about 5 pixels on each side.
        const SIZE t = Measure(font, text, DT_SINGLELINE, 0);
        if (t.cx + 10 > bw || t.cy + 4 > bh) Add(out, name, utf8, SIZE{t.cx + 10, t.cy + 4}, SIZE{bw, bh}, "too small");
        s.text = true;
      }
    } else if (dynamic_cast<TLabel*>(w)) {
      if (!text.empty()) {
        const LONG style = ::GetWindowLongW(h, GWL_STYLE);
        // These three static styles break lines at words; the others are measured as a single
        // line.
        const bool wraps = (style & SS_TYPEMASK) == SS_LEFT || (style & SS_TYPEMASK) == SS_CENTER ||
                           (style & SS_TYPEMASK) == SS_RIGHT;
        // Even when wrapped, the result can be wider than `bw`: DrawTextW widens the rectangle for
        // a single word that is too long.
        const SIZE t = Measure(font, text, wraps ? DT_WORDBREAK : DT_SINGLELINE, bw);
        if (t.cx > bw || t.cy > bh) Add(out, name, utf8, t, SIZE{bw, bh}, wraps ? "does not fit, wrapped" : "too small");
        const int w2 = std::min<int>(bw, t.cx), h2 = std::min<int>(bh, t.cy);
        const int type = style & SS_TYPEMASK;
        // The text's place follows the alignment: centred, 40 wide in a label of 100 that starts
        // at 10, it starts at 10 + 60 / 2 = 40. A wide label with a short text thus covers no
        // neighbour with its blank part.
        const int x = type == SS_RIGHT ? s.bounds.right - w2 : type == SS_CENTER ? s.bounds.left + (bw - w2) / 2 : s.bounds.left;
        s.occupied = RECT{x, s.bounds.top, x + w2, s.bounds.top + h2};
        s.text = true;
      }
    } else if (auto* combo = dynamic_cast<TComboBox*>(w)) {
      RECT cr;
      ::GetClientRect(h, &cr);
      // The drop-down button is as wide as a vertical scroll bar: a client width of 150 and a bar
      // of 17 leave 127 for an entry.
      const int room = cr.right - ::GetSystemMetrics(SM_CXVSCROLL) - 6;
      for (int i = 0; i < combo->Count(); ++i) {
        const std::string item = combo->Item(i);
        const SIZE t = LineSize(font, Widen(item));
        if (t.cx > room) Add(out, name + "[" + std::to_string(i) + "]", item, t, SIZE{room, t.cy}, "entry too wide");
      }
      // The box's own height is its closed part; the drop-down list below is no neighbour.
      ::SendMessageW(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&cr));
      RECT closed = s.bounds;
      // Item -1 asks for the height of the selection field; 16 there gives a closed box of 22.
      closed.bottom = closed.top + static_cast<LONG>(::SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
      s.bounds = s.occupied = closed;
    } else if (auto* lv = dynamic_cast<TListView*>(w)) {
      HWND header = reinterpret_cast<HWND>(::SendMessageW(h, LVM_GETHEADER, 0, 0));
      // The captions are drawn by the header, a window of its own that may have another font than
      // the list.
      const HFONT hf = header ? reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0)) : font;
      for (int c = 0; c < lv->ColumnCount(); ++c) {
        wchar_t buf[256] = {};
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = buf;
        col.cchTextMax = 256;
        ::SendMessageW(h, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        const SIZE t = LineSize(hf ? hf : font, buf);
        // A caption of 70 needs a column of 82.
        if (t.cx + 12 > col.cx)
          Add(out, name + "[" + std::to_string(c) + "]", Narrow(buf), SIZE{t.cx + 12, t.cy}, SIZE{col.cx, t.cy},
              "column too narrow");
      }
    }
    // Whatever shows lies inside its parent (a scroll box's area is as tall as its range).
    const RECT room = ParentRoom(h);
    const RECT& o = s.occupied;
    // It is the occupied part that must lie inside, so a label may reach out of its parent as long
    // as its text does not. Edits, lists and the like have no `text` mark but are held to the same
    // rule. Need and room here are plain sizes: a control that is merely shifted out can be
    // reported with a need smaller than its room.
    if (w && (o.left < room.left || o.top < room.top || o.right > room.right || o.bottom > room.bottom) &&
        (s.text || dynamic_cast<TEdit*>(w) || dynamic_cast<TComboBox*>(w) || dynamic_cast<TListBox*>(w) ||
         dynamic_cast<TListView*>(w) || dynamic_cast<TSpinEdit*>(w)))
      Add(out, name, utf8, SIZE{o.right - o.left, o.bottom - o.top}, SIZE{room.right - room.left, room.bottom - room.top},
          "outside its parent");
    // Windows that are no TWindow are kept as well, so that a text running into one is found.
    byParent[::GetParent(h)].push_back(s);
  }
  // A text that runs into a neighbour is covered by it, or covers it.
  for (const auto& entry : byParent) {
    const std::vector<TShown>& kids = entry.second;
    for (size_t i = 0; i < kids.size(); ++i) {
      // Two texts that overlap are reported twice, once from each side; a text over a control
      // without the mark is reported once, from the text's side.
      if (!kids[i].text) continue;
      for (size_t j = 0; j < kids.size(); ++j) {
        if (i == j) continue;
        RECT x;
        // Rectangles that only touch do not intersect: one ending at 60 and one starting at 60
        // pass.
        if (!::IntersectRect(&x, &kids[i].occupied, &kids[j].occupied)) continue;
        const RECT& o = kids[i].occupied;
        // The room reported here is the size of the overlap, not space the text has.
        Add(out, NameOf(kids[i].hwnd, kids[i].window), kids[i].window ? kids[i].window->Text() : std::string(),
            SIZE{o.right - o.left, o.bottom - o.top}, SIZE{x.right - x.left, x.bottom - x.top},
            "covers " + NameOf(kids[j].hwnd, kids[j].window));
      }
    }
  }
  return out;
}

// Gives an empty string when there are no misfits.
std::string DescribeMisfits(const std::vector<TTextMisfit>& misfits) {
  std::string s;
  for (const TTextMisfit& m : misfits)
    s += m.control + ": \"" + m.text + "\" needs " + std::to_string(m.need.cx) + "x" + std::to_string(m.need.cy) +
         ", has " + std::to_string(m.room.cx) + "x" + std::to_string(m.room.cy) + " (" + m.why + ")\n";
  return s;
}

}  // namespace tnx::test
