// Tests of TResHandler over tnxres.dll, of the check-box strips in the program's own resources,
// and a contact sheet of every picture written for a reviewer (contact-sheet.bmp beside the test).
#include "uResources.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "uSysUtils.h"

namespace tnx {
namespace {

// Magenta, the colour that marks transparent pixels in the library's pictures and in the strips.
const COLORREF kKey = RGB(255, 0, 255);

struct TPicture {
  const char* name;
  int width;
  int height;
};

const TPicture kLibraryPictures[] = {
    {"MAINLOGO", 246, 52}, {"MAINICON", 48, 48},  {"INFOSMALL", 16, 16}, {"GLOBESMALL", 16, 16},
    {"MAINOPTS", 48, 48},  {"SCANOPTS", 48, 48},  {"APPSOPTS", 48, 48},  {"RBINEMPTY", 75, 95},
    {"RBINFULL", 75, 95},  {"ESOK", 48, 48},      {"ESWARNING", 48, 48}, {"ESERROR", 48, 48},
};

const char* const kStrips[] = {"ADVANCE", "CROSS", "FLAT", "NORMAL", "TICK", "VISTA", "XP"};

// The pixels of a bitmap, top row first, as COLORREF values.
std::vector<COLORREF> Pixels(HBITMAP bmp, int& w, int& h) {
  BITMAP bm{};
  ::GetObjectA(bmp, sizeof bm, &bm);
  w = bm.bmWidth;
  h = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height asks for the rows from the top down, so pixel (x, y) is at y * w + x. At 32
  // bits a pixel the rows need no padding, and the buffer is exactly w * h entries.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> quads(static_cast<size_t>(w) * static_cast<size_t>(h));
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, bmp, 0, static_cast<UINT>(h), quads.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  std::vector<COLORREF> r;
  // RGBQUAD stores blue first and has a fourth byte. Rebuilding each value with RGB drops that
  // byte, so the result can be compared with kKey directly.
  for (const RGBQUAD& q : quads) r.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
  return r;
}

// GetObject fills a whole DIBSECTION only for a bitmap made as one; for a device-dependent bitmap
// it returns the smaller size of a BITMAP, and this gives 0. A check for 24 therefore also proves
// that the bitmap is a DIB section.
int BitsPerPixel(HBITMAP bmp) {
  DIBSECTION ds{};
  return ::GetObjectA(bmp, sizeof ds, &ds) == sizeof ds ? ds.dsBmih.biBitCount : 0;
}

class LibraryPicture : public ::testing::TestWithParam<TPicture> {};

TEST_P(LibraryPicture, HasItsSizeAndTheKeyColourBottomLeft) {
  TResHandler res;
  ASSERT_TRUE(res.Loaded());
  HBITMAP bmp = res.GetBitmap(GetParam().name);
  ASSERT_NE(bmp, nullptr) << GetParam().name;
  int w = 0, h = 0;
  std::vector<COLORREF> px = Pixels(bmp, w, h);
  EXPECT_EQ(w, GetParam().width) << GetParam().name;
  EXPECT_EQ(h, GetParam().height) << GetParam().name;
  EXPECT_EQ(BitsPerPixel(bmp), 24) << GetParam().name;
  // The bottom-left pixel is the transparent colour of the window's pictures.
  EXPECT_EQ(px[static_cast<size_t>(h - 1) * static_cast<size_t>(w)], kKey) << GetParam().name;
  // More than a fifth of the pixels must differ from the key colour. For a 48 by 48 picture that
  // is over 460 of 2304.
  size_t drawn = 0;
  for (COLORREF c : px) drawn += c != kKey;
  EXPECT_GT(drawn, px.size() / 5) << GetParam().name << " is nearly empty";
  // The library stores the pictures run-length encoded with a palette: a decoding slip would
  // leave a flat or black picture, an intact one keeps its shading.
  std::set<COLORREF> colours(px.begin(), px.end());
  EXPECT_GE(colours.size(), 8u) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, LibraryPicture, ::testing::ValuesIn(kLibraryPictures),
                         [](const ::testing::TestParamInfo<TPicture>& info) { return std::string(info.param.name); });

// The handles are declared outside the block so that they can be tested after the handler is
// destroyed. GetObjectType gives 0 for a handle that no longer names an object.
TEST(ResHandler, TwoRequestsGiveTwoOwnedBitmaps) {
  HBITMAP a = nullptr, b = nullptr;
  {
    TResHandler res;
    a = res.GetBitmap("ESOK");
    b = res.GetBitmap("ESOK");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(res.BitmapCount(), 2);
    EXPECT_EQ(::GetObjectType(a), static_cast<DWORD>(OBJ_BITMAP));
  }
  // The handler deleted both when it went.
  EXPECT_EQ(::GetObjectType(a), 0u);
  EXPECT_EQ(::GetObjectType(b), 0u);
}

// The failed request stands between two good ones, so the count of 2 shows that it neither adds an
// entry nor stops later requests.
TEST(ResHandler, AMissingNameCountsNothing) {
  TResHandler res;
  EXPECT_NE(res.GetBitmap("ESOK"), nullptr);
  EXPECT_EQ(res.GetBitmap("NOSUCHPICTURE"), nullptr);
  EXPECT_NE(res.GetBitmap("ESERROR"), nullptr);
  EXPECT_EQ(res.BitmapCount(), 2);
}

// FreeBitmaps makes every handle lent so far invalid, so a caller must not use one after it. The
// handler itself remains usable and counts from 0 again.
TEST(ResHandler, FreeBitmapsDeletesEveryBitmap) {
  TResHandler res;
  HBITMAP a = res.GetBitmap("RBINEMPTY");
  HBITMAP b = res.GetBitmap("RBINFULL");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  res.FreeBitmaps();
  EXPECT_EQ(res.BitmapCount(), 0);
  EXPECT_EQ(::GetObjectType(a), 0u);
  EXPECT_EQ(::GetObjectType(b), 0u);
  EXPECT_NE(res.GetBitmap("MAINLOGO"), nullptr);  // and it lends again afterwards
  EXPECT_EQ(res.BitmapCount(), 1);
}

TEST(ResHandler, WithoutTheLibraryEveryRequestFails) {
  TResHandler res("nosuchlibrary.dll");
  EXPECT_FALSE(res.Loaded());
  EXPECT_EQ(res.GetBitmap("MAINLOGO"), nullptr);
  EXPECT_EQ(res.BitmapCount(), 0);
}

TEST(ResHandler, TheLibraryCarriesAVersionResource) {
  TResHandler res;
  DWORD dummy = 0;
  EXPECT_GT(::GetFileVersionInfoSizeA((ProgramFolder() + "tnxres.dll").c_str(), &dummy), 0u);
}

// The strips are resources of the program itself, loaded as the check box loads them.
class CheckBoxStrip : public ::testing::TestWithParam<const char*> {};

TEST_P(CheckBoxStrip, EightDistinctFramesOnMagenta) {
  // Sizes of 0 without LR_DEFAULTSIZE keep the resource's own size, and LR_CREATEDIBSECTION keeps
  // its colour depth instead of converting it to the screen's. The checks on size and on 24 bits
  // depend on both.
  TGdiObject bmp(::LoadImageA(::GetModuleHandleA(nullptr), GetParam(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_TRUE(bmp) << GetParam();
  HBITMAP h = static_cast<HBITMAP>(bmp.Get());
  int w = 0, ht = 0;
  std::vector<COLORREF> px = Pixels(h, w, ht);
  // The size checks are fatal because the loops below index px as 128 by 16 pixels.
  ASSERT_EQ(w, 128);
  ASSERT_EQ(ht, 16);
  EXPECT_EQ(BitsPerPixel(h), 24);
  std::vector<std::vector<COLORREF>> frames(8);
  for (int f = 0; f < 8; ++f) {
    // Frames lie side by side, so a frame's rows are 128 pixels apart in px. Frame 2, row 1,
    // column 3 is 128 + 32 + 3 = 163.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) frames[f].push_back(px[static_cast<size_t>(y * 128 + f * 16 + x)]);
    // Each frame's bottom-left pixel is the glyph's transparent colour.
    EXPECT_EQ(frames[f][15 * 16], kKey) << GetParam() << " frame " << f;
  }
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) EXPECT_NE(frames[a], frames[b]) << GetParam() << " frames " << a << " and " << b;
}

INSTANTIATE_TEST_SUITE_P(Strips, CheckBoxStrip, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// One 24-bit picture of everything, strips included, side by side on grey.
TEST(ContactSheet, WritesEveryPictureIntoOneBitmap) {
  TResHandler res;
  std::vector<HBITMAP> all;
  for (const TPicture& p : kLibraryPictures) all.push_back(res.GetBitmap(p.name));
  // Owns the strips until the sheet is drawn. The vector all holds plain handles only, the
  // library's pictures belonging to res, so both owners must outlive the drawing.
  std::vector<TGdiObject> strips;
  for (const char* s : kStrips) {
    strips.emplace_back(::LoadImageA(::GetModuleHandleA(nullptr), s, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    all.push_back(static_cast<HBITMAP>(strips.back().Get()));
  }
  const int pad = 8, width = 640;
  int x = pad, y = pad, lineH = 0;
  std::vector<POINT> at;
  for (HBITMAP b : all) {
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ::GetObjectA(b, sizeof bm, &bm);
    // Pictures fill a line from the left and wrap when the next one and its margin would pass 640.
    // RBINFULL would start at 617 and need 617 + 75 + 8 = 700, so it begins a new line at y = 8 +
    // 95 + 8 = 111, below the tallest picture of the first.
    if (x + bm.bmWidth + pad > width) {
      x = pad;
      y += lineH + pad;
      lineH = 0;
    }
    at.push_back(POINT{x, y});
    x += bm.bmWidth + pad;
    lineH = std::max<int>(lineH, bm.bmHeight);
  }
  const int height = y + lineH + pad;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A positive height stores the rows bottom up, the usual order in a BMP file, so the pixels can
  // be written out later without turning them over.
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // The memory behind bits belongs to this bitmap, so sheet has to live until the file is written.
  TGdiObject sheet(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(sheet);
  HDC dst = ::CreateCompatibleDC(nullptr);
  HDC src = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldDst = ::SelectObject(dst, sheet.Get());
  RECT all_rc{0, 0, width, height};
  TGdiObject brush(::CreateSolidBrush(RGB(200, 204, 210)));
  ::FillRect(dst, &all_rc, static_cast<HBRUSH>(brush.Get()));
  for (size_t i = 0; i < all.size(); ++i) {
    BITMAP bm{};
    ::GetObjectA(all[i], sizeof bm, &bm);
    // A bitmap can be selected into only one device context at a time and cannot be deleted while
    // selected, so the old object is put back after each copy.
    HGDIOBJ oldSrc = ::SelectObject(src, all[i]);
    ::BitBlt(dst, at[i].x, at[i].y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    ::SelectObject(src, oldSrc);
  }
  ::GdiFlush();
  ::SelectObject(dst, oldDst);
  ::DeleteDC(src);
  ::DeleteDC(dst);

  // Rows of a DIB are padded to a multiple of four bytes. Here 640 * 3 = 1920 already is one; a
  // width of 641 would give 1923, rounded up to 1924.
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // A 24-bit bitmap has no colour table, so the pixels follow the two headers directly, at 14 + 40
  // = 54.
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  bi.bmiHeader.biSizeImage = size;
  const std::string path = ProgramFolder() + "contact-sheet.bmp";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
  out.write(static_cast<const char*>(bits), size);
  // Closing first flushes what is still buffered, so good() below also reports a write that fails
  // only at the end.
  out.close();
  EXPECT_TRUE(out.good());
  EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace tnx
