/*
 * Takes the local wall-clock time and turns it into fractional days through DateTimeToDays.
 */
#include <windows.h>

#include "os/Clock.h"

namespace os {

double Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DateTimeToDays(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

}  // namespace os
