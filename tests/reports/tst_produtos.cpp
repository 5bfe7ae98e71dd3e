// The products report: which products each setting of the filters lists and the title it
// gives, run against a real database; each format's pages read back from the PDF; the
// template the plain and supplier lists share; the menu command.
#include "core/CalendarTime.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "frame/ufrmVisualizarRelatorio.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/PreviewWidget.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "support/Larguras.h"
#include "support/ReportFixture.h"
#include "reports/Comandos.h"
#include "reports/Filtros.h"
#include "reports/urelProdutos.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"
#include "ui/CheckList.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using testsupport::entrar;
using testsupport::escolher;

namespace {

QStringList textos(const QComboBox *caixa)
{
    QStringList t;
    for (int i = 0; i < caixa->count(); ++i)
        t << caixa->itemText(i);
    return t;
}

QString brancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Qt test class for the products report form. `init` seeds the database, fixes the clock and
// routes every preview to `visualizar`. Tests build the form with `criar`, set the filters and
// click `btnVisualizar`, then check what `visualizar` captured in the members below.
class TestProdutos : public QObject {
    Q_OBJECT

private:
    // Database access the fixtures and the `linhas` count in `modeloCompartilhado` go through; set
    // up and torn down by `startScreens`/`endScreens`.
    std::unique_ptr<Inventory> m_inventory;
    // Records every message the program shows, so a test can require that none appeared or compare
    // their texts.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Fresh per test in `init`; holds the PDF each preview writes, overwritten run after run.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_modelos;   // the template of each preview
    QStringList m_codigos;   // the products listed at the last preview
    QString m_texto;         // its pages as text
    QSizeF m_pagina;         // its sheet, in millimetres
    bool m_real = false;     // preview through the program's preview form
    // When set, `visualizar` throws before recording anything, standing in for a preview that
    // fails; `falhaDevolveOBotao` turns it on and off.
    bool m_falhar = false;

    // Runs one statement with named parameters, each key bound as `:KEY`.
    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }

    // Inserts one product row; a null QVariant argument stores NULL in that column, an invalid
    // `compra` stores a NULL purchase date, and `custo` defaults to 0.
    void produto(int id, const QString &codigo, const QString &descricao, const QString &situacao, QVariant classe,
                 QVariant grupo, QVariant fabricante, QVariant tipo, QVariant consignatario, QVariant ean, QVariant vendaA,
                 QVariant vendaB, QVariant estoque, QDate compra = {}, double custo = 0)
    {
        // The purchase date goes through `core::calendarDateTime` only when valid, so `produto(2,
        // ...)` without a date leaves DT_COMPRA NULL, which the per-class-and-group format prints
        // as an empty date.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, ID_CLASSE, ID_GRUPO, "
             "ID_FABRICANTE, ID_TIPO, ID_CONSIGNATARIO, CD_EAN, VL_VENDA_A, VL_VENDA_B, TP_ESTOQUE, DT_COMPRA, VL_CUSTO) "
             "VALUES (:I, :C, :D, :S, :CL, :G, :F, :T, :CO, :E, :VA, :VB, :TE, :DC, :VC)",
             {{"I", id}, {"C", codigo}, {"D", descricao}, {"S", situacao}, {"CL", classe}, {"G", grupo},
              {"F", fabricante}, {"T", tipo}, {"CO", consignatario}, {"E", ean}, {"VA", vendaA}, {"VB", vendaB},
              {"TE", estoque}, {"DC", compra.isValid() ? QVariant(core::calendarDateTime(compra)) : QVariant()},
              {"VC", custo}});
    }

    // The preview as a test sees it: the products listed, the pages written as PDF and read
    // back. Through the program's own preview form when m_real, so that templates are kept.
    void visualizar(report::Report *relatorio)
    {
        // Throwing here, before `m_modelos` and `m_codigos` change, leaves the previous run's
        // captures intact; the form is expected to show the message as a dialog.
        if (m_falhar)
            throw std::runtime_error("sem impressora");
        // Appended on every preview, so `modeloCompartilhado` can compare the template names of
        // successive runs.
        m_modelos << relatorio->templateName();
        // The program's preview form runs its timer handler directly instead of waiting for the
        // timer; a failing QVERIFY here returns from this helper and QtTest marks the test failed.
        if (m_real) {
            std::unique_ptr<TfrmVisualizarRelatorio> form(new TfrmVisualizarRelatorio);
            form->Relatorio = relatorio;
            form->show();
            form->tmrShowTimer();
            QVERIFY(form->ppViewer->complete());
        }
        // Codes are read in the pipeline's record order, so every expected list checks order as
        // well as membership.
        report::Pipeline *produtos = relatorio->pipeline("Produtos");
        QVERIFY(produtos);
        // Cleared before reading, so a run that lists nothing yields an empty list rather than the
        // previous run's codes.
        m_codigos.clear();
        for (int r = 0; r < produtos->recordCount(); ++r)
            m_codigos << produtos->value(r, "CD_PRODUTO").toString();
        report::Document documento;
        // The text of all pages lands in `m_texto` and the sheet size is read from the document,
        // in millimetres (A4 is 210 x 297).
        fixture::printToPdf(*relatorio, m_dir->filePath("relatorio.pdf"), m_texto, documento);
        m_pagina = documento.pageSize();
    }

    // Shown at once so visibility checks such as `isVisible` and the focus-entry helpers behave as
    // on screen; the caller owns the form.
    std::unique_ptr<TrelProdutos> criar()
    {
        std::unique_ptr<TrelProdutos> form(TmstMaster::Criar<TrelProdutos>());
        form->show();
        return form;
    }

private slots:
    // Runs before each test: fresh screens and temporary directory, captures cleared, clock fixed
    // at 02/04/2024 09:15, which the footer check in `formatos` expects.
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        m_dir = std::make_unique<QTemporaryDir>();
        m_modelos.clear();
        m_codigos.clear();
        m_texto.clear();
        m_real = m_falhar = false;
        os::Clock::setNow([] { return core::calendarDateTime(QDate(2024, 4, 2), QTime(9, 15)); });
        TdtmSistema::setVisualizador([this](report::Report *r) { visualizar(r); });

        exec("UPDATE SIS_EMPRESA SET TX_NOME = 'CASA DAS FERRAGENS'");
        // UPDATE OR INSERT ... MATCHING makes each seed row hold whether or not the database
        // already has it. VAREJO and ATACADO become the price table's column titles.
        exec("UPDATE OR INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, TX_TABELA_B) "
             "VALUES (1, 'VAREJO', 'ATACADO') MATCHING (ID_CONFIGURACAO)");
        exec("UPDATE OR INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (3, 'DEPOSITO', 'A') MATCHING (ID_ESTOQUE)");
        // The doubled quote stores `LOJA D'ÁGUA`; picking it checks that an apostrophe reaches
        // both the filter and the title unharmed.
        exec("UPDATE OR INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (4, 'LOJA D''ÁGUA', 'A') MATCHING (ID_ESTOQUE)");
        // Classes 2, 4 and 7. Groups 9 and 10 belong to class 2, 11 to class 4, 12 to class 7,
        // which is how picking FERRAGENS narrows the group box to two entries.
        exec("UPDATE OR INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (2, 'FERRAGENS') MATCHING (ID_CLASSE)");
        exec("UPDATE OR INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (4, 'TINTAS') MATCHING (ID_CLASSE)");
        exec("UPDATE OR INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (7, 'ELETRICOS') MATCHING (ID_CLASSE)");
        exec("UPDATE OR INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (9, 2, 'PARAFUSOS') MATCHING (ID_GRUPO)");
        exec("UPDATE OR INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (10, 2, 'ARRUELAS') MATCHING (ID_GRUPO)");
        exec("UPDATE OR INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (11, 4, 'LATEX') MATCHING (ID_GRUPO)");
        exec("UPDATE OR INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (12, 7, 'FIOS') MATCHING (ID_GRUPO)");
        exec("UPDATE OR INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME) VALUES (7, 'ACME') MATCHING (ID_FABRICANTE)");
        exec("UPDATE OR INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME) VALUES (8, 'BRAVO') MATCHING (ID_FABRICANTE)");
        exec("UPDATE OR INSERT INTO DWQ_TIPOS (ID_TIPO, TX_DESCRICAO) VALUES (1, 'REVENDA') MATCHING (ID_TIPO)");
        exec("UPDATE OR INSERT INTO DWQ_TIPOS (ID_TIPO, TX_DESCRICAO) VALUES (2, 'CONSUMO') MATCHING (ID_TIPO)");
        // Suppliers 5, 12 and 13 fill both the supplier and the consignee boxes, sorted by name.
        exec("UPDATE OR INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'FORNECEDOR X') MATCHING (ID_FORNECEDOR)");
        exec("UPDATE OR INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (12, 'CONSIGNA Y') MATCHING (ID_FORNECEDOR)");
        exec("UPDATE OR INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (13, 'D''OESTE LTDA') MATCHING (ID_FORNECEDOR)");

        // Product 5 is the only inactive one, so the default lists every code but 005. Product 6
        // has no class, group, manufacturer or type. 002 has an empty EAN and 003 a NULL one; both
        // count as without EAN. 004 has price A of 0 and 006 none; both count as without price.
        const QVariant nulo;
        produto(1, "001", "PARAFUSO 3MM", "A", 2, 9, 7, 1, 12, "7891000000017", 1.5, 1.2, "S", QDate(2024, 1, 10), 0.35);
        produto(2, "002", "ARRUELA", "A", 2, 10, 8, 1, nulo, "", 0.1, 0.08, "N");
        produto(3, "003", "TINTA BRANCA", "A", 4, 11, 7, 2, 13, nulo, 1234.5, 1100, nulo, QDate(2024, 2, 1), 800);
        produto(4, "004", "FIO 2,5MM", "A", 7, 12, 8, 1, 13, "7891000000024", 0, nulo, "S");
        produto(5, "005", "LAMPADA", "I", 7, 12, 7, 1, nulo, "7891000000031", 9.9, 8, "S");
        produto(6, "006", "BROCA", "A", nulo, nulo, nulo, nulo, nulo, "7891000000048", nulo, nulo, "S");
        // Links products 1 and 5 to stock 3 and product 4 to stock 4. By the expected rows, 002
        // and 003, whose TP_ESTOQUE is not 'S', appear under either stock, while 006, with 'S' and
        // no link, appears under neither.
        const auto local = [&](int item, int produto, int estoque) {
            exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (:I, :P, :E)",
                 {{"I", item}, {"P", produto}, {"E", estoque}});
        };
        local(1, 1, 3);
        local(2, 4, 4);
        local(3, 5, 3);
        // Product 3 has two suppliers, 5 and 12. With supplier X (5) and consignee CONSIGNA Y
        // (12), only 001 qualifies, because 003's consignee is 13.
        const auto fornece = [&](int produto, int fornecedor, double compra) {
            exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, VL_COMPRA) VALUES (:P, :F, :V)",
                 {{"P", produto}, {"F", fornecedor}, {"V", compra}});
        };
        fornece(1, 5, 0.3);
        fornece(3, 5, 700);
        fornece(3, 12, 750);
        fornece(4, 13, 2);
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box and drop-down of the screen shows its longest value whole, on a 1280-pixel screen.
    void larguras() { testsupport::caixasMostramValores(criar().get()); }

    // Which products each setting lists, in which order, and the title it gives. The shared
    // suppliers' list is left on a row nobody picked: no filter reads it.
    void filtros_data()
    {
        QTest::addColumn<QStringList>("ajustes");  // "box=text", "box=-" (entered, left empty), "chk", "multi=2,7"
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<QString>("titulo");
        const QString ativos = QStringLiteral("Situação: Ativos");
        // The default excludes inactive 005 and sorts by code.
        QTest::newRow("padrao") << QStringList{} << QStringList{"001", "002", "003", "004", "006"} << ativos;
        QTest::newRow("situacao todos") << QStringList{"situacao=2"}
                                        << QStringList{"001", "002", "003", "004", "005", "006"} << "";
        QTest::newRow("inativos") << QStringList{"situacao=1"} << QStringList{"005"} << "Situação: Inativos";
        // Description order: ARRUELA, BROCA, FIO 2,5MM, PARAFUSO 3MM, TINTA BRANCA.
        QTest::newRow("descricao") << QStringList{"ordem=1"} << QStringList{"002", "006", "004", "001", "003"} << ativos;
        QTest::newRow("estoque") << QStringList{"estoque=DEPOSITO"} << QStringList{"001", "002", "003"}
                                 << ativos + brancos(22) + "Estoque: DEPOSITO";
        QTest::newRow("estoque com apostrofo") << QStringList{"estoque=LOJA D'ÁGUA"} << QStringList{"002", "003", "004"}
                                               << ativos + brancos(22) + "Estoque: LOJA D'ÁGUA";
        // A filter that is active but has no value lists nothing, and its label is printed with
        // nothing after it.
        QTest::newRow("estoque vazio") << QStringList{"estoque=-"} << QStringList{} << ativos + brancos(22) + "Estoque:";
        QTest::newRow("multiselecao") << QStringList{"multi=FERRAGENS,ELETRICOS"} << QStringList{"001", "002", "004"}
                                      << ativos;
        // Multiseleção ticked with no class ticked lists nothing and adds nothing to the title.
        QTest::newRow("multiselecao vazia") << QStringList{"multi="} << QStringList{} << ativos;
        // The class box narrows the ticked set to FERRAGENS, so 004 (ELETRICOS) drops out.
        QTest::newRow("multiselecao e classe") << QStringList{"multi=FERRAGENS,ELETRICOS", "classe=FERRAGENS"}
                                               << QStringList{"001", "002"} << ativos + brancos(6) + "Classe: FERRAGENS";
        QTest::newRow("classe e grupo") << QStringList{"classe=FERRAGENS", "grupo=PARAFUSOS"} << QStringList{"001"}
                                        << ativos + brancos(6) + "Classe: FERRAGENS   Grupo: PARAFUSOS";
        QTest::newRow("fabricante") << QStringList{"fabricante=ACME"} << QStringList{"001", "003"}
                                    << ativos + brancos(12) + "Fabricante: ACME";
        QTest::newRow("tipo") << QStringList{"tipo=CONSUMO"} << QStringList{"003"} << ativos + "   Tipo: CONSUMO";
        QTest::newRow("tipo vazio") << QStringList{"tipo=-"} << QStringList{} << ativos + "   Tipo:";
        QTest::newRow("consignatario") << QStringList{"consignatario=D'OESTE LTDA"} << QStringList{"003", "004"}
                                       << ativos + brancos(15) + "Consignatário: D'OESTE LTDA";
        QTest::newRow("fornecedor") << QStringList{"fornecedor=FORNECEDOR X"} << QStringList{"001", "003"}
                                    << ativos + brancos(18) + "Fornecedor: FORNECEDOR X";
        QTest::newRow("fornecedor e consignatario")
            << QStringList{"fornecedor=FORNECEDOR X", "consignatario=CONSIGNA Y"} << QStringList{"001"}
            << ativos + brancos(15) + "Consignatário: CONSIGNA Y   Fornecedor: FORNECEDOR X";
        // 003 is supplied by X and is not stock-controlled, so it appears under LOJA D'ÁGUA, while
        // 001 is linked only to DEPOSITO.
        QTest::newRow("fornecedor e estoque") << QStringList{"fornecedor=FORNECEDOR X", "estoque=LOJA D'ÁGUA"}
                                              << QStringList{"003"}
                                              << ativos + brancos(18) + "Fornecedor: FORNECEDOR X    Estoque: LOJA D'ÁGUA";
        // Ticked classes never add a title part.
        QTest::newRow("fornecedor e multiselecao") << QStringList{"fornecedor=FORNECEDOR X", "multi=TINTAS"}
                                                   << QStringList{"003"} << ativos + brancos(18) + "Fornecedor: FORNECEDOR X";
        QTest::newRow("fornecedor vazio") << QStringList{"fornecedor=-"} << QStringList{}
                                          << ativos + brancos(18) + "Fornecedor:";
        QTest::newRow("sem ean") << QStringList{"ean"} << QStringList{"002", "003"} << ativos;
        QTest::newRow("sem preco") << QStringList{"preco"} << QStringList{"004", "006"} << ativos;
        // The classless 006 comes first, then classes by id rather than by description: FERRAGENS
        // (2), TINTAS (4), ELETRICOS (7).
        QTest::newRow("por classe") << QStringList{"formato=1"} << QStringList{"006", "001", "002", "003", "004"} << ativos;
        QTest::newRow("por classe e grupo") << QStringList{"formato=2"}
                                            << QStringList{"006", "001", "002", "003", "004"} << ativos;
    }

    void filtros()
    {
        QFETCH(QStringList, ajustes);
        QFETCH(QStringList, codigos);
        QFETCH(QString, titulo);
        auto form = criar();
        const QHash<QString, std::pair<QComboBox *, QCheckBox *>> caixas{
            {"estoque", {form->edtEstoque, form->chkEstoque}},
            {"classe", {form->edtClasse, form->chkClasse}},
            {"grupo", {form->edtGrupo, form->chkGrupo}},
            {"fornecedor", {form->edtFornecedor, form->chkFornecedor}},
            {"consignatario", {form->edtConsignatario, form->chkConsignatario}},
            {"fabricante", {form->edtFabricante, form->chkFabricante}},
            {"tipo", {form->edtTipoProduto, form->chkTipoProduto}}};
        for (const QString &ajuste : ajustes) {
            // The name is the text before the first '=' and the value everything after it; bare
            // names such as `ean` give an empty value.
            const QString nome = ajuste.section('=', 0, 0), valor = ajuste.section('=', 1);
            if (caixas.contains(nome)) {
                auto [caixa, todos] = caixas.value(nome);
                if (valor == "-") {
                    entrar(caixa);
                    entrar(todos);
                    QVERIFY(!todos->isChecked());
                    QCOMPARE(caixa->currentIndex(), -1);
                } else {
                    escolher(caixa, valor);
                    QVERIFY(!todos->isChecked());
                }
            } else if (nome == "multi") {
                form->chkMultiClasses->click();
                QVERIFY(form->chkClasses->isVisibleTo(form.get()));
                // SkipEmptyParts makes `multi=` tick nothing rather than look for an empty class.
                for (const QString &classe : valor.split(',', Qt::SkipEmptyParts)) {
                    const auto itens = form->chkClasses->findItems(classe, Qt::MatchExactly);
                    QCOMPARE(itens.size(), 1);
                    itens.first()->setCheckState(Qt::Checked);
                }
            } else if (nome == "situacao") {
                form->rdgSituacao->button(valor.toInt())->click();
            } else if (nome == "ordem") {
                form->rdgOrdem->button(valor.toInt())->click();
            } else if (nome == "formato") {
                form->rdgFormato->button(valor.toInt())->click();
            } else if (nome == "ean") {
                form->chkEAN->click();
            } else if (nome == "preco") {
                form->chkPreco->click();
            } else {
                // An unknown setting fails the row, so a mistyped name in the data cannot pass
                // unnoticed.
                QFAIL(qPrintable(ajuste));
            }
        }
        // Rows no box picked are current in the shared lists.
        QVERIFY(dtmBresmoltra->tblFornecedores->locate("ID_FORNECEDOR", 13));
        QVERIFY(dtmDarvo->tblClasses->locate("ID_CLASSE", 4));
        form->btnVisualizar->click();
        // On failure, shows the texts of any dialogs that appeared.
        QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(m_codigos, codigos);
        QCOMPARE(form->titulo(), titulo);
        // After the preview, the button is enabled again and the query closed.
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY(!form->qryProdutos->active());  // let go once the preview closed
    }

    // The statement of the defaults, as the program has always built it; every value a user
    // picks or types is bound, never written into the text.
    void comando()
    {
        auto form = criar();
        // Default statement: only the active-situation condition, with no bound values.
        reports::Comando c = form->comando();
        QVERIFY(c.sql.contains("WHERE 1=1\nAND DWQ_PRODUTOS.TP_SITUACAO = 'A'\nORDER BY DWQ_PRODUTOS.CD_PRODUTO"));
        QVERIFY(c.params.isEmpty());

        escolher(form->edtEstoque, "LOJA D'ÁGUA");
        escolher(form->edtFabricante, "ACME");
        form->chkMultiClasses->click();
        // The check list is in description order (ELETRICOS, FERRAGENS, TINTAS), so rows 0 and 2
        // are classes 7 and 4, as the last comparison expects.
        form->chkClasses->setChecked(0, true);
        form->chkClasses->setChecked(2, true);
        c = form->comando();
        // The stock's name is never part of the text; its id 4 is bound as ESTOQUE.
        QVERIFY(!c.sql.contains("ÁGUA"));
        QVERIFY(c.sql.contains("AND DWQ_PRODUTOS.ID_FABRICANTE = :FABRICANTE\n"));
        // Each ticked class gets its own numbered parameter, in list order.
        QVERIFY(c.sql.contains("AND DWQ_PRODUTOS.ID_CLASSE IN (:CLASSES1,:CLASSES2)\n"));
        QCOMPARE(c.params.value("ESTOQUE").toInt(), 4);
        QCOMPARE(c.params.value("FABRICANTE").toInt(), 7);
        // The check list is in the classes' description order.
        QCOMPARE((QVariantList{c.params.value("CLASSES1"), c.params.value("CLASSES2")}), (QVariantList{7, 4}));
    }

    // More classes ticked than the database takes in one list of values: the products of
    // every ticked class are listed, those of the one left unticked are not. A second run
    // with another long choice lists by that one alone.
    void muitasClassesMarcadas()
    {
        // In one statement: a commit each would write the disk 1 604 times.
        exec("EXECUTE BLOCK AS DECLARE VARIABLE I INTEGER = 100; BEGIN WHILE (I < 1704) DO BEGIN "
             "INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (:I, 'CLASSE ' || :I); I = I + 1; END END");
        // Ids 100 to 1703 give 1 604 new classes; with the three seeded ones, that makes the 1 607
        // rows checked below.
        const QVariant nulo;
        produto(101, "101", "MARTELO", "A", 100, nulo, nulo, nulo, nulo, nulo, 10, nulo, "N");
        produto(102, "102", "SERROTE", "A", 1703, nulo, nulo, nulo, nulo, nulo, 20, nulo, "N");
        auto form = criar();
        form->chkMultiClasses->click();
        QCOMPARE(form->chkClasses->count(), 1607);
        // Sets every row's state, so a second call also unticks rows the first one ticked.
        const auto marcarTodasMenos = [&form](const QStringList &fora) {
            for (int i = 0; i < form->chkClasses->count(); ++i)
                form->chkClasses->setChecked(i, !fora.contains(form->chkClasses->item(i)->text()));
        };
        marcarTodasMenos({"FERRAGENS"});
        form->btnVisualizar->click();
        QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // Without FERRAGENS: 003, 004 and both new products; 006, having no class, is never listed
        // once classes are ticked.
        QCOMPARE(m_codigos, (QStringList{"003", "004", "101", "102"}));

        marcarTodasMenos({"TINTAS", "CLASSE 1703"});
        form->btnVisualizar->click();
        // Without TINTAS and CLASSE 1703: 003 and 102 drop out, while 001 and 002 return.
        QCOMPARE(m_codigos, (QStringList{"001", "002", "004", "101"}));
    }

    // A class filter in one run and none in the next: the second title has no class part.
    void tituloDeUmaExecucaoParaOutra()
    {
        auto form = criar();
        escolher(form->edtClasse, "TINTAS");
        form->btnVisualizar->click();
        QCOMPARE(form->titulo(), QStringLiteral("Situação: Ativos      Classe: TINTAS"));
        QCOMPARE(m_codigos, QStringList{"003"});
        entrar(form->chkClasse);
        form->chkClasse->setChecked(true);
        form->btnVisualizar->click();
        QCOMPARE(form->titulo(), QStringLiteral("Situação: Ativos"));
        // All five active products again.
        QCOMPARE(m_codigos.size(), 5);
    }

    // Entering a box unticks its "Todos"; entering "Todos" empties the box. The check list
    // shows exactly while "Multiseleção" is ticked. The groups offered are the picked class's,
    // every group while no class is picked.
    void caixas()
    {
        auto form = criar();
        QVERIFY(form->chkTipoProduto->isChecked());
        entrar(form->edtTipoProduto);
        QVERIFY(!form->chkTipoProduto->isChecked());
        escolher(form->edtTipoProduto, "REVENDA");
        entrar(form->chkTipoProduto);
        QCOMPARE(form->edtTipoProduto->currentIndex(), -1);

        QVERIFY(!form->chkClasses->isVisible());
        // The three seeded classes.
        QCOMPARE(form->chkClasses->count(), 3);
        form->chkMultiClasses->click();
        QVERIFY(form->chkClasses->isVisible());
        form->chkMultiClasses->click();
        QVERIFY(!form->chkClasses->isVisible());

        // With no class picked, every group is offered, in description order.
        QCOMPARE(textos(form->edtGrupo), (QStringList{"ARRUELAS", "FIOS", "LATEX", "PARAFUSOS"}));
        escolher(form->edtClasse, "FERRAGENS");
        QCOMPARE(textos(form->edtGrupo), (QStringList{"ARRUELAS", "PARAFUSOS"}));
        entrar(form->chkClasse);
        QCOMPARE(textos(form->edtGrupo).size(), 4);

        // The availability group starts disabled.
        QVERIFY(!form->grpDisponibilidade->isEnabled());
        QCOMPARE(form->edtVendas->currentText(), QStringLiteral("Todos"));
        QCOMPARE(textos(form->edtCompras), (QStringList{"Todos", "Sim", "Não"}));
        QCOMPARE(textos(form->edtFornecedor), (QStringList{"CONSIGNA Y", "D'OESTE LTDA", "FORNECEDOR X"}));
        // The consignee box offers the same suppliers.
        QCOMPARE(textos(form->edtFornecedor), textos(form->edtConsignatario));
        QCOMPARE(form->rdgSituacao->checkedId(), 0);
        QCOMPARE(form->rdgFormato->checkedId(), 0);
        QCOMPARE(form->rdgOrdem->checkedId(), 0);
    }

    // Each format's pages: its template, caption, column titles and lines, read from the PDF.
    void formatos()
    {
        auto form = criar();
        // Button 2 includes inactive products, which is why 005 appears under ELETRICOS below.
        form->rdgSituacao->button(2)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Relação de Produtos"));
        QVERIFY2(m_texto.contains(QRegularExpression("CASA DAS FERRAGENS +Sistema Quelvora\n")), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("\n *Relação de Produtos\n")));
        QVERIFY(m_texto.contains(QRegularExpression("Código +Código EAN +Descrição\n")));
        QVERIFY(m_texto.contains(QRegularExpression("001 +7891000000017 +PARAFUSO 3MM\n")));
        // The page footer shows the fixed clock and the page count.
        QVERIFY(m_texto.contains(QRegularExpression("02/04/2024 09:15.* 1 de 1")));
        QCOMPARE(m_pagina, QSizeF(210, 297));

        form->rdgFormato->button(TrelProdutos::PorClasse)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Relação de Produtos por Classe"));
        QVERIFY2(m_texto.contains(QRegularExpression(
                     "FERRAGENS\n+ *Código +Código EAN +Descrição\n+ *001 +7891000000017 +PARAFUSO 3MM\n+ *002 +ARRUELA\n")),
                 qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("ELETRICOS\n+ *Código +Código EAN +Descrição\n+ *004 .*\n+ *005 ")));

        form->rdgFormato->button(TrelProdutos::PorClasseGrupo)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Relação de Produtos por Classe e Grupo"));
        QVERIFY2(m_texto.contains(QRegularExpression(
                     "FERRAGENS\n+ *PARAFUSOS\n+ *Código +Descrição +Data da Compra +Vlr da Compra\n"
                     "+ *001 +PARAFUSO 3MM +10/01/2024 +0,35\n"
                     "+ *ARRUELAS\n+ *Código +Descrição +Data da Compra +Vlr da Compra\n+ *002 +ARRUELA +0,00\n")),
                 qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("TINTAS\n+ *LATEX\n+.*\n+ *003 +TINTA BRANCA +01/02/2024 +800,00\n")));

        form->rdgFormato->button(TrelProdutos::TabelaPrecos)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Tabela de Preços"));
        QVERIFY2(m_texto.contains(QRegularExpression("Código +Descrição +VAREJO +ATACADO\n")), qPrintable(m_texto));
        // Values print with '.' for thousands and ',' for decimals: 1234.5 becomes 1.234,50.
        QVERIFY(m_texto.contains(QRegularExpression("003 +TINTA BRANCA +1\\.234,50 +1\\.100,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("001 +PARAFUSO 3MM +1,50 +1,20\n")));
        // Price B of 004 is NULL, so nothing follows 0,00.
        QVERIFY(m_texto.contains(QRegularExpression("004 +FIO 2,5MM +0,00 *\n")));

        form->rdgFormato->button(TrelProdutos::FormularioInventario)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Formulário para Inventário"));
        QVERIFY2(m_texto.contains(QRegularExpression("CASA DAS FERRAGENS +Sistema Kalmiret\n")), qPrintable(m_texto));
        QVERIFY(m_texto.contains("Formulário para Contagem de Estoque"));
        QVERIFY(!m_texto.contains("Quelvora"));
        QVERIFY(m_texto.contains(QRegularExpression("Código +Descrição +Quantidade\n")));
        QVERIFY(m_texto.contains(QRegularExpression("\n *003 +TINTA BRANCA *\n")));
        QCOMPARE(m_pagina, QSizeF(210, 297));
        // The inventory form's paper is set to Custom, yet it prints on a 210 x 297 sheet.
        QCOMPARE(form->repFormularioInventario->layout().page.paper, report::Paper::Custom);

        // The supplier list uses the plain list's template name; its title carries the supplier
        // but not the situation part.
        form->rdgFormato->button(TrelProdutos::PorFornecedor)->click();
        escolher(form->edtFornecedor, "FORNECEDOR X");
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Relação de Produtos"));
        QCOMPARE(m_codigos, (QStringList{"001", "003"}));
        QVERIFY2(m_texto.contains("Situação: Ativos") == false && m_texto.contains("Fornecedor: FORNECEDOR X"),
                 qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("003 +TINTA BRANCA\n")));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // Nothing to list still gives the pages with their header.
    void relatorioVazio()
    {
        auto form = criar();
        // Leaving the manufacturer box empty matches no product.
        entrar(form->edtFabricante);
        form->btnVisualizar->click();
        QCOMPARE(m_codigos, QStringList{});
        QVERIFY2(m_texto.contains("Relação de Produtos"), qPrintable(m_texto));
        QVERIFY(m_texto.contains("Fabricante:"));
    }

    // The plain and the supplier lists share one template: the first preview of either keeps
    // its layout, and the other uses that one from then on.
    void modeloCompartilhado()
    {
        // With the program's preview form in use, the template is saved in SIS_RELATORIOS under
        // its name.
        m_real = true;
        auto form = criar();
        const auto linhas = [&] {
            return m_inventory->scalar("SELECT COUNT(*) FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N",
                                       {{"N", QStringLiteral("Relação de Produtos")}})
                .toInt();
        };
        QCOMPARE(linhas(), 0);
        form->btnVisualizar->click();
        // The first preview stores the plain list's template.
        QCOMPARE(linhas(), 1);

        // The supplier list's own layout differs; the kept one is what prints.
        report::Layout outro = form->repProdutosFornecedor->layout();
        // Alters the supplier layout's fourth page-header element, so a print that used it would
        // show the altered caption.
        outro.report.band(report::BandKind::PageHeader)->elements[3].text = QStringLiteral("Lista Alterada");
        form->repProdutosFornecedor->setLayout(outro);
        form->rdgFormato->button(TrelProdutos::PorFornecedor)->click();
        escolher(form->edtFornecedor, "FORNECEDOR X");
        form->btnVisualizar->click();
        // Still one row: the supplier list reuses the stored template and stores none of its own.
        QCOMPARE(linhas(), 1);
        QCOMPARE(m_modelos, (QStringList{"Relação de Produtos", "Relação de Produtos"}));
        QVERIFY2(!m_texto.contains("Lista Alterada"), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("\n *Relação de Produtos\n")));
        // After the run, both reports hold the same template.
        QCOMPARE(form->repProdutosFornecedor->saveTemplate(), form->repProdutos->saveTemplate());
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A run whose preview fails leaves the button ready and the products let go.
    void falhaDevolveOBotao()
    {
        auto form = criar();
        m_falhar = true;
        form->btnVisualizar->click();
        // The thrown message is shown as a dialog.
        QCOMPARE(m_dialogs->texts(), QStringList{"sem impressora"});
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY(!form->qryProdutos->active());
        m_falhar = false;
        // The same form still previews once the failure is gone.
        form->btnVisualizar->click();
        QCOMPARE(m_codigos.size(), 5);
    }

    // The reports menu's "Produtos" opens the form modally, owned by the main window, kept in
    // its variable while open.
    void comandoDoMenu()
    {
        // Registers the report commands so that the main window's menu action has something to
        // run.
        reports::RegistrarComandos();
        TfrmPlimo janela;
        // Checks that the menu action opens the form with this caption and keeps it in
        // `relProdutos` while it is open; the form offers the two seeded stocks.
        testsupport::opensForm<TrelProdutos>(&janela, janela.mnuRelProdutos, relProdutos, QStringLiteral("Relatório de Produtos"),
                                             [](TrelProdutos &form) { QCOMPARE(form.edtEstoque->count(), 2); });
        QVERIFY(m_dialogs->calls().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Runs the test class through the project's form-test runner, which takes the command-line
    // arguments.
    return testsupport::runFormTest<TestProdutos>(argc, argv);
}

#include "tst_produtos.moc"
