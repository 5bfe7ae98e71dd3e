#include "data/udtmSistema.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "data/Conflitos.h"
#include "data/DataModule.h"
#include "data/ErrorLog.h"
#include "dataset/ScriptRunner.h"
#include "dataset/UnitOfWork.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "os/Clock.h"
#include "os/IniFile.h"
#include "os/Process.h"
#include "os/Shell.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <stdexcept>

TdtmSistema *dtmSistema = nullptr;

namespace {

const QString kSistemaIni = QStringLiteral("sistema.ini");

// Counter rows are shared by every instance of every program of the suite: a clash with
// another instance is retried, never answered with a value someone else also got.
template <typename Work>
auto onCounters(db::Connection &conn, Work work) -> decltype(work(std::declval<db::Transaction &>()))
{
    return data::semConflito(conn, QStringLiteral("CONTADORES"), work);
}

// Record IDs are never handed back: a row cancelled or undone leaves a gap in its table's
// numbers, nothing more. So they are taken in a short transaction of their own even while a
// unit of work is in progress: taken in the unit, the table's counter would stay held until
// the unit ends, and every workstation adding a row to that table would wait for it (a count
// being filled holds the counter of every count's lines). Only a counter row the unit has
// written itself is taken in the unit (a first start holds the counters of the tables it
// seeds, so that a second program waits for it): a transaction of its own would wait for
// the unit that holds it, which waits for the ID.
// Document numbers are another matter: a number must be handed back when its document is
// undone, so those stay in the unit (onCounters).
template <typename Work>
auto onIdCounter(db::Connection &conn, const QString &tabela, Work work) -> decltype(work(std::declval<db::Transaction &>()))
{
    if (db::Transaction *unit = conn.workTransaction()) {
        const bool heldByUnit =
            conn.kept(QStringLiteral("SELECT 1 FROM SIS_CODIGOS WHERE TX_TABELA = :TABELA AND RDB$RECORD_VERSION = CURRENT_TRANSACTION"),
                      unit)
                .firstValue({{QStringLiteral("TABELA"), tabela}})
                .isValid();
        if (heldByUnit)
            return onCounters(conn, work);
    }
    return data::semConflitoAParte(conn, work);
}

qint64 parseNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw core::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return n;
}

// The text read as a whole number, 0 when it is not one.
qint64 lenientNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// What refused an operation when a rule the database holds did (a CHECK constraint, a
// trigger or procedure raising an exception: other programs of the suite add such rules),
// said for the user; empty for any other failure.
QString recusaDoBanco(const db::Error &error)
{
    const QStringList &linhas = error.lines();
    if (error.codes().contains(db::isc::check_constraint)) {
        static const QRegularExpression regra(QStringLiteral(R"re(CHECK constraint\s+"?([^"\s]+)"?\s+on view or table\s+"?([^"\s]+)"?)re"));
        for (const QString &linha : linhas) {
            const QRegularExpressionMatch m = regra.match(linha);
            if (m.hasMatch())
                return QStringLiteral(" pela regra %1 da tabela %2.").arg(m.captured(1), m.captured(2));
        }
        return QStringLiteral(": %1").arg(linhas.value(0).trimmed());
    }
    if (error.codes().contains(db::isc::except)) {
        // "exception N", the exception's name, its text (the one given where it was raised,
        // or its own), where it was raised.
        QString texto = linhas.value(2).trimmed();
        if (texto.isEmpty() || texto.startsWith(QLatin1String("At ")))
            texto = linhas.value(1).trimmed();
        while (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
        return QStringLiteral(": %1.").arg(texto);
    }
    return {};
}

} // namespace

QString FormatarNumeracao(qint64 numero)
{
    const QString digits = QString::number(numero < 0 ? -numero : numero).rightJustified(5, QLatin1Char('0'));
    return numero < 0 ? QLatin1Char('-') + digits : digits;
}

TdtmSistema::TdtmSistema(QObject *parent)
    : TdtmSistema(Environment{QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1), {}}, parent)
{
}

TdtmSistema::TdtmSistema(const Environment &environment, QObject *parent) : QObject(parent), m_env(environment)
{
    setObjectName(QStringLiteral("dtmSistema"));
    dtmSistema = this;
    IBODatabase = new db::Connection(this);
    IBODatabase->setObjectName(QStringLiteral("IBODatabase"));
    IBODatabase->afterConnect = [this] { IBODatabaseAfterConnect(); };
    IBODatabase->onError = [this](const db::Error &e, bool &raise) { IBODatabaseError(e, raise); };
    IB_Script = new ds::ScriptRunner(*IBODatabase);
    IB_Script->onError = [this](const db::Error &e, const QString &statement) { IB_ScriptError(e, statement); };

    qryConsulta = makeQuery(QStringLiteral("qryConsulta"), QString(), nullptr);
    tblEmpresa = makeQuery(QStringLiteral("tblEmpresa"), QStringLiteral("SELECT * FROM SIS_EMPRESA"), &dtsEmpresa);
    tblCodigos = makeQuery(QStringLiteral("tblCodigos"), QStringLiteral("SELECT * FROM SIS_CODIGOS"), &dtsCodigos);
    tblUsuarios = makeQuery(QStringLiteral("tblUsuarios"), QStringLiteral("SELECT * FROM SIS_USUARIOS\nORDER BY TX_NOME"), &dtsUsuarios);
    tblAcessos = makeQuery(QStringLiteral("tblAcessos"), QStringLiteral("SELECT * FROM SIS_ACESSOS"), &dtsAcessos);
    tblGrupos = makeQuery(QStringLiteral("tblGrupos"), QStringLiteral("SELECT * FROM SIS_GRUPOS\nORDER BY TX_DESCRICAO"), &dtsGrupos);
    tblGruposAcessos = makeQuery(QStringLiteral("tblGruposAcessos"),
                                 QStringList{QStringLiteral("SELECT "), QStringLiteral("SIS_GRUPOS_ACESSOS.*,"),
                                             QStringLiteral("SIS_ACESSOS.CD_ACESSO,"), QStringLiteral("SIS_ACESSOS.TX_DESCRICAO,"),
                                             QStringLiteral("SIS_ACESSOS.ID_PARENT"), QStringLiteral("FROM "),
                                             QStringLiteral("SIS_GRUPOS_ACESSOS,"), QStringLiteral("SIS_ACESSOS"),
                                             QStringLiteral("WHERE "), QStringLiteral("ID_GRUPO = :ID_GRUPO"), QStringLiteral("AND"),
                                             QStringLiteral("SIS_GRUPOS_ACESSOS.ID_ACESSO = SIS_ACESSOS.ID_ACESSO"),
                                             QStringLiteral("ORDER BY SIS_ACESSOS.CD_ACESSO")}
                                     .join(QLatin1Char('\n')),
                                 &dtsGruposAcessos);
    tblGruposAcessos->setUpdateTable(QStringLiteral("SIS_GRUPOS_ACESSOS"));
    tblGruposAcessos->setKeyFields(QStringLiteral("SIS_GRUPOS_ACESSOS.ID_GRUPO;SIS_GRUPOS_ACESSOS.ID_ACESSO"));
    tblGruposAcessos->setMasterSource(dtsGrupos);
    tblGruposUsuarios = makeQuery(QStringLiteral("tblGruposUsuarios"),
                                  QStringLiteral("SELECT * FROM SIS_USUARIOS\nWHERE ID_GRUPO = :ID_GRUPO\nORDER BY TX_NOME"),
                                  &dtsGruposUsuarios);
    tblGruposUsuarios->setMasterSource(dtsGrupos);
    tblIdentificacaoISO = makeQuery(QStringLiteral("tblIdentificacaoISO"), QStringLiteral("SELECT * FROM ZDW_IDENTIFICACOES"), &dtsIdentificacaoISO);
    tblVersao = makeQuery(QStringLiteral("tblVersao"), QStringLiteral("SELECT * FROM SIS_VERSAO"), &dtsVersao);
    tblServerDateTime = makeQuery(QStringLiteral("tblServerDateTime"),
                                  QStringLiteral("SELECT CURRENT_TIMESTAMP AS DT_SERVIDOR FROM RDB$DATABASE"), &dtsServerDateTime);
    tblServerDateTime->setReadOnlyQuery(true);
    tblNumeracao = makeQuery(QStringLiteral("tblNumeracao"), QStringLiteral("SELECT * FROM SIS_NUMERACAO\nORDER BY TX_DESCRICAO"), &dtsNumeracao);
    tblRelatorios = makeQuery(QStringLiteral("tblRelatorios"), QStringLiteral("SELECT * FROM SIS_RELATORIOS\nORDER BY TX_RELATORIO"), &dtsRelatorios);
    tblBackup = makeQuery(QStringLiteral("tblBackup"), QStringLiteral("SELECT * FROM SIS_BACKUP"), &dtsBackup);
    tblInternet = makeQuery(QStringLiteral("tblInternet"), QStringLiteral("SELECT * FROM SIS_INTERNET"), &dtsInternet);
    tblImpressoras = makeQuery(QStringLiteral("tblImpressoras"), QStringLiteral("SELECT * FROM SIS_IMPRESSORAS"), &dtsImpressoras);
    tblMigracoes = makeQuery(QStringLiteral("tblMigracoes"), QStringLiteral("SELECT * FROM SIS_MIGRACOES"), &dtsMigracoes);
    createReportPipelines();

    regOcultarNotas.setValueName(QStringLiteral("OcultarNotas"));
    regOcultarNotas.setValueType(os::vtInteger);

    declareFields();
    bindRecordRules();
    DataModuleCreate();
}

TdtmSistema::~TdtmSistema()
{
    if (dtmSistema == this)
        dtmSistema = nullptr;
    // The connection goes with this module: the end of the process must not reach it.
    os::cancelAtProcessEnd(m_closeAtProcessEnd);
    delete IB_Script;
}

ds::Query *TdtmSistema::makeQuery(const QString &name, const QString &sql, ds::DataSource **source)
{
    auto *q = new ds::Query(IBODatabase, this);
    q->setObjectName(name);
    q->setSql(sql);
    if (source) {
        *source = new ds::DataSource(q, this);
        (*source)->setObjectName(QStringLiteral("dts") + name.mid(3));
    }
    return q;
}

void TdtmSistema::declareFields()
{
    tblEmpresa->declareField(QStringLiteral("ID_EMPRESA")).setRequired();
    tblCodigos->declareField(QStringLiteral("TX_TABELA")).setRequired();
    for (ds::Query *q : {tblUsuarios, tblGruposUsuarios}) {
        q->declareField(QStringLiteral("ID_USUARIO")).setRequired();
    }
    tblUsuarios->addLookupField(QStringLiteral("TX_GRUPO"), ds::FieldType::String, 60, tblGrupos,
                                QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"), QStringLiteral("TX_DESCRICAO"));
    tblAcessos->declareField(QStringLiteral("ID_ACESSO")).setRequired();
    tblGrupos->declareField(QStringLiteral("ID_GRUPO")).setRequired();
    tblGrupos->declareField(QStringLiteral("ID_USUARIO")).setRequired();
    for (const char *name : {"ID_GRUPO", "ID_USUARIO", "ID_ACESSO"})
        tblGruposAcessos->declareField(QString::fromLatin1(name)).setRequired();
    tblGruposAcessos->addCalculatedField(QStringLiteral("NR_IMAGEM"), ds::FieldType::Integer);
    tblIdentificacaoISO->declareField(QStringLiteral("ID_IDENTIFICACAO")).setRequired();
    tblVersao->declareField(QStringLiteral("CD_VERSAO"));
    tblNumeracao->declareField(QStringLiteral("TX_TABELA")).setRequired();
    tblRelatorios->declareField(QStringLiteral("ID_RELATORIO")).setRequired();
    tblRelatorios->declareField(QStringLiteral("TX_RELATORIO")).setDisplayLabel(QStringLiteral("Modelos"));
    tblRelatorios->declareField(QStringLiteral("DT_ATUALIZACAO")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    tblBackup->declareField(QStringLiteral("ID_BACKUP")).setRequired();
    for (int i = 1; i <= 4; ++i)
        tblBackup->declareField(QStringLiteral("HR_BACKUP_%1").arg(i)).setEditMask(QStringLiteral("##:##"));
    tblInternet->declareField(QStringLiteral("ID_INTERNET")).setRequired();
    tblImpressoras->declareField(QStringLiteral("TX_DESCRICAO")).setDisplayLabel(QStringLiteral("Descrição"));
    tblImpressoras->declareField(QStringLiteral("TX_PORTA")).setDisplayLabel(QStringLiteral("Porta"));
    tblImpressoras->declareField(QStringLiteral("ID_IMPRESSORA")).setRequired();
    tblMigracoes->declareField(QStringLiteral("ID_MIGRACAO")).setRequired();
}

void TdtmSistema::bindRecordRules()
{
    auto idFrom = [this](const QString &keyField, const QString &counter) {
        return [this, keyField, counter](ds::Dataset &ds) { ds[keyField].setAsInteger(ProximoCodigo(counter)); };
    };
    auto stamp = [this](ds::Dataset &ds) { Carimbar(ds); };
    auto stampDate = [this](ds::Dataset &ds) { CarimbarData(ds); };

    tblEmpresa->beforePost = stamp;

    // tblUsuariosAfterInsert / tblGruposUsuariosAfterInsert: key and the current group.
    auto newUser = [this](ds::Dataset &ds) {
        ds[QStringLiteral("ID_USUARIO")].setAsInteger(ProximoCodigo(QStringLiteral("SIS_USUARIOS")));
        ds[QStringLiteral("ID_GRUPO")].setValue(tblGrupos->active() ? tblGrupos->fieldByName(QStringLiteral("ID_GRUPO"))->value() : QVariant());
    };
    tblUsuarios->afterInsert = newUser;
    tblUsuarios->beforePost = stampDate;
    tblGruposUsuarios->afterInsert = newUser;
    tblGruposUsuarios->beforePost = stampDate;

    tblAcessos->afterInsert = idFrom(QStringLiteral("ID_ACESSO"), QStringLiteral("SIS_ACESSOS"));
    tblGrupos->afterInsert = idFrom(QStringLiteral("ID_GRUPO"), QStringLiteral("SIS_GRUPOS"));
    tblGrupos->beforePost = stamp;
    tblGruposAcessos->beforePost = stamp;
    tblGruposAcessos->onCalcFields = [this](ds::Dataset &ds) { tblGruposAcessosCalcFields(ds); };
    tblIdentificacaoISO->afterInsert = idFrom(QStringLiteral("ID_IDENTIFICACAO"), QStringLiteral("SIS_IDENTIFICACAO"));
    tblIdentificacaoISO->beforePost = stamp;
    tblNumeracao->beforePost = [this](ds::Dataset &ds) { tblNumeracaoBeforePost(ds); };
    tblRelatorios->afterInsert = idFrom(QStringLiteral("ID_RELATORIO"), QStringLiteral("SIS_RELATORIOS"));
    tblRelatorios->beforePost = stamp;
    tblImpressoras->afterInsert = idFrom(QStringLiteral("ID_IMPRESSORA"), QStringLiteral("SIS_IMPRESSORAS"));
    tblImpressoras->beforePost = stamp;
    tblMigracoes->beforePost = [](ds::Dataset &ds) { ds[QStringLiteral("DT_MIGRACAO")].setAsDateTime(os::Clock::now()); };
}

void TdtmSistema::Carimbar(ds::Dataset &dataset)
{
    data::DataModule::stamp()(dataset);
}

void TdtmSistema::CarimbarData(ds::Dataset &dataset)
{
    data::DataModule::stampDate()(dataset);
}

void TdtmSistema::tblNumeracaoBeforePost(ds::Dataset &dataset)
{
    ds::Field &numero = dataset[QStringLiteral("CD_NUMERACAO")];
    numero.setAsString(FormatarNumeracao(lenientNumber(numero.asString())));
    Carimbar(dataset);
}

void TdtmSistema::tblGruposAcessosCalcFields(ds::Dataset &dataset)
{
    static const QHash<QString, int> imagens{{QStringLiteral("N"), 1}, {QStringLiteral("S"), 2}, {QStringLiteral("C"), 3}};
    const auto imagem = imagens.constFind(dataset[QStringLiteral("TP_ACESSO")].asString());
    if (imagem != imagens.constEnd())
        dataset[QStringLiteral("NR_IMAGEM")].setAsInteger(*imagem);
}

// ------------------------------------------------------------------ creation

void TdtmSistema::DataModuleCreate()
{
    // Starts closed, with the program's number and date formats.
    IBODatabase->disconnect();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // sistema.ini lies in the program's folder.
    PastaSistema = m_env.programFolder;
    if (!PastaSistema.endsWith(QLatin1Char('/')))
        PastaSistema += QLatin1Char('/');
    const os::IniFile ini(PastaSistema + kSistemaIni);

    // While an update of the installation runs, nothing may open the database.
    if (ini.readString(QStringLiteral("Atualização"), QStringLiteral("Situação"), QStringLiteral("N")) == QLatin1String("S")) {
        ui::dialogs().message(QStringLiteral("O Quelvora está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para tentar novamente."),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        os::processEnd(1);
    }

    // The suite's picture folders, below the program's.
    PastaProdutos = PastaSistema + QStringLiteral("produtos/");
    PastaFuncionarios = PastaSistema + QStringLiteral("funcionarios/");
    PastaCandidatos = PastaSistema + QStringLiteral("candidatos/");
    PastaAlunos = PastaSistema + QStringLiteral("alunos/");
    PastaPonto = PastaSistema + QStringLiteral("ponto/");

    // "BD=xxx" as the first argument picks one of the databases listed under [Bancos].
    const QString first = m_env.arguments.value(0);
    if (first.startsWith(QLatin1String("BD="))) {
        SeletorBanco = first.mid(3, 3);
        CaminhoBanco = ini.readString(QStringLiteral("Bancos"), QStringLiteral("Dir") + SeletorBanco, QString());
    } else {
        CaminhoBanco = ini.readString(QStringLiteral("Dados"), QStringLiteral("Dir"), QString());
    }

    // Without a database there is nothing to run.
    if (CaminhoBanco.isEmpty()) {
        ui::dialogs().message(QStringLiteral("Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do executável ou as propriedades do atalho."),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
        os::processEnd(1);
    }

    // The temporary database lies beside the main one unless sistema.ini names it; a key
    // present but empty leaves it empty on purpose.
    BancoTemp = ini.readString(QStringLiteral("Temp"), QStringLiteral("Dir"), QString());
    if (BancoTemp.isEmpty()) {
        const int cut = qMax(CaminhoBanco.lastIndexOf(QLatin1Char('/')),
                             qMax(CaminhoBanco.lastIndexOf(QLatin1Char('\\')), CaminhoBanco.lastIndexOf(QLatin1Char(':'))));
        BancoTemp = ini.readString(QStringLiteral("Temp"), QStringLiteral("Dir"), CaminhoBanco.left(cut + 1) + QStringLiteral("temp.gdb"));
    }

    AjustarDataHora = ini.readBool(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), true);

    // The engine takes its lock folder from the first database the process opens: every
    // program opening this one shares the folder beside it.
    db::prepareEmbeddedEngine(CaminhoBanco);

    // The database user's password is configuration of the installation, and nothing else
    // stands in for it: without one, a server refuses the login (the local engine needs
    // none). However the process ends, the connection is closed first.
    IBODatabase->setDatabaseName(CaminhoBanco);
    IBODatabase->setPassword(ini.readString(QStringLiteral("Dados"), QStringLiteral("Senha"), QString()));
    os::cancelAtProcessEnd(m_closeAtProcessEnd);
    m_closeAtProcessEnd = os::atProcessEnd([conn = IBODatabase] {
        try {
            conn->disconnect();
        } catch (...) {
        }
    });

    tmrConexaoTimer();

    TipoInstalacao = ini.readString(QStringLiteral("Instalacao"), QStringLiteral("Tipo"), QString());

    readCounterPrinter();

    // The release notes are read afresh on each start; whether the user hides them is kept
    // under the program's own key.
    NotasVersao.clear();
    regOcultarNotas.setPath(QStringLiteral("Software\\%1\\%2").arg(AppVerInfo.companyName(), AppVerInfo.originalFilename()));
}

void TdtmSistema::readCounterPrinter()
{
    // The suite keeps this file in a folder named after the company, machine-wide.
    const QString file = !m_env.counterPrinterSettings.isEmpty()
                             ? m_env.counterPrinterSettings
                             : QStringLiteral("/etc/%1/sistema.ini").arg(AppVerInfo.companyName());
    const os::IniFile ini(file);
    const QString section = QStringLiteral("Impressora40");
    // A device or file path keeps its case: paths are case-sensitive here. Port names ("lpt1")
    // are recognised in any case by the printer output.
    Impressora40.Nome = ini.readString(section, QStringLiteral("Nome"), QStringLiteral("LPT1"));
    Impressora40.Avanco = ini.readInteger(section, QStringLiteral("Avanço"), 9);
    Impressora40.Cortar = ini.readString(section, QStringLiteral("Cortar"), QStringLiteral("N")).toUpper();
    Impressora40.Vias = ini.readInteger(section, QStringLiteral("Vias"), 1);
    Impressora40.Tipo = ini.readString(section, QStringLiteral("Tipo"), QStringLiteral("M")).toUpper();
    Impressora40.Impressao = ini.readString(section, QStringLiteral("Impressão"), QStringLiteral("P")).toUpper();
}

void TdtmSistema::tmrConexaoTimer()
{
    // A failure to connect reaches IBODatabaseError, which ends the process.
    IBODatabase->connect();

    if (AjustarDataHora) {
        const QDateTime servidor = DataHoraServidor();
        os::Clock::setSystemClock(servidor.addMSecs(-servidor.time().msec()));  // to the second
    }

    // A new database gets its first rows. Two programs making their first start at the same
    // moment must neither seed twice nor trip over each other's rows: one seeds, whole, in a
    // unit of work that holds the groups' counter; the other waits for it, meets the
    // conflict, and then finds the rows there. Most starts find them and write nothing.
    constexpr int attempts = 10;
    for (int attempt = 1; faltamLinhasIniciais(); ++attempt) {
        try {
            const db::QuietErrors quiet(*IBODatabase);
            ds::UnitOfWork unit(*IBODatabase);
            data::segurarContador(*IBODatabase, QStringLiteral("SIS_GRUPOS"));
            semear();
            unit.commit();
        } catch (const db::Error &e) {
            for (ds::Query *q : {tblGrupos, tblUsuarios, tblEmpresa, tblVersao, tblInternet, tblBackup}) {
                if (q->editing())
                    q->cancel();
                q->close();
            }
            // Another program starting at the same moment holds or has just written the same rows.
            if (!data::emConflito(e) || attempt >= attempts)
                IBODatabase->fail(e);  // answered as any database error is
            QThread::msleep(20 * attempt);
        }
    }
    tblAcessos->open();
    tblGrupos->open();
    tblUsuarios->open();
    tblGruposAcessos->open();
}

bool TdtmSistema::faltamLinhasIniciais()
{
    return db::Statement::scalar(*IBODatabase,
                                 QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM SIS_GRUPOS) AND EXISTS (SELECT 1 FROM SIS_USUARIOS) "
                                                "AND EXISTS (SELECT 1 FROM SIS_EMPRESA) AND EXISTS (SELECT 1 FROM SIS_VERSAO) "
                                                "AND EXISTS (SELECT 1 FROM SIS_INTERNET) AND EXISTS (SELECT 1 FROM SIS_BACKUP) "
                                                "THEN 0 ELSE 1 END FROM RDB$DATABASE"))
               .toInt()
           != 0;
}

// The administrators' group, the administrator, the company, the version, the e-mail and
// backup settings, each where its table has no row.
void TdtmSistema::semear()
{
    tblGrupos->open();
    if (tblGrupos->isEmpty()) {
        tblGrupos->append();
        (*tblGrupos)[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("ADMINISTRADOR DO SISTEMA"));
        tblGrupos->post();
    }

    tblUsuarios->open();
    if (tblUsuarios->isEmpty()) {
        tblUsuarios->append();
        for (const char *name : {"TX_NOME", "TX_USUARIO", "TX_SENHA", "TX_SENHA2"})
            (*tblUsuarios)[QString::fromLatin1(name)].setAsString(QStringLiteral("BREDUX"));
        (*tblUsuarios)[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("ADMINISTRADOR DO SISTEMA"));
        (*tblUsuarios)[QStringLiteral("ID_GRUPO")].setValue((*tblGrupos)[QStringLiteral("ID_GRUPO")].value());
        tblUsuarios->post();
    }
    // Read again once the unit is over.
    tblUsuarios->close();
    tblGrupos->close();

    tblEmpresa->open();
    if (tblEmpresa->isEmpty()) {
        tblEmpresa->append();
        (*tblEmpresa)[QStringLiteral("ID_EMPRESA")].setAsInteger(1);
        (*tblEmpresa)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("NOME DA EMPRESA"));
        tblEmpresa->post();
    }
    tblEmpresa->close();

    // The version row is posted with no column set: the database gives CD_VERSAO its default.
    tblVersao->open();
    if (tblVersao->isEmpty()) {
        tblVersao->append();
        tblVersao->post();
    }
    tblVersao->close();

    // The e-mail settings start as the company's.
    tblInternet->open();
    if (tblInternet->isEmpty()) {
        tblEmpresa->open();
        tblInternet->append();
        (*tblInternet)[QStringLiteral("ID_INTERNET")].setAsInteger(1);
        for (const char *name : {"TX_EMAIL_CONTA", "TX_EMAIL_USUARIO", "TX_EMAIL_SENHA", "TX_EMAIL_SMTP", "TX_EMAIL_POP"})
            (*tblInternet)[QString::fromLatin1(name)].setValue((*tblEmpresa)[QString::fromLatin1(name)].value());
        tblInternet->post();
        tblEmpresa->close();
    }
    tblInternet->close();

    tblBackup->open();
    if (tblBackup->isEmpty()) {
        tblBackup->append();
        (*tblBackup)[QStringLiteral("ID_BACKUP")].setAsInteger(1);
        tblBackup->post();
    }
    tblBackup->close();
}

void TdtmSistema::IBODatabaseAfterConnect()
{
    tblVersao->open();
    VersaoPrograma = AppVerInfo.fileVersion();
    if (!VersaoPrograma.isEmpty()) {
        tblVersao->first();
        const QString v = tblVersao->isEmpty() ? QString() : (*tblVersao)[QStringLiteral("CD_VERSAO")].asString();
        if (v != VersaoPrograma.left(v.size())) {
            ui::dialogs().message(QStringLiteral("A versão do banco de dados (%1) é diferente da versão do programa (%2). Por favor atualize o seu sistema.")
                                      .arg(v, VersaoPrograma),
                                  ui::Dialogs::Error, ui::Dialogs::Ok);
            os::processEnd(1);
        }
    }
    tblVersao->close();
}

QDateTime TdtmSistema::DataHoraServidor()
{
    tblServerDateTime->close();
    tblServerDateTime->open();
    const QDateTime server = (*tblServerDateTime)[QStringLiteral("DT_SERVIDOR")].asDateTime();
    tblServerDateTime->close();
    return server.isValid() ? server : os::Clock::now();
}

void TdtmSistema::IniciarSistema()
{
    if (iniciarSistema)
        iniciarSistema();
}

// ------------------------------------------------------------------ access rights

bool TdtmSistema::TemAcesso(const QString &codigo)
{
    tblGrupos->open();
    // A user whose group is gone is judged as a group without rights rows: never by the
    // group that happens to be current (another user's, after a logoff).
    if (!tblGrupos->locate(QStringLiteral("ID_GRUPO"), IdGrupo))
        return true;
    tblAcessos->open();
    tblGruposAcessos->open();
    if (!tblAcessos->locate(QStringLiteral("CD_ACESSO"), codigo))
        return true;
    if (!tblGruposAcessos->locate(QStringLiteral("ID_ACESSO"), (*tblAcessos)[QStringLiteral("ID_ACESSO")].value()))
        return true;
    return (*tblGruposAcessos)[QStringLiteral("TP_ACESSO")].asString() == QLatin1String("S");
}

// ------------------------------------------------------------------ database errors

void TdtmSistema::IBODatabaseError(const db::Error &error, bool &raise)
{
    // Whatever the answer, the operation that failed is abandoned with the silent abort:
    // its caller never takes the failure for success.
    raise = false;
    try {
        appendErrorLog(PastaSistema, ErrorLogEntry{os::Clock::now(), AppVerInfo.originalFilename(), FormularioAtual,
                                                   AppVerInfo.fileVersion(), os::computerName(), NomeUsuario, error.lines()});
    } catch (const ErrorLogWriteError &e) {
        // Shown as any unhandled error is shown; the answer below still comes, or the
        // decision to end or to go on would be lost with the log.
        ui::dialogs().message(e.message(), ui::Dialogs::Error, ui::Dialogs::Ok);
    }
    struct Answer {
        long code;
        const char *text;
        ui::Dialogs::Kind kind;
        bool goOn;
    };
    static const Answer answers[] = {
        {335544333, "O banco de dados parece estar inconsistente.\r\rPor favor, contacte o administrador do sistema.", ui::Dialogs::Error, false},
        {335544335, "O banco de dados parece estar corrompido.\r\rPor favor, contacte o administrador do sistema.", ui::Dialogs::Error, false},
        {335544336, "Este registro está em uso por outro usuário. Clique OK para continuar", ui::Dialogs::Warning, true},
        {335544345, "Ocorreu uma atualização simultânea de registro.", ui::Dialogs::Warning, true},
        {335544375, "Servidor de banco de dados Firebird não disponível.\rPor favor, contacte o administrador do sistema.", ui::Dialogs::Error, false},
        {335544404, "O banco de dados está corrompido.\r\rPor favor, contacte o administrador do sistema.", ui::Dialogs::Error, false},
        {335544466, "Houve uma violação de integridade no sistema. Não é possível realizar esta operação.", ui::Dialogs::Warning, true},
        {335544665, "Não é possível confirmar um registro duplicado. Clique OK para continuar", ui::Dialogs::Warning, true},
        {335544704, "O endereço IP do servidor especificado no arquivo INI não foi encontrado.\r\rPor favor, contacte o administrador da rede.", ui::Dialogs::Error, false},
    };
    // The client reports more than one code for a few failures; the answer goes by the one
    // that names the situation.
    long code = error.code();
    // A host name that does not resolve comes as a network error first.
    if (code == db::isc::network_error && error.codes().contains(db::isc::net_lookup_err))
        code = db::isc::net_lookup_err;
    // A connection that was working and broke (server stopped, network down) comes as
    // whichever of these the client met first: all of them are a lost connection.
    static const long lostFamily[] = {db::isc::net_read_err, db::isc::net_write_err, db::isc::conn_lost,
                                      db::isc::att_shutdown, db::isc::shutdown,
                                      335544648 /* connection lost to pipe server */};
    const auto lost = [](long c) { return std::find(std::begin(lostFamily), std::end(lostFamily), c) != std::end(lostFamily); };
    if (IBODatabase->connected()
        && (lost(code) || (code == db::isc::network_error && std::any_of(error.codes().begin(), error.codes().end(), lost))))
        code = db::isc::conn_lost;
    // A text longer than its column, or a number beyond its column's range, is a value the user
    // can correct, not a sick database: it is said so and the user goes on.
    if (error.codes().contains(db::isc::string_truncation)) {
        ui::dialogs().message(QStringLiteral("O texto informado é maior do que o campo aceita. Não é possível realizar esta operação."),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    static const long overflowFamily[] = {db::isc::numeric_out_of_range, db::isc::integer_overflow, db::isc::float_overflow};
    if (std::any_of(std::begin(overflowFamily), std::end(overflowFamily), [&](long c) { return error.codes().contains(c); })) {
        ui::dialogs().message(
            QStringLiteral("O número informado está fora do intervalo que o campo aceita. Não é possível realizar esta operação."),
            ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    // A record another workstation deleted while this one waited to write it: nothing was
    // written, and the user goes on.
    if (code == db::isc::random && error.lines().join(QLatin1Char(' ')).contains(QLatin1String("erased record"))) {
        ui::dialogs().message(QStringLiteral("Este registro foi apagado em outra estação de trabalho. Não é possível realizar esta operação."),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    // Nothing was written, and the row is still there to correct, as with a foreign key.
    if (const QString recusa = recusaDoBanco(error); !recusa.isEmpty()) {
        ui::dialogs().message(QStringLiteral("O banco de dados recusou esta operação%1\r\r"
                                             "Corrija os dados e confirme novamente, ou cancele a alteração.")
                                  .arg(recusa),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    for (const Answer &a : answers) {
        if (a.code != code)
            continue;
        ui::dialogs().message(QString::fromUtf8(a.text), a.kind, ui::Dialogs::Ok);
        if (!a.goOn)
            os::processEnd(1);
        return;
    }
    if (code == db::isc::network_error) {
        ui::dialogs().message(QStringLiteral("Não foi possível conectar ao banco:") + IBODatabase->databaseName()
                                  + QStringLiteral("\r\rPor favor, contacte o administrador da rede."),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
        os::processEnd(1);
    }
    if (code == db::isc::conn_lost) {
        if (!ui::dialogs().ask(QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?")))
            os::processEnd(1);
        IBODatabase->disconnect();
        IBODatabase->connect();
        return;
    }
    ui::dialogs().message(QStringLiteral("Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será interrompida neste momento.\r\rPor favor, comunique esta ocorrência ao administrador do sistema."),
                          ui::Dialogs::Error, ui::Dialogs::Ok);
    os::processEnd(1);
}

// A failing statement of a script shows nothing and raises nothing: a migration runs
// its statements and goes on, and the runner reports whether all of them went through.
void TdtmSistema::IB_ScriptError(const db::Error &, const QString &)
{
}

// ------------------------------------------------------------------ record IDs and numbering

int TdtmSistema::ProximoCodigo(const QString &tabela)
{
    // Each new line of a document takes one: its statements are prepared once.
    return onIdCounter(*IBODatabase, tabela, [&](db::Transaction &tr) {
        const QDateTime agora = os::Clock::now();
        db::Statement &up = IBODatabase->kept(QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + 1, "
                                                             "DT_ATUALIZACAO = :AGORA WHERE TX_TABELA = :TABELA"),
                                              &tr);
        up.setParam(QStringLiteral("AGORA"), agora);
        up.setParam(QStringLiteral("TABELA"), tabela);
        up.execute();
        if (up.rowsAffected() == 0) {
            db::Statement::exec(*IBODatabase,
                                QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO, DT_ATUALIZACAO) VALUES (:TABELA, 1, :AGORA)"),
                                {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("AGORA"), agora}}, &tr);
            return 1;
        }
        return IBODatabase->kept(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = :TABELA"), &tr)
            .firstValue({{QStringLiteral("TABELA"), tabela}})
            .toInt();
    });
}

int TdtmSistema::ReservarCodigos(const QString &tabela, int quantidade)
{
    if (quantidade < 1)
        throw std::invalid_argument("ReservarCodigos: at least one ID");
    return onIdCounter(*IBODatabase, tabela, [&](db::Transaction &tr) {
        const QDateTime agora = os::Clock::now();
        db::Statement up(*IBODatabase, &tr);
        up.prepare(QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = COALESCE(ID_CODIGO, 0) + :N, DT_ATUALIZACAO = :AGORA "
                                  "WHERE TX_TABELA = :TABELA"));
        up.setParam(QStringLiteral("N"), quantidade);
        up.setParam(QStringLiteral("AGORA"), agora);
        up.setParam(QStringLiteral("TABELA"), tabela);
        up.execute();
        if (up.rowsAffected() == 0) {
            db::Statement::exec(*IBODatabase,
                                QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO, DT_ATUALIZACAO) VALUES (:TABELA, :N, :AGORA)"),
                                {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("N"), quantidade}, {QStringLiteral("AGORA"), agora}},
                                &tr);
            return 1;
        }
        return db::Statement::scalar(*IBODatabase, QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = :TABELA"),
                                     {{QStringLiteral("TABELA"), tabela}}, &tr)
                   .toInt()
               - quantidade + 1;
    });
}

namespace {

struct Numeracao {
    bool encontrada = false;
    bool automatica = false;
    QString numero;
};

Numeracao lerNumeracao(db::Connection &conn, db::Transaction &tr, const QString &tabela, bool travar)
{
    db::Statement st(conn, &tr);
    st.prepare(QStringLiteral("SELECT CD_NUMERACAO, TP_AUTOMATICO FROM SIS_NUMERACAO WHERE TX_TABELA = :TABELA")
               + (travar ? QStringLiteral(" WITH LOCK") : QString()));
    st.setParam(QStringLiteral("TABELA"), tabela);
    st.execute();
    Numeracao n;
    if (st.fetch()) {
        n.encontrada = true;
        n.numero = st.value(0).toString();
        n.automatica = st.value(1).toString() == QLatin1String("S");
    }
    st.close();
    return n;
}

} // namespace

QString TdtmSistema::ProximaNumeracao(const QString &tabela)
{
    return onCounters(*IBODatabase, [&](db::Transaction &tr) -> QString {
        const Numeracao atual = lerNumeracao(*IBODatabase, tr, tabela, true);
        const QVariantMap carimbo{{QStringLiteral("TABELA"), tabela},
                                  {QStringLiteral("USUARIO"), IdUsuario},
                                  {QStringLiteral("AGORA"), os::Clock::now()}};
        if (!atual.encontrada) {
            QVariantMap params = carimbo;
            params.insert(QStringLiteral("NUMERO"), FormatarNumeracao(1));
            db::Statement::exec(*IBODatabase,
                                QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, TP_AUTOMATICO, CD_NUMERACAO, ID_USUARIO, DT_ATUALIZACAO) "
                                               "VALUES (:TABELA, 'S', :NUMERO, :USUARIO, :AGORA)"),
                                params, &tr);
            return FormatarNumeracao(1);
        }
        if (!atual.automatica)
            return QString();
        const QString proximo = FormatarNumeracao(parseNumber(atual.numero) + 1);
        if (proximo.size() > 10)
            throw core::ConversionError(QStringLiteral("A numeração de %1 chegou ao seu limite.").arg(tabela));
        QVariantMap params = carimbo;
        params.insert(QStringLiteral("NUMERO"), proximo);
        db::Statement::exec(*IBODatabase,
                            QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = :NUMERO, ID_USUARIO = :USUARIO, "
                                           "DT_ATUALIZACAO = :AGORA WHERE TX_TABELA = :TABELA"),
                            params, &tr);
        return proximo;
    });
}

bool TdtmSistema::NumeracaoConfere(const QString &tabela, const QString &numero)
{
    return onCounters(*IBODatabase, [&](db::Transaction &tr) {
        const Numeracao atual = lerNumeracao(*IBODatabase, tr, tabela, false);
        if (!atual.encontrada)
            return false;
        return !atual.automatica || atual.numero == numero;
    });
}

bool TdtmSistema::DevolverNumeracao(const QString &tabela, const QString &numero)
{
    return onCounters(*IBODatabase, [&](db::Transaction &tr) {
        const Numeracao atual = lerNumeracao(*IBODatabase, tr, tabela, true);
        if (!atual.encontrada)
            return false;
        if (!atual.automatica)
            return true;
        if (atual.numero != numero)
            return false;
        db::Statement::exec(*IBODatabase,
                            QStringLiteral("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = :NUMERO, ID_USUARIO = :USUARIO, "
                                           "DT_ATUALIZACAO = :AGORA WHERE TX_TABELA = :TABELA"),
                            {{QStringLiteral("TABELA"), tabela},
                             {QStringLiteral("NUMERO"), FormatarNumeracao(parseNumber(numero) - 1)},
                             {QStringLiteral("USUARIO"), IdUsuario},
                             {QStringLiteral("AGORA"), os::Clock::now()}},
                            &tr);
        return true;
    });
}

bool TdtmSistema::NumeracaoAutomatica(const QString &tabela)
{
    return onCounters(*IBODatabase, [&](db::Transaction &tr) {
        const Numeracao atual = lerNumeracao(*IBODatabase, tr, tabela, false);
        return atual.encontrada && atual.automatica;
    });
}
