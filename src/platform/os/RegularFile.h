#pragma once
#include <QString>

class QFile;

namespace os {

// Opens path for reading only when it is a plain file (or a link to one), and never waits:
// a FIFO, a device or a socket in its place is refused at once, where an ordinary open
// would wait for a writer or a carrier for ever. False, file left closed, when refused or
// when it cannot be opened.
bool openRegularFile(QFile &file, const QString &path);

} // namespace os
