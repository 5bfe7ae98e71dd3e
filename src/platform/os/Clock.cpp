#include "os/Clock.h"
#include "core/CalendarTime.h"

#include <ctime>

namespace os {
namespace {

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> f;
    return f;
}

std::function<void(const QDateTime &)> &setter()
{
    static std::function<void(const QDateTime &)> f;
    return f;
}

} // namespace

QDateTime Clock::now()
{
    // What the user's clock shows, as a calendar value (a test's clock likewise, whatever
    // time zone it was written in).
    return core::calendarDateTime(source() ? source()() : QDateTime::currentDateTime());
}

void Clock::setSystemClock(const QDateTime &dateTime)
{
    if (setter()) {
        setter()(dateTime);
        return;
    }
    // The wall-clock time given is read in the computer's zone: the one place where a
    // calendar value becomes an instant. A time that zone skips cannot be set.
    const QDateTime local(dateTime.date(), dateTime.time(), Qt::LocalTime);
    if (!local.isValid())
        return;
    const qint64 msecs = local.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(msecs / 1000);
    ts.tv_nsec = long(msecs % 1000) * 1000000L;
    (void)clock_settime(CLOCK_REALTIME, &ts);  // EPERM for an ordinary user: ignored on purpose
}

void Clock::setNow(std::function<QDateTime()> f) { source() = std::move(f); }

void Clock::setSystemClockHandler(std::function<void(const QDateTime &)> handler) { setter() = std::move(handler); }

void Clock::reset()
{
    source() = nullptr;
    setter() = nullptr;
}

} // namespace os
