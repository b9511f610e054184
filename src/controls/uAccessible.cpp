// The IAccessible object of our own controls: a thin COM object over IAccessibleParts, with the
// system's standard client object behind it for what the control does not say itself.
#include "uAccessible.h"

#include <oleacc.h>

#include "uUnicode.h"

namespace tnx {

namespace {

BSTR ToBstr(const std::string& s) {
  const std::wstring w = Widen(s);
  return ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

bool ChildId(const VARIANT& v, long& id) {
  if (v.vt != VT_I4) return false;
  id = v.lVal;
  return true;
}

// COM for the window thread, joined at the first question of a reader and kept for the thread's
// life: LresultFromObject marshals through it (starting COM costs a window thread nothing until a
// reader asks).
void JoinCom() {
  static thread_local HRESULT joined = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)joined;
}

}  // namespace

class TAccessibleObject final : public IAccessible {
 public:
  TAccessibleObject(HWND hwnd, IAccessibleParts* parts) : hwnd_(hwnd), parts_(parts) {
    ::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&std_));
  }
  void Disconnect() {
    parts_ = nullptr;
    if (std_) std_->Release();
    std_ = nullptr;
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG r = ::InterlockedDecrement(&refs_);
    if (r == 0) {
      Disconnect();
      delete this;
    }
    return r;
  }

  // IDispatch: readers use the IAccessible calls; no type information.
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    return std_ ? std_->get_accParent(out) : S_FALSE;
  }
  STDMETHODIMP get_accChildCount(long* out) override {
    if (!out) return E_POINTER;
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    *out = parts_->AccPartCount();
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccItem item;
    HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    if (!item.Window) return S_FALSE;  // a simple element: asked through its id
    return ::AccessibleObjectFromWindow(item.Window, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    if (item.Name.empty()) return IsSelf(child) && std_ ? std_->get_accName(child, out) : S_FALSE;
    *out = ToBstr(item.Name);
    return S_OK;
  }
  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    if (item.Value.empty()) return S_FALSE;
    *out = ToBstr(item.Value);
    return S_OK;
  }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    return hr == S_OK ? S_FALSE : hr;
  }
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    if (item.Role == 0) {
      if (IsSelf(child) && std_) return std_->get_accRole(child, out);
      item.Role = ROLE_SYSTEM_CLIENT;
    }
    out->vt = VT_I4;
    out->lVal = item.Role;
    return S_OK;
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    long state = item.State;
    if (IsSelf(child) && std_) {
      VARIANT s;
      ::VariantInit(&s);
      if (std_->get_accState(child, &s) == S_OK && s.vt == VT_I4) state |= s.lVal;
    }
    out->vt = VT_I4;
    out->lVal = state;
    return S_OK;
  }
  STDMETHODIMP get_accHelp(VARIANT, BSTR* out) override {
    if (out) *out = nullptr;
    return parts_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return parts_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    return IsSelf(child) && std_ ? std_->get_accKeyboardShortcut(child, out) : S_FALSE;
  }
  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    const int part = parts_->AccFocusPart();
    if (part < 0) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = part;
    return S_OK;
  }
  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    const int part = parts_->AccFocusPart();
    if (part <= 0) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = part;
    return S_OK;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    if (item.DefaultAction.empty()) return S_FALSE;
    *out = ToBstr(item.DefaultAction);
    return S_OK;
  }
  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child) && (flags & SELFLAG_TAKEFOCUS)) {
      ::SetFocus(hwnd_);
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  STDMETHODIMP accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    RECT r = item.Screen;
    if (IsSelf(child)) {
      ::GetClientRect(hwnd_, &r);
      ::MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else if (item.Window) {
      ::GetWindowRect(item.Window, &r);
    }
    *x = r.left;
    *y = r.top;
    *w = r.right - r.left;
    *h = r.bottom - r.top;
    return S_OK;
  }
  STDMETHODIMP accNavigate(long dir, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    long id = 0;
    if (!ChildId(start, id)) return E_INVALIDARG;
    const long count = parts_->AccPartCount();
    long to = -1;
    switch (dir) {
      case NAVDIR_FIRSTCHILD: to = id == 0 && count > 0 ? 1 : -1; break;
      case NAVDIR_LASTCHILD: to = id == 0 && count > 0 ? count : -1; break;
      case NAVDIR_NEXT: case NAVDIR_DOWN: to = id > 0 && id < count ? id + 1 : -1; break;
      case NAVDIR_PREVIOUS: case NAVDIR_UP: to = id > 1 ? id - 1 : -1; break;
      default: break;
    }
    if (id == 0 && to < 0 && std_) return std_->accNavigate(dir, start, out);
    if (to < 0) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = to;
    return S_OK;
  }
  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    const int part = parts_->AccPartAt(POINT{x, y});
    if (part < 0) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = part;
    return S_OK;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    TAccItem item;
    const HRESULT hr = Describe(child, item);
    if (hr != S_OK) return hr;
    return parts_->AccDoDefault(child.lVal) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~TAccessibleObject() = default;
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  HRESULT Describe(const VARIANT& child, TAccItem& item) {
    if (!parts_) return CO_E_OBJNOTCONNECTED;
    long id = 0;
    if (!ChildId(child, id) || id < 0) return E_INVALIDARG;
    if (id > 0 && id > parts_->AccPartCount()) return E_INVALIDARG;
    return parts_->AccDescribe(static_cast<int>(id), item) ? S_OK : E_INVALIDARG;
  }

  LONG refs_ = 1;  // the holder's
  HWND hwnd_;
  IAccessibleParts* parts_;
  IAccessible* std_ = nullptr;
};

LRESULT AccAnswer(TAccessibleObject*& holder, HWND hwnd, IAccessibleParts* parts, WPARAM wp, LPARAM lp) {
  if (static_cast<LONG>(lp) != OBJID_CLIENT) return 0;
  JoinCom();
  if (!holder) holder = new TAccessibleObject(hwnd, parts);
  return ::LresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(holder));
}

void AccDisconnect(TAccessibleObject*& holder) {
  if (!holder) return;
  holder->Disconnect();
  holder->Release();
  holder = nullptr;
}

void AccNotify(DWORD event, HWND hwnd, int part) {
  if (hwnd) ::NotifyWinEvent(event, hwnd, OBJID_CLIENT, part);
}

std::string StripAccelerator(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace tnx
