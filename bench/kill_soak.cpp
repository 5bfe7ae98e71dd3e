// Programs killed in the middle of a long unit of work on a database file that other programs
// share in-process. A fresh database is made from schema/ with a count of many lines; each
// round starts several programs on the same file, each preparing its engine as the program
// does: one runs the count's reconciliation (every line of the count rewritten in one unit of
// work, in EXECUTE BLOCK batches, as "Conciliar" does) over and over; the others do what count
// screens do: read the whole count, keep its list open and read on a screenful at a time, type
// counted quantities on its lines and on another count's, add and drop lines. At a random
// moment of a reconciliation the first one is killed (SIGKILL). Then:
//  - the others must go on answering within a bound (else: a hang);
//  - they must meet no error but the ordinary lock conflicts (else: a failure);
//  - once they have stopped, gfix -v -full, run with the program's engine set-up (its root,
//    the lock folder beside the database), must find no error in the file (else: damage).
//    Warnings are counted apart: pages and record versions the killed program had taken and
//    that nothing refers to, which gfix -v frees.
//
// Run by hand:
//     build-test/bench_kill_soak [--kills 100] [--others 3] [--lines 20000] [--bound 60] [--stacks]
// --stacks prints, on a hang, where each program waits (gdb). Exit code 0 when no kill left a
// damaged file, a hang or a failure. It is not part of the test suite: a rare end of a reading program (see the README) would make a run fail now and then.
#include "db/BlockWriter.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/Firebird.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using db::Statement;

namespace {

constexpr int contagem = 1;        // the count the long unit of work reconciles
constexpr int outraContagem = 2;   // a smaller one the other programs type into
constexpr int linhasDaOutra = 500;

void dizer(const char *texto, long long n = -1)
{
    if (n >= 0)
        std::printf("%s %lld\n", texto, n);
    else
        std::printf("%s\n", texto);
    std::fflush(stdout);
}

// The program's own start: the engine prepared for the database it opens, nothing inherited.
void conectar(db::Connection &c, const QString &banco)
{
    db::prepareEmbeddedEngine(banco);
    c.setDatabaseName(banco);
    c.connect();
}

bool conflito(const db::Error &e)
{
    return e.code() == db::isc::lock_conflict || e.code() == db::isc::deadlock || e.code() == db::isc::update_conflict;
}

int encher(const QString &banco, int linhas)
{
    db::Connection c;
    conectar(c, banco);
    db::Transaction t(c);
    const auto exec = [&](const QString &sql, const QVariantMap &p = {}) { Statement::exec(c, sql, p, &t); };
    exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'LOJA', 'A')"));
    exec(QStringLiteral("EXECUTE BLOCK (N INTEGER = :N) AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= N) DO BEGIN "
                        "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, VL_VENDA_A) "
                        "VALUES (:I, LPAD(:I, 8, '0'), 'PRODUTO ' || :I, 'A', MOD(:I, 97) + 0.5); I = I + 1; END END"),
         {{QStringLiteral("N"), linhas}});
    for (const int inv : {contagem, outraContagem})
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, TP_SITUACAO, ID_ESTOQUE) "
                            "VALUES (:ID, :ID, CURRENT_TIMESTAMP, 'A', 1)"),
             {{QStringLiteral("ID"), inv}});
    exec(QStringLiteral("EXECUTE BLOCK (N INTEGER = :N, M INTEGER = :M) AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= N) DO BEGIN "
                        "INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM, TX_OBSERVACAO) "
                        "VALUES (:I, 1, :I, MOD(:I, 13), 'LINHA ' || :I); I = I + 1; END "
                        "I = 1; WHILE (I <= M) DO BEGIN "
                        "INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) "
                        "VALUES (:N + :I, 2, :I, 0); I = I + 1; END END"),
         {{QStringLiteral("N"), linhas}, {QStringLiteral("M"), linhasDaOutra}});
    t.commit();
    c.disconnect();
    return 0;
}

// The reconciliation's writing, with its statement and its unit of work, again and again.
int conciliar(const QString &banco)
{
    db::Connection c;
    conectar(c, banco);
    QList<int> itens;
    {
        Statement ler(c);
        ler.prepare(QStringLiteral("SELECT ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID ORDER BY ID_ITEM"));
        ler.setParam(QStringLiteral("ID"), contagem);
        ler.execute();
        while (ler.fetch())
            itens.append(ler.value(0).toInt());
    }
    dizer("ready");
    const auto coluna = [](const char *nome) { return QStringLiteral("TYPE OF COLUMN DWQ_INVENTARIO_PRODUTOS.") + QLatin1String(nome); };
    const auto uma = [&](long long vez) {
        db::Transaction unidade(c);
        db::BlockWriter gravar(c, &unidade,
                               QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_ESTOQUE = :E, NR_DIFERENCA = :D, VL_UNITARIO = :VU, "
                                              "VL_CONTAGEM = :VC, VL_ESTOQUE = :VE, VL_DIFERENCA = :VD, ID_USUARIO = :U, "
                                              "DT_ATUALIZACAO = :T WHERE ID_ITEM = :ID"),
                               {{QStringLiteral("E"), coluna("NR_ESTOQUE")}, {QStringLiteral("D"), coluna("NR_DIFERENCA")},
                                {QStringLiteral("VU"), coluna("VL_UNITARIO")}, {QStringLiteral("VC"), coluna("VL_CONTAGEM")},
                                {QStringLiteral("VE"), coluna("VL_ESTOQUE")}, {QStringLiteral("VD"), coluna("VL_DIFERENCA")},
                                {QStringLiteral("ID"), coluna("ID_ITEM")}},
                               {{QStringLiteral("U"), coluna("ID_USUARIO")}, {QStringLiteral("T"), coluna("DT_ATUALIZACAO")}});
        gravar.setShared({{QStringLiteral("U"), 1}, {QStringLiteral("T"), QDateTime::currentDateTime()}});
        for (const int item : std::as_const(itens)) {
            const double saldo = double((item * 7 + vez) % 31);
            const double preco = double(item % 97) + 0.5;
            gravar.add({{QStringLiteral("E"), saldo}, {QStringLiteral("D"), 3 - saldo}, {QStringLiteral("VU"), preco},
                        {QStringLiteral("VC"), 3 * preco}, {QStringLiteral("VE"), saldo * preco},
                        {QStringLiteral("VD"), (3 - saldo) * preco}, {QStringLiteral("ID"), item}});
        }
        gravar.flush();
        unidade.commit();
    };
    for (long long vez = 1;; ++vez) {
        dizer("begin", vez);
        try {
            uma(vez);
            dizer("commit", vez);
        } catch (const db::Error &e) {
            // A line a screen holds at that moment: the whole unit is undone (the transaction
            // rolled back as it goes), as the command's would be.
            if (!conflito(e))
                throw;
            dizer("conflict", vez);
        }
    }
}

// What a count screen does meanwhile, each statement committed at once, until the stop file
// appears. A row the reconciliation holds is refused (lock conflict): the screen says so and
// goes on. Any other error ends it.
int contar(const QString &banco, const QString &parar, int linhas, quint32 semente)
{
    db::Connection c;
    conectar(c, banco);
    QRandomGenerator sorte(semente);
    // The count's list, read ahead a screenful at a time in the connection's read transaction
    // and kept open between statements, as a grid keeps it.
    Statement lista(c);
    lista.setTransaction(&c.readTransaction());
    lista.prepare(QStringLiteral("SELECT IP.ID_ITEM, IP.NR_CONTAGEM, IP.NR_ESTOQUE, IP.VL_DIFERENCA, IP.TX_OBSERVACAO, P.TX_DESCRICAO "
                                 "FROM DWQ_INVENTARIO_PRODUTOS IP JOIN DWQ_PRODUTOS P ON P.ID_PRODUTO = IP.ID_PRODUTO "
                                 "WHERE IP.ID_INVENTARIO = :ID ORDER BY IP.ID_ITEM"));
    lista.setParam(QStringLiteral("ID"), contagem);
    dizer("ready");
    int novo = 0;
    for (long long vez = 1; !QFile::exists(parar); ++vez) {
        try {
            switch (sorte.bounded(6)) {
            case 5:  // the next screenful of the list
                if (!lista.cursorOpen())
                    lista.execute();
                for (int i = 0; i < 40; ++i)
                    if (!lista.fetch()) {
                        lista.close();
                        break;
                    }
                break;
            case 0:  // the whole count read, as its list and its totals are
                Statement::scalar(c, QStringLiteral("SELECT COUNT(*) + SUM(COALESCE(NR_ESTOQUE, 0)) + SUM(COALESCE(VL_DIFERENCA, 0)) "
                                                    "+ SUM(CHAR_LENGTH(TX_OBSERVACAO)) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID"),
                                  {{QStringLiteral("ID"), contagem}});
                break;
            case 1:  // a reading on a line of the count being reconciled
                Statement::exec(c, QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + 1 "
                                                  "WHERE ID_ITEM = :ID"),
                                {{QStringLiteral("ID"), 1 + int(sorte.bounded(quint32(linhas)))}});
                break;
            case 2:  // a reading on the other count
                Statement::exec(c, QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + 1, "
                                                  "TX_OBSERVACAO = :O WHERE ID_ITEM = :ID"),
                                {{QStringLiteral("ID"), linhas + 1 + int(sorte.bounded(quint32(linhasDaOutra)))},
                                 {QStringLiteral("O"), QStringLiteral("LIDO %1").arg(vez)}});
                break;
            case 3: {  // a line added to the other count, and one such line dropped
                const int id = 10'000'000 + int(semente % 1000) * 10'000 + (++novo % 10'000);
                Statement::exec(c, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = :ID"), {{QStringLiteral("ID"), id}});
                Statement::exec(c, QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM, TX_OBSERVACAO) "
                                                  "VALUES (:ID, :INV, :P, 1, :O)"),
                                {{QStringLiteral("ID"), id}, {QStringLiteral("INV"), outraContagem},
                                 {QStringLiteral("P"), 1 + int(sorte.bounded(quint32(linhas)))},
                                 {QStringLiteral("O"), QString(int(sorte.bounded(60)), QLatin1Char('x'))}});
                break;
            }
            default:  // one line looked up, as a bar-code reading finds it
                Statement::scalar(c, QStringLiteral("SELECT FIRST 1 IP.ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS IP JOIN DWQ_PRODUTOS P "
                                                    "ON P.ID_PRODUTO = IP.ID_PRODUTO WHERE IP.ID_INVENTARIO = :INV AND P.CD_PRODUTO = :CD"),
                                  {{QStringLiteral("INV"), contagem},
                                   {QStringLiteral("CD"), QStringLiteral("%1").arg(1 + sorte.bounded(quint32(linhas)), 8, 10, QLatin1Char('0'))}});
                break;
            }
        } catch (const db::Error &e) {
            if (!conflito(e)) {
                std::printf("error %ld: %s\n", e.code(), e.message().toLocal8Bit().constData());
                std::fflush(stdout);
                return 2;
            }
        }
        dizer("ok", vez);
    }
    c.disconnect();
    return 0;
}

int papel(const QStringList &args)
{
    // A program of a round ends with the soak, however the soak ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 2;
    try {
        if (args.at(1) == QLatin1String("--fill"))
            return encher(args.at(2), args.at(3).toInt());
        if (args.at(1) == QLatin1String("--long"))
            return conciliar(args.at(2));
        return contar(args.at(2), args.at(3), args.at(4).toInt(), args.at(5).toUInt());
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
        std::fflush(stdout);
        return 2;
    }
}

// One program of a round, its output read line by line.
struct Programa {
    std::unique_ptr<QProcess> processo = std::make_unique<QProcess>();
    QString nome;
    QString ultima;      // the last line it said
    long long oks = 0;   // statements done
    long long commits = 0;  // units of work ended (committed or refused)
    bool pronto = false;
    QString erro;

    void ler()
    {
        while (processo->canReadLine()) {
            const QString linha = QString::fromLocal8Bit(processo->readLine()).trimmed();
            ultima = linha;
            if (linha == QLatin1String("ready"))
                pronto = true;
            else if (linha.startsWith(QLatin1String("ok ")))
                oks = linha.mid(3).toLongLong();
            else if (linha.startsWith(QLatin1String("commit ")) || linha.startsWith(QLatin1String("conflict ")))
                commits = linha.section(QLatin1Char(' '), 1).toLongLong();
            else if (linha.startsWith(QLatin1String("error")))
                erro = linha;
        }
    }
};

class Soak {
public:
    Soak(QString programa, int outros, int linhas, int limite)
        : m_programa(std::move(programa)), m_outros(outros), m_linhas(linhas), m_limite(limite * 1000)
    {
    }

    bool preparar()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("dados")));
        m_banco = m_dir.filePath(QStringLiteral("dados/plimo.fdb"));
        m_limpo = m_dir.filePath(QStringLiteral("limpo.fdb"));
        m_parar = m_dir.filePath(QStringLiteral("parar"));
        QProcess criar;
        criar.setProcessChannelMode(QProcess::MergedChannels);
        criar.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {m_banco});
        if (!criar.waitForFinished(300000) || criar.exitCode() != 0) {
            std::fprintf(stderr, "create-database failed: %s\n", criar.readAll().constData());
            return false;
        }
        Programa encher = iniciar(QStringLiteral("fill"), {QStringLiteral("--fill"), m_banco, QString::number(m_linhas)});
        if (!encher.processo->waitForFinished(300000) || encher.processo->exitCode() != 0) {
            std::fprintf(stderr, "filling the database failed: %s\n", encher.processo->readAll().constData());
            return false;
        }
        const QString erros = validar();
        if (!erros.isEmpty()) {
            std::fprintf(stderr, "the new database is not clean:\n%s\n", qPrintable(erros));
            return false;
        }
        return QFile::copy(m_banco, m_limpo);
    }

    // One kill; false when it left a hang or a damaged file.
    bool rodada(int n)
    {
        QFile::remove(m_parar);
        std::vector<Programa> outros;
        for (int i = 0; i < m_outros; ++i)
            outros.push_back(iniciar(QStringLiteral("screen %1").arg(i + 1),
                                     {QStringLiteral("--other"), m_banco, m_parar, QString::number(m_linhas),
                                      QString::number(n * 100 + i)}));
        Programa longo = iniciar(QStringLiteral("reconciliation"), {QStringLiteral("--long"), m_banco});
        QString falha;
        const auto todos = [&](auto &&f) {
            f(longo);
            for (Programa &o : outros)
                f(o);
        };
        // Until cond holds of every program given, or one ends or says an error.
        const auto esperar = [&](const std::function<bool()> &cond, int ms, const QString &oQue) {
            QDeadlineTimer prazo(ms);
            while (!cond()) {
                todos([&](Programa &p) {
                    if (p.processo->bytesAvailable() == 0)
                        p.processo->waitForReadyRead(5);
                    p.ler();
                    if (!p.erro.isEmpty() && falha.isEmpty())
                        falha = QStringLiteral("%1: %2").arg(p.nome, p.erro);
                });
                if (!falha.isEmpty())
                    return false;
                if (prazo.hasExpired()) {
                    falha = QStringLiteral("HANG: %1").arg(oQue);
                    return false;
                }
            }
            return true;
        };
        bool ok = esperar([&] {
            bool prontos = longo.pronto;
            for (const Programa &o : outros)
                prontos = prontos && o.pronto;
            return prontos;
        }, m_limite, QStringLiteral("the programs did not start"));
        // The first round measures a whole reconciliation.
        if (ok && m_duracao == 0) {
            QElapsedTimer t;
            t.start();
            ok = esperar([&] { return longo.commits >= 1; }, m_limite * 4, QStringLiteral("the first reconciliation did not end"));
            m_duracao = std::max<qint64>(t.elapsed(), 100);
            std::printf("a whole reconciliation of %d lines takes %lld ms\n", m_linhas, static_cast<long long>(m_duracao));
        }
        if (ok) {
            const long long ate = longo.commits;
            const int espera = int(QRandomGenerator::global()->bounded(quint32(m_duracao * 11 / 10)));
            QElapsedTimer t;
            t.start();
            ok = esperar([&] { return t.elapsed() >= espera; }, m_limite, QStringLiteral("?"));
            ::kill(pid_t(longo.processo->processId()), SIGKILL);
            longo.processo->waitForFinished(10000);
            std::printf("round %d: killed %d ms into reconciliation %lld\n", n, espera, ate + 1);
        }
        // The others go on: each must get several more statements through.
        if (ok) {
            std::vector<long long> antes;
            for (const Programa &o : outros)
                antes.push_back(o.oks);
            ok = esperar([&] {
                for (std::size_t i = 0; i < outros.size(); ++i)
                    if (outros[i].oks < antes[i] + 20)
                        return false;
                return true;
            }, m_limite, QStringLiteral("a screen did not answer after the kill (%1)").arg([&] {
                QStringList s;
                for (std::size_t i = 0; i < outros.size(); ++i)
                    s << QStringLiteral("%1: %2 -> %3").arg(outros[i].nome).arg(antes[i]).arg(outros[i].oks);
                return s.join(QStringLiteral(", "));
            }()));
        }
        if (!ok && m_pilhas && falha.startsWith(QLatin1String("HANG")))
            todos([&](Programa &p) { pilhas(p); });
        QFile(m_parar).open(QIODevice::WriteOnly);
        for (Programa &o : outros) {
            if (!o.processo->waitForFinished(ok ? m_limite : 1000)) {
                if (ok)
                    falha = QStringLiteral("HANG: %1 did not end when asked").arg(o.nome);
                ok = false;
            }
            o.ler();
            if (ok && (o.processo->exitStatus() != QProcess::NormalExit || o.processo->exitCode() != 0)) {
                falha = QStringLiteral("%1 ended with code %2: %3").arg(o.nome).arg(o.processo->exitCode()).arg(o.erro);
                ok = false;
            }
        }
        todos([](Programa &p) {
            if (p.processo->state() != QProcess::NotRunning) {
                p.processo->kill();
                p.processo->waitForFinished(10000);
            }
        });
        const QString achado = validar();
        // Firebird's validation tells errors (damage) from warnings: pages and record versions
        // the killed program had taken and nothing refers to (gfix -v frees them), or a
        // pointer page's fill marks behind its data pages'.
        static const QRegularExpression erro(QStringLiteral("errors\\s*:\\s*[1-9]"));
        const bool dano = achado.contains(erro) || (!achado.isEmpty() && !achado.contains(QLatin1String("warnings")));
        const QString erros = dano ? achado : QString();
        if (dano) {
            falha += (falha.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("DAMAGE: gfix -v -full:\n") + erros;
            ok = false;
        } else if (!achado.isEmpty()) {
            ++m_sobras;
            std::printf("round %d: leftovers of the killed program: %s\n", n,
                        qPrintable(achado.section(QLatin1Char('\n'), 1).simplified()));
        }
        if (!ok) {
            std::printf("round %d: %s\n", n, qPrintable(falha));
            if (!erros.isEmpty())
                ++m_danos;
            if (falha.startsWith(QLatin1String("HANG")))
                ++m_travas;
            else if (erros.isEmpty())
                ++m_erros;
            // Go on from a clean file.
            QFile::remove(m_banco);
            QFile::copy(m_limpo, m_banco);
        }
        std::fflush(stdout);
        return ok;
    }

    // With --stacks a hang prints where each program waits (gdb), and the engine's locks.
    void mostrarPilhas(bool sim) { m_pilhas = sim; }
    int danos() const { return m_danos; }
    int travas() const { return m_travas; }
    int erros() const { return m_erros; }
    int sobras() const { return m_sobras; }

private:
    Programa iniciar(const QString &nome, const QStringList &args)
    {
        Programa p;
        p.nome = nome;
        // Started as the program starts: nothing of the engine set-up of whoever started it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD"));
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        p.processo->setProcessEnvironment(env);
        p.processo->setProcessChannelMode(QProcess::SeparateChannels);
        p.processo->setReadChannel(QProcess::StandardOutput);
        p.processo->start(m_programa, args);
        return p;
    }

    void pilhas(Programa &p)
    {
        if (p.processo->state() != QProcess::Running)
            return;
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30"),
                                         QStringLiteral("-p"), QString::number(p.processo->processId())});
        gdb.waitForFinished(60000);
        std::printf("---- %s (pid %lld) ----\n%s\n", qPrintable(p.nome), static_cast<long long>(p.processo->processId()),
                    gdb.readAll().constData());
        std::fflush(stdout);
    }

    // What gfix -v -full finds, run as scripts/backup runs gbak: the program's engine root and
    // the lock folder beside the database. Empty when the file is clean.
    QString validar()
    {
        QProcess gfix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), db::engineRootFolder());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), db::lockFolderFor(m_banco));
        gfix.setProcessEnvironment(env);
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(testsupport::firebirdTool(QStringLiteral("gfix")), {QStringLiteral("-v"), QStringLiteral("-full"),
                                                                      QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_banco});
        if (!gfix.waitForFinished(m_limite * 4)) {
            gfix.kill();
            gfix.waitForFinished();
            return QStringLiteral("gfix did not end");
        }
        const QString saida = QString::fromLocal8Bit(gfix.readAll()).trimmed();
        if (gfix.exitCode() != 0 && saida.isEmpty())
            return QStringLiteral("gfix ended with code %1").arg(gfix.exitCode());
        return saida;
    }

    QString m_programa;
    int m_outros, m_linhas, m_limite;
    QTemporaryDir m_dir;
    QString m_banco, m_limpo, m_parar;
    qint64 m_duracao = 0;
    bool m_pilhas = false;
    int m_danos = 0, m_travas = 0, m_erros = 0, m_sobras = 0;
};

int opcao(const QStringList &args, const QString &nome, int padrao)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : padrao;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && (args.at(1) == QLatin1String("--fill") || args.at(1) == QLatin1String("--long")
                            || args.at(1) == QLatin1String("--other")))
        return papel(args);

    const int mortes = opcao(args, QStringLiteral("--kills"), 100);
    Soak soak(app.applicationFilePath(), opcao(args, QStringLiteral("--others"), 3), opcao(args, QStringLiteral("--lines"), 20000),
              opcao(args, QStringLiteral("--bound"), 60));
    soak.mostrarPilhas(args.contains(QStringLiteral("--stacks")));
    if (!soak.preparar())
        return 3;
    for (int n = 1; n <= mortes; ++n)
        soak.rodada(n);
    std::printf("%d kills: %d damaged files, %d hangs, %d other failures; %d left only warnings\n", mortes, soak.danos(),
                soak.travas(), soak.erros(), soak.sobras());
    return soak.danos() + soak.travas() + soak.erros() == 0 ? 0 : 1;
}
