#include "dataset/ScriptRunner.h"

#include "db/Connection.h"
#include "db/SqlText.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <optional>

#include <QRegularExpression>

namespace ds {

ScriptRunner::ScriptRunner(db::Connection &connection)
    : m_connection(connection)
{
}

QStringList ScriptRunner::split(const QString &sql)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString text = sql.mid(start, end - start).trimmed();
        const QString bare = db::sqltext::withoutComments(text).trimmed();
        if (bare.isEmpty())
            return;
        const auto m = setTerm.match(bare);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements << text;
    };
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype skipped = db::sqltext::skipQuotedOrComment(sql, i);
        if (skipped != i) {
            i = skipped;
        } else if (QStringView(sql).mid(i, terminator.size()).compare(terminator, Qt::CaseInsensitive) == 0) {
            const qsizetype end = i;
            i += terminator.size();  // before take(): a SET TERM changes it
            take(end);
            start = i;
        } else {
            ++i;
        }
    }
    take(sql.size());
    return statements;
}

bool ScriptRunner::run()
{
    // A script's failures are its own business: the connection's handler (which
    // may end the program) hears nothing while the script runs.
    const db::QuietErrors quiet(m_connection);

    // Each statement commits on its own, unless a unit of work is in progress: then they all
    // belong to it (one commit at its end). A statement that fails is undone alone either way.
    db::Transaction *unit = m_connection.workTransaction();
    bool allDone = true;
    for (const QString &statement : split(m_sql)) {
        try {
            std::optional<db::Transaction> own;
            if (!unit)
                own.emplace(m_connection);
            db::Statement query(m_connection, unit ? unit : &*own);
            query.prepare(statement);
            query.execute();
            query.close();
            if (own)
                own->commit();
        } catch (const db::Error &error) {
            allDone = false;
            if (onError)
                onError(error, statement);
        }
    }
    return allDone;
}

} // namespace ds
