// update.bin: the updater program. Its message window shows the steps while the worker closes
// the cleaner, copies what verifies into place and starts the cleaner again.
#include <windows.h>

#include "uApplication.h"
#include "uUnicode.h"
#include "uUpdateSettings.h"
#include "uUpdaterForm.h"

using namespace tnx;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  app::InitControls();
  updater::TFormMain form;
  if (!form.FormCreate(CommandLineUtf8())) return 1;
  TWorkerOptions options;
  options.KeyText = UpdateKeyText();
  form.StartWorker(options);
  return app::Run();
}
