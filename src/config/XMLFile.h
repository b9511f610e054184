// The XML file layer: one document over the Windows XML DOM, bound to one file in the program
// folder, read and written by backslash-separated element paths.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "uComPtr.h"
#include "uDateTime.h"

struct IXMLDOMDocument;
struct IXMLDOMNode;
struct IXMLDOMElement;

namespace tnx {

class EXmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date-time value, kept apart from the plain numbers it would otherwise be taken for.
struct TXmlDate {
  TDateTime Value = 0;
};

// The values that cross the layer: empty, boolean, 32-bit or 64-bit integer, date-time, string.
using TXmlValue = std::variant<std::monostate, bool, int32_t, int64_t, TXmlDate, std::string>;

// The element text a value is written as: "true"/"false", decimal digits, a date-time as the
// user's locale writes it, a string unchanged; empty for the empty value.
std::string XmlValueText(const TXmlValue& value);

class TXMLFile {
 public:
  // Initialises COM for the calling thread; throws EXmlError("CoInitialize failed!") when it cannot.
  explicit TXMLFile(const std::string& fileName);
  ~TXMLFile();
  TXMLFile(const TXMLFile&) = delete;
  TXMLFile& operator=(const TXMLFile&) = delete;

  // The program folder followed by the file name.
  std::string FullFileName() const;
  const std::string& FileName() const { return fileName_; }
  char Delimiter() const { return delimiter_; }
  // False after a failed Load: every read or write by path then throws "No active document".
  bool Active() const { return active_; }

  // A document larger than this is not read: no options file comes near it.
  static constexpr unsigned MAX_DOCUMENT_BYTES = 4u * 1024 * 1024;

  // Replaces the document by the file's content; false (document inactive) when the file is
  // missing, cannot be read, is too large or is not well-formed; LoadError then says which.
  bool Load();
  // Why the last Load failed ("it is not well-formed XML"); empty after a successful one.
  const std::string& LoadError() const { return loadError_; }
  // Writes the document to the file as UTF-8, replacing the old file in one step, so that a
  // failure or a kill leaves it whole; false when it cannot be written.
  bool Save();
  // Removes every top-level node; the document is active and empty afterwards.
  void Clear();

  void OpenSection(const std::vector<std::string>& names, bool makeCurrent);
  void SetSection(const std::string& path);
  void SetSection(const std::vector<std::string>& names);
  void ResetSection();
  bool HasSection() const { return static_cast<bool>(section_); }

  // The text of the element at the path as a string value, when it holds exactly one child and
  // that is a non-empty text; otherwise the default.
  TXmlValue GetValue(const std::string& path, const TXmlValue& def);
  // The last element of the path is always appended anew: the same path written twice gives two
  // sibling elements, of which GetValue reads the first.
  void SetValue(const std::string& path, const TXmlValue& value);
  TXmlValue GetAttribute(const std::string& path, const std::string& name, const TXmlValue& def);
  void SetAttribute(const std::string& path, const std::string& name, const TXmlValue& value);

  // Blanks and one delimiter trimmed at both ends, blanks turned into underscores, split at the
  // delimiter: " \application\my key\ " gives application, my_key.
  std::vector<std::string> NormalizePath(const std::string& path) const;
  // \name1\name2...
  std::string JoinPath(const std::vector<std::string>& names) const;

 private:
  void NewDocument();
  void CheckActive() const;
  TComPtr<IXMLDOMElement> FindNode(const std::string& path);
  TComPtr<IXMLDOMNode> AppendElement(IXMLDOMNode* parent, const std::string& name);
  void SetText(IXMLDOMNode* element, const std::string& text);

  // First, so that the thread leaves COM only after the document and the section are released.
  TComInit com_;
  TComPtr<IXMLDOMDocument> document_;
  char delimiter_ = '\\';
  std::string fileName_;
  TComPtr<IXMLDOMElement> section_;
  bool active_ = false;
  std::string loadError_;
};

}  // namespace tnx
