// The scan options' folder list in its stored form (core\system\addfolders): the folders in
// list order as a "|"-delimited list, each quoted where it holds a blank, a quote or a "|".
// Pure text code: no Windows header.
#pragma once

#include <string>

#include "uDelimited.h"

namespace tnx {

// The folders of a stored text. False, with `folders` empty, for a text that does not read as
// a list: a quote that is never closed, or a closing quote followed by more than blanks before
// the next "|" (a hand edit gone wrong, which the delimited reader would split or run on).
bool ParseFolderList(const std::string& text, TStringList& folders);

// The stored text of the folders: empty for none, two double quotes for one empty entry.
std::string FolderListText(const TStringList& folders);

// A folder as the list holds it: the path with exactly one trailing backslash.
std::string FolderListEntry(const std::string& folder);

// The index of `folder` in `folders`, compared as Windows compares paths (A to Z without regard
// to case, one trailing backslash or none), or -1.
int FindFolder(const TStringList& folders, const std::string& folder);

}  // namespace tnx
