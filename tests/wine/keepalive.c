/* Keeps Wine's desktop process alive between GUI tests, which otherwise linger a second each. */
#include <windows.h>

int main(void) {
  GetDesktopWindow();
  Sleep(INFINITE);
  return 0;
}
