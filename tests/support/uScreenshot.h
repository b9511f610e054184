// Screenshots for window tests and the driver: the screen (or one window's part of it) as a
// PNG file, and a bitmap's pixels for tests that read them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tnx {

struct TPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The pixels of a rectangle of the screen (virtual desktop coordinates).
TPixels CaptureScreen(const RECT& r);
// The screen's part that a window covers (its frame included, what lies off the screen left
// out); the whole screen for null.
TPixels CaptureWindow(HWND hwnd);
// The pixels of a DC's area (a memory DC with its bitmap selected, say).
TPixels DCPixels(HDC dc, int width, int height);
// The pixels of a bitmap that no DC holds selected.
TPixels BitmapPixels(HBITMAP bmp);
// Writes 24-bit RGB PNG; false when the file cannot be written. The folders are made.
bool WritePng(const TPixels& pixels, const std::string& utf8Path);

}  // namespace tnx
