// Two workstations on one movement document, each a program of its own (this test binary run
// again) on the document's form, driven through the form's own handlers: what one of them
// wrote since the other's screen read the document is never undone, the second is told what
// happened, and neither program ends. On the local database file, and through a server of the
// test's own with PLIMO_TESTE_SERVIDOR set. The commands given at the same instant run a few
// rounds; PLIMO_RODADAS asks for more.
#include "core/Abort.h"
#include "data/DataModule.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovSaidas.h"
#include "inventory/umovTransferencias.h"
#include "os/IniFile.h"
#include "support/Environment.h"
#include "support/FirebirdServer.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "support/Workers.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <utility>
#include <memory>

using testsupport::FirebirdServer;
using Nav = ui::DbNavigator;

namespace {

const char kEstacao[] = "estacao";
constexpr int kEsperaMs = 60000;

// ---------------------------------------------------------------- the workstation program

void dizer(const QString &linha)
{
    std::fputs((linha + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Waits until the file is there (a minute at most).
void esperarPor(const QString &arquivo)
{
    testsupport::waitForFile(arquivo, kEsperaMs);
}

// The form of a kind of document; closed as a window is.
TmovDocumento *formulario(const QString &tipo)
{
    if (tipo == QLatin1String("entrada"))
        return TmstMaster::Criar<TmovEntradas>();
    if (tipo == QLatin1String("saida"))
        return TmstMaster::Criar<TmovSaidas>();
    return TmstMaster::Criar<TmovTransferencias>();
}

// One workstation on the form of a kind of document ("entrada", "saida", "transferencia"),
// running the program from `pasta`. It takes one command a line: "mostrar ID" (the document
// read again and made current), "ver COLUNA" (its value on screen), "estado" ("edicao" or
// "consulta"), "modificar", "confirmar", "apagar", "cancelar", "imprimir" (the toolbar),
// "relatorio" (the menu's report), "recibo" (the 40-column receipt), "entrada DD/MM/AAAA" (the
// receipt date), "ler CODIGO QUANTIDADE" (a bar code read into the document), "linhas" (how many
// lines the screen shows), "sair"; "vai ARQUIVO" before a command waits until that file is there to
// answer the command's question (to begin, when it asks none). Each is answered "ok" when it
// ran to its end, else "recusado", followed by the boxes it showed.
int estacao(const QStringList &argumentos, int argc, char **argv)
{
    // Its boxes' texts go to the standard error, read by the test should one be its last word.
    testsupport::StationDialogs dialogos(stderr);
    const QString pasta = argumentos.value(1);
    const testsupport::DataModules modulos(TdtmSistema::Environment{pasta, {}, pasta + QStringLiteral("/impressora.ini")});
    modulos.sistema().IdUsuario = 1;
    // Nothing is printed: the marks are what counts.
    TmovDocumento::impressao() = {[](inventory::Movimento, QWidget *) {}, [](inventory::Movimento) {}};
    TmovDocumento *const form = formulario(argumentos.value(0));
    const std::unique_ptr<QWidget> janela(form);
    form->show();
    ds::Query &cabecalho = *form->config().cabecalho;
    if (!testsupport::waitForGo(argc, argv))
        return 5;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        QStringList comando = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
        dialogos.texts.clear();
        if (comando.value(0) == QLatin1String("vai")) {
            // A command that asks first goes at the answer, any other at once.
            const QString sinal = comando.value(1);
            comando = comando.mid(2);
            const bool pergunta = comando.value(0) == QLatin1String("apagar") || comando.value(0) == QLatin1String("entrada")
                                  || (comando.value(0) == QLatin1String("cancelar") && !form->config().cancelarPergunta.isEmpty());
            if (pergunta)
                dialogos.signal = sinal;
            else
                esperarPor(sinal);
        }
        const QString nome = comando.value(0);
        bool ok = false;
        if (nome == QLatin1String("sair"))
            return 0;
        if (nome == QLatin1String("ver")) {
            const ds::Field &campo = cabecalho[comando.value(1)];
            dizer(campo.isNull() ? QStringLiteral("vazio")
                  : campo.value().typeId() == QMetaType::QDateTime
                      ? campo.asDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                      : campo.asString());
            continue;
        }
        if (nome == QLatin1String("linhas")) {
            dizer(QString::number(form->config().linhas->recordCount()));
            continue;
        }
        if (nome == QLatin1String("estado")) {
            dizer(cabecalho.editing() ? QStringLiteral("edicao") : QStringLiteral("consulta"));
            continue;
        }
        if (nome == QLatin1String("mostrar"))
            ok = ui::guarded([&] {
                cabecalho.refresh();
                if (!cabecalho.locate(form->config().campoId, comando.value(1).toInt()))
                    core::abort();
            });
        else if (nome == QLatin1String("modificar"))
            ok = form->navPrincipal->click(Nav::Edit);
        else if (nome == QLatin1String("confirmar"))
            ok = form->navPrincipal->click(Nav::Post);
        else if (nome == QLatin1String("apagar"))
            ok = form->navPrincipal->click(Nav::Delete);
        else if (nome == QLatin1String("cancelar"))
            ok = ui::guarded([&] { form->Cancelada1Click(); });
        else if (nome == QLatin1String("imprimir"))
            ok = ui::guarded([&] { form->btnImprimirClick(); });
        else if (nome == QLatin1String("relatorio"))
            ok = ui::guarded([&] { form->btnImpNotaSaidaClick(); });
        else if (nome == QLatin1String("ler"))
            ok = ui::guarded([&] {
                form->edtLeituraCodigo->setText(comando.value(1));
                form->edtLeituraQuantidade->setText(comando.value(2));
                form->edtLeituraQuantidadeExit();
            });
        else if (nome == QLatin1String("recibo"))
            ok = ui::guarded([&] { form->N40Colunas1Click(); });
        else if (nome == QLatin1String("entrada")) {
            dialogos.answer = comando.value(1);
            auto *transferencias = qobject_cast<TmovTransferencias *>(form);
            ok = transferencias && ui::guarded([&] { transferencias->DatadeEntrada1Click(); });
        }
        dialogos.signal.clear();  // a command refused before its question
        QCoreApplication::processEvents();
        dizer((ok ? QStringLiteral("ok") : QStringLiteral("recusado"))
              + (dialogos.texts.isEmpty() ? QString() : QStringLiteral(": ") + dialogos.texts.join(QStringLiteral(" / "))));
    }
    return 6;
}

// ---------------------------------------------------------------- the test's side

// What each kind of document is called in the database and on its screen.
struct Tipo {
    QString cabecalho;  // header table
    QString linhas;     // lines table
    QString id;         // key column
    QString numero;     // number column
    QString data;       // date column
    QString nome;       // "SAÍDA DE PRODUTOS"
    QString estoques;   // the header's location columns and values
};

Tipo tipo(const QString &qual)
{
    if (qual == QLatin1String("entrada"))
        return {QStringLiteral("DWQ_ENTRADAS"), QStringLiteral("DWQ_ENTRADAS_PRODUTOS"), QStringLiteral("ID_ENTRADA"),
                QStringLiteral("CD_ENTRADA"), QStringLiteral("DT_ENTRADA"), QStringLiteral("ENTRADA DE PRODUTOS"),
                QStringLiteral("ID_ESTOQUE|1")};
    if (qual == QLatin1String("saida"))
        return {QStringLiteral("DWQ_SAIDAS"), QStringLiteral("DWQ_SAIDAS_PRODUTOS"), QStringLiteral("ID_SAIDA"),
                QStringLiteral("CD_SAIDA"), QStringLiteral("DT_SAIDA"), QStringLiteral("SAÍDA DE PRODUTOS"),
                QStringLiteral("ID_ESTOQUE|1")};
    return {QStringLiteral("DWQ_TRANSFERENCIAS"), QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS"),
            QStringLiteral("ID_TRANSFERENCIA"), QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("DT_TRANSFERENCIA"),
            QStringLiteral("TRANSFERÊNCIA DE PRODUTOS"), QStringLiteral("ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA|1, 2")};
}

QString apagadaLa(const Tipo &t)
{
    return QStringLiteral("Esta %1 não existe mais: foi apagada em outra estação de trabalho.").arg(t.nome);
}

QString canceladaLa(const Tipo &t)
{
    return QStringLiteral("Esta %1 foi CANCELADA em outra estação de trabalho.").arg(t.nome);
}

const QString dataLancadaLa =
    QStringLiteral("A DATA DE ENTRADA desta TRANSFERÊNCIA DE PRODUTOS já foi lançada em outra estação de trabalho.");

int rodadas()
{
    const int pedidas = qEnvironmentVariableIntValue("PLIMO_RODADAS");
    return pedidas > 0 ? pedidas : 3;
}

} // namespace

class TestDocumentosEstacoes : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestDatabase> m_banco;
    std::unique_ptr<FirebirdServer> m_servidor;
    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<db::Connection> m_conexao;
    std::unique_ptr<testsupport::Workers> m_estacoes;
    QTemporaryDir m_sinais;
    int m_sinal = 0;

    void exec(const QString &sql) { db::Statement::exec(*m_conexao, sql); }
    QVariant scalar(const QString &sql) { return db::Statement::scalar(*m_conexao, sql); }

    // The document of the kind as the database holds it: status, receipt date (transfers),
    // and its number of lines; "nenhum" when it is gone.
    QString gravado(const Tipo &t, int id)
    {
        const bool transferencia = t.cabecalho == QLatin1String("DWQ_TRANSFERENCIAS");
        return scalar(QStringLiteral("SELECT COALESCE(MAX(H.TP_SITUACAO || ':' || %1 || ':' || "
                                     "(SELECT COUNT(*) FROM %2 L WHERE L.%3 = H.%3)), 'nenhum') FROM %4 H WHERE H.%3 = %5")
                          .arg(transferencia ? QStringLiteral("COALESCE(CAST(EXTRACT(DAY FROM H.DT_ENTRADA) AS VARCHAR(2)), '-')") : QStringLiteral("'-'"),
                               t.linhas, t.id, t.cabecalho)
                          .arg(id))
            .toString();
    }

    // A document of the kind, waiting ("A"), holding the last number of its key, with one
    // line of 2 of product 1; the workstations show it.
    void novoDocumento(const Tipo &t, int id)
    {
        exec(QStringLiteral("DELETE FROM %1").arg(t.linhas));
        exec(QStringLiteral("DELETE FROM %1").arg(t.cabecalho));
        exec(QStringLiteral("UPDATE OR INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                            "VALUES ('%1', '00001', 'S') MATCHING (TX_TABELA)")
                 .arg(t.cabecalho));
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, TP_SITUACAO, TP_TABELA, NR_ITENS, VL_TOTAL, %5) "
                            "VALUES (%6, '00001', '03/10/2026', 'A', 'A', 2, 5, %7)")
                 .arg(t.cabecalho, t.id, t.numero, t.data, t.estoques.section(QLatin1Char('|'), 0, 0))
                 .arg(id)
                 .arg(t.estoques.section(QLatin1Char('|'), 1)));
        exec(QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) "
                            "VALUES (%3, %3, 1, 'UN', 2, 2.5, 5)")
                 .arg(t.linhas, t.id)
                 .arg(id));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(pedir(i, QStringLiteral("mostrar %1").arg(id)) == QLatin1String("ok"), "a workstation did not find the document");
    }

    // Two workstations on the form of the kind.
    void abrirEstacoes(const QString &qual)
    {
        m_estacoes = std::make_unique<testsupport::Workers>(kEsperaMs);
        for (int i = 0; i < 2; ++i)
            m_estacoes->start({QString::fromLatin1(kEstacao), qual, m_pasta->path()});
        const QString prontas = m_estacoes->waitUntilReady();
        QVERIFY2(prontas.isEmpty(), qPrintable(prontas));
        m_estacoes->go();
    }

    // The workstation's answer to one command; why it gave none when it ended or hung.
    QString resposta(int i)
    {
        QProcess &p = m_estacoes->process(i);
        QElapsedTimer esperando;
        esperando.start();
        while (!p.canReadLine()) {
            if (p.state() == QProcess::NotRunning)
                return QStringLiteral("ENDED (%1): %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()));
            if (esperando.elapsed() > kEsperaMs)
                return QStringLiteral("HUNG");
            p.waitForReadyRead(50);
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    QString pedir(int i, const QString &comando)
    {
        m_estacoes->process(i).write((comando + QLatin1Char('\n')).toUtf8());
        return resposta(i);
    }

    // Both workstations given their command (its question answered) at the same instant;
    // their answers.
    QStringList aoMesmoTempo(const QString &a, const QString &b)
    {
        const QString vai = m_sinais.filePath(QStringLiteral("vai%1").arg(++m_sinal));
        m_estacoes->process(0).write(QStringLiteral("vai %1 %2\n").arg(vai, a).toUtf8());
        m_estacoes->process(1).write(QStringLiteral("vai %1 %2\n").arg(vai, b).toUtf8());
        for (int i = 0; i < 2; ++i)
            m_estacoes->process(i).waitForBytesWritten(kEsperaMs);
        QThread::msleep(200);
        QFile sinal(vai);
        if (sinal.open(QIODevice::WriteOnly))
            sinal.close();
        return {resposta(0), resposta(1)};
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<testsupport::TestDatabase>();
        QString endereco = m_banco->path();
        QString senha;
        if (qEnvironmentVariableIsSet("PLIMO_TESTE_SERVIDOR")) {
            TESTSUPPORT_REQUIRE(FirebirdServer::unavailable());
            m_servidor = std::make_unique<FirebirdServer>();
            QVERIFY2(m_servidor->start(), qPrintable(m_servidor->error()));
            endereco = m_servidor->address(m_banco->path());
            senha = m_servidor->password();
        }
        m_pasta = std::make_unique<QTemporaryDir>();
        {
            os::IniFile ini(m_pasta->filePath(QStringLiteral("sistema.ini")));
            ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), endereco);
            if (!senha.isNull())
                ini.writeString(QStringLiteral("Dados"), QStringLiteral("Senha"), senha);
            ini.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"));
        }
        {
            // The first program to start seeds the database.
            testsupport::ScriptedDialogs dialogs;
            TdtmSistema primeiro(TdtmSistema::Environment{m_pasta->path(), {}, m_pasta->filePath(QStringLiteral("impressora.ini"))});
        }
        m_conexao = std::make_unique<db::Connection>();
        m_conexao->setDatabaseName(endereco);
        if (!senha.isNull())
            m_conexao->setPassword(senha);
        m_conexao->connect();
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
                            "VL_VENDA_A) VALUES (1, 'P1', 'Produto 1', 'A', 'UN', 2.5)"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, "
                            "VL_VENDA_A) VALUES (2, 'P2', 'Produto 2', 'A', 'UN', 4)"));
    }

    void cleanup()
    {
        if (m_estacoes) {
            for (int i = 0; i < m_estacoes->count(); ++i)
                m_estacoes->process(i).write("sair\n");
            m_estacoes->waitUntilDone();
        }
        m_estacoes.reset();
        m_conexao.reset();
        m_servidor.reset();
        m_pasta.reset();
        m_banco.reset();
    }

    // A receipt date recorded at one workstation stays: the other, whose screen still shows
    // none, is told and shows it, and writes nothing.
    void dataDeEntradaJaLancada()
    {
        abrirEstacoes(QStringLiteral("transferencia"));
        const Tipo t = tipo(QStringLiteral("transferencia"));
        novoDocumento(t, 500);
        QCOMPARE(pedir(0, QStringLiteral("entrada 05/10/2026")), QStringLiteral("ok"));
        QCOMPARE(pedir(1, QStringLiteral("entrada 20/10/2026")), QStringLiteral("recusado: ") + dataLancadaLa);
        QCOMPARE(gravado(t, 500), QStringLiteral("A:5:1"));
        QCOMPARE(pedir(1, QStringLiteral("ver DT_ENTRADA")), QStringLiteral("05/10/2026"));
    }

    // A line another workstation added (or took away) since the screen read the document: deleting
    // or cancelling it from the older screen is refused before its question, nothing of the
    // document goes, and the screen shows its lines as the database holds them; given again,
    // the command is asked and done.
    void linhasMudaramLa_data()
    {
        QTest::addColumn<QString>("qual");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("la");  // what the other workstation does to the lines
        QTest::addColumn<QString>("gravadoDepois");
        for (const char *qual : {"entrada", "saida", "transferencia"}) {
            const QString cancelada = QLatin1String(qual) == QLatin1String("transferencia") ? QStringLiteral("X:-:2")
                                                                                          : QStringLiteral("X:-:0");
            QTest::newRow(qPrintable(QStringLiteral("%1, apagar").arg(QLatin1String(qual))))
                << qual << "apagar" << "ler P2 1" << "nenhum";
            QTest::newRow(qPrintable(QStringLiteral("%1, cancelar").arg(QLatin1String(qual))))
                << qual << "cancelar" << "ler P2 1" << cancelada;
        }
        QTest::newRow("saída, apagar, quantidade mudada lá") << "saida" << "apagar" << "ler P1 3" << "nenhum";
    }

    void linhasMudaramLa()
    {
        QFETCH(QString, qual);
        QFETCH(QString, comando);
        QFETCH(QString, la);
        QFETCH(QString, gravadoDepois);
        const Tipo t = tipo(qual);
        abrirEstacoes(qual);
        novoDocumento(t, 500);
        QCOMPARE(pedir(0, QStringLiteral("modificar")), QStringLiteral("ok"));
        QVERIFY(pedir(0, la).startsWith(QLatin1String("ok")));
        QCOMPARE(pedir(0, QStringLiteral("confirmar")), QStringLiteral("ok"));
        const QString laGravado = gravado(t, 500);
        QCOMPARE(pedir(1, QStringLiteral("linhas")), QStringLiteral("1"));

        const QString acao = comando == QLatin1String("apagar") ? QStringLiteral("apagado") : QStringLiteral("cancelado");
        QCOMPARE(pedir(1, comando),
                 QStringLiteral("recusado: Os produtos desta %1 foram alterados em outra estação de trabalho depois de serem "
                                "lidos nesta: nada foi %2. Os produtos atuais estão na tela; confira-os e repita o comando, se "
                                "ainda for preciso.")
                     .arg(t.nome, acao));
        QCOMPARE(gravado(t, 500), laGravado);
        QCOMPARE(pedir(1, QStringLiteral("linhas")), la.startsWith(QLatin1String("ler P2")) ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(pedir(1, QStringLiteral("estado")), QStringLiteral("consulta"));

        // Asked now (Apagar ends its handler silently either way), and done.
        const QString depois = pedir(1, comando);
        QVERIFY2(!depois.contains(QStringLiteral("outra estação")), qPrintable(depois));
        QCOMPARE(gravado(t, 500), gravadoDepois);
    }

    // Printing a document cancelled at another workstation since the screen read it marks
    // nothing: it stays cancelled (a transfer's kept lines count nowhere) and the screen shows it.
    void impressaoDeCanceladaLa_data()
    {
        QTest::addColumn<QString>("qual");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("gravadoDepois");
        QTest::newRow("transferência, barra") << "transferencia" << "imprimir" << "X:-:1";
        QTest::newRow("transferência, relatório") << "transferencia" << "relatorio" << "X:-:1";
        QTest::newRow("transferência, 40 colunas") << "transferencia" << "recibo" << "X:-:1";
        QTest::newRow("saída, relatório") << "saida" << "relatorio" << "X:-:0";
    }

    void impressaoDeCanceladaLa()
    {
        QFETCH(QString, qual);
        QFETCH(QString, comando);
        QFETCH(QString, gravadoDepois);
        const Tipo t = tipo(qual);
        abrirEstacoes(qual);
        novoDocumento(t, 500);
        QVERIFY(pedir(0, QStringLiteral("cancelar")).startsWith(QLatin1String("ok")));
        QCOMPARE(pedir(1, comando), QStringLiteral("recusado: ") + canceladaLa(t));
        QCOMPARE(gravado(t, 500), gravadoDepois);
        QCOMPARE(pedir(1, QStringLiteral("ver TP_SITUACAO")), QStringLiteral("X"));
        QCOMPARE(pedir(1, QStringLiteral("estado")), QStringLiteral("consulta"));
    }

    // Printing a transfer another workstation is modifying is refused at once and leaves
    // this screen as it was; once the other confirms, printing marks it.
    void impressaoDeModificadaLa()
    {
        const Tipo t = tipo(QStringLiteral("transferencia"));
        abrirEstacoes(QStringLiteral("transferencia"));
        novoDocumento(t, 500);
        QCOMPARE(pedir(0, QStringLiteral("modificar")), QStringLiteral("ok"));
        QElapsedTimer demora;
        demora.start();
        QCOMPARE(pedir(1, QStringLiteral("imprimir")),
                 QStringLiteral("recusado: Esta TRANSFERÊNCIA DE PRODUTOS está sendo MODIFICADA em outra estação de trabalho. "
                                "Tente novamente quando ela for confirmada ou cancelada."));
        // A workstation that waited for the other to let go would wait here for ever (the
        // other confirms only below); the bound is that hang, far past any load.
        QVERIFY2(demora.elapsed() < 30000, qPrintable(QStringLiteral("refused after %1 ms").arg(demora.elapsed())));
        QCOMPARE(pedir(1, QStringLiteral("estado")), QStringLiteral("consulta"));
        QCOMPARE(pedir(0, QStringLiteral("confirmar")), QStringLiteral("ok"));
        QCOMPARE(gravado(t, 500), QStringLiteral("A:-:1"));
        QCOMPARE(pedir(1, QStringLiteral("imprimir")), QStringLiteral("ok"));
        QCOMPARE(gravado(t, 500), QStringLiteral("E:-:1"));
        QCOMPARE(pedir(1, QStringLiteral("estado")), QStringLiteral("consulta"));
    }

    // Two workstations give one command each on the same document at the same instant: it
    // is done once; the other workstation is told what the first did, its program goes on,
    // and nothing is undone.
    void aoMesmoTempo_data()
    {
        QTest::addColumn<QString>("qual");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const char *const casos[][3] = {
            {"saida", "apagar", "apagar"},           {"saida", "cancelar", "cancelar"},
            {"saida", "apagar", "cancelar"},         {"transferencia", "apagar", "apagar"},
            {"transferencia", "cancelar", "cancelar"}, {"transferencia", "apagar", "cancelar"},
            {"transferencia", "entrada 05/10/2026", "entrada 06/10/2026"}, {"entrada", "apagar", "apagar"},
        };
        for (const auto &caso : casos)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3").arg(QLatin1String(caso[0]), QLatin1String(caso[1]),
                                                                         QLatin1String(caso[2]))))
                << caso[0] << caso[1] << caso[2];
    }

    void aoMesmoTempo()
    {
        QFETCH(QString, qual);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const Tipo t = tipo(qual);
        abrirEstacoes(qual);
        // What the one that comes second is told, by what the first did; and what the
        // database then holds.
        const auto avisoDepoisDe = [&](const QString &comando) {
            return comando == QLatin1String("apagar") ? apagadaLa(t)
                   : comando == QLatin1String("cancelar") ? canceladaLa(t)
                                                          : dataLancadaLa;
        };
        const auto gravadoDepoisDe = [&](const QString &comando) {
            if (comando == QLatin1String("apagar"))
                return QStringLiteral("nenhum");
            if (comando == QLatin1String("cancelar"))
                return qual == QLatin1String("transferencia") ? QStringLiteral("X:-:1") : QStringLiteral("X:-:0");
            return QStringLiteral("A:%1:1").arg(comando.section(QLatin1Char(' '), 1).left(2).toInt());
        };
        const int n = rodadas();
        for (int rodada = 1; rodada <= n; ++rodada) {
            const QString onde = QStringLiteral("round %1: ").arg(rodada);
            novoDocumento(t, 500 + rodada);
            const QStringList respostas = aoMesmoTempo(a, b);
            const QStringList comandos{a, b};
            QList<int> avisadas;
            for (int i = 0; i < 2; ++i) {
                QVERIFY2(respostas[i].startsWith(QLatin1String("ok")) || respostas[i].startsWith(QLatin1String("recusado")),
                         qPrintable(onde + QStringLiteral("workstation %1: ").arg(i) + respostas[i]));
                if (respostas[i].contains(QStringLiteral("outra estação")))
                    avisadas << i;
            }
            QVERIFY2(avisadas.size() == 1, qPrintable(onde + respostas.join(QStringLiteral(" | "))));
            const int primeira = 1 - avisadas[0];
            QVERIFY2(respostas[avisadas[0]].endsWith(avisoDepoisDe(comandos[primeira])),
                     qPrintable(onde + respostas.join(QStringLiteral(" | "))));
            QCOMPARE(gravado(t, 500 + rodada), gravadoDepoisDe(comandos[primeira]));
            if (comandos[primeira] == QLatin1String("apagar"))
                QCOMPARE(scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = '%1'").arg(t.cabecalho))
                             .toString(),
                         QStringLiteral("00000"));
        }
    }
};

int main(int argc, char **argv)
{
    if (const auto argumentos = testsupport::workerArguments(QString::fromLatin1(kEstacao), argc, argv)) {
        QApplication app(argc, argv);
        return estacao(*argumentos, argc, argv);
    }
    return testsupport::runFormTest<TestDocumentosEstacoes>(argc, argv);
}

#include "tst_documentos_estacoes.moc"
