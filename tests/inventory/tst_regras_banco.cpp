// Rules the database holds beyond the program's own (a CHECK constraint, a trigger raising an
// exception: other programs of the suite may add them) refusing Confirmar on the screens: the
// user is told what refused the row and the row stays on screen to correct.
#include "data/udtmDarvo.h"
#include "inventory/ucadConfiguracao.h"
#include "inventory/ucadEstoques.h"
#include "inventory/ucadProdutos.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovSaidas.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;

namespace {

// Ending shared by every expected warning: two CR characters, then the instruction to correct or
// cancel. The tests compare the whole text, so a change to the program's wording must be made here
// too.
const QString kCorrija = QStringLiteral("\r\rCorrija os dados e confirme novamente, ou cancele a alteração.");

} // namespace

// Each data row adds a rule to the database that the program itself does not check. It then drives
// one screen through a Confirmar the database refuses, followed by one it accepts.
class TestRegrasBanco : public QObject {
    Q_OBJECT

private slots:
    // Rebuilt before every data row. Each row therefore starts with its own Inventory and an empty
    // record of dialogs, which the exact comparisons of dialog texts below rely on.
    void init()
    {
        m_inventory = std::make_unique<Inventory>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    // Dialogs go first. Posted deferred deletes are then delivered, so widgets queued with
    // deleteLater are destroyed before the Inventory they may still reach is destroyed.
    void cleanup()
    {
        m_dialogs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_inventory.reset();
    }

    // Three screens, each with both kinds of rule; the column is the one the rule inspects and the
    // one the test types into.
    void confirmarRecusadoPeloBanco_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<bool>("excecao");  // a trigger's exception, else a CHECK constraint
        QTest::newRow("locais, check") << "Estoques" << "DWQ_ESTOQUES" << "TX_DESCRICAO" << false;
        QTest::newRow("locais, exceção") << "Estoques" << "DWQ_ESTOQUES" << "TX_DESCRICAO" << true;
        QTest::newRow("produtos, check") << "Produtos" << "DWQ_PRODUTOS" << "TX_DESCRICAO" << false;
        QTest::newRow("produtos, exceção") << "Produtos" << "DWQ_PRODUTOS" << "TX_DESCRICAO" << true;
        QTest::newRow("configuração, check") << "Configuracao" << "DWQ_CONFIGURACAO" << "TX_TABELA_C" << false;
        QTest::newRow("configuração, exceção") << "Configuracao" << "DWQ_CONFIGURACAO" << "TX_TABELA_C" << true;
    }

    // Installs the rule and opens the screen with a row being edited. It types PROIBIDO and
    // expects a refused Confirmar: exactly one warning, with the row kept as typed. It then types
    // PERMITIDO and expects the row stored once, with no further dialog.
    void confirmarRecusadoPeloBanco()
    {
        QFETCH(QString, form);
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QFETCH(bool, excecao);
        QString esperado;
        // BEFORE INSERT OR UPDATE makes the trigger fire both for a new row and for the
        // configuration screen's edit of an existing row. The expected text quotes the exception's
        // message and ends it with a period.
        if (excecao) {
            m_inventory->exec(QStringLiteral("CREATE EXCEPTION E_REGRA_DA_SUITE 'Valor reservado pelo financeiro'"));
            m_inventory->exec(QStringLiteral("CREATE TRIGGER T_REGRA_DA_SUITE FOR %1 BEFORE INSERT OR UPDATE AS BEGIN "
                                             "IF (NEW.%2 = 'PROIBIDO') THEN EXCEPTION E_REGRA_DA_SUITE; END")
                                  .arg(tabela, coluna));
            esperado = QStringLiteral("O banco de dados recusou esta operação: Valor reservado pelo financeiro.") + kCorrija;
        } else {
            // The constraint refuses only the literal PROIBIDO. The expected warning names the
            // constraint and the table, not the column.
            m_inventory->exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CK_REGRA_DA_SUITE CHECK (%2 IS NULL OR %2 <> 'PROIBIDO')")
                                  .arg(tabela, coluna));
            esperado = QStringLiteral("O banco de dados recusou esta operação pela regra CK_REGRA_DA_SUITE da tabela %1.").arg(tabela)
                       + kCorrija;
        }

        // These variables let both kinds of screen share the checks below. janela owns the window,
        // linha is the dataset holding the edited row, and confirmar presses the screen's confirm
        // and returns true when editing ended.
        std::unique_ptr<QWidget> janela;
        ds::Dataset *linha = nullptr;
        std::function<bool()> confirmar;
        // Kept for the two register screens. The configuration screen replaces it with whatever
        // state it opens its row in.
        ds::DataSetState estado = ds::DataSetState::Insert;
        if (form == QLatin1String("Configuracao")) {
            // Closed so the form opens the table itself when created. QTRY_VERIFY then retries, so
            // editing may begin after show returns.
            dtmDarvo->tblConfiguracao->close();
            auto *configuracao = TmstMaster::Criar<TcadConfiguracao>();
            janela.reset(configuracao);
            janela->show();
            linha = dtmDarvo->tblConfiguracao;
            QTRY_VERIFY(linha->editing());
            // The refusal must leave the row in this same state, whether the form opened it for
            // insert or for edit.
            estado = linha->state();
            // The button is clicked directly. Success is read from the configuration table leaving
            // the editing state, not from a return value.
            confirmar = [configuracao] {
                configuracao->btnConfirmar->click();
                return !dtmDarvo->tblConfiguracao->editing();
            };
        } else {
            TmstMaster *cadastro = nullptr;
            Nav *navegador = nullptr;
            if (form == QLatin1String("Estoques")) {
                auto *estoques = TmstMaster::Criar<TcadEstoques>();
                cadastro = estoques;
                navegador = estoques->navPrincipal;
            } else {
                auto *produtos = TmstMaster::Criar<TcadProdutos>();
                cadastro = produtos;
                navegador = produtos->navPrincipal;
            }
            janela.reset(cadastro);
            janela->show();
            ui::guarded([&] { navegador->click(Nav::Insert); });  // the products' form appends the row itself
            // The edited row is taken from the navigator's data source. This works even though the
            // products form appends it itself.
            linha = navegador->dataSource()->dataSet();
            // As the program runs a click: under the guard that ends a failed action.
            confirmar = [navegador, linha] {
                ui::guarded([&] { navegador->click(Nav::Post); });
                return !linha->editing();
            };
        }
        // Before typing, the row must be in the expected state; for the two registers that is
        // Insert.
        QCOMPARE(linha->state(), estado);
        (*linha)[coluna].setAsString(QStringLiteral("PROIBIDO"));

        // The refused confirm must not end editing.
        QVERIFY(!confirmar());
        // Exactly one text, the database's reason plus kCorrija, shown as a Warning.
        QCOMPARE(m_dialogs->texts(), QStringList{esperado});
        QCOMPARE(m_dialogs->calls().first().kind, ui::Dialogs::Warning);
        // The row stays on screen, as typed, for the user to correct.
        QCOMPARE(linha->state(), estado);
        QCOMPARE((*linha)[coluna].asString(), QStringLiteral("PROIBIDO"));

        (*linha)[coluna].setAsString(QStringLiteral("PERMITIDO"));
        // With an accepted value, editing ends. Exactly one stored row holds PERMITIDO, and the
        // dialog count stays at one, so success shows nothing.
        QVERIFY(confirmar());
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'PERMITIDO'").arg(tabela, coluna)).toInt(), 1);
        QCOMPARE(m_dialogs->texts().size(), 1);
    }

    // A movement document whose header the database refuses (too many items for a rule of the
    // suite): told at the reading and at Confirmar, the program goes on, nothing is written and
    // the document stays on screen to correct or cancel.
    void documentoRecusadoPeloBanco_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("excecao");
        QTest::newRow("entrada, check") << "Entradas" << "DWQ_ENTRADAS" << false;
        QTest::newRow("saída, exceção") << "Saidas" << "DWQ_SAIDAS" << true;
    }

    // Seeds a stock location, a single configuration whose sale stock is that location, and
    // product P10. The cached configuration and product tables are closed so the screen reads
    // these rows. A reading of 150 units then breaks the rule of 100 items on the header.
    void documentoRecusadoPeloBanco()
    {
        QFETCH(QString, form);
        QFETCH(QString, tabela);
        QFETCH(bool, excecao);
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        m_inventory->exec(QStringLiteral("DELETE FROM DWQ_CONFIGURACAO"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, ID_ESTOQUE_VENDA) VALUES (1, 'Varejo', 1)"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
                                         "VL_VENDA_A, VL_CUSTO) VALUES (10, 'P10', 'Parafuso', 'A', 'UN', 2.5, 1.25)"));
        dtmDarvo->tblConfiguracao->close();
        dtmDarvo->tblProdutos->close();
        QString esperado;
        // Both variants refuse a header whose NR_ITENS reaches 100. For example, the reading of
        // 150 below gives 150 >= 100, and 150 fails NR_ITENS < 100.
        if (excecao) {
            m_inventory->exec(QStringLiteral("CREATE EXCEPTION E_REGRA_DA_SUITE 'Documento grande demais'"));
            m_inventory->exec(QStringLiteral("CREATE TRIGGER T_REGRA_DA_SUITE FOR %1 BEFORE INSERT OR UPDATE AS BEGIN "
                                             "IF (NEW.NR_ITENS >= 100) THEN EXCEPTION E_REGRA_DA_SUITE; END")
                                  .arg(tabela));
            esperado = QStringLiteral("O banco de dados recusou esta operação: Documento grande demais.") + kCorrija;
        } else {
            m_inventory->exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CK_REGRA_DA_SUITE CHECK (NR_ITENS IS NULL OR NR_ITENS < 100)")
                                  .arg(tabela));
            esperado = QStringLiteral("O banco de dados recusou esta operação pela regra CK_REGRA_DA_SUITE da tabela %1.").arg(tabela)
                       + kCorrija;
        }
        TmovDocumento *documento = form == QLatin1String("Entradas") ? static_cast<TmovDocumento *>(TmstMaster::Criar<TmovEntradas>())
                                                                     : static_cast<TmovDocumento *>(TmstMaster::Criar<TmovSaidas>());
        std::unique_ptr<QWidget> janela(documento);
        janela->show();
        // Insert must succeed unguarded; only the reading and Post are expected to fail.
        QVERIFY(documento->navPrincipal->click(Nav::Insert));
        documento->edtLeituraCodigo->setText(QStringLiteral("P10"));
        documento->edtLeituraQuantidade->setText(QStringLiteral("150"));
        // The reading writes the line and the header's totals together: refused whole.
        QVERIFY(!ui::guarded([&] { documento->edtLeituraQuantidadeExit(); }));
        // Refusing the reading shows one warning, with the same wording as on the register
        // screens.
        QCOMPARE(m_dialogs->texts(), QStringList{esperado});
        ds::Query &cabecalho = *documento->config().cabecalho;
        // After the refused reading, the header is still being edited.
        QVERIFY(cabecalho.editing());
        ui::guarded([&] { documento->navPrincipal->click(Nav::Post); });
        // Post on the same header is refused again with the same text, so the list holds it twice.
        QCOMPARE(m_dialogs->texts(), (QStringList{esperado, esperado}));
        QVERIFY(cabecalho.editing());
        // Neither the reading nor Post left a header row in the table.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).toInt(), 0);
    }

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestRegrasBanco>(argc, argv);
}

#include "tst_regras_banco.moc"
