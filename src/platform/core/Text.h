#pragma once
#include <QString>

namespace core {

// The program's texts come from Windows with their lines ended by CR LF, or by a lone CR
// (a message's "\r"): the same text with every line ended by LF alone.
inline QString withLineFeeds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace core
