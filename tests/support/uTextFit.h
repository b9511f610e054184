// The clipped-text check of window tests: every text a window shows, measured in the font its
// control draws it with (word-wrapped where the control wraps), against the room the control
// gives it inside its parent and beside its neighbours.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tnx::test {

struct TTextMisfit {
  std::string control;  // the control's layout name (its text key), or its class
  std::string text;
  SIZE need;            // what the text takes
  SIZE room;            // what it has
  std::string why;      // "too narrow", "too low", "outside its parent", "covers <name>"
};

// Every visible text control below `root` (the root itself need not be shown: a page that is
// not in front is checked as it would show). Combo box entries are checked against the box's
// width, list view column captions against their columns.
std::vector<TTextMisfit> FindTextMisfits(HWND root);

// One line per misfit: "<control>: \"<text>\" needs WxH, has WxH (<why>)".
std::string DescribeMisfits(const std::vector<TTextMisfit>& misfits);

// The face name a DC gets for `font` (the font the system really chose).
std::string RealizedFace(HFONT font);
// The system holds a font family of this name.
bool FontInstalled(const std::wstring& face);

}  // namespace tnx::test
