// One application section of the script file "applications.script": its keys, its folder
// entries, and the one key the program writes back ("selected").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tnx {

class TIniText;

// One folder entry of an application section (keys n.subfolder ... n.search_exe).
struct TCustomInternal {
  bool SubFolder = false;
  bool RemEmptyFolder = false;
  std::string FolderInclude;
  std::string FolderExclude;
  std::string ExtensionInclude;
  std::string ExtensionExclude;
  std::string SearchKey;
  std::string SearchExe;
};

class TCustomDefine {
 public:
  TCustomDefine(const std::string& scriptFile, const std::string& section);
  TCustomDefine(const TCustomDefine&) = delete;
  TCustomDefine& operator=(const TCustomDefine&) = delete;

  // Reads the section from the file; true when done. A file that cannot be read raises EFileError.
  bool Load();
  // The same from the file's text already read (a list of applications reads its file once).
  bool Load(const TIniText& ini);
  // The n-th entry read; an index outside the entries read raises std::out_of_range.
  const TCustomInternal& GetEntry(int32_t n) const;
  // Writes "selected" into the section of the file at once, leaving the rest of the file as it
  // is, and sets Selected. False (with a trace line) when the file could not be rewritten:
  // Selected then keeps what the file holds.
  bool SetSelected(bool selected);

  std::string ScriptFile;
  std::string Section;
  bool Selected = true;
  int32_t TypeId = 0;  // 256 + the application's position in the window's list; set by the window
  std::string Version;
  std::string Display;
  std::vector<std::unique_ptr<TCustomInternal>> Entries;
  int32_t ItemCount = 0;  // "items" as read, even when fewer entries could be read
};

}  // namespace tnx
