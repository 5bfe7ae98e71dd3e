/*
 * Collects rows as maps with upper-cased names and sends them as one EXECUTE BLOCK when a block's
 * worth is pending or flush() is called. The block's text repeats the row statement once per row,
 * renaming each parameter to carry the row's number. Shared values are declared once and bound on
 * every send. Two prepared statements are kept, one for full blocks and one for the last shorter
 * size, so repeated sends of the same size are not prepared again.
 */
#include "db/BlockWriter.h"

#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"

#include <QRegularExpression>
#include <QStringList>

namespace db {

namespace {

// A row's parameter in the block: its name and the row's number.
QString nameInBlock(const QString &name, int row)
{
    // E.g. parameter "ID" of row 2 becomes "ID_2", bound as ":ID_2".
    return name + QLatin1Char('_') + QString::number(row);
}

} // namespace

// byConnection picks 32 rows for a server path and 16 otherwise; any other value below 1 becomes
// 1.
BlockWriter::BlockWriter(Connection &connection, Transaction *transaction, const QString &rowStatement,
                         QList<Param> rowParams, QList<Param> shared, int rowsPerBlock)
    : m_connection(connection),
      m_transaction(transaction),
      m_rowStatement(rowStatement),
      m_rowParams(std::move(rowParams)),
      m_shared(std::move(shared)),
      m_rowsPerBlock(rowsPerBlock != byConnection ? qMax(1, rowsPerBlock)
                                                  : isServerPath(connection.databaseName()) ? overNetwork : inProcess)
{
    // Names are upper-cased here, in setShared and in add, so bound values match whatever case the
    // caller used.
    for (Param &p : m_rowParams)
        p.name = p.name.toUpper();
    for (Param &p : m_shared)
        p.name = p.name.toUpper();
}

BlockWriter::~BlockWriter() = default;

void BlockWriter::setShared(const QVariantMap &values)
{
    m_sharedValues.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_sharedValues.insert(it.key().toUpper(), it.value());
}

void BlockWriter::add(const QVariantMap &row)
{
    QVariantMap values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        values.insert(it.key().toUpper(), it.value());
    m_pending.append(std::move(values));
    // A full block is sent at once, so add can throw whatever the statement's execute throws.
    if (m_pending.size() >= m_rowsPerBlock)
        flush();
}

void BlockWriter::flush()
{
    if (m_pending.isEmpty())
        return;
    Statement &block = blockOf(int(m_pending.size()));
    QVariantMap params;
    for (const Param &p : std::as_const(m_shared))
        params.insert(p.name, m_sharedValues.value(p.name));
    for (int i = 0; i < m_pending.size(); ++i)
        for (const Param &p : std::as_const(m_rowParams))
            params.insert(nameInBlock(p.name, i), m_pending.at(i).value(p.name));
    block.clearParams();
    block.setParams(params);
    // Rows not sent are not sent twice: a failure reaches the owner, whose transaction is
    // undone whole.
    m_pending.clear();
    block.execute();
}

Statement &BlockWriter::blockOf(int rows)
{
    // Full blocks reuse m_full. Other sizes reuse m_short only when it was prepared for that
    // count: flushes of 5 and then 7 rows each prepare it anew.
    std::unique_ptr<Statement> &st = rows == m_rowsPerBlock ? m_full : m_short;
    if (!st || (rows != m_rowsPerBlock && rows != m_shortRows)) {
        st = std::make_unique<Statement>(m_connection, m_transaction);
        st->prepare(blockText(rows));
        if (rows != m_rowsPerBlock)
            m_shortRows = rows;
    }
    return *st;
}

QString BlockWriter::blockText(int rows) const
{
    QStringList declared;
    for (const Param &p : m_shared)
        declared << QStringLiteral("%1 %2 = :%1").arg(p.name, p.type);
    QStringList body;
    for (int i = 0; i < rows; ++i) {
        QString statement = m_rowStatement;
        for (const Param &p : m_rowParams) {
            const QString name = nameInBlock(p.name, i);
            declared << QStringLiteral("%1 %2 = :%1").arg(name, p.type);
            // The lookahead keeps ":ID" from matching inside ":IDX"; case is ignored, so ":id" is
            // renamed too.
            static const QString after = QStringLiteral("(?![A-Za-z0-9_$])");
            statement.replace(QRegularExpression(QLatin1Char(':') + QRegularExpression::escape(p.name) + after,
                                                 QRegularExpression::CaseInsensitiveOption),
                              QLatin1Char(':') + name);
        }
        body << statement + QLatin1Char(';');
    }
    // E.g. two rows of "... VALUES (:ID)" give "EXECUTE BLOCK (ID_0 t = :ID_0, ID_1 t = :ID_1) AS
    // BEGIN" and then one statement per line.
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN\n%2\nEND").arg(declared.join(QStringLiteral(", ")), body.join(QLatin1Char('\n')));
}

} // namespace db
