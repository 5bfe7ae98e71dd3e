#include "frame/EsquemaProprio.h"

#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/SqlText.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "frame/ufrmAtualizacao.h"
#include "os/Process.h"
#include "ui/Dialogs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace frame {
namespace {

const QString kTabela = QStringLiteral("PMQ_ESQUEMA");
// The row every start locks while it applies files: the others wait on it.
const QString kTrava = QStringLiteral("(trava)");
const QString kFormulario = QStringLiteral("Esquema");

// A database error as the user reads it: the server's lines on one.
QString texto(const db::Error &erro)
{
    return erro.lines().join(QLatin1Char(' ')).simplified();
}

bool existe(db::Connection &conexao, const QString &sql, const QVariantMap &parametros)
{
    return db::Statement::scalar(conexao, sql, parametros).toInt() > 0;
}

// A name as the server keeps it: upper case unless quoted.
QString nomeGuardado(const QString &nome)
{
    if (nome.startsWith(QLatin1Char('"')))
        return nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return nome.toUpper();
}

// Whether what the statement makes (a table, an index, a trigger, a column ...) is in the
// database already: then its failure only says that it was run before.
bool jaFeito(db::Connection &conexao, const QString &comando)
{
    const QString nome = QStringLiteral(R"(("(?:[^"]|"")+"|[A-Za-z][A-Za-z0-9_$]*))");
    const QString sql = db::sqltext::withoutComments(comando).simplified();
    const auto casa = [&](const QString &padrao) {
        return QRegularExpression(QLatin1Char('^') + padrao.arg(nome), QRegularExpression::CaseInsensitiveOption).match(sql);
    };
    struct Objeto {
        const char *padrao;
        const char *consulta;
    };
    static const Objeto objetos[] = {
        {R"(CREATE\s+(?:GLOBAL\s+TEMPORARY\s+)?TABLE\s+%1)", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"},
        {R"(CREATE\s+(?:OR\s+ALTER\s+)?VIEW\s+%1)", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"},
        {R"(CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+%1)",
         "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N"},
        {R"(CREATE\s+TRIGGER\s+%1)", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N"},
        {R"(CREATE\s+(?:GENERATOR|SEQUENCE)\s+%1)", "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :N"},
        {R"(CREATE\s+PROCEDURE\s+%1)", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N"},
        {R"(CREATE\s+DOMAIN\s+%1)", "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :N"},
        {R"(CREATE\s+EXCEPTION\s+%1)", "SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :N"},
    };
    for (const Objeto &objeto : objetos) {
        const QRegularExpressionMatch m = casa(QString::fromLatin1(objeto.padrao));
        if (m.hasMatch())
            return existe(conexao, QString::fromLatin1(objeto.consulta), {{QStringLiteral("N"), nomeGuardado(m.captured(1))}});
    }

    // ALTER TABLE t ADD CONSTRAINT c ..., ADD coluna ...: done when every one is there.
    const QRegularExpressionMatch tabela = casa(QStringLiteral(R"(ALTER\s+TABLE\s+%1\s+(ADD\s.*))"));
    if (!tabela.hasMatch())
        return false;
    const QString relacao = nomeGuardado(tabela.captured(1));
    static const QRegularExpression adicao(QStringLiteral(R"((?:^|,)\s*ADD\s+(?:(CONSTRAINT)\s+)?("(?:[^"]|"")+"|[A-Za-z][A-Za-z0-9_$]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    bool algum = false;
    for (auto it = adicao.globalMatch(tabela.captured(2)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool restricao = !m.captured(1).isEmpty();
        const QVariantMap parametros{{QStringLiteral("T"), relacao}, {QStringLiteral("N"), nomeGuardado(m.captured(2))}};
        const bool la = restricao ? existe(conexao,
                                           QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                                          "WHERE RDB$RELATION_NAME = :T AND RDB$CONSTRAINT_NAME = :N"),
                                           parametros)
                                  : existe(conexao,
                                           QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                                          "WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :N"),
                                           parametros);
        if (!la)
            return false;
        algum = true;
    }
    return algum;
}

// Raised inside this unit to end the work with the user's reason.
struct Falha {
    QString motivo;
};

bool tabelaExiste(db::Connection &conexao)
{
    return existe(conexao, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"),
                  {{QStringLiteral("N"), kTabela}});
}

bool travaExiste(db::Connection &conexao)
{
    return existe(conexao, QStringLiteral("SELECT COUNT(*) FROM PMQ_ESQUEMA WHERE TX_ARQUIVO = :A"), {{QStringLiteral("A"), kTrava}});
}

// Runs work in a transaction of its own, committed; a failure after which done() holds
// (another program did the same meanwhile) is no failure. Tried again a few times while
// another program's work is in the way.
template <typename Work, typename Done>
void garantir(db::Connection &conexao, Work work, Done done, const QString &oque)
{
    QString ultimo;
    for (int vez = 0; vez < 20; ++vez) {
        if (done())
            return;
        try {
            db::Transaction t(conexao);
            t.start();
            work(t);
            t.commit();
            return;
        } catch (const db::Error &e) {
            ultimo = texto(e);
        }
        QThread::msleep(100);
    }
    if (done())
        return;
    throw Falha{QStringLiteral("não foi possível criar %1 (%2).").arg(oque, ultimo)};
}

// The table of what was applied, with the row the starts lock; made by the first start
// that needs it.
void prepararRegistro(db::Connection &conexao)
{
    garantir(
        conexao,
        [&](db::Transaction &t) {
            db::Statement::exec(conexao,
                                QStringLiteral("CREATE TABLE PMQ_ESQUEMA ("
                                               " TX_ARQUIVO VARCHAR(60) NOT NULL,"
                                               " DT_APLICACAO DATE,"
                                               " TX_VERSAO VARCHAR(20),"
                                               " CONSTRAINT PK_PMQ_ESQUEMA PRIMARY KEY (TX_ARQUIVO))"),
                                {}, &t);
        },
        [&] { return tabelaExiste(conexao); }, QStringLiteral("a tabela %1").arg(kTabela));
    garantir(
        conexao,
        [&](db::Transaction &t) {
            db::Statement::exec(conexao, QStringLiteral("INSERT INTO PMQ_ESQUEMA (TX_ARQUIVO) VALUES (:A)"),
                                {{QStringLiteral("A"), kTrava}}, &t);
        },
        [&] { return travaExiste(conexao); }, QStringLiteral("o registro de trava em %1").arg(kTabela));
}

// Locks the row of the starts in trava, waiting for another start that holds it.
void travar(db::Transaction &trava, db::Connection &conexao)
{
    const QDeadlineTimer prazo(EsperaEsquema);
    for (;;) {
        trava.setLockTimeout(int(qMax<qint64>(1, prazo.remainingTime() / 1000)));
        trava.start();
        try {
            db::Statement::exec(conexao, QStringLiteral("UPDATE PMQ_ESQUEMA SET DT_APLICACAO = CURRENT_TIMESTAMP WHERE TX_ARQUIVO = :A"),
                                {{QStringLiteral("A"), kTrava}}, &trava);
            return;
        } catch (const db::Error &e) {
            if (trava.active())
                trava.rollback();
            // The other start ended while this one waited: its row changed, so try again.
            const bool ocupada = e.codes().contains(db::isc::update_conflict) || e.codes().contains(db::isc::deadlock)
                                 || e.codes().contains(db::isc::lock_conflict);
            if (e.codes().contains(db::isc::lock_timeout) || prazo.hasExpired())
                throw Falha{QStringLiteral("outra estação está atualizando o banco de dados há mais de %1 segundos.")
                                .arg(EsperaEsquema.count())};
            if (!ocupada)
                throw Falha{QStringLiteral("não foi possível reservar o banco de dados para a atualização (%1).").arg(texto(e))};
        }
    }
}

QStringList registrados(db::Connection &conexao)
{
    db::Transaction t(conexao);
    db::Statement consulta(conexao, &t);
    consulta.prepare(QStringLiteral("SELECT TX_ARQUIVO FROM PMQ_ESQUEMA"));
    consulta.execute();
    QStringList nomes;
    while (consulta.fetch())
        nomes << consulta.value(0).toString();
    return nomes;
}

void registrar(db::Connection &conexao, const QString &arquivo)
{
    db::Transaction t(conexao);
    t.start();
    db::Statement::exec(conexao,
                        QStringLiteral("INSERT INTO PMQ_ESQUEMA (TX_ARQUIVO, DT_APLICACAO, TX_VERSAO) VALUES (:A, CURRENT_TIMESTAMP, :V)"),
                        {{QStringLiteral("A"), arquivo},
                         {QStringLiteral("V"), dtmSistema ? dtmSistema->AppVerInfo.fileVersion() : QString()}},
                        &t);
    t.commit();
}

// The statement's first line, enough to find it in the file.
QString inicio(const QString &comando)
{
    const QString linha = db::sqltext::withoutComments(comando).trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
    return linha.size() > 80 ? linha.left(77) + QStringLiteral("...") : linha;
}

} // namespace

QList<ArquivoEsquema> ArquivosEsquema()
{
    QList<ArquivoEsquema> arquivos;
    const QDir pasta(QStringLiteral(":/esquema"));
    for (const QString &nome : pasta.entryList(QDir::Files, QDir::Name)) {
        QFile arquivo(pasta.filePath(nome));
        if (arquivo.open(QIODevice::ReadOnly))
            arquivos.append({nome, QString::fromUtf8(arquivo.readAll())});
    }
    return arquivos;
}

ResultadoEsquema AtualizarEsquema(db::Connection &conexao, ds::ScriptRunner &runner, const QList<ArquivoEsquema> &arquivos)
{
    ResultadoEsquema resultado;
    // What fails here is this work's own: told by the result, never by the connection's
    // handler (which would end the program with a generic message).
    const db::QuietErrors quiet(conexao);
    const auto pendentes = [&](const QStringList &feitos) {
        QList<ArquivoEsquema> faltam;
        for (const ArquivoEsquema &arquivo : arquivos)
            if (!feitos.contains(arquivo.nome))
                faltam << arquivo;
        return faltam;
    };
    QList<ArquivoEsquema> faltam;
    qsizetype proximo = 0;
    QString emCurso;  // the file being applied
    try {
        // Most starts find every file recorded, and write nothing.
        faltam = tabelaExiste(conexao) ? pendentes(registrados(conexao)) : arquivos;
        if (faltam.isEmpty())
            return resultado;
        prepararRegistro(conexao);
        // Held until every file is done: a start that comes meanwhile waits here, and then
        // finds the files recorded. The files' statements run in transactions of their own
        // (the server commits each change of the schema apart).
        db::Transaction trava(conexao, db::Transaction::Isolation::ReadCommitted, true);
        travar(trava, conexao);
        faltam = pendentes(registrados(conexao));
        for (; proximo < faltam.size(); ++proximo) {
            const ArquivoEsquema &arquivo = faltam[proximo];
            emCurso = arquivo.nome;
            for (const ComandoComErro &falha : ExecutarScript(runner, arquivo.sql)) {
                if (jaFeito(conexao, falha.comando))
                    continue;
                throw Falha{QStringLiteral("o comando \"%1\" falhou: %2").arg(inicio(falha.comando), texto(falha.erro))};
            }
            try {
                registrar(conexao, arquivo.nome);
            } catch (const db::Error &e) {
                throw Falha{QStringLiteral("não foi possível registrá-lo em %1 (%2).").arg(kTabela, texto(e))};
            }
            resultado.aplicados << arquivo.nome;
            emCurso.clear();
        }
        trava.rollback();
    } catch (const Falha &falha) {
        resultado.motivo = falha.motivo;
    } catch (const db::Error &e) {
        resultado.motivo = texto(e);
    }
    if (!resultado.motivo.isEmpty()) {
        for (qsizetype i = proximo; i < faltam.size(); ++i)
            resultado.naoAplicados << faltam[i].nome;
        // Empty when it failed before any file was begun: then none of them is to blame.
        resultado.arquivoComFalha = emCurso;
    }
    return resultado;
}

ResultadoEsquema AtualizarEsquemaNaPartida(const QList<ArquivoEsquema> &arquivos)
{
    ResultadoEsquema resultado = AtualizarEsquema(*dtmSistema->IBODatabase, *dtmSistema->IB_Script, arquivos);
    if (!resultado.ok()) {
        QStringList linhas{QStringLiteral("Alterações do banco de dados não aplicadas: %1").arg(resultado.naoAplicados.join(QStringLiteral(", ")))};
        if (!resultado.arquivoComFalha.isEmpty())
            linhas << QStringLiteral("%1: %2").arg(resultado.arquivoComFalha, resultado.motivo);
        else
            linhas << resultado.motivo;
        RegistrarNoLog(kFormulario, linhas);
    }
    return resultado;
}

void RecusarPartida(const ResultadoEsquema &resultado)
{
    QString mensagem = QStringLiteral("Não foi possível atualizar o banco de dados para esta versão do programa.\r\r");
    if (!resultado.arquivoComFalha.isEmpty())
        mensagem += QStringLiteral("Arquivo: %1\rMotivo: %2").arg(resultado.arquivoComFalha, resultado.motivo);
    else
        mensagem += QStringLiteral("Motivo: %1").arg(resultado.motivo);
    if (resultado.naoAplicados.size() > 1)
        mensagem += QStringLiteral("\r\rTambém ficaram por aplicar: %1").arg(resultado.naoAplicados.mid(1).join(QStringLiteral(", ")));
    mensagem += QStringLiteral("\r\rO sistema será encerrado; ao abri-lo novamente a atualização será tentada outra vez. "
                               "Se o problema continuar, comunique esta ocorrência ao administrador do sistema.");
    ui::dialogs().message(mensagem, ui::Dialogs::Error, ui::Dialogs::Ok);
    os::processEnd(1);
}

} // namespace frame
