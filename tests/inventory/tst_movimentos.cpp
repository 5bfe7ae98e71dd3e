// The movement documents: entries, exits and transfers, typed line by line and by bar code,
// numbered, confirmed, printed, cancelled and deleted, read back from the database.
#include "core/Cp1252.h"
#include "data/ErrorLog.h"
#include "data/udtmDarvo.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "inventory/Comandos.h"
#include "support/Commands.h"
#include "support/Modal.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "inventory/ucadProdutos.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovSaidas.h"
#include "inventory/umovTransferencias.h"
#include "os/Clock.h"
#include "support/Inventory.h"
#include "support/Larguras.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/Guard.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "xls/Planilha.h"

#include <QPlainTextEdit>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

// Fixed instant that init installs as the clock; saved dates are compared with it, e.g. DT_ENTRADA
// with hoje.date(), and the receipt date box proposes its date, 10/03/2026.
const QDateTime hoje(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// For concrete form types: the default deleter runs the derived destructor directly, while
// documents held as TmovDocumento go through Fechar instead.
template <typename Form>
std::unique_ptr<Form> criar()
{
    std::unique_ptr<Form> form(TmstMaster::Criar<Form>());
    form->show();
    return form;
}

// Reads a code as the user does: the code, then the quantity box left.
void ler(TmovDocumento &form, const QString &codigo, const QString &quantidade = QStringLiteral("1"))
{
    form.edtLeituraCodigo->setText(codigo);
    form.edtLeituraQuantidade->setText(quantidade);
    // The exit handler is called directly instead of moving the focus, so the read happens at
    // once; the quantity is passed as typed text, which is how the tests feed "1,5", "abc" or
    // "inf".
    form.edtLeituraQuantidadeExit();
}

// What another workstation's statement met: 0 when it went through, else the database's
// status code (a failure fails the test, not the program).
long naOutraEstacao(db::Connection &outra, db::Transaction &transacao, const QString &sql)
{
    // The statement runs on the caller's connection and inside its transaction, so a lock it takes
    // or a change it commits is met by the program as another workstation's; callers check for 0
    // or for the isc lock codes.
    try {
        db::Statement::exec(outra, sql, {}, &transacao);
        return 0;
    } catch (const db::Error &e) {
        return e.code();
    }
}

// The movement documents' destructor is theirs to call: a form is deleted as a window.
struct Fechar {
    // Deletion goes through QWidget, whose destructor is virtual, so the destructor of the most
    // derived form still runs.
    void operator()(TmovDocumento *form) const { delete static_cast<QWidget *>(form); }
};

// The form of one kind of movement document, shown.
std::unique_ptr<TmovDocumento, Fechar> criarDocumento(inventory::Movimento movimento)
{
    TmovDocumento *form = nullptr;
    // Any value other than Entrada and Saida gets the transfer form.
    switch (movimento) {
    case inventory::Movimento::Entrada: form = TmstMaster::Criar<TmovEntradas>(); break;
    case inventory::Movimento::Saida: form = TmstMaster::Criar<TmovSaidas>(); break;
    default: form = TmstMaster::Criar<TmovTransferencias>(); break;
    }
    form->show();
    return std::unique_ptr<TmovDocumento, Fechar>(form);
}

// A document of the kind being added on its form (a transfer's from the first location to the
// second).
std::unique_ptr<TmovDocumento, Fechar> documentoNovo(inventory::Movimento movimento)
{
    std::unique_ptr<TmovDocumento, Fechar> form = criarDocumento(movimento);
    // Insert's result is not checked: for a transfer it returns false while the header still
    // enters insert state, as transferencia shows, hence the editing() test below.
    form->navPrincipal->click(Nav::Insert);  // a transfer's handler adds the row itself
    ds::Query &cabecalho = *form->config().cabecalho;
    if (movimento == inventory::Movimento::Transferencia && cabecalho.editing()) {
        // Without both locations a transfer's Confirmar is refused, asking for the origin and then
        // the destination.
        cabecalho[QStringLiteral("ID_ESTOQUE_SAIDA")].setAsInteger(1);
        cabecalho[QStringLiteral("ID_ESTOQUE_ENTRADA")].setAsInteger(2);
    }
    return form;
}

template <typename F>
bool guardado(F f)
{
    // Used where the wrapped call is expected to end in an error that the program's guard shows as
    // a box; the tests then expect false.
    return ui::guarded(f);
}

// The bytes this process has read so far through the system's read calls.
qint64 bytesLidos()
{
    // Linux only: /proc/self/io holds a line "rchar: N", the bytes this process passed through
    // read calls whether or not they came from disk; -1 when the file or the line is missing.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : io.readAll().split('\n'))
        if (linha.startsWith("rchar:"))
            return linha.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class TestMovimentos : public QObject {
    Q_OBJECT

    QVariant scalar(const QString &sql) const { return m_inventory->scalar(sql); }
    // The last box shown; an empty one when none was, so that a box missing fails the
    // comparison rather than the whole program.
    ScriptedDialogs::Call ultimaCaixa() const
    {
        return m_dialogs->calls().isEmpty() ? ScriptedDialogs::Call{} : m_dialogs->calls().constLast();
    }

private slots:
    void init()
    {
        // Installed before startScreens, so every step of each test, setup included, runs under
        // hoje.
        os::Clock::setNow([] { return hoje; });
        testsupport::startScreens(m_inventory, m_dialogs);
        m_impressos.clear();
        // Printing is replaced by two recorders that append "relatorio" or "recibo" to
        // m_impressos, so tests check which print ran and in what order; cleanup puts the real
        // functions back.
        TmovDocumento::impressao() = {
            [this](inventory::Movimento, QWidget *) { m_impressos << QStringLiteral("relatorio"); },
            [this](inventory::Movimento) { m_impressos << QStringLiteral("recibo"); },
        };
        const auto exec = [this](const char *sql) { m_inventory->exec(QString::fromUtf8(sql)); };
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')");
        // The configuration is replaced by one row whose table names give edtTabela the items
        // "Varejo\tA" and "Atacado\tC", and whose ID_ESTOQUE_VENDA is location 1.
        exec("DELETE FROM DWQ_CONFIGURACAO");
        exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, TX_TABELA_C, ID_ESTOQUE_VENDA) "
             "VALUES (1, 'Varejo', 'Atacado', 1)");
        // Product 10 carries EAN 7890000000010, which is also product 11's CD_PRODUTO; leituras
        // relies on that clash to show that the EAN is sought first. Its prices: A 2.5, C 2, cost
        // 1.25.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
             "VL_VENDA_A, VL_VENDA_C, VL_CUSTO) VALUES (10, 'P10', '7890000000010', 'Parafuso', 'A', 'UN', 2.5, 2, 1.25)");
        // Product 11: EAN '111', unit CX, price A 10.125, price C 9, cost 4.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
             "VL_VENDA_A, VL_VENDA_C, VL_CUSTO) VALUES (11, '7890000000010', '111', 'Porca', 'A', 'CX', 10.125, 9, 4)");
        // Product 12 has price 0 and no EAN, for the warning about a product without price;
        // product 13 below is inactive, so reading it reports an unregistered code.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, VL_VENDA_A) "
             "VALUES (12, 'P12', 'Brinde', 'A', 'PC', 0)");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, VL_VENDA_A) "
             "VALUES (13, 'P13', 'Arruela velha', 'I', 'UN', 3)");
        // Closed after the direct inserts; forms opened later find the configuration and products
        // inserted here, as the readings in each test show.
        dtmDarvo->tblConfiguracao->close();
        dtmDarvo->tblProdutos->close();
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
        // Restores the real printing functions after the screens end, so the recorders, which
        // capture this, never outlive their test.
        TmovDocumento::impressao() = {inventory::imprimirRelatorio, inventory::imprimirRecibo};
    }

    // A new entry takes the first number when confirmed; the same code read twice adds
    // the quantities on one line at price A; deleting it gives the number back, so the next
    // entry takes it again.
    void numeracaoLeituraEApagar()
    {
        auto form = criar<TmovEntradas>();
        // The third choice, "CUSTO\tP", is not one of the configuration's names; its letter P is
        // the table saidaRepreco switches to for cost prices.
        QCOMPARE(form->edtTabela->mappedItems(), (QStringList{"Varejo\tA", "Atacado\tC", "CUSTO\tP"}));
        QVERIFY(!form->GroupBox1->isEnabled());
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        QVERIFY(form->GroupBox1->isEnabled());
        (*dtmDarvo->tblEntradas)[QStringLiteral("TP_TABELA")].setAsString(QStringLiteral("C"));
        // The reading page's enter handler is run by hand, as entering that page would run it.
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        // The same code twice makes one line of 2 + 3 = 5, hence NR_ITENS 5 and VL_TOTAL 5 × 2.5 =
        // 12.5 below.
        ler(*form, QStringLiteral("P10"), QStringLiteral("3"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList());

        // The first number is five digits, 00001, and is taken only at Post.
        QCOMPARE(scalar("SELECT CD_ENTRADA FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 1);
        QCOMPARE(scalar("SELECT NR_QUANTIDADE FROM DWQ_ENTRADAS_PRODUTOS").toDouble(), 5.0);
        QCOMPARE(scalar("SELECT VL_UNITARIO FROM DWQ_ENTRADAS_PRODUTOS").toDouble(), 2.5);  // A, whatever the table
        QCOMPARE(scalar("SELECT TX_UNIDADE FROM DWQ_ENTRADAS_PRODUTOS").toString(), QStringLiteral("UN"));
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 5);
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS").toDouble(), 12.5);
        QCOMPARE(scalar("SELECT DT_ENTRADA FROM DWQ_ENTRADAS").toDateTime().date(), hoje.date());
        QVERIFY(!form->GroupBox1->isEnabled());

        m_dialogs->answer(Dlg::Yes);
        // Delete's click returns false even though the deletion goes through; the counts below,
        // not the return, show that it went.
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(m_dialogs->texts(), QStringList{"Todos os produtos lançados serão apagados. Confirma?"});
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);
        // The counter steps back to 00000, so the next entry below takes 00001 again rather than
        // 00002.
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00000"));

        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT CD_ENTRADA FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001"));
    }

    // A deletion the database refuses halfway leaves the entry whole: its lines, its header
    // and its number.
    void apagarQueFalhaDeixaInteiro()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The new table's foreign key points at the entry, so deleting the header fails after its
        // lines may already be gone; the checks below show lines, header and number all survive.
        m_inventory->exec(QStringLiteral("CREATE TABLE TST_VINCULO (ID_ENTRADA INTEGER REFERENCES DWQ_ENTRADAS (ID_ENTRADA))"));
        m_inventory->exec(QStringLiteral("INSERT INTO TST_VINCULO SELECT ID_ENTRADA FROM DWQ_ENTRADAS"));

        m_dialogs->answer(Dlg::Yes);
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Não foi possível APAGAR completamente esta ENTRADA DE PRODUTOS."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 2);
        // The counter stays at 00001: a failed deletion does not give the number back.
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00001"));
        QCOMPARE(dtmDarvo->tblEntradasProdutos->recordCount(), 2);
        // The header is left browsing rather than halfway through the deletion.
        QVERIFY(!dtmDarvo->tblEntradas->editing());
    }

    // Each status allows what it allows; printing marks "E" but never un-cancels.
    void situacoes()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));

        // Before Post both print commands refuse with the same text, so two identical boxes;
        // N40Colunas1 is the receipt, as the recorders show once the entry is cancelled.
        form->btnImprimir->click();
        form->N40Colunas1->trigger();
        QCOMPARE(m_dialogs->texts(), (QStringList{"A ENTRADA deve ser confirmada antes da impressão",
                                                  "A ENTRADA deve ser confirmada antes da impressão"}));
        form->Cancelada1->trigger();
        QCOMPARE(ultimaCaixa().text, QStringLiteral("A ENTRADA DE PRODUTOS deve ser confirmada antes do CANCELAMENTO"));
        QVERIFY(m_impressos.isEmpty());
        QVERIFY(form->navPrincipal->click(Nav::Post));

        form->btnImprimir->click();
        QCOMPARE(m_impressos, QStringList{"relatorio"});
        // Printing the report moves the status from A to E.
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_ENTRADAS").toString(), QStringLiteral("E"));
        QVERIFY(!form->navPrincipal->click(Nav::Edit));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Esta ENTRADA DE PRODUTOS foi EMITIDA e não pode ser MODIFICADA"));

        // Yes answers the cancel question that Cancelada1 asks next.
        m_dialogs->answer(Dlg::Yes);
        form->Cancelada1->trigger();
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Deseja CANCELAR essa ENTRADA DE PRODUTOS?"));
        // Cancelling marks X, deletes the lines and keeps the number.
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_ENTRADAS").toString(), QStringLiteral("X"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);
        QCOMPARE(scalar("SELECT CD_ENTRADA FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001"));

        form->btnImprimir->click();
        form->N40Colunas1->trigger();
        // Both prints still run on a cancelled entry and append after the first report, yet the
        // status stays X.
        QCOMPARE(m_impressos, (QStringList{"relatorio", "relatorio", "recibo"}));
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_ENTRADAS").toString(), QStringLiteral("X"));
        QVERIFY(!form->navPrincipal->click(Nav::Edit));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Esta ENTRADA DE PRODUTOS foi CANCELADA e não pode ser MODIFICADA"));
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Esta ENTRADA DE PRODUTOS foi CANCELADA e não pode ser APAGADA"));
    }

    // A receipt that cannot be written leaves the document waiting.
    void reciboQueFalha()
    {
        // The receipt now throws; the exception's text is what the box shows.
        TmovDocumento::impressao().recibo = [](inventory::Movimento) {
            throw std::runtime_error("Impressora não encontrada");
        };
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->N40Colunas1->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{"Impressora não encontrada"});
        // The status stays A rather than E: the receipt failed, so the entry is not marked
        // printed.
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_ENTRADAS").toString(), QStringLiteral("A"));
    }

    // Codes are sought by EAN, then code, then maker's code; an unknown one adds nothing; a
    // quantity that is no number counts 0; a product without price is warned about.
    void leituras()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        // The line goes to product 10, not 11, so the EAN is sought before the code; 1.5 × 2.5 =
        // 3.75.
        ler(*form, QStringLiteral("7890000000010"), QStringLiteral("1,5"));  // EAN of 10, code of 11
        ler(*form, QStringLiteral("nada"));
        // "nada" matches nothing: one box, no line added, and the code box emptied.
        QCOMPARE(m_dialogs->texts(), QStringList{"CÓDIGO NÃO CADASTRADO"});
        QVERIFY(form->edtLeituraCodigo->text().isEmpty());
        ler(*form, QStringLiteral("P12"), QStringLiteral("abc"));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Produto sem valor de compra cadastrado"));
        ler(*form, QStringLiteral("111"), QStringLiteral("2,5"));
        // After every read the quantity box goes back to 1.
        QCOMPARE(form->edtLeituraQuantidade->text(), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));

        // Quantities 1.5 and 2.5 at 2.5 and 10.125 give 3.75 and 25.3125; for NR_ITENS each is
        // rounded half to even, 1.5 to 2 and 2.5 to 2.
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS NUMERIC(9,2)) || ':' || CAST(VL_TOTAL AS NUMERIC(9,4)), ' ') "
                        "FROM (SELECT * FROM DWQ_ENTRADAS_PRODUTOS ORDER BY ID_ITEM)").toString(),
                 QStringLiteral("10:1.50:3.7500 12:0.00:0.0000 11:2.50:25.3125"));
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 4);  // 2 + 0 + 2
        // 3.75 + 0 + 25.3125 = 29.0625.
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS").toDouble(), 29.0625);
    }

    // A quantity read that is no finite figure a stock can hold ("inf", "nan", 1e308) counts 0,
    // as any other text that is no number: nothing infinite reaches the lines or the totals.
    void leiturasForaDeAlcance()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        // 3000000000 is beyond the 32-bit signed maximum, so it is refused like the non-finite
        // values; all five read P10 and so share one line.
        for (const char *quantidade : {"inf", "-inf", "nan", "1e308", "3000000000"})
            ler(*form, QStringLiteral("P10"), QString::fromLatin1(quantidade));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // One line of product 10 with quantity 0: the five readings merged and none of them added
        // anything.
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS NUMERIC(9,2)) || ':' || CAST(VL_TOTAL AS NUMERIC(9,4)), ' ') "
                        "FROM DWQ_ENTRADAS_PRODUTOS").toString(),
                 QStringLiteral("10:0.00:0.0000"));
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 0);
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS").toDouble(), 0.0);
    }

    // Half to even: 2.5 → 2, 3.5 → 4, 1.5 → 2 and -2.5 → -2, while 0.4 → 0 as any rounding gives;
    // the result is a qint64.
    void arredondamento_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<qint64>("itens");
        QTest::newRow("2,5") << 2.5 << qint64(2);
        QTest::newRow("3,5") << 3.5 << qint64(4);
        QTest::newRow("0,4") << 0.4 << qint64(0);
        QTest::newRow("1,5") << 1.5 << qint64(2);
        QTest::newRow("-2,5") << -2.5 << qint64(-2);
    }

    void arredondamento()
    {
        QFETCH(double, quantidade);
        QFETCH(qint64, itens);
        QCOMPARE(TmovDocumento::arredondarPar(quantidade), itens);
    }

    // A product chosen in the grid gives the line its price in the entry's table, unit and a
    // quantity of one, read from the product itself even when the shared list is narrowed;
    // the line shows its product all the same. A line without a product is never saved.
    void linhaPelaGrade()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ds::Query &entrada = *dtmDarvo->tblEntradas;
        ds::Query &linhas = *dtmDarvo->tblEntradasProdutos;
        entrada[QStringLiteral("TP_TABELA")].setAsString(QStringLiteral("C"));
        ds::Query &produtos = *dtmDarvo->tblProdutos;
        // The shared list is narrowed to product 10 while 11 is chosen, so the values below can
        // only come from product 11 itself.
        produtos.setFilter(QStringLiteral("ID_PRODUTO = 10"));
        produtos.setFiltered(true);
        QVERIFY(produtos.locate(QStringLiteral("ID_PRODUTO"), 10));

        linhas.append();
        // Zero differs from product 11, so edtDescricaoExit treats the product as newly chosen and
        // fills the line.
        form->ProdutoAnterior = 0;
        linhas[QStringLiteral("ID_PRODUTO")].setAsInteger(11);
        form->edtDescricaoExit();
        // 9.0 is product 11's price C, the entry's table; a reading by code, as in
        // numeracaoLeituraEApagar, takes price A instead.
        QCOMPARE(linhas[QStringLiteral("VL_UNITARIO")].asFloat(), 9.0);
        QCOMPARE(linhas[QStringLiteral("TX_UNIDADE")].asString(), QStringLiteral("CX"));
        QCOMPARE(linhas[QStringLiteral("NR_QUANTIDADE")].asFloat(), 1.0);
        linhas[QStringLiteral("NR_QUANTIDADE")].setAsFloat(3);
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("12"));
        // Lot "12" is padded to 000012, as lotes checks for each length.
        form->edtLoteExit();
        form->grdProdutosColExit();
        QCOMPARE(linhas[QStringLiteral("CD_PRODUTO")].asString(), QStringLiteral("7890000000010"));
        QCOMPARE(linhas[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Porca"));

        // the same product chosen again keeps a price typed by hand
        linhas.edit();
        linhas[QStringLiteral("VL_UNITARIO")].setAsFloat(8);
        // edtProdutosCodigoEnter records the line's current product, so the exit that follows sees
        // no change and keeps the 8 typed by hand.
        form->edtProdutosCodigoEnter();
        form->edtDescricaoExit();
        QCOMPARE(linhas[QStringLiteral("VL_UNITARIO")].asFloat(), 8.0);
        form->grdProdutosColExit();

        linhas.append();
        // A line with a quantity but no product; Post drops it.
        linhas[QStringLiteral("NR_QUANTIDADE")].setAsFloat(4);
        form->grdProdutosColExit();
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS WHERE ID_PRODUTO IS NULL").toInt(), 0);
        QCOMPARE(scalar("SELECT CD_LOTE FROM DWQ_ENTRADAS_PRODUTOS").toString(), QStringLiteral("000012"));
        // 3 × 8 = 24, and NR_ITENS 3 counts only the line with a product.
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS_PRODUTOS").toDouble(), 24.0);
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS").toDouble(), 24.0);
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 3);
    }

    void lotes_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("curto") << "12" << "000012";
        // Longer than six keeps the last six characters; shorter is padded with zeros on the left;
        // empty gives six zeros.
        QTest::newRow("longo") << "1234567" << "234567";
        QTest::newRow("vazio") << "" << "000000";
    }

    void lotes()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"));
        ds::Query &linhas = *dtmDarvo->tblEntradasProdutos;
        linhas.edit();
        linhas[QStringLiteral("CD_LOTE")].setAsString(digitado);
        form->edtLoteExit();
        QCOMPARE(linhas[QStringLiteral("CD_LOTE")].asString(), gravado);
        // The line's edit is cancelled so only the exit's formatting is checked; the entry is then
        // posted so that no draft is left open.
        linhas.cancel();
        QVERIFY(form->navPrincipal->click(Nav::Post));
    }

    // The line navigator's delete asks, deletes and recomputes the totals; it never deletes by
    // itself.
    void apagarLinha()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("1"));
        m_dialogs->answer(Dlg::Yes);
        // The line navigator's Delete returns false; with Yes answered, the current line, 111 read
        // last, is removed.
        QVERIFY(!form->navProdutos->click(Nav::Delete));
        QCOMPARE(m_dialogs->texts(), QStringList{"Deseja apagar este registro?"});
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 1);
        // The remaining line is P10 × 2: NR_ITENS 2 and VL_TOTAL 2 × 2.5 = 5.
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 2);
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_ENTRADAS").toDouble(), 5.0);
    }

    // A document being typed is a draft: another workstation sees none of it and takes IDs
    // and numbers meanwhile without waiting; "Cancelar" leaves nothing of it, its number
    // untaken, and the next entry confirmed takes that number.
    void rascunhoNovoCancelado()
    {
        // The counter starts at 00007 so that a number the draft might take is told apart from the
        // one left.
        m_inventory->exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                         "VALUES ('DWQ_ENTRADAS', '00007', 'S')"));
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("1"));
        QCOMPARE(dtmDarvo->tblEntradasProdutos->recordCount(), 2);
        QVERIFY(form->edtDocumento->text().isEmpty());  // numbered when confirmed
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);
        {
            db::Connection outra;
            outra.setDatabaseName(m_inventory->installation.database.path());
            outra.connect();
            // The third argument makes this transaction fail at once on a lock instead of waiting;
            // if the draft held the rows of SIS_CODIGOS or SIS_NUMERACAO, these UPDATEs would
            // throw and fail the test.
            db::Transaction semEspera(outra, db::Transaction::Isolation::ReadCommitted, false);
            semEspera.start();
            db::Statement::exec(outra, QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = ID_CODIGO + 1"), {}, &semEspera);
            db::Statement::exec(outra, QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '00007'"), {}, &semEspera);
            // Rolled back, so both counters are as they were.
            semEspera.rollback();
        }

        m_dialogs->answer(Dlg::Yes);
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
        QCOMPARE(m_dialogs->texts(), QStringList{"Deseja cancelar as modificações?"});
        QVERIFY(!dtmDarvo->tblEntradas->editing());
        QVERIFY(!form->GroupBox1->isEnabled());
        QCOMPARE(dtmDarvo->tblEntradas->recordCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt() + scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);
        // Still 00007: the cancelled draft never took a number.
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00007"));

        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The next entry takes 00008, one past the untouched counter, with its one line.
        QCOMPARE(form->edtDocumento->text(), QStringLiteral("00008"));
        QCOMPARE(scalar("SELECT E.CD_ENTRADA || ':' || COUNT(*) FROM DWQ_ENTRADAS E JOIN DWQ_ENTRADAS_PRODUTOS P "
                        "ON P.ID_ENTRADA = E.ID_ENTRADA GROUP BY E.CD_ENTRADA").toString(),
                 QStringLiteral("00008:1"));

        // A draft whose new row went away behind the form's back still holds the form: no
        // deletion may run through its queries until it is confirmed or cancelled.
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        // The header leaves insert state behind the form's back; the form still refuses Delete and
        // keeps the one saved entry.
        dtmDarvo->tblEntradas->cancel();
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 1);
    }

    // "Cancelar" after modifying a confirmed entry - a line added, one changed, one deleted -
    // leaves it as it was, in the database and on the screen.
    void rascunhoModificadoCancelado()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // One string holds the saved lines (product:quantity in item order) and the header's
        // NR_ITENS:VL_TOTAL, so one comparison covers both.
        const auto gravada = [this] {
            return scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER), ' ') FROM "
                          "(SELECT * FROM DWQ_ENTRADAS_PRODUTOS ORDER BY ID_ITEM)").toString()
                   + QLatin1Char('|') + scalar("SELECT NR_ITENS || ':' || VL_TOTAL FROM DWQ_ENTRADAS").toString();
        };
        const QString antes = gravada();
        // Saved: P10 × 2 and 111 × 1, NR_ITENS 3.
        QCOMPARE(antes.section(QLatin1Char('|'), 0, 0), QStringLiteral("10:2 11:1"));

        QVERIFY(form->navPrincipal->click(Nav::Edit));
        ler(*form, QStringLiteral("P12"), QStringLiteral("4"));
        // P10 again adds 5 to its line, P12 adds a line, and product 11's line is then deleted,
        // leaving two lines on screen.
        ler(*form, QStringLiteral("P10"), QStringLiteral("5"));
        ds::Query &linhas = *dtmDarvo->tblEntradasProdutos;
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 11));
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(!form->navProdutos->click(Nav::Delete));
        QCOMPARE(linhas.recordCount(), 2);
        // Nothing of the modification has reached the database yet.
        QCOMPARE(gravada(), antes);

        m_dialogs->answer(Dlg::Yes);
        // After Cancelar the lines are 10 × 2 and 11 × 1 again, on screen as in the database.
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
        QCOMPARE(gravada(), antes);
        QCOMPARE(linhas.recordCount(), 2);
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 10));
        QCOMPARE(linhas[QStringLiteral("NR_QUANTIDADE")].asFloat(), 2.0);
        QCOMPARE((*dtmDarvo->tblEntradas)[QStringLiteral("NR_ITENS")].asInteger(), 3);
    }

    // A connection lost while an entry is typed (here the server drops the program's
    // attachment) loses the draft with it: after reconnecting, "Confirmar" says so and saves
    // nothing, and the next entry is numbered as if the lost one never was.
    void rascunhoPerdidoComAConexao()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        // CURRENT_CONNECTION on the program's own connection gives its attachment ID; in Firebird,
        // deleting that row of MON$ATTACHMENTS through another connection ends the program's
        // attachment.
        const int programa = db::Statement::scalar(*dtmSistema->IBODatabase, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
        m_inventory->exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(programa));

        // Yes answers the reconnect question that the next read raises.
        m_dialogs->answer(Dlg::Yes);  // reconnect
        // The read does not complete; the first box offers to reconnect, and the connection is
        // back afterwards.
        QVERIFY(!guardado([&] { ler(*form, QStringLiteral("111"), QStringLiteral("1")); }));
        QCOMPARE(m_dialogs->texts().value(0), QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?"));
        QVERIFY(dtmSistema->IBODatabase->connected());
        const qsizetype antes = m_dialogs->texts().size();
        // Even reconnected, the draft cannot be used: the next read only tells the user to cancel
        // and type it again.
        QVERIFY(!guardado([&] { ler(*form, QStringLiteral("P12")); }));
        QCOMPARE(m_dialogs->texts().mid(antes), QStringList{"A ENTRADA DE PRODUTOS não pode mais ser gravada: a conexão com o banco "
                                                            "de dados foi perdida enquanto era digitada. Clique em CANCELAR e "
                                                            "digite-a novamente."});
        // Post refuses with a text of its own, leaves edit mode and disables the group box, saving
        // nothing.
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts().mid(antes + 1), QStringList{"A ENTRADA DE PRODUTOS não foi gravada: a conexão com o banco de dados foi perdida "
                                                 "enquanto era digitada. Por favor, digite-a novamente."});
        QVERIFY(!dtmDarvo->tblEntradas->editing());
        QVERIFY(!form->GroupBox1->isEnabled());
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt() + scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);

        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The next entry takes 00001: the lost draft never used up a number.
        QCOMPARE(scalar("SELECT E.CD_ENTRADA || ':' || COUNT(*) FROM DWQ_ENTRADAS E JOIN DWQ_ENTRADAS_PRODUTOS P "
                        "ON P.ID_ENTRADA = E.ID_ENTRADA GROUP BY E.CD_ENTRADA").toString(),
                 QStringLiteral("00001:1"));
    }

    // A document the database refuses at "Confirmar" (here its number is taken by an entry
    // typed in by hand elsewhere) stays open with everything typed, the counter untouched;
    // put right, it is saved with the number.
    void confirmarRecusado()
    {
        // UQ_TESTE makes a second 00001 a duplicate the database refuses.
        m_inventory->exec(QStringLiteral("ALTER TABLE DWQ_ENTRADAS ADD CONSTRAINT UQ_TESTE UNIQUE (CD_ENTRADA)"));
        m_inventory->exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                         "VALUES ('DWQ_ENTRADAS', '00000', 'S')"));
        // Entry 900 holds 00001 with no lines, so with the counter at 00000 the form is handed a
        // number already in use.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, TP_SITUACAO) VALUES (900, '00001', 'A')"));
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("4"));
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList{"Não é possível confirmar um registro duplicado. Clique OK para continuar"});
        QVERIFY(dtmDarvo->tblEntradas->editing());
        QVERIFY(form->GroupBox1->isEnabled());
        // The number box stays empty: no number is left half given.
        QVERIFY(form->edtDocumento->text().isEmpty());
        QCOMPARE(dtmDarvo->tblEntradasProdutos->recordCount(), 2);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 1);
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00000"));

        // Entry 900 leaves 00001 free, so the retried Post succeeds with it.
        m_inventory->exec(QStringLiteral("UPDATE DWQ_ENTRADAS SET CD_ENTRADA = 'M-1' WHERE ID_ENTRADA = 900"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The inner join leaves out entry 900, which has no lines; NR_ITENS 6 is 2 + 4.
        QCOMPARE(scalar("SELECT E.CD_ENTRADA || ':' || E.NR_ITENS || ':' || COUNT(*) FROM DWQ_ENTRADAS E JOIN DWQ_ENTRADAS_PRODUTOS P "
                        "ON P.ID_ENTRADA = E.ID_ENTRADA GROUP BY E.CD_ENTRADA, E.NR_ITENS").toString(),
                 QStringLiteral("00001:6:2"));
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00001"));
    }

    // A confirmed document modified and confirmed again keeps its number; the counter
    // stays where it was.
    void modificadaMantemONumero()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The first pass adds 111 × 3 (NR_ITENS 2 + 3 = 5); the second posts with no change; both
        // keep 00001 and the counter.
        for (const QString &quantidade : {QStringLiteral("3"), QString()}) {
            QVERIFY(form->navPrincipal->click(Nav::Edit));
            if (!quantidade.isEmpty())
                ler(*form, QStringLiteral("111"), quantidade);
            QVERIFY(form->navPrincipal->click(Nav::Post));
            QCOMPARE(form->edtDocumento->text(), QStringLiteral("00001"));
            QCOMPARE(scalar("SELECT LIST(CD_ENTRADA) FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001"));
            QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(),
                     QStringLiteral("00001"));
            QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 5);
        }
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // Another workstation on the same transfer: while it modifies the transfer, or after it
    // deleted it, "Modificar", "Apagar", "Cancelar Transferência" and the receipt date say so
    // once and write nothing.
    void outraEstacao_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("apagada");
        // Four commands, each once with the transfer being modified and once with it deleted:
        // eight rows.
        for (const char *comando : {"Modificar", "Apagar", "Cancelar", "Data de Entrada"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, modificada lá").arg(QLatin1String(comando)))) << comando << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, apagada lá").arg(QLatin1String(comando)))) << comando << true;
        }
    }

    void outraEstacao()
    {
        QFETCH(QString, comando);
        QFETCH(bool, apagada);
        const auto exec = [this](const char *sql) { m_inventory->exec(QString::fromUtf8(sql)); };
        exec("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_TRANSFERENCIAS', '00001', 'S')");
        // Transfer 500 with one line, P10 × 2, status A and no receipt date; the counter stands at
        // 00001.
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, DT_TRANSFERENCIA, TP_SITUACAO, TP_TABELA, "
             "ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA, NR_ITENS, VL_TOTAL) VALUES (500, '00001', '03/10/2026', 'A', 'A', 1, 2, 2, 5)");
        exec("INSERT INTO DWQ_TRANSFERENCIAS_PRODUTOS (ID_ITEM, ID_TRANSFERENCIA, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, "
             "VL_UNITARIO, VL_TOTAL) VALUES (600, 500, 10, 'UN', 2, 2.5, 5)");
        const auto gravada = [this] {
            // Number, status, receipt date ('-' when null), NR_ITENS and line count, then the
            // counter: any write by one of the commands changes this string.
            return scalar("SELECT LIST(T.CD_TRANSFERENCIA || ':' || T.TP_SITUACAO || ':' || COALESCE(T.DT_ENTRADA, '-') || ':' "
                          "|| T.NR_ITENS || ':' || (SELECT COUNT(*) FROM DWQ_TRANSFERENCIAS_PRODUTOS P "
                          "WHERE P.ID_TRANSFERENCIA = T.ID_TRANSFERENCIA)) FROM DWQ_TRANSFERENCIAS T").toString()
                   + QLatin1Char('|')
                   + scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_TRANSFERENCIAS'").toString();
        };
        auto form = criar<TmovTransferencias>();
        // The form opens on transfer 500.
        QCOMPARE((*dtmDarvo->tblTransferencias)[QStringLiteral("ID_TRANSFERENCIA")].asInteger(), 500);

        db::Connection outra;
        outra.setDatabaseName(m_inventory->installation.database.path());
        outra.connect();
        db::Transaction estacao(outra, db::Transaction::Isolation::ReadCommitted, false);
        estacao.start();
        QString esperada;
        if (apagada) {
            // Deleted and committed there, so the form's next command finds no row.
            QCOMPARE(naOutraEstacao(outra, estacao, QStringLiteral("DELETE FROM DWQ_TRANSFERENCIAS_PRODUTOS")), 0L);
            QCOMPARE(naOutraEstacao(outra, estacao, QStringLiteral("DELETE FROM DWQ_TRANSFERENCIAS")), 0L);
            estacao.commit();
            esperada = QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS não existe mais: foi apagada em outra estação de trabalho.");
        } else {
            // Not committed: the other connection holds the transfer's row lock while the command
            // runs.
            QCOMPARE(naOutraEstacao(outra, estacao, QStringLiteral("UPDATE DWQ_TRANSFERENCIAS SET TL_OBSERVACOES = 'lá'")), 0L);
            esperada = QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS está sendo MODIFICADA em outra estação de trabalho. Tente "
                                      "novamente quando ela for confirmada ou cancelada.");
        }
        const QString antes = gravada();

        if (comando == QLatin1String("Modificar"))
            QVERIFY(!form->navPrincipal->click(Nav::Edit));
        else if (comando == QLatin1String("Apagar"))
            QVERIFY(!form->navPrincipal->click(Nav::Delete));
        else if (comando == QLatin1String("Cancelar"))
            form->Cancelada1->trigger();
        else
            form->DatadeEntrada1->trigger();
        // Exactly one box, and a warning.
        QCOMPARE(m_dialogs->texts(), QStringList{esperada});
        QCOMPARE(m_dialogs->calls().value(0).kind, Dlg::Warning);
        QCOMPARE(gravada(), antes);
        QVERIFY(!dtmDarvo->tblTransferencias->editing());
        QVERIFY(!form->GroupBox1->isEnabled());
        if (apagada) {
            // After a deletion the form no longer shows the transfer.
            QCOMPARE(dtmDarvo->tblTransferencias->recordCount(), 0);
            return;
        }

        // Once the other workstation is done, the transfer is this one's, as it is now.
        estacao.commit();
        // Once the other transaction commits, Modificar succeeds and reads its committed remark.
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        QCOMPARE((*dtmDarvo->tblTransferencias)[QStringLiteral("TL_OBSERVACOES")].asString(), QStringLiteral("lá"));
        const QString escrever = QStringLiteral("UPDATE DWQ_TRANSFERENCIAS SET TL_OBSERVACOES = 'de novo'");
        db::Transaction depois(outra, db::Transaction::Isolation::ReadCommitted, false);
        depois.start();
        // While this form edits, a no-wait write from the other connection fails with deadlock or
        // lock conflict, so the form holds the transfer's row lock.
        const long recusada = naOutraEstacao(outra, depois, escrever);
        QVERIFY2(recusada == db::isc::deadlock || recusada == db::isc::lock_conflict,
                 "the transfer being modified was written by another workstation");
        depois.rollback();
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
        depois.start();
        // After Cancelar the lock is released and the same write goes through.
        QCOMPARE(naOutraEstacao(outra, depois, escrever), 0L);
        depois.commit();
    }

    // "Modificar" takes the document as the database holds it, whatever the screen showed:
    // the line another workstation added before is there, and the header's totals at
    // "Confirmar" are those of every line saved.
    void modificarLeOQueOBancoTem()
    {
        auto form = criar<TmovSaidas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        const int saida = (*dtmDarvo->tblSaidas)[QStringLiteral("ID_SAIDA")].asInteger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SAIDAS").toInt(), 1);
        // A second line, item 900 × 4, and header totals 6 and 15 are written directly, not
        // through the form.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, "
                                         "VL_UNITARIO, VL_TOTAL) VALUES (900, %1, 10, 'UN', 4, 2.5, 10)").arg(saida));
        m_inventory->exec(QStringLiteral("UPDATE DWQ_SAIDAS SET NR_ITENS = 6, VL_TOTAL = 15"));
        QCOMPARE(dtmDarvo->tblSaidasProdutos->recordCount(), 1);  // the screen as it was

        QVERIFY(form->navPrincipal->click(Nav::Edit));
        // Modificar reloads the document: both lines are there.
        QCOMPARE(dtmDarvo->tblSaidasProdutos->recordCount(), 2);
        ler(*form, QStringLiteral("P10"), QStringLiteral("1"));
        // A line written meanwhile by a program that does not ask for the document.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, "
                                         "VL_UNITARIO, VL_TOTAL) VALUES (901, %1, 10, 'UN', 1, 2.5, 2.5)").arg(saida));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(scalar("SELECT LIST(CAST(NR_QUANTIDADE AS INTEGER), ' ') FROM (SELECT * FROM DWQ_SAIDAS_PRODUTOS ORDER BY ID_ITEM)")
                     .toString(),
                 QStringLiteral("3 4 1"));
        QCOMPARE(scalar("SELECT NR_ITENS || ':' || CAST(VL_TOTAL AS NUMERIC(9,2)) FROM DWQ_SAIDAS").toString(), QStringLiteral("8:20.00"));
    }

    // The selection finds what the boxes say, a quote included; nothing found says so and
    // shows every entry again.
    void selecao()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, TP_SITUACAO) "
                                         "VALUES (1, '00012', '03/01/2026', 'A')"));
        // 'O''K' is the SQL spelling of O'K.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, TP_SITUACAO) "
                                         "VALUES (2, 'O''K', '03/05/2026', 'A')"));
        auto form = criar<TmovEntradas>();
        ds::Query &entradas = *dtmDarvo->tblEntradas;
        form->edtSelecionarDocumento->setText(QStringLiteral("00012"));
        // The date as typed in full or with one-digit day and month, set or typed key by key.
        for (const QString &dia : {QStringLiteral("01/03/2026"), QStringLiteral("1/3/2026")}) {
            form->edtSelecionarDataInicial->setText(dia);
            // Both spellings of the date give the same filter, day and month padded to two digits.
            QCOMPARE(form->filtroSelecao(), QStringLiteral("1=1 AND CD_ENTRADA = '00012' AND DT_ENTRADA >= '01/03/2026'"));
            form->edtSelecionarDataInicial->clear();
            // Cleared and with the cursor at 0, so keyClicks types the date from its start as a
            // user would.
            form->edtSelecionarDataInicial->setCursorPosition(0);
            QTest::keyClicks(form->edtSelecionarDataInicial, dia);
            QCOMPARE(form->filtroSelecao(), QStringLiteral("1=1 AND CD_ENTRADA = '00012' AND DT_ENTRADA >= '01/03/2026'"));
            form->btnSelecionar->click();
            QCOMPARE(entradas.recordCount(), 1);
            QCOMPARE(entradas[QStringLiteral("ID_ENTRADA")].asInteger(), 1);
        }
        form->edtSelecionarDataInicial->setText(QStringLiteral("32/01/2026"));
        form->btnSelecionar->click();
        // The invalid date is reported and no new selection runs.
        QCOMPARE(m_dialogs->texts(), QStringList{"'32/01/2026' não é uma data válida"});
        QCOMPARE(entradas.recordCount(), 1);  // the selection before stays
        form->edtSelecionarDataInicial->clear();

        form->edtSelecionarDocumento->setText(QStringLiteral("O'K"));
        form->edtSelecionarDataInicial->clear();
        // The quote in O'K does not break the filter: entry 2 is found.
        form->btnSelecionar->click();
        QCOMPARE(entradas.recordCount(), 1);
        QCOMPARE(entradas[QStringLiteral("ID_ENTRADA")].asInteger(), 2);

        form->edtSelecionarDataFinal->setText(QStringLiteral("04/03/2026"));
        form->btnSelecionar->click();
        QCOMPARE(ultimaCaixa().text, QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
        QCOMPARE(entradas.recordCount(), 2);
        form->btnTodos->click();
        // btnTodos drops the filter altogether.
        QVERIFY(!entradas.filtered());
    }

    // The boxes of the selection page are found by their captions, as a screen reader reads them;
    // every box is wide enough for its values.
    void selecaoNomeada_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("entrada") << int(inventory::Movimento::Entrada)
                                 << QStringList{"Nº Entrada", "Data Inicial", "Data Final"};
        QTest::newRow("saida") << int(inventory::Movimento::Saida) << QStringList{"Nº Documento", "Data Inicial", "Data Final"};
        QTest::newRow("transferencia") << int(inventory::Movimento::Transferencia)
                                       << QStringList{"Nº Transferência", "Data Inicial", "Data Final", "Estoque de Saída",
                                                      "Estoque de Entrada"};
    }

    void selecaoNomeada()
    {
        QFETCH(int, movimento);
        QFETCH(QStringList, nomes);
        const std::unique_ptr<TmovDocumento, Fechar> form = criarDocumento(inventory::Movimento(movimento));
        QStringList achados;
        // Only line edits and combo boxes of TabSheet2 count, and only those with a non-empty
        // accessible name.
        for (QWidget *w : form->TabSheet2->findChildren<QWidget *>()) {
            if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w))
                continue;
            if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w); a && !a->text(QAccessible::Name).isEmpty())
                achados << a->text(QAccessible::Name);
        }
        for (const QString &nome : nomes)
            QVERIFY2(achados.contains(nome), qPrintable(nome + QStringLiteral(" not among ") + achados.join(QLatin1Char('|'))));
        // Every box of the form shows its longest value whole.
        testsupport::caixasMostramValores(form.get());
    }

    // An entry counts at its location from its date on; cancelled, nowhere.
    void saldos()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("5"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        const QDateTime antes(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
        // SaldoEstoque(product, location, instant, ""): 5 at location 1 at hoje, 0 on the day
        // before.
        QCOMPARE(dtmDarvo->SaldoEstoque(10, 1, hoje, QString()), 5.0);
        QCOMPARE(dtmDarvo->SaldoEstoque(10, 1, antes, QString()), 0.0);
        m_dialogs->answer(Dlg::Yes);
        form->Cancelada1->trigger();
        // Once cancelled, the entry counts nowhere.
        QCOMPARE(dtmDarvo->SaldoEstoque(10, 1, hoje, QString()), 0.0);
    }

    // ---------------------------------------------------------------- exits

    // Leaving the price table re-prices every line when confirmed, the totals with them; a bar
    // code takes the exit's own table.
    void saidaRepreco()
    {
        auto form = criar<TmovSaidas>();
        ds::Query &saida = *dtmDarvo->tblSaidas;
        // With no lines, leaving the table box asks nothing; the two boxes counted below come from
        // the two later exits.
        form->edtTabelaExit();  // no lines: nothing asked
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        saida[QStringLiteral("TP_TABELA")].setAsString(QStringLiteral("C"));
        // An exit reads at its own table, C: product 10 at 2.
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ler(*form, QStringLiteral("111"), QStringLiteral("1"));
        QCOMPARE(saida[QStringLiteral("VL_TOTAL")].asFloat(), 13.0);  // 2 x 2 + 9
        // No keeps the prices, so the total stays 13.
        m_dialogs->answer(Dlg::No);
        saida[QStringLiteral("TP_TABELA")].setAsString(QStringLiteral("P"));
        form->edtTabelaExit();
        QCOMPARE(saida[QStringLiteral("VL_TOTAL")].asFloat(), 13.0);
        m_dialogs->answer(Dlg::Yes);
        form->edtTabelaExit();
        QCOMPARE(m_dialogs->texts(), (QStringList(2, "Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?")));
        // P is cost: 2 × 1.25 + 1 × 4 = 6.5.
        QCOMPARE(saida[QStringLiteral("VL_TOTAL")].asFloat(), 6.5);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT LIST(VL_UNITARIO, ' ') FROM (SELECT CAST(VL_UNITARIO AS NUMERIC(9,2)) AS VL_UNITARIO "
                        "FROM DWQ_SAIDAS_PRODUTOS ORDER BY ID_ITEM)").toString(), QStringLiteral("1.25 4.00"));
        QCOMPARE(scalar("SELECT SUM(VL_TOTAL) FROM DWQ_SAIDAS_PRODUTOS").toDouble(), 6.5);
        // The saved lines and the header agree with the re-pricing.
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_SAIDAS").toDouble(), 6.5);
    }

    // The model holds each line's product and whole quantity; the exit does not change.
    void saidaExportaModelo()
    {
        auto form = criar<TmovSaidas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        // "2,5" is read here; the model below holds 2 for it.
        ler(*form, QStringLiteral("111"), QStringLiteral("2"));
        ler(*form, QStringLiteral("P10"), QStringLiteral("2,5"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // A header row of column names, then each product ID as a number and its whole quantity as
        // text, in line order.
        const xls::Linhas esperado{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")},
                                   {11.0, QStringLiteral("2")},
                                   {10.0, QStringLiteral("2")}};
        QCOMPARE(form->linhasModelo(), esperado);
        // A second call gives the same rows, and the exit still has its two lines.
        QCOMPARE(form->linhasModelo(), esperado);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SAIDAS_PRODUTOS").toInt(), 2);
    }

    // A model becomes a new exit, still being edited, whose reason is the file's name (found
    // again by the next import, however long the name); rows of unknown products are listed
    // in one message and skipped.
    void saidaImportaModelo()
    {
        auto form = criar<TmovSaidas>();
        const QString longo = QString(70, QLatin1Char('x'));
        const xls::Linhas modelo{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")},
                                 {10.0, QStringLiteral("3")},
                                 {999.0, 1.0},
                                 {11.0, 2.0}};
        // The path has ".xls" inside a folder name; the reason becomes "Consumo cozinha", the
        // file's base name.
        form->importarModelo(QStringLiteral("/tmp/pasta.xls/Consumo cozinha.xls"), modelo);
        // Row numbers count the header as row 1, so 999 is row 3; \r separates the lines of the
        // box.
        QCOMPARE(m_dialogs->texts(), QStringList{"Produtos não encontrados, não importados:\rlinha 3 (produto 999)"});
        QVERIFY(dtmDarvo->tblSaidas->editing());
        // The import opens the exit for editing; nothing is in the database before Post.
        QVERIFY(form->GroupBox1->isEnabled());
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SAIDAS").toInt(), 0);  // nothing saved until confirmed
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT CD_SAIDA FROM DWQ_SAIDAS").toString(), QStringLiteral("00001"));
        QCOMPARE(scalar("SELECT H.TX_DESCRICAO FROM DWQ_SAIDAS S JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = S.ID_HISTORICO").toString(),
                 QStringLiteral("Consumo cozinha"));
        // Units come from the products: 10 in UN, 11 in CX.
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER) || ':' || TX_UNIDADE, ' ') "
                        "FROM (SELECT * FROM DWQ_SAIDAS_PRODUTOS ORDER BY ID_ITEM)").toString(), QStringLiteral("10:3:UN 11:2:CX"));
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_SAIDAS").toInt(), 5);
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_SAIDAS").toDouble(), 27.75);  // 3 x 2,50 + 2 x 10,125

        // The same base name from another folder reuses the same reason.
        form->importarModelo(QStringLiteral("/tmp/Consumo cozinha.xls"), modelo);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // A 70-character name is cut to 60, and the second import of it finds that reason again,
        // so four exits share two reasons.
        form->importarModelo(QStringLiteral("/tmp/") + longo + QStringLiteral(".xls"), modelo);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->importarModelo(QStringLiteral("/tmp/") + longo + QStringLiteral(".xls"), modelo);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_HISTORICO").toInt(), 2);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT ID_HISTORICO) FROM DWQ_SAIDAS").toInt(), 2);
        QCOMPARE(scalar("SELECT MAX(CHAR_LENGTH(TX_DESCRICAO)) FROM DWQ_HISTORICO").toInt(), 60);
    }

    // A line's unit is chosen among its product's own units: stock, then packaging.
    void unidadesDaLinha()
    {
        m_inventory->exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_UNIDADE_EMBALAGEM = 'CX' WHERE ID_PRODUTO = 10"));
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("P10"), QStringLiteral("1"));
        ler(*form, QStringLiteral("P12"), QStringLiteral("1"));
        // Column 2 of the grid's model is the unit column; its rowItems callback lists the units
        // of the current line's product.
        const ui::GridColumn &unidade = form->grdProdutos->datasetModel()->column(2);
        QVERIFY(unidade.rowItems);
        ds::Dataset &linhas = *dtmDarvo->tblEntradasProdutos;
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 10));
        // Product 10: stock unit UN, then the packaging CX set above; product 12 has only PC.
        QCOMPARE(unidade.rowItems(), (QStringList{"UN", "CX"}));
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 12));
        QCOMPARE(unidade.rowItems(), QStringList{"PC"});
        QVERIFY(form->navPrincipal->click(Nav::Post));
    }

    // "&Produtos" opens the product form over the document being typed.
    void abreProdutos()
    {
        auto form = criar<TmovEntradas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        QVERIFY(form->RxSpeedButton1->isEnabled());
        // The script expects a TcadProdutos to be shown and runs the lambda on it.
        testsupport::ModalScript modals;
        QWidget *dono = form.get();
        modals.expect<TcadProdutos>([dono](TcadProdutos &f) {
            // The product form is parented to the movement form.
            QCOMPARE(f.parentWidget(), dono);
            f.close();
        });
        form->RxSpeedButton1->click();
    }

    // Exits and transfers take the product back from "&Produtos": the document is edited again
    // should it have been saved meanwhile, the product last shown goes into the bar-code box and
    // the quantity box takes the focus, so that leaving it reads the product. Entries only open
    // the form.
    void produtoDeVoltaDeProdutos_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("entrada") << int(inventory::Movimento::Entrada) << QString();
        QTest::newRow("saida") << int(inventory::Movimento::Saida) << QStringLiteral("P12");
        QTest::newRow("transferencia") << int(inventory::Movimento::Transferencia) << QStringLiteral("P12");
    }

    void produtoDeVoltaDeProdutos()
    {
        QFETCH(int, movimento);
        QFETCH(QString, codigo);
        const std::unique_ptr<TmovDocumento, Fechar> form = criarDocumento(inventory::Movimento(movimento));
        // The focus check below needs an active window.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ds::Query &cabecalho = *form->config().cabecalho;
        form->navPrincipal->click(Nav::Insert);
        QVERIFY(cabecalho.editing());
        testsupport::ModalScript modals;
        modals.expect<TcadProdutos>([&cabecalho](TcadProdutos &f) {
            // The product last shown is 12, located in the shared products table.
            QVERIFY(dtmDarvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), 12));
            cabecalho.post();  // as the totals of a line do
            f.close();
        });
        form->RxSpeedButton1->click();
        // P12 for exits and transfers, empty for entries.
        QCOMPARE(form->edtLeituraCodigo->text(), codigo);
        if (codigo.isEmpty())
            return;
        // The header is edited again although it was posted inside the product form.
        QVERIFY(cabecalho.editing());
        QCOMPARE(form->focusWidget(), form->edtLeituraQuantidade);
        form->edtLeituraQuantidade->setText(QStringLiteral("2"));
        form->edtLeituraQuantidadeExit();
        ds::Query &linhas = *form->config().linhas;
        QCOMPARE(linhas.recordCount(), 1);
        // Leaving the quantity box reads P12 × 2 as one line.
        QCOMPARE(linhas[QStringLiteral("ID_PRODUTO")].asInteger(), 12);
        QCOMPARE(linhas[QStringLiteral("NR_QUANTIDADE")].asFloat(), 2.0);
    }

    // "CAIXA" survives on a line: the lines of entries, transfers and purchases hold a unit as
    // wide as a product's, and a product's unit is saved whole.
    void unidadeInteira_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QString>("linhas");
        QTest::newRow("entrada") << int(inventory::Movimento::Entrada) << QStringLiteral("DWQ_ENTRADAS_PRODUTOS");
        QTest::newRow("saida") << int(inventory::Movimento::Saida) << QStringLiteral("DWQ_SAIDAS_PRODUTOS");
        QTest::newRow("transferencia") << int(inventory::Movimento::Transferencia) << QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS");
    }

    void unidadeInteira()
    {
        QFETCH(int, movimento);
        QFETCH(QString, linhas);
        // A column's declared length in characters, read from Firebird's system tables.
        const auto tamanho = [this](const QString &tabela, const char *coluna) {
            return scalar(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                         "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '%1' "
                                         "AND R.RDB$FIELD_NAME = '%2'").arg(tabela, QLatin1String(coluna))).toInt();
        };
        const int unidadeProduto = tamanho(QStringLiteral("DWQ_PRODUTOS"), "TX_UNIDADE_ESTOQUE");
        QCOMPARE(unidadeProduto, 6);
        QCOMPARE(tamanho(linhas, "TX_UNIDADE"), unidadeProduto);
        // Purchase lines too, though no purchase form is opened here.
        QCOMPARE(tamanho(QStringLiteral("DWQ_COMPRAS_PRODUTOS"), "TX_UNIDADE"), unidadeProduto);

        m_inventory->exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_UNIDADE_ESTOQUE = 'CAIXA' WHERE ID_PRODUTO = 10"));
        const std::unique_ptr<TmovDocumento, Fechar> form = criarDocumento(inventory::Movimento(movimento));
        form->navPrincipal->click(Nav::Insert);
        ds::Query &cabecalho = *form->config().cabecalho;
        if (inventory::Movimento(movimento) == inventory::Movimento::Transferencia) {
            cabecalho[QStringLiteral("ID_ESTOQUE_SAIDA")].setAsInteger(1);
            cabecalho[QStringLiteral("ID_ESTOQUE_ENTRADA")].setAsInteger(2);
        }
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // "CAIXA" has five characters, within the six, and is saved unshortened.
        QCOMPARE(scalar(QStringLiteral("SELECT TX_UNIDADE FROM %1").arg(linhas)).toString(), QStringLiteral("CAIXA"));
    }

    // A product another workstation deleted after this screen listed it: read by bar code, or
    // chosen on a line that was not saved yet, it is told once, its line is dropped, and the
    // user's other lines are saved at Confirmar.
    void produtoApagadoEmOutraEstacao_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QString>("linhas");
        QTest::addColumn<bool>("naLinha");  // chosen on a line before the deletion, else read after it
        const QString mensagemLida = QStringLiteral("O produto \"P14\" não existe mais: foi apagado em outra estação de trabalho.");
        const struct {
            const char *nome;
            inventory::Movimento movimento;
            const char *linhas;
        } tipos[] = {{"entrada", inventory::Movimento::Entrada, "DWQ_ENTRADAS_PRODUTOS"},
                     {"saida", inventory::Movimento::Saida, "DWQ_SAIDAS_PRODUTOS"},
                     {"transferencia", inventory::Movimento::Transferencia, "DWQ_TRANSFERENCIAS_PRODUTOS"}};
        for (const auto &t : tipos) {
            QTest::newRow(qPrintable(QStringLiteral("%1, lido").arg(QLatin1String(t.nome))))
                << int(t.movimento) << QString::fromLatin1(t.linhas) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, na linha").arg(QLatin1String(t.nome))))
                << int(t.movimento) << QString::fromLatin1(t.linhas) << true;
        }
    }

    void produtoApagadoEmOutraEstacao()
    {
        QFETCH(int, movimento);
        QFETCH(QString, linhas);
        QFETCH(bool, naLinha);
        // Product 14 exists when the form lists products and is deleted afterwards.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                         "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (14, 'P14', 'Bucha', 'A', 'UN', 3)"));
        const std::unique_ptr<TmovDocumento, Fechar> form = documentoNovo(inventory::Movimento(movimento));
        ds::Query &cabecalho = *form->config().cabecalho;
        QCOMPARE(cabecalho.state(), ds::DataSetState::Insert);
        form->TabSheet1Enter();  // the products listed, P14 among them
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        ds::Query &itens = *form->config().linhas;
        if (naLinha) {
            // Chosen on a new line of the grid, as its product box does.
            itens.append();
            itens[QStringLiteral("ID_PRODUTO")].setAsInteger(14);
            form->edtDescricaoExit();
        }
        // Deleted through the test's connection after the screen loaded it.
        m_inventory->exec(QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 14"));
        if (!naLinha)
            ler(*form, QStringLiteral("P14"), QStringLiteral("5"));
        ler(*form, QStringLiteral("111"), QStringLiteral("3"));
        const QString esperada = naLinha ? QStringLiteral("O produto \"P14\" não existe mais: foi apagado em outra estação de "
                                                          "trabalho. A linha dele que ainda não estava gravada foi descartada.")
                                         : QStringLiteral("O produto \"P14\" não existe mais: foi apagado em outra estação de trabalho.");
        // Exactly one box, with the sentence about the dropped line only when an unsaved line held
        // P14.
        QCOMPARE(m_dialogs->texts(), QStringList{esperada});
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // Post adds no further box.
        QCOMPARE(m_dialogs->texts(), QStringList{esperada});
        QCOMPARE(scalar(QStringLiteral("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER), ' ') FROM "
                                       "(SELECT * FROM %1 ORDER BY ID_ITEM)").arg(linhas)).toString(),
                 QStringLiteral("10:2 11:3"));
        // 2 + 3 = 5; nothing of P14 remains.
        QCOMPARE(cabecalho[QStringLiteral("NR_ITENS")].asInteger(), 5);
    }

    // Remarks with characters the database has no place for are refused at Confirmar, naming
    // the box as the user reads it, whether the column keeps them as text or as bytes; nothing
    // is stored in their stead, and the document stays open to be put right.
    void observacoesForaDaPagina_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("entrada") << int(inventory::Movimento::Entrada) << QStringLiteral("DWQ_ENTRADAS");
        QTest::newRow("saida") << int(inventory::Movimento::Saida) << QStringLiteral("DWQ_SAIDAS");
        QTest::newRow("transferencia") << int(inventory::Movimento::Transferencia) << QStringLiteral("DWQ_TRANSFERENCIAS");
    }

    void observacoesForaDaPagina()
    {
        QFETCH(int, movimento);
        QFETCH(QString, tabela);
        const std::unique_ptr<TmovDocumento, Fechar> form = documentoNovo(inventory::Movimento(movimento));
        ds::Query &cabecalho = *form->config().cabecalho;
        QCOMPARE(cabecalho.state(), ds::DataSetState::Insert);
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        // Found by object name; its accessible name is what the message quotes.
        auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("edtObservacoes"));
        QVERIFY(memo);
        QCOMPARE(memo->accessibleName(), QStringLiteral("Observações"));
        memo->setFocus();
        // Latin text, two CJK characters and an emoji.
        memo->insertPlainText(QStringLiteral("Obs 中文 📦"));
        // As the button does it: the program's guard shows the refusal.
        QVERIFY(!guardado([&] { form->navPrincipal->click(Nav::Post); }));
        // Each character the column cannot take is listed, the emoji as one character.
        QCOMPARE(m_dialogs->texts(), QStringList{"\"Observações\" tem caracteres que o banco de dados não aceita: 中, 文, 📦. Apague esses caracteres e tente de novo."});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).toInt(), 0);
        // Nothing saved, and the document is left in edit.
        QVERIFY(cabecalho.editing());

        memo->selectAll();
        // Accented Latin characters are accepted.
        memo->insertPlainText(QStringLiteral("Obs ação"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        const QVariant gravada = scalar(QStringLiteral("SELECT TL_OBSERVACOES FROM %1").arg(tabela));
        // A column returned as bytes is decoded as Windows-1252 before comparing.
        QCOMPARE(gravada.typeId() == QMetaType::QByteArray ? cp1252::decode(gravada.toByteArray()) : gravada.toString(),
                 QStringLiteral("Obs ação"));
    }

    // The model goes through a real .xls file and comes back as a new exit with the same lines.
    void saidaModeloEmArquivo()
    {
        auto form = criar<TmovSaidas>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        ler(*form, QStringLiteral("111"), QStringLiteral("2"));
        ler(*form, QStringLiteral("P10"), QStringLiteral("3"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // QTemporaryDir removes the folder and the file when the test ends.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("Reposição.xls"));
        // Written and then read from a real file, so both the xls writer and reader take part.
        xls::gravar(arquivo, form->linhasModelo());
        form->importarModelo(arquivo, xls::ler(arquivo));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // The import made a second exit, numbered 00002.
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SAIDAS").toInt(), 2);
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER), ' ') FROM (SELECT P.* FROM DWQ_SAIDAS_PRODUTOS P "
                        "JOIN DWQ_SAIDAS S ON S.ID_SAIDA = P.ID_SAIDA WHERE S.CD_SAIDA = '00002' ORDER BY P.ID_ITEM)").toString(),
                 QStringLiteral("11:2 10:3"));
        // The reason keeps the accent of the file's name.
        QCOMPARE(scalar("SELECT H.TX_DESCRICAO FROM DWQ_SAIDAS S JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = S.ID_HISTORICO "
                        "WHERE S.CD_SAIDA = '00002'").toString(), QStringLiteral("Reposição"));
    }

    // A quantity that is not whole ends the import at its row, named; what was read stays,
    // with its totals; an exit being edited imports nothing.
    void saidaImportaModeloRuim()
    {
        auto form = criar<TmovSaidas>();
        // No Insert first: the import opens the exit itself.
        form->importarModelo(QStringLiteral("/tmp/Ruim.xls"), {{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")},
                                                              {10.0, QStringLiteral("4")},
                                                              {11.0, QStringLiteral("2,5")},
                                                              {12.0, QStringLiteral("1")}});
        // Row 3 is 11 × 2,5; the import stops there, so row 4 (product 12) is never read.
        QCOMPARE(m_dialogs->texts(), QStringList{"'2,5' não é uma quantidade válida (linha 3 do modelo)."});
        QCOMPARE(dtmDarvo->tblSaidasProdutos->recordCount(), 1);
        // The 4 items of the row kept.
        QCOMPARE((*dtmDarvo->tblSaidas)[QStringLiteral("NR_ITENS")].asInteger(), 4);
        // The line table's controls are enabled again after the stop.
        QVERIFY(!dtmDarvo->tblSaidasProdutos->controlsDisabled());

        // An exit still in edit refuses a new import, and the guard shows the refusal.
        QVERIFY(!guardado([&] { form->importarModelo(QStringLiteral("/tmp/Outro.xls"), {}); }));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_HISTORICO WHERE TX_DESCRICAO = 'Outro'").toInt(), 0);
    }

    // A model's IDs and quantities are whole numbers of the 32-bit range: an ID beyond it
    // is no product (never the one it would wrap around to), a quantity beyond it or not
    // finite ends the import at its row, and a line whose total does not fit is never
    // started; no line is left half made.
    void saidaImportaModeloHostil_data()
    {
        QTest::addColumn<QVariant>("produto");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("linhas");
        // 4294967306 is 2^32 + 10: cut to 32 bits it would be product 10, turning 10:4 into 10:5.
        const QString ignorado = QStringLiteral("Produtos não encontrados, não importados:\rlinha 3 (produto 4294967306)");
        QTest::newRow("ID de 33 bits") << QVariant(4294967306.0) << QVariant(1.0) << ignorado << "10:4 12:1";
        QTest::newRow("ID de 33 bits em texto") << QVariant(QStringLiteral("4294967306")) << QVariant(1.0) << ignorado << "10:4 12:1";
        // 1e308 is shown as the number formats it, 1e+308.
        QTest::newRow("1e308") << QVariant(11.0) << QVariant(1e308)
                               << "'1e+308' não é uma quantidade válida (linha 3 do modelo)." << "10:4";
        QTest::newRow("NaN") << QVariant(11.0) << QVariant(std::nan(""))
                             << "'nan' não é uma quantidade válida (linha 3 do modelo)." << "10:4";
        QTest::newRow("33 bits em texto") << QVariant(11.0) << QVariant(QStringLiteral("4294967306"))
                                          << "'4294967306' não é uma quantidade válida (linha 3 do modelo)." << "10:4";
        // Product 14 costs 500000, and × 2147483647 the line's total exceeds the field, so the
        // line is never started.
        QTest::newRow("total grande demais") << QVariant(14.0) << QVariant(2147483647.0)
                                             << "O valor total da linha 3 do modelo não cabe no campo." << "10:4";
    }

    void saidaImportaModeloHostil()
    {
        QFETCH(QVariant, produto);
        QFETCH(QVariant, quantidade);
        QFETCH(QString, mensagem);
        QFETCH(QString, linhas);
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                         "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (14, 'P14', 'Caro', 'A', 'UN', 500000)"));
        auto form = criar<TmovSaidas>();
        form->importarModelo(QStringLiteral("/tmp/Hostil.xls"), {{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")},
                                                                {10.0, QStringLiteral("4")},
                                                                {produto, quantidade},
                                                                {12.0, QStringLiteral("1")}});
        QCOMPARE(m_dialogs->texts(), QStringList{mensagem});
        // The line table is not in edit: no line is left half made.
        QVERIFY(!dtmDarvo->tblSaidasProdutos->editing());
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER), ' ') "
                        "FROM (SELECT * FROM DWQ_SAIDAS_PRODUTOS ORDER BY ID_ITEM)").toString(), linhas);
        // "10:4 12:1" is longer than four characters and means 5 items; "10:4" alone means 4.
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_SAIDAS").toDouble(), linhas.size() > 4 ? 5.0 : 4.0);
    }

    // A file above the import's size limit is refused by the exit's "Importar Modelo" before
    // it is read: the process reads almost none of its bytes, and no exit nor reason is made.
    void saidaImportaModeloGrandeDemais()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("Enorme.xls"));
        {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize makes a 65 MiB file without writing its bytes.
            QVERIFY(f.resize(qint64(65) * 1024 * 1024));
        }
        auto form = criar<TmovSaidas>();
        // rchar before and after: under 1 MiB read means the file was refused by its size before
        // being read.
        const qint64 antes = bytesLidos();
        QVERIFY(!guardado([&] { form->importarArquivo(arquivo); }));
        const qint64 lidos = bytesLidos() - antes;
        QVERIFY2(lidos < 1024 * 1024, qPrintable(QString::number(lidos)));
        // The message names the path and both sizes.
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("A planilha %1 tem 65 MB, mais do que os 64 MB que esta importação "
                                                                "aceita. Nada foi importado. Divida as linhas em planilhas menores e importe uma de cada "
                                                                "vez.").arg(arquivo)});
        QVERIFY(!dtmDarvo->tblSaidas->editing());
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_HISTORICO WHERE TX_DESCRICAO = 'Enorme'").toInt(), 0);
    }

    // A model of thousands of lines comes in whole, each line with its own ID, in order, taken
    // from the lines' counter in one block: the counter stands at the last, and a line read
    // afterwards takes the next.
    void saidaImportaModeloLongo()
    {
        constexpr int produtos = 2500;  // more than one reading of the products
        // Products 1000 to 3499 at price A 1.5, inserted in one EXECUTE BLOCK.
        m_inventory->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < %1) DO BEGIN "
                                         "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                         "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (:I, 'L' || :I, 'Item', 'A', 'UN', 1.5); "
                                         "I = I + 1; END END").arg(1000 + produtos));
        // The lines' counter starts at 700, so the imported lines take 701 onward.
        m_inventory->exec(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('DWQ_SAIDAS_PRODUTOS', 700)"));
        xls::Linhas modelo{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")}};
        for (int i = 0; i < produtos; ++i)
            modelo.append({double(1000 + (i * 7) % produtos), 2.0});
        // One more row, product 10 × 1, after the 2500.
        modelo.append({10.0, 1.0});
        auto form = criar<TmovSaidas>();
        form->importarModelo(QStringLiteral("/tmp/Longo.xls"), modelo);
        QCOMPARE(m_dialogs->texts(), QStringList());
        // A read after the import takes the next ID, 3202.
        ler(*form, QStringLiteral("P12"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // 2502 lines: 701 to 3200 for the model's 2500 rows, 3201 for product 10, 3202 for P12.
        QCOMPARE(scalar("SELECT COUNT(*) || ' ' || COUNT(DISTINCT ID_ITEM) || ' ' || MIN(ID_ITEM) || ' ' || MAX(ID_ITEM) "
                        "FROM DWQ_SAIDAS_PRODUTOS").toString(), QStringLiteral("2502 2502 701 3202"));
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_SAIDAS_PRODUTOS'").toInt(), 3202);
        // In the model's order, each with its product.
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SAIDAS_PRODUTOS WHERE ID_ITEM <= 3200 "
                        "AND ID_PRODUTO <> 1000 + MOD((ID_ITEM - 701) * 7, 2500)").toInt(), 0);
        QCOMPARE(scalar("SELECT ID_PRODUTO || ':' || ID_ITEM FROM DWQ_SAIDAS_PRODUTOS WHERE ID_ITEM > 3200 ORDER BY ID_ITEM ROWS 1")
                     .toString(), QStringLiteral("10:3201"));
        // 2 × 2500 + 1 + 1 = 5002.
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_SAIDAS").toInt(), 2 * produtos + 2);
        // 1.5 × 2 × 2500 + 2.5 × 1 + 0 = 7502.5.
        QCOMPARE(scalar("SELECT VL_TOTAL FROM DWQ_SAIDAS").toDouble(), 1.5 * 2 * produtos + 2.5);
    }

    // The rows of unknown products are told in one box of bounded size: the first twenty, then
    // how many more; the whole list then goes to the day's error log. An ID is shown as the
    // whole number it is.
    void saidaImportaModeloDesconhecidos_data()
    {
        QTest::addColumn<int>("desconhecidos");
        QTest::addColumn<QString>("final");
        QTest::addColumn<bool>("noLog");
        QTest::newRow("um") << 1 << QString() << false;
        QTest::newRow("vinte") << 20 << QString() << false;
        // Twenty-one unknown: twenty shown and one more.
        QTest::newRow("vinte e um") << 21 << QStringLiteral("\re mais 1 linha. A lista completa foi gravada no log de erros do sistema (pasta log).")
                                    << true;
        // 1100 − 20 = 1080, written with the thousands dot.
        QTest::newRow("mil e cem") << 1100
                                   << QStringLiteral("\re mais 1.080 linhas. A lista completa foi gravada no log de erros do sistema (pasta log).")
                                   << true;
    }

    void saidaImportaModeloDesconhecidos()
    {
        QFETCH(int, desconhecidos);
        QFETCH(QString, final);
        QFETCH(bool, noLog);
        xls::Linhas modelo{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")}, {10.0, 1.0}};
        QStringList todas;
        for (int i = 0; i < desconhecidos; ++i) {
            // Unknown IDs start at 100000; the header is row 1 and product 10 row 2, so the i-th
            // unknown is row i + 3.
            modelo.append({100000.0 + i, 1.0});
            todas << QStringLiteral("linha %1 (produto %2)").arg(i + 3).arg(100000 + i);
        }
        modelo.append({11.0, 1.0});
        const QString log = errorLogPath(dtmSistema->PastaSistema, hoje.date());
        // Removed so that the file's existence reflects this import only.
        QFile::remove(log);
        auto form = criar<TmovSaidas>();
        form->importarModelo(QStringLiteral("/tmp/Desconhecidos.xls"), modelo);
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("Produtos não encontrados, não importados:\r") + todas.mid(0, 20).join(QLatin1Char('\r')) + final});
        // Only the lines of products 10 and 11.
        QCOMPARE(dtmDarvo->tblSaidasProdutos->recordCount(), 2);
        QFile arquivo(log);
        QCOMPARE(arquivo.exists(), noLog);
        if (noLog) {
            QVERIFY(arquivo.open(QIODevice::ReadOnly));
            const QString texto = QString::fromLatin1(arquivo.readAll());
            for (const QString &l : std::as_const(todas))
                QVERIFY2(texto.contains(QStringLiteral("\r\n") + l + QStringLiteral("\r\n")), qPrintable(l));
            // The log names the file imported.
            QVERIFY(texto.contains(QStringLiteral("Desconhecidos.xls")));
        }
        QVERIFY(form->navPrincipal->click(Nav::Post));
    }

    // ---------------------------------------------------------------- transfers

    // Both locations are asked for; a code read twice makes one line at the first read's price,
    // saved at once; the goods leave the origin on the transfer's date and arrive at the
    // destination only on the receipt date, recorded once (today's on a dismissed box).
    void transferencia()
    {
        auto form = criar<TmovTransferencias>();
        ds::Query &t = *dtmDarvo->tblTransferencias;
        // Insert's click returns false for a transfer although the header enters insert state with
        // no row yet.
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        QCOMPARE(t.state(), ds::DataSetState::Insert);
        QCOMPARE(t.recordCount(), 0);
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        // The first refusal is an information box; the texts below show it asked for the origin.
        QCOMPARE(ultimaCaixa().kind, Dlg::Information);
        t[QStringLiteral("ID_ESTOQUE_SAIDA")].setAsInteger(1);
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), (QStringList{"Selecione o estoque de SAÍDA", "Selecione o estoque de ENTRADA"}));
        t[QStringLiteral("ID_ESTOQUE_ENTRADA")].setAsInteger(2);
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("P10"), QStringLiteral("2"));
        QCOMPARE(dtmDarvo->tblTransferenciasProdutos->recordCount(), 1);
        // A read line is saved at once, not left in edit.
        QVERIFY(!dtmDarvo->tblTransferenciasProdutos->editing());
        ler(*form, QStringLiteral("P13"));  // inactive
        QCOMPARE(ultimaCaixa().text, QStringLiteral("CÓDIGO NÃO CADASTRADO"));
        // Product 10's price A changes to 7 in the database only.
        m_inventory->exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET VL_VENDA_A = 7 WHERE ID_PRODUTO = 10"));
        ler(*form, QStringLiteral("P10"), QStringLiteral("3"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        // 2 + 3 = 5 at the first read's 2.50, so 12.50.
        QCOMPARE(scalar("SELECT CAST(NR_QUANTIDADE AS INTEGER) || ':' || CAST(VL_UNITARIO AS NUMERIC(9,2)) || ':' || "
                        "CAST(VL_TOTAL AS NUMERIC(9,2)) FROM DWQ_TRANSFERENCIAS_PRODUTOS").toString(), QStringLiteral("5:2.50:12.50"));
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_TRANSFERENCIAS").toInt(), 5);

        const auto saldo = [](int estoque, int dia) {
            return dtmDarvo->SaldoEstoque(10, estoque, QDateTime(QDate(2026, 3, dia), QTime(12, 0), Qt::UTC), QString());
        };
        // Origin −5 from the transfer's date, 10 March; the destination is still 0 on the 20th,
        // with no receipt date.
        QCOMPARE(saldo(1, 10), -5.0);
        QCOMPARE(saldo(2, 20), 0.0);

        const qsizetype pergunta = m_dialogs->calls().size();
        m_dialogs->answerInput(QStringLiteral("abc"));
        form->DatadeEntrada1->trigger();
        // The input box is captioned "Transferências" and proposes hoje's date.
        QCOMPARE(m_dialogs->calls().at(pergunta).caption, QStringLiteral("Transferências"));
        QCOMPARE(m_dialogs->calls().at(pergunta).value, QStringLiteral("10/03/2026"));
        QCOMPARE(ultimaCaixa().text, QStringLiteral("'abc' não é uma data válida"));
        // "abc" is refused and no date is saved.
        QVERIFY(scalar("SELECT DT_ENTRADA FROM DWQ_TRANSFERENCIAS").isNull());
        m_dialogs->answerInput(QStringLiteral("12/03/2026"));
        form->DatadeEntrada1->trigger();
        QCOMPARE(scalar("SELECT DT_ENTRADA FROM DWQ_TRANSFERENCIAS").toDateTime().date(), QDate(2026, 3, 12));
        form->DatadeEntrada1->trigger();  // recorded already: nothing asked
        // The destination gets 5 from the 12th, not the 11th; the origin stays at −5.
        QCOMPARE(saldo(2, 11), 0.0);
        QCOMPARE(saldo(2, 12), 5.0);
        QCOMPARE(saldo(1, 12), -5.0);

        // A dismissed box gives the date it proposed: today's.
        m_inventory->exec(QStringLiteral("UPDATE DWQ_TRANSFERENCIAS SET DT_ENTRADA = NULL"));
        // Refreshed so the form sees the null written directly.
        t.refresh();
        m_dialogs->cancelInput();
        form->DatadeEntrada1->trigger();
        // Dismissed, the box gives hoje's date, 10 March.
        QCOMPARE(scalar("SELECT DT_ENTRADA FROM DWQ_TRANSFERENCIAS").toDateTime().date(), QDate(2026, 3, 10));

        // btnSemEntrada selects transfers without a receipt date; there are none, and the one
        // transfer stays shown.
        form->btnSemEntrada->click();
        QCOMPARE(ultimaCaixa().text, QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
        QCOMPARE(t.recordCount(), 1);

        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->DatadeEntrada1->trigger();
        // The receipt date is refused while the transfer is in edit.
        QCOMPARE(ultimaCaixa().text, QStringLiteral("A TRANSFERÊNCIA DE PRODUTOS deve ser confirmada antes da DATA DE ENTRADA"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
    }

    // Cancelling asks nothing and keeps the lines; the transfer then counts nowhere, and no
    // printing brings it back. A printed transfer cannot be deleted.
    void transferenciaCancelada()
    {
        auto form = criar<TmovTransferencias>();
        ds::Query &t = *dtmDarvo->tblTransferencias;
        // As in transferencia, Insert's click returns false.
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        t[QStringLiteral("ID_ESTOQUE_SAIDA")].setAsInteger(1);
        t[QStringLiteral("ID_ESTOQUE_ENTRADA")].setAsInteger(2);
        ler(*form, QStringLiteral("P10"), QStringLiteral("4"));
        form->btnImprimir->click();
        QCOMPARE(m_dialogs->texts(), QStringList{"A TRANSFERÊNCIA deve ser confirmada antes da impressão"});
        QVERIFY(form->navPrincipal->click(Nav::Post));

        form->btnImprimir->click();
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_TRANSFERENCIAS").toString(), QStringLiteral("E"));
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(ultimaCaixa().text,
                 QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser APAGADA, somente CANCELADA."));

        // Cancelling asks nothing; the two boxes counted at the end are the print and delete
        // refusals.
        form->Cancelada1->trigger();
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_TRANSFERENCIAS").toString(), QStringLiteral("X"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_TRANSFERENCIAS_PRODUTOS").toInt(), 1);
        form->btnImprimir->click();
        // btnImpNotaSaida1 prints the report as well, and N40Colunas1 the receipt.
        form->btnImpNotaSaida1->trigger();
        form->N40Colunas1->trigger();
        QCOMPARE(m_impressos, (QStringList{"relatorio", "relatorio", "relatorio", "recibo"}));
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_TRANSFERENCIAS").toString(), QStringLiteral("X"));
        // Cancelled, the transfer takes nothing from location 1.
        QCOMPARE(dtmDarvo->SaldoEstoque(10, 1, hoje, QString()), 0.0);
        QCOMPARE(m_dialogs->texts().size(), 2);
    }

    // In the point of sale the toolbar marks the transfer and prints the receipt.
    void transferenciaPontoDeVenda()
    {
        // With this module value the date box is disabled and printing gives only the receipt.
        dtmSistema->Modulo = QStringLiteral("KXJ");
        auto form = criar<TmovTransferencias>();
        QVERIFY(!form->edtData->isEnabled());
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        ds::Query &t = *dtmDarvo->tblTransferencias;
        t[QStringLiteral("ID_ESTOQUE_SAIDA")].setAsInteger(1);
        t[QStringLiteral("ID_ESTOQUE_ENTRADA")].setAsInteger(2);
        // Post goes through with no lines once both locations are set.
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->btnImprimir->click();
        QCOMPARE(m_impressos, QStringList{"recibo"});
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_TRANSFERENCIAS").toString(), QStringLiteral("E"));
    }

    // Codes typed as a scanner types them, each followed by Enter in the code box and in the
    // quantity box, land as lines or added quantities, none lost.
    void leitorRapido()
    {
        auto form = criar<TmovEntradas>();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        // pcClientes shows the reading page so its boxes can take the focus.
        form->pcClientes->setCurrentWidget(form->TabSheet1);
        form->edtLeituraCodigo->setFocus();
        // QTRY waits until the focus reaches the code box.
        QTRY_COMPARE(QApplication::focusWidget(), form->edtLeituraCodigo);
        const QStringList codigos{"P10", "111", "7890000000010", "P12"};
        for (int i = 0; i < 50; ++i) {
            QWidget *alvo = QApplication::focusWidget();
            // i % 3 cycles over the first three codes only; P12 is never typed.
            QTest::keyClicks(alvo, codigos[i % 3]);
            // The first Return leaves the code box for the quantity box, the second reads with its
            // quantity of 1; each key goes to whatever has the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList());
        // P10 and 7890000000010 are both product 10 (33 reads), 111 is product 11 (17 reads): two
        // lines, 50 in all.
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 2);
        QCOMPARE(scalar("SELECT SUM(NR_QUANTIDADE) FROM DWQ_ENTRADAS_PRODUTOS").toDouble(), 50.0);
        QCOMPARE(scalar("SELECT NR_ITENS FROM DWQ_ENTRADAS").toInt(), 50);
    }

    // The main window's movement commands open their forms; the toolbar's transfers remind of
    // the receipt date first.
    void comandos()
    {
        // Registers the movement commands; esquecerComandos at the end removes them.
        inventory::RegistrarComandos();
        TfrmPlimo janela;
        // Each menu action must open its form with the given title.
        testsupport::opensForm(&janela, janela.mnuMovEntradas, movEntradas, QStringLiteral("Entradas de Produtos"));
        testsupport::opensForm(&janela, janela.mnuMovSaidas, movSaidas, QStringLiteral("Saídas de Produtos"));
        testsupport::opensForm(&janela, janela.mnuMovTransferencias, movTransferencias, QStringLiteral("Transferências"));
        QVERIFY(m_dialogs->texts().isEmpty());
        testsupport::opensForm(&janela, janela.ToolbarButton976, movTransferencias, QStringLiteral("Transferências"));
        QCOMPARE(m_dialogs->texts(), QStringList{"ATENÇÃO - PREENCHA A DATA DE ENTRADA DA TRANSFERÊNCIA"});
        // Forgets the commands so later tests start without them.
        frame::esquecerComandos();
    }

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Print calls recorded in order by the recorders init installs; cleared in init.
    QStringList m_impressos;
};

PLIMO_TEST_MAIN(TestMovimentos)
#include "tst_movimentos.moc"
