// File work of misc.dll.
#include "uMiscFiles.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "uHandles.h"
#include "uMiscCommon.h"
#include "uStrUtils.h"

namespace tnx {
namespace mlib {

namespace {

bool IsDots(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

uint64_t EntrySize(const WIN32_FIND_DATAA& fd) {
  return (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

// Walks a tree depth-first with an explicit list of pending folders: the depth of a tree never
// costs stack, and links are never put on the list.
void AddTreeSize(const std::string& root, int64_t& size, int64_t& count) {
  std::vector<std::string> pending{IncludeTrailingBackslash(root)};
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    WIN32_FIND_DATAA fd;
    TFindHandle h(::FindFirstFileA((dir + "*").c_str(), &fd));
    if (!h) continue;
    do {
      if (IsDots(fd.cFileName)) continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(dir + fd.cFileName + "\\");
      } else {
        size += static_cast<int64_t>(EntrySize(fd));
        ++count;
      }
    } while (::FindNextFileA(h.Get(), &fd));
  }
}

// A link to a folder: RemoveDirectory removes the link on Windows. Under Wine a Unix symlink to a
// folder cannot be removed through Win32 at all (RemoveDirectory looks at the target and fails
// with 145, DeleteFile fails with 5); it then stays, and so does its parent.
bool RemoveLink(const std::string& path) {
  if (::RemoveDirectoryA(path.c_str())) return true;
  return ::DeleteFileA(path.c_str()) != FALSE;
}

bool RemovePlainFile(const std::string& path, DWORD attr) {
  if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  if (::DeleteFileA(path.c_str())) return true;
  DWORD err = ::GetLastError();
  if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), attr);
  ::SetLastError(err);
  return false;
}

// Removes what lies below `dir` (with its backslash), then `dir` itself.
bool RemoveTreeBelow(const std::string& dir, int depth) {
  if (depth > 512) return false;
  {
    WIN32_FIND_DATAA fd;
    TFindHandle h(::FindFirstFileA((dir + "*").c_str(), &fd));
    if (h) {
      do {
        if (IsDots(fd.cFileName)) continue;
        std::string path = dir + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveLink(path);
          else
            RemovePlainFile(path, fd.dwFileAttributes);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTreeBelow(path + "\\", depth + 1);
        } else {
          RemovePlainFile(path, fd.dwFileAttributes);
        }
      } while (::FindNextFileA(h.Get(), &fd));
    }
  }
  std::string self = ExcludeTrailingBackslash(dir);
  DWORD attr = ::GetFileAttributesA(self.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesA(self.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  return ::RemoveDirectoryA(self.c_str()) != FALSE;
}

}  // namespace

bool TreeSize(const std::string& folder, int64_t& size, int64_t& fileCount) {
  size = fileCount = 0;
  if (folder.empty()) return false;
  DWORD attr = PathAttributes(folder);
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (IsLinkAttr(attr)) return true;  // the folder is a link: nothing of it is ours to count
  AddTreeSize(folder, size, fileCount);
  return true;
}

bool DeleteOneFile(const std::string& path) {
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
  std::string p = path.size() > 3 ? ExcludeTrailingBackslash(path) : path;
  DWORD attr = ::GetFileAttributesA(p.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  if (attr & FILE_ATTRIBUTE_DIRECTORY) return IsLinkAttr(attr) && RemoveLink(p);
  return RemovePlainFile(p, attr);
}

bool RecycleOne(const std::string& path) {
  std::string p = path.size() > 3 ? ExcludeTrailingBackslash(path) : path;
  if (!IsPlainFullPath(p) || p.size() <= 3 || !PathExists(p)) return false;
  // pFrom is a list ending in two NULs.
  std::vector<char> from(p.begin(), p.end());
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
  int r = ::SHFileOperationA(&op);
  return r == 0 && !op.fAnyOperationsAborted && !PathExists(p);
}

bool DeleteTree(const std::string& folder) {
  if (folder.empty() || folder.find_first_of("*?") != std::string::npos) return false;
  std::string self = folder.size() > 3 ? ExcludeTrailingBackslash(folder) : folder;
  if (self.size() <= 3) return false;  // never a drive root
  DWORD attr = ::GetFileAttributesA(self.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (IsLinkAttr(attr)) return RemoveLink(self);
  RemoveTreeBelow(self + "\\", 0);
  return !PathExists(self);
}

bool FileVersionText(const std::string& file, std::string& text) {
  DWORD dummy = 0;
  DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &dummy);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(file.c_str(), 0, size, data.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof *info)
    return false;
  text = StrFormat("%u.%u.%u.%u", static_cast<unsigned>(HIWORD(info->dwFileVersionMS)),
                   static_cast<unsigned>(LOWORD(info->dwFileVersionMS)),
                   static_cast<unsigned>(HIWORD(info->dwFileVersionLS)),
                   static_cast<unsigned>(LOWORD(info->dwFileVersionLS)));
  return true;
}

bool SizeText(int64_t bytes, std::string& text) {
  char buf[64] = {};
  if (!::StrFormatByteSize64A(bytes, buf, sizeof buf)) return false;
  text = buf;
  return true;
}

}  // namespace mlib
}  // namespace tnx
