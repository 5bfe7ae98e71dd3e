#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A throwaway database made from schema/ in a temporary folder of its own.
// The first one of a test process is built by scripts/create-database; the
// following ones are copies of it.
class TestDatabase {
public:
    TestDatabase();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testsupport
