#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A throwaway database made from schema/ in a temporary folder of its own.
// The first one of a test process is built by scripts/create-database; the
// following ones are copies of it.
class TestDatabase {
public:
    TestDatabase();
    // Made from these files of schema/ only ("010-sis.sql" ...), as scripts/create-database
    // made databases when they were all there was: a database of an earlier version.
    explicit TestDatabase(const QStringList &schemaFiles);
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport
