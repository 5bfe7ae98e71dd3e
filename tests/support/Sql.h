#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace testsupport {

// Statements of a test on the system data module's connection (dtmSistema must exist),
// committed at once.
void exec(const QString &sql, const QVariantMap &params = {});
QVariant scalar(const QString &sql, const QVariantMap &params = {});

} // namespace testsupport
