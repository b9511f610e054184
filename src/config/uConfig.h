// The configuration: the whole option set in memory, stored in "tarnix.xml" in the program
// folder, with its defaults, the four scan presets and the one-shot start-up file "tarnix.ini".
#pragma once

#include <string>

#include "XMLFile.h"
#include "uOptions.h"

namespace tnx {

class TConfig {
 public:
  // The name is relative to the program folder; the window gives "tarnix.xml".
  explicit TConfig(const std::string& fileName);
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  // Fills Options from the file. A missing file, one that is not well-formed, or one of another
  // title or version gives the defaults, which are written to the file at once.
  void Load();
  // Rebuilds the whole document from Options and writes the file; false when it cannot be written.
  bool Save();
  // The default general options and the Default scan preset, then Save.
  void SetDefaults();
  // The language named by "tarnix.ini" in the program folder, which is deleted once read; empty
  // when there is no such file.
  std::string ReadStartupLanguage();

  // The options page's four scan choices; they overwrite the scan options and do not save.
  void PresetDefaultScan();
  void PresetFastScan();
  void PresetFullScan();
  void PresetInternetScan();

  std::string FileName;
  TXMLFile XmlFile;
  TOptions Options;

 private:
  void SetDefaultGeneral();
  void ApplyPreset(int column);
  void LoadFromDocument();
};

}  // namespace tnx
