// The XML file layer over MSXML: element paths, values as element text, attributes, load and save.
// Texts cross the DOM as UTF-16 and the layer as UTF-8; the file's bytes are read and written by
// the program itself (a stream in between), so the file is replaced in one step, never truncated.
#include "XMLFile.h"

#include <msxml2.h>
#include <objidl.h>
#include <oleauto.h>

#include <cstring>

#include "uComPtr.h"
#include "uFileIO.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// mingw's __uuidof of the DOM interfaces does not link: the IIDs are spelled out here.
const IID kIID_IXMLDOMDocument = {0x2933BF81, 0x7B36, 0x11d2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIID_IXMLDOMElement = {0x2933BF86, 0x7B36, 0x11d2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Newest DOM first; 3.0 is on every system this program runs on.
const wchar_t* const kDocumentProgIds[] = {L"Msxml2.DOMDocument.6.0", L"Msxml2.DOMDocument.3.0"};

const char kDeclaration[] = "version=\"1.0\" encoding=\"UTF-8\"";

// Owns one VARIANT from VariantInit to VariantClear. Copying is off because two owners would free
// the same string.
class TVariant {
 public:
  TVariant() { ::VariantInit(&v_); }
  explicit TVariant(const std::string& s) {
    ::VariantInit(&v_);
    TBstr b(s);
    // VariantClear frees the string, so the variant gets a BSTR of its own instead of the one b
    // holds. The length is passed along, so a zero character inside the text does not cut it
    // short.
    v_.vt = VT_BSTR;
    v_.bstrVal = ::SysAllocStringLen(b.Get(), ::SysStringLen(b.Get()));
  }
  ~TVariant() { ::VariantClear(&v_); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  VARIANT& Get() { return v_; }

 private:
  VARIANT v_;
};

// The length comes from the BSTR itself, not from a search for a terminator; a null BSTR is read
// as the empty string, as COM treats it.
std::string FromBstr(BSTR b) { return b ? Narrow(b, ::SysStringLen(b)) : std::string(); }

// A stream over memory, which the DOM reads a document from and writes one into.
TComPtr<IStream> MemoryStream(const std::string& bytes) {
  TComPtr<IStream> stream;
  // CreateStreamOnHGlobal needs a movable block. An empty document still asks for one byte, since
  // a movable block of size zero would have no memory behind it.
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!mem) return stream;
  if (!bytes.empty()) {
    void* p = ::GlobalLock(mem);
    memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(mem);
  }
  // TRUE gives the block to the stream, which frees it on its last release; after a failure it
  // still belongs to this function.
  if (FAILED(::CreateStreamOnHGlobal(mem, TRUE, stream.Put()))) {
    ::GlobalFree(mem);
    return stream;
  }
  // The stream starts with the size of the block, which may have been rounded up or be the one
  // byte for empty input. Cutting it to the real length keeps the parser from reading stray bytes
  // after the text.
  ULARGE_INTEGER size;
  size.QuadPart = bytes.size();
  stream->SetSize(size);
  return stream;
}

// Copies out what was written to a MemoryStream. The length comes from Stat, because the block
// behind the stream can be larger than its content. The block stays the stream's and is not freed
// here.
bool StreamBytes(IStream* stream, std::string& bytes) {
  STATSTG st{};
  HGLOBAL mem = nullptr;
  if (FAILED(stream->Stat(&st, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromStream(stream, &mem)) || !mem) return false;
  const size_t n = static_cast<size_t>(st.cbSize.QuadPart);
  const void* p = ::GlobalLock(mem);
  if (!p && n) return false;
  bytes.assign(static_cast<const char*>(p), n);
  ::GlobalUnlock(mem);
  return true;
}

// A variant that lends a stream to the DOM (the variant takes its own reference).
class TStreamVariant {
 public:
  explicit TStreamVariant(IStream* s) {
    ::VariantInit(&v_);
    v_.vt = VT_UNKNOWN;
    v_.punkVal = s;
    // Pairs with the Release that VariantClear makes for VT_UNKNOWN; without it the caller's own
    // reference would be used up.
    s->AddRef();
  }
  ~TStreamVariant() { ::VariantClear(&v_); }
  TStreamVariant(const TStreamVariant&) = delete;
  TStreamVariant& operator=(const TStreamVariant&) = delete;
  VARIANT& Get() { return v_; }

 private:
  VARIANT v_;
};

// Success codes other than S_OK, such as S_FALSE, pass. E_INVALIDARG with "Setting a text" gives
// "Setting a text failed (0x80070057)".
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw EXmlError(StrFormat("%s failed (0x%.8lX)", what, static_cast<unsigned long>(hr)));
}

// The first child element of `parent` with exactly this name (names are case-sensitive).
TComPtr<IXMLDOMNode> FirstChildElement(IXMLDOMNode* parent, const std::string& name) {
  TComPtr<IXMLDOMNode> child;
  parent->get_firstChild(child.Put());
  // Comments, texts and processing instructions are stepped over. When the siblings run out, child
  // is null and is returned as the "not found" answer.
  while (child) {
    DOMNodeType type;
    if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
      TBstr n;
      if (SUCCEEDED(child->get_nodeName(n.Put())) && FromBstr(n.Get()) == name) return child;
    }
    TComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.Put());
    child = std::move(next);
  }
  return child;
}

// A null node gives a null element, so a failed search passes through FindNode without a check of
// its own.
TComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node) {
  TComPtr<IXMLDOMElement> e;
  if (node) node->QueryInterface(kIID_IXMLDOMElement, reinterpret_cast<void**>(e.Put()));
  return e;
}

}  // namespace

std::string XmlValueText(const TXmlValue& value) {
  struct TVisitor {
    std::string operator()(std::monostate) const { return std::string(); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const TXmlDate& d) const {
      // Written in the user's locale and read back by ParseDateTime in uConfig.cpp under the
      // reader's locale. A file opened under another locale can therefore fail to convert, and
      // that key then takes its default.
      TBstr text;
      if (SUCCEEDED(::VarBstrFromDate(d.Value, LOCALE_USER_DEFAULT, 0, text.Put()))) return FromBstr(text.Get());
      // Outside the range the system can write as a date: the plain day count, which reads back.
      return StrFormat("%.10g", d.Value);
    }
  };
  return std::visit(TVisitor{}, value);
}

TXMLFile::TXMLFile(const std::string& fileName) : fileName_(fileName) {
  // A thread in another apartment cannot use the DOM here: the caller is told, not given a half file.
  if (!com_.Joined()) throw EXmlError("CoInitialize failed!");
  // The object starts with an empty, active document, so it can be filled and saved without a
  // Load.
  NewDocument();
}

TXMLFile::~TXMLFile() {
  section_.Reset();
  document_.Reset();
}

void TXMLFile::NewDocument() {
  section_.Reset();
  document_.Reset();
  // Each attempt overwrites this value, so after the loop it holds the result of the ProgID that
  // worked or of the last one tried, which is what Check reports.
  HRESULT hr = REGDB_E_CLASSNOTREG;
  for (const wchar_t* progId : kDocumentProgIds) {
    CLSID clsid;
    hr = ::CLSIDFromProgID(progId, &clsid);
    if (SUCCEEDED(hr))
      hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIID_IXMLDOMDocument,
                              reinterpret_cast<void**>(document_.Put()));
    if (SUCCEEDED(hr) && document_) break;
  }
  Check(hr, "Creating the XML document");
  // With asynchronous loading off, load returns after parsing has ended, so Load can judge the
  // document by its result.
  document_->put_async(VARIANT_FALSE);
  document_->put_validateOnParse(VARIANT_FALSE);
  // The file names no outside resources: a document must not make the parser fetch any.
  document_->put_resolveExternals(VARIANT_FALSE);
  // Blank text between elements makes no nodes, which matters to GetValue and SetText because they
  // decide by the number of children.
  document_->put_preserveWhiteSpace(VARIANT_FALSE);
  active_ = true;
}

void TXMLFile::CheckActive() const {
  if (!active_) throw EXmlError("No active document");
}

std::string TXMLFile::FullFileName() const { return ProgramFolder() + fileName_; }

bool TXMLFile::Load() {
  // Cleared first, so each early return below leaves the document inactive; it turns true again
  // when the parse succeeds. The section goes too, as it belongs to the old tree.
  active_ = false;
  section_.Reset();
  loadError_.clear();
  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  if (!ReadWholeFile(FullFileName(), MAX_DOCUMENT_BYTES, bytes, error)) {
    loadError_ = error == ERROR_FILE_TOO_LARGE ? StrFormat("it is larger than %u bytes", MAX_DOCUMENT_BYTES)
                                               : "it cannot be read: " + SysErrorMessage(error);
    return false;
  }
  TComPtr<IStream> stream = MemoryStream(bytes);
  if (!stream) {
    loadError_ = "no memory to read it";
    return false;
  }
  TStreamVariant source(stream.Get());
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = document_->load(source.Get(), &ok);
  // For a malformed document load returns S_FALSE, which FAILED would let through, so both the
  // exact code and the flag are tested.
  active_ = hr == S_OK && ok == VARIANT_TRUE;
  if (!active_) loadError_ = "it is not well-formed XML";
  return active_;
}

bool TXMLFile::Save() {
  if (fileName_.empty()) return false;
  CheckActive();
  // A declaration that says UTF-8, which is what the DOM writes, in place of any other.
  TComPtr<IXMLDOMNode> first;
  document_->get_firstChild(first.Put());
  if (first) {
    DOMNodeType type;
    TBstr name;
    // The parser keeps the declaration as a processing instruction named xml. Another instruction
    // in first place, such as a stylesheet, stays.
    if (SUCCEEDED(first->get_nodeType(&type)) && type == NODE_PROCESSING_INSTRUCTION &&
        SUCCEEDED(first->get_nodeName(name.Put())) && FromBstr(name.Get()) == "xml") {
      TComPtr<IXMLDOMNode> removed;
      Check(document_->removeChild(first.Get(), removed.Put()), "Removing the XML declaration");
      first.Reset();
      // The node that followed the old declaration is now first and becomes the insertion point;
      // it is null if nothing else was there.
      document_->get_firstChild(first.Put());
    }
  }
  TComPtr<IXMLDOMProcessingInstruction> pi;
  TBstr target("xml"), data(kDeclaration);
  Check(document_->createProcessingInstruction(target.Get(), data.Get(), pi.Put()), "Creating the XML declaration");
  TComPtr<IXMLDOMNode> inserted;
  // XML allows the declaration nowhere but at the very start, so it goes before the first node,
  // and is appended when the document is empty.
  if (first) {
    TVariant before;
    before.Get().vt = VT_UNKNOWN;
    before.Get().punkVal = first.Get();
    // The variant releases this reference when it is cleared, while first releases its own.
    first->AddRef();
    Check(document_->insertBefore(pi.Get(), before.Get(), inserted.Put()), "Inserting the XML declaration");
  } else {
    Check(document_->appendChild(pi.Get(), inserted.Put()), "Inserting the XML declaration");
  }
  // The DOM writes the document into memory; the file is then replaced whole.
  TComPtr<IStream> stream = MemoryStream(std::string());
  std::string bytes;
  if (!stream) return false;
  {
    TStreamVariant target(stream.Get());
    if (document_->save(target.Get()) != S_OK) return false;
  }
  if (!StreamBytes(stream.Get(), bytes)) return false;
  DWORD error = ERROR_SUCCESS;
  if (WriteFileAtomic(FullFileName(), bytes, error)) return true;
  ::SetLastError(error);
  return false;
}

void TXMLFile::Clear() {
  section_.Reset();  // it would point into the removed tree
  // Errors end in the debug output and do not reach the caller. If an inactive document cannot be
  // replaced, active_ stays false and the next SetValue throws.
  try {
    if (!active_) {
      NewDocument();
      return;
    }
    // Takes the first node anew each round, since a removed node no longer leads to its siblings.
    for (;;) {
      TComPtr<IXMLDOMNode> child;
      document_->get_firstChild(child.Put());
      if (!child) break;
      TComPtr<IXMLDOMNode> removed;
      Check(document_->removeChild(child.Get(), removed.Put()), "Removing a node");
    }
  } catch (const std::exception& e) {
    ::OutputDebugStringW(Widen(e.what()).c_str());
  }
}

// Creates the section through SetValue with an empty text, so the last name is appended and holds
// no text. Names are resolved from the current section if there is one, which is why TConfig::Save
// resets it after each group. SetSection picks the first match, so repeating the same names adds a
// sibling but selects the earlier element.
void TXMLFile::OpenSection(const std::vector<std::string>& names, bool makeCurrent) {
  const std::string path = JoinPath(names);
  SetValue(path, std::string());
  if (makeCurrent) SetSection(path);
}

void TXMLFile::SetSection(const std::string& path) {
  // Reset before the search, so the path is resolved from the document and not below the old
  // section. If nothing is found the section stays empty and later paths start at the document, so
  // callers such as LoadFromDocument ask HasSection first.
  section_.Reset();
  section_ = FindNode(path);
}

void TXMLFile::SetSection(const std::vector<std::string>& names) { SetSection(JoinPath(names)); }

void TXMLFile::ResetSection() { section_.Reset(); }

std::vector<std::string> TXMLFile::NormalizePath(const std::string& path) const {
  size_t b = path.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = path.find_last_not_of(' ');
  std::string p = path.substr(b, e - b + 1);
  // Just one delimiter goes at each end and empty names inside are kept: "\a\\b" gives a, an empty
  // name and b. Blanks alone or a single "\" give an empty list, which FindNode and SetValue
  // refuse.
  if (!p.empty() && p.front() == delimiter_) p.erase(0, 1);
  if (!p.empty() && p.back() == delimiter_) p.pop_back();
  if (p.empty()) return {};
  for (char& c : p)
    if (c == ' ') c = '_';
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t d = p.find(delimiter_, start);
    names.push_back(p.substr(start, d == std::string::npos ? std::string::npos : d - start));
    if (d == std::string::npos) break;
    start = d + 1;
  }
  return names;
}

// Names are not escaped, so one that contains the delimiter comes back from NormalizePath as two.
// An empty list gives an empty path.
std::string TXMLFile::JoinPath(const std::vector<std::string>& names) const {
  std::string path;
  for (const std::string& n : names) path += delimiter_ + n;
  return path;
}

TComPtr<IXMLDOMElement> TXMLFile::FindNode(const std::string& path) {
  CheckActive();
  const std::vector<std::string> names = NormalizePath(path);
  if (names.empty()) throw EXmlError("Empty element path");
  TComPtr<IXMLDOMNode> node = FirstChildElement(section_ ? static_cast<IXMLDOMNode*>(section_.Get())
                                                         : static_cast<IXMLDOMNode*>(document_.Get()),
                                                names[0]);
  // Follows the first match on each level and does not go back: if the first a has no b, a second
  // a is not tried. A missing step ends the loop with null, while an empty path or an inactive
  // document throws.
  for (size_t i = 1; node && i < names.size(); ++i) node = FirstChildElement(node.Get(), names[i]);
  return AsElement(node.Get());
}

TComPtr<IXMLDOMNode> TXMLFile::AppendElement(IXMLDOMNode* parent, const std::string& name) {
  TComPtr<IXMLDOMElement> element;
  TBstr n(name);
  Check(document_->createElement(n.Get(), element.Put()), ("Creating the element " + name).c_str());
  TComPtr<IXMLDOMNode> added;
  Check(parent->appendChild(element.Get(), added.Put()), ("Appending the element " + name).c_str());
  return added;
}

// An element without children receives one text node; one holding a single text has it replaced.
// Element children are never overwritten by a text: that would drop a whole subtree.
void TXMLFile::SetText(IXMLDOMNode* element, const std::string& text) {
  TComPtr<IXMLDOMNodeList> children;
  long count = 0;
  Check(element->get_childNodes(children.Put()), "Reading child nodes");
  Check(children->get_length(&count), "Reading child nodes");
  TComPtr<IXMLDOMNode> only;
  DOMNodeType type = NODE_INVALID;
  if (count == 1) {
    Check(children->get_item(0, only.Put()), "Reading child nodes");
    only->get_nodeType(&type);
  }
  const bool singleText = count == 1 && (type == NODE_TEXT || type == NODE_CDATA_SECTION);
  // An empty text removes a single text and leaves other content alone without an error, so
  // SetValue can name an element that already has children.
  if (text.empty()) {
    TComPtr<IXMLDOMNode> removed;
    if (singleText) Check(element->removeChild(only.Get(), removed.Put()), "Removing a text");
    return;
  }
  if (singleText) {
    TVariant v(text);
    // The node itself is kept, so a CDATA section stays one.
    Check(only->put_nodeValue(v.Get()), "Setting a text");
  } else if (count == 0) {
    TComPtr<IXMLDOMText> node;
    TBstr t(text);
    Check(document_->createTextNode(t.Get(), node.Put()), "Creating a text");
    TComPtr<IXMLDOMNode> added;
    Check(element->appendChild(node.Get(), added.Put()), "Appending a text");
  } else {
    throw EXmlError("Element does not hold a single text node");
  }
}

// A value found is returned as a string, while def comes back with its own type. LoadFromDocument
// relies on this: a result that is not a string means the key had no usable text. An element with
// empty text counts as missing.
TXmlValue TXMLFile::GetValue(const std::string& path, const TXmlValue& def) {
  TComPtr<IXMLDOMElement> element = FindNode(path);
  if (!element) return def;
  TComPtr<IXMLDOMNodeList> children;
  long count = 0;
  if (FAILED(element->get_childNodes(children.Put())) || !children || FAILED(children->get_length(&count)) ||
      count != 1)
    return def;
  TComPtr<IXMLDOMNode> child;
  DOMNodeType type;
  if (FAILED(children->get_item(0, child.Put())) || !child || FAILED(child->get_nodeType(&type)) ||
      (type != NODE_TEXT && type != NODE_CDATA_SECTION))
    return def;
  TVariant text;
  if (FAILED(child->get_nodeValue(&text.Get())) || text.Get().vt != VT_BSTR) return def;
  std::string s = FromBstr(text.Get().bstrVal);
  if (s.empty()) return def;
  return s;
}

void TXMLFile::SetValue(const std::string& path, const TXmlValue& value) {
  CheckActive();
  const std::vector<std::string> names = NormalizePath(path);
  if (names.empty()) throw EXmlError("Empty element path");
  TComPtr<IXMLDOMNode> node;
  if (section_) {
    // Inside a section the first name is appended even if it exists and the path goes on: "b\c"
    // makes a new b each time.
    node = AppendElement(section_.Get(), names[0]);
  } else {
    // A document can have one top-level element, so an existing one is reused even when it is the
    // whole path.
    node = FirstChildElement(document_.Get(), names[0]);
    if (!node) node = AppendElement(document_.Get(), names[0]);
  }
  for (size_t i = 1; i < names.size(); ++i) {
    TComPtr<IXMLDOMNode> child = FirstChildElement(node.Get(), names[i]);
    // Steps before the last reuse the first match. With application and options present,
    // "\application\options\last" walks through both and appends a new last.
    if (child && i + 1 < names.size())
      node = std::move(child);
    else
      node = AppendElement(node.Get(), names[i]);
  }
  SetText(node.Get(), XmlValueText(value));
}

TXmlValue TXMLFile::GetAttribute(const std::string& path, const std::string& name, const TXmlValue& def) {
  TComPtr<IXMLDOMElement> element = FindNode(path);
  if (!element) return def;
  TBstr n(name);
  TVariant v;
  // A missing attribute gives S_FALSE and a null variant, hence both tests. Unlike in GetValue, an
  // attribute that is present but empty returns the empty string, not the default.
  if (element->getAttribute(n.Get(), &v.Get()) != S_OK || v.Get().vt != VT_BSTR) return def;
  return FromBstr(v.Get().bstrVal);
}

void TXMLFile::SetAttribute(const std::string& path, const std::string& name, const TXmlValue& value) {
  TComPtr<IXMLDOMElement> element = FindNode(path);
  // A missing element is ignored, not created, so SetValue has to come first, as in TConfig::Save.
  if (!element) return;
  TBstr n(name);
  TVariant v(XmlValueText(value));
  Check(element->setAttribute(n.Get(), v.Get()), ("Setting the attribute " + name).c_str());
}

}  // namespace tnx
