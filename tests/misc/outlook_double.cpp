// A stand-in for Outlook's automation server, for the tests of misc.dll: Application,
// NameSpace, Folder, Items and MailItem objects answering by IDispatch the calls the library
// makes. Its folders live in this DLL; the test fills and reads them through the exports below.
#include <windows.h>
#include <oleauto.h>

#include <cwchar>
#include <vector>

// {5441524E-4958-4F4C-8B00-444F55424C45}
static const CLSID CLSID_OutlookDouble = {0x5441524E, 0x4958, 0x4F4C, {0x8B, 0x00, 0x44, 0x4F, 0x55, 0x42, 0x4C, 0x45}};

namespace {

// The two folders the double knows: 3 deleted items, 23 junk; each item is its size.
std::vector<LONG> gDeleted, gJunk;
// Raised and lowered by TDispatch's constructor and destructor, so a reference the library forgets
// to release keeps it above 0. The static factory is no TDispatch and is not counted.
LONG gObjects = 0;

// Gives null for an unknown id; TNameSpace turns that into an error, so no folder object is made
// for such an id.
std::vector<LONG>* FolderOf(LONG id) {
  if (id == 3) return &gDeleted;
  if (id == 23) return &gJunk;
  return nullptr;
}

// The IDispatch part shared by all automation objects; a derived class supplies its member names
// and Call. A client walks from GetNamespace("MAPI") to GetDefaultFolder(id), Items, Item(index)
// and then Size or Delete, and each step but the last returns a new object. The objects keep only
// a folder id and an index and look into the vectors on every call, so they see later changes.
class TDispatch : public IDispatch {
 public:
  TDispatch() { ::InterlockedIncrement(&gObjects); }
  virtual ~TDispatch() { ::InterlockedDecrement(&gObjects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&ref_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG r = ::InterlockedDecrement(&ref_);
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      const wchar_t* const* known = Names();
      // A member's id is its place in Names() plus one, because 0 is DISPID_VALUE: for a mail
      // item, Size is 1 and Delete is 2. The Call methods rely on this order.
      for (int k = 0; known[k]; ++k)
        if (_wcsicmp(names[i], known[k]) == 0) ids[i] = k + 1;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    // A member without a value, such as Delete, then leaves a valid empty VARIANT behind.
    if (result) ::VariantInit(result);
    return Call(id, flags, params, result);
  }

 protected:
  virtual const wchar_t* const* Names() = 0;
  virtual HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

  static HRESULT IntArg(DISPPARAMS* p, LONG& value) {
    if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    VARIANT v;
    ::VariantInit(&v);
    // The conversion lets a client pass the number in another VARIANT type, such as a 16-bit
    // integer.
    if (FAILED(::VariantChangeType(&v, &p->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
    value = v.lVal;
    return S_OK;
  }
  // Takes over the caller's reference. It passes to the VARIANT, whose owner releases it; without
  // a result it is released here, or the object would stay alive and be counted in gObjects.
  static HRESULT Object(IDispatch* d, VARIANT* result) {
    if (!result) {
      d->Release();
      return S_OK;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = d;
    return S_OK;
  }
  static HRESULT Int(LONG value, VARIANT* result) {
    if (result) {
      result->vt = VT_I4;
      result->lVal = value;
    }
    return S_OK;
  }

 private:
  // A new object already belongs to its creator, so no AddRef follows a new.
  LONG ref_ = 1;
};

// Stands for a position in the folder, not for a fixed item: after an item is deleted, the one
// behind it moves into its place. Deleting by a rising index would therefore skip every other
// item, while going down from the last or always taking the first reaches all.
class TMailItem : public TDispatch {
 public:
  TMailItem(LONG folder, LONG index) : folder_(folder), index_(index) {}

 protected:
  const wchar_t* const* Names() override {
    static const wchar_t* const n[] = {L"Size", L"Delete", nullptr};
    return n;
  }
  HRESULT Call(DISPID id, WORD, DISPPARAMS*, VARIANT* result) override {
    std::vector<LONG>* f = FolderOf(folder_);
    // Checked on each call, since the folder may have become shorter after this object was made.
    if (!f || index_ < 1 || index_ > static_cast<LONG>(f->size())) return DISP_E_MEMBERNOTFOUND;
    // Read before the erase, because the item's size is all that moves to the deleted items.
    LONG size = (*f)[static_cast<size_t>(index_ - 1)];
    if (id == 1) return Int(size, result);
    // Delete: an item of the deleted-items folder is gone, one of another folder moves there.
    f->erase(f->begin() + (index_ - 1));
    if (folder_ != 3) gDeleted.push_back(size);
    return S_OK;
  }

 private:
  LONG folder_, index_;
};

class TItems : public TDispatch {
 public:
  explicit TItems(LONG folder) : folder_(folder) {}

 protected:
  const wchar_t* const* Names() override {
    static const wchar_t* const n[] = {L"Count", L"Item", nullptr};
    return n;
  }
  HRESULT Call(DISPID id, WORD, DISPPARAMS* params, VARIANT* result) override {
    std::vector<LONG>* f = FolderOf(folder_);
    // FolderOf cannot give null here, as TNameSpace makes folders only for known ids.
    if (id == 1) return Int(static_cast<LONG>(f->size()), result);
    LONG index = 0;
    HRESULT hr = IntArg(params, index);
    if (FAILED(hr)) return hr;
    // Indexes start at 1, as in Outlook: with four items 1 to 4 are valid, and 0 and 5 are
    // refused.
    if (index < 1 || index > static_cast<LONG>(f->size())) return DISP_E_BADINDEX;
    return Object(new TMailItem(folder_, index), result);
  }

 private:
  LONG folder_;
};

class TFolder : public TDispatch {
 public:
  explicit TFolder(LONG folder) : folder_(folder) {}

 protected:
  const wchar_t* const* Names() override {
    static const wchar_t* const n[] = {L"Items", nullptr};
    return n;
  }
  // There is only one member, so the id needs no check. The flags are ignored, so a property read
  // and a method call work alike.
  HRESULT Call(DISPID, WORD, DISPPARAMS*, VARIANT* result) override { return Object(new TItems(folder_), result); }

 private:
  LONG folder_;
};

class TNameSpace : public TDispatch {
 protected:
  const wchar_t* const* Names() override {
    static const wchar_t* const n[] = {L"GetDefaultFolder", nullptr};
    return n;
  }
  HRESULT Call(DISPID, WORD, DISPPARAMS* params, VARIANT* result) override {
    LONG id = 0;
    HRESULT hr = IntArg(params, id);
    if (FAILED(hr)) return hr;
    if (!FolderOf(id)) return DISP_E_EXCEPTION;
    return Object(new TFolder(id), result);
  }
};

class TApplication : public TDispatch {
 protected:
  const wchar_t* const* Names() override {
    static const wchar_t* const n[] = {L"GetNamespace", nullptr};
    return n;
  }
  HRESULT Call(DISPID, WORD, DISPPARAMS* params, VARIANT* result) override {
    // The name must already be a BSTR; unlike IntArg, nothing is converted here.
    if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    if (_wcsicmp(params->rgvarg[0].bstrVal, L"MAPI") != 0) return DISP_E_EXCEPTION;
    return Object(new TNameSpace, result);
  }
};

// Lives as a static object for as long as the DLL is loaded, so its reference counts are fixed
// numbers and nothing deletes it.
class TFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    TApplication* app = new TApplication;
    HRESULT hr = app->QueryInterface(riid, ppv);
    // The object starts with one reference and QueryInterface adds the caller's. Dropping the
    // first leaves the caller as sole owner, or destroys the object if the interface was refused.
    app->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TFactory gFactory;

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!IsEqualCLSID(clsid, CLSID_OutlookDouble)) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(riid, ppv);
}

// While an object lives, its code in this DLL is still needed, so unloading is refused.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

// Test controls: fill a folder with `count` items of `size` bytes; read its item count; the
// number of live objects (every object the library got must have been released).
void __stdcall OutlookDoubleFill(LONG folder, LONG count, LONG size) {
  std::vector<LONG>* f = FolderOf(folder);
  // assign replaces what the folder held, so a fill with count 0 empties it.
  if (f) f->assign(static_cast<size_t>(count), size);
}

LONG __stdcall OutlookDoubleCount(LONG folder) {
  std::vector<LONG>* f = FolderOf(folder);
  // -1 marks an unknown folder and 0 an empty one.
  return f ? static_cast<LONG>(f->size()) : -1;
}

LONG __stdcall OutlookDoubleObjects() { return gObjects; }
}
