#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QtGlobal>

namespace testsupport {

// Days whose midnight America/Sao_Paulo skipped when daylight saving began: there a local
// 00:00 of them does not exist, and a date built in the computer's zone is lost. Every test
// also runs in that zone (see tests/CMakeLists.txt).
inline QList<QDate> skippedMidnights()
{
    return {QDate(2012, 10, 21), QDate(2016, 10, 16), QDate(2018, 11, 4)};
}

// True when this run is the one in that zone.
inline bool inSaoPauloZone()
{
    return qgetenv("TZ") == "America/Sao_Paulo";
}

} // namespace testsupport
