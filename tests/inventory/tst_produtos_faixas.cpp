// The product form's percentage boxes at the limits of their columns (NUMERIC(9,2), kept in 32
// bits) and its text boxes with characters the database has no place for.
#include "data/udtmDarvo.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "inventory/ucadProdutos.h"
#include "os/Clock.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "ui/DbNavigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;

class TestProdutosFaixas : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Typed into a box of a new product and confirmed: a value the column holds is saved; one
    // it cannot hold is refused naming the box, the program goes on, nothing is saved and the
    // product stays in insert for the user to correct.
    void confirmar_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QVariant>("gravado");  // null: refused
        QTest::addColumn<QString>("mensagem");
        const auto faixa = [](const char *caixa) {
            return QStringLiteral("\"%1\" aceita valores de -21.474.836,48 a 21.474.836,47.").arg(QString::fromUtf8(caixa));
        };
        QTest::newRow("Comissão no limite") << "edtComissao" << "PR_COMISSAO" << "21474836,47" << QVariant(21474836.47) << "";
        QTest::newRow("Comissão além") << "edtComissao" << "PR_COMISSAO" << "21474836,48" << QVariant() << faixa("Comissão");
        QTest::newRow("Comissão negativa além") << "edtComissao" << "PR_COMISSAO" << "-21474836,49" << QVariant()
                                                << faixa("Comissão");
        QTest::newRow("Margem além") << "edtMargemCadastro" << "PR_MARGEM_A" << "21474836,48" << QVariant() << faixa("Margem");
        QTest::newRow("IPI além") << "edtIpiVenda" << "PR_IPI_VENDA" << "99999999" << QVariant() << faixa("IPI");
        QTest::newRow("IPI de compra além") << "edtIpiCompra" << "PR_IPI_COMPRA" << "21474836,48" << QVariant() << faixa("IPI (%)");
        QTest::newRow("código estrangeiro") << "edtCodigoEstoque" << "CD_PRODUTO" << "P中" << QVariant()
                                            << "\"Código do Produto no Estoque\" tem caracteres que o banco de dados não aceita: 中. Apague esses caracteres e tente de novo.";
    }

    void confirmar()
    {
        QFETCH(QString, caixa);
        QFETCH(QString, coluna);
        QFETCH(QString, digitado);
        QFETCH(QVariant, gravado);
        QFETCH(QString, mensagem);
        std::unique_ptr<TcadProdutos> form(TmstMaster::Criar<TcadProdutos>());
        form->show();
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        ds::Query &produtos = *dtmDarvo->tblProdutos;
        produtos[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("Parafuso"));
        auto *box = form->findChild<QLineEdit *>(caixa);
        QVERIFY(box);
        box->selectAll();
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, digitado);
        QApplication::sendEvent(box, &tecla);
        QCOMPARE(box->text(), digitado);

        form->btnConfirmar->click();  // as the user clicks it: what it raises is shown
        QCOMPARE(m_dialogs->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        const int salvos = m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt();
        if (gravado.isNull()) {
            QCOMPARE(salvos, 0);
            QCOMPARE(produtos.state(), ds::DataSetState::Insert);
            QCOMPARE(box->text(), digitado);
            produtos.cancel();
        } else {
            QCOMPARE(salvos, 1);
            QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT %1 FROM DWQ_PRODUTOS").arg(coluna)).toDouble(), gravado.toDouble());
        }
    }

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

int main(int argc, char *argv[])
{
    return testsupport::runFormTest<TestProdutosFaixas>(argc, argv);
}

#include "tst_produtos_faixas.moc"
