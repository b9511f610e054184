// One application section of the script file.
#include "uCustomDefine.h"

#include <stdexcept>

#include "uDefFiles.h"
#include "uIniFile.h"
#include "uStrUtils.h"
#include "uTrace.h"
#include "uUnicode.h"

namespace tnx {

// Construction only records the two names and reads nothing. Until Load runs, Selected is true and
// Entries is empty.
TCustomDefine::TCustomDefine(const std::string& scriptFile, const std::string& section)
    : ScriptFile(scriptFile), Section(section) {}

bool TCustomDefine::Load() { return Load(TIniText(TextFileToUtf8(ReadTextFile(ScriptFile)))); }

bool TCustomDefine::Load(const TIniText& ini) {
  Version = ini.ReadString(Section, "version", "");
  Display = ini.ReadString(Section, "display", "");
  Selected = ini.ReadBool(Section, "selected", true);
  ItemCount = ini.ReadInteger(Section, "items", 0);
  // Clearing first lets Load run again without doubling the entries. It also destroys the old
  // ones, so a reference taken from GetEntry does not survive a reload.
  Entries.clear();
  for (int32_t n = 0; n < ItemCount; ++n) {
    // Keys count from 0. With items=3 and "1.extension_include" missing, entry 0 is kept, the loop
    // stops at 1 without trying 2, and ItemCount still says 3.
    const std::string p = StrFormat("%d.", static_cast<int>(n));
    // Entries are read up to the first one without its two required keys.
    if (!ini.ValueExists(Section, p + "folder_include") || !ini.ValueExists(Section, p + "extension_include")) break;
    auto e = std::make_unique<TCustomInternal>();
    e->SubFolder = ini.ReadBool(Section, p + "subfolder", false);
    e->RemEmptyFolder = ini.ReadBool(Section, p + "rem_emptyfolder", false);
    e->FolderInclude = ini.ReadString(Section, p + "folder_include", "");
    e->FolderExclude = ini.ReadString(Section, p + "folder_exclude", "");
    e->ExtensionInclude = ini.ReadString(Section, p + "extension_include", "");
    e->ExtensionExclude = ini.ReadString(Section, p + "extension_exclude", "");
    e->SearchKey = ini.ReadString(Section, p + "search_key", "");
    e->SearchExe = ini.ReadString(Section, p + "search_exe", "");
    Entries.push_back(std::move(e));
  }
  return true;
}

const TCustomInternal& TCustomDefine::GetEntry(int32_t n) const {
  // The bound is the number of entries read, not ItemCount, which can be larger.
  if (n < 0 || static_cast<size_t>(n) >= Entries.size())
    throw std::out_of_range(StrFormat("List index out of bounds (%d)", static_cast<int>(n)));
  return *Entries[static_cast<size_t>(n)];
}

bool TCustomDefine::SetSelected(bool selected) {
  try {
    // The file keeps its own encoding: the key is written into its bytes, and the section is
    // looked for in the encoding the file is in.
    const std::string bytes = ReadTextFile(ScriptFile);
    std::string section = Section;
    // Plain ASCII passes as valid UTF-8, so only a file with other bytes in the ANSI code page
    // needs the section name converted. The throw ends in the catch below and becomes a false
    // result.
    if (!HasUtf8Bom(bytes) && !IsValidUtf8(bytes) && !Utf8ToCodePage(Section, CP_ACP, section))
      throw EFileError("The section " + Section + " cannot be written in the file's code page");
    TIniText ini(bytes);
    ini.WriteBool(section, "selected", selected);
    WriteTextFile(ScriptFile, ini.Text());
    // Must follow WriteTextFile: when that raises, this line is skipped and the field still
    // matches the file.
    Selected = selected;
    return true;
  } catch (const std::exception& e) {
    if (Trace) Trace->Log(LVL_ERROR, "Unable to save custom define " + Section + ": " + e.what());
    return false;
  }
}

}  // namespace tnx
