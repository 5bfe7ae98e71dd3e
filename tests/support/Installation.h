#pragma once
#include "data/udtmSistema.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

namespace testsupport {

// A program folder whose sistema.ini points at a throwaway database and keeps the PC
// clock alone: all the system data module needs to start.
struct Installation {
    TestDatabase database;
    QTemporaryDir folder;

    Installation();
    // Over a database made from these schema files only (TestDatabase).
    explicit Installation(const QStringList &schemaFiles);
    // The folder's sistema.ini.
    QString ini() const;
    // Where the data module looks for its files: this folder, the command-line arguments,
    // and a counter-printer file of the folder's own (absent unless a test writes it).
    TdtmSistema::Environment environment(const QStringList &arguments = {}) const;

    // The database read and written on a connection of the test's own, as another
    // program would: no data module needed, and none of its handlers involved.
    void exec(const QString &sql, const QVariantMap &params = {}) const;
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) const;
};

} // namespace testsupport
