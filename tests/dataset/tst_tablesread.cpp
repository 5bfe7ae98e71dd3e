/*
 * Checks two parsers of SQL text from the clause helpers: tablesRead, which lists the tables a
 * statement reads, and columnsCounted, which names the columns that decide which rows come back
 * and in what order. Each check is data-driven: a _data slot fills rows of SQL with their expected
 * results, and the slot of the same name fetches each row and compares. tablesRead is expected to
 * return upper-case, alphabetically sorted names with no duplicates, and an empty list for any
 * text it cannot read completely. columnsCounted is expected to return no value at all where rows
 * depend on what is shown or on how many there are.
 */
#include "dataset/SqlClauses.h"

#include <QtTest>

// Which tables a list's statement reads: a list keeps its counts across a refresh only while
// none of them changed, so a table left out would keep counts that no longer hold. Where the
// text cannot be read, nothing is listed and the list always counts again.
class TestTablesRead : public QObject {
    Q_OBJECT

private slots:
    void tables_data()
    {
        // Expected names are upper case and alphabetical, whatever the case and order in the text,
        // because the list is compared exactly.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tables");

        // The program's own lists.
        QTest::newRow("products by description")
            << "SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO" << QStringList{"DWQ_PRODUTOS"};
        QTest::newRow("active products") << "SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A'" << QStringList{"DWQ_PRODUTOS"};
        QTest::newRow("a count's lines with their products")
            << "SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
               "FROM DWQ_INVENTARIO_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
               "ON DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO "
               "WHERE ID_INVENTARIO = :ID_INVENTARIO ORDER BY CD_PRODUTO_ORDEM"
            << QStringList{"DWQ_INVENTARIO_PRODUTOS", "DWQ_PRODUTOS"};
        // Leading and doubled blanks, and a subquery nested inside the WHERE's parentheses; the
        // subquery's table counts too.
        QTest::newRow("products of a location, subquery in the condition")
            << " SELECT * FROM DWQ_PRODUTOS  WHERE  (DWQ_PRODUTOS.TP_SITUACAO = 'A') AND (  (DWQ_PRODUTOS.TP_ESTOQUE <> 'S') OR  "
               "(DWQ_PRODUTOS.TP_ESTOQUE IS NULL) OR  (DWQ_PRODUTOS.TP_ESTOQUE = 'S' AND    DWQ_PRODUTOS.ID_PRODUTO IN     "
               "(SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES WHERE DWQ_PRODUTOS_ESTOQUES.ID_ESTOQUE = 3)))"
            << QStringList{"DWQ_PRODUTOS", "DWQ_PRODUTOS_ESTOQUES"};
        // A derived table in a JOIN: its inner FROM is read, while its alias F is not taken for a
        // table.
        QTest::newRow("a supplier's code, derived table")
            << "SELECT P.* FROM DWQ_PRODUTOS P JOIN (SELECT DISTINCT ID_PRODUTO FROM "
               "DWQ_PRODUTOS_FORNECEDORES WHERE CD_PRODUTO_FORNECEDOR = :CODIGO) F "
               "ON F.ID_PRODUTO = P.ID_PRODUTO WHERE P.TP_SITUACAO = 'A'"
            << QStringList{"DWQ_PRODUTOS", "DWQ_PRODUTOS_FORNECEDORES"};
        // Functions, CAST, CASE and IIF with their parentheses in the column list must neither be
        // taken for tables nor stop the parse.
        QTest::newRow("a product's purchases, functions and CASE")
            << "SELECT C.DT_LANCAMENTO, C.CD_DOCUMENTO, F.TX_NOME, CAST(NULL AS VARCHAR(20)), "
               "CASE WHEN PR.NR_FATOR_COMPRA <> 0 AND COALESCE(TRIM(PR.TX_UNIDADE_COMPRA), '') = COALESCE(TRIM(CP.TX_UNIDADE), '') "
               "THEN TRUNC(ROUND(IIF(PR.TP_FATOR_COMPRA = 'X', CP.NR_QUANTIDADE * PR.NR_FATOR_COMPRA, "
               "CP.NR_QUANTIDADE / PR.NR_FATOR_COMPRA) * 100, 6)) / 100.0 ELSE CP.NR_QUANTIDADE END, 'CP', 0 "
               "FROM DWQ_COMPRAS_PRODUTOS CP JOIN DWQ_COMPRAS C ON C.ID_COMPRA = CP.ID_COMPRA "
               "JOIN DWQ_PRODUTOS PR ON PR.ID_PRODUTO = CP.ID_PRODUTO LEFT JOIN BRM_FORNECEDORES F ON F.ID_FORNECEDOR = C.ID_FORNECEDOR "
               "WHERE CP.ID_PRODUTO = :P AND C.ID_ESTOQUE = :L AND C.DT_LANCAMENTO >= :D0 AND C.DT_LANCAMENTO < :FIM "
               "AND C.TP_SITUACAO <> 'X' ORDER BY C.DT_LANCAMENTO"
            << QStringList{"BRM_FORNECEDORES", "DWQ_COMPRAS", "DWQ_COMPRAS_PRODUTOS", "DWQ_PRODUTOS"};

        // Tricky texts.
        QTest::newRow("a subquery in the columns")
            << "SELECT L.*, (SELECT P.CD_PRODUTO FROM DWQ_PRODUTOS P WHERE P.ID_PRODUTO = L.ID_PRODUTO) AS CODIGO "
               "FROM DWQ_INVENTARIO_PRODUTOS L"
            << QStringList{"DWQ_INVENTARIO_PRODUTOS", "DWQ_PRODUTOS"};
        // A subquery in ORDER BY reads a table as well.
        QTest::newRow("a subquery in the order") << "SELECT * FROM DWQ_GRUPOS G ORDER BY (SELECT COUNT(*) FROM DWQ_PRODUTOS P "
                                                    "WHERE P.ID_GRUPO = G.ID_GRUPO)"
                                                 << QStringList{"DWQ_GRUPOS", "DWQ_PRODUTOS"};
        // Lower-case text, comma-separated tables and aliases with and without AS; the names come
        // back in upper case.
        QTest::newRow("a list of tables, aliases with AS")
            << "select a.x from dwq_produtos as a, dwq_grupos b, DWQ_TIPOS where a.id_grupo = b.id_grupo"
            << QStringList{"DWQ_GRUPOS", "DWQ_PRODUTOS", "DWQ_TIPOS"};
        QTest::newRow("EXISTS, nested") << "SELECT * FROM DWQ_PRODUTOS P WHERE EXISTS (SELECT 1 FROM DWQ_PRODUTOS_EAN E WHERE "
                                           "E.ID_PRODUTO = P.ID_PRODUTO AND E.CD_EAN IN (SELECT CD_EAN FROM KWQ_CONSULTAS_PRODUTOS))"
                                        << QStringList{"DWQ_PRODUTOS", "DWQ_PRODUTOS_EAN", "KWQ_CONSULTAS_PRODUTOS"};
        // EXTRACT, SUBSTRING, TRIM and IS DISTINCT FROM use the word FROM without naming a table.
        QTest::newRow("FROM inside functions is no table")
            << "SELECT EXTRACT(YEAR FROM DT_LANCAMENTO), SUBSTRING(CD_DOCUMENTO FROM 1 FOR 3), TRIM(LEADING '0' FROM CD_DOCUMENTO) "
               "FROM DWQ_ENTRADAS WHERE A IS DISTINCT FROM B"
            << QStringList{"DWQ_ENTRADAS"};
        // Words inside quoted literals, doubled quotes, block comments and line comments are
        // skipped.
        QTest::newRow("words in literals and comments")
            << "SELECT 'FROM DWQ_CLASSES' AS X /* FROM DWQ_TIPOS */ FROM DWQ_GRUPOS -- JOIN DWQ_ROTAS\n WHERE TX = 'a''JOIN b'"
            << QStringList{"DWQ_GRUPOS"};
        // Both sides of a UNION are read; the result is alphabetical, not in the order of the
        // text.
        QTest::newRow("a union") << "SELECT ID_PRODUTO FROM DWQ_VENDAS_PRODUTOS UNION ALL SELECT ID_PRODUTO FROM DWQ_COMPRAS_PRODUTOS"
                                 << QStringList{"DWQ_COMPRAS_PRODUTOS", "DWQ_VENDAS_PRODUTOS"};
        // PLAN, ROWS and WITH LOCK after the table add no tables.
        QTest::newRow("a plan and a lock")
            << "SELECT * FROM DWQ_PRODUTOS P PLAN (P INDEX (PK_DWQ_PRODUTOS)) ORDER BY ID_PRODUTO ROWS 10 WITH LOCK"
            << QStringList{"DWQ_PRODUTOS"};
        // A table named twice is listed once, and a closing semicolon is accepted.
        QTest::newRow("the same table twice, a closing semicolon")
            << "SELECT * FROM DWQ_PRODUTOS A JOIN DWQ_PRODUTOS B ON B.ID_PRODUTO = A.ID_PRODUTO;" << QStringList{"DWQ_PRODUTOS"};

        // Texts that cannot be told: nothing listed.
        QTest::newRow("a selectable procedure") << "SELECT * FROM SALDOS(:P)" << QStringList{};
        // A name followed by parentheses may read tables that cannot be seen in the text, so the
        // whole list is given up rather than listed in part.
        QTest::newRow("a function of the database") << "SELECT PRECO(ID_PRODUTO) FROM DWQ_PRODUTOS" << QStringList{};
        QTest::newRow("a procedure in a subquery")
            << "SELECT * FROM DWQ_PRODUTOS WHERE ID_PRODUTO IN (SELECT ID FROM ESCOLHIDOS(1))" << QStringList{};
        // A common table expression's name is no table, so the text is not listed at all.
        QTest::newRow("a common table expression")
            << "WITH X AS (SELECT * FROM DWQ_PRODUTOS) SELECT * FROM X" << QStringList{};
        // Quoted identifiers are not read, so nothing is listed.
        QTest::newRow("a quoted name") << "SELECT * FROM \"DWQ_PRODUTOS\"" << QStringList{};
        QTest::newRow("not a select") << "UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'x'" << QStringList{};
        QTest::newRow("an execute block") << "EXECUTE BLOCK AS BEGIN END" << QStringList{};
        // A parenthesized group of joins in FROM is not read, so nothing is listed.
        QTest::newRow("a parenthesis of joins")
            << "SELECT * FROM (DWQ_PRODUTOS P JOIN DWQ_GRUPOS G ON G.ID_GRUPO = P.ID_GRUPO)" << QStringList{};
        QTest::newRow("a table from a parameter") << "SELECT * FROM :T" << QStringList{};
        // An unclosed parenthesis gives up the whole text.
        QTest::newRow("unbalanced") << "SELECT * FROM DWQ_PRODUTOS WHERE (A = 1" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        // With no FROM the list is empty, just as for a text that cannot be read.
        QTest::newRow("no table") << "SELECT 1" << QStringList{};
    }

    void tables()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tables);
        // Compared exactly: a missing, extra or out-of-order name fails the row.
        QCOMPARE(ds::sql::tablesRead(sql), tables);
    }

    // The names a list's counts depend on: a column left out would let counts be kept after a
    // write that changed them. Only columns merely shown may be left out; where the rows
    // depend on what is shown, nothing is told and the tables' whole marks prove the counts.
    void columnsCounted_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QStringList>("counted");  // among the names told
        QTest::addColumn<QStringList>("shown");    // not among them

        // ORDER BY columns decide the row order, so they are counted.
        QTest::newRow("products by description")
            << "SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO" << true << QStringList{"TX_DESCRICAO"} << QStringList{};
        // WHERE columns decide which rows come back, so they are counted.
        QTest::newRow("active products") << "SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A'" << true
                                         << QStringList{"TP_SITUACAO"} << QStringList{};
        // Columns in ON, WHERE and ORDER BY are counted, while the joined table's merely shown
        // columns are left out.
        QTest::newRow("a count's lines with their products")
            << "SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
               "FROM DWQ_INVENTARIO_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
               "ON DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO "
               "WHERE ID_INVENTARIO = :ID_INVENTARIO ORDER BY CD_PRODUTO_ORDEM"
            << true << QStringList{"ID_PRODUTO", "ID_INVENTARIO", "CD_PRODUTO_ORDEM"} << QStringList{"CD_PRODUTO", "TX_DESCRICAO"};
        // Columns only shown are left out even when aliased, with or without AS, to their own
        // name; the ORDER BY column is kept.
        QTest::newRow("a shown column named as itself, by alias, ordered by another")
            << "SELECT P.ID_PRODUTO, P.CD_PRODUTO CD_PRODUTO, P.VL_CUSTO AS VL_CUSTO FROM DWQ_PRODUTOS P ORDER BY P.TX_DESCRICAO"
            << true << QStringList{"TX_DESCRICAO"} << QStringList{"ID_PRODUTO", "CD_PRODUTO", "VL_CUSTO"};
        // A column both shown and ordered by is counted because of the ORDER BY.
        QTest::newRow("a shown column also ordered by")
            << "SELECT CD_PRODUTO, TX_DESCRICAO FROM DWQ_PRODUTOS ORDER BY CD_PRODUTO" << true << QStringList{"CD_PRODUTO"}
            << QStringList{"TX_DESCRICAO"};
        // ORDER BY an alias counts the column behind it, and the ON column of the join is counted
        // too.
        QTest::newRow("ordered by an alias of a column")
            << "SELECT F.TX_NOME AS FABRICANTE, P.CD_PRODUTO FROM DWQ_PRODUTOS P JOIN DWQ_FABRICANTES F ON F.ID_FABRICANTE = P.ID_FABRICANTE ORDER BY FABRICANTE"
            << true << QStringList{"TX_NOME", "ID_FABRICANTE"} << QStringList{"CD_PRODUTO"};
        // Columns inside an expression or a scalar subquery in the select list are counted, not
        // treated as merely shown.
        QTest::newRow("an expression shown")
            << "SELECT ID_PRODUTO, COALESCE(VL_CUSTO, 0) * 2 AS DOBRO, (SELECT MAX(NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS I WHERE I.ID_PRODUTO = P.ID_PRODUTO) M FROM DWQ_PRODUTOS P"
            << true << QStringList{"VL_CUSTO", "NR_CONTAGEM"} << QStringList{};
        // The subquery's own condition column and the IN column are both counted.
        QTest::newRow("a condition in a subquery")
            << "SELECT * FROM DWQ_PRODUTOS WHERE ID_PRODUTO IN (SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES WHERE ID_ESTOQUE = 3)"
            << true << QStringList{"ID_PRODUTO", "ID_ESTOQUE"} << QStringList{};
        // IS DISTINCT FROM is read as a comparison here, so both of its sides are counted.
        QTest::newRow("IS DISTINCT FROM") << "SELECT CD_PRODUTO FROM DWQ_PRODUTOS WHERE TX_DESCRICAO IS DISTINCT FROM CD_PRODUTO"
                                          << true << QStringList{"TX_DESCRICAO", "CD_PRODUTO"} << QStringList{};
        // The rows depend on what is shown or on how many there are.
        for (const char *sql : {"SELECT DISTINCT TX_LOCALIZACAO FROM DWQ_PRODUTOS",
                                "SELECT TX_LOCALIZACAO, COUNT(*) FROM DWQ_PRODUTOS GROUP BY TX_LOCALIZACAO",
                                "SELECT FIRST 10 * FROM DWQ_PRODUTOS ORDER BY VL_CUSTO",
                                "SELECT * FROM DWQ_PRODUTOS ROWS 5",
                                "SELECT CD_PRODUTO FROM DWQ_PRODUTOS UNION SELECT CD_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES",
                                "SELECT CD_PRODUTO, VL_CUSTO FROM DWQ_PRODUTOS ORDER BY 2",
                                "SELECT CD_PRODUTO, TX_DESCRICAO FROM DWQ_PRODUTOS ORDER BY CD_PRODUTO, 2",
                                "SELECT ID_PRODUTO, ROW_NUMBER() OVER (ORDER BY VL_CUSTO) FROM DWQ_PRODUTOS",
                                "SELECT \"CD_PRODUTO\" FROM DWQ_PRODUTOS", "UPDATE DWQ_PRODUTOS SET VL_CUSTO = 1", ""})
            QTest::newRow(sql) << QString::fromLatin1(sql) << false << QStringList{} << QStringList{};
    }

    void columnsCounted()
    {
        QFETCH(QString, sql);
        QFETCH(bool, told);
        QFETCH(QStringList, counted);
        QFETCH(QStringList, shown);
        // An empty optional means the columns cannot be told; the test then only checks that told
        // is false.
        const std::optional<QStringList> names = ds::sql::columnsCounted(sql);
        QCOMPARE(names.has_value(), told);
        if (!names)
            return;
        // Only membership is checked, so extra names or their order do not fail the row; the
        // failure message lists every name that was told.
        for (const QString &name : counted)
            QVERIFY2(names->contains(name), qPrintable(name + QStringLiteral(" left out: ") + names->join(QLatin1Char(','))));
        // A merely shown column among the names would let a change to it force a needless recount,
        // so its presence fails the row.
        for (const QString &name : shown)
            QVERIFY2(!names->contains(name), qPrintable(name + QStringLiteral(" counted though only shown")));
    }
};

QTEST_GUILESS_MAIN(TestTablesRead)
#include "tst_tablesread.moc"
