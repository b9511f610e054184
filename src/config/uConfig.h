// The configuration: the whole option set in memory, stored in "tarnix.xml" in the program
// folder, with its defaults, the four scan presets and the one-shot start-up file "tarnix.ini".
#pragma once

#include <string>
#include <vector>

#include "XMLFile.h"
#include "uOptions.h"

namespace tnx {

// Where the options of the last Load came from.
enum class TConfigState {
  None,        // not loaded yet
  Missing,     // no file: the first start; the defaults were written (when WriteDefaults)
  Read,        // read from the user's file
  Unreadable,  // the file could not be read: kept aside, the defaults in its place (when WriteDefaults)
  Reset,       // a file of another title or version: kept aside, the defaults in its place
};

// What Load found, for the start-up of both programs: the window shows it in a message box, the
// console on standard error and in its result, and refuses to clean with options that are not
// the user's.
struct TConfigLoadResult {
  TConfigState State = TConfigState::None;
  std::string File;     // the configuration file
  std::string Problem;  // why an unreadable file could not be read ("it is not well-formed XML")
  std::string KeptAs;   // where the file that was not used was kept; empty when it could not be
  bool DefaultsWritten = false;  // Load wrote the defaults to the file
  bool DefaultsNotAsked = false; // Load was told not to write them (TConfig::WriteDefaults)
  // The keys whose stored value has the wrong type ("core\system\daysolder"), each of which took
  // its default; and of them those the engine reads, whose default may widen a scan or a clean.
  std::vector<std::string> WrongKeys;
  std::vector<std::string> WrongScanKeys;

  // The options are the user's own: read from the file, and no scan option took a default
  // because of a value of the wrong type.
  bool FromUserFile() const { return State == TConfigState::Read && WrongScanKeys.empty(); }
  // "missing", "read", "unreadable", "reset"; "wrong-type" for a file read with a scan option
  // of the wrong type.
  std::string StateName() const;
  // One sentence for the user on what happened and what was done about it; empty for a file
  // read without a problem.
  std::string Describe() const;
};

// The options page's four scan choices ("Default scan", "Fast scan", "Full scan", "Internet
// scan"), and none.
enum class TScanPreset { None, Default, Fast, Full, Internet };

// Overwrites the scan options of `options` with a preset; None leaves them. Core.CustomDefines
// and every field outside Core stay as they are.
void ApplyScanPreset(TOptions& options, TScanPreset preset);

class TConfig {
 public:
  // The name is relative to the program folder; the window gives "tarnix.xml".
  explicit TConfig(const std::string& fileName);
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  // Fills Options from the file. A missing file, one that cannot be read, or one of another
  // title or version gives the defaults, which are written to the file at once when
  // WriteDefaults is set; a file that existed is first kept aside under a name with the time,
  // so nothing of the user's is lost.
  // LoadResult says which. Runs that load or save the options of one file take turns.
  // Load never reads or deletes "tarnix.ini": that is TakeStartupLanguage's step.
  void Load();
  // The window's second step after Load (the console leaves the file for the window): the
  // language that "tarnix.ini" names replaces Main.LngFile and the file is deleted; when Load
  // has just written the defaults, they are written again with that language. Together the two
  // steps give the options a one-step load that takes the start-up file would give. True when
  // the file named a language.
  bool TakeStartupLanguage();
  // Rebuilds the whole document from Options and writes the file in one step (a kill leaves the
  // old file or the new one, whole); false when it cannot be written, and without writing
  // anything when the file is read-only (FileReadOnly).
  bool Save();
  // Whether the file exists and is read-only: Save leaves it as it is.
  bool FileReadOnly() const;
  // The default general options (Main.LngFile empty) and the Default scan preset, then Save.
  void SetDefaults();
  // The language named by "tarnix.ini" in the program folder, which is deleted once read; empty
  // when there is no such file.
  std::string ReadStartupLanguage();

  // The options page's four scan choices; they overwrite the scan options and do not save.
  void PresetDefaultScan();
  void PresetFastScan();
  void PresetFullScan();
  void PresetInternetScan();

  // Whether Load writes the defaults when the file gives none (the window's first start, whose
  // user then sees and saves the options). The console clears it: a defaults file it wrote would
  // pass, at its next run, for options the user chose, and a scheduled clean would then remove
  // with defaults nobody picked.
  bool WriteDefaults = true;
  std::string FileName;
  TXMLFile XmlFile;
  TOptions Options;
  TConfigLoadResult LoadResult;

 private:
  void SetDefaultGeneral();
  // The defaults in memory, and in the file when WriteDefaults.
  void TakeDefaults();
  void LoadFromDocument();
  // Renames the file aside ("tarnix.xml.20240115-134502.unreadable"); the new name, or empty.
  std::string KeepAside(const std::string& path, const char* why);
};

}  // namespace tnx
