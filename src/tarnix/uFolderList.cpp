// The stored folder list: strict reading, writing, entries and look-up.
#include "uFolderList.h"

#include "uStrUtils.h"

namespace tnx {

namespace {

bool IsBlank(unsigned char c) { return c >= 1 && c <= ' '; }

// The quoting of the text is whole: every quoted field is closed and followed by a separator,
// blanks or the end.
bool QuotesClosed(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    if (text[i] == LIST_QUOTE) {
      ++i;
      for (;;) {
        if (i >= n) return false;
        if (text[i] == LIST_QUOTE) {
          if (i + 1 < n && text[i + 1] == LIST_QUOTE) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
      if (i < n && text[i] != LIST_SEP_FOLDERS) return false;
    } else {
      while (i < n && text[i] != LIST_SEP_FOLDERS) ++i;
    }
    if (i < n) ++i;  // the separator
  }
  return true;
}

}  // namespace

bool ParseFolderList(const std::string& text, TStringList& folders) {
  folders.clear();
  if (text.find('\0') != std::string::npos || !QuotesClosed(text)) return false;
  folders = ParseDelimited(text, LIST_SEP_FOLDERS);
  return true;
}

std::string FolderListText(const TStringList& folders) {
  if (folders.empty()) return std::string();
  return JoinDelimited(folders, LIST_SEP_FOLDERS);
}

std::string FolderListEntry(const std::string& folder) {
  std::string f = folder;
  while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f + "\\";
}

int FindFolder(const TStringList& folders, const std::string& folder) {
  const std::string want = FolderListEntry(folder);
  for (size_t i = 0; i < folders.size(); ++i)
    if (SameTextAZ(FolderListEntry(folders[i]), want)) return static_cast<int>(i);
  return -1;
}

}  // namespace tnx
