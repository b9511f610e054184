// Test helper of the clean: a locked-file helper that never answers (it sleeps far longer than
// the 2500 ms the cleaner gives it).
#include <windows.h>

int main() {
  ::Sleep(60000);
  return 1;
}
