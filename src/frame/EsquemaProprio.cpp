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

#include <optional>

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

// A name in a statement, quoted or not.
const QString kNome = QStringLiteral(R"re(("(?:[^"]|"")+"|[A-Za-z][A-Za-z0-9_$]*))re");

// Whether what the statement makes (a table, an index, a trigger ...) is in the database
// already: then its failure only says that it was run before.
bool jaFeito(db::Connection &conexao, const QString &comando)
{
    const QString sql = db::sqltext::withoutComments(comando).simplified();
    const auto casa = [&](const QString &padrao) {
        return QRegularExpression(QLatin1Char('^') + padrao.arg(kNome), QRegularExpression::CaseInsensitiveOption).match(sql);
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
    return false;
}

// A column's type as far as widening goes: text of a length, or a whole number of a rank.
struct Tipo {
    enum Familia { Texto, Inteiro } familia;
    int tamanho;  // characters of a text; 1, 2, 3 for SMALLINT, INTEGER, BIGINT
    QString texto;  // as the statement writes it
};

// The type a statement names ("VARCHAR(10)", "INTEGER" ...); none for the others, which are
// never judged wide enough.
std::optional<Tipo> tipoPedido(const QString &texto)
{
    static const QRegularExpression tipo(QStringLiteral(R"re(^(VARCHAR|CHARACTER\s+VARYING|CHAR|CHARACTER|SMALLINT|INTEGER|INT|BIGINT)\b\s*(?:\(\s*(\d+)\s*\))?)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tipo.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString nome = m.captured(1).toUpper().simplified();
    if (nome == QLatin1String("SMALLINT"))
        return Tipo{Tipo::Inteiro, 1, m.captured(0)};
    if (nome == QLatin1String("INTEGER") || nome == QLatin1String("INT"))
        return Tipo{Tipo::Inteiro, 2, m.captured(0)};
    if (nome == QLatin1String("BIGINT"))
        return Tipo{Tipo::Inteiro, 3, m.captured(0)};
    return Tipo{Tipo::Texto, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), m.captured(0)};
}

// The column as the database holds it; none when it is not there.
std::optional<std::optional<Tipo>> colunaGuardada(db::Connection &conexao, const QString &tabela, const QString &coluna)
{
    db::Transaction t(conexao);
    db::Statement consulta(conexao, &t);
    consulta.prepare(QStringLiteral("SELECT F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                                    "COALESCE(F.RDB$FIELD_SCALE, 0) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                    "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = :T AND R.RDB$FIELD_NAME = :C"));
    consulta.setParam(QStringLiteral("T"), tabela);
    consulta.setParam(QStringLiteral("C"), coluna);
    consulta.execute();
    if (!consulta.fetch())
        return std::nullopt;
    const int tipo = consulta.value(0).toInt();
    const int tamanho = consulta.value(1).toInt();
    const int escala = consulta.value(2).toInt();
    if (tipo == 37 || tipo == 14)  // VARCHAR, CHAR
        return std::optional<Tipo>(Tipo{Tipo::Texto, tamanho, {}});
    if (escala == 0 && (tipo == 7 || tipo == 8 || tipo == 16))  // SMALLINT, INTEGER, BIGINT
        return std::optional<Tipo>(Tipo{Tipo::Inteiro, tipo == 7 ? 1 : tipo == 8 ? 2 : 3, {}});
    return std::optional<Tipo>(std::nullopt);
}

// Whether the column already holds every value of the type asked for.
bool cabe(const std::optional<Tipo> &guardado, const Tipo &pedido)
{
    return guardado && guardado->familia == pedido.familia && guardado->tamanho >= pedido.tamanho;
}

// The clauses of an ALTER TABLE, split at the commas outside parentheses and quotes.
QStringList clausulas(const QString &texto)
{
    QStringList partes;
    int profundidade = 0;
    QChar aspas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspas = c;
        } else if (c == QLatin1Char('(')) {
            ++profundidade;
        } else if (c == QLatin1Char(')')) {
            --profundidade;
        } else if (c == QLatin1Char(',') && profundidade == 0) {
            partes << texto.mid(inicio, i - inicio).trimmed();
            inicio = i + 1;
        }
    }
    partes << texto.mid(inicio).trimmed();
    return partes;
}

// An ALTER TABLE that failed while the database already holds some of what it asks (columns
// added by hand, or a column already as wide or wider): the clauses it still lacks, to be run
// on their own; none when it holds all of them. Nothing (nullopt) when the statement is no
// such ALTER TABLE or holds none of it: its failure stands.
std::optional<QStringList> faltaDoAlterTable(db::Connection &conexao, const QString &comando)
{
    const QString sql = db::sqltext::withoutComments(comando).simplified();
    static const QRegularExpression alterTable(QStringLiteral(R"re(^ALTER\s+TABLE\s+%1\s+(.*?);?$)re").arg(kNome),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tabela = alterTable.match(sql);
    if (!tabela.hasMatch())
        return std::nullopt;
    const QString relacao = nomeGuardado(tabela.captured(1));
    static const QRegularExpression restricao(QStringLiteral(R"re(^ADD\s+CONSTRAINT\s+%1\s)re").arg(kNome),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression outraRestricao(QStringLiteral(R"re(^ADD\s+(PRIMARY|UNIQUE|FOREIGN|CHECK)\b)re"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression coluna(QStringLiteral(R"re(^ADD\s+%1\s+(.*)$)re").arg(kNome), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tipo(QStringLiteral(R"re(^ALTER\s+(?:COLUMN\s+)?%1\s+TYPE\s+(.*)$)re").arg(kNome),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList faltam;
    bool algumFeito = false;
    for (const QString &clausula : clausulas(tabela.captured(2))) {
        if (const QRegularExpressionMatch m = restricao.match(clausula); m.hasMatch()) {
            const bool la = existe(conexao,
                                   QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                                  "WHERE RDB$RELATION_NAME = :T AND RDB$CONSTRAINT_NAME = :N"),
                                   {{QStringLiteral("T"), relacao}, {QStringLiteral("N"), nomeGuardado(m.captured(1))}});
            algumFeito = algumFeito || la;
            if (!la)
                faltam << clausula;
            continue;
        }
        if (outraRestricao.match(clausula).hasMatch()) {
            faltam << clausula;
            continue;
        }
        if (const QRegularExpressionMatch m = coluna.match(clausula); m.hasMatch()) {
            const auto guardada = colunaGuardada(conexao, relacao, nomeGuardado(m.captured(1)));
            if (!guardada) {
                faltam << clausula;
                continue;
            }
            algumFeito = true;
            // There, but narrower than asked: widened instead of added.
            const std::optional<Tipo> pedido = tipoPedido(m.captured(2));
            if (pedido && *guardada && !cabe(*guardada, *pedido))
                faltam << QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(m.captured(1), pedido->texto);
            continue;
        }
        if (const QRegularExpressionMatch m = tipo.match(clausula); m.hasMatch()) {
            const auto guardada = colunaGuardada(conexao, relacao, nomeGuardado(m.captured(1)));
            const std::optional<Tipo> pedido = tipoPedido(m.captured(2));
            if (guardada && pedido && cabe(*guardada, *pedido)) {
                algumFeito = true;
                continue;
            }
        }
        faltam << clausula;
    }
    if (!algumFeito)
        return std::nullopt;
    return faltam;
}

// Whether what a failed statement asks is in the database now: made before (a file run by
// hand, another start), or held in a wider or equal form; an ALTER TABLE that holds part of
// it gets the rest run on its own, and its failure, if it fails, becomes the statement's.
bool concluido(db::Connection &conexao, ComandoComErro &falha)
{
    if (jaFeito(conexao, falha.comando))
        return true;
    const std::optional<QStringList> faltam = faltaDoAlterTable(conexao, falha.comando);
    if (!faltam)
        return false;
    if (faltam->isEmpty())
        return true;
    const QString relacao = QRegularExpression(QStringLiteral(R"re(^\s*ALTER\s+TABLE\s+%1)re").arg(kNome),
                                               QRegularExpression::CaseInsensitiveOption)
                                .match(db::sqltext::withoutComments(falha.comando))
                                .captured(1);
    const QString resto = QStringLiteral("ALTER TABLE %1 %2").arg(relacao, faltam->join(QStringLiteral(", ")));
    try {
        db::Transaction t(conexao);
        t.start();
        db::Statement::exec(conexao, resto, {}, &t);
        t.commit();
        return true;
    } catch (const db::Error &e) {
        falha = {e, resto};
        return false;
    }
}

// Raised inside this unit to end the work with the user's reason, and the server's own
// text for the details.
struct Falha {
    QString motivo;
    QString detalhes;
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
    throw Falha{QStringLiteral("não foi possível criar %1.").arg(oque), ultimo};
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
                                .arg(EsperaEsquema.count()),
                            {}};
            if (!ocupada)
                throw Falha{QStringLiteral("não foi possível reservar o banco de dados para a atualização."), texto(e)};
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
            // Judged as each one fails, before the next runs: what a later statement builds on
            // is there by then.
            const QList<ComandoComErro> falhas =
                ExecutarScript(runner, arquivo.sql, [&](ComandoComErro &falha) { return concluido(conexao, falha); });
            if (!falhas.isEmpty()) {
                const ComandoComErro &falha = falhas.first();
                throw Falha{QStringLiteral("o banco de dados recusou o comando \"%1\".").arg(inicio(falha.comando)), texto(falha.erro)};
            }
            try {
                registrar(conexao, arquivo.nome);
            } catch (const db::Error &e) {
                throw Falha{QStringLiteral("não foi possível registrá-lo em %1.").arg(kTabela), texto(e)};
            }
            resultado.aplicados << arquivo.nome;
            emCurso.clear();
        }
        trava.rollback();
    } catch (const Falha &falha) {
        resultado.motivo = falha.motivo;
        resultado.detalhes = falha.detalhes;
    } catch (const db::Error &e) {
        resultado.motivo = QStringLiteral("não foi possível ler o que já foi aplicado ao banco de dados.");
        resultado.detalhes = texto(e);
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
        if (!resultado.detalhes.isEmpty())
            linhas << resultado.detalhes;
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
    mensagem += QStringLiteral("\r\rO sistema será encerrado agora.");
    // A file the database refuses needs the administrator; anything else (another station
    // taking too long) may pass by itself.
    if (!resultado.arquivoComFalha.isEmpty())
        mensagem += QStringLiteral(" Mostre esta mensagem ao administrador do sistema: o banco de dados precisa ser corrigido "
                                   "para que este arquivo possa ser aplicado. Feito isso, abra o sistema novamente e a atualização será concluída.");
    else
        mensagem += QStringLiteral(" Aguarde alguns minutos e abra o sistema novamente; se o problema continuar, "
                                   "mostre esta mensagem ao administrador do sistema.");
    if (!resultado.detalhes.isEmpty())
        mensagem += QStringLiteral("\r\rDetalhes (também no registro de erros): %1").arg(resultado.detalhes);
    ui::dialogs().message(mensagem, ui::Dialogs::Error, ui::Dialogs::Ok);
    os::processEnd(1);
}

} // namespace frame
