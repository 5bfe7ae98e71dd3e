/*
 * Checks the schema of the test database for the finance, client-relations, production and
 * employee tables against expectations kept in this file. One static list of table names and
 * primary keys drives both the test that every table exists and a data-driven key test. Other
 * tests read the RDB$ system tables through a helper that returns the first column of a query.
 * Further tests prepare every statement the data modules run, and run insert/delete scripts inside
 * transactions the tests never commit. initTestCase must connect the shared connection before any
 * other slot runs, because every test uses it.
 */
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/FormTest.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QtTest>

#include <algorithm>
#include <utility>

using db::Statement;

namespace {

using TableKey = std::pair<QString, QStringList>;

// Every table of the finance, client-relations and production modules (and the
// employees) with the key its datasets update by.
const QList<TableKey> &moduleTables()
{
    // Built once, on the first call, as a function-local static. The returned reference stays
    // valid for the whole run. Names must be upper case and unpadded, because they are compared
    // with trimmed catalogue values. The key is a list so that a composite key can be given:
    // primaryKeys compares it in RDB$FIELD_POSITION order, so its columns must be listed in that
    // order. Every entry shown has one column. A table added here with a prefix that
    // moduleTablesCondition does not cover would make everyTableIsThere fail.
    static const QList<TableKey> tables = {
        {"BRM_ALINEAS", {"ID_ALINEA"}},
        {"BRM_BANCARIO", {"ID_MOVIMENTO"}},
        {"BRM_CAIXA", {"ID_MOVIMENTO"}},
        {"BRM_CARTEIRAS", {"ID_CARTEIRA"}},
        {"BRM_CENTROSCUSTO", {"ID_CENTROCUSTO"}},
        {"BRM_CHEQUES", {"ID_CHEQUE"}},
        {"BRM_CLIENTES", {"ID_CLIENTE"}},
        {"BRM_CLIENTES_BANCOS", {"ID_REFERENCIA"}},
        {"BRM_CLIENTES_CHEQUES", {"ID_CHEQUE"}},
        {"BRM_CLIENTES_COMERCIAIS", {"ID_REFERENCIA"}},
        {"BRM_CLIENTES_CONTATOS", {"ID_CONTATO"}},
        {"BRM_CLIENTES_RELACOES", {"ID_ITEM"}},
        {"BRM_CLIENTES_SPC", {"ID_SPC"}},
        {"BRM_CONFIGURACAO", {"ID_CONFIGURACAO"}},
        {"BRM_CONTASBANCARIAS", {"ID_CONTABANCARIA"}},
        {"BRM_CONTASCAIXA", {"ID_CONTACAIXA"}},
        {"BRM_CONTRATOS_CLIENTES", {"ID_CONTRATO"}},
        {"BRM_CONTRATOS_FORNECEDORES", {"ID_CONTRATO"}},
        {"BRM_FINANCIAMENTOS", {"ID_FINANCIAMENTO"}},
        {"BRM_FORMASPAGAMENTO", {"ID_FORMAPAGAMENTO"}},
        {"BRM_FORMASRECEBIMENTO", {"ID_FORMARECEBIMENTO"}},
        {"BRM_FORMASRECEBIMENTO_PRAZOS", {"ID_ITEM"}},
        {"BRM_FORMASRECEBIMENTO_TAXAS", {"ID_ITEM"}},
        {"BRM_FORNECEDORES", {"ID_FORNECEDOR"}},
        {"BRM_FORNECEDORES_BANCOS", {"ID_REFERENCIA"}},
        {"BRM_FORNECEDORES_COMERCIAIS", {"ID_REFERENCIA"}},
        {"BRM_FORNECEDORES_CONTATOS", {"ID_CONTATO"}},
        {"BRM_INDICES", {"ID_INDICE"}},
        {"BRM_INDICES_PERCENTUAIS", {"ID_PERCENTUAL"}},
        {"BRM_MENSAGENS", {"ID_MENSAGEM"}},
        {"BRM_PAGAMENTOS", {"ID_PAGAMENTO"}},
        {"BRM_PAGAMENTOS_CUSTOS", {"ID_CUSTO"}},
        {"BRM_PATRIMONIO", {"ID_PATRIMONIO"}},
        {"BRM_PATRIMONIO_HISTORICO", {"ID_HISTORICO"}},
        {"BRM_PATRIMONIO_MANUTENCAO", {"ID_MANUTENCAO"}},
        {"BRM_PLANOCONTAS", {"ID_PLANOCONTA"}},
        {"BRM_PRAZOSPAGAMENTO", {"ID_PRAZOPAGAMENTO"}},
        {"BRM_PRAZOSRECEBIMENTO", {"ID_PRAZORECEBIMENTO"}},
        {"BRM_RECEBIMENTOS", {"ID_RECEBIMENTO"}},
        {"BRM_RECEBIMENTOS_CUSTOS", {"ID_CUSTO"}},
        {"BRM_REMESSAS", {"ID_REMESSA"}},
        {"BRM_TIPOSDOCUMENTOS", {"ID_TIPODOCUMENTO"}},
        {"BRM_TIPOSPAGAMENTO", {"ID_TIPOPAGAMENTO"}},
        {"BRM_TIPOSRECEBIMENTO", {"ID_TIPORECEBIMENTO"}},
        {"BRM_TRANSFERENCIAS", {"ID_TRANSFERENCIA"}},
        {"GRL_CONFIGURACAO", {"ID_CONFIGURACAO"}},
        {"GRL_EMBALAGENS", {"ID_EMBALAGEM"}},
        {"GRL_ENTRADAS", {"ID_ENTRADA"}},
        {"GRL_ENTRADAS_PRODUTOS", {"ID_ITEM"}},
        {"GRL_MAQUINAS", {"ID_MAQUINA"}},
        {"GRL_OPERACOES", {"ID_OPERACAO"}},
        {"GRL_ORDENS", {"ID_ORDEM"}},
        {"GRL_ORDENS_COMPOSICAO", {"ID_ITEM"}},
        {"GRL_ORDENS_PARCIAIS", {"ID_ITEM"}},
        {"GRL_ORDENS_PARTES", {"ID_PARTE"}},
        {"GRL_ORDENS_PROCESSOS", {"ID_PROCESSO"}},
        {"GRL_PRODUTOS_COMPOSICAO", {"ID_COMPOSICAO"}},
        {"GRL_PRODUTOS_PROCESSOS", {"ID_PROCESSO"}},
        {"GRL_RETORNOS", {"ID_RETORNO"}},
        {"GRL_TIPOSORDENS", {"ID_TIPOORDEM"}},
        {"JQW_FUNCIONARIOS", {"ID_FUNCIONARIO"}},
        {"YWQ_ACOES", {"ID_ACAO"}},
        {"YWQ_ATIVIDADES", {"ID_ATIVIDADE"}},
        {"YWQ_BAIRROS", {"ID_BAIRRO"}},
        {"YWQ_CIDADES", {"ID_CIDADE"}},
        {"YWQ_CLIENTES_HISTORICO", {"ID_HISTORICO"}},
        {"YWQ_CONFIGURACAO", {"ID_CONFIGURACAO"}},
        {"YWQ_ESTADOS", {"ID_ESTADO"}},
        {"YWQ_FORNECEDORES_HISTORICO", {"ID_HISTORICO"}},
        {"YWQ_ORIGENS", {"ID_ORIGEM"}},
        {"YWQ_PAISES", {"ID_PAIS"}},
        {"YWQ_PERFISCLIENTES", {"ID_PERFIL"}},
        {"YWQ_PERFISFORNECEDORES", {"ID_PERFIL"}},
        {"YWQ_PERFISPOTENCIAIS", {"ID_PERFIL"}},
        {"YWQ_POTENCIAIS", {"ID_POTENCIAL"}},
        {"YWQ_POTENCIAIS_CONTATOS", {"ID_CONTATO"}},
        {"YWQ_POTENCIAIS_HISTORICO", {"ID_HISTORICO"}},
        {"YWQ_REGIOES", {"ID_REGIAO"}},
        {"YWQ_SEGMENTOS", {"ID_SEGMENTO"}},
        {"YWQ_SITUACOES", {"ID_SITUACAO"}},
    };
    // Callers iterate this reference directly; nothing here copies the list.
    return tables;
}

// The tables of these modules, by the RDB$RELATION_NAME column named.
QString moduleTablesCondition(const QString &column)
{
    // Builds one STARTING WITH test per prefix. For column "X" it yields "(X STARTING WITH 'BRM_'
    // OR X STARTING WITH 'GRL_' OR X STARTING WITH 'YWQ_' OR X STARTING WITH 'JQW_')". The outer
    // parentheses matter because callers append this after "AND". Without them, the ORs would bind
    // looser than the AND and let rows of other tables through.
    QStringList alternatives;
    // These four prefixes must match the prefixes used in moduleTables; otherwise the existence
    // test would report extra or missing tables. The column name is pasted into the SQL text
    // rather than bound, so callers pass only literal column names.
    for (const char *prefix : {"BRM_", "GRL_", "YWQ_", "JQW_"})
        alternatives << column + QLatin1String(" STARTING WITH '") + QLatin1String(prefix) + QLatin1Char('\'');
    // The alternatives are joined with " OR " and wrapped in one pair of parentheses, giving a
    // condition that can sit next to any other condition.
    return QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
}

// Prepares the SQL, binds the named parameters, executes, and collects column 0 of each fetched
// row as a trimmed string. Trimming is needed because catalogue name columns are fixed-width and
// blank-padded. Untrimmed names would never equal the entries of moduleTables or the test data. A
// query with no rows gives an empty list. Nothing here catches failures, so whatever Statement
// throws reaches the calling test.
QStringList column(db::Connection &connection, const QString &sql, const QVariantMap &params = {})
{
    // A fresh statement on the shared connection for each call, released when the helper returns.
    Statement s(connection);
    s.prepare(sql);
    s.setParams(params);
    s.execute();
    QStringList values;
    // Loops until fetch reports no further row; only the first column of each row is read.
    while (s.fetch())
        values << s.value(0).toString().trimmed();
    return values;
}

} // namespace

// Qt Test runs each private slot as a test, in declaration order, and feeds each slot "X" with the
// rows of "X_data". Q_OBJECT and the moc include at the end of the file give Qt the metadata it
// needs to find these slots.
class TestSchemaModules : public QObject {
    Q_OBJECT

    testsupport::TestDatabase m_db;
    // One connection shared by every test slot. It is declared after m_db, so it is constructed
    // after the database and destroyed before it. It is only usable once initTestCase has
    // connected it.
    db::Connection m_conn;

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase()
    {
        // The database file comes from the test-support object, so the connection must be pointed
        // at that path before connect is called.
        m_conn.setDatabaseName(m_db.path());
        m_conn.connect();
    }

    // No table of these modules is missing, and none is there that nobody declared.
    void everyTableIsThere()
    {
        // The expected list is just the table names; the keys are checked separately by
        // primaryKeys.
        QStringList expected;
        for (const auto &table : moduleTables())
            expected << table.first;
        // The prefix filter limits the catalogue to these modules. Tables of other prefixes used
        // elsewhere in this file, such as DWQ_PRODUTOS, and the RDB$ system tables therefore do
        // not count.
        QStringList found = column(m_conn, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE ")
                                               + moduleTablesCondition(QStringLiteral("RDB$RELATION_NAME")));
        // Both lists are sorted because the catalogue returns rows in no set order. After sorting,
        // a missing or surplus table shows up as the first differing entry in the QCOMPARE report.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
    }

    // One row per listed table, tagged with the table name, so a failure names the table whose key
    // differs.
    void primaryKeys_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("key");
        for (const auto &table : moduleTables())
            QTest::newRow(qPrintable(table.first)) << table.first << table.second;
    }

    void primaryKeys()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, key);
        // Joins the PRIMARY KEY constraint of the table to the segments of its index, in segment
        // order. A table without a primary key gives an empty list, which fails against its listed
        // key. A key with columns in another order also fails, because the comparison is
        // positional.
        const QStringList found = column(
            m_conn,
            QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C"
                           " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
                           " WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
                           " ORDER BY S.RDB$FIELD_POSITION"),
            {{QStringLiteral("T"), table}});
        QCOMPARE(found, key);
    }

    // Flags are compared with one letter ("A"), so a padded CHAR would never match; and
    // in dialect 1 a date column holds the time too, which a date-only type would lose.
    void noPaddedTextNorDateOnlyColumns()
    {
        // Lists every module column, as "TABLE.COLUMN", whose domain has one of the listed field
        // types. TRIM is applied to both names because catalogue names are blank-padded. The
        // prefix condition is ANDed on, which is why it arrives parenthesised.
        const QStringList found = column(
            m_conn,
            QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME)"
                           " FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"
                           " WHERE F.RDB$FIELD_TYPE IN (14, 12, 13) AND ")
                + moduleTablesCondition(QStringLiteral("R.RDB$RELATION_NAME")));
        // Passes only when no such column exists. The failure message lists every offending column
        // at once rather than just the first.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String(", "))));
    }

    // Every statement the data modules and the balances run on these tables names only
    // columns that exist (a missing one would end the program when the dataset opens).
    void statementsOfTheModulesPrepare_data()
    {
        // A single column carries the SQL text. The row tag names the module and dataset, as
        // "module/dataset", so a failure points at the statement's owner.
        QTest::addColumn<QString>("sql");
        // Wraps newRow so each row is one call. The SQL is converted with fromLatin1, so the
        // statement texts are expected to be plain Latin-1 text.
        const auto row = [](const char *tag, const char *sql) { QTest::newRow(tag) << QString::fromLatin1(sql); };
        row("finance/tblClientes", "SELECT * FROM BRM_CLIENTES ORDER BY TX_NOME");
        row("finance/tblClientesRecebimentos",
            "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND TP_RECEBIMENTO='R'");
        row("finance/tblClientesContatos",
            "SELECT * FROM BRM_CLIENTES_CONTATOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TP_PRINCIPAL DESC");
        row("finance/tblClientesComerciais", "SELECT * FROM BRM_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE");
        row("finance/tblClientesBancos", "SELECT * FROM BRM_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE");
        row("finance/tblClientesCheques", "SELECT * FROM BRM_CLIENTES_CHEQUES WHERE ID_CLIENTE = :ID_CLIENTE");
        row("finance/tblClientesSpc", "SELECT * FROM BRM_CLIENTES_SPC WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_SPC");
        // An implicit join across two tables: preparing it checks the columns of both
        // BRM_CLIENTES_RELACOES and BRM_CLIENTES.
        row("finance/tblClientesRelacoes",
            "SELECT BRM_CLIENTES_RELACOES.*, BRM_CLIENTES.TX_NOME, BRM_CLIENTES.TX_FANTASIA, "
            "BRM_CLIENTES.CD_CLIENTE FROM BRM_CLIENTES_RELACOES, BRM_CLIENTES WHERE "
            "BRM_CLIENTES_RELACOES.ID_RELACAO = BRM_CLIENTES.ID_CLIENTE AND BRM_CLIENTES_RELACOES.ID_CLIENTE = "
            ":ID_CLIENTE ORDER BY BRM_CLIENTES.TX_NOME");
        row("finance/tblFornecedoresContatos",
            "SELECT * FROM BRM_FORNECEDORES_CONTATOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR ORDER BY TP_PRINCIPAL "
            "DESC");
        row("finance/tblFornecedoresPagamentos",
            "SELECT * FROM BRM_PAGAMENTOS WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA");
        row("finance/tblFornecedoresComerciais",
            "SELECT * FROM BRM_FORNECEDORES_COMERCIAIS WHERE ID_FORNECEDOR = :ID_FORNECEDOR");
        row("finance/tblFornecedoresBancos",
            "SELECT * FROM BRM_FORNECEDORES_BANCOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR");
        row("finance/tblPlanoContas", "SELECT * FROM BRM_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO");
        row("finance/tblContasDebito",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'A' AND TP_SITUACAO = 'A' ORDER BY "
            "TX_TITULO");
        row("finance/tblContasCredito",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'P' AND TP_SITUACAO = 'A' ORDER BY "
            "TX_TITULO");
        row("finance/tblContasReceitas",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'R' AND TP_SITUACAO = 'A' ORDER BY "
            "TX_TITULO");
        row("finance/tblContasDespesas",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'D' AND TP_SITUACAO = 'A' ORDER BY "
            "TX_TITULO");
        row("finance/tblContasCorrente",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_CONTACORRENTE = 'S' AND TP_SITUACAO = 'A' "
            "ORDER BY TX_TITULO");
        row("finance/tblReceitasSinteticas",
            "SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'S' AND TP_GRUPO = 'R' ORDER BY TX_TITULO");
        row("finance/tblCentrosCusto",
            "SELECT * FROM BRM_CENTROSCUSTO WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO");
        // The parameter marker is compared with the key column itself, so the statement also
        // checks that the marker's type can be inferred from ID_CENTROCUSTO.
        row("finance/tblCentrosCustoPai",
            "SELECT ID_CENTROCUSTO, TX_TITULO FROM BRM_CENTROSCUSTO WHERE ID_CENTROCUSTO <> :ID_CENTROCUSTO ORDER "
            "BY CD_CLASSIFICACAO, TX_TITULO");
        row("finance/tblFormasPagamento", "SELECT * FROM BRM_FORMASPAGAMENTO ORDER BY TX_DESCRICAO");
        row("finance/tblFormasRecebimento", "SELECT * FROM BRM_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO");
        row("finance/tblFormasRecebimentoPrazos",
            "SELECT * FROM BRM_FORMASRECEBIMENTO_PRAZOS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO");
        row("finance/tblFormasRecebimentoTaxas",
            "SELECT * FROM BRM_FORMASRECEBIMENTO_TAXAS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO");
        row("finance/tblPrazosPagamento",
            "SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO");
        row("finance/tblPrazosPagamentoParc",
            "SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO");
        row("finance/tblPrazosPagamentoFixo",
            "SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO");
        row("finance/tblPrazosRecebimento",
            "SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO");
        row("finance/tblPrazosRecebimentoParc",
            "SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO");
        row("finance/tblPrazosRecebimentoFixo",
            "SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO");
        row("finance/tblTiposDocumentos", "SELECT * FROM BRM_TIPOSDOCUMENTOS ORDER BY TX_DESCRICAO");
        row("finance/tblTiposPagamento", "SELECT * FROM BRM_TIPOSPAGAMENTO ORDER BY TX_DESCRICAO");
        row("finance/tblTiposRecebimento", "SELECT * FROM BRM_TIPOSRECEBIMENTO ORDER BY TX_DESCRICAO");
        row("finance/tblMensagens", "SELECT * FROM BRM_MENSAGENS ORDER BY TX_MENSAGEM");
        row("finance/tblAlineas", "SELECT * FROM BRM_ALINEAS ORDER BY CD_ALINEA");
        row("finance/tblIndices", "SELECT * FROM BRM_INDICES ORDER BY TX_DESCRICAO");
        row("finance/tblIndicesPercentuais",
            "SELECT * FROM BRM_INDICES_PERCENTUAIS WHERE ID_INDICE = :ID_INDICE ORDER BY DT_REFERENCIA");
        row("finance/tblFinanciamentos", "SELECT * FROM BRM_FINANCIAMENTOS ORDER BY TX_DESCRICAO");
        row("finance/tblCarteiras", "SELECT * FROM BRM_CARTEIRAS ORDER BY CD_CARTEIRA");
        row("finance/tblPatrimonio", "SELECT * FROM BRM_PATRIMONIO ORDER BY TX_DESCRICAO");
        row("finance/tblPatrimonioHistorico", "SELECT * FROM BRM_PATRIMONIO_HISTORICO ORDER BY DT_ENTRADA");
        row("finance/tblPatrimonioManutencao", "SELECT * FROM BRM_PATRIMONIO_MANUTENCAO ORDER BY DT_MANUTENCAO");
        row("finance/tblPagamentos", "SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' ORDER BY DT_VENCIMENTO");
        row("finance/tblPagamentosCustos", "SELECT * FROM BRM_PAGAMENTOS_CUSTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO");
        row("finance/tblPagamentosCheques", "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO");
        row("finance/tblRecebimentos",
            "SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO");
        row("finance/tblRecebimentosCustos",
            "SELECT * FROM BRM_RECEBIMENTOS_CUSTOS WHERE ID_RECEBIMENTO = :ID_RECEBIMENTO");
        row("finance/tblContratosRecebimentos",
            "SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO AND "
            "TP_LANCAMENTO = 'CNC' ORDER BY DT_VENCIMENTO");
        row("finance/tblContratosPagamentos",
            "SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO AND "
            "TP_LANCAMENTO = 'CNF' ORDER BY DT_VENCIMENTO");
        row("finance/tblContasBancarias", "SELECT * FROM BRM_CONTASBANCARIAS ORDER BY TX_DESCRICAO");
        row("finance/tblBancario",
            "SELECT * FROM BRM_BANCARIO WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY DT_MOVIMENTO");
        // Unlike the SELECT * rows, this statement names each column explicitly. Every one of them
        // must exist in BRM_PAGAMENTOS for the prepare to pass.
        row("finance/tblBancarioPagamentos",
            "SELECT ID_PAGAMENTO, DT_PAGAMENTO, DT_DEBITO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPOPAGAMENTO, "
            "ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO, ID_CHEQUE FROM BRM_PAGAMENTOS WHERE ID_CONTA_DEBITO = "
            ":ID_PLANOCONTA AND DT_DEBITO = :DT_MOVIMENTO");
        row("finance/tblBancarioRecebimentos",
            "SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPORECEBIMENTO, "
            "TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND "
            "DT_CREDITO = :DT_MOVIMENTO");
        // The same named marker appears twice. The Statement class has to accept the repeated name
        // when preparing.
        row("finance/tblBancarioTransferencias",
            "SELECT ID_TRANSFERENCIA, DT_TRANSFERENCIA, TX_DESCRICAO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
            "ID_FORMAPAGAMENTO, VL_TRANSFERENCIA FROM BRM_TRANSFERENCIAS WHERE (ID_CONTA_DEBITO = :ID_PLANOCONTA "
            "OR ID_CONTA_CREDITO = :ID_PLANOCONTA) AND DT_TRANSFERENCIA = :DT_MOVIMENTO");
        row("finance/tblBancarioEmitidos",
            "SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA AND DT_EMISSAO = :DT_MOVIMENTO "
            "ORDER BY CD_CHEQUE");
        row("finance/tblBancarioCompensados",
            "SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA AND DT_COMPENSACAO = "
            ":DT_MOVIMENTO ORDER BY CD_CHEQUE");
        row("finance/tblCheques",
            "SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY CD_CHEQUE");
        row("finance/tblChequesPagamentos", "SELECT * FROM BRM_PAGAMENTOS WHERE ID_CHEQUE = :ID_CHEQUE");
        row("finance/tblChequesTransferencias", "SELECT * FROM BRM_TRANSFERENCIAS WHERE ID_CHEQUE = :ID_CHEQUE");
        row("finance/tblContasCaixa", "SELECT * FROM BRM_CONTASCAIXA ORDER BY TX_DESCRICAO");
        row("finance/tblCaixa", "SELECT * FROM BRM_CAIXA WHERE ID_CONTACAIXA = :ID_CONTACAIXA ORDER BY DT_MOVIMENTO");
        row("finance/tblCaixaPagamentos",
            "SELECT ID_PAGAMENTO, DT_PAGAMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPOPAGAMENTO, "
            "ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO FROM BRM_PAGAMENTOS WHERE ID_CONTA_DEBITO = "
            ":ID_PLANOCONTA AND DT_PAGAMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO");
        row("finance/tblCaixaRecebimentos",
            "SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPORECEBIMENTO, "
            "TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND "
            "DT_RECEBIMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO");
        row("relations/tblPotenciais", "SELECT * FROM YWQ_POTENCIAIS ORDER BY TX_NOME");
        row("relations/tblPotenciaisContatos",
            "SELECT * FROM YWQ_POTENCIAIS_CONTATOS WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY TP_PRINCIPAL DESC");
        row("relations/tblPotenciaisHistorico",
            "SELECT * FROM YWQ_POTENCIAIS_HISTORICO WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY DT_HISTORICO");
        row("relations/tblPerfisClientes", "SELECT * FROM YWQ_PERFISCLIENTES ORDER BY TX_DESCRICAO");
        row("relations/tblPerfisFornecedores", "SELECT * FROM YWQ_PERFISFORNECEDORES ORDER BY TX_DESCRICAO");
        row("relations/tblPerfisPotenciais", "SELECT * FROM YWQ_PERFISPOTENCIAIS ORDER BY TX_DESCRICAO");
        row("relations/tblClientesHistorico",
            "SELECT * FROM YWQ_CLIENTES_HISTORICO WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_HISTORICO");
        row("relations/tblFornecedoresHistorico",
            "SELECT * FROM YWQ_FORNECEDORES_HISTORICO WHERE ID_FORNECEDOR = :ID_FORNECEDOR ORDER BY DT_HISTORICO");
        row("relations/tblOrigens", "SELECT * FROM YWQ_ORIGENS ORDER BY TX_DESCRICAO");
        row("relations/tblSegmentos", "SELECT * FROM YWQ_SEGMENTOS ORDER BY TX_DESCRICAO");
        row("relations/tblAtividades", "SELECT * FROM YWQ_ATIVIDADES ORDER BY TX_DESCRICAO");
        row("relations/tblAcoes", "SELECT * FROM YWQ_ACOES ORDER BY TX_DESCRICAO");
        row("relations/tblSituacoes", "SELECT * FROM YWQ_SITUACOES ORDER BY TX_DESCRICAO");
        // Reads the employee table from the relations module. The employee columns named here must
        // exist even though JQW_FUNCIONARIOS uses its own prefix.
        row("relations/tblAtendentes",
            "SELECT ID_FUNCIONARIO, ID_FUNCAO, TX_NOME, TP_SITUACAO, ID_USUARIO, DT_ATUALIZACAO FROM "
            "JQW_FUNCIONARIOS WHERE ID_FUNCAO = :ID_FUNCAO_ATENDENTE ORDER BY TX_NOME");
        row("relations/tblRegioes", "SELECT * FROM YWQ_REGIOES ORDER BY TX_NOME");
        row("relations/tblPaises", "SELECT * FROM YWQ_PAISES ORDER BY TX_NOME");
        row("relations/tblEstados", "SELECT * FROM YWQ_ESTADOS ORDER BY TX_NOME");
        row("relations/tblCidades", "SELECT * FROM YWQ_CIDADES ORDER BY TX_NOME");
        row("relations/tblBairros", "SELECT * FROM YWQ_BAIRROS ORDER BY TX_NOME");
        row("production/tblProdutosComposicao", "SELECT * FROM GRL_PRODUTOS_COMPOSICAO WHERE ID_PRODUTO = :ID_PRODUTO");
        row("production/tblProdutosProcessos",
            "SELECT * FROM GRL_PRODUTOS_PROCESSOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY NR_SEQUENCIA");
        row("production/tblMaquinas", "SELECT * FROM GRL_MAQUINAS ORDER BY TX_DESCRICAO");
        row("production/tblOperacoes", "SELECT * FROM GRL_OPERACOES ORDER BY TX_DESCRICAO");
        row("production/tblTiposOrdens", "SELECT * FROM GRL_TIPOSORDENS ORDER BY TX_DESCRICAO");
        row("production/tblOrdens", "SELECT * FROM GRL_ORDENS WHERE ID_TIPOORDEM = :ID_TIPOORDEM ORDER BY CD_ORDEM");
        row("production/tblOrdensComposicao", "SELECT * FROM GRL_ORDENS_COMPOSICAO WHERE ID_ORDEM = :ID_ORDEM");
        row("production/tblOrdensParciais", "SELECT * FROM GRL_ORDENS_PARCIAIS WHERE ID_ORDEM = :ID_ORDEM");
        row("production/tblOrdensProcessos", "SELECT * FROM GRL_ORDENS_PROCESSOS WHERE ID_ORDEM = :ID_ORDEM");
        row("production/tblOrdensPartes", "SELECT * FROM GRL_ORDENS_PARTES WHERE ID_ORDEM = :ID_ORDEM");
        // The same employee table is read through the alias F. The columns differ from the
        // relations read, and this list includes CD_FUNCIONARIO.
        row("production/tblOperadores",
            "SELECT ID_FUNCIONARIO, CD_FUNCIONARIO, TX_NOME, TP_SITUACAO, ID_FUNCAO, ID_USUARIO, DT_ATUALIZACAO "
            "FROM JQW_FUNCIONARIOS F WHERE F.ID_FUNCAO = :ID_FUNCAO_OPERADOR ORDER BY TX_NOME");
        row("production/tblEntradasProdutos", "SELECT * FROM GRL_ENTRADAS_PRODUTOS WHERE ID_ENTRADA = :ID_ENTRADA");
        row("production/tblRetornosProdutos", "SELECT * FROM GRL_ENTRADAS_PRODUTOS WHERE ID_RETORNO = :ID_RETORNO");
        // The inventory rows read the finance tables filtered by a document code in TP_LANCAMENTO.
        // Each row checks only that the columns used exist, not which codes occur.
        row("inventory/tblComprasPagamentos",
            "SELECT * FROM BRM_PAGAMENTOS WHERE ID_LANCAMENTO = :ID_COMPRA AND TP_LANCAMENTO = 'SCP' AND "
            "TP_PAGAMENTO = 'R'");
        row("inventory/tblOrdensCompraPagamentos",
            "SELECT * FROM BRM_PAGAMENTOS WHERE ID_LANCAMENTO = :ID_ORDEMCOMPRA AND TP_LANCAMENTO = 'SOC' AND "
            "TP_PAGAMENTO = 'P'");
        row("inventory/tblVendasRecebimentos",
            "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_VENDA AND TP_LANCAMENTO = 'DWQ' AND "
            "TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO");
        row("inventory/tblPedidosRecebimentos",
            "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_PEDIDO AND TP_LANCAMENTO = 'SPD' AND "
            "TP_RECEBIMENTO = 'P'");
        // The production terms of a balance, as the balance routines build them.
        row("balance/materials consumed",
            "SELECT SUM(GRL_ORDENS_COMPOSICAO.NR_TOTAL) AS NR_QUANTIDADE FROM GRL_ORDENS, GRL_ORDENS_COMPOSICAO "
            "WHERE GRL_ORDENS_COMPOSICAO.ID_ORDEM = GRL_ORDENS.ID_ORDEM AND GRL_ORDENS_COMPOSICAO.ID_COMPONENTE = 7 "
            "AND GRL_ORDENS.ID_ESTOQUE_ENTRADA = 2 AND GRL_ORDENS.DT_ENCERRAMENTO IS NOT NULL "
            "AND GRL_ORDENS.DT_ENCERRAMENTO >= '12/30/1899' AND GRL_ORDENS.DT_ENCERRAMENTO <= '03/15/2024' "
            "AND (GRL_ORDENS.TP_SITUACAO = 'E' OR GRL_ORDENS.TP_SITUACAO = 'P')");
        // The balance terms carry literal values in place of markers, in the form the balance
        // routines build them. Preparing them therefore also checks that each literal is
        // comparable with its column.
        row("balance/production finished",
            "SELECT SUM(GRL_ORDENS.NR_FABRICADA) AS NR_QUANTIDADE FROM GRL_ORDENS WHERE GRL_ORDENS.ID_PRODUTO = 7 "
            "AND GRL_ORDENS.ID_ESTOQUE_ENTRADA = 2 AND GRL_ORDENS.DT_ENCERRAMENTO IS NOT NULL "
            "AND GRL_ORDENS.DT_ENCERRAMENTO >= '12/30/1899' AND GRL_ORDENS.DT_ENCERRAMENTO <= '03/15/2024' "
            "AND GRL_ORDENS.TP_SITUACAO = 'E' AND GRL_ORDENS.CD_LOTE = '000123'");
        row("balance/partial production",
            "SELECT SUM(GRL_ORDENS_PARCIAIS.NR_QUANTIDADE) AS NR_QUANTIDADE FROM GRL_ORDENS, GRL_ORDENS_PARCIAIS "
            "WHERE GRL_ORDENS_PARCIAIS.ID_ORDEM = GRL_ORDENS.ID_ORDEM AND GRL_ORDENS.ID_PRODUTO = 7 "
            "AND GRL_ORDENS.ID_ESTOQUE_ENTRADA = 2 AND GRL_ORDENS_PARCIAIS.DT_FABRICACAO >= '12/30/1899' "
            "AND GRL_ORDENS_PARCIAIS.DT_FABRICACAO <= '03/15/2024' AND GRL_ORDENS.CD_LOTE = '000123'");
        // Joins orders to their types and orders by the closing date. It checks the columns that
        // the product card reads from both tables.
        row("card/orders closed",
            "SELECT GRL_TIPOSORDENS.CD_TIPOORDEM, GRL_TIPOSORDENS.TX_DESCRICAO, GRL_ORDENS.DT_ENCERRAMENTO, "
            "GRL_ORDENS.CD_ORDEM, GRL_ORDENS.CD_LOTE, GRL_ORDENS.NR_FABRICADA FROM GRL_ORDENS, GRL_TIPOSORDENS "
            "WHERE GRL_TIPOSORDENS.ID_TIPOORDEM = GRL_ORDENS.ID_TIPOORDEM AND GRL_ORDENS.ID_PRODUTO = 7 "
            "ORDER BY GRL_ORDENS.DT_ENCERRAMENTO");
    }

    // Only prepares the statement; it never executes it. No rows are needed, and the named markers
    // stay unbound. When the prepare fails, the server's message becomes the failure text.
    void statementsOfTheModulesPrepare()
    {
        QFETCH(QString, sql);
        Statement s(m_conn);
        try {
            s.prepare(sql);
        } catch (const db::Error &e) {
            // QFAIL records the failure and returns from the test function, so nothing after the
            // catch runs for this row.
            QFAIL(qPrintable(e.message()));
        }
    }

    // Deleting a row that another row still points at is refused by the database with
    // the foreign-key error, and nothing is deleted.
    void inUseRowsAreNotDeleted_data()
    {
        // Each row is a setup script, one DELETE and one COUNT query that checks the deleted row
        // afterwards.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("remove");  // deletes one row
        QTest::addColumn<QString>("count");   // counts that row
        // The parent row is inserted before the row that points at it, so the setup itself passes
        // the foreign keys. The DELETE then targets the parent.
        QTest::newRow("client with a contact")
            << QStringList{"INSERT INTO BRM_CLIENTES (ID_CLIENTE, TX_NOME) VALUES (1, 'ACME')",
                           "INSERT INTO BRM_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE, TP_PRINCIPAL) VALUES (1, 1, 'S')"}
            << "DELETE FROM BRM_CLIENTES WHERE ID_CLIENTE = 1"
            << "SELECT COUNT(*) FROM BRM_CLIENTES WHERE ID_CLIENTE = 1";
        // Client 2 is referenced through ID_RELACAO, not ID_CLIENTE. This checks that the relation
        // table's second column also carries a reference.
        QTest::newRow("client related to another")
            << QStringList{"INSERT INTO BRM_CLIENTES (ID_CLIENTE) VALUES (1)",
                           "INSERT INTO BRM_CLIENTES (ID_CLIENTE) VALUES (2)",
                           "INSERT INTO BRM_CLIENTES_RELACOES (ID_ITEM, ID_CLIENTE, ID_RELACAO) VALUES (1, 1, 2)"}
            << "DELETE FROM BRM_CLIENTES WHERE ID_CLIENTE = 2"
            << "SELECT COUNT(*) FROM BRM_CLIENTES WHERE ID_CLIENTE = 2";
        QTest::newRow("supplier with a contact history")
            << QStringList{"INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (3, 'Fornecedor')",
                           "INSERT INTO YWQ_FORNECEDORES_HISTORICO (ID_HISTORICO, ID_FORNECEDOR) VALUES (1, 3)"}
            << "DELETE FROM BRM_FORNECEDORES WHERE ID_FORNECEDOR = 3"
            << "SELECT COUNT(*) FROM BRM_FORNECEDORES WHERE ID_FORNECEDOR = 3";
        // The bank account is inserted first because the cheque row names it. The payment then
        // points at cheque 4, which is the row the DELETE tries to remove.
        QTest::newRow("cheque that paid a payable")
            << QStringList{"INSERT INTO BRM_CONTASBANCARIAS (ID_CONTABANCARIA) VALUES (1)",
                           "INSERT INTO BRM_CHEQUES (ID_CHEQUE, ID_CONTABANCARIA, CD_CHEQUE) VALUES (4, 1, '000001')",
                           "INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, ID_CHEQUE) VALUES (1, 4)"}
            << "DELETE FROM BRM_CHEQUES WHERE ID_CHEQUE = 4"
            << "SELECT COUNT(*) FROM BRM_CHEQUES WHERE ID_CHEQUE = 4";
        QTest::newRow("bank account with a day row")
            << QStringList{"INSERT INTO BRM_CONTASBANCARIAS (ID_CONTABANCARIA) VALUES (1)",
                           "INSERT INTO BRM_BANCARIO (ID_MOVIMENTO, ID_CONTABANCARIA) VALUES (1, 1)"}
            << "DELETE FROM BRM_CONTASBANCARIAS WHERE ID_CONTABANCARIA = 1"
            << "SELECT COUNT(*) FROM BRM_CONTASBANCARIAS WHERE ID_CONTABANCARIA = 1";
        QTest::newRow("machine of a product's process step")
            << QStringList{"INSERT INTO GRL_MAQUINAS (ID_MAQUINA, TX_DESCRICAO) VALUES (5, 'Torno CNC')",
                           "INSERT INTO GRL_PRODUTOS_PROCESSOS (ID_PROCESSO, ID_PRODUTO, ID_MAQUINA) VALUES (1, 9, 5)"}
            << "DELETE FROM GRL_MAQUINAS WHERE ID_MAQUINA = 5"
            << "SELECT COUNT(*) FROM GRL_MAQUINAS WHERE ID_MAQUINA = 5";
        QTest::newRow("operation of a product's process step")
            << QStringList{"INSERT INTO GRL_OPERACOES (ID_OPERACAO, TX_DESCRICAO) VALUES (6, 'Corte')",
                           "INSERT INTO GRL_PRODUTOS_PROCESSOS (ID_PROCESSO, ID_PRODUTO, ID_OPERACAO) VALUES (1, 9, 6)"}
            << "DELETE FROM GRL_OPERACOES WHERE ID_OPERACAO = 6"
            << "SELECT COUNT(*) FROM GRL_OPERACOES WHERE ID_OPERACAO = 6";
        QTest::newRow("order type with an order")
            << QStringList{"INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TP_ORDEM, CD_ORDEM) VALUES (1, 'A', '00041')",
                           "INSERT INTO GRL_ORDENS (ID_ORDEM, ID_TIPOORDEM, CD_ORDEM) VALUES (1, 1, '00041')"}
            << "DELETE FROM GRL_TIPOSORDENS WHERE ID_TIPOORDEM = 1"
            << "SELECT COUNT(*) FROM GRL_TIPOSORDENS WHERE ID_TIPOORDEM = 1";
        // The product row comes first, then the order, then the partial row pointing at order 1.
        // Deleting the order must then be refused.
        QTest::newRow("order with partial production")
            << QStringList{"INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO) VALUES (9, 'Mesa')",
                           "INSERT INTO GRL_ORDENS (ID_ORDEM, ID_PRODUTO) VALUES (1, 9)",
                           "INSERT INTO GRL_ORDENS_PARCIAIS (ID_ITEM, ID_ORDEM, NR_QUANTIDADE) VALUES (1, 1, 2)"}
            << "DELETE FROM GRL_ORDENS WHERE ID_ORDEM = 1"
            << "SELECT COUNT(*) FROM GRL_ORDENS WHERE ID_ORDEM = 1";
        QTest::newRow("return that gave back an entry line")
            << QStringList{"INSERT INTO GRL_RETORNOS (ID_RETORNO) VALUES (1)",
                           "INSERT INTO GRL_ENTRADAS_PRODUTOS (ID_ITEM, ID_RETORNO, TP_RETORNO) VALUES (1, 1, 'P')"}
            << "DELETE FROM GRL_RETORNOS WHERE ID_RETORNO = 1"
            << "SELECT COUNT(*) FROM GRL_RETORNOS WHERE ID_RETORNO = 1";
        // The history row points at the employee through ID_FUNCIONARIO only. Its other link
        // columns are left unset.
        QTest::newRow("attendant of a client's history")
            << QStringList{"INSERT INTO JQW_FUNCIONARIOS (ID_FUNCIONARIO, ID_FUNCAO, TX_NOME) VALUES (8, 2, 'Ana')",
                           "INSERT INTO YWQ_CLIENTES_HISTORICO (ID_HISTORICO, ID_FUNCIONARIO) VALUES (1, 8)"}
            << "DELETE FROM JQW_FUNCIONARIOS WHERE ID_FUNCIONARIO = 8"
            << "SELECT COUNT(*) FROM JQW_FUNCIONARIOS WHERE ID_FUNCIONARIO = 8";
        QTest::newRow("region of a district")
            << QStringList{"INSERT INTO YWQ_REGIOES (ID_REGIAO, TX_NOME) VALUES (1, 'Sul')",
                           "INSERT INTO YWQ_BAIRROS (ID_BAIRRO, ID_REGIAO, TX_NOME) VALUES (1, 1, 'Centro')"}
            << "DELETE FROM YWQ_REGIOES WHERE ID_REGIAO = 1"
            << "SELECT COUNT(*) FROM YWQ_REGIOES WHERE ID_REGIAO = 1";
    }

    // Runs the setup, attempts the delete, and expects it to throw with the foreign-key code. It
    // then counts the target row in the same transaction to prove it is still there.
    void inUseRowsAreNotDeleted()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, remove);
        QFETCH(QString, count);
        // Every statement below passes &work, so each one sees the uncommitted rows of the setup.
        // Because this test never commits, the IDs reused by other rows, such as 1, do not
        // collide.
        db::Transaction work(m_conn);  // rolled back when the row ends
        for (const QString &sql : setup)
            Statement::exec(m_conn, sql, {}, &work);
        // Stays 0 when the delete succeeds without throwing. The comparison below then fails and
        // reports 0 against the expected code.
        long code = 0;
        try {
            // Only the delete is guarded. An exception from a setup statement is not caught here
            // and leaves this function.
            Statement::exec(m_conn, remove, {}, &work);
        } catch (const db::Error &e) {
            code = e.code();
        }
        QCOMPARE(code, db::isc::foreign_key);
        // scalar returns the first value of the COUNT query. 1 means the refused delete left the
        // row in place; 0 would mean the delete took effect despite the error.
        QCOMPARE(Statement::scalar(m_conn, count, {}, &work).toInt(), 1);
    }

    // Other modules copy account, cost-centre and form IDs into the finance rows, where an
    // empty one may arrive as 0, and detail rows may be saved before their link is set:
    // those rows must still go in.
    void rowsOtherModulesWriteAreAccepted_data()
    {
        // Each row is a script of statements that must all succeed, run in order within one
        // transaction.
        QTest::addColumn<QStringList>("statements");
        // Every ID column is given 0, and no row with ID 0 is inserted anywhere in this script.
        // The insert must be accepted anyway, matching rows other modules write with empty IDs.
        QTest::newRow("instalment of a purchase with empty IDs as 0")
            << QStringList{"INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_PAGAMENTO,"
                           " ID_CONTA_CREDITO, ID_CONTA_DESPESA, ID_CENTROCUSTO, ID_FORMA_CREDITO, ID_TIPODOCUMENTO)"
                           " VALUES (1, 77, 'SCP', 'R', 0, 0, 0, 0, 0)"};
        QTest::newRow("instalment of a sale with empty IDs as 0")
            << QStringList{"INSERT INTO BRM_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_RECEBIMENTO,"
                           " ID_CONTA_DEBITO, ID_CONTA_CREDITO, ID_CONTA_RECEITA, ID_CENTROCUSTO, ID_FORMA_DEBITO,"
                           " ID_FORMA_CREDITO, ID_TIPODOCUMENTO) VALUES (1, 78, 'DWQ', 'R', 0, 0, 0, 0, 0, 0, 0)"};
        QTest::newRow("client without an account")
            << QStringList{"INSERT INTO BRM_CLIENTES (ID_CLIENTE, ID_PLANOCONTA, ID_PERFIL) VALUES (1, 0, 0)"};
        // The client goes before its account. By the time the account is deleted, nothing in this
        // script points at it any more, so both deletes must pass.
        QTest::newRow("client deleted, then its account")
            << QStringList{"INSERT INTO BRM_PLANOCONTAS (ID_PLANOCONTA, CD_CLASSIFICACAO) VALUES (5, '1.1.2')",
                           "INSERT INTO BRM_CLIENTES (ID_CLIENTE, ID_PLANOCONTA) VALUES (1, 5)",
                           "DELETE FROM BRM_CLIENTES WHERE ID_CLIENTE = 1",
                           "DELETE FROM BRM_PLANOCONTAS WHERE ID_PLANOCONTA = 5"};
        // ID_PARENT 0 marks a root cost centre. No cost centre 0 exists, and the row must still be
        // accepted.
        QTest::newRow("root cost centre")
            << QStringList{"INSERT INTO BRM_CENTROSCUSTO (ID_CENTROCUSTO, ID_PARENT, TP_SITUACAO) VALUES (1, 0, 'A')"};
        // ID_POTENCIAL is omitted, so it stays null. The insert passes only if the column allows
        // null.
        QTest::newRow("contact saved before its prospect link")
            << QStringList{"INSERT INTO YWQ_POTENCIAIS_CONTATOS (ID_CONTATO, TX_NOME) VALUES (1, 'Ana')"};
    }

    // Stops at the first statement that throws, failing with that statement and the server
    // message. Later statements of the row are not run after a failure.
    void rowsOtherModulesWriteAreAccepted()
    {
        QFETCH(QStringList, statements);
        // The transaction is never committed here. Each row starts from the same data and can
        // reuse IDs such as 1 and 5.
        db::Transaction work(m_conn);
        for (const QString &sql : statements) {
            try {
                Statement::exec(m_conn, sql, {}, &work);
            } catch (const db::Error &e) {
                QFAIL(qPrintable(sql + QLatin1String(": ") + e.message()));
            }
        }
    }

    // The balances and look-ups read these tables by columns other than their keys; each
    // reading has an active index that starts with its columns.
    void indexesOfBalancesAndLookups_data()
    {
        // The table is read by name from the catalogue, so it must match the stored upper-case
        // name.
        QTest::addColumn<QString>("table");
        // The columns the reading filters or orders by, in order. An index passes when its first
        // segments equal this list exactly.
        QTest::addColumn<QStringList>("leading");
        // Two GRL_ORDENS rows. An index on product, location and date serves this one but not the
        // next, which starts with the location.
        QTest::newRow("orders finished, by product, location, closing date")
            << "GRL_ORDENS" << QStringList{"ID_PRODUTO", "ID_ESTOQUE_ENTRADA", "DT_ENCERRAMENTO"};
        QTest::newRow("orders closed, by location and date")
            << "GRL_ORDENS" << QStringList{"ID_ESTOQUE_ENTRADA", "DT_ENCERRAMENTO"};
        QTest::newRow("orders of a type") << "GRL_ORDENS" << QStringList{"ID_TIPOORDEM"};
        QTest::newRow("materials consumed, by component")
            << "GRL_ORDENS_COMPOSICAO" << QStringList{"ID_COMPONENTE"};
        QTest::newRow("materials of an order") << "GRL_ORDENS_COMPOSICAO" << QStringList{"ID_ORDEM"};
        QTest::newRow("partial production, by order and date")
            << "GRL_ORDENS_PARCIAIS" << QStringList{"ID_ORDEM", "DT_FABRICACAO"};
        QTest::newRow("bill of materials of a product") << "GRL_PRODUTOS_COMPOSICAO" << QStringList{"ID_PRODUTO"};
        QTest::newRow("products using a component") << "GRL_PRODUTOS_COMPOSICAO" << QStringList{"ID_COMPONENTE"};
        QTest::newRow("process steps of a product")
            << "GRL_PRODUTOS_PROCESSOS" << QStringList{"ID_PRODUTO", "NR_SEQUENCIA"};
        QTest::newRow("instalments of a document")
            << "BRM_PAGAMENTOS" << QStringList{"ID_LANCAMENTO", "TP_LANCAMENTO"};
        QTest::newRow("payables of a supplier") << "BRM_PAGAMENTOS" << QStringList{"ID_CONTA_CREDITO"};
        QTest::newRow("receivables of a document")
            << "BRM_RECEBIMENTOS" << QStringList{"ID_LANCAMENTO", "TP_LANCAMENTO"};
        QTest::newRow("receivables of a client") << "BRM_RECEBIMENTOS" << QStringList{"ID_CONTA_DEBITO"};
        QTest::newRow("clients by name") << "BRM_CLIENTES" << QStringList{"TX_NOME"};
        QTest::newRow("contacts of a supplier") << "BRM_FORNECEDORES_CONTATOS" << QStringList{"ID_FORNECEDOR"};
        QTest::newRow("employees of a function") << "JQW_FUNCIONARIOS" << QStringList{"ID_FUNCAO"};
    }

    // Lists the active indexes of the table, then reads each one's segments in position order. The
    // test passes at the first index whose leading segments equal the expected list. Primary-key
    // and foreign-key indexes are in the same catalogue, so they count too. For example, leading
    // {ID_ORDEM, DT_FABRICACAO} is met by an index on (ID_ORDEM, DT_FABRICACAO, ID_ITEM) but not
    // by one on (ID_ORDEM) alone.
    void indexesOfBalancesAndLookups()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, leading);
        // COALESCE treats a null inactive flag as 0, so indexes whose flag was never set still
        // count as active.
        const QStringList indexes = column(
            m_conn,
            QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = :T"
                           " AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"),
            {{QStringLiteral("T"), table}});
        QStringList seen;
        for (const QString &index : indexes) {
            const QStringList segments = column(
                m_conn,
                QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :I"
                               " ORDER BY RDB$FIELD_POSITION"),
                {{QStringLiteral("I"), index}});
            // mid(0, n) on a shorter list returns the whole list. An index with fewer segments
            // than expected can therefore never compare equal and be taken as a match.
            if (segments.mid(0, leading.size()) == leading)
                return;
            // Records each checked index with its segments, so the failure message shows what the
            // table does have.
            seen << index + QLatin1Char('(') + segments.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // Reached only when no active index matched. For a table with no active index, the "found"
        // part of the message is empty.
        QFAIL(qPrintable(QLatin1String("no index starts with ") + leading.join(QLatin1Char(','))
                         + QLatin1String("; found ") + seen.join(QLatin1String(" "))));
    }
};

// The QCoreApplication is created before the test object, so Qt's core facilities exist while the
// tests run.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestSchemaModules test;
    // The value returned by the support runner becomes the process exit status.
    return testsupport::execTest(test, argc, argv);
}
#include "tst_schema_modules.moc"
