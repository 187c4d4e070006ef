// The local clock as a day count since 30 December 1899, the fraction being the time of day:
// the scale the feedback time stamp uses.
#pragma once

namespace os {

double Now();

// The day count of a local calendar date and time.
double DateTimeToDays(int year, int month, int day, int hour, int minute, int second,
                      int millisecond);

}  // namespace os
