// Test helper of the clean: a locked-file helper that never answers (it sleeps a minute, far
// longer than the 2500 ms the cleaner gives it; uCoreClean_test.cpp counts on that minute).
#include <windows.h>

int main() {
  ::Sleep(60000);
  return 1;
}
