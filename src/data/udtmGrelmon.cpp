/*
 * Declares the dtmGrelmon data module and the record rules for its datasets. The datasets are
 * product composition and processes, machines, operations, configuration, order types, orders and
 * their detail lists, operators, entries, returns and packaging. The constructor runs a fixed
 * sequence: declare every query, with its columns, lookups and master links; bind the insert and
 * post handlers; then make sure the configuration row exists. New rows get an ID from idFrom plus
 * their defaults, and a detail insert first saves a master that is still being inserted. Automatic
 * order numbers come from the counter kept on the order type and are taken with a compare-and-set
 * update. Saving an order's composition line recomputes the order's unit and total cost.
 */
#include "data/udtmGrelmon.h"

#include "data/Colunas.h"
#include "core/CalendarTime.h"
#include "core/Format.h"
#include "core/Money.h"
#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "os/Clock.h"

#include <QThread>
#include <cmath>

// Points at the most recently constructed module. It is set before the declarations run, cleared
// if creation throws, and cleared by the destructor only while it still points at that instance.
TdtmGrelmon *dtmGrelmon = nullptr;

using data::Column;
using data::Declaration;
using data::Lookup;
using ds::FieldType;
using namespace data::colunas;

namespace {

// Arguments, in order: the new field's name, type and size; the dataset holding the values; this
// row's key field; the matching field in that dataset; and the field whose value is shown.
Lookup pesquisa(const QString &name, FieldType type, int size, const QString &dataset, const QString &key,
                const QString &lookupKey, const QString &result)
{
    return {name, type, size, dataset, key, lookupKey, result};
}

// A component's code and description (and price) from the product listing.
QList<Lookup> componente(bool comCompra)
{
    const QString listagem = QStringLiteral("dtmDarvo.tblListagemProdutos");
    // Both lookups match this row's ID_COMPONENTE to ID_PRODUTO in dtmDarvo's product listing. The
    // code and the description are each 60 characters wide.
    QList<Lookup> l{pesquisa(QStringLiteral("CD_PRODUTO"), FieldType::String, 60, listagem, QStringLiteral("ID_COMPONENTE"),
                             QStringLiteral("ID_PRODUTO"), QStringLiteral("CD_PRODUTO")),
                    pesquisa(QStringLiteral("TX_PRODUTO"), FieldType::String, 60, listagem, QStringLiteral("ID_COMPONENTE"),
                             QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO"))};
    // Product composition passes true and gets the purchase price. Order composition passes false
    // and shows only code and description.
    if (comCompra)
        l << pesquisa(QStringLiteral("VL_COMPRA"), FieldType::Money, 0, listagem, QStringLiteral("ID_COMPONENTE"),
                      QStringLiteral("ID_PRODUTO"), QStringLiteral("VL_COMPRA"));
    return l;
}

// A product's code and description from the shared product list.
QList<Lookup> produto()
{
    const QString produtos = QStringLiteral("dtmDarvo.tblProdutos");
    // Keyed on the row's own ID_PRODUTO. The code is 20 characters wide here, against 60 in the
    // component lookups. Orders, entry lines and return lines use this.
    return {pesquisa(QStringLiteral("CD_PRODUTO"), FieldType::String, 20, produtos, QStringLiteral("ID_PRODUTO"),
                     QStringLiteral("ID_PRODUTO"), QStringLiteral("CD_PRODUTO")),
            pesquisa(QStringLiteral("TX_PRODUTO"), FieldType::String, 60, produtos, QStringLiteral("ID_PRODUTO"),
                     QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO"))};
}

QList<Lookup> operacaoMaquina()
{
    // Names tblOperacoes and tblMaquinas without a module prefix; both are declared in this
    // module. Product processes and order processes share these two lookups.
    return {pesquisa(QStringLiteral("TX_OPERACAO"), FieldType::String, 60, QStringLiteral("tblOperacoes"),
                     QStringLiteral("ID_OPERACAO"), QStringLiteral("ID_OPERACAO"), QStringLiteral("TX_DESCRICAO")),
            pesquisa(QStringLiteral("TX_MAQUINA"), FieldType::String, 60, QStringLiteral("tblMaquinas"),
                     QStringLiteral("ID_MAQUINA"), QStringLiteral("ID_MAQUINA"), QStringLiteral("TX_DESCRICAO"))};
}

QList<Column> tiposOrdens()
{
    // Shared by tblTiposOrdens and tblParadas, which read the same table. CD_ORDEM holds the last
    // order number handed out by ProximaOrdem. The carimbo columns go last.
    return QList<Column>{texto(QStringLiteral("TX_DESCRICAO"), 60), texto(QStringLiteral("CD_TIPOORDEM"), 10),
                         inteiro(QStringLiteral("ID_TIPOORDEM")), texto(QStringLiteral("TP_ORDEM"), 3),
                         texto(QStringLiteral("CD_ORDEM"), 10), texto(QStringLiteral("TP_FORMATO"), 1)}
           + carimbo();
}

QList<Column> ordensPartes()
{
    // Shared by tblOrdensPartes and IBOQuery1, so both views of GRL_ORDENS_PARTES keep the same
    // field list.
    return QList<Column>{inteiro(QStringLiteral("ID_PARTE"), true), inteiro(QStringLiteral("ID_ORDEM")),
                         inteiro(QStringLiteral("ID_NUMERO")), texto(QStringLiteral("TX_DESCRICAO"), 60),
                         texto(QStringLiteral("CD_DESENHO"), 20), inteiro(QStringLiteral("ID_COMPONENTE")),
                         texto(QStringLiteral("TX_UNIDADE"), 6), real(QStringLiteral("NR_UNITARIO")),
                         real(QStringLiteral("NR_TOTAL")), real(QStringLiteral("VL_UNITARIO")),
                         real(QStringLiteral("VL_TOTAL")), texto(QStringLiteral("CD_LOTE"), 10)}
           + carimbo();
}

// The lines of a production entry; a return's view shows the price as money.
QList<Column> entradasProdutos(bool unitarioMoeda)
{
    // For entry lines (false), VL_UNITARIO stays a real shown with five decimals. The fields after
    // carimbo link a line to a return and to an order item. tblRetornosProdutos appends three more
    // fields to this list.
    return QList<Column>{inteiro(QStringLiteral("ID_ITEM"), true), inteiro(QStringLiteral("ID_ENTRADA")),
                         inteiro(QStringLiteral("ID_PRODUTO")), texto(QStringLiteral("TX_UNIDADE"), 6),
                         real(QStringLiteral("NR_QUANTIDADE")),
                         unitarioMoeda ? moeda(QStringLiteral("VL_UNITARIO"))
                                       : real(QStringLiteral("VL_UNITARIO"), QStringLiteral("0.00000")),
                         moeda(QStringLiteral("VL_TOTAL"))}
           + carimbo()
           + QList<Column>{inteiro(QStringLiteral("ID_RETORNO")), inteiro(QStringLiteral("ID_ORDEM")),
                           inteiro(QStringLiteral("ID_ORDEM_ITEM")), texto(QStringLiteral("TP_SITUACAO"), 1)};
}

// Today's date as a QDateTime. Orders, entries and returns take it as their default date, while
// packaging takes the full current time.
QDateTime hoje() { return core::calendarDateTime(os::Clock::today()); }

} // namespace

// The base takes dtmSistema's database, so dtmSistema must exist before this module is built.
TdtmGrelmon::TdtmGrelmon(QObject *parent) : data::DataModule(QStringLiteral("dtmGrelmon"), dtmSistema->IBODatabase, parent)
{
    // The global is set first, so code run by the declarations or by seeding already finds this
    // module.
    dtmGrelmon = this;
    declareProducts();
    declareOrders();
    declareOthers();
    // Binding must follow all three declare steps, because it reaches every query pointer they
    // fill. Seeding comes after binding, so the configuration row is stamped when it is posted.
    bindRecordRules();
    try {
        DataModuleCreate();
    } catch (...) {
        dtmGrelmon = nullptr;  // no destructor runs for a module that was never made
        throw;
    }
}

TdtmGrelmon::~TdtmGrelmon()
{
    // Checking identity keeps the destruction of an older instance from clearing a newer module's
    // pointer.
    if (dtmGrelmon == this)
        dtmGrelmon = nullptr;
}

void TdtmGrelmon::declareProducts()
{
    // Quantity and loss are kept and shown with three decimals.
    Column quantidade = real(QStringLiteral("NR_QUANTIDADE"), QStringLiteral("0.000"));
    Column perda = real(QStringLiteral("NR_PERDA"), QStringLiteral("0.000"));
    // The :ID_PRODUTO parameter follows the current row of dtmDarvo.dtsProdutos, so this list
    // holds only that product's components.
    tblProdutosComposicao = declare(
        {.name = QStringLiteral("tblProdutosComposicao"),
         .sql = QStringLiteral("SELECT * FROM GRL_PRODUTOS_COMPOSICAO WHERE ID_PRODUTO = :ID_PRODUTO"),
         .key = QStringLiteral("ID_COMPOSICAO"),
         .master = QStringLiteral("dtmDarvo.dtsProdutos"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_COMPOSICAO"), true), inteiro(QStringLiteral("ID_PRODUTO")),
                                  inteiro(QStringLiteral("ID_ITEM")), inteiro(QStringLiteral("ID_COMPONENTE")), quantidade,
                                  perda, texto(QStringLiteral("TX_UNIDADE"), 6), moeda(QStringLiteral("VL_UNITARIO")),
                                  moeda(QStringLiteral("VL_TOTAL"))}
                    + carimbo(),
         .lookups = componente(true)});

    // Process time is entered as hours, minutes and seconds through the mask. Order processes keep
    // a five-character HR_TEMPO with no mask.
    Column tempo = texto(QStringLiteral("HR_TEMPO"), 8);
    tempo.editMask = QStringLiteral("##:##:##");
    // Steps come ordered by NR_SEQUENCIA for the master product.
    tblProdutosProcessos = declare(
        {.name = QStringLiteral("tblProdutosProcessos"),
         .sql = QStringLiteral("SELECT * FROM GRL_PRODUTOS_PROCESSOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY NR_SEQUENCIA "),
         .key = QStringLiteral("ID_PROCESSO"),
         .master = QStringLiteral("dtmDarvo.dtsProdutos"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_PROCESSO"), true), inteiro(QStringLiteral("ID_PRODUTO"), true),
                                  inteiro(QStringLiteral("NR_SEQUENCIA")), inteiro(QStringLiteral("ID_OPERACAO")),
                                  inteiro(QStringLiteral("ID_MAQUINA")), inteiro(QStringLiteral("ID_FERRAMENTA")),
                                  memo(QStringLiteral("TL_DESCRICAO")), tempo}
                    + carimbo(),
         .lookups = operacaoMaquina()});

    tblMaquinas = declare({.name = QStringLiteral("tblMaquinas"),
                           .sql = QStringLiteral("SELECT * FROM GRL_MAQUINAS ORDER BY TX_DESCRICAO"),
                           .key = QStringLiteral("ID_MAQUINA"),
                           .columns = QList<Column>{inteiro(QStringLiteral("ID_MAQUINA")), texto(QStringLiteral("CD_MAQUINA"), 10),
                                                    texto(QStringLiteral("TX_DESCRICAO"), 60),
                                                    texto(QStringLiteral("TX_UNIDADE"), 6), moeda(QStringLiteral("VL_UNITARIO"))}
                                      + carimbo()});

    // Unlike the other lists, this one does not append carimbo but lists DT_ATUALIZACAO and
    // ID_USUARIO itself. It still gets the stamp before each post.
    tblOperacoes = declare({.name = QStringLiteral("tblOperacoes"),
                            .sql = QStringLiteral("SELECT * FROM GRL_OPERACOES ORDER BY TX_DESCRICAO"),
                            .key = QStringLiteral("ID_OPERACAO"),
                            .columns = {texto(QStringLiteral("TX_DESCRICAO"), 60), texto(QStringLiteral("CD_OPERACAO"), 10),
                                        inteiro(QStringLiteral("ID_OPERACAO")), moeda(QStringLiteral("VL_UNITARIO")),
                                        texto(QStringLiteral("TX_UNIDADE"), 6), dataHora(QStringLiteral("DT_ATUALIZACAO")),
                                        inteiro(QStringLiteral("ID_USUARIO"))}});

    // Holds the row with ID 1 that DataModuleCreate seeds. ID_FUNCAO_OPERADOR filters
    // tblOperadores and fills the function of each new operator.
    tblConfiguracao = declare({.name = QStringLiteral("tblConfiguracao"),
                               .sql = QStringLiteral("SELECT * FROM GRL_CONFIGURACAO"),
                               .key = QStringLiteral("ID_CONFIGURACAO"),
                               .columns = QList<Column>{inteiro(QStringLiteral("ID_CONFIGURACAO"), true),
                                                        inteiro(QStringLiteral("ID_ESTOQUE_ENTRADA")),
                                                        inteiro(QStringLiteral("ID_ESTOQUE_SAIDA")),
                                                        inteiro(QStringLiteral("ID_FUNCAO_OPERADOR"))}
                                          + carimbo()});

    // These are the names that the .master strings of the detail queries refer to, such as
    // dtsConfiguracao for tblOperadores.
    dtsProdutosComposicao = dataSource(QStringLiteral("dtsProdutosComposicao"));
    dtsProdutosProcessos = dataSource(QStringLiteral("dtsProdutosProcessos"));
    dtsMaquinas = dataSource(QStringLiteral("dtsMaquinas"));
    dtsOperacoes = dataSource(QStringLiteral("dtsOperacoes"));
    dtsConfiguracao = dataSource(QStringLiteral("dtsConfiguracao"));
}

void TdtmGrelmon::declareOrders()
{
    tblTiposOrdens = declare({.name = QStringLiteral("tblTiposOrdens"),
                              .sql = QStringLiteral("SELECT * FROM GRL_TIPOSORDENS ORDER BY TX_DESCRICAO"),
                              .key = QStringLiteral("ID_TIPOORDEM"),
                              .columns = tiposOrdens()});

    // Lists only the orders of the current order type in dtsTiposOrdens, sorted by their code.
    tblOrdens = declare(
        {.name = QStringLiteral("tblOrdens"),
         .sql = QStringLiteral("SELECT * FROM GRL_ORDENS WHERE ID_TIPOORDEM = :ID_TIPOORDEM ORDER BY CD_ORDEM"),
         .key = QStringLiteral("ID_ORDEM"),
         .master = QStringLiteral("dtsTiposOrdens"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_ORDEM"), true), inteiro(QStringLiteral("ID_VENDA")),
                                  texto(QStringLiteral("CD_ORDEM"), 10), inteiro(QStringLiteral("ID_PRODUTO")),
                                  inteiro(QStringLiteral("ID_TIPOORDEM")), dataHora(QStringLiteral("DT_EMISSAO")),
                                  dataHora(QStringLiteral("DT_ENCERRAMENTO")), texto(QStringLiteral("CD_LOTE"), 10),
                                  texto(QStringLiteral("TP_SITUACAO"), 1), texto(QStringLiteral("TX_REFERENCIA"), 20),
                                  texto(QStringLiteral("TP_ESTOQUE"), 1), inteiro(QStringLiteral("ID_ESTOQUE_ENTRADA")),
                                  inteiro(QStringLiteral("NR_PRAZO")), real(QStringLiteral("NR_PESO_BRUTO")),
                                  real(QStringLiteral("NR_PESO_LIQUIDO")), real(QStringLiteral("NR_PEDIDA")),
                                  real(QStringLiteral("NR_FABRICADA")), real(QStringLiteral("NR_DEFEITO_MP")),
                                  real(QStringLiteral("NR_DEFEITO_SA")), real(QStringLiteral("NR_DEFEITO_FR")),
                                  real(QStringLiteral("VL_UNITARIO_MO")), real(QStringLiteral("VL_UNITARIO_MP")),
                                  moeda(QStringLiteral("VL_UNITARIO")), real(QStringLiteral("VL_TOTAL_MO")),
                                  real(QStringLiteral("VL_TOTAL_MP")), moeda(QStringLiteral("VL_TOTAL")),
                                  inteiro(QStringLiteral("ID_ESTOQUE_SAIDA")), texto(QStringLiteral("HR_TEMPO_REAL"), 5),
                                  texto(QStringLiteral("HR_TEMPO_ESTIMADO"), 5), inteiro(QStringLiteral("ID_CLIENTE"))}
                    + carimbo(),
         .lookups = produto()});

    // After each post, this list's VL_TOTAL values are summed into the current order's cost by
    // tblOrdensComposicaoAfterPost.
    tblOrdensComposicao = declare(
        {.name = QStringLiteral("tblOrdensComposicao"),
         .sql = QStringLiteral("SELECT * FROM GRL_ORDENS_COMPOSICAO WHERE ID_ORDEM = :ID_ORDEM"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsOrdens"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_ITEM"), true), inteiro(QStringLiteral("ID_ORDEM")),
                                  inteiro(QStringLiteral("ID_COMPONENTE")), real(QStringLiteral("NR_UNITARIO")),
                                  real(QStringLiteral("NR_TOTAL")), texto(QStringLiteral("TX_UNIDADE"), 6),
                                  moeda(QStringLiteral("VL_UNITARIO")), moeda(QStringLiteral("VL_TOTAL"))}
                    + carimbo(),
         .lookups = componente(false)});

    // A separate quantity column, with a label and without the three-decimal format used for
    // composition.
    Column quantidade = real(QStringLiteral("NR_QUANTIDADE"));
    quantidade.label = QStringLiteral("Quantidade");
    tblOrdensParciais = declare(
        {.name = QStringLiteral("tblOrdensParciais"),
         .sql = QStringLiteral("SELECT * FROM GRL_ORDENS_PARCIAIS WHERE ID_ORDEM = :ID_ORDEM"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsOrdens"),
         .columns = QList<Column>{dataHora(QStringLiteral("DT_FABRICACAO")), quantidade, inteiro(QStringLiteral("ID_ITEM"), true),
                                  inteiro(QStringLiteral("ID_ORDEM"))}
                    + carimbo()});

    tblOrdensProcessos = declare(
        {.name = QStringLiteral("tblOrdensProcessos"),
         .sql = QStringLiteral("SELECT * FROM GRL_ORDENS_PROCESSOS WHERE ID_ORDEM = :ID_ORDEM"),
         .key = QStringLiteral("ID_PROCESSO"),
         .master = QStringLiteral("dtsOrdens"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_PROCESSO"), true), inteiro(QStringLiteral("ID_ORDEM")),
                                  inteiro(QStringLiteral("ID_PARTE")), inteiro(QStringLiteral("ID_OPERACAO")),
                                  inteiro(QStringLiteral("ID_MAQUINA")), inteiro(QStringLiteral("ID_FERRAMENTA")),
                                  texto(QStringLiteral("HR_TEMPO"), 5)}
                    + carimbo(),
         .lookups = operacaoMaquina()});

    // The same SQL feeds two queries. IBOQuery1 differs only by naming wwDataSource1 as its
    // source. Both get the same insert, master and stamp rules.
    const QString partes = QStringLiteral("SELECT * FROM GRL_ORDENS_PARTES WHERE ID_ORDEM = :ID_ORDEM");
    tblOrdensPartes = declare({.name = QStringLiteral("tblOrdensPartes"), .sql = partes, .key = QStringLiteral("ID_PARTE"),
                               .master = QStringLiteral("dtsOrdens"), .columns = ordensPartes()});
    IBOQuery1 = declare({.name = QStringLiteral("IBOQuery1"), .sql = partes, .key = QStringLiteral("ID_PARTE"),
                         .master = QStringLiteral("dtsOrdens"), .source = QStringLiteral("wwDataSource1"),
                         .columns = ordensPartes()});

    dtsTiposOrdens = dataSource(QStringLiteral("dtsTiposOrdens"));
    dtsOrdens = dataSource(QStringLiteral("dtsOrdens"));
    dtsOrdensComposicao = dataSource(QStringLiteral("dtsOrdensComposicao"));
    dtsOrdensParciais = dataSource(QStringLiteral("dtsOrdensParciais"));
    dtsOrdensProcessos = dataSource(QStringLiteral("dtsOrdensProcessos"));
    dtsOrdensPartes = dataSource(QStringLiteral("dtsOrdensPartes"));
    wwDataSource1 = dataSource(QStringLiteral("wwDataSource1"));
}

void TdtmGrelmon::declareOthers()
{
    // Selects explicit columns from JQW_FUNCIONARIOS under the alias F, and names that table as
    // the one that edits are written to. The :ID_FUNCAO_OPERADOR parameter comes from the current
    // configuration row.
    tblOperadores = declare(
        {.name = QStringLiteral("tblOperadores"),
         .sql = QStringLiteral("SELECT ID_FUNCIONARIO, CD_FUNCIONARIO, TX_NOME, TP_SITUACAO, ID_FUNCAO, ID_USUARIO, "
                               "DT_ATUALIZACAO FROM JQW_FUNCIONARIOS F WHERE F.ID_FUNCAO = :ID_FUNCAO_OPERADOR ORDER BY TX_NOME"),
         .key = QStringLiteral("ID_FUNCIONARIO"),
         .master = QStringLiteral("dtsConfiguracao"),
         .updateTable = QStringLiteral("JQW_FUNCIONARIOS"),
         .columns = QList<Column>{texto(QStringLiteral("TX_NOME"), 60), inteiro(QStringLiteral("ID_FUNCIONARIO")),
                                  texto(QStringLiteral("CD_FUNCIONARIO"), 20), texto(QStringLiteral("TP_SITUACAO"), 1),
                                  inteiro(QStringLiteral("ID_FUNCAO"))}
                    + carimbo()});

    tblEntradas = declare({.name = QStringLiteral("tblEntradas"),
                           .sql = QStringLiteral("SELECT * FROM GRL_ENTRADAS"),
                           .key = QStringLiteral("ID_ENTRADA"),
                           .columns = QList<Column>{inteiro(QStringLiteral("ID_ENTRADA"), true),
                                                    texto(QStringLiteral("CD_ENTRADA"), 10), dataHora(QStringLiteral("DT_ENTRADA")),
                                                    inteiro(QStringLiteral("ID_CLIENTE")), moeda(QStringLiteral("VL_TOTAL")),
                                                    texto(QStringLiteral("TP_SITUACAO"), 1)}
                                      + carimbo()});

    // Entry lines follow the current entry in dtsEntradas through :ID_ENTRADA.
    tblEntradasProdutos = declare({.name = QStringLiteral("tblEntradasProdutos"),
                                   .sql = QStringLiteral("SELECT * FROM GRL_ENTRADAS_PRODUTOS WHERE ID_ENTRADA = :ID_ENTRADA"),
                                   .key = QStringLiteral("ID_ITEM"),
                                   .master = QStringLiteral("dtsEntradas"),
                                   .columns = entradasProdutos(false),
                                   .lookups = produto()});

    // Both CFOP lookups match ID_CFOP in dtmDarvo.tblCFOP, showing the code and its title.
    const QString cfop = QStringLiteral("dtmDarvo.tblCFOP");
    tblRetornos = declare(
        {.name = QStringLiteral("tblRetornos"),
         .sql = QStringLiteral("SELECT * FROM GRL_RETORNOS"),
         .key = QStringLiteral("ID_RETORNO"),
         .columns = QList<Column>{inteiro(QStringLiteral("ID_RETORNO"), true), inteiro(QStringLiteral("ID_CLIENTE")),
                                  dataHora(QStringLiteral("DT_RETORNO")), texto(QStringLiteral("CD_RETORNO"), 10),
                                  inteiro(QStringLiteral("ID_CFOP")), inteiro(QStringLiteral("ID_VENDA")),
                                  moeda(QStringLiteral("VL_TOTAL")), texto(QStringLiteral("TP_SITUACAO"), 1)}
                    + carimbo(),
         .lookups = {pesquisa(QStringLiteral("CD_CFOP"), FieldType::String, 20, cfop, QStringLiteral("ID_CFOP"),
                              QStringLiteral("ID_CFOP"), QStringLiteral("CD_CFOP")),
                     pesquisa(QStringLiteral("TX_CFOP"), FieldType::String, 100, cfop, QStringLiteral("ID_CFOP"),
                              QStringLiteral("ID_CFOP"), QStringLiteral("TX_TITULO"))}});

    // Reads the entry-line table, filtered by return instead of by entry. Its price is shown as
    // money, and it adds lot, return type and entry code. TX_RETORNO is a calculated field filled
    // by tblRetornosProdutosCalcFields.
    tblRetornosProdutos = declare(
        {.name = QStringLiteral("tblRetornosProdutos"),
         .sql = QStringLiteral("SELECT * FROM GRL_ENTRADAS_PRODUTOS WHERE ID_RETORNO = :ID_RETORNO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsRetornos"),
         .columns = entradasProdutos(true)
                    + QList<Column>{texto(QStringLiteral("CD_LOTE"), 10), texto(QStringLiteral("TP_RETORNO"), 1),
                                    texto(QStringLiteral("CD_ENTRADA"), 10)},
         .lookups = produto(),
         .calculated = {{QStringLiteral("TX_RETORNO"), FieldType::String, 200}}});

    tblEmbalagens = declare({.name = QStringLiteral("tblEmbalagens"),
                             .sql = QStringLiteral("SELECT * FROM GRL_EMBALAGENS"),
                             .key = QStringLiteral("ID_EMBALAGEM"),
                             .columns = QList<Column>{inteiro(QStringLiteral("ID_EMBALAGEM"), true),
                                                      dataHora(QStringLiteral("DT_LANCAMENTO")), real(QStringLiteral("NR_QUANTIDADE")),
                                                      texto(QStringLiteral("TP_LANCAMENTO"), 1)}
                                        + carimbo()});

    // Reads GRL_TIPOSORDENS with the same SQL, key and columns as tblTiposOrdens, and is bound to
    // the same insert handler.
    tblParadas = declare({.name = QStringLiteral("tblParadas"),
                          .sql = QStringLiteral("SELECT * FROM GRL_TIPOSORDENS ORDER BY TX_DESCRICAO"),
                          .key = QStringLiteral("ID_TIPOORDEM"),
                          .columns = tiposOrdens()});

    dtsOperadores = dataSource(QStringLiteral("dtsOperadores"));
    dtsEntradas = dataSource(QStringLiteral("dtsEntradas"));
    dtsEntradasProdutos = dataSource(QStringLiteral("dtsEntradasProdutos"));
    dtsRetornos = dataSource(QStringLiteral("dtsRetornos"));
    dtsRetornosProdutos = dataSource(QStringLiteral("dtsRetornosProdutos"));
    dtsEmbalagens = dataSource(QStringLiteral("dtsEmbalagens"));
    dtsParadas = dataSource(QStringLiteral("dtsParadas"));
}

void TdtmGrelmon::bindRecordRules()
{
    // Wraps a member function through handler() into the callback type the query events take.
    const auto bind = [this](auto method) { return handler(method); };
    tblProdutosComposicao->afterInsert = bind(&TdtmGrelmon::tblProdutosComposicaoAfterInsert);
    tblProdutosProcessos->afterInsert = bind(&TdtmGrelmon::tblProdutosProcessosAfterInsert);
    tblMaquinas->afterInsert = bind(&TdtmGrelmon::tblMaquinasAfterInsert);
    tblOperacoes->afterInsert = bind(&TdtmGrelmon::tblOperacoesAfterInsert);
    tblOperadores->afterInsert = bind(&TdtmGrelmon::tblOperadoresAfterInsert);
    tblTiposOrdens->afterInsert = bind(&TdtmGrelmon::tblTiposOrdensAfterInsert);
    // Rows added through tblParadas get the same ID counter and defaults as order types.
    tblParadas->afterInsert = bind(&TdtmGrelmon::tblTiposOrdensAfterInsert);
    tblOrdens->afterInsert = bind(&TdtmGrelmon::tblOrdensAfterInsert);
    tblOrdensComposicao->afterInsert = bind(&TdtmGrelmon::tblOrdensComposicaoAfterInsert);
    tblOrdensParciais->afterInsert = bind(&TdtmGrelmon::tblOrdensParciaisAfterInsert);
    // The screen that adds an order's process step gives its ID.
    tblOrdensPartes->afterInsert = bind(&TdtmGrelmon::tblOrdensPartesAfterInsert);
    // IBOQuery1 shares the parts handler, so both views of GRL_ORDENS_PARTES draw IDs from one
    // counter.
    IBOQuery1->afterInsert = bind(&TdtmGrelmon::tblOrdensPartesAfterInsert);
    tblEntradas->afterInsert = bind(&TdtmGrelmon::tblEntradasAfterInsert);
    tblEntradasProdutos->afterInsert = bind(&TdtmGrelmon::tblEntradasProdutosAfterInsert);
    tblRetornos->afterInsert = bind(&TdtmGrelmon::tblRetornosAfterInsert);
    tblRetornosProdutos->afterInsert = bind(&TdtmGrelmon::tblRetornosProdutosAfterInsert);
    tblEmbalagens->afterInsert = bind(&TdtmGrelmon::tblEmbalagensAfterInsert);

    // Before a row is added to any detail list, MestrePrimeiro saves a master row that is still
    // being inserted. tblOperadores has a master but is not in this list.
    for (ds::Query *detalhe : {tblProdutosComposicao, tblProdutosProcessos, tblOrdensComposicao, tblOrdensProcessos,
                               tblOrdensParciais, tblOrdensPartes, IBOQuery1, tblEntradasProdutos, tblRetornosProdutos})
        detalhe->beforeInsert = bind(&TdtmGrelmon::MestrePrimeiro);

    // Every query listed gets the plain stamp. tblOrdens is left out because its own beforePost
    // stamps after numbering the order.
    for (ds::Query *q : {tblConfiguracao, tblProdutosComposicao, tblProdutosProcessos, tblMaquinas, tblOperacoes,
                         tblOperadores, tblTiposOrdens, tblParadas, tblOrdensComposicao, tblOrdensProcessos,
                         tblOrdensParciais, tblOrdensPartes, IBOQuery1, tblEntradas, tblEntradasProdutos, tblRetornos,
                         tblRetornosProdutos, tblEmbalagens})
        q->beforePost = stamp();
    // Numbers new automatic orders before stamping them.
    tblOrdens->beforePost = bind(&TdtmGrelmon::tblOrdensBeforePost);
    // Recomputes the order's cost after each composition line is saved.
    tblOrdensComposicao->afterPost = bind(&TdtmGrelmon::tblOrdensComposicaoAfterPost);
    tblRetornosProdutos->onCalcFields = bind(&TdtmGrelmon::tblRetornosProdutosCalcFields);
}

// ------------------------------------------------------------------ seeding

namespace {

// Another program starting at the same moment seeded the row first.
bool seededElsewhere(const db::Error &e)
{
    // Either code ends seeding as a success, since the row with ID 1 now exists.
    return e.code() == db::isc::unique_key_violation || e.code() == db::isc::no_dup;
}

// That program's row is not committed yet: look again in a moment.
bool stillBeingSeeded(const db::Error &e)
{
    // Only these three codes make DataModuleCreate try again; any other error goes to the
    // connection's fail.
    return e.code() == db::isc::lock_conflict || e.code() == db::isc::deadlock || e.code() == db::isc::update_conflict;
}

} // namespace

void TdtmGrelmon::DataModuleCreate()
{
    // At most 10 posts are tried before a lock or conflict error is given up on.
    constexpr int attempts = 10;
    for (int attempt = 1;; ++attempt) {
        // Runs at the end of every attempt, whether it returns, throws or loops. It drops an
        // unposted append and closes the table, so the next open reads fresh data. The module is
        // therefore left with tblConfiguracao closed.
        struct Closing {
            ds::Query *q;
            ~Closing()
            {
                if (q->editing())
                    q->cancel();
                q->close();
            }
        } closing{tblConfiguracao};
        tblConfiguracao->open();
        // Any existing row counts as configured; its contents are not checked.
        if (!tblConfiguracao->isEmpty())
            return;
        tblConfiguracao->append();
        (*tblConfiguracao)[QStringLiteral("ID_CONFIGURACAO")].setAsInteger(1);
        try {
            db::QuietErrors quiet(*connection());
            tblConfiguracao->post();
            return;
        } catch (const db::Error &e) {
            if (seededElsewhere(e))
                return;
            // Non-retryable errors, and the tenth failure of a retryable one, are handed to the
            // connection.
            if (!stillBeingSeeded(e) || attempt >= attempts)
                connection()->fail(e);  // answered as any database error is
        }
        // The wait grows with each attempt: 20 ms after the first, 40 after the second, up to 180
        // after the ninth, about 900 ms in all.
        QThread::msleep(20 * attempt);
    }
}

// ------------------------------------------------------------------ new rows

void TdtmGrelmon::tblProdutosComposicaoAfterInsert(ds::Dataset &d)
{
    // Each insert handler builds an ID handler from the key field and a table name, then applies
    // it at once to the new row.
    idFrom(QStringLiteral("ID_COMPOSICAO"), QStringLiteral("GRL_PRODUTOS_COMPOSICAO"))(d);
}

void TdtmGrelmon::tblProdutosProcessosAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_PROCESSO"), QStringLiteral("GRL_PRODUTOS_PROCESSOS"))(d);
}

void TdtmGrelmon::tblMaquinasAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_MAQUINA"), QStringLiteral("GRL_MAQUINAS"))(d);
}

void TdtmGrelmon::tblOperacoesAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_OPERACAO"), QStringLiteral("GRL_OPERACOES"))(d);
}

void TdtmGrelmon::tblOperadoresAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_FUNCIONARIO"), QStringLiteral("JQW_FUNCIONARIOS"))(d);
    // The operator's function is copied only when the configuration is open and has a row. Seeding
    // leaves it closed, so the copy depends on its being opened again, for example as this list's
    // master.
    if (tblConfiguracao->active() && !tblConfiguracao->isEmpty())
        d[QStringLiteral("ID_FUNCAO")].setValue((*tblConfiguracao)[QStringLiteral("ID_FUNCAO_OPERADOR")].value());
}

void TdtmGrelmon::tblTiposOrdensAfterInsert(ds::Dataset &d)
{
    // GRL_TIPOSORDENS, whichever of its two lists adds the row.
    idFrom(QStringLiteral("ID_TIPOORDEM"), QStringLiteral("GRL_TIPOORDEM"))(d);
    // Type "A" makes tblOrdensBeforePost number this type's orders. With "00000", the first number
    // handed out is "00001".
    defaults({{QStringLiteral("TP_ORDEM"), QStringLiteral("A")}, {QStringLiteral("CD_ORDEM"), QStringLiteral("00000")}})(d);
}

void TdtmGrelmon::tblOrdensAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_ORDEM"), QStringLiteral("GRL_ORDENS"))(d);
    // New orders start with situation "A", today's date and a requested quantity of 1. That
    // quantity is the multiplier in the order's total cost.
    d[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
    d[QStringLiteral("DT_EMISSAO")].setAsDateTime(hoje());
    d[QStringLiteral("NR_PEDIDA")].setAsFloat(1);
}

void TdtmGrelmon::tblOrdensComposicaoAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_ITEM"), QStringLiteral("GRL_ORDENS_COMPOSICAO"))(d);
}

void TdtmGrelmon::tblOrdensParciaisAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_ITEM"), QStringLiteral("GRL_ORDENS_PARCIAIS"))(d);
}

void TdtmGrelmon::tblOrdensPartesAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_PARTE"), QStringLiteral("GRL_ORDENS_PARTES"))(d);
}

void TdtmGrelmon::tblEntradasAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_ENTRADA"), QStringLiteral("GRL_ENTRADAS"))(d);
    // New entries start with situation "A" and today's date.
    d[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
    d[QStringLiteral("DT_ENTRADA")].setAsDateTime(hoje());
}

void TdtmGrelmon::tblEntradasProdutosAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_ITEM"), QStringLiteral("GRL_ENTRADAS_PRODUTOS"))(d);
}

void TdtmGrelmon::tblRetornosAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_RETORNO"), QStringLiteral("GRL_RETORNOS"))(d);
    // New returns start with situation "A" and today's date.
    d[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
    d[QStringLiteral("DT_RETORNO")].setAsDateTime(hoje());
}

void TdtmGrelmon::tblRetornosProdutosAfterInsert(ds::Dataset &d)
{
    // The lines of entries and of returns are rows of one table: one counter.
    idFrom(QStringLiteral("ID_ITEM"), QStringLiteral("GRL_ENTRADAS_PRODUTOS"))(d);
}

void TdtmGrelmon::tblEmbalagensAfterInsert(ds::Dataset &d)
{
    idFrom(QStringLiteral("ID_EMBALAGEM"), QStringLiteral("GRL_EMBALAGENS"))(d);
    // Packaging records the full current time, not only the date.
    d[QStringLiteral("DT_LANCAMENTO")].setAsDateTime(os::Clock::now());
}

void TdtmGrelmon::MestrePrimeiro(ds::Dataset &d)
{
    // Does nothing unless the row's dataset is a query with a master whose dataset is in Insert
    // state.
    auto *q = qobject_cast<ds::Query *>(&d);
    ds::DataSource *master = q ? q->masterSource() : nullptr;
    if (!master || !master->dataSet() || master->state() != ds::DataSetState::Insert)
        return;
    // Posting saves the master row; editing puts it back so its screen can keep changing it.
    master->dataSet()->post();
    master->dataSet()->edit();
}

// ------------------------------------------------------------------ orders

QString TdtmGrelmon::ProximaOrdem()
{
    // The type's pending change goes first, as it would with the type row posted below.
    if (tblTiposOrdens->editing())
        tblTiposOrdens->post();
    // The type's ID is read after the post, from the current row of tblTiposOrdens, which is the
    // master of tblOrdens.
    const QVariant tipo = (*tblTiposOrdens)[QStringLiteral("ID_TIPOORDEM")].value();
    // Read the last number where it is kept, and take the next one only if nobody took it
    // meanwhile: the list read earlier may be behind another user's orders.
    constexpr int attempts = 50;
    for (int attempt = 1;; ++attempt) {
        const QVariant ultima = db::Statement::scalar(
            *connection(), QStringLiteral("SELECT CD_ORDEM FROM GRL_TIPOSORDENS WHERE ID_TIPOORDEM = :TIPO"),
            {{QStringLiteral("TIPO"), tipo}});
        // Example: a stored "00041" becomes 41, then 42, formatted as "00042".
        const QString proxima = core::formatFloat(QStringLiteral("00000"), double(core::strToInt(ultima.toString())) + 1);
        db::Statement up(*connection());
        // The update matches only while CD_ORDEM still holds the value just read. If another user
        // advanced it, no row changes and the loop reads again, with no pause between attempts.
        up.prepare(QStringLiteral("UPDATE GRL_TIPOSORDENS SET CD_ORDEM = :PROXIMA, ID_USUARIO = :USUARIO, "
                                  "DT_ATUALIZACAO = :AGORA WHERE ID_TIPOORDEM = :TIPO AND CD_ORDEM = :ULTIMA"));
        up.setParams({{QStringLiteral("PROXIMA"), proxima},
                      {QStringLiteral("USUARIO"), dtmSistema->IdUsuario},
                      {QStringLiteral("AGORA"), os::Clock::now()},
                      {QStringLiteral("TIPO"), tipo},
                      {QStringLiteral("ULTIMA"), ultima}});
        up.execute();
        // On success the type list is refreshed, so it shows the new counter.
        if (up.rowsAffected() == 1) {
            tblTiposOrdens->refresh();
            return proxima;
        }
        // After 50 lost races this throws and the number is not assigned.
        if (attempt >= attempts)
            throw ds::Error(QStringLiteral("Não foi possível obter o próximo número da ordem."));
    }
}

void TdtmGrelmon::tblOrdensBeforePost(ds::Dataset &d)
{
    // Only new orders are numbered, and only when the current type has TP_ORDEM "A". Other orders
    // keep the code typed in, and all orders are stamped.
    if (d.state() == ds::DataSetState::Insert && tblTiposOrdens->active() && !tblTiposOrdens->isEmpty()
        && (*tblTiposOrdens)[QStringLiteral("TP_ORDEM")].asString() == QLatin1String("A"))
        d[QStringLiteral("CD_ORDEM")].setAsString(ProximaOrdem());
    stamp()(d);
}

void TdtmGrelmon::tblOrdensComposicaoAfterPost(ds::Dataset &d)
{
    core::Money soma;
    {
        // Scans every composition line with the controls detached, then returns to the line that
        // was current by its record number.
        ds::ControlsDisabled quiet(d);
        const int linha = d.recNo();
        d.first();
        while (!d.eof()) {
            soma += d[QStringLiteral("VL_TOTAL")].asMoney();
            d.next();
        }
        d.setRecNo(linha);
    }
    // Without a current order, the sum is computed and dropped.
    if (!tblOrdens->active() || tblOrdens->isEmpty())
        return;
    // A saved order is put in edit to take its cost; the order's own screen posts it.
    if (!tblOrdens->editing())
        tblOrdens->edit();
    const double pedida = (*tblOrdens)[QStringLiteral("NR_PEDIDA")].asFloat();
    (*tblOrdens)[QStringLiteral("VL_UNITARIO")].setAsMoney(soma);
    // Currency arithmetic: to the nearest ten-thousandth, halves to the even one.
    const double total = std::nearbyint(double(soma.scaled()) * pedida);
    (*tblOrdens)[QStringLiteral("VL_TOTAL")].setAsMoney(core::Money::fromScaled(std::int64_t(total)));
}

void TdtmGrelmon::tblRetornosProdutosCalcFields(ds::Dataset &d)
{
    const QString tipo = d[QStringLiteral("TP_RETORNO")].asString();
    // CD_PRODUTO is a lookup field, looked up by name. If it is missing, the text starts with an
    // empty code.
    const ds::Field *produtoField = d.findField(QStringLiteral("CD_PRODUTO"));
    const QString codigo = produtoField ? produtoField->asString() : QString();
    const QString entrada = d[QStringLiteral("CD_ENTRADA")].asString();
    // Only types "P" and "T" fill TX_RETORNO; any other type leaves it unset.
    if (tipo == QLatin1String("P"))
        d[QStringLiteral("TX_RETORNO")].setAsString(codigo + QStringLiteral(" retorno parcial da nota fiscal ") + entrada);
    else if (tipo == QLatin1String("T"))
        d[QStringLiteral("TX_RETORNO")].setAsString(codigo + QStringLiteral(" retorno total da nota fiscal ") + entrada);
}
