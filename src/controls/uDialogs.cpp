// The save-file, folder and message dialogs.
#include "uDialogs.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "uUnicode.h"

namespace tnx {

namespace {

// The common dialogs' library is mapped at the first save dialog, not at every start of the
// programs, where it costs the window a good part of its start; always from the system folder.
using TGetSaveFileName = BOOL(WINAPI*)(OPENFILENAMEW*);

TGetSaveFileName GetSaveFileNameEntry() {
  static const TGetSaveFileName entry = [] {
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TGetSaveFileName{};
    HMODULE dll = ::LoadLibraryW((std::wstring(system, n) + L"\\comdlg32.dll").c_str());
    return dll ? reinterpret_cast<TGetSaveFileName>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetSaveFileNameW")))
               : TGetSaveFileName{};
  }();
  return entry;
}

}  // namespace

bool SaveFileDialog(HWND owner, const TSaveDialogOptions& options, std::string& path) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = Widen(options.fileName);
  if (name.size() < file.size()) std::copy(name.begin(), name.end(), file.begin());
  // The filter's "|" separators become the NULs the dialog wants, with a double NUL at the end.
  std::wstring filter = Widen(options.filter);
  if (!filter.empty()) {
    for (wchar_t& c : filter)
      if (c == L'|') c = L'\0';
    filter.push_back(L'\0');
    filter.push_back(L'\0');
  }
  const std::wstring title = Widen(options.title), folder = WidePath(options.initialFolder),
                     ext = Widen(options.defaultExt);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  const TGetSaveFileName getSaveFileName = GetSaveFileNameEntry();
  if (!getSaveFileName || !getSaveFileName(&ofn)) return false;
  std::string out;
  if (!TryNarrow(file.data(), wcslen(file.data()), out)) return false;
  path = out;
  return true;
}

bool BrowseForFolder(HWND owner, const std::string& title, std::string& folder) {
  // The new-style browser needs OLE on this thread; a thread that has it keeps it.
  const HRESULT init = ::OleInitialize(nullptr);
  bool ok = false;
  PIDLIST_ABSOLUTE root = nullptr;
  ::SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);
  const std::wstring wtitle = Widen(title);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.pidlRoot = root;
  bi.lpszTitle = wtitle.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  if (PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&bi)) {
    std::vector<wchar_t> buf(32768, L'\0');
    if (::SHGetPathFromIDListEx(chosen, buf.data(), static_cast<DWORD>(buf.size()), GPFIDL_DEFAULT)) {
      std::string out;
      if (TryNarrow(buf.data(), wcslen(buf.data()), out) && !out.empty()) {
        if (out.size() > 3 && out.back() == '\\') out.pop_back();
        folder = out;
        ok = true;
      }
    }
    ::CoTaskMemFree(chosen);
  }
  if (root) ::CoTaskMemFree(root);
  if (SUCCEEDED(init)) ::OleUninitialize();
  return ok;
}

int MessageBoxUtf8(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
  return ::MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

}  // namespace tnx
