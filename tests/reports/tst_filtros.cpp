// The filters of the report forms over a real list: "Todos", the picked key, the multiple
// choice, and the statements they make run against the database.
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "reports/Filtros.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "ui/CheckList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QtTest>
#include <memory>

using testsupport::Inventory;

class TestFiltros : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;

    // The descriptions of the locations the filter lets through, by a real statement.
    QStringList rodar(const reports::Filtro &filtro, QString *titulo = nullptr)
    {
        const reports::Condicao c = filtro.condicao("DWQ_ESTOQUES.ID_ESTOQUE", "ESTOQUE", "Estoque: ");
        if (titulo)
            *titulo = c.titulo;
        return rodar(c);
    }

    // The descriptions of the locations a condition lets through.
    QStringList rodar(const reports::Condicao &c)
    {
        reports::Comando comando;
        comando << "SELECT TX_DESCRICAO FROM DWQ_ESTOQUES WHERE 1=1" << c << " ORDER BY ID_ESTOQUE";
        ds::Query q(dtmSistema->IBODatabase);
        comando.aplicar(q);
        q.open();
        QStringList nomes;
        for (q.first(); !q.eof(); q.next())
            nomes << q["TX_DESCRICAO"].asString();
        return nomes;
    }

private slots:
    void init()
    {
        m_inventory = std::make_unique<Inventory>();
        int id = 0;
        for (const char *nome : {"DEPOSITO", "LOJA D'ÁGUA", "VITRINE"})
            m_inventory->exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (:I, :D, 'A')",
                              {{"I", ++id * 10}, {"D", QString::fromUtf8(nome)}});
    }

    void cleanup() { m_inventory.reset(); }

    // What each choice lets through. The multiple choice with nothing checked matches nothing
    // and still makes a statement the database runs.
    void condicoes_data()
    {
        QTest::addColumn<QString>("escolha");       // the drop-down's pick, "" none
        QTest::addColumn<bool>("todos");
        QTest::addColumn<QList<int>>("marcados");   // items checked; empty list with multi on
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("passam");
        QTest::addColumn<QString>("titulo");
        const QStringList todas{"DEPOSITO", "LOJA D'ÁGUA", "VITRINE"};
        QTest::newRow("todos") << "" << true << QList<int>{} << false << todas << "";
        QTest::newRow("um") << "LOJA D'ÁGUA" << false << QList<int>{} << false << QStringList{"LOJA D'ÁGUA"}
                            << "Estoque: LOJA D'ÁGUA";
        QTest::newRow("nenhum escolhido") << "" << false << QList<int>{} << false << QStringList{} << "Estoque: ";
        QTest::newRow("varios") << "" << true << QList<int>{0, 2} << true << QStringList{"DEPOSITO", "VITRINE"} << "";
        QTest::newRow("multi vazio") << "" << true << QList<int>{} << true << QStringList{} << "";
    }

    void condicoes()
    {
        QFETCH(QString, escolha);
        QFETCH(bool, todos);
        QFETCH(QList<int>, marcados);
        QFETCH(bool, multi);
        QFETCH(QStringList, passam);
        QFETCH(QString, titulo);
        QWidget tela;
        auto *caixa = new QComboBox(&tela);
        auto *chkTodos = new QCheckBox("Todos", &tela);
        auto *chkMulti = new QCheckBox("Multiseleção", &tela);
        auto *lista = new ui::CheckList(&tela);
        reports::Filtro filtro(caixa, chkTodos, dtmDarvo->tblEstoques, "ID_ESTOQUE", "TX_DESCRICAO");
        filtro.setMultisselecao(chkMulti, lista);
        filtro.carregar();
        QCOMPARE(caixa->count(), 3);
        QCOMPARE(lista->count(), 3);
        if (!escolha.isEmpty())
            QVERIFY(filtro.escolher(caixa->itemData(caixa->findText(escolha))));
        chkTodos->setChecked(todos);
        chkMulti->setChecked(multi);
        for (int i : marcados)
            lista->setChecked(i, true);
        // Whatever row the shared list has current plays no part.
        dtmDarvo->tblEstoques->last();
        QString obtido;
        QCOMPARE(rodar(filtro, &obtido), passam);
        QCOMPARE(obtido, titulo);
    }

    // A choice of any length lets through exactly its keys: up to the longest list of values
    // the database takes the keys stay in the statement as parameters, past it they are read
    // from the connection's table of choices. The next run of the same filter replaces the
    // keys of the one before.
    void listasLongas_data()
    {
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<bool>("naTabela");
        QTest::newRow("1500") << 1500 << false;
        QTest::newRow("1501") << 1501 << true;
        QTest::newRow("50000") << 50000 << true;
    }

    void listasLongas()
    {
        QFETCH(int, quantidade);
        QFETCH(bool, naTabela);
        QWidget tela;
        reports::Filtro filtro(new QComboBox(&tela), new QCheckBox("Todos", &tela), dtmDarvo->tblEstoques, "ID_ESTOQUE",
                               "TX_DESCRICAO");
        // The keys asked for among others that no location has, anywhere in the list.
        const auto chaves = [quantidade](const QList<int> &procuradas) {
            QVariantList c;
            for (int i = 1; c.size() < quantidade - procuradas.size(); ++i)
                c << -i;
            for (int k = 0; k < procuradas.size(); ++k)
                c.insert((k + 1) * c.size() / (procuradas.size() + 1), procuradas.at(k));
            return c;
        };

        const reports::Condicao primeira = filtro.condicaoEm("DWQ_ESTOQUES.ID_ESTOQUE", "ESTOQUE", chaves({10, 30}));
        QCOMPARE(primeira.sql.contains("DWQ_SELECOES"), naTabela);
        QCOMPARE(primeira.params.size(), naTabela ? 1 : quantidade);
        QCOMPARE(rodar(primeira), (QStringList{"DEPOSITO", "VITRINE"}));

        const reports::Condicao segunda = filtro.condicaoEm("DWQ_ESTOQUES.ID_ESTOQUE", "ESTOQUE", chaves({20}));
        QCOMPARE(rodar(segunda), QStringList{QString::fromUtf8("LOJA D'ÁGUA")});
    }

    // Entering the drop-down unticks "Todos"; entering "Todos" empties the drop-down. The
    // check list shows exactly while "Multiseleção" is ticked; a reload keeps the pick.
    void acoplamento()
    {
        QWidget tela;
        auto *caixa = new QComboBox(&tela);
        auto *chkTodos = new QCheckBox("Todos", &tela);
        auto *chkMulti = new QCheckBox("Multiseleção", &tela);
        auto *lista = new ui::CheckList(&tela);
        reports::Filtro filtro(caixa, chkTodos, dtmDarvo->tblEstoques, "ID_ESTOQUE", "TX_DESCRICAO");
        filtro.setMultisselecao(chkMulti, lista);
        filtro.carregar();
        tela.show();
        QVERIFY(chkTodos->isChecked());
        QCOMPARE(caixa->currentIndex(), -1);
        QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(caixa, &entra);
        QVERIFY(!chkTodos->isChecked());
        QVERIFY(filtro.escolher(30));
        filtro.carregar();
        QCOMPARE(filtro.chave(), QVariant(30));
        QCOMPARE(filtro.descricao(), QStringLiteral("VITRINE"));
        QCoreApplication::sendEvent(chkTodos, &entra);
        QCOMPARE(caixa->currentIndex(), -1);
        QVERIFY(!filtro.chave().isValid());
        QVERIFY(lista->isHidden());
        chkMulti->setChecked(true);
        QVERIFY(lista->isVisible());
        chkMulti->setChecked(false);
        QVERIFY(lista->isHidden());
    }
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestFiltros>(argc, argv);
}

#include "tst_filtros.moc"
