#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
class Error;
}

namespace ds {

// Runs an SQL script: statements ended by the terminator (";" until a
// "SET TERM x ;" changes it), each in a transaction of its own committed right
// after it, so that what one statement creates the next can use.
class ScriptRunner {
public:
    explicit ScriptRunner(db::Connection &connection);

    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // Runs every statement; one that fails goes to onError (never to the
    // connection's handler) and the next one runs. True when none failed.
    bool run();

    std::function<void(const db::Error &error, const QString &statement)> onError;

    // The statements of a script, without terminators, SET TERM or blank ones.
    static QStringList split(const QString &sql);

private:
    db::Connection &m_connection;
    QString m_sql;
};

} // namespace ds
