// Writes the options file of an end-to-end run into its own program folder: the Full scan
// preset (every category of the demo seed), full paths in the report, everything else as a
// first start makes it. Run it from the program folder; it is removed again afterwards.
#include <cstdio>

#include "uConfig.h"

int main() {
  tnx::TConfig cfg("tarnix.xml");
  cfg.SetDefaults();
  cfg.PresetFullScan();
  cfg.Options.HidePath = false;
  cfg.Options.LogLevel = 6;
  if (!cfg.Save()) {
    std::printf("cannot write the options file\n");
    return 1;
  }
  return 0;
}
