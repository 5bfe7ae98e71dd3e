#pragma once
#include <QDate>
#include <QDateTime>
#include <functional>

namespace os {

// The one clock of the program: "now" and "today" come from here, and so does
// setting the PC clock. Tests fix the time and watch the setting; no test may
// touch the real clock.
class Clock {
public:
    // The local wall-clock time as a calendar value (core::calendarDateTime).
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Sets the computer's clock to the wall-clock time given (its day and time of day, in
    // the computer's zone). Without the right to do it nothing happens and nothing is reported.
    static void setSystemClock(const QDateTime &dateTime);

    static void setNow(std::function<QDateTime()> source);
    static void setSystemClockHandler(std::function<void(const QDateTime &)> handler);
    // The real clock and the real setting again.
    static void reset();
};

} // namespace os
