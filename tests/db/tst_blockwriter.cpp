/*
 * Checks that BlockWriter, given an insert, typed per-row parameters, typed shared parameters and
 * a block size, writes rows inside a caller's transaction with the same result as one insert per
 * row. The fixture connects once, creates LINHAS for the whole run and empties it after each test.
 * gravadas reads the table back as text so that a whole run can be compared against a list built
 * while rows are added. One test covers blocks and shared values; the other makes a flush fail and
 * rolls back.
 */
#include "db/BlockWriter.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QtTest>

using db::BlockWriter;
using db::Statement;

// Rows sent a block at a time land as one statement per row would have written them.
class TestBlockWriter : public QObject {
    Q_OBJECT

    testsupport::TestDatabase m_db;
    db::Connection m_conn;

    // Per-row parameters, each typed from its LINHAS column; LOTE is not among them because it is
    // bound from the shared values.
    static QList<BlockWriter::Param> linhas()
    {
        return {{QStringLiteral("ID"), QStringLiteral("TYPE OF COLUMN LINHAS.ID")},
                {QStringLiteral("NOME"), QStringLiteral("TYPE OF COLUMN LINHAS.NOME")},
                {QStringLiteral("Q"), QStringLiteral("TYPE OF COLUMN LINHAS.Q")}};
    }
    // LOTE appears in the insert but not in linhas(), so every row takes it from setShared.
    static QString incluir()
    {
        return QStringLiteral("INSERT INTO LINHAS (ID, NOME, Q, LOTE) VALUES (:ID, :NOME, :Q, :LOTE)");
    }
    // Each row as "id:name:quantity:batch", in id order.
    QStringList gravadas()
    {
        Statement st(m_conn);
        st.prepare(QStringLiteral("SELECT ID, COALESCE(NOME, '-'), Q, LOTE FROM LINHAS ORDER BY ID"));
        st.execute();
        QStringList rows;
        while (st.fetch())
            rows << QStringLiteral("%1:%2:%3:%4").arg(st.value(0).toString(), st.value(1).toString(),
                                                      QString::number(st.value(2).toDouble()), st.value(3).toString());
        return rows;
    }

private slots:
    void initTestCase()
    {
        m_conn.setDatabaseName(m_db.path());
        m_conn.connect();
        Statement::exec(m_conn, QStringLiteral("CREATE TABLE LINHAS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(6), "
                                               "Q NUMERIC(15,3), LOTE INTEGER)"));
    }
    // Only the rows are removed, so each test starts from an empty table while the table itself
    // stays for the whole run.
    void cleanup() { Statement::exec(m_conn, QStringLiteral("DELETE FROM LINHAS")); }

    // Full blocks, then shorter last blocks of two sizes; shared values bound once per block;
    // quotes and accents, empty values.
    void rowsInBlocks()
    {
        QStringList esperadas;
        db::Transaction tr(m_conn);
        {
            // The last argument, 8, is the block size; the fifth names the shared parameter LOTE
            // with its type.
            BlockWriter escrever(m_conn, &tr, incluir(), linhas(), {{QStringLiteral("LOTE"), QStringLiteral("INTEGER")}}, 8);
            // The key is lowercase here and uppercase at the second setShared; the expected rows
            // carry batch 7 and then 8, so both spellings must reach LOTE.
            escrever.setShared({{QStringLiteral("lote"), 7}});
            for (int i = 1; i <= 21; ++i) {
                // Row 3 has a quote and an accent in exactly six characters, the width of NOME;
                // row 4's empty name is bound as a NULL.
                const QString nome = i == 3 ? QStringLiteral("D'Ávil") : i == 4 ? QString() : QStringLiteral("N%1").arg(i);
                escrever.add({{QStringLiteral("ID"), i}, {QStringLiteral("NOME"), nome.isEmpty() ? QVariant() : QVariant(nome)},
                              {QStringLiteral("Q"), i + 0.125}});
                esperadas << QStringLiteral("%1:%2:%3:7").arg(i).arg(nome.isEmpty() ? QStringLiteral("-") : nome).arg(i + 0.125);
            }
            // The flush comes before the shared value changes, which is why rows 1 to 21 are all
            // expected with batch 7.
            escrever.flush();  // 8 + 8 + 5
            escrever.setShared({{QStringLiteral("LOTE"), 8}});
            for (int i = 22; i <= 24; ++i) {
                escrever.add({{QStringLiteral("ID"), i}, {QStringLiteral("NOME"), QStringLiteral("N%1").arg(i)}, {QStringLiteral("Q"), 1}});
                esperadas << QStringLiteral("%1:N%1:1:8").arg(i);
            }
            escrever.flush();  // 3
            // Row 25 is left pending when the writer goes out of scope; it is missing from the
            // expected list, so leaving scope must not write it.
            escrever.add({{QStringLiteral("ID"), 25}, {QStringLiteral("NOME"), QStringLiteral("N25")}, {QStringLiteral("Q"), 2}});
            // Not flushed: not written.
        }
        tr.commit();
        QCOMPARE(gravadas(), esperadas);
    }

    // A row the database refuses fails its block, and the transaction undoes the rest.
    void refusedRowFailsTheWork()
    {
        db::Transaction tr(m_conn);
        // A block size of 4 with only two rows means nothing is sent until the explicit flush.
        BlockWriter escrever(m_conn, &tr, incluir(), linhas(), {{QStringLiteral("LOTE"), QStringLiteral("INTEGER")}}, 4);
        escrever.add({{QStringLiteral("ID"), 1}, {QStringLiteral("NOME"), QStringLiteral("A")}, {QStringLiteral("Q"), 1}});
        // Reuses ID 1, which breaks the primary key when the block is written.
        escrever.add({{QStringLiteral("ID"), 1}, {QStringLiteral("NOME"), QStringLiteral("B")}, {QStringLiteral("Q"), 1}});
        bool falhou = false;
        try {
            db::QuietErrors quiet(m_conn);
            escrever.flush();
        } catch (const std::exception &) {
            falhou = true;
        }
        QVERIFY(falhou);
        // Rolling back also removes row 1, the row the database accepted, so the table is expected
        // to be empty.
        tr.rollback();
        QCOMPARE(gravadas(), QStringList());
    }
};

PLIMO_TEST_GUILESS_MAIN(TestBlockWriter)
#include "tst_blockwriter.moc"
