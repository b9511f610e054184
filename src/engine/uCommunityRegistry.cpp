// Registry keys and values of community entries, through the W calls in both views.
#include "uCommunityRegistry.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "uHandles.h"
#include "uRegTree.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// HKCR is never opened as such: its keys are looked up below the two Software\Classes keys
// (ConcreteRegPaths), so ClassesRoot never reaches these two.
HKEY HiveKey(TCommunityHive h) {
  switch (h) {
    case TCommunityHive::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case TCommunityHive::Users:
      return HKEY_USERS;
    case TCommunityHive::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case TCommunityHive::CurrentUser:
      break;
  }
  // CurrentUser leaves the switch and is answered here, which also gives the function a value on
  // every path.
  return HKEY_CURRENT_USER;
}
// These names are also the stored form: EncodeCommunityRegObject writes them and
// DecodeCommunityRegObject compares against the same literals, so a change here has to be made
// there too.
const char* HiveName(TCommunityHive h) {
  switch (h) {
    case TCommunityHive::LocalMachine:
      return "HKLM";
    case TCommunityHive::Users:
      return "HKU";
    case TCommunityHive::ClassesRoot:
      return "HKCR";
    case TCommunityHive::CurrentUser:
      break;
  }
  return "HKCU";
}

bool SameKeyText(const std::string& a, const std::string& b) { return SameTextAZ(a, b); }

// Whether key `inner` is `outer` or lies below it (same hive, components compared without case).
bool KeyAtOrBelow(TCommunityHive innerHive, const std::string& inner, TCommunityHive outerHive,
                  const std::string& outer) {
  if (innerHive != outerHive || inner.size() < outer.size()) return false;
  if (!SameKeyText(inner.substr(0, outer.size()), outer)) return false;
  // A matching prefix is not enough, it must end at a component: "Software\Apple" starts with
  // "Software\App", but the next character is 'l' and not a backslash, so it does not lie below
  // it.
  return inner.size() == outer.size() || inner[outer.size()] == '\\';
}

// The order matters to FindConcrete: a key that both views reach is recorded under the first one,
// the 64-bit view.
constexpr uint32_t kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

// The view is part of `access`: callers combine it with the rights they need. A name that cannot
// be widened counts as a key that does not open.
bool OpenKey(TCommunityHive hive, const std::string& key, REGSAM access, TRegKey& out) {
  std::wstring wkey;
  if (!TryWiden(key, wkey)) return false;
  return ::RegOpenKeyExW(HiveKey(hive), wkey.c_str(), 0, access, out.Put()) == ERROR_SUCCESS;
}

// The kernel's name of an open key ("\REGISTRY\MACHINE\SOFTWARE\Wow6432Node\..."): two views
// that reach one key give the same name.
std::wstring KernelKeyName(HKEY key) {
  using TNtQueryKey = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  // Looked up on the first call and kept. ntdll.dll is loaded in every Windows process, so its
  // handle needs no LoadLibrary and no release.
  static const auto query =
      reinterpret_cast<TNtQueryKey>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  if (!query) return std::wstring();
  constexpr int kKeyNameInformation = 3;
  std::vector<unsigned char> buf(1024);
  ULONG need = 0;
  LONG st = query(key, kKeyNameInformation, buf.data(), static_cast<ULONG>(buf.size()), &need);
  // A name too long for the first buffer is asked for once more with the size the call reported;
  // if that fails too, the caller gets an empty name.
  if (st != 0 && need > buf.size()) {
    buf.resize(need);
    st = query(key, kKeyNameInformation, buf.data(), static_cast<ULONG>(buf.size()), &need);
  }
  if (st != 0) return std::wstring();
  // The buffer starts with the length in bytes, and the characters follow without a terminator. A
  // length of 40 therefore means 20 wchar_t, copied from just behind the ULONG.
  ULONG len = 0;
  memcpy(&len, buf.data(), sizeof len);
  if (len > buf.size() - sizeof(ULONG)) return std::wstring();
  std::wstring name(len / sizeof(wchar_t), L'\0');
  memcpy(&name[0], buf.data() + sizeof(ULONG), name.size() * sizeof(wchar_t));
  return name;
}

bool ValueExists(HKEY key, const std::string& value) {
  std::wstring w;
  if (!TryWiden(value, w)) return false;
  // No type, data or size is asked for, so success means only that the value is there.
  return ::RegQueryValueExW(key, w.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

// For display, for example "HKLM\Software\App|Path (32-bit)". The 64-bit view is not marked.
std::string CommunityRegObjectName(const TCommunityRegObject& o) {
  std::string s = std::string(HiveName(o.Hive)) + "\\" + o.Key;
  if (o.HasValue) s += "|" + o.Value;
  if (o.View == KEY_WOW64_32KEY) s += " (32-bit)";
  return s;
}

// Fields are separated by NUL, because key and value names may hold the printable characters a
// separator would use: "64", "HKLM", "Software\App" and, for a value, "Path". The fourth field
// exists only when HasValue is set, which is how the decoder tells a value from a key.
std::string EncodeCommunityRegObject(const TCommunityRegObject& o) {
  std::string s = o.View == KEY_WOW64_32KEY ? "32" : o.View == KEY_WOW64_64KEY ? "64" : "0";
  s += '\0';
  s += HiveName(o.Hive);
  s += '\0';
  s += o.Key;
  if (o.HasValue) {
    s += '\0';
    s += o.Value;
  }
  return s;
}

// The reverse of EncodeCommunityRegObject. The result is built in a local object and copied out
// last, so `o` is untouched when the text is refused.
bool DecodeCommunityRegObject(const std::string& text, TCommunityRegObject& o) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t nul = text.find('\0', start);
    // The piece after the last NUL is pushed before the loop ends, so three NULs give four fields
    // and a text without one gives a single field.
    f.push_back(text.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  // An empty key is refused because it would name the hive itself, and RemoveCommunityRegObject
  // would then work on the root.
  if (f.size() < 3 || f.size() > 4 || f[2].empty()) return false;
  TCommunityRegObject r;
  if (f[0] == "32") r.View = KEY_WOW64_32KEY;
  else if (f[0] == "64") r.View = KEY_WOW64_64KEY;
  else if (f[0] != "0") return false;
  // HKCR is not accepted: objects are made from concrete paths, which have already been turned
  // into HKCU or HKLM.
  if (f[1] == "HKCU") r.Hive = TCommunityHive::CurrentUser;
  else if (f[1] == "HKLM") r.Hive = TCommunityHive::LocalMachine;
  else if (f[1] == "HKU") r.Hive = TCommunityHive::Users;
  else return false;
  r.Key = f[2];
  if (f.size() == 4) {
    if (f[3].empty()) return false;
    r.HasValue = true;
    r.Value = f[3];
  }
  o = r;
  return true;
}

// "HKCR\.foo" becomes "HKCU\Software\Classes\.foo" and "HKLM\Software\Classes\.foo", in that
// order, with any value name carried along. Other hives pass through as one path.
std::vector<TCommunityRegPath> ConcreteRegPaths(const TCommunityRegPath& path) {
  if (path.Hive != TCommunityHive::ClassesRoot) return {path};
  std::vector<TCommunityRegPath> out;
  for (TCommunityHive h : {TCommunityHive::CurrentUser, TCommunityHive::LocalMachine}) {
    TCommunityRegPath p = path;
    p.Hive = h;
    p.Key = "Software\\Classes\\" + path.Key;
    out.push_back(std::move(p));
  }
  return out;
}

// One hit in either view, or in either of the two hives behind HKCR, is enough. The key has to
// open for reading: one that this user may not read counts as absent.
bool CommunityRegKeyExists(TCommunityHive hive, const std::string& key) {
  TCommunityRegPath path;
  path.Hive = hive;
  path.Key = key;
  for (const TCommunityRegPath& p : ConcreteRegPaths(path)) {
    for (uint32_t view : kViews) {
      TRegKey k;
      if (OpenKey(p.Hive, p.Key, KEY_READ | view, k)) return true;
    }
  }
  return false;
}

namespace {

// The objects of one concrete path (HKCU, HKLM or HKU), one per distinct key of the two views.
std::vector<TCommunityRegObject> FindConcrete(const TCommunityRegPath& path) {
  std::vector<TCommunityRegObject> out;
  std::vector<std::wstring> seen;
  for (uint32_t view : kViews) {
    TRegKey k;
    if (!OpenKey(path.Hive, path.Key, KEY_READ | view, k)) continue;
    if (path.HasValue && !ValueExists(k.Get(), path.Value)) continue;
    // A key outside the redirected parts opens as the same key in both views and must be listed
    // once, or it would be removed twice. Where "HKLM\Software" is redirected, the 32-bit view has
    // a key of its own under Wow6432Node, so both are listed.
    const std::wstring identity = KernelKeyName(k.Get());
    bool same = false;
    for (const std::wstring& s : seen) same = same || (!identity.empty() && _wcsicmp(s.c_str(), identity.c_str()) == 0);
    // Without the kernel's name the views cannot be told apart: the first one stands for both.
    if (same || (identity.empty() && !out.empty())) continue;
    seen.push_back(identity);
    TCommunityRegObject o;
    o.Hive = path.Hive;
    o.Key = path.Key;
    o.HasValue = path.HasValue;
    o.Value = path.Value;
    o.View = view;
    out.push_back(std::move(o));
  }
  return out;
}

bool Kept(const TCommunityRegObject& o, const std::vector<TCommunityRegPath>& keep) {
  for (const TCommunityRegPath& k : keep) {
    if (k.HasValue) {
      // A key at or below another and of the same length is that very key, so an exclusion naming
      // a value keeps this one value and not values of the same name in subkeys.
      if (o.HasValue && KeyAtOrBelow(o.Hive, o.Key, k.Hive, k.Key) && o.Key.size() == k.Key.size() &&
          SameKeyText(o.Value, k.Value))
        return true;
    } else if (KeyAtOrBelow(o.Hive, o.Key, k.Hive, k.Key)) {
      // An exclusion without a value covers the key, everything below it and all their values.
      return true;
    }
  }
  return false;
}

// Whether something kept lies inside key `o` (the key itself aside).
bool HoldsKept(const TCommunityRegObject& o, const std::vector<TCommunityRegPath>& keep) {
  // With "Software\App" as `o`, an exclusion of "Software\App\Settings" counts, and so does one
  // for a value directly in "Software\App". The same key excluded whole is left to Kept, which
  // callers ask first.
  for (const TCommunityRegPath& k : keep)
    if (KeyAtOrBelow(k.Hive, k.Key, o.Hive, o.Key) && (k.HasValue || k.Key.size() > o.Key.size())) return true;
  return false;
}

// A key that holds something kept is not removed whole: its values and subkeys are, each as an
// object of its own, but for what is kept.
void SplitAround(const TCommunityRegObject& key, const std::vector<TCommunityRegPath>& keep, int depth,
                 std::vector<TCommunityRegObject>& out) {
  // Returning early adds nothing to `out`, so whatever lies deeper stays in the registry. The same
  // holds when the key cannot be widened or opened.
  if (depth > 64) return;
  std::wstring wkey;
  if (!TryWiden(key.Key, wkey)) return;
  TRegKey k;
  if (::RegOpenKeyExW(HiveKey(key.Hive), wkey.c_str(), 0, KEY_READ | key.View, k.Put()) != ERROR_SUCCESS) return;
  std::vector<std::string> values, subs;
  wchar_t name[16384];
  for (DWORD i = 0;; ++i) {
    // In and out: the call replaces the capacity with the length of the name, so it has to be set
    // again for each index.
    DWORD n = 16384;
    if (::RegEnumValueW(k.Get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::string v;
    // The default value has no name: a RegKey names values by name only.
    if (n && TryNarrow(name, n, v)) values.push_back(v);
  }
  for (DWORD i = 0;; ++i) {
    DWORD n = 16384;
    if (::RegEnumKeyExW(k.Get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::string sub;
    if (TryNarrow(name, n, sub)) subs.push_back(sub);
  }
  // Only the collected names are needed from here on. Closing the key now keeps the recursion from
  // holding one open handle per level.
  k.Reset();
  for (const std::string& v : values) {
    // The copy brings hive and view along, so each part is later removed from the view its key was
    // found in.
    TCommunityRegObject o = key;
    o.HasValue = true;
    o.Value = v;
    if (!Kept(o, keep)) out.push_back(std::move(o));
  }
  for (const std::string& sub : subs) {
    TCommunityRegObject o = key;
    o.Key = key.Key + "\\" + sub;
    // Take "App" with the value Last and the subkeys Cache and Settings, and Settings excluded:
    // the result is App|Last and App\Cache. Settings is skipped here, and App itself is never
    // added, so it remains as the parent.
    if (Kept(o, keep)) continue;
    if (HoldsKept(o, keep)) SplitAround(o, keep, depth + 1, out);
    else out.push_back(std::move(o));
  }
}

}  // namespace

std::vector<TCommunityRegObject> FindCommunityRegObjects(const TCommunityRegPath& path,
                                                         const std::vector<TCommunityRegPath>& keep) {
  // Exclusions get the same translation as the path. The objects compared with them carry only
  // concrete hives, so an HKCR exclusion left as it is would match none of them.
  std::vector<TCommunityRegPath> kept;
  for (const TCommunityRegPath& k : keep)
    for (TCommunityRegPath& c : ConcreteRegPaths(k)) kept.push_back(std::move(c));
  std::vector<TCommunityRegObject> out;
  for (const TCommunityRegPath& p : ConcreteRegPaths(path)) {
    for (TCommunityRegObject& o : FindConcrete(p)) {
      if (Kept(o, kept)) continue;
      // Only a key can hold something kept; a value that passed Kept goes out as it is.
      if (!o.HasValue && HoldsKept(o, kept)) SplitAround(o, kept, 0, out);
      else out.push_back(std::move(o));
    }
  }
  return out;
}

// An object that is already gone counts as removed, so repeating a removal succeeds. `why` is set
// only when false is returned.
bool RemoveCommunityRegObject(const TCommunityRegObject& o, std::string& why) {
  std::wstring wkey;
  if (!TryWiden(o.Key, wkey)) {
    why = "key name is not UTF-8";
    return false;
  }
  const REGSAM view = o.View;
  if (o.HasValue) {
    TRegKey k;
    LONG rc = ::RegOpenKeyExW(HiveKey(o.Hive), wkey.c_str(), 0, KEY_SET_VALUE | view, k.Put());
    if (rc == ERROR_FILE_NOT_FOUND) return true;
    if (rc == ERROR_SUCCESS) {
      const std::wstring wvalue = Widen(o.Value);
      rc = ::RegDeleteValueW(k.Get(), wvalue.c_str());
      // The value may have disappeared after the key was opened; that is the wanted end state as
      // well.
      if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return true;
    }
    why = SysErrorMessage(static_cast<DWORD>(rc));
    return false;
  }
  {
    // A tree with one key that may not go is left whole: checked before anything is deleted.
    std::wstring blocker;
    if (!RegTreeDeletable(HiveKey(o.Hive), wkey, view, blocker)) {
      why = "the key " + Narrow(blocker) + " cannot be deleted, nothing of the tree was";
      return false;
    }
    TRegKey k;
    LONG rc = ::RegOpenKeyExW(HiveKey(o.Hive), wkey.c_str(), 0, KEY_READ | KEY_WRITE | DELETE | view, k.Put());
    if (rc == ERROR_FILE_NOT_FOUND) return true;
    // Without a subkey name the call empties the open key of its values and subkeys but leaves the
    // key itself, which is why RegDeleteKeyExW follows below.
    if (rc == ERROR_SUCCESS) rc = ::RegDeleteTreeW(k.Get(), nullptr);
    if (rc != ERROR_SUCCESS) {
      why = SysErrorMessage(static_cast<DWORD>(rc));
      return false;
    }
  }
  // This call deletes only a key without subkeys, so the tree has to be emptied first. The view is
  // passed again, as otherwise the key of the other view could be the one deleted.
  const LONG rc = ::RegDeleteKeyExW(HiveKey(o.Hive), wkey.c_str(), view, 0);
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return true;
  why = SysErrorMessage(static_cast<DWORD>(rc));
  return false;
}

}  // namespace tnx
