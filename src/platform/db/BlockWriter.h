#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace db {

class Connection;
class Statement;
class Transaction;

// Many rows written with one statement each, sent to the server a block at a time (an
// EXECUTE BLOCK that runs the statement once per row of the block): one round trip per block
// instead of one per row. The row statement names its values as parameters (":ID"); each is
// declared with its type ("TYPE OF COLUMN T.ID" takes the column's). Values every row shares
// are declared once and bound once per block. Rows wait here until a block is full, or until
// flush(), which the owner calls before its transaction ends; nothing is sent on destruction.
// A database opened in-process, where a round trip costs nothing, takes shorter blocks: there
// longer ones cost more per row than one statement per row.
//
//     db::BlockWriter inserir(conexao, nullptr,
//         "INSERT INTO T (ID, N, U) VALUES (:ID, :N, :U)",
//         {{"ID", "TYPE OF COLUMN T.ID"}, {"N", "TYPE OF COLUMN T.N"}},
//         {{"U", "TYPE OF COLUMN T.U"}});
//     inserir.setShared({{"U", usuario}});
//     for (...) inserir.add({{"ID", id}, {"N", n}});
//     inserir.flush();
class BlockWriter {
public:
    struct Param {
        QString name;  // as the row statement names it, without the colon
        QString type;
    };

    BlockWriter(Connection &connection, Transaction *transaction, const QString &rowStatement, QList<Param> rowParams,
                QList<Param> shared = {}, int rowsPerBlock = byConnection);

    // The block's size by the connection (see above).
    static constexpr int byConnection = 0;
    static constexpr int overNetwork = 32;
    static constexpr int inProcess = 16;
    ~BlockWriter();
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    void setShared(const QVariantMap &values);
    void add(const QVariantMap &row);
    void flush();

private:
    QString blockText(int rows) const;
    Statement &blockOf(int rows);

    Connection &m_connection;
    Transaction *m_transaction;
    QString m_rowStatement;
    QList<Param> m_rowParams, m_shared;
    int m_rowsPerBlock;
    QVariantMap m_sharedValues;
    QList<QVariantMap> m_pending;
    // The full block's statement, and the last one's when it was shorter: each prepared once.
    std::unique_ptr<Statement> m_full, m_short;
    int m_shortRows = 0;
};

} // namespace db
