// Two workstations on one count: separate programs on one database (the file itself, or
// through a Firebird server with PLIMO_TESTE_SERVIDOR), driven through the count form's own
// handlers. Whatever one did, the other acts on what the database holds now: it is told, and
// a processed, cancelled or deleted count is never written over from an older screen; clashing
// imports end in seconds; neither program ends.
#include "core/Abort.h"
#include "data/DataModule.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "inventory/umovInventarios.h"
#include "os/Clock.h"
#include "os/IniFile.h"
#include "support/Environment.h"
#include "support/FirebirdServer.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Installation.h"
#include "support/Login.h"
#include "support/ScriptedDialogs.h"
#include "support/Workers.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

const QDateTime hoje(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);
constexpr int kUsuario = 100;
constexpr int kInventario = 900001;
constexpr int kLinha = 900001;
constexpr int kProduto = 10;      // "ABC", counted 5
constexpr int kOutroProduto = 11; // "P11", not counted yet

// The role of this binary run again as the other workstation.
const char kEstacao[] = "estacao";
// The products of a sheet imported in a race: enough for the import to take a while.
constexpr int kProdutosNaCorrida = 2000;

// Racy cases run a few rounds, or as many as PLIMO_RODADAS asks.
int rodadas()
{
    const int pedidas = qEnvironmentVariableIntValue("PLIMO_RODADAS");
    return pedidas > 0 ? pedidas : 3;
}

const QString processado = QString::fromUtf8("Este inventário foi PROCESSADO em outra estação de trabalho. O comando não foi feito.");
const QString cancelado = QString::fromUtf8("Este inventário foi CANCELADO em outra estação de trabalho. O comando não foi feito.");
const QString apagado = QString::fromUtf8("Este inventário não existe mais: foi apagado em outra estação de trabalho.");
const QString alterado = QString::fromUtf8(
    "Este registro foi alterado em outra estação de trabalho depois de ser lido nesta: nada foi gravado. "
    "Os dados atuais estão na tela; faça a alteração novamente, se ainda for preciso.");
const QString estoqueMudado = QString::fromUtf8(
    "Este inventário foi MODIFICADO em outra estação de trabalho: o estoque ou a data não são mais os da tela. "
    "O comando não foi feito.");
// Added to a refusal that drops a line being typed or read into.
const QString descartada = QString::fromUtf8(" A contagem que ainda estava na tela, sem gravar, foi descartada.");
const QString ocupado =
    QString::fromUtf8("Este inventário está sendo alterado em outra estação de trabalho. Tente novamente em instantes.");

// The program's data modules as the start-up makes them, over the program folder's
// database, the test's user logged in.
struct Programa {
    testsupport::DataModules modulos;

    explicit Programa(const QString &pasta)
        : modulos(TdtmSistema::Environment{pasta, {}, pasta + QStringLiteral("/impressora.ini")})
    {
        modulos.sistema().IdUsuario = kUsuario;
        modulos.sistema().NomeUsuario = QStringLiteral("NOME DE ANA");
    }
};

std::unique_ptr<TmovInventarios> abrirContagem()
{
    std::unique_ptr<TmovInventarios> form(TmstMaster::Criar<TmovInventarios>());
    form->show();
    dtmDarvo->tblInventario->locate(QStringLiteral("ID_INVENTARIO"), kInventario);
    return form;
}

void ler(TmovInventarios &form, const QString &codigo, const QString &quantidade)
{
    form.edtLeituraCodigo->setText(codigo);
    form.edtLeituraQuantidade->setText(quantidade);
    ui::guarded([&] { form.edtLeituraQuantidadeExit(); });
}

// A sheet of one ABC, then the products I1 ... In, one of each, from the first or from the
// last.
xls::Linhas planilha(int produtos, bool aoContrario)
{
    xls::Linhas linhas{{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")}, {QStringLiteral("ABC"), 1.0}};
    for (int i = 1; i <= produtos; ++i)
        linhas.append({QStringLiteral("I%1").arg(aoContrario ? produtos + 1 - i : i), 1.0});
    return linhas;
}

// The other workstation: its program folder, then what it does once told to go ("processar",
// "cancelar", "apagar", "ler" a code and quantity and confirm, "digitar" a code's count by hand
// (after a pause in ms, if given) and save the line, "mudar-estoque" to location 2 and
// confirm, "importar" n products in order or "importar-ao-contrario"). It opens the count form
// on the count first, as a user would have it on screen.
int estacao(const QStringList &argumentos, int argc, char **argv)
{
    testsupport::StationDialogs dialogos;
    os::Clock::setNow([] { return hoje; });
    Programa programa(argumentos.value(0));
    const auto form = abrirContagem();
    const QString acao = argumentos.value(1);
    xls::Linhas linhas;
    if (acao.startsWith(QLatin1String("importar")))
        linhas = planilha(argumentos.value(2).toInt(), acao.endsWith(QLatin1String("ao-contrario")));
    if (acao == QLatin1String("ler") || acao == QLatin1String("digitar"))
        ui::guarded([&] { form->navPrincipal->click(Nav::Edit); });
    if (!testsupport::waitForGo(argc, argv))
        return 5;
    // A command on the count may come a while after the others began.
    if ((acao == QLatin1String("processar") || acao == QLatin1String("apagar")) && argumentos.size() > 2)
        QThread::msleep(argumentos.value(2).toULong());
    if (acao == QLatin1String("processar"))
        ui::guarded([&] { form->ProcessarInventario1Click(); });
    else if (acao == QLatin1String("cancelar"))
        ui::guarded([&] { form->CancelarInventario1Click(); });
    else if (acao == QLatin1String("apagar"))
        ui::guarded([&] { form->btnApagarClick(); });
    else if (acao == QLatin1String("ler")) {
        ler(*form, argumentos.value(2), argumentos.value(3));
        // As a click does: whatever the command leaves unanswered is shown, and the program goes on.
        ui::guarded([&] { form->navPrincipal->click(Nav::Post); });
    } else if (acao == QLatin1String("digitar")) {
        // The count of the product's line typed by hand over what was read (no reading), a
        // moment after the others began when told.
        if (argumentos.size() > 4)
            QThread::msleep(argumentos.value(4).toULong());
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        ui::guarded([&] {
            const int produto = db::Statement::scalar(*dtmSistema->IBODatabase,
                                                      QStringLiteral("SELECT ID_PRODUTO FROM DWQ_PRODUTOS WHERE CD_PRODUTO = '%1'")
                                                          .arg(argumentos.value(2)))
                                    .toInt();
            if (!linhas.locate(QStringLiteral("ID_PRODUTO"), produto))
                core::abort();
            linhas.edit();
            linhas[QStringLiteral("NR_CONTAGEM")].setAsFloat(argumentos.value(3).toDouble());
        });
        // The line alone is saved, as its own navigator or the grid's Enter saves it.
        ui::guarded([&] { form->navProdutos->click(Nav::Post); });
    } else if (acao == QLatin1String("mudar-estoque")) {
        ui::guarded([&] { form->navPrincipal->click(Nav::Edit); });
        (*dtmDarvo->tblInventario)[QStringLiteral("ID_ESTOQUE")].setAsInteger(2);
        ui::guarded([&] { form->navPrincipal->click(Nav::Post); });
    } else if (acao.startsWith(QLatin1String("importar")))
        ui::guarded([&] { form->importarLinhas(linhas); });
    else
        return 4;
    std::printf("fim\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestInventariosEstacoes : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::FirebirdServer> m_servidor;
    std::unique_ptr<testsupport::Installation> m_instalacao;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Programa> m_programa;

    void exec(const QString &sql) const { db::Statement::exec(*dtmSistema->IBODatabase, sql); }
    QVariant scalar(const QString &sql) const { return db::Statement::scalar(*dtmSistema->IBODatabase, sql); }
    QString situacao() const
    {
        return scalar(QStringLiteral("SELECT COALESCE(TP_SITUACAO, '') FROM DWQ_INVENTARIO WHERE ID_INVENTARIO = %1").arg(kInventario))
            .toString();
    }
    double contado(int produto) const
    {
        return scalar(QStringLiteral("SELECT SUM(NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = %1").arg(produto))
            .toDouble();
    }

    // The other workstations, one per action, all going at once; their boxes, one list each.
    QList<QStringList> outrasEstacoes(const QList<QStringList> &acoes, int prazoMs = 60000)
    {
        testsupport::Workers programas(prazoMs);
        for (const QStringList &acao : acoes)
            programas.start(QStringList{QString::fromLatin1(kEstacao), m_instalacao->folder.path()} + acao);
        const QString prontos = programas.waitUntilReady();
        if (!prontos.isEmpty()) {
            [&] { QFAIL(qPrintable(prontos)); }();
            return {};
        }
        programas.go();
        const QString feito = programas.waitUntilDone();
        QList<QStringList> caixas;
        for (int i = 0; i < programas.count(); ++i) {
            QStringList desta;
            const QString saida = QString::fromUtf8(programas.process(i).readAllStandardOutput());
            for (const QString &linha : saida.split(QLatin1Char('\n')))
                if (linha.startsWith(QLatin1String("caixa: ")))
                    desta << linha.mid(7);
            caixas << desta;
        }
        [&] { QVERIFY2(feito.isEmpty(), qPrintable(feito)); }();
        return caixas;
    }

    // The products I1 ... In of the sheets.
    void produtosDaPlanilha(int produtos)
    {
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                            "VALUES (100000 + :I, 'I' || :I, 'Item', 'A', 'UN'); I = I + 1; END END")
                 .arg(produtos));
    }

    // The count as a fresh one: open, of location 1, ABC counted 5.
    void contagemAberta()
    {
        exec(QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS"));
        exec(QStringLiteral("DELETE FROM DWQ_INVENTARIO"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (%1, '1', '03/10/2026', 1, 'A')")
                 .arg(kInventario));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, TX_UNIDADE, NR_CONTAGEM) "
                            "VALUES (%1, %2, %3, 'UN', 5)")
                 .arg(kLinha).arg(kInventario).arg(kProduto));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("PLIMO_TESTE_SERVIDOR")) {
            const QString sem = testsupport::FirebirdServer::unavailable();
            TESTSUPPORT_REQUIRE(sem);
            m_servidor = std::make_unique<testsupport::FirebirdServer>();
            QVERIFY2(m_servidor->start(), qPrintable(m_servidor->error()));
        }
    }

    void init()
    {
        os::Clock::setNow([] { return hoje; });
        m_instalacao = std::make_unique<testsupport::Installation>();
        if (m_servidor) {
            os::IniFile ini(m_instalacao->ini());
            ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), m_servidor->address(m_instalacao->database.path()));
            ini.writeString(QStringLiteral("Dados"), QStringLiteral("Senha"), m_servidor->password());
        }
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_programa = std::make_unique<Programa>(m_instalacao->folder.path());
        testsupport::addUser(kUsuario, QStringLiteral("ANA"), QStringLiteral("senha"));
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
                            "VL_VENDA_A) VALUES (%1, 'ABC', 'Parafuso', 'A', 'UN', 2.5)")
                 .arg(kProduto));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                            "VALUES (%1, 'P11', 'Porca', 'A', 'CX')")
                 .arg(kOutroProduto));
        contagemAberta();
        dtmDarvo->tblProdutos->close();
    }

    void cleanup()
    {
        m_dialogs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_programa.reset();
        m_instalacao.reset();
        os::Clock::reset();
    }

    void cleanupTestCase() { m_servidor.reset(); }

    // The other workstation processed, cancelled or deleted the count while this one had it
    // on screen (in Modificar already for the commands of an edit): this one's command is
    // refused with what happened, and the count stays as the other left it.
    void telaAntiga_data()
    {
        QTest::addColumn<QString>("outra");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("mensagem");
        const QString comandos[] = {QStringLiteral("Modificar"), QStringLiteral("Processar"), QStringLiteral("Cancelar"),
                                    QStringLiteral("Conciliar"), QStringLiteral("Registrar"), QStringLiteral("Importar"),
                                    QStringLiteral("Ler"), QStringLiteral("Confirmar"), QStringLiteral("ApagarLinha"),
                                    QStringLiteral("Apagar")};
        for (const QString &c : comandos) {
            // Deleting and the current balances are for counts of every state.
            if (c != QLatin1String("Apagar") && c != QLatin1String("Registrar"))
                QTest::addRow("processado / %s", qPrintable(c)) << "processar" << c << processado;
            // A sheet still goes into a cancelled count: it counts in no balance.
            if (c == QLatin1String("Processar") || c == QLatin1String("Ler") || c == QLatin1String("ApagarLinha"))
                QTest::addRow("cancelado / %s", qPrintable(c)) << "cancelar" << c << cancelado;
            QTest::addRow("apagado / %s", qPrintable(c)) << "apagar" << c << apagado;
        }
    }

    void telaAntiga()
    {
        QFETCH(QString, outra);
        QFETCH(QString, comando);
        QFETCH(QString, mensagem);
        const auto form = abrirContagem();
        const bool emEdicao =
            comando == QLatin1String("Ler") || comando == QLatin1String("Confirmar") || comando == QLatin1String("ApagarLinha");
        if (emEdicao) {
            QVERIFY(form->navPrincipal->click(Nav::Edit));
            form->TabSheet1Enter();
        }
        const QList<QStringList> caixas = outrasEstacoes({{outra}});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(caixas.value(0), QStringList());
        const QString depois = situacao();

        if (comando == QLatin1String("Processar") || comando == QLatin1String("Cancelar") || comando == QLatin1String("Apagar"))
            m_dialogs->answer(Dlg::Yes);
        if (comando == QLatin1String("Modificar"))
            form->navPrincipal->click(Nav::Edit);
        else if (comando == QLatin1String("Processar"))
            ui::guarded([&] { form->ProcessarInventario1Click(); });
        else if (comando == QLatin1String("Cancelar"))
            ui::guarded([&] { form->CancelarInventario1Click(); });
        else if (comando == QLatin1String("Conciliar"))
            ui::guarded([&] { form->ConciliarInventario1Click(); });
        else if (comando == QLatin1String("Registrar"))
            ui::guarded([&] { form->RegistrarEstoqueAtual1Click(); });
        else if (comando == QLatin1String("Importar"))
            ui::guarded([&] { form->importarLinhas({{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")},
                                                    {QStringLiteral("ABC"), 20.0}, {QStringLiteral("P11"), 3.0}}); });
        else if (comando == QLatin1String("Ler")) {
            ler(*form, QStringLiteral("ABC"), QStringLiteral("20"));
            ler(*form, QStringLiteral("P11"), QStringLiteral("3"));
            form->navPrincipal->click(Nav::Post);
        } else if (comando == QLatin1String("Confirmar")) {
            (*dtmDarvo->tblInventario)[QStringLiteral("ID_ESTOQUE")].setAsInteger(2);
            form->navPrincipal->click(Nav::Post);
        } else if (comando == QLatin1String("ApagarLinha")) {
            QVERIFY(dtmDarvo->tblInventarioProdutos->locate(QStringLiteral("ID_PRODUTO"), kProduto));
            form->navProdutos->click(Nav::Delete);
        } else if (comando == QLatin1String("Apagar"))
            ui::guarded([&] { form->btnApagarClick(); });

        QVERIFY2(m_dialogs->texts().contains(mensagem), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
        // Nothing of this workstation reached the count.
        QCOMPARE(situacao(), depois);
        if (outra != QLatin1String("apagar")) {
            QCOMPARE(contado(kProduto), 5.0);
            QCOMPARE(contado(kOutroProduto), 0.0);
            QCOMPARE(scalar(QStringLiteral("SELECT ID_ESTOQUE FROM DWQ_INVENTARIO")).toInt(), 1);
            QVERIFY(scalar(QStringLiteral("SELECT NR_ESTOQUE FROM DWQ_INVENTARIO_PRODUTOS")).isNull());
        } else {
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), 0);
        }
        // The screen shows what the database holds, and is no longer being edited.
        QVERIFY(!dtmDarvo->tblInventario->editing());
        if (outra == QLatin1String("apagar"))
            QVERIFY(!dtmDarvo->tblInventario->locate(QStringLiteral("ID_INVENTARIO"), kInventario));
        else
            QCOMPARE((*dtmDarvo->tblInventario)[QStringLiteral("TP_SITUACAO")].asString(), depois);
    }

    // This workstation, in Modificar since before, writes over what the other changed
    // meanwhile: a count typed over the line the other's reading added to, a date typed on
    // the header the other moved to another location. Nothing is written; it is told, and
    // sees what the database holds.
    void escritaSobreOutra_data()
    {
        QTest::addColumn<QStringList>("outra");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("contagem da linha") << QStringList{QStringLiteral("ler"), QStringLiteral("ABC"), QStringLiteral("4")}
                                           << "NR_CONTAGEM" << QVariant(6.0);
        QTest::newRow("data do cabeçalho") << QStringList{QStringLiteral("mudar-estoque")} << "DT_INVENTARIO"
                                           << QVariant(QDateTime(QDate(2026, 3, 11), QTime(0, 0), Qt::UTC));
    }

    void escritaSobreOutra()
    {
        QFETCH(QStringList, outra);
        QFETCH(QString, campo);
        QFETCH(QVariant, valor);
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        outrasEstacoes({outra});
        if (QTest::currentTestFailed())
            return;
        const bool linha = campo == QLatin1String("NR_CONTAGEM");
        ds::Query &dados = linha ? *dtmDarvo->tblInventarioProdutos : *dtmDarvo->tblInventario;
        if (linha)
            dados.edit();
        dados[campo].setValue(valor);
        // As a click does: the handler's failure is shown.
        ui::guarded([&] { (linha ? form->navProdutos : form->navPrincipal)->click(Nav::Post); });
        QCOMPARE(m_dialogs->texts(), QStringList{alterado});
        QCOMPARE(contado(kProduto), linha ? 9.0 : 5.0);
        QCOMPARE(scalar(QStringLiteral("SELECT ID_ESTOQUE FROM DWQ_INVENTARIO")).toInt(), linha ? 1 : 2);
        QCOMPARE(scalar(QStringLiteral("SELECT EXTRACT(DAY FROM DT_INVENTARIO) FROM DWQ_INVENTARIO")).toInt(), 10);
        QVERIFY(!dados.editing());
        if (linha)
            QCOMPARE(dados[QStringLiteral("NR_CONTAGEM")].asFloat(), 9.0);
        else
            QCOMPARE(dados[QStringLiteral("ID_ESTOQUE")].asInteger(), 2);
    }

    // Both workstations read a product the count has no line of: the other saves its line
    // first, and this one's reading, still on screen in a new line, is added to that line
    // when saved. The product has one line with both quantities.
    void leituraNovaDeOutra()
    {
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("P11"), QStringLiteral("3"));
        QCOMPARE(outrasEstacoes({{QStringLiteral("ler"), QStringLiteral("P11"), QStringLiteral("4")}}).value(0), QStringList());
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = %1").arg(kOutroProduto))
                     .toInt(),
                 1);
        QCOMPARE(contado(kOutroProduto), 7.0);
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        QVERIFY(!linhas.editing());
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), kOutroProduto));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 7.0);
        // The next reading of the product goes to that line too.
        ler(*form, QStringLiteral("P11"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(contado(kOutroProduto), 8.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), 2);
    }

    // A product another workstation deleted just before it is read here: told; the reading
    // is not taken, and the next reading and Confirmar go on as usual.
    void produtoApagadoAntesDaLeitura()
    {
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        exec(QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(kOutroProduto));
        ler(*form, QStringLiteral("P11"), QStringLiteral("3"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QString::fromUtf8("O produto \"P11\" não existe mais: foi apagado em outra estação de trabalho.")});
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts().size(), 1);
        QCOMPARE(contado(kProduto), 7.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), 1);
    }

    // Deleted between the reading and its save: the unsaved line is dropped with a word, and
    // blocks neither the next reading nor Confirmar.
    void produtoApagadoAntesDeGravar()
    {
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("P11"), QStringLiteral("3"));
        exec(QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(kOutroProduto));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QCOMPARE(m_dialogs->texts().size(), 1);
        QVERIFY2(m_dialogs->texts().value(0).startsWith(QString::fromUtf8("O produto \"P11\" não existe mais")),
                 qPrintable(m_dialogs->texts().value(0)));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts().size(), 1);
        QCOMPARE(contado(kProduto), 7.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), 1);
    }

    // Racing: both programs delete the count, or one processes, cancels or deletes it while
    // the other reads into it and confirms, or imports a sheet into it. Neither program ends;
    // the count is deleted once; a reading or an import either went in before the other's
    // command, or was refused and left nothing.
    void corrida_data()
    {
        QTest::addColumn<QStringList>("primeira");
        QTest::addColumn<QStringList>("segunda");
        QTest::newRow("apagar / apagar") << QStringList{QStringLiteral("apagar")} << QStringList{QStringLiteral("apagar")};
        QTest::newRow("processar / ler") << QStringList{QStringLiteral("processar")}
                                         << QStringList{QStringLiteral("ler"), QStringLiteral("ABC"), QStringLiteral("4")};
        QTest::newRow("cancelar / ler") << QStringList{QStringLiteral("cancelar")}
                                        << QStringList{QStringLiteral("ler"), QStringLiteral("ABC"), QStringLiteral("4")};
        QTest::newRow("apagar / ler") << QStringList{QStringLiteral("apagar")}
                                      << QStringList{QStringLiteral("ler"), QStringLiteral("ABC"), QStringLiteral("4")};
        QTest::newRow("processar / cancelar") << QStringList{QStringLiteral("processar")} << QStringList{QStringLiteral("cancelar")};
        QTest::newRow("processar / digitar") << QStringList{QStringLiteral("processar")}
                                             << QStringList{QStringLiteral("digitar"), QStringLiteral("ABC"), QStringLiteral("8")};
        QTest::newRow("cancelar / digitar") << QStringList{QStringLiteral("cancelar")}
                                            << QStringList{QStringLiteral("digitar"), QStringLiteral("ABC"), QStringLiteral("8")};
        QTest::newRow("processar / importar") << QStringList{QStringLiteral("processar")}
                                              << QStringList{QStringLiteral("importar"), QString::number(kProdutosNaCorrida)};
        QTest::newRow("apagar / importar") << QStringList{QStringLiteral("apagar")}
                                           << QStringList{QStringLiteral("importar"), QString::number(kProdutosNaCorrida)};
    }

    void corrida()
    {
        QFETCH(QStringList, primeira);
        QFETCH(QStringList, segunda);
        const QString acao = segunda.value(0);
        if (acao == QLatin1String("importar"))
            produtosDaPlanilha(kProdutosNaCorrida);
        // The order in which the count's state and its counted quantities changed, as the
        // database took them.
        exec(QStringLiteral("CREATE GENERATOR G_ORDEM"));
        exec(QStringLiteral("CREATE TABLE T_ORDEM (N INTEGER, O VARCHAR(10))"));
        exec(QStringLiteral("CREATE TRIGGER T_ORDEM_SITUACAO FOR DWQ_INVENTARIO AFTER UPDATE AS BEGIN "
                            "IF (NEW.TP_SITUACAO <> OLD.TP_SITUACAO) THEN "
                            "INSERT INTO T_ORDEM (N, O) VALUES (GEN_ID(G_ORDEM, 1), 'situacao'); END"));
        exec(QStringLiteral("CREATE TRIGGER T_ORDEM_LINHA FOR DWQ_INVENTARIO_PRODUTOS AFTER INSERT OR UPDATE AS BEGIN "
                            "IF (INSERTING OR NEW.NR_CONTAGEM IS DISTINCT FROM OLD.NR_CONTAGEM) THEN "
                            "INSERT INTO T_ORDEM (N, O) VALUES (GEN_ID(G_ORDEM, 1), 'linha'); END"));
        for (int rodada = 1; rodada <= rodadas(); ++rodada) {
            contagemAberta();
            exec(QStringLiteral("DELETE FROM T_ORDEM"));
            // Against an import, the command comes at another moment of it in each round.
            QStringList comando = primeira;
            if (acao == QLatin1String("importar"))
                comando << QString::number((rodada - 1) % 8 * 200);
            // A count typed by hand comes at once, or once the other's command is surely done.
            QStringList outra = segunda;
            if (acao == QLatin1String("digitar"))
                outra << QString::number((rodada - 1) % 3 * 300);
            const QList<QStringList> caixas = outrasEstacoes({comando, outra});
            if (QTest::currentTestFailed())
                return;
            const QString onde = QStringLiteral("rodada %1: ").arg(rodada) + caixas.value(0).join(u'|') + QStringLiteral(" / ")
                                 + caixas.value(1).join(u'|');
            // No quantity changed once the count was processed or cancelled.
            QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM T_ORDEM L WHERE L.O = 'linha' AND EXISTS "
                                           "(SELECT 1 FROM T_ORDEM S WHERE S.O = 'situacao' AND S.N < L.N)"))
                             .toInt()
                         == 0,
                     qPrintable(onde));
            if (primeira.value(0) == QLatin1String("apagar")) {
                QVERIFY2(situacao().isEmpty(), qPrintable(onde));
                QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt() == 0, qPrintable(onde));
                QVERIFY2(caixas.value(0).isEmpty() || caixas.value(0) == QStringList{apagado}, qPrintable(onde));
            } else if (acao == QLatin1String("cancelar")) {
                // One of the two changed the state, the other was told.
                QVERIFY2(caixas.value(0).size() + caixas.value(1).size() == 1, qPrintable(onde));
                QVERIFY2(situacao() == (caixas.value(0).isEmpty() ? QStringLiteral("P") : QStringLiteral("X")), qPrintable(onde));
            } else {
                QVERIFY2(situacao() == (primeira.value(0) == QLatin1String("processar") ? QStringLiteral("P") : QStringLiteral("X")),
                         qPrintable(onde));
            }
            if (acao == QLatin1String("importar")) {
                const QStringList importacao = caixas.value(1);
                const bool recusada = !importacao.isEmpty();
                QVERIFY2(!recusada || importacao == QStringList{ocupado}
                             || importacao == QStringList{primeira.value(0) == QLatin1String("processar") ? processado : apagado},
                         qPrintable(onde));
                if (primeira.value(0) == QLatin1String("processar")) {
                    QVERIFY2(caixas.value(0).isEmpty(), qPrintable(onde));
                    QVERIFY2(contado(kProduto) == (recusada ? 5.0 : 6.0), qPrintable(onde));
                    QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt()
                                 == (recusada ? 1 : kProdutosNaCorrida + 1),
                             qPrintable(onde));
                }
                qInfo("%s", qPrintable(onde));
            }
            if (acao == QLatin1String("digitar")) {
                // Written before the other's command, or refused and left out.
                const bool recusada = !caixas.value(1).isEmpty();
                QVERIFY2(contado(kProduto) == (recusada ? 5.0 : 8.0), qPrintable(onde));
                // Refused as the line is put in edit, or as it is saved.
                const QString recusa = primeira.value(0) == QLatin1String("processar") ? processado : cancelado;
                if (recusada)
                    QVERIFY2(caixas.value(1) == QStringList{recusa} || caixas.value(1) == QStringList{recusa + descartada}, qPrintable(onde));
            }
            if (acao == QLatin1String("ler") && primeira.value(0) != QLatin1String("apagar")) {
                // In before the other's command, or refused and left out.
                const bool recusada = !caixas.value(1).isEmpty();
                QVERIFY2(contado(kProduto) == (recusada ? 5.0 : 9.0), qPrintable(onde));
                // Refused as the reading is taken, or as it is saved from the line it waited in.
                const QString recusa = primeira.value(0) == QLatin1String("processar") ? processado : cancelado;
                if (recusada)
                    QVERIFY2(caixas.value(1) == QStringList{recusa} || caixas.value(1) == QStringList{recusa + descartada}, qPrintable(onde));
            }
        }
    }

    // The other workstation moved the count to another location while this one had it on
    // screen: the current balances and the reconciliation, taken for the location and date
    // on screen, are refused with what happened; nothing is written, and the screen shows the
    // count as the database holds it.
    void estoqueMudadoEmOutra_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("Registrar Estoque Atual") << "Registrar";
        QTest::newRow("Conciliar") << "Conciliar";
    }

    void estoqueMudadoEmOutra()
    {
        QFETCH(QString, comando);
        const auto form = abrirContagem();
        QCOMPARE(outrasEstacoes({{QStringLiteral("mudar-estoque")}}).value(0), QStringList());
        if (QTest::currentTestFailed())
            return;
        if (comando == QLatin1String("Registrar"))
            ui::guarded([&] { form->RegistrarEstoqueAtual1Click(); });
        else
            ui::guarded([&] { form->ConciliarInventario1Click(); });
        QCOMPARE(m_dialogs->texts(), QStringList{estoqueMudado});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), 1);
        QVERIFY(scalar(QStringLiteral("SELECT NR_ESTOQUE FROM DWQ_INVENTARIO_PRODUTOS")).isNull());
        QVERIFY(scalar(QStringLiteral("SELECT NR_DIFERENCA FROM DWQ_INVENTARIO_PRODUTOS")).isNull());
        QCOMPARE((*dtmDarvo->tblInventario)[QStringLiteral("ID_ESTOQUE")].asInteger(), 2);
    }

    // A reading waits on screen in its line until the line is saved; meanwhile the other
    // workstation gives the line a lot or a note. Saved, the reading adds to the count and
    // the other's lot or note stays. Where this workstation changed the same column too,
    // nothing is written and it is told.
    void loteOuNotaDeOutra_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<bool>("tambemAqui");
        QTest::newRow("lote") << "CD_LOTE" << false;
        QTest::newRow("nota") << "TX_OBSERVACAO" << false;
        QTest::newRow("lote mudado aqui também") << "CD_LOTE" << true;
        QTest::newRow("nota mudada aqui também") << "TX_OBSERVACAO" << true;
    }

    void loteOuNotaDeOutra()
    {
        QFETCH(QString, coluna);
        QFETCH(bool, tambemAqui);
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        QCOMPARE(linhas.state(), ds::DataSetState::Edit);
        QCOMPARE(linhas[QStringLiteral("ID_ITEM")].asInteger(), kLinha);
        if (tambemAqui)
            linhas[coluna].setAsString(QStringLiteral("AQUI"));
        exec(QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET %1 = 'OUTRA' WHERE ID_ITEM = %2").arg(coluna).arg(kLinha));
        ui::guarded([&] { form->navProdutos->click(Nav::Post); });
        QCOMPARE(m_dialogs->texts(), tambemAqui ? QStringList{alterado} : QStringList());
        QCOMPARE(contado(kProduto), tambemAqui ? 5.0 : 7.0);
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM DWQ_INVENTARIO_PRODUTOS").arg(coluna)).toString(), QStringLiteral("OUTRA"));
        QVERIFY(!linhas.editing());
        QCOMPARE(linhas[coluna].asString(), QStringLiteral("OUTRA"));
    }

    // A reading taken back (the line's edit cancelled), then the line's count typed by hand
    // while the other workstation counts the product: what is typed is no reading and adds
    // nothing; it would write over the other's count, so it is refused, the other's count
    // kept.
    void leituraDesfeitaEContagemDigitada()
    {
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        QCOMPARE(linhas.state(), ds::DataSetState::Edit);
        QVERIFY(form->navProdutos->click(Nav::Cancel));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 5.0);
        QCOMPARE(outrasEstacoes({{QStringLiteral("ler"), QStringLiteral("ABC"), QStringLiteral("4")}}).value(0), QStringList());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(contado(kProduto), 9.0);
        QVERIFY(linhas.locate(QStringLiteral("ID_ITEM"), kLinha));
        linhas.edit();
        linhas[QStringLiteral("NR_CONTAGEM")].setAsFloat(6.0);
        ui::guarded([&] { form->navProdutos->click(Nav::Post); });
        QCOMPARE(m_dialogs->texts(), QStringList{alterado});
        QCOMPARE(contado(kProduto), 9.0);
    }

    // Two programs import into one count at once: the second one's lines are written after
    // all of the first one's, never among them (their totals alone would not tell).
    void importacoesUmaAposAOutra()
    {
        constexpr int produtos = 1000;
        produtosDaPlanilha(produtos);
        // The order in which each program wrote the count's lines, as the database took them.
        exec(QStringLiteral("CREATE GENERATOR G_ORDEM"));
        exec(QStringLiteral("CREATE TABLE T_ORDEM (N INTEGER, C INTEGER)"));
        exec(QStringLiteral("CREATE TRIGGER T_ORDEM_LINHA FOR DWQ_INVENTARIO_PRODUTOS AFTER INSERT OR UPDATE AS BEGIN "
                            "INSERT INTO T_ORDEM (N, C) VALUES (GEN_ID(G_ORDEM, 1), CURRENT_CONNECTION); END"));
        for (int rodada = 1; rodada <= rodadas(); ++rodada) {
            contagemAberta();
            exec(QStringLiteral("DELETE FROM T_ORDEM"));
            const QList<QStringList> caixas =
                outrasEstacoes({{QStringLiteral("importar"), QString::number(produtos)},
                                {QStringLiteral("importar-ao-contrario"), QString::number(produtos)}});
            if (QTest::currentTestFailed())
                return;
            QList<int> conexoes;
            db::Statement ordem(*dtmSistema->IBODatabase);
            ordem.prepare(QStringLiteral("SELECT C FROM T_ORDEM ORDER BY N"));
            ordem.execute();
            while (ordem.fetch())
                conexoes << ordem.value(0).toInt();
            int trocas = 0;
            for (qsizetype i = 1; i < conexoes.size(); ++i)
                trocas += conexoes[i] != conexoes[i - 1] ? 1 : 0;
            const QString onde = QStringLiteral("rodada %1: %2 linhas escritas, %3 trocas de programa; ")
                                     .arg(rodada)
                                     .arg(conexoes.size())
                                     .arg(trocas)
                                 + caixas.value(0).join(u'|') + QStringLiteral(" / ") + caixas.value(1).join(u'|');
            for (const QStringList &c : caixas)
                QVERIFY2(c.isEmpty() || c == QStringList{ocupado}, qPrintable(onde));
            QVERIFY2(trocas <= 1, qPrintable(onde));
            qInfo("%s", qPrintable(onde));
        }
    }

    // Two programs import the same products into one count at once, in opposite orders:
    // each is done in seconds, the second having waited for the first or been told to try
    // again, and every quantity is in once per import that went through.
    void importacoesAoMesmoTempo()
    {
        const int produtos = qEnvironmentVariableIntValue("PLIMO_IMPORTACOES") > 0 ? qEnvironmentVariableIntValue("PLIMO_IMPORTACOES") : 3000;
        produtosDaPlanilha(produtos);
        for (int rodada = 1; rodada <= rodadas(); ++rodada) {
            contagemAberta();
            QElapsedTimer relogio;
            relogio.start();
            const QList<QStringList> caixas =
                outrasEstacoes({{QStringLiteral("importar"), QString::number(produtos)},
                                {QStringLiteral("importar-ao-contrario"), QString::number(produtos)}});
            if (QTest::currentTestFailed())
                return;
            const qint64 levou = relogio.elapsed();
            const QString onde = QStringLiteral("rodada %1 (%2 ms): ").arg(rodada).arg(levou) + caixas.value(0).join(u'|')
                                 + QStringLiteral(" / ") + caixas.value(1).join(u'|');
            int feitas = 0;
            for (const QStringList &c : caixas) {
                QVERIFY2(c.isEmpty() || c == QStringList{ocupado}, qPrintable(onde));
                feitas += c.isEmpty() ? 1 : 0;
            }
            QVERIFY2(feitas >= 1, qPrintable(onde));
            // A hang detector only (a round takes 6 to 10 s on a busy machine): that the
            // second waited for the first is shown by the order of writes above.
            QVERIFY2(levou < 60000, qPrintable(onde));
            QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO > 100000")).toInt()
                         == produtos,
                     qPrintable(onde));
            QVERIFY2(scalar(QStringLiteral("SELECT SUM(NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO > 100000")).toInt()
                         == produtos * feitas,
                     qPrintable(onde));
            QVERIFY2(contado(kProduto) == 5.0 + feitas, qPrintable(onde));
            qInfo("%s", qPrintable(onde));
        }
    }

    // A scanner keeps reading here while another program imports a large sheet into the
    // same count, the scanner's product among its rows, and so are the products it reads
    // in turn that the count has no line of yet. The readings go into the count while the
    // import writes its lines, not only before or after it; every quantity is in, and a
    // product has one line whoever made it first.
    void leituraDuranteImportacao()
    {
        const int produtos = qEnvironmentVariableIntValue("PLIMO_IMPORTACAO") > 0 ? qEnvironmentVariableIntValue("PLIMO_IMPORTACAO")
                                                                                   : 5000;
        produtosDaPlanilha(produtos);
        // The order in which each program wrote the count's lines, as the database took them.
        exec(QStringLiteral("CREATE GENERATOR G_ORDEM"));
        exec(QStringLiteral("CREATE TABLE T_ORDEM (N INTEGER, C INTEGER)"));
        exec(QStringLiteral("CREATE TRIGGER T_ORDEM_LINHA FOR DWQ_INVENTARIO_PRODUTOS AFTER INSERT OR UPDATE AS BEGIN "
                            "INSERT INTO T_ORDEM (N, C) VALUES (GEN_ID(G_ORDEM, 1), CURRENT_CONNECTION); END"));
        const int estaConexao = scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
        const auto form = abrirContagem();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        form->TabSheet1Enter();
        testsupport::Workers importacao(120000);
        importacao.start({QString::fromLatin1(kEstacao), m_instalacao->folder.path(), QStringLiteral("importar"),
                          QString::number(produtos)});
        const QString pronta = importacao.waitUntilReady();
        QVERIFY2(pronta.isEmpty(), qPrintable(pronta));
        importacao.go();
        int leiturasDoProduto = 0, novas = 0;
        qint64 maisLonga = 0;
        QElapsedTimer relogio, total;
        total.start();
        QProcess &outra = importacao.process(0);
        while (outra.state() != QProcess::NotRunning) {
            QVERIFY2(total.elapsed() < 120000, "the import did not end");
            relogio.restart();
            const bool nova = (leiturasDoProduto + novas) % 2 == 1 && novas < produtos;
            ler(*form, nova ? QStringLiteral("I%1").arg(++novas) : QStringLiteral("ABC"), QStringLiteral("1"));
            leiturasDoProduto += nova ? 0 : 1;
            QVERIFY(form->navProdutos->click(Nav::Post));
            maisLonga = std::max(maisLonga, relogio.elapsed());
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        QVERIFY2(outra.exitStatus() == QProcess::NormalExit && outra.exitCode() == 0, outra.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(outra.readAllStandardOutput()).trimmed(), QStringLiteral("fim"));
        const int entremeio = scalar(QStringLiteral("SELECT COUNT(*) FROM T_ORDEM L WHERE L.C = %1 "
                                                    "AND L.N > (SELECT MIN(N) FROM T_ORDEM WHERE C <> %1) "
                                                    "AND L.N < (SELECT MAX(N) FROM T_ORDEM WHERE C <> %1)")
                                         .arg(estaConexao))
                                  .toInt();
        qInfo("%d leituras (%d de produtos novos), %d entre as linhas da importação, a mais longa em %lld ms",
              leiturasDoProduto + novas, novas, entremeio, maisLonga);
        QCOMPARE(m_dialogs->texts(), QStringList());
        QVERIFY2(entremeio > 0, "every reading waited for the whole import");
        // No reading waited out a lock (five seconds before giving up); a few hundred ms is
        // its time on a busy machine.
        QVERIFY2(maisLonga < 4000, qPrintable(QString::number(maisLonga)));
        QCOMPARE(contado(kProduto), 5.0 + leiturasDoProduto + 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS")).toInt(), produtos + 1);
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO > 100000")).toInt(),
                 produtos + novas);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO BETWEEN 100001 AND %1 "
                                       "AND NR_CONTAGEM = 2")
                            .arg(100000 + novas))
                     .toInt(),
                 novas);
    }
};

int main(int argc, char **argv)
{
    if (const auto argumentos = testsupport::workerArguments(QString::fromLatin1(kEstacao), argc, argv)) {
        testsupport::TestApplication app(argc, argv);
        return estacao(*argumentos, argc, argv);
    }
    return testsupport::runFormTest<TestInventariosEstacoes>(argc, argv);
}

#include "tst_inventarios_estacoes.moc"
