#include "os/Clock.h"

namespace os {

double DateTimeToDays(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
  // Days from the civil calendar (proleptic Gregorian), shifted so that 1899-12-30 is day 0.
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int mp = (month + 9) % 12;
  int doy = (153 * mp + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long days = static_cast<long>(era) * 146097 + doe - 719468;  // days since 1970-01-01
  days += 25569;                                               // 1899-12-30 to 1970-01-01
  double fraction = ((hour * 60.0 + minute) * 60.0 + second + millisecond / 1000.0) / 86400.0;
  return static_cast<double>(days) + fraction;
}

}  // namespace os
