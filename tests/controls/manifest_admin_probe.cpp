// A windowed program that only carries the administrator's manifest for the manifest test.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
