// Outlook through its automation interface.
#include "uMiscOutlook.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "IMisc.h"
#include "uHandles.h"
#include "uMiscCommon.h"

namespace tnx {
namespace mlib {

namespace {

const wchar_t kProgId[] = L"Outlook.Application";

bool IsOutlookFolder(int id) { return id == OL_FOLDER_DELETED || id == OL_FOLDER_JUNK; }

// One owned IDispatch reference.
using TDisp = TComPtr<IDispatch>;

// One owned VARIANT.
struct TVariant {
  VARIANT v;
  TVariant() { ::VariantInit(&v); }
  ~TVariant() { ::VariantClear(&v); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
};

// Calls a member by name: a method (with at most one argument) or a property get.
HRESULT Call(IDispatch* obj, const wchar_t* name, WORD flags, VARIANT* arg, VARIANT* result) {
  if (!obj) return E_POINTER;
  DISPID id = 0;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  HRESULT hr = obj->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS params{arg, nullptr, arg ? 1u : 0u, 0};
  return obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

bool GetDispatch(IDispatch* obj, const wchar_t* name, WORD flags, VARIANT* arg, TDisp& out) {
  TVariant r;
  if (FAILED(Call(obj, name, flags, arg, &r.v)) || r.v.vt != VT_DISPATCH || !r.v.pdispVal) return false;
  r.v.pdispVal->AddRef();
  *out.Put() = r.v.pdispVal;
  return true;
}

bool GetInt(IDispatch* obj, const wchar_t* name, int64_t& value) {
  TVariant r;
  if (FAILED(Call(obj, name, DISPATCH_PROPERTYGET, nullptr, &r.v))) return false;
  if (FAILED(::VariantChangeType(&r.v, &r.v, 0, VT_I8))) return false;
  value = r.v.llVal;
  return true;
}

bool ClassId(CLSID& clsid) { return SUCCEEDED(::CLSIDFromProgID(kProgId, &clsid)); }

// The running Outlook when there is one, else a new instance of its automation server.
bool Application(TDisp& app) {
  CLSID clsid;
  if (!ClassId(clsid)) return false;
  {
    TComPtr<IUnknown> unk;
    if (SUCCEEDED(::GetActiveObject(clsid, nullptr, unk.Put())) && unk) {
      HRESULT hr = unk->QueryInterface(IID_IDispatch, app.PutVoid());
      if (SUCCEEDED(hr) && app) return true;
    }
  }
  return SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                                      app.PutVoid())) &&
         app;
}

// Application.GetNamespace("MAPI").GetDefaultFolder(id).Items
bool FolderItems(TDisp& app, int folderId, TDisp& items) {
  if (!Application(app)) return false;
  TVariant mapi;
  mapi.v.vt = VT_BSTR;
  mapi.v.bstrVal = ::SysAllocString(L"MAPI");
  TDisp ns, folder;
  if (!GetDispatch(app.Get(), L"GetNamespace", DISPATCH_METHOD, &mapi.v, ns)) return false;
  VARIANT id;
  id.vt = VT_I4;
  id.lVal = folderId;
  if (!GetDispatch(ns.Get(), L"GetDefaultFolder", DISPATCH_METHOD, &id, folder)) return false;
  return GetDispatch(folder.Get(), L"Items", DISPATCH_PROPERTYGET, nullptr, items);
}

bool ItemAt(IDispatch* items, int64_t index, TDisp& item) {
  VARIANT i;
  i.vt = VT_I4;
  i.lVal = static_cast<LONG>(index);
  return GetDispatch(items, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, &i, item);
}

}  // namespace

bool OutlookRegistered() {
  CLSID clsid;
  if (!ClassId(clsid)) return false;
  wchar_t guid[64] = {};
  if (!::StringFromGUID2(clsid, guid, 64)) return false;
  for (const wchar_t* server : {L"LocalServer32", L"InprocServer32"}) {
    const std::wstring path = std::wstring(L"CLSID\\") + guid + L"\\" + server;
    TRegKey k;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, k.Put()) == ERROR_SUCCESS) return true;
  }
  return false;
}

bool OutlookFolderStats(int folderId, int64_t& count, int64_t& size) {
  count = size = 0;
  if (!IsOutlookFolder(folderId)) return false;
  TComInit com;
  if (!com.Ok()) return false;
  TDisp app, items;
  if (!FolderItems(app, folderId, items)) return false;
  int64_t n = 0;
  if (!GetInt(items.Get(), L"Count", n) || n < 0) return false;
  // Items are numbered from 1. An item without a size (some kinds have none) adds nothing.
  for (int64_t i = 1; i <= n; ++i) {
    TDisp item;
    int64_t s = 0;
    if (ItemAt(items.Get(), i, item) && GetInt(item.Get(), L"Size", s) && s > 0) size += s;
  }
  count = n;
  return true;
}

// Each item goes with its own Delete, from the last to the first so that the numbering of the
// remaining ones does not move. A deleted item of the deleted-items folder is gone for good; one
// of the junk folder goes to the deleted items, as Outlook itself deletes it.
bool OutlookEmpty(int folderId) {
  if (!IsOutlookFolder(folderId)) return false;
  TComInit com;
  if (!com.Ok()) return false;
  TDisp app, items;
  if (!FolderItems(app, folderId, items)) return false;
  int64_t n = 0;
  if (!GetInt(items.Get(), L"Count", n) || n < 0) return false;
  for (int64_t i = n; i >= 1; --i) {
    TDisp item;
    TVariant ignored;
    if (ItemAt(items.Get(), i, item)) Call(item.Get(), L"Delete", DISPATCH_METHOD, nullptr, &ignored.v);
  }
  TDisp again;
  int64_t left = 0;
  return FolderItems(app, folderId, again) && GetInt(again.Get(), L"Count", left) && left == 0;
}

}  // namespace mlib
}  // namespace tnx
