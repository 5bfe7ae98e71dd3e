/*
 * Declares the prospecting datasets over the YWQ_ tables on the system module's connection: small
 * registers, profiles, regions down to neighbourhoods, prospects with their contacts, and the
 * contact histories of prospects, clients and suppliers. Declarations refer to their masters and
 * lookup datasets by name, including data sources of dtmBresmoltra. Data sources are fetched by
 * those names once declaring is done. The constructor needs dtmSistema already built and binds the
 * record rules last, because the rules table uses every dataset pointer. Each bound dataset takes
 * a new ID from its counter on insert and a stamp before post. Detail datasets post an inserting
 * master first.
 */
#include "data/udtmYorvesta.h"

#include "data/Colunas.h"
#include "core/CalendarTime.h"
#include "data/udtmSistema.h"
#include "os/Clock.h"

TdtmYorvesta *dtmYorvesta = nullptr;

using data::Column;
using data::Lookup;
using ds::FieldType;
using namespace data::colunas;

namespace {

// One text column per name, all of the same size, in the order of the names.
QList<Column> textos(const QStringList &names, int size)
{
    QList<Column> l;
    for (const QString &n : names)
        l << texto(n, size);
    return l;
}

// A string lookup that reads result from the named dataset. The same key name fills both key slots
// of the Lookup.
Lookup descricao(const QString &name, int size, const QString &dataset, const QString &key, const QString &result)
{
    return {name, FieldType::String, size, dataset, key, key, result};
}

// Region name by ID_REGIAO. It is shared by countries, states, cities and neighbourhoods.
Lookup regiao()
{
    return descricao(QStringLiteral("TX_REGIAO"), 60, QStringLiteral("tblRegioes"), QStringLiteral("ID_REGIAO"),
                     QStringLiteral("TX_NOME"));
}

// A small register: its description, its key and the stamps.
data::Declaration registro(const QString &name, const QString &table, const QString &key, bool keyFirst = false)
{
    // keyFirst only swaps the order of the two columns. Either way the stamp columns follow.
    const QList<Column> cols = keyFirst ? QList<Column>{inteiro(key), texto(QStringLiteral("TX_DESCRICAO"), 60)}
                                        : QList<Column>{texto(QStringLiteral("TX_DESCRICAO"), 60), inteiro(key)};
    return {.name = name,
            .sql = QStringLiteral("SELECT * FROM %1 ORDER BY TX_DESCRICAO").arg(table),
            .key = key,
            .columns = cols + carimbo()};
}

// Only when padrao is set does the profile get a TP_PADRAO column; the prospects' profiles are the
// one caller that sets it.
data::Declaration perfis(const QString &name, const QString &table, bool padrao)
{
    QList<Column> cols{texto(QStringLiteral("TX_DESCRICAO"), 100), texto(QStringLiteral("CD_PERFIL"), 10),
                       inteiro(QStringLiteral("ID_PERFIL")), texto(QStringLiteral("TP_SITUACAO"), 1)};
    if (padrao)
        cols << texto(QStringLiteral("TP_PADRAO"), 1);
    return {.name = name,
            .sql = QStringLiteral("SELECT * FROM %1 ORDER BY TX_DESCRICAO").arg(table),
            .key = QStringLiteral("ID_PERFIL"),
            .columns = cols + carimbo()};
}

// The contact history of a prospect, client or supplier: one table each, same columns.
data::Declaration historico(const QString &name, const QString &table, const QString &owner, const QString &master)
{
    // The owner column names both the filter and its parameter. For example,
    // YWQ_CLIENTES_HISTORICO with ID_CLIENTE gives "SELECT * FROM YWQ_CLIENTES_HISTORICO WHERE
    // ID_CLIENTE = :ID_CLIENTE ORDER BY DT_HISTORICO".
    return {.name = name,
            .sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 ORDER BY DT_HISTORICO").arg(table, owner),
            .key = QStringLiteral("ID_HISTORICO"),
            .master = master,
            .columns = QList<Column>{inteiro(QStringLiteral("ID_HISTORICO"), true), inteiro(owner),
                                     dataHora(QStringLiteral("DT_HISTORICO")), texto(QStringLiteral("HR_HISTORICO"), 5),
                                     inteiro(QStringLiteral("ID_ACAO")), inteiro(QStringLiteral("ID_FUNCIONARIO")),
                                     texto(QStringLiteral("TX_CONTATO"), 20), texto(QStringLiteral("TP_SITUACAO"), 1),
                                     inteiro(QStringLiteral("ID_SITUACAO")), memo(QStringLiteral("TL_OBSERVACOES")),
                                     texto(QStringLiteral("TP_SELECIONADO"), 1)}
                       + carimbo(),
            .lookups = {descricao(QStringLiteral("TX_ACAO"), 60, QStringLiteral("tblAcoes"), QStringLiteral("ID_ACAO"),
                                  QStringLiteral("TX_DESCRICAO")),
                        descricao(QStringLiteral("TX_ATENDENTE"), 60, QStringLiteral("tblAtendentes"),
                                  QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("TX_NOME")),
                        descricao(QStringLiteral("TX_SITUACAO"), 40, QStringLiteral("tblSituacoes"),
                                  QStringLiteral("ID_SITUACAO"), QStringLiteral("TX_DESCRICAO"))}};
}

data::Declaration bairros(const QString &name, const QString &source)
{
    // Both callers get the same SQL, key, columns and region lookup. Only source differs.
    return {.name = name,
            .sql = QStringLiteral("SELECT * FROM YWQ_BAIRROS ORDER BY TX_NOME"),
            .key = QStringLiteral("ID_BAIRRO"),
            .source = source,
            .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 60), inteiro(QStringLiteral("ID_BAIRRO")),
                                     inteiro(QStringLiteral("ID_CIDADE")), inteiro(QStringLiteral("ID_REGIAO"))}
                       + carimbo(),
            .lookups = {regiao()}};
}

} // namespace

TdtmYorvesta::TdtmYorvesta(QObject *parent)
    : data::DataModule(QStringLiteral("dtmYorvesta"), dtmSistema->IBODatabase, parent)
{
    // Set before declaring, so the global is already in place while the datasets are being built.
    dtmYorvesta = this;
    declareRegisters();
    declareProspects();
    DataSource1 = new ds::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    bindRecordRules();
}

TdtmYorvesta::~TdtmYorvesta()
{
    // Cleared only if this is still the registered instance, so a newer one is not unregistered.
    if (dtmYorvesta == this)
        dtmYorvesta = nullptr;
}

void TdtmYorvesta::declareRegisters()
{
    tblOrigens = declare(registro(QStringLiteral("tblOrigens"), QStringLiteral("YWQ_ORIGENS"), QStringLiteral("ID_ORIGEM")));
    tblSegmentos = declare(registro(QStringLiteral("tblSegmentos"), QStringLiteral("YWQ_SEGMENTOS"), QStringLiteral("ID_SEGMENTO")));
    tblAtividades = declare(
        registro(QStringLiteral("tblAtividades"), QStringLiteral("YWQ_ATIVIDADES"), QStringLiteral("ID_ATIVIDADE"), true));
    tblAcoes = declare(registro(QStringLiteral("tblAcoes"), QStringLiteral("YWQ_ACOES"), QStringLiteral("ID_ACAO")));
    // Like a register, but TP_PADRAO and TP_SITUACAO follow the key.
    tblSituacoes = declare({.name = QStringLiteral("tblSituacoes"),
                            .sql = QStringLiteral("SELECT * FROM YWQ_SITUACOES ORDER BY TX_DESCRICAO"),
                            .key = QStringLiteral("ID_SITUACAO"),
                            .columns = QList<Column>{texto(QStringLiteral("TX_DESCRICAO"), 60),
                                                     inteiro(QStringLiteral("ID_SITUACAO")), texto(QStringLiteral("TP_PADRAO"), 1),
                                                     texto(QStringLiteral("TP_SITUACAO"), 1)}
                                       + carimbo()});
    // No ORDER BY, and the ID is declared with the second argument true, unlike the plain
    // registers.
    tblConfiguracao = declare({.name = QStringLiteral("tblConfiguracao"),
                               .sql = QStringLiteral("SELECT * FROM YWQ_CONFIGURACAO"),
                               .key = QStringLiteral("ID_CONFIGURACAO"),
                               .columns = QList<Column>{inteiro(QStringLiteral("ID_CONFIGURACAO"), true),
                                                        inteiro(QStringLiteral("ID_FUNCAO_ATENDENTE"))}
                                          + carimbo()});
    // Attendants are employees whose ID_FUNCAO equals the configuration's ID_FUNCAO_ATENDENTE,
    // read through dtsConfiguracao as master. The SELECT lists its columns. updateTable names the
    // one table that writes go to. The key has two fields, separated by a semicolon.
    tblAtendentes = declare(
        {.name = QStringLiteral("tblAtendentes"),
         .sql = QStringLiteral("SELECT ID_FUNCIONARIO, ID_FUNCAO, TX_NOME, TP_SITUACAO, ID_USUARIO, DT_ATUALIZACAO FROM "
                               "JQW_FUNCIONARIOS WHERE ID_FUNCAO = :ID_FUNCAO_ATENDENTE ORDER BY TX_NOME"),
         .key = QStringLiteral("ID_FUNCIONARIO;ID_FUNCAO"),
         .master = QStringLiteral("dtsConfiguracao"),
         .updateTable = QStringLiteral("JQW_FUNCIONARIOS"),
         .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 60), inteiro(QStringLiteral("ID_FUNCIONARIO"), true),
                                  inteiro(QStringLiteral("ID_FUNCAO"), true), texto(QStringLiteral("TP_SITUACAO"), 1)}
                    + carimbo()});

    tblPerfisClientes = declare(perfis(QStringLiteral("tblPerfisClientes"), QStringLiteral("YWQ_PERFISCLIENTES"), false));
    tblPerfisFornecedores =
        declare(perfis(QStringLiteral("tblPerfisFornecedores"), QStringLiteral("YWQ_PERFISFORNECEDORES"), false));
    // The only profile set declared with TP_PADRAO.
    tblPerfisPotenciais = declare(perfis(QStringLiteral("tblPerfisPotenciais"), QStringLiteral("YWQ_PERFISPOTENCIAIS"), true));

    tblRegioes = declare({.name = QStringLiteral("tblRegioes"),
                          .sql = QStringLiteral("SELECT * FROM YWQ_REGIOES ORDER BY TX_NOME"),
                          .key = QStringLiteral("ID_REGIAO"),
                          .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 60), inteiro(QStringLiteral("ID_REGIAO"))}
                                     + carimbo()});
    // Here ID_REGIAO comes after the stamp columns, not before them.
    tblPaises = declare({.name = QStringLiteral("tblPaises"),
                         .sql = QStringLiteral("SELECT * FROM YWQ_PAISES ORDER BY TX_NOME"),
                         .key = QStringLiteral("ID_PAIS"),
                         .columns = QList<Column>{inteiro(QStringLiteral("ID_PAIS")), texto(QStringLiteral("TX_NOME"), 60)}
                                    + carimbo() + QList<Column>{inteiro(QStringLiteral("ID_REGIAO"))},
                         .lookups = {regiao()}});
    // TX_NOME is two characters wide here, unlike the 60 of the other geography tables.
    tblEstados = declare({.name = QStringLiteral("tblEstados"),
                          .sql = QStringLiteral("SELECT * FROM YWQ_ESTADOS ORDER BY TX_NOME"),
                          .key = QStringLiteral("ID_ESTADO"),
                          .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 2), inteiro(QStringLiteral("ID_ESTADO")),
                                                   inteiro(QStringLiteral("ID_PAIS")), inteiro(QStringLiteral("ID_REGIAO"))}
                                     + carimbo(),
                          .lookups = {regiao()}});
    tblCidades = declare({.name = QStringLiteral("tblCidades"),
                          .sql = QStringLiteral("SELECT * FROM YWQ_CIDADES ORDER BY TX_NOME"),
                          .key = QStringLiteral("ID_CIDADE"),
                          .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 60), texto(QStringLiteral("TX_ESTADO"), 2),
                                                   inteiro(QStringLiteral("ID_CIDADE")), inteiro(QStringLiteral("ID_ESTADO")),
                                                   inteiro(QStringLiteral("ID_REGIAO")), texto(QStringLiteral("CD_IBGE"), 10)}
                                     + carimbo(),
                          .lookups = {regiao()}});
    // Two declarations over the same table. IBOQuery1 differs only in its source "-".
    tblBairros = declare(bairros(QStringLiteral("tblBairros"), {}));
    IBOQuery1 = declare(bairros(QStringLiteral("IBOQuery1"), QStringLiteral("-")));

    // Each data source is looked up by the name the declarations use for masters, such as
    // dtsConfiguracao for tblAtendentes. The lookup therefore comes after all of them are
    // declared.
    dtsOrigens = dataSource(QStringLiteral("dtsOrigens"));
    dtsSegmentos = dataSource(QStringLiteral("dtsSegmentos"));
    dtsAtividades = dataSource(QStringLiteral("dtsAtividades"));
    dtsAcoes = dataSource(QStringLiteral("dtsAcoes"));
    dtsSituacoes = dataSource(QStringLiteral("dtsSituacoes"));
    dtsConfiguracao = dataSource(QStringLiteral("dtsConfiguracao"));
    dtsAtendentes = dataSource(QStringLiteral("dtsAtendentes"));
    dtsPerfisClientes = dataSource(QStringLiteral("dtsPerfisClientes"));
    dtsPerfisFornecedores = dataSource(QStringLiteral("dtsPerfisFornecedores"));
    dtsPerfisPotenciais = dataSource(QStringLiteral("dtsPerfisPotenciais"));
    dtsRegioes = dataSource(QStringLiteral("dtsRegioes"));
    dtsPaises = dataSource(QStringLiteral("dtsPaises"));
    dtsEstados = dataSource(QStringLiteral("dtsEstados"));
    dtsCidades = dataSource(QStringLiteral("dtsCidades"));
    dtsBairros = dataSource(QStringLiteral("dtsBairros"));
}

void TdtmYorvesta::declareProspects()
{
    // The column list is built in pieces, and the final order is the order of these appends.
    QList<Column> cols{texto(QStringLiteral("TX_NOME"), 60), inteiro(QStringLiteral("ID_POTENCIAL"), true),
                       texto(QStringLiteral("CD_POTENCIAL"), 10), texto(QStringLiteral("TP_SITUACAO"), 1),
                       texto(QStringLiteral("TP_POTENCIAL"), 1), texto(QStringLiteral("TX_FANTASIA"), 60)};
    cols += textos({QStringLiteral("TX_ENDERECO"), QStringLiteral("TX_BAIRRO"), QStringLiteral("TX_CIDADE")}, 60);
    cols += QList<Column>{texto(QStringLiteral("TX_ESTADO"), 2), texto(QStringLiteral("TX_PAIS"), 40),
                          texto(QStringLiteral("TX_CEP"), 9), texto(QStringLiteral("TX_CONTATO"), 60),
                          texto(QStringLiteral("TX_TELEFONE"), 60)};
    cols += textos({QStringLiteral("TX_FAX"), QStringLiteral("TX_CELULAR"), QStringLiteral("TX_EMAIL"),
                    QStringLiteral("TX_WEBSITE")},
                   40);
    cols += textos({QStringLiteral("TX_MSN"), QStringLiteral("TX_SKYPE")}, 60);
    cols += QList<Column>{texto(QStringLiteral("TX_CNPJ"), 18), texto(QStringLiteral("TX_IE"), 15),
                          texto(QStringLiteral("TX_IM"), 20), texto(QStringLiteral("TX_CI"), 60),
                          texto(QStringLiteral("TX_CPF"), 14)};
    // Six integer references, each declared the same way.
    for (const char *id : {"ID_PERFIL", "ID_PORTE", "ID_ATENDENTE", "ID_ATIVIDADE", "ID_SEGMENTO", "ID_ORIGEM"})
        cols << inteiro(QString::fromLatin1(id));
    cols += QList<Column>{texto(QStringLiteral("TX_ATIVIDADES"), 255), texto(QStringLiteral("TX_FORNECEDOR"), 60),
                          memo(QStringLiteral("TL_OBSERVACOES")), dataHora(QStringLiteral("DT_CADASTRO")),
                          texto(QStringLiteral("TP_SELECIONADO"), 1)};
    // The prospect lookups show activity and segment descriptions. Each of the three ordering
    // columns is offered ascending and descending.
    tblPotenciais = declare(
        {.name = QStringLiteral("tblPotenciais"),
         .sql = QStringLiteral("SELECT * FROM YWQ_POTENCIAIS ORDER BY TX_NOME"),
         .key = QStringLiteral("ID_POTENCIAL"),
         .columns = cols + carimbo(),
         .lookups = {descricao(QStringLiteral("TX_ATIVIDADE"), 100, QStringLiteral("tblAtividades"),
                               QStringLiteral("ID_ATIVIDADE"), QStringLiteral("TX_DESCRICAO")),
                     descricao(QStringLiteral("TX_SEGMENTO"), 100, QStringLiteral("tblSegmentos"),
                               QStringLiteral("ID_SEGMENTO"), QStringLiteral("TX_DESCRICAO"))},
         .orderingItems = {QStringLiteral("TX_NOME"), QStringLiteral("TX_NOME DESC"), QStringLiteral("TX_FANTASIA"),
                           QStringLiteral("TX_FANTASIA DESC"), QStringLiteral("CD_POTENCIAL"),
                           QStringLiteral("CD_POTENCIAL DESC")}});

    // Contacts of the current prospect, read through dtsPotenciais and sorted by TP_PRINCIPAL
    // descending.
    tblPotenciaisContatos = declare(
        {.name = QStringLiteral("tblPotenciaisContatos"),
         .sql = QStringLiteral("SELECT * FROM YWQ_POTENCIAIS_CONTATOS WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY TP_PRINCIPAL DESC"),
         .key = QStringLiteral("ID_CONTATO"),
         .master = QStringLiteral("dtsPotenciais"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_CONTATO"), true), inteiro(QStringLiteral("ID_POTENCIAL")),
                                  texto(QStringLiteral("TX_NOME"), 60)}
                    + textos({QStringLiteral("TX_SETOR"), QStringLiteral("TX_COMERCIAL"), QStringLiteral("TX_CELULAR"),
                              QStringLiteral("TX_EMAIL")},
                             40)
                    + QList<Column>{dataHora(QStringLiteral("DT_NASCIMENTO")), texto(QStringLiteral("TP_IMPRESSAO"), 1),
                                    texto(QStringLiteral("TP_PRINCIPAL"), 1)}
                    + carimbo()});

    tblPotenciaisHistorico = declare(historico(QStringLiteral("tblPotenciaisHistorico"), QStringLiteral("YWQ_POTENCIAIS_HISTORICO"),
                                               QStringLiteral("ID_POTENCIAL"), QStringLiteral("dtsPotenciais")));
    // Clients' and suppliers' histories hang on data sources of dtmBresmoltra, named with its
    // module prefix.
    tblClientesHistorico = declare(historico(QStringLiteral("tblClientesHistorico"), QStringLiteral("YWQ_CLIENTES_HISTORICO"),
                                             QStringLiteral("ID_CLIENTE"), QStringLiteral("dtmBresmoltra.dtsClientes")));
    tblFornecedoresHistorico = declare(historico(QStringLiteral("tblFornecedoresHistorico"),
                                                 QStringLiteral("YWQ_FORNECEDORES_HISTORICO"), QStringLiteral("ID_FORNECEDOR"),
                                                 QStringLiteral("dtmBresmoltra.dtsFornecedores")));

    dtsPotenciais = dataSource(QStringLiteral("dtsPotenciais"));
    dtsPotenciaisContatos = dataSource(QStringLiteral("dtsPotenciaisContatos"));
    dtsPotenciaisHistorico = dataSource(QStringLiteral("dtsPotenciaisHistorico"));
    dtsClientesHistorico = dataSource(QStringLiteral("dtsClientesHistorico"));
    dtsFornecedoresHistorico = dataSource(QStringLiteral("dtsFornecedoresHistorico"));
}

void TdtmYorvesta::bindRecordRules()
{
    // Wraps a member function of this module as a dataset event handler.
    const auto bind = [this](auto method) { return handler(method); };
    // Default values for a new profile: active.
    const QVariantMap ativo{{QStringLiteral("TP_SITUACAO"), QStringLiteral("A")}};
    struct Rule {
        ds::Query *dataset;
        const char *key;
        const char *counter;
        ds::Dataset::Event more;
    };
    // One row per dataset: the key field that receives the new ID, the counter it is drawn from,
    // and an extra after-insert step, empty when none. Both neighbourhood datasets draw from the
    // same counter.
    const Rule rules[] = {
        {tblPotenciais, "ID_POTENCIAL", "YWQ_POTENCIAIS", bind(&TdtmYorvesta::tblPotenciaisAfterInsert)},
        {tblPotenciaisContatos, "ID_CONTATO", "YWQ_POTENCIAIS_CONTATOS", {}},
        {tblPotenciaisHistorico, "ID_HISTORICO", "YWQ_POTENCIAIS_HISTORICO", bind(&TdtmYorvesta::HistoricoAfterInsert)},
        {tblClientesHistorico, "ID_HISTORICO", "YWQ_CLIENTES_HISTORICO", bind(&TdtmYorvesta::HistoricoAfterInsert)},
        {tblFornecedoresHistorico, "ID_HISTORICO", "YWQ_FORNECEDORES_HISTORICO", bind(&TdtmYorvesta::HistoricoAfterInsert)},
        {tblPerfisClientes, "ID_PERFIL", "YWQ_PERFISCLIENTES", defaults(ativo)},
        {tblPerfisFornecedores, "ID_PERFIL", "YWQ_PERFISFORNECEDORES", defaults(ativo)},
        {tblPerfisPotenciais, "ID_PERFIL", "YWQ_PERFISPOTENCIAIS", defaults(ativo)},
        {tblOrigens, "ID_ORIGEM", "YWQ_ORIGENS", {}},
        {tblSegmentos, "ID_SEGMENTO", "YWQ_SEGMENTOS", {}},
        {tblAtividades, "ID_ATIVIDADE", "YWQ_ATIVIDADES", {}},
        {tblAcoes, "ID_ACAO", "YWQ_ACAO", {}},  // the counter's name is not the table's
        {tblSituacoes, "ID_SITUACAO", "YWQ_SITUACOES", {}},
        {tblConfiguracao, "ID_CONFIGURACAO", "YWQ_CONFIGURACAO", {}},
        {tblAtendentes, "ID_FUNCIONARIO", "JQW_FUNCIONARIOS", bind(&TdtmYorvesta::tblAtendentesAfterInsert)},
        {tblRegioes, "ID_REGIAO", "YWQ_REGIOES", {}},
        {tblPaises, "ID_PAIS", "YWQ_PAISES", {}},
        {tblEstados, "ID_ESTADO", "YWQ_ESTADOS", {}},
        {tblCidades, "ID_CIDADE", "YWQ_CIDADES", {}},
        {tblBairros, "ID_BAIRRO", "YWQ_BAIRROS", {}},
        {IBOQuery1, "ID_BAIRRO", "YWQ_BAIRROS", {}},
    };
    for (const Rule &r : rules) {
        // The ID step comes first in the chain, then the dataset's own step. Assigning replaces
        // any afterInsert set before.
        r.dataset->afterInsert = chain({idFrom(QString::fromLatin1(r.key), QString::fromLatin1(r.counter)), r.more});
        // Every dataset in the table is stamped before it is posted.
        r.dataset->beforePost = stamp();
    }
    // Each detail dataset makes sure its master is saved before a detail row starts.
    for (ds::Query *detalhe : {tblPotenciaisContatos, tblPotenciaisHistorico, tblClientesHistorico, tblFornecedoresHistorico})
        detalhe->beforeInsert = bind(&TdtmYorvesta::MestrePrimeiro);
}

void TdtmYorvesta::tblPotenciaisAfterInsert(ds::Dataset &d)
{
    // A new prospect starts active, with its registration time taken from the clock.
    d[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
    d[QStringLiteral("DT_CADASTRO")].setAsDateTime(os::Clock::now());
}

void TdtmYorvesta::HistoricoAfterInsert(ds::Dataset &d)
{
    // One reading of the clock for both: around midnight two readings could give one
    // day's date with the next day's time.
    const QDateTime agora = core::calendarDateTime(os::Clock::now());
    // DT_HISTORICO takes only the date part. HR_HISTORICO takes hours and minutes, five characters
    // to fit its column; for example 23:59:30 gives "23:59", and the seconds are dropped.
    d[QStringLiteral("DT_HISTORICO")].setAsDateTime(core::calendarDateTime(agora.date()));
    d[QStringLiteral("HR_HISTORICO")].setAsString(agora.time().toString(QStringLiteral("hh:mm")));
}

void TdtmYorvesta::tblAtendentesAfterInsert(ds::Dataset &d)
{
    // Copies the attendant function only when the configuration is open and has a row. Otherwise
    // ID_FUNCAO is left as the insert made it. With the copy, the new row meets the WHERE of
    // tblAtendentes.
    if (tblConfiguracao->active() && !tblConfiguracao->isEmpty())
        d[QStringLiteral("ID_FUNCAO")].setValue((*tblConfiguracao)[QStringLiteral("ID_FUNCAO_ATENDENTE")].value());
    d[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
}

void TdtmYorvesta::MestrePrimeiro(ds::Dataset &d)
{
    // Returns without action when d is not a query, has no master, or the master is not inserting.
    auto *q = qobject_cast<ds::Query *>(&d);
    ds::DataSource *master = q ? q->masterSource() : nullptr;
    if (!master || !master->dataSet() || master->state() != ds::DataSetState::Insert)
        return;
    // Posting saves the new master row before the detail row begins. edit then reopens the master
    // so the screen can keep changing it.
    master->dataSet()->post();
    master->dataSet()->edit();
}
