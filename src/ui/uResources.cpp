// TResHandler: bitmaps of the image library, loaded as device-independent sections.
#include "uResources.h"

#include "uLanguage.h"
#include "uUnicode.h"

namespace tnx {

TResHandler::TResHandler(const std::string& libraryName) {
  LibraryHandle.Reset(::LoadLibraryW(WidePath(ProgramLibraryPath(libraryName)).c_str()));
}

TResHandler::~TResHandler() {
  FreeBitmaps();
  LibraryHandle.Reset();
}

HBITMAP TResHandler::GetBitmap(const std::string& name) {
  if (!LibraryHandle) return nullptr;
  // The last entry is either new or the empty one a failed request left behind.
  Bitmaps.resize(static_cast<size_t>(fBitmapCount) + 1);
  // A DIB section keeps the pictures' 24 bits whatever the screen's depth.
  Bitmaps.back().Reset(
      ::LoadImageW(LibraryHandle.Get(), Widen(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!Bitmaps.back()) return nullptr;
  ++fBitmapCount;
  return static_cast<HBITMAP>(Bitmaps.back().Get());
}

void TResHandler::FreeBitmaps() {
  for (int32_t i = 0; i < fBitmapCount && i < static_cast<int32_t>(Bitmaps.size()); ++i)
    Bitmaps[static_cast<size_t>(i)].Reset();
  Bitmaps.clear();
  fBitmapCount = 0;
}

}  // namespace tnx
