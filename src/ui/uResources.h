// TResHandler: loads the image library "tnxres.dll" and lends out its bitmaps by resource name;
// it owns every bitmap it hands out until it is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uHandles.h"

namespace tnx {

class TResHandler {
 public:
  // Loads "tnxres.dll" from the program folder; no error when it cannot be loaded.
  // `libraryName` is for tests.
  explicit TResHandler(const std::string& libraryName = "tnxres.dll");
  ~TResHandler();
  TResHandler(const TResHandler&) = delete;
  TResHandler& operator=(const TResHandler&) = delete;

  // A new bitmap of the resource `name` at `scale` percent (100, 150, 200: the library holds each
  // picture at each, see PictureScale), owned by the handler; the 100 % one where the library has
  // none of that scale; nullptr when the library is not loaded or holds no such bitmap. Asking
  // twice gives two bitmaps.
  HBITMAP GetBitmap(const std::string& name, int scale = 100);
  void FreeBitmaps();

  int32_t BitmapCount() const { return fBitmapCount; }
  bool Loaded() const { return LibraryHandle.Valid(); }

 private:
  TModule LibraryHandle;
  std::vector<TGdiObject> Bitmaps;
  int32_t fBitmapCount = 0;
};

}  // namespace tnx
