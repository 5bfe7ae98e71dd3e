#pragma once
#include <QString>

namespace testsupport {

// A Firebird command-line tool (gfix, isql-fb ...): on PATH, else where Debian's
// firebird3.0-utils puts it. Empty when it is nowhere; the caller fails with
// missingFirebirdTool's message.
QString firebirdTool(const QString &name);
QByteArray missingFirebirdTool(const QString &name);

// The Firebird folder of the client library this process uses (firebird.msg, plugins/,
// intl/ ...), wherever the distribution keeps it; empty when not found.
QString firebirdSystemFolder();

} // namespace testsupport
