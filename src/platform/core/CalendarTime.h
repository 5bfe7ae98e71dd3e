#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace core {

// Dates and timestamps of the program are calendar values: a day and a time of day as the
// database keeps them, never an instant of the computer's zone. They are held in QDateTime
// marked as UTC, so that no zone rule (a midnight skipped by daylight saving) can make
// one invalid or move it, and two of them compare by their fields.
inline QDateTime calendarDateTime(QDate date, QTime time = QTime(0, 0))
{
    if (!date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

// The same day and time of day, whatever time zone the value came in (a local "now", a value
// built elsewhere). A local value on a midnight that daylight saving skips reports itself
// invalid, yet still holds its day and time: those are kept, so such a day is not lost.
inline QDateTime calendarDateTime(const QDateTime &value)
{
    if (value.timeSpec() == Qt::UTC)
        return value;
    return calendarDateTime(value.date(), value.time());
}

} // namespace core
