/*
 * Checks a test database against what the inventory datasets, screens and balances expect of its
 * tables. One connection is opened in initTestCase and shared by every slot and helper. The
 * helpers read the RDB$ system tables for a table's primary key, its columns and its active
 * indexes. Each data-driven slot receives its cases from the matching _data slot: tables, query
 * texts, rows to delete or columns to index. Slots that write do so inside a db::Transaction, and
 * only writesLeaveNoTrace commits. That slot then compares the row counts of every user table
 * before and after its writes.
 */
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QtTest>

using db::Statement;

// The inventory tables as scripts/create-database builds them: keys, the columns the
// datasets and screens read, the refusals of rows still in use, the description search
// and the indexes of the balances.
class TestSchemaInventory : public QObject {
    Q_OBJECT

    testsupport::TestDatabase m_db;
    // The one connection every helper and slot prepares its statements on; it is usable only after
    // initTestCase has pointed it at m_db's file and connected.
    db::Connection m_conn;

    // Runs a query whose single parameter :T takes a table name and returns the first column of
    // every row, trimmed so that blank-padded system-table names compare equal to the plain names
    // in the test data. A table that doesn't exist simply gives an empty list.
    QStringList strings(const QString &sql, const QString &table)
    {
        Statement s(m_conn);
        s.prepare(sql);
        // Bound as a parameter, so the name needs no quoting inside the SQL text.
        s.setParam(QStringLiteral("T"), table);
        s.execute();
        QStringList result;
        // Reads until fetch reports no further row; the order of the result is the caller's ORDER
        // BY.
        while (s.fetch())
            result << s.value(0).toString().trimmed();
        return result;
    }

    // Key columns in key order, because segments are sorted by RDB$FIELD_POSITION:
    // DWQ_PRODUTOS_FORNECEDORES must give ID_PRODUTO before ID_FORNECEDOR to match its expected
    // key. A table without a primary key gives an empty list, which fails any expected key.
    QStringList primaryKey(const QString &table)
    {
        return strings(QStringLiteral(
            "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C"
            " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
            " WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
            " ORDER BY S.RDB$FIELD_POSITION"), table);
    }

    // Every column of the table in declared position order, including the copies named by
    // copiesKeptByTheDatabase; tablesAndKeys removes those itself before counting.
    QStringList columns(const QString &table)
    {
        return strings(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS"
                                      " WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"),
                       table);
    }

    // The active indexes of a table, each as its columns in order.
    QList<QStringList> indexes(const QString &table)
    {
        Statement s(m_conn);
        // Joins each index to its segments and leaves out inactive indexes; COALESCE treats a null
        // inactive flag as active.
        s.prepare(QStringLiteral(
            "SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I"
            " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
            " WHERE I.RDB$RELATION_NAME = :T AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"
            " ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
        s.setParam(QStringLiteral("T"), table);
        s.execute();
        QList<QStringList> result;
        // Name of the index the previous segment belonged to; a change of name opens a new list.
        QString last;
        while (s.fetch()) {
            const QString name = s.value(0).toString().trimmed();
            // Rows arrive sorted by index name and then by position, so the segments of one index
            // are adjacent: rows (A, X), (A, Y), (B, Z) become [[X, Y], [Z]]. The isEmpty test
            // makes the very first row open a list even if its name equals the empty starting
            // value of last.
            if (name != last || result.isEmpty())
                result.append(QStringList());
            last = name;
            // Appends the column to the list just opened or to the one still being filled; index
            // names themselves are not kept, since balanceIndexes only needs the column lists.
            result.last() << s.value(1).toString().trimmed();
        }
        return result;
    }

    // The location and date of their document that movement lines carry for the balances,
    // and the product's code that count lines carry for their order, kept by the database;
    // no dataset declares them.
    static const QStringList &copiesKeptByTheDatabase()
    {
        // Built once on first call and shared by every later call. tablesAndKeys strips these
        // names from a table's columns before counting, and balanceIndexes expects movement lines
        // to be indexed on these same ID_ESTOQUE_MOV and DT_MOV columns.
        static const QStringList copies{"ID_ESTOQUE_MOV",       "DT_MOV",       "ID_ESTOQUE_MOV_ENTRADA", "DT_MOV_ENTRADA",
                                        "ID_ESTOQUE_MOV_SAIDA", "DT_MOV_SAIDA", "CD_PRODUTO_ORDEM"};
        return copies;
    }

private slots:
    void initTestCase()
    {
        // setDatabaseName must come before connect, and every later slot relies on this connection
        // being open.
        m_conn.setDatabaseName(m_db.path());
        m_conn.connect();
    }

    void tablesAndKeys_data()
    {
        QTest::addColumn<QStringList>("key");
        // Columns the datasets declare over the table (joined product columns not
        // counted); 0 where the table belongs to other modules and only some are known.
        QTest::addColumn<int>("columnCount");
        // Each row's tag is the table name itself: tablesAndKeys reads it back with
        // currentDataTag, so a tag must be spelt exactly as the table is stored.
        QTest::newRow("DWQ_CONFIGURACAO") << QStringList{"ID_CONFIGURACAO"} << 70;
        QTest::newRow("DWQ_ESTOQUES") << QStringList{"ID_ESTOQUE"} << 7;
        QTest::newRow("DWQ_FABRICANTES") << QStringList{"ID_FABRICANTE"} << 7;
        QTest::newRow("DWQ_CLASSES") << QStringList{"ID_CLASSE"} << 6;
        QTest::newRow("DWQ_GRUPOS") << QStringList{"ID_GRUPO"} << 7;
        QTest::newRow("DWQ_HISTORICO") << QStringList{"ID_HISTORICO"} << 5;
        QTest::newRow("DWQ_TIPOS") << QStringList{"ID_TIPO"} << 11;
        QTest::newRow("DWQ_TAMANHOS") << QStringList{"ID_TAMANHO"} << 14;
        QTest::newRow("DWQ_UNIDADES") << QStringList{"ID_UNIDADE"} << 6;
        // The 134 declared product columns are counted here; productColumnsOfTheScreens separately
        // checks that the names the screens bind are among them.
        QTest::newRow("DWQ_PRODUTOS") << QStringList{"ID_PRODUTO"} << 134;
        QTest::newRow("DWQ_PRODUTOS_ESTOQUES") << QStringList{"ID_ITEM"} << 10;
        QTest::newRow("DWQ_PRODUTOS_LOTES") << QStringList{"ID_LOTE"} << 12;
        QTest::newRow("DWQ_PRODUTOS_SERIES") << QStringList{"ID_SERIE"} << 8;
        QTest::newRow("DWQ_PRODUTOS_FOTOS") << QStringList{"ID_FOTO"} << 9;
        // The only composite key in the list, so the order of its two columns is checked as well.
        QTest::newRow("DWQ_PRODUTOS_FORNECEDORES") << QStringList{"ID_PRODUTO", "ID_FORNECEDOR"} << 7;
        QTest::newRow("DWQ_PRODUTOS_COMPONENTES") << QStringList{"ID_ITEM"} << 8;
        QTest::newRow("DWQ_PRODUTOS_PRECOS") << QStringList{"ID_PRECO"} << 18;
        QTest::newRow("DWQ_PRODUTOS_FORMATOS") << QStringList{"ID_FORMATO"} << 7;
        QTest::newRow("DWQ_PRODUTOS_APLICACOES") << QStringList{"ID_APLICACAO"} << 6;
        QTest::newRow("DWQ_PRODUTOS_EAN") << QStringList{"ID_ITEM"} << 5;
        QTest::newRow("DWQ_ENTRADAS") << QStringList{"ID_ENTRADA"} << 14;
        QTest::newRow("DWQ_ENTRADAS_PRODUTOS") << QStringList{"ID_ITEM"} << 15;
        QTest::newRow("DWQ_SAIDAS") << QStringList{"ID_SAIDA"} << 15;
        QTest::newRow("DWQ_SAIDAS_PRODUTOS") << QStringList{"ID_ITEM"} << 15;
        QTest::newRow("DWQ_TRANSFERENCIAS") << QStringList{"ID_TRANSFERENCIA"} << 16;
        QTest::newRow("DWQ_TRANSFERENCIAS_PRODUTOS") << QStringList{"ID_ITEM"} << 12;
        QTest::newRow("DWQ_INVENTARIO") << QStringList{"ID_INVENTARIO"} << 18;
        QTest::newRow("DWQ_INVENTARIO_PRODUTOS") << QStringList{"ID_ITEM"} << 16;
        // Rows from here on with a 0 check only the key; the column count is skipped for them.
        QTest::newRow("DWQ_SERIES") << QStringList{"ID_SERIE"} << 0;
        QTest::newRow("DWQ_CFOP") << QStringList{"ID_CFOP"} << 0;
        QTest::newRow("DWQ_ALIQUOTAS") << QStringList{"ID_ALIQUOTA"} << 0;
        QTest::newRow("DWQ_ALIQUOTAS_CFOP") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_ICMS") << QStringList{"ID_ICMS"} << 0;
        QTest::newRow("DWQ_COMISSOES") << QStringList{"ID_COMISSAO"} << 0;
        QTest::newRow("DWQ_VENDEDORES") << QStringList{"ID_VENDEDOR"} << 0;
        QTest::newRow("DWQ_VENDEDORES_KXJ") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_VENDEDORES_FABRICANTES") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_CLIENTES_MOVIMENTO") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_PONTOSVENDA") << QStringList{"ID_PONTOVENDA"} << 0;
        QTest::newRow("DWQ_INDICACOES") << QStringList{"ID_INDICACAO"} << 0;
        QTest::newRow("DWQ_TRANSPORTADORAS") << QStringList{"ID_TRANSPORTADORA"} << 0;
        QTest::newRow("DWQ_TRANSPORTADORAS_CONTATOS") << QStringList{"ID_CONTATO"} << 0;
        QTest::newRow("DWQ_MOTORISTAS") << QStringList{"ID_MOTORISTA"} << 0;
        QTest::newRow("DWQ_ROTAS") << QStringList{"ID_ROTA"} << 0;
        QTest::newRow("DWQ_APLICACOES") << QStringList{"ID_APLICACAO"} << 0;
        QTest::newRow("DWQ_ACABAMENTOS") << QStringList{"ID_ACABAMENTO"} << 0;
        QTest::newRow("DWQ_COMPRAS") << QStringList{"ID_COMPRA"} << 43;
        QTest::newRow("DWQ_COMPRAS_PRODUTOS") << QStringList{"ID_ITEM"} << 23;
        QTest::newRow("DWQ_VENDAS") << QStringList{"ID_VENDA"} << 108;
        QTest::newRow("DWQ_VENDAS_PRODUTOS") << QStringList{"ID_ITEM"} << 77;
        QTest::newRow("DWQ_VENDAS_COMPONENTES") << QStringList{"ID_ITEM_COMPONENTE"} << 9;
        QTest::newRow("DWQ_PEDIDOS") << QStringList{"ID_PEDIDO"} << 46;
        QTest::newRow("DWQ_PEDIDOS_PRODUTOS") << QStringList{"ID_ITEM"} << 31;
        QTest::newRow("DWQ_PEDIDOS_COMPONENTES") << QStringList{"ID_ITEM_COMPONENTE"} << 9;
        QTest::newRow("DWQ_ORDENSCOMPRA") << QStringList{"ID_ORDEMCOMPRA"} << 33;
        QTest::newRow("DWQ_ORDENSCOMPRA_PRODUTOS") << QStringList{"ID_ITEM"} << 17;
        QTest::newRow("DWQ_DEVOLUCOES") << QStringList{"ID_DEVOLUCAO"} << 21;
        QTest::newRow("DWQ_DEVOLUCOES_PRODUTOS") << QStringList{"ID_ITEM"} << 14;
        QTest::newRow("DWQ_RETORNO") << QStringList{"ID_RETORNO"} << 17;
        QTest::newRow("DWQ_RETORNO_PRODUTOS") << QStringList{"ID_ITEM"} << 10;
        QTest::newRow("DWQ_ORCAMENTOS") << QStringList{"ID_ORCAMENTO"} << 0;
        QTest::newRow("DWQ_ORCAMENTOS_PRODUTOS") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_ORCAMENTOS_COMPONENTES") << QStringList{"ID_ITEM_COMPONENTE"} << 0;
        QTest::newRow("DWQ_COTACOES") << QStringList{"ID_COTACAO"} << 0;
        QTest::newRow("DWQ_COTACOES_PRODUTOS") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_REQUISICOES") << QStringList{"ID_REQUISICAO"} << 0;
        QTest::newRow("DWQ_REQUISICOES_PRODUTOS") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("KWQ_CONSULTAS") << QStringList{"ID_CONSULTA"} << 0;
        QTest::newRow("KWQ_CONSULTAS_PRODUTOS") << QStringList{"ID_ITEM"} << 0;
        QTest::newRow("DWQ_CLIENTES_PRODUTOS") << QStringList{"ID_ITEM"} << 0;
    }

    void tablesAndKeys()
    {
        QFETCH(QStringList, key);
        QFETCH(int, columnCount);
        // The table under test is taken from the row's tag, not from a data column.
        const QString table = QString::fromLatin1(QTest::currentDataTag());
        // Compares names and their order, so a key with the right columns in the wrong order also
        // fails.
        QCOMPARE(primaryKey(table), key);
        // For DWQ_SERIES (0) the slot stops after the key; for DWQ_ESTOQUES (7) the column count
        // is compared as well.
        if (columnCount > 0) {
            QStringList own = columns(table);
            // Example: a lines table holding 15 declared columns plus ID_ESTOQUE_MOV and DT_MOV
            // lists 17 here and compares as 15. A new database-kept copy therefore leaves the
            // expected count alone, while any other new column changes it.
            own.removeIf([](const QString &c) { return copiesKeptByTheDatabase().contains(c); });
            QCOMPARE(own.size(), columnCount);
        }
    }

    // The product columns that the product form, its side forms, the movement forms,
    // the labels and the reports bind or read.
    void productColumnsOfTheScreens()
    {
        // Space-separated names split into a list. Every literal piece ends in a space, which
        // keeps the last name of one piece apart from the first name of the next once the pieces
        // are joined; without it the two would fuse into one name that is never found.
        const QStringList used = QStringLiteral(
            "CD_PRODUTO TX_DESCRICAO CD_PRODUTO_FABRICANTE TP_SITUACAO ID_PRODUTO TP_PRODUTO CD_EAN "
            "ID_CLASSE ID_GRUPO ID_FABRICANTE CD_CLASSIFICACAO_FISCAL CD_SITUACAO_TRIBUTARIA "
            "CD_MINISTERIO_SAUDE TX_CONTEUDO DT_COMPRA VL_COMPRA VL_FRETE TP_CONSIGNADO ID_CONSIGNATARIO "
            "PR_COMISSAO VL_CUSTO VL_OUTROS VL_SUBSTITUICAO_TRIBUTARIA VL_DIFERENCA_ICMS VL_MAIOR_CUSTO "
            "DT_MAIOR_CUSTO VL_MENOR_CUSTO DT_MENOR_CUSTO PR_DESCONTO_CUSTO VL_DESCONTO_CUSTO "
            "PR_FINANCEIRO_CUSTO VL_FINANCEIRO_CUSTO PR_MARGEM_A PR_MARGEM_B PR_MARGEM_C PR_MARGEM_D "
            "PR_MARGEM_E PR_MARGEM_F PR_ICMS_COMPRA TP_ICMS_VENDA PR_ICMS_VENDA PR_IPI_COMPRA PR_IPI_VENDA "
            "VL_VENDA_A VL_VENDA_B VL_VENDA_C VL_VENDA_D VL_VENDA_E VL_VENDA_F TP_CALCULO "
            "TX_DESCRICAO_REDUZIDA TL_DESCRICAO_COMPLETA NR_LARGURA NR_ALTURA NR_COMPRIMENTO "
            "TX_LOCALIZACAO TX_UNIDADE_ESTOQUE NR_QUANTIDADE_EMBALAGEM TX_UNIDADE_EMBALAGEM "
            "NR_FATOR_COMPRA TX_UNIDADE_COMPRA TP_FATOR_COMPRA NR_PESO_BRUTO NR_PESO_LIQUIDO TP_IMPRIMIR "
            "ID_ALIQUOTA NR_ETIQUETAS VL_IPI NR_VALIDADE TP_VALIDADE TP_VENDAS TP_COMPRAS TP_FABRICACAO "
            "TP_LOTE CD_LOTE ID_CONTA_DESPESA TP_SERIE TP_GARANTIA NR_GARANTIA TP_COMPONENTES TP_ESTOQUE "
            "NR_DECIMAIS TX_NORMA_TECNICA TX_TAMANHO CD_CLASSIFICACAO_EXPORTACAO NR_FATOR_FABRICACAO "
            "TX_UNIDADE_FABRICACAO TP_FATOR_FABRICACAO TP_VITRINE TP_SITE ID_TAMANHO TP_BALANCA CD_ATALHO "
            "TX_DESCRICAO_INGLES TX_DESCRICAO_ESPANHOL NR_FABRICACAO_QUANTIDADE VL_FABRICACAO_PRODUTOS "
            "VL_FABRICACAO_SERVICOS VL_FABRICACAO_CUSTO VL_FABRICACAO_UNITARIO VL_ICMS_COMPRA TP_TABELA "
            "TX_PROCESSO_VERSAO ID_TIPO CD_CSOSN PR_PERDA_COMPRIMENTO NR_PERDA_LARGURA DT_PROMOCAO "
            "VL_PROMOCAO CD_GRADE ID_USUARIO DT_ATUALIZACAO").split(QLatin1Char(' '));
        // Read once; the loop below only looks names up in it.
        const QStringList present = columns(QStringLiteral("DWQ_PRODUTOS"));
        QStringList missing;
        for (const QString &column : used)
            if (!present.contains(column))
                missing << column;
        // Comparing the gathered list with an empty one makes a failure print every missing name
        // at once instead of stopping at the first.
        QCOMPARE(missing, QStringList());
    }

    // Each dataset's own query, with the columns it orders, filters and joins on.
    void queriesOfTheDatasets_data()
    {
        // Row tags are the dataset names; each text is the dataset's query as written, parameters
        // included.
        QTest::addColumn<QString>("sql");
        QTest::newRow("tblEstoques")
            << QStringLiteral("SELECT * FROM DWQ_ESTOQUES ORDER BY TX_DESCRICAO");
        QTest::newRow("tblFabricantes")
            << QStringLiteral("SELECT * FROM DWQ_FABRICANTES ORDER BY TX_NOME");
        QTest::newRow("tblClasses")
            << QStringLiteral("SELECT * FROM DWQ_CLASSES ORDER BY TX_DESCRICAO");
        QTest::newRow("tblGrupos")
            << QStringLiteral("SELECT * FROM DWQ_GRUPOS ORDER BY TX_DESCRICAO");
        // Same table as tblGrupos but with a filter, so preparing it also checks that ID_CLASSE
        // exists on DWQ_GRUPOS.
        QTest::newRow("tblClassesGrupos")
            << QStringLiteral("SELECT * FROM DWQ_GRUPOS WHERE ID_CLASSE = :ID_CLASSE ORDER BY TX_DESCRICAO");
        QTest::newRow("tblHistorico")
            << QStringLiteral("SELECT * FROM DWQ_HISTORICO ORDER BY TX_DESCRICAO");
        QTest::newRow("tblTipos")
            << QStringLiteral("SELECT * FROM DWQ_TIPOS ORDER BY TX_DESCRICAO");
        QTest::newRow("tblUnidades")
            << QStringLiteral("SELECT * FROM DWQ_UNIDADES ORDER BY TX_UNIDADE");
        QTest::newRow("tblProdutos")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO");
        QTest::newRow("tblProdutosEstoques")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_ESTOQUES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY "
                              "ID_ESTOQUE");
        QTest::newRow("tblProdutosLotes")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_LOTES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY CD_LOTE");
        QTest::newRow("tblProdutosSeries")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_SERIES WHERE ID_PRODUTO = :ID_PRODUTO AND ID_LOTE = "
                              ":ID_LOTE ORDER BY CD_SERIE");
        QTest::newRow("tblProdutosFotos")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = :ID_PRODUTO");
        QTest::newRow("tblProdutosFornecedores")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FORNECEDORES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY "
                              "DT_COMPRA");
        QTest::newRow("tblProdutosComponentes")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_COMPONENTES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY "
                              "NR_ITEM");
        QTest::newRow("tblProdutosPrecos")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_PRECOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY ID_PRECO");
        QTest::newRow("tblProdutosFormatos")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FORMATOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY "
                              "NR_QUANTIDADE");
        QTest::newRow("tblProdutosAplicacoes")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_APLICACOES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY "
                              "TX_DESCRICAO");
        QTest::newRow("tblProdutosEan")
            << QStringLiteral("SELECT * FROM DWQ_PRODUTOS_EAN WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY CD_EAN");
        // Names each column instead of *, so each of these nine columns must exist on DWQ_PRODUTOS
        // for the prepare to pass.
        QTest::newRow("tblListagemProdutos")
            << QStringLiteral("SELECT ID_PRODUTO, CD_PRODUTO, CD_PRODUTO_FABRICANTE, TX_DESCRICAO, "
                              "TX_UNIDADE_ESTOQUE, TX_UNIDADE_EMBALAGEM, TX_UNIDADE_COMPRA, VL_COMPRA, "
                              "TX_NORMA_TECNICA FROM DWQ_PRODUTOS");
        QTest::newRow("tblEntradas")
            << QStringLiteral("SELECT * FROM DWQ_ENTRADAS ORDER BY CD_ENTRADA");
        // A comma join with the condition in WHERE; the prepare checks both tables and every
        // qualified column the text names.
        QTest::newRow("tblEntradasProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "DWQ_ENTRADAS_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_ENTRADAS_PRODUTOS WHERE "
                              "DWQ_ENTRADAS_PRODUTOS.ID_ENTRADA = :ID_ENTRADA AND DWQ_ENTRADAS_PRODUTOS.ID_PRODUTO "
                              "= DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblSaidas")
            << QStringLiteral("SELECT * from DWQ_SAIDAS ORDER BY CD_SAIDA");
        QTest::newRow("tblSaidasProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "DWQ_SAIDAS_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_SAIDAS_PRODUTOS WHERE "
                              "DWQ_SAIDAS_PRODUTOS.ID_SAIDA = :ID_SAIDA AND DWQ_SAIDAS_PRODUTOS.ID_PRODUTO = "
                              "DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblTransferencias")
            << QStringLiteral("SELECT * from DWQ_TRANSFERENCIAS ORDER BY CD_TRANSFERENCIA");
        QTest::newRow("tblTransferenciasProdutos")
            << QStringLiteral("SELECT * from DWQ_TRANSFERENCIAS_PRODUTOS WHERE ID_TRANSFERENCIA = :ID_TRANSFERENCIA");
        QTest::newRow("tblInventario")
            << QStringLiteral("SELECT * from DWQ_INVENTARIO ORDER BY DT_INVENTARIO");
        QTest::newRow("tblInventarioProdutos")
            << QStringLiteral("SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
                              "FROM DWQ_INVENTARIO_PRODUTOS, DWQ_PRODUTOS WHERE ID_INVENTARIO = :ID_INVENTARIO AND "
                              "DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO ORDER BY "
                              "DWQ_PRODUTOS.CD_PRODUTO");
        QTest::newRow("tblCompras")
            << QStringLiteral("SELECT * FROM DWQ_COMPRAS ORDER BY DT_COMPRA");
        QTest::newRow("tblComprasProdutos")
            << QStringLiteral("SELECT * FROM DWQ_COMPRAS_PRODUTOS WHERE ID_COMPRA = :ID_COMPRA");
        // Two sort columns, so both DT_VENDA and CD_VENDA must exist.
        QTest::newRow("tblVendas")
            << QStringLiteral("SELECT * FROM DWQ_VENDAS ORDER BY DT_VENDA, CD_VENDA");
        QTest::newRow("tblVendasProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_VENDAS_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_VENDAS_PRODUTOS WHERE DWQ_VENDAS_PRODUTOS.ID_VENDA = "
                              ":ID_VENDA AND DWQ_VENDAS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblVendasComponentes")
            << QStringLiteral("SELECT DWQ_VENDAS_COMPONENTES.* FROM DWQ_VENDAS_COMPONENTES WHERE "
                              "DWQ_VENDAS_COMPONENTES.ID_ITEM = :ID_ITEM");
        QTest::newRow("tblPedidos")
            << QStringLiteral("SELECT * FROM DWQ_PEDIDOS ORDER BY CD_PEDIDO");
        QTest::newRow("tblPedidosProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_PEDIDOS_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_PEDIDOS_PRODUTOS WHERE DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = "
                              ":ID_PEDIDO AND DWQ_PEDIDOS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblPedidosComponentes")
            << QStringLiteral("SELECT DWQ_PEDIDOS_COMPONENTES.* FROM DWQ_PEDIDOS_COMPONENTES WHERE "
                              "DWQ_PEDIDOS_COMPONENTES.ID_ITEM = :ID_ITEM");
        QTest::newRow("tblOrdensCompra")
            << QStringLiteral("SELECT * FROM DWQ_ORDENSCOMPRA ORDER BY CD_ORDEMCOMPRA");
        QTest::newRow("tblOrdensCompraProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, "
                              "DWQ_ORDENSCOMPRA_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_ORDENSCOMPRA_PRODUTOS WHERE "
                              "DWQ_ORDENSCOMPRA_PRODUTOS.ID_ORDEMCOMPRA = :ID_ORDEMCOMPRA AND "
                              "DWQ_ORDENSCOMPRA_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblDevolucoes")
            << QStringLiteral("SELECT * FROM DWQ_DEVOLUCOES ORDER BY CD_DEVOLUCAO");
        QTest::newRow("tblDevolucoesProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_DEVOLUCOES_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_DEVOLUCOES_PRODUTOS WHERE "
                              "DWQ_DEVOLUCOES_PRODUTOS.ID_DEVOLUCAO = :ID_DEVOLUCAO AND "
                              "DWQ_DEVOLUCOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblRetorno")
            << QStringLiteral("SELECT * FROM DWQ_RETORNO ORDER BY CD_RETORNO");
        QTest::newRow("tblRetornoProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_RETORNO_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_RETORNO_PRODUTOS WHERE DWQ_RETORNO_PRODUTOS.ID_RETORNO = "
                              ":ID_RETORNO AND DWQ_RETORNO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        // DISTINCT over the joined headers; the prepare also checks that DWQ_VENDAS_PRODUTOS
        // carries ID_PEDIDO.
        QTest::newRow("tblVendasPedidos")
            << QStringLiteral("SELECT DISTINCT DWQ_PEDIDOS.ID_PEDIDO, DWQ_PEDIDOS.CD_PEDIDO, DWQ_PEDIDOS.DT_PEDIDO, "
                              "DWQ_PEDIDOS.TP_SITUACAO FROM DWQ_VENDAS_PRODUTOS, DWQ_PEDIDOS WHERE "
                              "DWQ_VENDAS_PRODUTOS.ID_VENDA = :ID_VENDA AND DWQ_VENDAS_PRODUTOS.ID_PEDIDO = "
                              "DWQ_PEDIDOS.ID_PEDIDO");
        // Likewise requires ID_ORDEMCOMPRA on DWQ_COMPRAS_PRODUTOS.
        QTest::newRow("tblComprasOrdens")
            << QStringLiteral("SELECT DISTINCT DWQ_ORDENSCOMPRA.CD_ORDEMCOMPRA, DWQ_ORDENSCOMPRA.DT_ORDEMCOMPRA, "
                              "DWQ_ORDENSCOMPRA.TP_SITUACAO FROM DWQ_COMPRAS_PRODUTOS, DWQ_ORDENSCOMPRA WHERE "
                              "DWQ_COMPRAS_PRODUTOS.ID_COMPRA = :ID_COMPRA AND DWQ_COMPRAS_PRODUTOS.ID_ORDEMCOMPRA "
                              "= DWQ_ORDENSCOMPRA.ID_ORDEMCOMPRA");
        // Requires ID_VENDA on DWQ_PEDIDOS_PRODUTOS; tblPedidosHistorico below carries the same
        // text under its own dataset name.
        QTest::newRow("tblPedidosVendas")
            << QStringLiteral("SELECT DISTINCT DWQ_VENDAS.ID_VENDA, DWQ_VENDAS.CD_VENDA, DWQ_VENDAS.DT_VENDA, "
                              "DWQ_VENDAS.TP_SITUACAO FROM DWQ_PEDIDOS_PRODUTOS, DWQ_VENDAS WHERE "
                              "DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = :ID_PEDIDO AND DWQ_PEDIDOS_PRODUTOS.ID_VENDA = "
                              "DWQ_VENDAS.ID_VENDA");
        QTest::newRow("tblPedidosHistorico")
            << QStringLiteral("SELECT DISTINCT DWQ_VENDAS.ID_VENDA, DWQ_VENDAS.CD_VENDA, DWQ_VENDAS.DT_VENDA, "
                              "DWQ_VENDAS.TP_SITUACAO FROM DWQ_PEDIDOS_PRODUTOS, DWQ_VENDAS WHERE "
                              "DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = :ID_PEDIDO AND DWQ_PEDIDOS_PRODUTOS.ID_VENDA = "
                              "DWQ_VENDAS.ID_VENDA");
        QTest::newRow("tblOrcamentos")
            << QStringLiteral("SELECT * FROM DWQ_ORCAMENTOS ORDER BY CD_ORCAMENTO");
        QTest::newRow("tblOrcamentosProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "DWQ_ORCAMENTOS_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_ORCAMENTOS_PRODUTOS WHERE "
                              "DWQ_ORCAMENTOS_PRODUTOS.ID_ORCAMENTO = :ID_ORCAMENTO AND "
                              "DWQ_ORCAMENTOS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblOrcamentosComponentes")
            << QStringLiteral("SELECT DWQ_ORCAMENTOS_COMPONENTES.* FROM DWQ_ORCAMENTOS_COMPONENTES WHERE "
                              "DWQ_ORCAMENTOS_COMPONENTES.ID_ITEM = :ID_ITEM");
        QTest::newRow("tblCotacoes")
            << QStringLiteral("SELECT * FROM DWQ_COTACOES ORDER BY CD_COTACAO");
        QTest::newRow("tblCotacoesProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_COTACOES_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_COTACOES_PRODUTOS WHERE DWQ_COTACOES_PRODUTOS.ID_COTACAO = "
                              ":ID_COTACAO AND DWQ_COTACOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblRequisicoes")
            << QStringLiteral("SELECT * FROM DWQ_REQUISICOES ORDER BY CD_REQUISICAO");
        QTest::newRow("tblRequisicoesProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, "
                              "DWQ_REQUISICOES_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_REQUISICOES_PRODUTOS WHERE "
                              "DWQ_REQUISICOES_PRODUTOS.ID_REQUISICAO = :ID_REQUISICAO AND "
                              "DWQ_REQUISICOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblConsultas")
            << QStringLiteral("SELECT * FROM KWQ_CONSULTAS ORDER BY CD_CONSULTA");
        QTest::newRow("tblConsultasProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "KWQ_CONSULTAS_PRODUTOS.* FROM DWQ_PRODUTOS, KWQ_CONSULTAS_PRODUTOS WHERE "
                              "KWQ_CONSULTAS_PRODUTOS.ID_CONSULTA = :ID_CONSULTA AND "
                              "KWQ_CONSULTAS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblCFOP")
            << QStringLiteral("SELECT * FROM DWQ_CFOP ORDER BY CD_CFOP");
        QTest::newRow("tblAliquotas")
            << QStringLiteral("SELECT * FROM DWQ_ALIQUOTAS ORDER BY TX_DESCRICAO");
        QTest::newRow("tblAliquotasCfop")
            << QStringLiteral("SELECT * FROM DWQ_ALIQUOTAS_CFOP WHERE ID_ALIQUOTA = :ID_ALIQUOTA");
        QTest::newRow("tblIcms")
            << QStringLiteral("SELECT * FROM DWQ_ICMS ORDER BY TX_ESTADO");
        QTest::newRow("tblSeries")
            << QStringLiteral("SELECT * FROM DWQ_SERIES ORDER BY CD_SERIE, TX_DESCRICAO");
        QTest::newRow("tblComissoes")
            << QStringLiteral("SELECT * FROM DWQ_COMISSOES ORDER BY TX_DESCRICAO");
        QTest::newRow("tblVendedores")
            << QStringLiteral("SELECT * FROM DWQ_VENDEDORES ORDER BY TX_NOME");
        // The dataset's name and its table's name differ; only the table name matters to the
        // prepare.
        QTest::newRow("tblVendedoresPdv")
            << QStringLiteral("SELECT * FROM DWQ_VENDEDORES_KXJ WHERE ID_VENDEDOR = :ID_VENDEDOR");
        QTest::newRow("tblVendedoresFabricantes")
            << QStringLiteral("SELECT * FROM DWQ_VENDEDORES_FABRICANTES WHERE ID_VENDEDOR = :ID_VENDEDOR");
        QTest::newRow("tblPontosVenda")
            << QStringLiteral("SELECT * FROM DWQ_PONTOSVENDA ORDER BY TX_NOME");
        QTest::newRow("tblIndicacoes")
            << QStringLiteral("SELECT * FROM DWQ_INDICACOES ORDER BY TX_NOME");
        QTest::newRow("tblClientesMovimento")
            << QStringLiteral("SELECT * FROM DWQ_CLIENTES_MOVIMENTO WHERE ID_CLIENTE = :ID_CLIENTE");
        QTest::newRow("tblClientesProdutos")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_CLIENTES_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_CLIENTES_PRODUTOS WHERE DWQ_CLIENTES_PRODUTOS.ID_CLIENTE = "
                              ":ID_CLIENTE AND DWQ_CLIENTES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO");
        QTest::newRow("tblTransportadoras")
            << QStringLiteral("SELECT * FROM DWQ_TRANSPORTADORAS ORDER BY TX_NOME");
        QTest::newRow("tblTransportadorasContatos")
            << QStringLiteral("SELECT * FROM DWQ_TRANSPORTADORAS_CONTATOS WHERE ID_TRANSPORTADORA = "
                              ":ID_TRANSPORTADORA ORDER BY TX_NOME");
        QTest::newRow("tblMotoristas")
            << QStringLiteral("SELECT * FROM DWQ_MOTORISTAS ORDER BY TX_NOME");
        QTest::newRow("tblRotas")
            << QStringLiteral("SELECT * FROM DWQ_ROTAS ORDER BY TX_DESCRICAO");
        QTest::newRow("tblAplicacoes")
            << QStringLiteral("SELECT * FROM DWQ_APLICACOES ORDER BY TX_DESCRICAO");
        QTest::newRow("tblAcabamentos")
            << QStringLiteral("SELECT * FROM DWQ_ACABAMENTOS ORDER BY TX_DESCRICAO");
        // Look-ups into tables of other modules' columns.
        QTest::newRow("CFOP title") << QStringLiteral("SELECT ID_CFOP, CD_CFOP, TX_TITULO FROM DWQ_CFOP");
        QTest::newRow("carrier name")
            << QStringLiteral("SELECT ID_TRANSPORTADORA, TX_NOME FROM DWQ_TRANSPORTADORAS");
        // Reads ID_FUNCIONARIO, so the sellers' table must carry that column besides its key
        // ID_VENDEDOR.
        QTest::newRow("seller by employee")
            << QStringLiteral("SELECT ID_FUNCIONARIO, TX_NOME FROM DWQ_VENDEDORES");
    }

    void queriesOfTheDatasets()
    {
        QFETCH(QString, sql);
        Statement s(m_conn);
        try {
            // Only prepared, never executed: tables and columns are resolved when the statement is
            // prepared, so parameters such as :ID_PRODUTO need no values and no rows need to
            // exist.
            s.prepare(sql);
        } catch (const db::Error &e) {
            // Turns the exception into a test failure carrying the database's message, instead of
            // letting it leave the slot.
            QFAIL(qPrintable(e.message()));
        }
        // A prepared SELECT reports its output columns; zero would mean the text does not return
        // rows.
        QVERIFY(s.columnCount() > 0);
    }

    // Count, order and return lines show the product's description, which their query
    // joins in: the first TX_DESCRICAO of the result must be the product's. Sale lines
    // have a description of their own after it.
    void joinedDescriptionIsTheProducts_data()
    {
        QTest::addColumn<QString>("sql");
        // The relation of every output column named TX_DESCRICAO, in result order.
        QTest::addColumn<QStringList>("relations");
        // The lines' own columns come first through DWQ_INVENTARIO_PRODUTOS.*. A TX_DESCRICAO of
        // their own would therefore appear before the product's and turn the list into
        // [DWQ_INVENTARIO_PRODUTOS, DWQ_PRODUTOS].
        QTest::newRow("count lines")
            << QStringLiteral("SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
                              "FROM DWQ_INVENTARIO_PRODUTOS, DWQ_PRODUTOS WHERE ID_INVENTARIO = :ID_INVENTARIO "
                              "AND DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO")
            << QStringList{"DWQ_PRODUTOS"};
        // One row per lines table, tagged with the table's name. arg fills every %1, so
        // DWQ_PEDIDOS_PRODUTOS gives DWQ_PEDIDOS_PRODUTOS.*, FROM DWQ_PRODUTOS,
        // DWQ_PEDIDOS_PRODUTOS and its ID_PRODUTO condition.
        for (const char *lines : {"DWQ_PEDIDOS_PRODUTOS", "DWQ_DEVOLUCOES_PRODUTOS"})
            QTest::newRow(lines) << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, %1.* "
                                                   "FROM DWQ_PRODUTOS, %1 WHERE %1.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO")
                                        .arg(QLatin1String(lines))
                                 << QStringList{"DWQ_PRODUTOS"};
        QTest::newRow("sale lines")
            << QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_VENDAS_PRODUTOS.* "
                              "FROM DWQ_PRODUTOS, DWQ_VENDAS_PRODUTOS "
                              "WHERE DWQ_VENDAS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO")
            << QStringList{"DWQ_PRODUTOS", "DWQ_VENDAS_PRODUTOS"};
    }

    void joinedDescriptionIsTheProducts()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, relations);
        Statement s(m_conn);
        // Preparing alone fills in the column descriptions; nothing is executed and no rows are
        // needed.
        s.prepare(sql);
        QStringList found;
        // Each output column carries its name and the table it comes from; only the TX_DESCRICAO
        // ones are kept, in output order.
        for (const db::Column &c : s.columns())
            if (c.name == QLatin1String("TX_DESCRICAO"))
                found << c.relation;
        // Any extra, missing or reordered description column makes the two lists differ.
        QCOMPARE(found, relations);
    }

    // Deleting a row that another still points at is refused with the integrity error,
    // and nothing is deleted; once the other row lets go, the delete goes through.
    void inUseRefusals_data()
    {
        // Statements run after the fixed registers of inUseRefusals to create the row that holds
        // on to the one being deleted; empty where the registers already hold it.
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QString>("row");  // table and condition of the row to delete
        // One statement that drops the hold, after which the same delete must remove exactly one
        // row.
        QTest::addColumn<QString>("release");

        // Class 2 is product 1's class in the registers; clearing every product's ID_CLASSE lets
        // it go.
        QTest::newRow("class of a product") << QStringList() << "DWQ_CLASSES WHERE ID_CLASSE = 2"
                                            << "UPDATE DWQ_PRODUTOS SET ID_CLASSE = NULL";
        // Class 1 is held by group 1 and by no product, so the release clears the groups' class
        // instead.
        QTest::newRow("class with groups") << QStringList() << "DWQ_CLASSES WHERE ID_CLASSE = 1"
                                           << "UPDATE DWQ_GRUPOS SET ID_CLASSE = NULL";
        QTest::newRow("group of a product") << QStringList() << "DWQ_GRUPOS WHERE ID_GRUPO = 1"
                                            << "UPDATE DWQ_PRODUTOS SET ID_GRUPO = NULL";
        QTest::newRow("manufacturer of a product") << QStringList() << "DWQ_FABRICANTES WHERE ID_FABRICANTE = 1"
                                                   << "UPDATE DWQ_PRODUTOS SET ID_FABRICANTE = NULL";
        QTest::newRow("type of a product") << QStringList() << "DWQ_TIPOS WHERE ID_TIPO = 1"
                                           << "UPDATE DWQ_PRODUTOS SET ID_TIPO = NULL";

        // Location 1 and reason 1 in a row of each table that names them.
        const struct { const char *table, *key, *column; } locations[] = {
            {"DWQ_ENTRADAS", "ID_ENTRADA", "ID_ESTOQUE"},
            {"DWQ_SAIDAS", "ID_SAIDA", "ID_ESTOQUE"},
            {"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", "ID_ESTOQUE_SAIDA"},
            {"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", "ID_ESTOQUE_ENTRADA"},
            {"DWQ_INVENTARIO", "ID_INVENTARIO", "ID_ESTOQUE"},
            {"DWQ_COMPRAS", "ID_COMPRA", "ID_ESTOQUE"},
            {"DWQ_VENDAS", "ID_VENDA", "ID_ESTOQUE"},
            {"DWQ_PEDIDOS", "ID_PEDIDO", "ID_ESTOQUE"},
            {"DWQ_ORDENSCOMPRA", "ID_ORDEMCOMPRA", "ID_ESTOQUE"},
            {"DWQ_DEVOLUCOES", "ID_DEVOLUCAO", "ID_ESTOQUE"},
            {"DWQ_RETORNO", "ID_RETORNO", "ID_ESTOQUE"},
            {"DWQ_PONTOSVENDA", "ID_PONTOVENDA", "ID_ESTOQUE"},
        };
        // Tags read like location in DWQ_TRANSFERENCIAS.ID_ESTOQUE_SAIDA. The insert sets only the
        // key and that one column to 1, so every other column of these headers must accept being
        // left out. The release deletes every row of the header's table.
        for (const auto &l : locations)
            QTest::addRow("location in %s.%s", l.table, l.column)
                << QStringList{QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 1)").arg(l.table, l.key, l.column)}
                << "DWQ_ESTOQUES WHERE ID_ESTOQUE = 1" << QStringLiteral("DELETE FROM %1").arg(l.table);
        // Not a header but the per-product location rows; product 1 and location 1 both come from
        // the registers.
        QTest::newRow("location of a product")
            << QStringList{"INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (1, 1, 1)"}
            << "DWQ_ESTOQUES WHERE ID_ESTOQUE = 1" << "DELETE FROM DWQ_PRODUTOS_ESTOQUES";
        // Reuses only DWQ_ENTRADAS, DWQ_SAIDAS and DWQ_TRANSFERENCIAS from locations, for their
        // table and key; their location column is not used here.
        for (const auto &r : {locations[0], locations[1], locations[2]})
            QTest::addRow("reason in %s", r.table)
                << QStringList{QStringLiteral("INSERT INTO %1 (%2, ID_HISTORICO) VALUES (1, 1)").arg(r.table, r.key)}
                << "DWQ_HISTORICO WHERE ID_HISTORICO = 1" << QStringLiteral("DELETE FROM %1").arg(r.table);

        // A header with one line of product 1: neither the product nor the header goes.
        const struct { const char *header, *key; } documents[] = {
            {"DWQ_ENTRADAS", "ID_ENTRADA"},   {"DWQ_SAIDAS", "ID_SAIDA"},
            {"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA"}, {"DWQ_INVENTARIO", "ID_INVENTARIO"},
            {"DWQ_COMPRAS", "ID_COMPRA"},     {"DWQ_VENDAS", "ID_VENDA"},
            {"DWQ_PEDIDOS", "ID_PEDIDO"},     {"DWQ_ORDENSCOMPRA", "ID_ORDEMCOMPRA"},
            {"DWQ_DEVOLUCOES", "ID_DEVOLUCAO"}, {"DWQ_RETORNO", "ID_RETORNO"},
            {"DWQ_ORCAMENTOS", "ID_ORCAMENTO"}, {"DWQ_COTACOES", "ID_COTACAO"},
            {"DWQ_REQUISICOES", "ID_REQUISICAO"}, {"KWQ_CONSULTAS", "ID_CONSULTA"},
        };
        // Each document gives two rows with the same uses: one deletes product 1 and the other
        // deletes the header. The same line blocks both, and deleting all lines releases both.
        for (const auto &d : documents) {
            const QString header = QString::fromLatin1(d.header), key = QString::fromLatin1(d.key);
            // A lines table is named after its header plus _PRODUTOS: DWQ_VENDAS gives
            // DWQ_VENDAS_PRODUTOS and KWQ_CONSULTAS gives KWQ_CONSULTAS_PRODUTOS.
            const QString lines = header + QStringLiteral("_PRODUTOS");
            // The header goes in first, then the line that points at both it and product 1. In the
            // other order the line's insert would itself be refused, since the header-with-lines
            // row shows that lines refer to their header.
            const QStringList uses{QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(header, key),
                                   QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO) VALUES (1, 1, 1)").arg(lines, key)};
            // qPrintable converts the QString for addRow's %s; d.header, used in the next row's
            // tag, is already a char pointer.
            QTest::addRow("product in %s", qPrintable(lines))
                << uses << "DWQ_PRODUTOS WHERE ID_PRODUTO = 1" << "DELETE FROM " + lines;
            QTest::addRow("%s with lines", d.header)
                << uses << QStringLiteral("%1 WHERE %2 = 1").arg(header, key) << "DELETE FROM " + lines;
        }

        // Component rows: the component product and the line they belong to.
        for (const char *header : {"DWQ_VENDAS", "DWQ_PEDIDOS", "DWQ_ORCAMENTOS"}) {
            // For each document kind with component rows, the same uses feed two rows: one
            // deleting the component product and one deleting the line.
            const QString h = QString::fromLatin1(header);
            // mid(4) drops the prefix and chopped(1) the final S, so DWQ_ORCAMENTOS gives
            // ORCAMENTO and the key ID_ORCAMENTO.
            const QString key = QStringLiteral("ID_") + h.mid(4).chopped(1);  // DWQ_VENDAS: ID_VENDA
            const QString components = h + QStringLiteral("_COMPONENTES");
            // The line is for product 2 and its component is product 1, so deleting product 1 is
            // blocked only through the component row and never through the line.
            const QStringList uses{
                QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(h, key),
                QStringLiteral("INSERT INTO %1_PRODUTOS (ID_ITEM, %2, ID_PRODUTO) VALUES (1, 1, 2)").arg(h, key),
                QStringLiteral("INSERT INTO %1 (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (1, 1, 1)")
                    .arg(components)};
            QTest::addRow("component in %s", qPrintable(components))
                << uses << "DWQ_PRODUTOS WHERE ID_PRODUTO = 1" << "DELETE FROM " + components;
            // Deleting line ID_ITEM 1 is blocked by its component row; the release removes the
            // components, and the line can then go.
            QTest::addRow("%s line with components", header)
                << uses << h + QStringLiteral("_PRODUTOS WHERE ID_ITEM = 1") << "DELETE FROM " + components;
        }
        // Product 1 appears as a component of product 2 in the products' own composition table.
        QTest::newRow("component of another product")
            << QStringList{"INSERT INTO DWQ_PRODUTOS_COMPONENTES (ID_ITEM, ID_PRODUTO, ID_COMPONENTE) VALUES (1, 2, 1)"}
            << "DWQ_PRODUTOS WHERE ID_PRODUTO = 1" << "DELETE FROM DWQ_PRODUTOS_COMPONENTES";
        QTest::newRow("product bought by a client")
            << QStringList{"INSERT INTO DWQ_CLIENTES_PRODUTOS (ID_ITEM, ID_CLIENTE, ID_PRODUTO) VALUES (1, 1, 1)"}
            << "DWQ_PRODUTOS WHERE ID_PRODUTO = 1" << "DELETE FROM DWQ_CLIENTES_PRODUTOS";
    }

    void inUseRefusals()
    {
        QFETCH(QStringList, uses);
        QFETCH(QString, row);
        QFETCH(QString, release);

        db::Transaction tx(m_conn);  // rolled back when the row is over
        // The same registers for every row: location 1, reason 1, classes 1 and 2, group 1 in
        // class 1, manufacturer 1, and type 1. They also add product 1, which names class 2, group
        // 1, manufacturer 1 and type 1, and product 2, which names none of them.
        const QStringList registers{
            "INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')",
            "INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO) VALUES (1, 'Ajuste')",
            "INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Com grupos')",
            "INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (2, 'Do produto')",
            "INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (1, 1, 'Parafusos')",
            "INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME) VALUES (1, 'Fabricante')",
            "INSERT INTO DWQ_TIPOS (ID_TIPO, TX_DESCRICAO) VALUES (1, 'Revenda')",
            "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, ID_CLASSE, ID_GRUPO, ID_FABRICANTE, ID_TIPO)"
            " VALUES (1, 'Parafuso', 2, 1, 1, 1)",
            "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO) VALUES (2, 'Kit de montagem')",
        };
        try {
            // Runs the fixed rows before the row's own uses, so the uses can point at them. A
            // failure here means the fixture itself is broken, so it is reported with the
            // database's message rather than taken as the refusal under test.
            for (const QString &sql : registers + uses)
                Statement::exec(m_conn, sql, {}, &tx);
        } catch (const db::Error &e) {
            QFAIL(qPrintable(e.message()));
        }

        // row holds a table and a condition, so it serves both statements: DWQ_CLASSES WHERE
        // ID_CLASSE = 2 gives SELECT COUNT(*) FROM DWQ_CLASSES WHERE ID_CLASSE = 2 and the
        // matching DELETE.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + row;
        // Prepared once inside the row's transaction and executed twice: first it must be refused,
        // then it must succeed.
        Statement del(m_conn, &tx);
        del.prepare(QStringLiteral("DELETE FROM ") + row);
        try {
            del.execute();
            // Reached only if execute returned without throwing.
            QFAIL("a row still in use was deleted");
        } catch (const db::Error &e) {
            // The refusal must be specifically the foreign-key error, not some other failure such
            // as an unknown table.
            QCOMPARE(e.code(), db::isc::foreign_key);
        }
        // The refused delete must leave its row in place, so the count of rows matching the
        // condition is still 1.
        QCOMPARE(Statement::scalar(m_conn, count, {}, &tx).toInt(), 1);

        // Runs in the same transaction, so the release sees the rows the uses inserted.
        Statement::exec(m_conn, release, {}, &tx);
        del.execute();
        // Exactly one row, because every condition in the data names a single key value.
        QCOMPARE(del.rowsAffected(), 1);
    }

    // Writes to products and to a count's lines leave nothing behind them: no table of the
    // schema grows with the transactions that wrote, only with what they wrote (but the change
    // marks, which their readings compact).
    void writesLeaveNoTrace()
    {
        // Counts the rows of every user table, keyed by trimmed name, then drops the tables the
        // runs below write and the change-mark tables.
        const auto rows = [&] {
            // Every table's rows but those written below.
            Statement names(m_conn);
            // A null or zero RDB$SYSTEM_FLAG picks user tables, and a null RDB$VIEW_BLR leaves
            // views out, since views hold no rows of their own.
            names.prepare(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
            names.execute();
            QMap<QString, int> counted;
            while (names.fetch())
                counted.insert(names.value(0).toString(), 0);
            // Counted only after all names have been read, each count being its own statement on
            // the same connection.
            for (auto it = counted.begin(); it != counted.end(); ++it)
                it.value() = Statement::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM ") + it.key()).toInt();
            counted.remove(QStringLiteral("DWQ_PRODUTOS"));
            counted.remove(QStringLiteral("DWQ_INVENTARIO"));
            counted.remove(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"));
            // The change marks take a row per writing transaction on purpose; the readings
            // of the marks keep them few (tests/db/tst_changemarks.cpp).
            counted.remove(QStringLiteral("PMQ_MARCAS"));
            counted.remove(QStringLiteral("PMQ_MARCAS_COLUNAS"));
            counted.remove(QStringLiteral("PMQ_MARCAS_ESCRITAS"));
            return counted;
        };
        // Each call is one transaction that commits, so the three calls below make three separate
        // writing transactions.
        const auto run = [&](const QStringList &statements) {
            db::Transaction tx(m_conn);
            for (const QString &sql : statements)
                Statement::exec(m_conn, sql, {}, &tx);
            // Committed, unlike the other slots' transactions: the rows reach the test database,
            // and the deletes of the third run are what take them away again.
            tx.commit();
        };
        const QMap<QString, int> before = rows();
        // First transaction: two products and a count header that the later runs refer to.
        run({"INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (9101, 'T1', 'Um')",
             "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (9102, 'T2', 'Dois')",
             "INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO) VALUES (9001)"});
        // Second: a count line for product 9101, then a change to that product's code while the
        // line still points at it.
        run({"INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO) VALUES (9201, 9001, 9101)",
             "UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'T0' WHERE ID_PRODUTO = 9101"});
        // Third: moves the line to product 9102, then deletes in child-first order: the line, then
        // the count, then the products. Deleting the count or a product while the line exists
        // would be refused, as the inUseRefusals rows for DWQ_INVENTARIO show.
        run({"UPDATE DWQ_INVENTARIO_PRODUTOS SET ID_PRODUTO = 9102 WHERE ID_ITEM = 9201",
             "DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = 9201",
             "DELETE FROM DWQ_INVENTARIO WHERE ID_INVENTARIO = 9001",
             "DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO IN (9101, 9102)"});
        // Equal maps mean the same tables with the same counts; a table that gained even one row
        // makes the maps differ at that key.
        QCOMPARE(rows(), before);
    }

    // The product search of the product form: the typed words, upper-cased, in order
    // anywhere in the description, compared upper-cased under PXW_INTL850, which
    // upper-cases the accented letters of WIN1252 too.
    void descriptionSearch_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // Both sides are upper-cased: the description by UPPER under the collation and the typed
        // text by QString::toUpper. Coleção de ação thus becomes COLEÇÃO DE AÇÃO and matches
        // %AÇÃO%.
        QTest::newRow("lower-case accents") << QStringLiteral("Coleção de ação") << QStringLiteral("AÇÃO") << true;
        QTest::newRow("typed in lower case") << QStringLiteral("AÇÃO ANUAL") << QStringLiteral("ação") << true;
        QTest::newRow("mixed case") << QStringLiteral("Pão de Queijo mineiro") << QStringLiteral("pão queijo") << true;
        // queijo pão becomes %QUEIJO%PÃO%, which needs QUEIJO before PÃO, while the description
        // has them the other way round.
        QTest::newRow("words out of order") << QStringLiteral("Pão de queijo") << QStringLiteral("queijo pão") << false;
        // Only the case is ignored: a letter without its accent is another letter.
        QTest::newRow("accent left out") << QStringLiteral("Acao promocional") << QStringLiteral("ação") << false;
    }

    void descriptionSearch()
    {
        QFETCH(QString, description);
        QFETCH(QString, typed);
        QFETCH(bool, found);

        db::Transaction tx(m_conn);
        // Inserts the one description in a transaction that is never committed. The search below
        // runs in that same transaction and so sees it, and TP_SITUACAO 'A' satisfies the search's
        // filter.
        Statement::exec(m_conn, QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, TP_SITUACAO)"
                                               " VALUES (1, :D, 'A')"),
                        {{QStringLiteral("D"), description}}, &tx);
        QString words = typed;
        // Each space becomes a wildcard, and the whole is wrapped in % below: pão queijo gives
        // %PÃO%QUEIJO%, which matches PÃO DE QUEIJO MINEIRO.
        words.replace(QLatin1Char(' '), QLatin1Char('%'));
        Statement s(m_conn, &tx);
        s.prepare(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A' AND "
                                 "UPPER(TX_DESCRICAO COLLATE PXW_INTL850) LIKE ")
                  + db::quoted(QLatin1Char('%') + words.toUpper() + QLatin1Char('%'))
                  + QStringLiteral(" ORDER BY TX_DESCRICAO "));
        s.execute();
        // fetch returns whether a row came back, which is exactly the expected found flag.
        QCOMPARE(s.fetch(), found);
    }

    // Every balance sums a location's documents between two dates, line by line of one
    // product, and starts from the latest processed count: an index must lead with
    // those columns.
    void balanceIndexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("leading");
        // One row per header and location column. A transfer has two, each with its own date:
        // DWQ_TRANSFERENCIAS by ID_ESTOQUE_ENTRADA expects an index leading with
        // ID_ESTOQUE_ENTRADA, DT_ENTRADA.
        const struct { const char *header, *location, *date; } headers[] = {
            {"DWQ_ENTRADAS", "ID_ESTOQUE", "DT_ENTRADA"},
            {"DWQ_SAIDAS", "ID_ESTOQUE", "DT_SAIDA"},
            {"DWQ_TRANSFERENCIAS", "ID_ESTOQUE_SAIDA", "DT_TRANSFERENCIA"},
            {"DWQ_TRANSFERENCIAS", "ID_ESTOQUE_ENTRADA", "DT_ENTRADA"},
            {"DWQ_COMPRAS", "ID_ESTOQUE", "DT_LANCAMENTO"},
            {"DWQ_VENDAS", "ID_ESTOQUE", "DT_VENDA"},
            {"DWQ_DEVOLUCOES", "ID_ESTOQUE", "DT_DEVOLUCAO"},
        };
        for (const auto &h : headers)
            QTest::addRow("%s by %s", h.header, h.location) << h.header << QStringList{h.location, h.date};
        // Three leading columns: the count's location, then TP_SITUACAO, then the count's date.
        QTest::newRow("processed counts") << "DWQ_INVENTARIO"
                                          << QStringList{"ID_ESTOQUE", "TP_SITUACAO", "DT_INVENTARIO"};
        const struct { const char *lines, *header; } lines[] = {
            {"DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA"},       {"DWQ_SAIDAS_PRODUTOS", "ID_SAIDA"},
            {"DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA"}, {"DWQ_INVENTARIO_PRODUTOS", "ID_INVENTARIO"},
            {"DWQ_COMPRAS_PRODUTOS", "ID_COMPRA"},         {"DWQ_VENDAS_PRODUTOS", "ID_VENDA"},
            {"DWQ_DEVOLUCOES_PRODUTOS", "ID_DEVOLUCAO"},   {"DWQ_PEDIDOS_PRODUTOS", "ID_PEDIDO"},
            {"DWQ_ORDENSCOMPRA_PRODUTOS", "ID_ORDEMCOMPRA"},
        };
        // Two single-column rows per lines table: one index must lead with ID_PRODUTO and one with
        // the header's key, such as ID_VENDA for DWQ_VENDAS_PRODUTOS.
        for (const auto &l : lines) {
            QTest::addRow("%s by product", l.lines) << l.lines << QStringList{"ID_PRODUTO"};
            QTest::addRow("%s by header", l.lines) << l.lines << QStringList{l.header};
        }
        // Component rows are looked up both by the component product and by the line they belong
        // to.
        for (const char *components : {"DWQ_VENDAS_COMPONENTES", "DWQ_PEDIDOS_COMPONENTES"}) {
            QTest::addRow("%s by component", components) << components << QStringList{"ID_COMPONENTE"};
            QTest::addRow("%s by line", components) << components << QStringList{"ID_ITEM"};
        }
        // Each term of a balance reads one product's lines of a location from a day on.
        const struct { const char *lines, *product, *location, *date; } moved[] = {
            {"DWQ_COMPRAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_VENDAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_VENDAS_COMPONENTES", "ID_COMPONENTE", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_ENTRADAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_SAIDAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_DEVOLUCOES_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"DWQ_TRANSFERENCIAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV_ENTRADA", "DT_MOV_ENTRADA"},
            {"DWQ_TRANSFERENCIAS_PRODUTOS", "ID_PRODUTO", "ID_ESTOQUE_MOV_SAIDA", "DT_MOV_SAIDA"},
            {"GRL_ORDENS_COMPOSICAO", "ID_COMPONENTE", "ID_ESTOQUE_MOV", "DT_MOV"},
            {"GRL_ORDENS", "ID_PRODUTO", "ID_ESTOQUE_ENTRADA", "DT_ENCERRAMENTO"},
        };
        // Tags read like DWQ_TRANSFERENCIAS_PRODUTOS by ID_PRODUTO, ID_ESTOQUE_MOV_SAIDA. The two
        // transfer rows differ in their location column and so get distinct tags.
        for (const auto &m : moved)
            QTest::addRow("%s by %s, %s", m.lines, m.product, m.location) << m.lines
                                                                          << QStringList{m.product, m.location, m.date};
        QTest::newRow("partial productions of an order") << "GRL_ORDENS_PARCIAIS" << QStringList{"ID_ORDEM", "DT_FABRICACAO"};
        QTest::newRow("products of a location") << "DWQ_PRODUTOS_ESTOQUES" << QStringList{"ID_ESTOQUE"};
        // Product look-ups: each of these four columns must lead some index of DWQ_PRODUTOS.
        for (const char *column : {"CD_PRODUTO", "CD_EAN", "CD_PRODUTO_FABRICANTE", "TX_DESCRICAO"})
            QTest::addRow("product by %s", column) << "DWQ_PRODUTOS" << QStringList{column};
    }

    void balanceIndexes()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, leading);
        // Only active indexes, as column lists; which index matched is never needed.
        const QList<QStringList> all = indexes(table);
        // A prefix match. With leading [ID_ESTOQUE, DT_ENTRADA], an index on (ID_ESTOQUE,
        // DT_ENTRADA, ID_ENTRADA) passes, while (ID_ESTOQUE) alone or (DT_ENTRADA, ID_ESTOQUE)
        // does not. mid returns fewer items when the index is shorter, so a shorter index can
        // never match.
        for (const QStringList &index : all)
            if (index.mid(0, leading.size()) == leading)
                return;
        // Lists every active index of the table, so a failure shows what is there. arg(table,
        // joined) fills %1 and %2, and the second arg fills %3.
        QFAIL(qPrintable(QStringLiteral("no index of %1 leads with %2; it has %3")
                             .arg(table, leading.join(QLatin1Char(',')))
                             .arg(QDebug::toString(all))));
    }

    // Percentages declared with eight decimals in nine digits would stop short of 22 %:
    // they are kept in double precision.
    void percentagesWithEightDecimals_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("order line discount") << "DWQ_PEDIDOS_PRODUTOS" << "PR_DESCONTO";
        QTest::newRow("order line addition") << "DWQ_PEDIDOS_PRODUTOS" << "PR_ACRESCIMO";
        QTest::newRow("return discount") << "DWQ_DEVOLUCOES" << "PR_DESCONTO";
        QTest::newRow("return line discount") << "DWQ_DEVOLUCOES_PRODUTOS" << "PR_DESCONTO";
        QTest::newRow("return line commission") << "DWQ_DEVOLUCOES_PRODUTOS" << "PR_COMISSAO";
    }

    void percentagesWithEightDecimals()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // The first primary-key column. Each table here has a one-column key in tablesAndKeys'
        // data, so setting it alone to 1 gives a valid row.
        const QString key = primaryKey(table).value(0);
        db::Transaction tx(m_conn);
        // Bound as a double. 37.12345678 has eight decimals and lies beyond 21.47483647, the
        // largest value a nine-digit column with eight decimals holds as a scaled 32-bit integer
        // (2147483647 / 10^8).
        Statement::exec(m_conn, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, :P)").arg(table, key, column),
                        {{QStringLiteral("P"), 37.12345678}}, &tx);
        // Read back in the same uncommitted transaction. QCOMPARE on doubles compares fuzzily, so
        // a value kept in double precision passes, while a value that was capped or rounded does
        // not.
        QCOMPARE(Statement::scalar(m_conn, QStringLiteral("SELECT %1 FROM %2").arg(column, table), {}, &tx).toDouble(),
                 37.12345678);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestSchemaInventory)

#include "tst_schema_inventory.moc"
