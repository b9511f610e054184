// TResHandler: bitmaps of the image library, loaded as device-independent sections.
#include "uResources.h"

#include <cstdlib>

#include "uImageList.h"
#include "uLanguage.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// The library stores its pictures palettised and run-length encoded (a fraction of their 24-bit
// size); each is drawn here into a 24-bit DIB section, so every caller gets the same kind of
// bitmap whatever the screen's depth and whatever form the library chose. The resource is
// checked before GDI reads it: a damaged library gives no picture, never a read past its end.
HBITMAP LoadAs24BitSection(HMODULE library, const std::wstring& name) {
  HRSRC res = ::FindResourceW(library, name.c_str(), MAKEINTRESOURCEW(2));  // RT_BITMAP
  if (!res) return nullptr;
  const DWORD size = ::SizeofResource(library, res);
  HGLOBAL mem = ::LoadResource(library, res);
  const auto* info = static_cast<const BITMAPINFO*>(mem ? ::LockResource(mem) : nullptr);
  if (!info || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biWidth <= 0 || h.biWidth > 4096 ||
      h.biHeight == 0 || std::abs(h.biHeight) > 4096 || h.biPlanes != 1)
    return nullptr;
  DWORD colours = h.biClrUsed;
  if (h.biBitCount <= 8 && colours == 0) colours = 1u << h.biBitCount;
  if (h.biBitCount > 8) colours = 0;
  if (colours > 256) return nullptr;
  const DWORD bitsOffset = h.biSize + colours * sizeof(RGBQUAD);
  if (bitsOffset >= size) return nullptr;
  const DWORD available = size - bitsOffset;
  if (h.biCompression == BI_RGB) {
    const DWORD stride = ((static_cast<DWORD>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    if (static_cast<uint64_t>(stride) * static_cast<DWORD>(std::abs(h.biHeight)) > available) return nullptr;
  } else if (!((h.biCompression == BI_RLE8 && h.biBitCount == 8) || (h.biCompression == BI_RLE4 && h.biBitCount == 4)) ||
             h.biHeight < 0 || h.biSizeImage > available) {
    return nullptr;
  }

  BITMAPINFO out{};
  out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  out.bmiHeader.biWidth = h.biWidth;
  out.bmiHeader.biHeight = h.biHeight;
  out.bmiHeader.biPlanes = 1;
  out.bmiHeader.biBitCount = 24;
  out.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &out, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return nullptr;
  const int lines = ::SetDIBits(TWindowDC().Get(), section, 0, static_cast<UINT>(std::abs(h.biHeight)),
                                reinterpret_cast<const BYTE*>(info) + bitsOffset, info, DIB_RGB_COLORS);
  if (lines <= 0) {
    ::DeleteObject(section);
    return nullptr;
  }
  return section;
}

}  // namespace

TResHandler::TResHandler(const std::string& libraryName) {
  LibraryHandle.Reset(::LoadLibraryW(WidePath(ProgramLibraryPath(libraryName)).c_str()));
}

TResHandler::~TResHandler() {
  FreeBitmaps();
  LibraryHandle.Reset();
}

HBITMAP TResHandler::GetBitmap(const std::string& name, int scale) {
  if (!LibraryHandle) return nullptr;
  // The last entry is either new or the empty one a failed request left behind.
  Bitmaps.resize(static_cast<size_t>(fBitmapCount) + 1);
  HBITMAP b = LoadAs24BitSection(LibraryHandle.Get(), ScaledPictureName(Widen(name), scale));
  if (!b && scale != 100) b = LoadAs24BitSection(LibraryHandle.Get(), Widen(name));
  Bitmaps.back().Reset(b);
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
