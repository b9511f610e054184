// What a screen reader reads of a window, asked as a reader asks it (AccessibleObjectFromWindow):
// names, roles, states and default actions of an object's parts, and a walk of the whole tree.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "uUnicode.h"

namespace tnx::test {

// The object of a window's client area (the caller releases it), or null.
inline IAccessible* ClientObject(HWND hwnd) {
  IAccessible* acc = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc))))
    return nullptr;
  return acc;
}

inline VARIANT AccChild(long id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

inline std::string TakeBstr(HRESULT hr, BSTR b) {
  if (hr != S_OK || !b) return "<none>";
  const std::string s = Narrow(std::wstring(b, ::SysStringLen(b)));
  ::SysFreeString(b);
  return s;
}

inline std::string AccName(IAccessible* acc, long id) {
  BSTR b = nullptr;
  const HRESULT hr = acc->get_accName(AccChild(id), &b);
  return TakeBstr(hr, b);
}

inline std::string AccAction(IAccessible* acc, long id) {
  BSTR b = nullptr;
  const HRESULT hr = acc->get_accDefaultAction(AccChild(id), &b);
  return TakeBstr(hr, b);
}

inline long AccRole(IAccessible* acc, long id) {
  VARIANT v;
  ::VariantInit(&v);
  return acc->get_accRole(AccChild(id), &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
}

inline long AccState(IAccessible* acc, long id) {
  VARIANT v;
  ::VariantInit(&v);
  return acc->get_accState(AccChild(id), &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
}

inline long AccCount(IAccessible* acc) {
  long n = -1;
  acc->get_accChildCount(&n);
  return n;
}

// One element met on a walk.
struct TAccSeen {
  std::string Name;
  long Role;
  long State;
};

// Every element below an object, depth first, as a reader's review walks it (AccessibleChildren);
// a child window is entered through its client object, as Wine's window objects give no parts of
// their own; hidden windows and elements are left out with their parts.
inline void AccWalk(IAccessible* acc, std::vector<TAccSeen>& out, int depth = 0) {
  const long n = AccCount(acc);
  if (n <= 0 || depth > 30) return;
  std::vector<VARIANT> kids(static_cast<size_t>(n));
  long got = 0;
  if (FAILED(::AccessibleChildren(acc, 0, n, kids.data(), &got))) return;
  for (long i = 0; i < got; ++i) {
    VARIANT& k = kids[static_cast<size_t>(i)];
    if (k.vt == VT_DISPATCH && k.pdispVal) {
      IAccessible* child = nullptr;
      HWND hwnd = nullptr;
      if (SUCCEEDED(k.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child)))) {
        ::WindowFromAccessibleObject(child, &hwnd);
        child->Release();
      }
      IAccessible* client = hwnd && ::IsWindowVisible(hwnd) ? ClientObject(hwnd) : nullptr;
      if (client) {
        out.push_back({AccName(client, CHILDID_SELF), AccRole(client, CHILDID_SELF), AccState(client, CHILDID_SELF)});
        AccWalk(client, out, depth + 1);
        client->Release();
      }
    } else if (k.vt == VT_I4) {
      const long state = AccState(acc, k.lVal);
      if (!(state & STATE_SYSTEM_INVISIBLE)) out.push_back({AccName(acc, k.lVal), AccRole(acc, k.lVal), state});
    }
    ::VariantClear(&k);
  }
}

// The first element of a walk with that name and role, or null.
inline const TAccSeen* AccFind(const std::vector<TAccSeen>& seen, const std::string& name, long role) {
  for (const TAccSeen& s : seen)
    if (s.Name == name && s.Role == role) return &s;
  return nullptr;
}

}  // namespace tnx::test
