// Screen capture through GDI and a small PNG writer over zlib.
#include "uScreenshot.h"

#include <zlib.h>

#include <cstdio>

#include "uUnicode.h"

namespace tnx {
namespace {

// PNG wants its integers with the most significant byte first, whatever the machine's own order:
// 480 (0x1E0) goes out as 00 00 01 E0.
void PutBE32(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

// The length counts the data alone, while the CRC runs over type and data. So `start` is taken
// after the length is written and before the type. `type` must hold at least four characters.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBE32(out, static_cast<uint32_t>(crc));
}

// Copies the area into a DIB section, whose memory can be read directly. A width or height of zero
// or less gives empty TPixels (0 by 0), which WritePng refuses. `src` stays the caller's to
// release.
TPixels FromDC(HDC src, int x, int y, int w, int h) {
  TPixels p;
  if (w <= 0 || h <= 0) return p;
  HDC mem = ::CreateCompatibleDC(src);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so its first row in memory is the top one, as
  // TPixels keeps it; a positive one would turn the picture upside down.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  // With four bytes per pixel the rows need no padding, so the bits can be read as w * h values in
  // one run.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(src, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, dib);
  ::BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
  ::GdiFlush();
  p.width = w;
  p.height = h;
  // GDI may batch its calls, so the flush has to come before this read of the copied bits.
  const uint32_t* q = static_cast<const uint32_t*>(bits);
  p.rgb.assign(q, q + static_cast<size_t>(w) * static_cast<size_t>(h));
  // BI_RGB does not define the top byte; cleared, equal colours compare equal as 0x00RRGGBB.
  for (uint32_t& v : p.rgb) v &= 0xFFFFFFu;
  ::SelectObject(mem, old);
  ::DeleteObject(dib);
  ::DeleteDC(mem);
  return p;
}

}  // namespace

TPixels CaptureScreen(const RECT& r) {
  HDC screen = ::GetDC(nullptr);
  TPixels p = FromDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ::ReleaseDC(nullptr, screen);
  return p;
}

TPixels CaptureWindow(HWND hwnd) {
  RECT r{};
  RECT screen{};
  ::GetWindowRect(::GetDesktopWindow(), &screen);
  if (!hwnd) return CaptureScreen(screen);
  ::GetWindowRect(hwnd, &r);
  // Wine's screen gives no pixel at all for a rectangle that runs off it: the part it shows.
  ::IntersectRect(&r, &r, &screen);
  // A window from -8 to 492 is captured from 0 to 492. One wholly off the screen leaves an empty
  // rectangle and so gives empty TPixels.
  return CaptureScreen(r);
}

TPixels DCPixels(HDC dc, int width, int height) { return FromDC(dc, 0, 0, width, height); }

// The bitmap is selected into a DC made here, and GDI lets a bitmap be in only one DC at a time;
// hence the rule that no other holds it. A handle that GetObjectW rejects gives empty TPixels.
TPixels BitmapPixels(HBITMAP bmp) {
  BITMAP bm{};
  if (!::GetObjectW(bmp, sizeof bm, &bm)) return TPixels();
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  TPixels p = FromDC(mem, 0, 0, bm.bmWidth, bm.bmHeight);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return p;
}

// Builds the whole file in memory and writes it in one go. The folder loop starts at index 3,
// behind a prefix such as "c:\": "c:\a\b.png" makes "c:\a". Its results are ignored, as a folder
// that exists fails too; a folder really missing shows when the file cannot be opened.
bool WritePng(const TPixels& pixels, const std::string& utf8Path) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  // Make the folders of the path.
  for (size_t i = 3; i < utf8Path.size(); ++i)
    if (utf8Path[i] == '\\' || utf8Path[i] == '/') ::CreateDirectoryW(WidePath(utf8Path.substr(0, i)).c_str(), nullptr);
  std::vector<unsigned char> raw;
  // Three bytes per pixel and one filter byte per row: 2 by 2 pixels take 2 * (2 * 3 + 1) = 14
  // bytes.
  raw.reserve(static_cast<size_t>(pixels.height) * (static_cast<size_t>(pixels.width) * 3 + 1));
  for (int y = 0; y < pixels.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t v = pixels.At(x, y);
      raw.push_back(static_cast<unsigned char>(v >> 16));
      raw.push_back(static_cast<unsigned char>(v >> 8));
      raw.push_back(static_cast<unsigned char>(v));
    }
  }
  // `zlen` goes into compress2 as the room in the buffer and comes back as the size used, to which
  // `z` is then cut.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  z.resize(zlen);
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(pixels.width));
  PutBE32(ihdr, static_cast<uint32_t>(pixels.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  FILE* f = _wfopen(WidePath(utf8Path).c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the condition, so the file is closed after a short write too; it also
  // flushes, and a failure there counts as a failed write.
  return fclose(f) == 0 && ok;
}

}  // namespace tnx
