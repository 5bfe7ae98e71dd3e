// The inventory module's record rules: IDs and defaults of new rows, document numbers and
// stamps on post, masters saved before their details, status texts and the sale lines'
// taxes; and the seeding and fix-ups run when the module is made.
#include "data/udtmDarvo.h"

#include "dataset/UnitOfWork.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "data/Conflitos.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "dataset/ScriptRunner.h"
#include "data/EncryptIt.h"
#include "data/uFuncoes.h"
#include "os/Clock.h"

#include <QFile>
#include <QThread>
#include <QStringConverter>
#include <stdexcept>
#include <QTextStream>
#include <cmath>

using core::Money;
using data::DataModule;
using ds::DataSetState;
using ds::Dataset;
using ds::Field;

namespace {

// Turns a UTF-8 literal into a QString, so the accented texts below ("Matéria-Prima", "nº", the
// fiscal messages) keep their letters.
QString S(const char *text) { return QString::fromUtf8(text); }

// The date fields get today at 00:00 from os::Clock, so two records made on the same day carry the
// same value whatever the hour.
QDateTime hoje() { return QDateTime(os::Clock::today(), QTime(0, 0)); }

// A value of another dataset's current row; null when that dataset is closed or empty.
QVariant atual(const ds::Dataset *d, const char *field)
{
    // Gives back an invalid QVariant for a null, closed or empty dataset, and the caller writes
    // that value into its field unchanged; otherwise it reads the field of whatever row the other
    // dataset is on now.
    if (!d || !d->active() || d->isEmpty())
        return {};
    return d->fieldByName(S(field))->value();
}

// Writes through the dataset's field by name, so a default can also overwrite one that an earlier
// step set.
void set(Dataset &d, const char *field, const QVariant &value) { d[S(field)].setValue(value); }

// The dataset behind a query's master source; nullptr when the dataset is not a ds::Query or has
// no master source.
Dataset *mestre(Dataset &d)
{
    auto *q = qobject_cast<ds::Query *>(&d);
    return q && q->masterSource() ? q->masterSource()->dataSet() : nullptr;
}

// Lines joined as delimited text: comma-separated, a line holding a blank, a control
// character, a comma or a double quote enclosed in double quotes with inner ones doubled.
QString delimitado(const QStringList &linhas)
{
    // Worked example: ["a b", "c", "x\"y"] gives "\"a b\",c,\"x\"\"y\"". An empty line has no
    // characters to test, so it stays unquoted and leaves nothing between its commas.
    QStringList out;
    for (const QString &l : linhas) {
        bool citar = false;
        // Each character is checked. A line ending in QChar(13), as the fiscal lines in
        // tblVendasAfterInsert do, is therefore always quoted, because code 13 is at most 32.
        for (QChar c : l)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
                citar = true;
        out << (citar ? QLatin1Char('"') + QString(l).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"')
                      : l);
    }
    return out.join(QLatin1Char(','));
}

// Rounds through Money's four-decimal scale and Arredondar. Unlike onScale, this does not catch a
// failure from Money::fromDouble, so any such failure reaches the tax handler that called it.
double arredondar(double valor) { return Arredondar(Money::fromDouble(valor)).toDouble(); }

// The status texts of the documents' calculated field, by letter; a letter not listed
// shows nothing.
void situacao(Dataset &d, std::initializer_list<std::pair<const char *, const char *>> textos)
{
    // Every pair is compared. If a letter appeared twice, the last text would win. An unlisted or
    // empty letter writes an empty TX_SITUACAO rather than keeping an older text.
    const QString letra = d[S("TP_SITUACAO")].asString();
    QString texto;
    for (const auto &[l, t] : textos)
        if (letra == QLatin1String(l))
            texto = S(t);
    d[S("TX_SITUACAO")].setAsString(texto);
}

// The key of the log of sales; the same both ways.
constexpr quint16 kChaveAuditoria = 0x5A3C;

} // namespace

// ================================================================ binding

void TdtmDarvo::bindRecordRules()
{
    // Wraps a member function into the module's event handler. fh is the same lambda under a
    // second name and is used for the field change handlers.
    const auto h = [this](auto method) { return handler(method); };
    const auto fh = h;
    // Builds an event that fills the key field from the named counter. The counter name is not
    // always the dataset's own table: tblClassesGrupos draws from DWQ_GRUPOS, like tblGrupos.
    auto id = [](const char *key, const char *counter) { return DataModule::idFrom(S(key), S(counter)); };
    const QString A = QStringLiteral("A");

    // ID on insert, then the fixed defaults; the handlers named after a dataset add what
    // depends on the day, the configuration or another dataset's row.
    struct NovoRegistro {
        // The dataset whose afterInsert is replaced.
        ds::Query *dataset;
        // The counter table that idFrom takes the new ID from.
        const char *counter;
        const char *key;
        // Fixed field values applied by DataModule::defaults after the ID.
        QVariantMap defaults = {};
        // An extra handler run last; it can overwrite a default because it runs after it.
        Dataset::Event mais = {};
    };
    // A dataset listed here loses any afterInsert it had before. Listing it in a second place
    // would overwrite the first binding.
    const QList<NovoRegistro> novos = {
        {tblConfiguracao, "DWQ_CONFIGURACAO", "ID_CONFIGURACAO", {{"TP_APLICACAO", "C"}}},
        {tblEstoques, "DWQ_ESTOQUES", "ID_ESTOQUE"},
        {tblFabricantes, "DWQ_FABRICANTES", "ID_FABRICANTE", {{"TP_SITUACAO", A}}},
        {tblClasses, "DWQ_CLASSES", "ID_CLASSE"},
        {tblGrupos, "DWQ_GRUPOS", "ID_GRUPO"},
        {tblClassesGrupos, "DWQ_GRUPOS", "ID_GRUPO"},
        {tblHistorico, "DWQ_HISTORICO", "ID_HISTORICO", {{"TP_SITUACAO", A}}},
        {tblTipos, "DWQ_TIPOS", "ID_TIPO", {{"TP_SITUACAO", A}}},
        {tblTamanhos, "DWQ_TAMANHOS", "ID_TAMANHO"},
        {tblUnidades, "DWQ_UNIDADES", "ID_UNIDADE"},
        {tblProdutos, "DWQ_PRODUTOS", "ID_PRODUTO", {}, h(&TdtmDarvo::tblProdutosAfterInsert)},
        {tblProdutosEstoques, "DWQ_PRODUTOS_ESTOQUES", "ID_ITEM"},
        {tblProdutosLotes, "DWQ_PRODUTOS_LOTES", "ID_LOTE"},
        {tblProdutosSeries, "DWQ_PRODUTOS_SERIES", "ID_SERIE", {}, h(&TdtmDarvo::tblProdutosSeriesAfterInsert)},
        {tblProdutosFotos, "DWQ_PRODUTOS_FOTOS", "ID_FOTO"},
        {tblProdutosComponentes, "DWQ_PRODUTOS_COMPONENTES", "ID_ITEM"},
        {tblProdutosPrecos, "DWQ_PRODUTOS_PRECOS", "ID_PRECO"},
        {tblProdutosFormatos, "DWQ_PRODUTOS_FORMATOS", "ID_FORMATO"},
        {tblProdutosAplicacoes, "DWQ_PRODUTOS_APLICACOES", "ID_APLICACAO"},
        {tblProdutosEan, "DWQ_PRODUTOS_EAN", "ID_ITEM"},
        {tblEntradas, "DWQ_ENTRADAS", "ID_ENTRADA", {}, h(&TdtmDarvo::tblEntradasAfterInsert)},
        {tblEntradasProdutos, "DWQ_ENTRADAS_PRODUTOS", "ID_ITEM"},
        {tblSaidas, "DWQ_SAIDAS", "ID_SAIDA", {}, h(&TdtmDarvo::tblSaidasAfterInsert)},
        {tblSaidasProdutos, "DWQ_SAIDAS_PRODUTOS", "ID_ITEM", {}, h(&TdtmDarvo::tblSaidasProdutosAfterInsert)},
        {tblTransferencias, "DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", {}, h(&TdtmDarvo::tblTranferenciasAfterInsert)},
        {tblTransferenciasProdutos, "DWQ_TRANSFERENCIAS_PRODUTOS", "ID_ITEM"},
        {tblInventario, "DWQ_INVENTARIO", "ID_INVENTARIO", {}, h(&TdtmDarvo::tblInventarioAfterInsert)},
        {tblInventarioProdutos, "DWQ_INVENTARIO_PRODUTOS", "ID_ITEM"},
        {tblCompras, "DWQ_COMPRAS", "ID_COMPRA", {}, h(&TdtmDarvo::tblComprasAfterInsert)},
        {tblVendasComponentes, "DWQ_VENDAS_COMPONENTES", "ID_ITEM_COMPONENTE"},
        {tblPedidos, "DWQ_PEDIDOS", "ID_PEDIDO", {}, h(&TdtmDarvo::tblPedidosAfterInsert)},
        {tblPedidosProdutos, "DWQ_PEDIDOS_PRODUTOS", "ID_ITEM", {{"CD_LOTE", QString()}}},
        {tblPedidosComponentes, "DWQ_PEDIDOS_COMPONENTES", "ID_ITEM_COMPONENTE"},
        {tblOrdensCompra, "DWQ_ORDENSCOMPRA", "ID_ORDEMCOMPRA", {}, h(&TdtmDarvo::tblOrdensCompraAfterInsert)},
        {tblOrdensCompraProdutos, "DWQ_ORDENSCOMPRA_PRODUTOS", "ID_ITEM"},
        {tblDevolucoes, "DWQ_DEVOLUCOES", "ID_DEVOLUCAO", {}, h(&TdtmDarvo::tblDevolucoesAfterInsert)},
        {tblDevolucoesProdutos, "DWQ_DEVOLUCOES_PRODUTOS", "ID_ITEM"},
        {tblRetorno, "DWQ_RETORNO", "ID_RETORNO", {}, h(&TdtmDarvo::tblRetornoAfterInsert)},
        {tblRetornoProdutos, "DWQ_RETORNO_PRODUTOS", "ID_ITEM"},
        {tblComprasPagamentos, "BRM_PAGAMENTOS", "ID_PAGAMENTO", {}, h(&TdtmDarvo::tblComprasPagamentosAfterInsert)},
        {tblPedidosRecebimentos, "BRM_RECEBIMENTOS", "ID_RECEBIMENTO", {}, h(&TdtmDarvo::tblPedidosRecebimentosAfterInsert)},
        {tblOrcamentos, "DWQ_ORCAMENTOS", "ID_ORCAMENTO", {}, h(&TdtmDarvo::tblOrcamentosAfterInsert)},
        {tblOrcamentosProdutos, "DWQ_ORCAMENTOS_PRODUTOS", "ID_ITEM"},
        {tblOrcamentosComponentes, "DWQ_ORCAMENTOS_COMPONENTES", "ID_ITEM_COMPONENTE"},
        {tblCotacoes, "DWQ_COTACOES", "ID_COTACAO", {}, h(&TdtmDarvo::tblCotacoesAfterInsert)},
        {tblCotacoesProdutos, "DWQ_COTACOES_PRODUTOS", "ID_ITEM"},
        {tblRequisicoes, "DWQ_REQUISICOES", "ID_REQUISICAO", {}, h(&TdtmDarvo::tblRequisicoesAfterInsert)},
        {tblRequisicoesProdutos, "DWQ_REQUISICOES_PRODUTOS", "ID_ITEM"},
        {tblConsultas, "KWQ_CONSULTAS", "ID_CONSULTA", {}, h(&TdtmDarvo::tblConsultasAfterInsert)},
        {tblConsultasProdutos, "KWQ_CONSULTAS_PRODUTOS", "ID_ITEM"},
        {tblCFOP, "DWQ_CFOP", "ID_CFOP", {{"TP_ICMS", "S"}, {"TP_IPI", "S"}}},
        {tblAliquotas, "DWQ_ALIQUOTAS", "ID_ALIQUOTA"},
        {tblAliquotasCfop, "DWQ_ALIQUOTAS_CFOP", "ID_ITEM"},
        {tblIcms, "DWQ_ICMS", "ID_ICMS"},
        {tblSeries, "DWQ_SERIES", "ID_SERIE", {{"CD_SERIE", "A-1"}, {"TP_SITUACAO", A}}},
        {tblComissoes, "DWQ_COMISSOES", "ID_COMISSAO"},
        {tblVendedores, "DWQ_VENDEDORES", "ID_VENDEDOR", {{"TP_VENDEDOR", "V"}, {"TP_SITUACAO", A}}},
        {tblVendedoresPdv, "DWQ_VENDEDORES_KXJ", "ID_ITEM"},
        {tblVendedoresFabricantes, "DWQ_VENDEDORES_FABRICANTES", "ID_ITEM"},
        {tblPontosVenda, "DWQ_PONTOSVENDA", "ID_PONTOVENDA"},
        {tblIndicacoes, "DWQ_INDICACOES", "ID_INDICACAO", {}, h(&TdtmDarvo::tblIndicacoesAfterInsert)},
        {tblClientesMovimento, "DWQ_CLIENTES_MOVIMENTO", "ID_ITEM"},
        {tblClientesProdutos, "DWQ_CLIENTES_PRODUTOS", "ID_ITEM"},
        {tblTransportadoras, "DWQ_TRANSPORTADORAS", "ID_TRANSPORTADORA"},
        {tblTransportadorasContatos, "DWQ_TRANSPORTADORAS_CONTATOS", "ID_CONTATO"},
        {tblMotoristas, "DWQ_MOTORISTAS", "ID_MOTORISTA"},
        {tblRotas, "DWQ_ROTAS", "ID_ROTA"},
        {tblAplicacoes, "DWQ_APLICACOES", "ID_APLICACAO", {{"TP_SITUACAO", A}}},
        {tblAcabamentos, "DWQ_ACABAMENTOS", "ID_ACABAMENTO"},
    };
    // The chain runs in order: ID, then fixed defaults, then the dataset's own handler. For
    // example, tblProdutosAfterInsert already sees ID_PRODUTO filled when it sets TP_SITUACAO and
    // ID_TIPO.
    for (const NovoRegistro &n : novos)
        n.dataset->afterInsert = DataModule::chain({id(n.key, n.counter), DataModule::defaults(n.defaults), n.mais});
    // These take values before their ID, or build it into a longer rule.
    tblComprasProdutos->afterInsert = h(&TdtmDarvo::tblComprasProdutosAfterInsert);
    // This handler fills the dates before the ID and links the payment to the order after it.
    // Chaining it like the others would move the ID ahead of those dates.
    tblOrdensCompraPagamentos->afterInsert = h(&TdtmDarvo::tblOrdensCompraPagamentosAfterInsert);
    // The sale takes its ID first and then about twenty values from the configuration and other
    // datasets, inside its own handler.
    tblVendas->afterInsert = h(&TdtmDarvo::tblVendasAfterInsert);
    // The debit account is looked up before the ID is taken.
    tblVendasRecebimentos->afterInsert = h(&TdtmDarvo::tblVendasRecebimentosAfterInsert);
    // The ID comes first, then the product, seller and the tax codes from the configuration.
    tblVendasProdutos->afterInsert = h(&TdtmDarvo::tblVendasProdutosAfterInsert);

    // Post: the document number on the first post, then the stamp.
    const struct {
        // The document dataset whose first post takes a number.
        ds::Query *dataset;
        // The counter table that ProximaNumeracao draws the next number from.
        const char *table;
        // The field that receives the number.
        const char *field;
    } numerados[] = {
        {tblEntradas, "DWQ_ENTRADAS", "CD_ENTRADA"},       {tblSaidas, "DWQ_SAIDAS", "CD_SAIDA"},
        {tblTransferencias, "DWQ_TRANSFERENCIAS", "CD_TRANSFERENCIA"},
        {tblInventario, "DWQ_INVENTARIO", "CD_INVENTARIO"}, {tblProdutos, "DWQ_PRODUTOS", "CD_PRODUTO"},
        {tblPedidos, "DWQ_PEDIDOS", "CD_PEDIDO"},          {tblOrdensCompra, "DWQ_ORDENSCOMPRA", "CD_ORDEMCOMPRA"},
        {tblDevolucoes, "DWQ_DEVOLUCOES", "CD_DEVOLUCAO"}, {tblRetorno, "DWQ_RETORNO", "CD_RETORNO"},
        {tblOrcamentos, "DWQ_ORCAMENTOS", "CD_ORCAMENTO"}, {tblCotacoes, "DWQ_COTACOES", "CD_COTACAO"},
        {tblRequisicoes, "DWQ_REQUISICOES", "CD_REQUISICAO"}, {tblConsultas, "KWQ_CONSULTAS", "CD_CONSULTA"},
    };
    // Each numbered document gets the same two-step beforePost. Their lists below must not include
    // them, or the plain stamp would replace the numbering.
    for (const auto &n : numerados) {
        // The data source's name comes from the dataset's: the first three characters are dropped
        // and "dts" is put in front, so tblEntradas pairs with dtsEntradas.
        ds::DataSource *fonte = dataSource(QStringLiteral("dts") + n.dataset->objectName().mid(3));
        // This registration is what Numerar and AdiarNumeracao look up. A dataset missing from it
        // makes both throw std::logic_error.
        m_numerados.insert(n.dataset, {S(n.table), S(n.field)});
        // A number that cannot be taken throws: the post is abandoned, the row stays in
        // insert and no number is written.
        Dataset::Event numerar = [this, fonte](Dataset &d) {
            // Numbering happens only while the data source is in Insert, so a later edit and post
            // keeps the number already given. A document passed to AdiarNumeracao with true is
            // posted with no number.
            if (fonte->state() == DataSetState::Insert && !m_numeracaoAdiada.contains(&d))
                Numerar(d);
        };
        // The number is written before the stamp, so both go out in the same post.
        n.dataset->beforePost = DataModule::chain({numerar, DataModule::stamp()});
    }
    // Datasets with no numbering or extra rule only get stamped when posted.
    for (ds::Query *q :
         {tblConfiguracao, tblEstoques, tblFabricantes, tblClasses, tblGrupos, tblClassesGrupos, tblHistorico, tblTipos,
          tblTamanhos, tblUnidades, tblProdutosLotes, tblProdutosSeries, tblProdutosFotos, tblProdutosFornecedores,
          tblProdutosComponentes, tblProdutosPrecos, tblProdutosFormatos, tblProdutosAplicacoes, tblProdutosEan,
          tblEntradasProdutos, tblSaidasProdutos, tblTransferenciasProdutos, tblInventarioProdutos, tblCompras,
          tblComprasProdutos, tblVendasComponentes, tblPedidosProdutos, tblPedidosComponentes, tblOrdensCompraProdutos,
          tblDevolucoesProdutos, tblRetornoProdutos, tblOrdensCompraPagamentos, tblVendasRecebimentos,
          tblOrcamentosProdutos, tblOrcamentosComponentes, tblCotacoesProdutos, tblRequisicoesProdutos,
          tblConsultasProdutos, tblCFOP, tblAliquotas, tblAliquotasCfop, tblIcms, tblSeries, tblComissoes,
          tblVendedores, tblPontosVenda, tblIndicacoes, tblClientesProdutos, tblTransportadoras,
          tblTransportadorasContatos, tblMotoristas, tblRotas, tblAplicacoes, tblAcabamentos})
        q->beforePost = DataModule::stamp();
    // Sales are not in the numbered list: their handler numbers them per series and stamps by
    // itself.
    tblVendas->beforePost = h(&TdtmDarvo::tblVendasBeforePost);
    // These five handlers each end with their own stamp, so they replace DataModule::stamp()
    // instead of being chained with it.
    tblVendasProdutos->beforePost = h(&TdtmDarvo::tblVendasProdutosBeforePost);
    tblComprasPagamentos->beforePost = h(&TdtmDarvo::tblComprasPagamentosBeforePost);
    tblPedidosRecebimentos->beforePost = h(&TdtmDarvo::tblPedidosRecebimentosBeforePost);
    // This handler cancels and aborts when the row has no stock, and in that case no stamp is
    // written.
    tblProdutosEstoques->beforePost = h(&TdtmDarvo::tblProdutosEstoquesBeforePost);

    // A detail row of a master still being inserted: the master is saved first.
    for (ds::Query *q :
         {tblEntradasProdutos, tblSaidasProdutos, tblTransferenciasProdutos, tblInventarioProdutos, tblComprasProdutos,
          tblComprasPagamentos, tblVendasProdutos, tblPedidosProdutos, tblOrdensCompraProdutos, tblDevolucoesProdutos,
          tblRetornoProdutos, tblOrcamentosProdutos, tblCotacoesProdutos, tblRequisicoesProdutos, tblConsultasProdutos,
          tblClassesGrupos, tblAliquotasCfop, tblVendedoresPdv, tblVendedoresFabricantes, tblProdutosEstoques,
          tblProdutosLotes, tblProdutosSeries, tblProdutosFotos, tblProdutosFornecedores, tblProdutosComponentes,
          tblProdutosPrecos, tblProdutosFormatos, tblProdutosAplicacoes, tblProdutosEan, tblAcabamentos})
        q->beforeInsert = h(&TdtmDarvo::tblEntradasProdutosBeforeInsert);

    // Calculated fields.
    for (ds::Query *q : {tblPedidos, tblVendasPedidos, tblVendasOrdens})
        q->onCalcFields = h(&TdtmDarvo::tblPedidosCalcFields);
    // The purchases' view of orders shows the same status texts as the orders themselves.
    for (ds::Query *q : {tblOrdensCompra, tblComprasOrdens})
        q->onCalcFields = h(&TdtmDarvo::tblOrdensCompraCalcFields);
    // Quotations have an "Aprovada" state under the letter V and no partial states.
    tblCotacoes->onCalcFields = h(&TdtmDarvo::tblCotacoesCalcFields);
    // Estimates and consultations share one table of texts.
    for (ds::Query *q : {tblOrcamentos, tblConsultas})
        q->onCalcFields = h(&TdtmDarvo::tblOrcamentosCalcFields);
    // Sales seen from an order, whether current or historical, show texts for A, X and E.
    for (ds::Query *q : {tblPedidosVendas, tblPedidosHistorico})
        q->onCalcFields = h(&TdtmDarvo::tblPedidosVendasCalcFields);
    // TP_FATURADO is worked out from whether the line has a sale ID.
    tblPedidosProdutos->onCalcFields = h(&TdtmDarvo::tblPedidosProdutosCalcFields);
    // The format's description is built from its quantity and its two dimensions.
    tblProdutosFormatos->onCalcFields = h(&TdtmDarvo::tblProdutosFormatosCalcFields);
    // The sale line's IPI, PIS and COFINS are worked out again on each calculation, not only when
    // a field changes.
    tblVendasProdutos->onCalcFields = h(&TdtmDarvo::tblVendasProdutosCalcFields);

    // The sale lines' taxes follow the fields they are worked out from.
    auto onChange = [this](const char *field, std::function<void(Field &)> handler) {
        // Assigning replaces any change handler the field had before. Each field gets exactly one
        // of the handlers below.
        tblVendasProdutos->fieldByName(S(field))->onChange = handler;
    };
    // IPI is worked out again when its kind of calculation, base, quantity or per-unit amount
    // changes.
    for (const char *f : {"TP_IPI_CALCULO", "VL_IPI_BC", "NR_IPI_QUANTIDADE", "VL_IPI_UNIDADE"})
        onChange(f, fh(&TdtmDarvo::tblVendasProdutosTP_IPI_CALCULOChange));
    // PIS also follows its rate. COFINS below follows only its kind of calculation.
    for (const char *f : {"TP_PIS_CALCULO", "PR_PIS", "VL_PIS_BC", "NR_PIS_QUANTIDADE", "VL_PIS_UNIDADE"})
        onChange(f, fh(&TdtmDarvo::tblVendasProdutosTP_PIS_CALCULOChange));
    // COFINS follows only TP_COFINS_CALCULO here; the calculated fields handler works it out again
    // as well.
    onChange("TP_COFINS_CALCULO", fh(&TdtmDarvo::tblVendasProdutosTP_COFINS_CALCULOChange));
    // ICMS follows its rate and its base.
    for (const char *f : {"PR_ICMS", "VL_ICMS_BC"})
        onChange(f, fh(&TdtmDarvo::tblVendasProdutosPR_ICMSChange));
    // ICMS-ST follows its rate and its margin. VL_TOTAL is not watched, so a new total shows only
    // after one of these two fields changes.
    for (const char *f : {"PR_ICMS_ST", "PR_ICMS_ST_MARGEM"})
        onChange(f, fh(&TdtmDarvo::tblVendasProdutosPR_ICMS_STChange));
}

// ================================================================ creation

void TdtmDarvo::DataModuleCreate()
{
    // All of the seeding runs on the system module's one database connection.
    db::Connection &conn = *dtmSistema->IBODatabase;
    // True when the table has no rows, judged by a COUNT(*) at the moment of the call.
    const auto vazia = [&](const char *tabela) {
        return db::Statement::scalar(conn, S("SELECT COUNT(*) FROM ") + S(tabela)).toInt() == 0;
    };
    // Seeding an empty database: two programs starting at the same moment must neither seed
    // twice nor trip over each other's rows (the types re-mark every product). One seeds,
    // whole; the other waits for it and finds the rows there.
    constexpr int attempts = 10;
    // The test is repeated before every attempt, so a program that finds the rows written by
    // another leaves without seeding.
    for (int attempt = 1; vazia("DWQ_SERIES") || vazia("DWQ_TIPOS"); ++attempt) {
        try {
            // The database's own error reports are quieted while this attempt runs, so a conflict
            // is handled by the catch below.
            const db::QuietErrors quiet(conn);
            // The seeding only takes effect through commit(). When an error leaves before it, the
            // series and types of this attempt are never committed.
            ds::UnitOfWork unit(conn);
            // Both counters are taken in the same order in every program, before emptiness is
            // checked again inside the unit of work.
            data::segurarContador(conn, S("DWQ_SERIES"));
            data::segurarContador(conn, S("DWQ_TIPOS"));
            // Emptiness is checked again inside the unit, since another program may have seeded
            // between the loop's test and the counters. Either table can still be seeded alone.
            semear(vazia("DWQ_SERIES"), vazia("DWQ_TIPOS"));
            unit.commit();
        } catch (const db::Error &e) {
            // Another program starting at the same moment holds or has just written the same rows.
            if (!data::emConflito(e) || attempt >= attempts)
                conn.fail(e);  // answered as any database error is
            // The wait grows with each try: 20 ms after the first, 180 ms after the ninth, 900 ms
            // in all. On the tenth attempt a conflict goes to conn.fail like any other error.
            QThread::msleep(20 * attempt);
        }
    }

    // Older databases: a missing application kind, counters under their old table names,
    // sales without a series, points of sale without their starting kind.
    const QStringList correcoes = {
        S("UPDATE DWQ_CONFIGURACAO SET TP_APLICACAO = 'C' WHERE TP_APLICACAO IS NULL"),
        S("UPDATE SIS_CODIGOS SET TX_TABELA = ") + db::quoted(S("DWQ_ORCAMENTOS")) + S(" WHERE TX_TABELA = ")
            + db::quoted(S("DWQ_ORCAMENTO")),
        S("UPDATE SIS_CODIGOS SET TX_TABELA = ") + db::quoted(S("DWQ_ESTOQUES")) + S(" WHERE TX_TABELA = ")
            + db::quoted(S("DWQ_ESTOQUE")),
        S("UPDATE DWQ_VENDAS SET ID_SERIE=1 WHERE ID_SERIE IS NULL"),
        S("UPDATE DWQ_PONTOSVENDA SET TP_VENDA_INICIO = ") + db::quoted(S("B")) + S(" WHERE TP_VENDA_INICIO IS NULL"),
    };
    // One transaction for all of them: one commit at every start instead of five. A statement
    // that fails is undone alone, and the others still go through, as the script runner wants.
    ds::UnitOfWork unit(*dtmSistema->IBODatabase);
    // The corrections run on every start and only touch rows that still match, so running them
    // again changes nothing.
    for (const QString &sql : correcoes) {
        // The script runner takes statements ended by a semicolon, so one is added to each.
        dtmSistema->IB_Script->setSql(sql + QLatin1Char(';'));
        dtmSistema->IB_Script->run();
    }
    // The whole batch is committed together with this one commit.
    unit.commit();
}

// Fills an empty DWQ_SERIES and/or DWQ_TIPOS through their datasets. The insert and post rules set
// up in bindRecordRules give each row its ID, its defaults and its stamp.
void TdtmDarvo::semear(bool series, bool tipos)
{
    if (series) {
        tblSeries->open();
        tblSeries->append();
        // tblSeries' afterInsert already sets "A-1". Setting it again here keeps the seeded code
        // even if those defaults change.
        tblSeries->fieldByName(S("CD_SERIE"))->setAsString(S("A-1"));
        tblSeries->post();
        tblSeries->close();
    }
    // With no types to seed, the products' types are left as they are.
    if (!tipos)
        return;
    // The types take over the older kind letter of the products.
    tblTipos->open();
    const struct {
        // The type's text as seeded.
        const char *descricao;
        // Each condition is added after the UPDATE, so each matching set of products is moved to
        // the new type.
        QList<const char *> condicoes;
    } lista[] = {
        {"Revenda", {" where tp_produto='R' ", " where tp_produto is null "}},
        {"Fabricado", {" where tp_produto='F' "}},
        {"Matéria-Prima", {" where tp_produto='M' "}},
        {"Componente", {" where tp_produto='C' "}},
        {"Consumo", {" where tp_produto='S' "}},
    };
    for (const auto &t : lista) {
        // Each type is posted before the products are updated, because its ID_TIPO only exists
        // after the afterInsert chain has run.
        tblTipos->append();
        tblTipos->fieldByName(S("TX_DESCRICAO"))->setAsString(S(t.descricao));
        tblTipos->post();
        const int novo = tblTipos->fieldByName(S("ID_TIPO"))->asInteger();
        // For example, type ID 3 with " where tp_produto='F' " runs "update dwq_produtos set
        // id_tipo=3 where tp_produto='F' ".
        for (const char *condicao : t.condicoes) {
            dtmSistema->qryConsulta->setSql(QStringLiteral("update dwq_produtos set id_tipo=") + QString::number(novo)
                                            + S(condicao));
            dtmSistema->qryConsulta->execute();
        }
    }
    tblTipos->close();
}

void TdtmDarvo::RegistrarAuditoria(const QString &Acao)
{
    // Only the KXJ module keeps this log; any other module returns here.
    if (dtmSistema->Modulo != QLatin1String("KXJ"))
        return;
    const QString log = dtmSistema->PastaSistema + S("sys86.dll");
    const QString temp = dtmSistema->PastaSistema + S("temp.txt");
    try {
        // The existing log is decrypted into the temporary file, which is then read line by line
        // in Latin-1.
        if (QFile::exists(log))
            DescriptografarArquivo(log, temp, kChaveAuditoria);
        QStringList linhas;
        QFile entrada(temp);
        // If the temporary file cannot be read, the new entry starts a list of its own.
        if (entrada.open(QIODevice::ReadOnly)) {
            QTextStream in(&entrada);
            in.setEncoding(QStringConverter::Latin1);
            while (!in.atEnd())
                linhas << in.readLine();
            entrada.close();
        }
        QString vendedor;
        // locate moves tblVendedores to the sale's seller. When it fails, or the table is closed,
        // the seller's part of the line stays empty.
        if (tblVendedores->active() && tblVendedores->locate(S("ID_VENDEDOR"), tblVendas->fieldByName(S("ID_VENDEDOR"))->value()))
            vendedor = tblVendedores->fieldByName(S("TX_NOME"))->asString();
        // One line per action: time, sale number, NFC-e number, seller and action. The sale's
        // fields are read from tblVendas' current row.
        linhas << QStringLiteral("[%1] Venda: %2; NFCe: %3; Vendendor:%4; Ação:%5")
                      .arg(os::Clock::now().toString(S("yyyy-MM-dd HH:mm:ss")),
                           tblVendas->fieldByName(S("CD_VENDA"))->asString(),
                           tblVendas->fieldByName(S("CD_NFCE"))->asString(), vendedor, Acao);
        QFile saida(temp);
        // If the temporary file cannot be written, the encrypted log is left as it was.
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QTextStream out(&saida);
        out.setEncoding(QStringConverter::Latin1);
        // Lines are written with CRLF endings in Latin-1, the same encoding they were read in.
        for (const QString &l : std::as_const(linhas))
            out << l << "\r\n";
        out.flush();
        saida.close();
        // The file is encrypted back under the same key it was decrypted with, replacing the old
        // log. The plain copy is then deleted.
        CriptografarArquivo(temp, log, kChaveAuditoria);
        QFile::remove(temp);
    } catch (...) {
        // The log never stops a sale.
    }
}

// ================================================================ insert rules

void TdtmDarvo::tblProdutosAfterInsert(Dataset &DataSet)
{
    // TP_CALCULO "N" starts a product with price calculation off, so CalcularPrecosVenda and
    // CalcularMargens return early until it is set to "S".
    for (const auto &[campo, valor] : {std::pair{"TP_SITUACAO", "A"}, {"TP_VENDAS", "S"}, {"TP_COMPRAS", "S"},
                                       {"TP_ESTOQUE", "N"}, {"TP_CALCULO", "N"}, {"TP_ICMS_VENDA", "N"},
                                       {"CD_SITUACAO_TRIBUTARIA", "000"}})
        set(DataSet, campo, S(valor));
    set(DataSet, "ID_TIPO", atual(tblTipos, "ID_TIPO"));
}

// A serial number belongs to the batch that tblProdutosLotes is on now.
void TdtmDarvo::tblProdutosSeriesAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_LOTE", atual(tblProdutosLotes, "ID_LOTE"));
}

// Entries default to the configuration's sales stock, price table A and the open state.
void TdtmDarvo::tblEntradasAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_VENDA"));
    set(DataSet, "DT_ENTRADA", hoje());
    set(DataSet, "TP_TABELA", S("A"));
    set(DataSet, "TP_SITUACAO", S("A"));
}

void TdtmDarvo::tblSaidasAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_VENDA"));
    set(DataSet, "TP_TABELA", S("A"));
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_SAIDA", hoje());
}

// Links the line to the exit that tblSaidas is on now, on top of the master-detail link.
void TdtmDarvo::tblSaidasProdutosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_SAIDA", atual(tblSaidas, "ID_SAIDA"));
}

void TdtmDarvo::tblTranferenciasAfterInsert(Dataset &DataSet)
{
    set(DataSet, "DT_TRANSFERENCIA", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_TABELA", S("A"));
    // In the KXJ module, the outgoing stock of a transfer is the current point of sale's stock.
    if (dtmSistema->Modulo == QLatin1String("KXJ"))
        set(DataSet, "ID_ESTOQUE_SAIDA", atual(tblPontosVenda, "ID_ESTOQUE"));
}

void TdtmDarvo::tblInventarioAfterInsert(Dataset &DataSet)
{
    set(DataSet, "DT_INVENTARIO", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
}

// Purchases default to the configuration's purchase stock, today for both dates and no discount.
void TdtmDarvo::tblComprasAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_COMPRA"));
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_LANCAMENTO", hoje());
    set(DataSet, "DT_COMPRA", hoje());
    set(DataSet, "PR_DESCONTO", 0);
}

// The purchase is linked before the item takes its ID; the order is fixed because this handler is
// not chained.
void TdtmDarvo::tblComprasProdutosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_COMPRA", atual(tblCompras, "ID_COMPRA"));
    // idFrom builds the ID event, and it is run at once on this row.
    DataModule::idFrom(S("ID_ITEM"), S("DWQ_COMPRAS_PRODUTOS"))(DataSet);
}

void TdtmDarvo::tblOrdensCompraAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_COMPRA"));
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_ORDEMCOMPRA", hoje());
}

// Orders take their stock, price table and commission from the configuration's current row.
void TdtmDarvo::tblPedidosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_PEDIDO"));
    set(DataSet, "DT_PEDIDO", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_TABELA", atual(tblConfiguracao, "TP_TABELA"));
    set(DataSet, "ID_COMISSAO", atual(tblConfiguracao, "ID_COMISSAO"));
    // Only when the configuration's application kind is "R" does the order take the manufacturer
    // tblFabricantes is on.
    if (atual(tblConfiguracao, "TP_APLICACAO").toString() == QLatin1String("R"))
        set(DataSet, "ID_FABRICANTE", atual(tblFabricantes, "ID_FABRICANTE"));
}

// Returns and goods coming back both go to the sales stock.
void TdtmDarvo::tblDevolucoesAfterInsert(Dataset &DataSet)
{
    set(DataSet, "DT_DEVOLUCAO", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_TABELA", atual(tblConfiguracao, "TP_TABELA"));
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_VENDA"));
}

void TdtmDarvo::tblRetornoAfterInsert(Dataset &DataSet)
{
    set(DataSet, "DT_RETORNO", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "ID_ESTOQUE", atual(tblConfiguracao, "ID_ESTOQUE_VENDA"));
}

void TdtmDarvo::tblOrcamentosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_TABELA", atual(tblConfiguracao, "TP_TABELA"));
    set(DataSet, "DT_ORCAMENTO", hoje());
}

void TdtmDarvo::tblCotacoesAfterInsert(Dataset &DataSet)
{
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_COTACAO", hoje());
}

void TdtmDarvo::tblRequisicoesAfterInsert(Dataset &DataSet)
{
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_REQUISICAO", hoje());
}

void TdtmDarvo::tblConsultasAfterInsert(Dataset &DataSet)
{
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "DT_CONSULTA", hoje());
}

// In the KXJ module, a referral takes the current point of sale's cost center; elsewhere no cost
// center is set here.
void TdtmDarvo::tblIndicacoesAfterInsert(Dataset &DataSet)
{
    if (dtmSistema->Modulo == QLatin1String("KXJ"))
        set(DataSet, "ID_CENTROCUSTO", atual(tblPontosVenda, "ID_CENTROCUSTO"));
}

// ID_LANCAMENTO points the payment at the current purchase, and TP_LANCAMENTO says which kind of
// record that ID belongs to.
void TdtmDarvo::tblComprasPagamentosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_LANCAMENTO", atual(tblCompras, "ID_COMPRA"));
    set(DataSet, "TP_LANCAMENTO", S("SCP"));
    set(DataSet, "TP_PAGAMENTO", S("R"));
}

// The dates come first, then the ID, then the order's accounts and payment details. The
// description carries the order's number as it stands at insert.
void TdtmDarvo::tblOrdensCompraPagamentosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "DT_LANCAMENTO", hoje());
    set(DataSet, "DT_EMISSAO", atual(tblOrdensCompra, "DT_ORDEMCOMPRA"));
    // The ID is drawn from the BRM_PAGAMENTOS counter, the same counter used by the purchases'
    // payments.
    DataModule::idFrom(S("ID_PAGAMENTO"), S("BRM_PAGAMENTOS"))(DataSet);
    set(DataSet, "ID_LANCAMENTO", atual(tblOrdensCompra, "ID_ORDEMCOMPRA"));
    set(DataSet, "TP_LANCAMENTO", S("SOC"));
    set(DataSet, "TP_PAGAMENTO", S("P"));
    set(DataSet, "ID_CONTA_CREDITO", atual(dtmBresmoltra ? dtmBresmoltra->tblFornecedores : nullptr, "ID_PLANOCONTA"));
    set(DataSet, "ID_CONTA_DESPESA", atual(tblOrdensCompra, "ID_CONTA_DESPESA"));
    set(DataSet, "ID_CENTROCUSTO", atual(tblOrdensCompra, "ID_CENTROCUSTO"));
    set(DataSet, "ID_FORMA_CREDITO", atual(tblOrdensCompra, "ID_FORMAPAGAMENTO"));
    set(DataSet, "ID_TIPODOCUMENTO", atual(tblOrdensCompra, "ID_TIPODOCUMENTO"));
    set(DataSet, "TX_DESCRICAO", S("O.C. nº ") + atual(tblOrdensCompra, "CD_ORDEMCOMPRA").toString());
    set(DataSet, "TP_SITUACAO", S("A"));
}

// Receipts point at the current order. Their accounts are filled on post by
// tblPedidosRecebimentosBeforePost.
void TdtmDarvo::tblPedidosRecebimentosAfterInsert(Dataset &DataSet)
{
    set(DataSet, "ID_LANCAMENTO", atual(tblPedidos, "ID_PEDIDO"));
    set(DataSet, "TP_LANCAMENTO", S("SPD"));
    set(DataSet, "TP_RECEBIMENTO", S("P"));
}

// Everything the configuration gives is read from its current row. A closed configuration leaves
// those fields with an invalid QVariant.
void TdtmDarvo::tblVendasAfterInsert(Dataset &DataSet)
{
    DataModule::idFrom(S("ID_VENDA"), S("DWQ_VENDAS"))(DataSet);
    const auto config = [this](const char *campo) { return atual(tblConfiguracao, campo); };
    set(DataSet, "ID_ESTOQUE", config("ID_ESTOQUE_VENDA"));
    set(DataSet, "DT_VENDA", hoje());
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_MOVIMENTO", S("S"));
    set(DataSet, "PR_ICMS_CREDITO", config("PR_ICMS_CREDITO"));
    // An empty or null table letter from the configuration falls back to price table "A".
    const QString tabela = config("TP_TABELA").toString();
    set(DataSet, "TP_TABELA", tabela.isEmpty() ? S("A") : tabela);
    set(DataSet, "ID_COMISSAO", config("ID_COMISSAO"));
    set(DataSet, "ID_CONTA_CREDITO", config("ID_CONTA_CREDITO"));
    set(DataSet, "ID_CONTA_RECEITA", config("ID_CONTA_RECEITA"));
    set(DataSet, "PR_DESCONTO", 0);
    // Only the "R" application kind copies the current manufacturer into the sale, just as for
    // orders.
    if (config("TP_APLICACAO").toString() == QLatin1String("R"))
        set(DataSet, "ID_FABRICANTE", atual(tblFabricantes, "ID_FABRICANTE"));

    // The fiscal message, with the amounts of the sale as it stands now.
    const auto numero = [](double v) { return core::formatFloat(S("#0.00"), v); };
    // The two configured message lines always come first, even when they are empty.
    QStringList linhas{config("TX_NFE_MENSAGEM_1").toString(), config("TX_NFE_MENSAGEM_2").toString()};
    // The approximate taxes are worked out from the sale's VL_TOTAL at insert time. For example, a
    // total of 200 at 12.5 gives 200 × 12.5 / 100 = 25.
    if (config("TP_NFE_TRIBUTOS").toString() == QLatin1String("S")) {
        const double p = config("NR_NFE_TRIBUTOS").toDouble();
        const double a = DataSet[S("VL_TOTAL")].asFloat() * p / 100;
        linhas << S("Val Aprox dos Tributos R$") + numero(a) + S(" (") + numero(p) + S("%) - Fonte: IBPT ") + QChar(13);
    }
    if (config("TP_VENDAS_SIMPLES").toString() == QLatin1String("S"))
        linhas << S("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL NÃO GERA CRÉDITO FISCAL DO ICMS E IPI")
                      + QChar(13);
    if (config("TP_NFE_ISENTO").toString() == QLatin1String("S"))
        linhas << S("ISENÇÃO DE ICMS: CONFORME CONVÊNIO ICMS 126 DE 24/09/2010");
    // PR_ICMS_CREDITO was just copied from the configuration, so the credit line shows only when
    // the configured rate is above zero.
    const double credito = DataSet[S("PR_ICMS_CREDITO")].asFloat();
    if (credito > 0)
        linhas << S("PERMITE APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ")
                      + numero(DataSet[S("VL_ICMS_CREDITO")].asFloat()) + S(" , ALÍQUOTA DE ") + numero(credito)
                      + S("% NOS TERMOS DO ART. 23 DA LC 123/06.");
    set(DataSet, "TL_MENSAGEM", delimitado(linhas));

    // In the KXJ module, the kind of sale comes from the current point of sale's starting kind.
    if (dtmSistema->Modulo == QLatin1String("KXJ"))
        set(DataSet, "TP_VENDA", atual(tblPontosVenda, "TP_VENDA_INICIO"));
    // Every new sale is logged as "Criou"; RegistrarAuditoria itself keeps the log only in the KXJ
    // module.
    RegistrarAuditoria(S("Criou"));
}

void TdtmDarvo::tblVendasRecebimentosAfterInsert(Dataset &DataSet)
{
    // locate moves the clients table to the sale's client, whose account becomes the debit
    // account. When the client is not found, the debit account is left alone.
    ds::Query *clientes = dtmBresmoltra ? dtmBresmoltra->tblClientes : nullptr;
    if (clientes && clientes->active()
        && clientes->locate(S("ID_CLIENTE"), tblVendas->fieldByName(S("ID_CLIENTE"))->value()))
        set(DataSet, "ID_CONTA_DEBITO", atual(clientes, "ID_PLANOCONTA"));
    // The ID is taken after the debit account.
    DataModule::idFrom(S("ID_RECEBIMENTO"), S("BRM_RECEBIMENTOS"))(DataSet);
    const auto venda = [this](const char *campo) { return atual(tblVendas, campo); };
    set(DataSet, "ID_LANCAMENTO", venda("ID_VENDA"));
    set(DataSet, "TP_LANCAMENTO", S("DWQ"));
    set(DataSet, "TP_SITUACAO", S("A"));
    set(DataSet, "TP_RECEBIMENTO", S("R"));
    set(DataSet, "ID_CONTA_CREDITO", venda("ID_CONTA_CREDITO"));
    set(DataSet, "ID_CONTA_RECEITA", venda("ID_CONTA_RECEITA"));
    set(DataSet, "ID_CENTROCUSTO", venda("ID_CENTROCUSTO"));
    set(DataSet, "ID_FORMA_DEBITO", venda("ID_FORMARECEBIMENTO"));
    set(DataSet, "ID_FORMA_CREDITO", venda("ID_FORMARECEBIMENTO"));
    set(DataSet, "ID_TIPODOCUMENTO", venda("ID_TIPODOCUMENTO"));
    set(DataSet, "DT_LANCAMENTO", venda("DT_VENDA"));
    // The emission date is the sale's cash date, or the sale date when that value is invalid.
    const QVariant caixa = venda("DT_CAIXA");
    set(DataSet, "DT_EMISSAO", caixa.isValid() ? caixa : venda("DT_VENDA"));
    // A prefix nobody set adds nothing: the description is the sale's number.
    const QString prefixo = m_prefixoRecebimento.isNull() ? QString() : QString(m_prefixoRecebimento);
    set(DataSet, "TX_DESCRICAO", prefixo + venda("CD_VENDA").toString());
    // Only a credit account still null falls back: to the configuration in the DARVO module, to
    // the point of sale in KXJ. In other modules it stays null.
    if (DataSet[S("ID_CONTA_CREDITO")].isNull()) {
        // The fallback source depends on the module name; names other than DARVO and KXJ set
        // nothing.
        if (dtmSistema->Modulo == QLatin1String("DARVO"))
            set(DataSet, "ID_CONTA_CREDITO", atual(tblConfiguracao, "ID_CONTA_CREDITO"));
        else if (dtmSistema->Modulo == QLatin1String("KXJ"))
            set(DataSet, "ID_CONTA_CREDITO", atual(tblPontosVenda, "ID_CONTA_CREDITO"));
    }
}

// The line takes its ID first, then the product tblProdutos is on and the sale's seller.
void TdtmDarvo::tblVendasProdutosAfterInsert(Dataset &DataSet)
{
    DataModule::idFrom(S("ID_ITEM"), S("DWQ_VENDAS_PRODUTOS"))(DataSet);
    set(DataSet, "ID_PRODUTO", atual(tblProdutos, "ID_PRODUTO"));
    set(DataSet, "CD_LOTE", QString());
    set(DataSet, "CD_SERIE", QString());
    set(DataSet, "ID_VENDEDOR", atual(tblVendas, "ID_VENDEDOR"));
    set(DataSet, "PR_DESCONTO", 0);
    set(DataSet, "NR_QUANTIDADE", 0);
    // The origin is the CST's first character, and only when the CST has exactly three characters:
    // "040" gives "0", while "40" sets no origin.
    const QString cst = atual(tblProdutos, "CD_CST").toString();
    if (cst.size() == 3)
        set(DataSet, "CD_ORIGEM", cst.left(1));
    set(DataSet, "CD_IPI_CST", atual(tblConfiguracao, "CD_IPI"));
    set(DataSet, "CD_PIS_CST", atual(tblConfiguracao, "CD_PIS"));
    set(DataSet, "CD_COFINS_CST", atual(tblConfiguracao, "CD_COFINS"));
    set(DataSet, "CD_CST", atual(tblProdutos, "CD_SITUACAO_TRIBUTARIA"));
}

// ================================================================ post rules

void TdtmDarvo::tblVendasBeforePost(Dataset &DataSet)
{
    // Every linked order's number is collected, e.g. orders 15 and 22 give TX_PEDIDOS "15/22";
    // with the table closed it becomes empty.
    QStringList pedidos;
    if (tblVendasPedidos->active()) {
        for (tblVendasPedidos->first(); !tblVendasPedidos->eof(); tblVendasPedidos->next())
            pedidos << tblVendasPedidos->fieldByName(S("CD_PEDIDO"))->asString();
        // The loop leaves tblVendasPedidos on its first row, not on the row it was on before.
        tblVendasPedidos->first();
    }
    set(DataSet, "TX_PEDIDOS", pedidos.join(QLatin1Char('/')));
    // Only a sale with no number yet takes one, so posting an edit keeps the number already given.
    if (DataSet[S("CD_VENDA")].asString().isEmpty()) {
        // The series is the one tblSeries is on now, and its ID picks the counter: series 7 draws
        // from "DWQ_VENDAS_007".
        const QVariant serie = atual(tblSeries, "ID_SERIE");
        m_ultimaNumeracao =
            dtmSistema->ProximaNumeracao(S("DWQ_VENDAS_") + core::formatFloat(S("000"), serie.toDouble()));
        // An empty number leaves CD_VENDA empty, so the next post tries again. The series is still
        // recorded.
        if (!m_ultimaNumeracao.isEmpty())
            set(DataSet, "CD_VENDA", m_ultimaNumeracao);
        set(DataSet, "ID_SERIE", serie);
    }
    // The stamp comes after the number, as in the chained numbering of the other documents.
    DataModule::stamp()(DataSet);
}

void TdtmDarvo::tblVendasProdutosBeforePost(Dataset &DataSet)
{
    // A quantity above 1 marks the line "V", and 1 or less marks it "D"; a CFOP whose TP_NF is "E"
    // overrides both with "E".
    QString tipo = DataSet[S("NR_QUANTIDADE")].asFloat() > 1 ? S("V") : S("D");
    if (atual(tblCFOP, "TP_NF").toString() == QLatin1String("E"))
        tipo = S("E");
    set(DataSet, "TP_PRODUTO", tipo);
    DataModule::stamp()(DataSet);
}

void TdtmDarvo::tblComprasPagamentosBeforePost(Dataset &DataSet)
{
    // locate moves the suppliers table to the purchase's supplier; when it is not found, the
    // credit account keeps its value.
    ds::Query *fornecedores = dtmBresmoltra ? dtmBresmoltra->tblFornecedores : nullptr;
    if (fornecedores && fornecedores->active()
        && fornecedores->locate(S("ID_FORNECEDOR"), tblCompras->fieldByName(S("ID_FORNECEDOR"))->value()))
        set(DataSet, "ID_CONTA_CREDITO", atual(fornecedores, "ID_PLANOCONTA"));
    set(DataSet, "ID_CONTA_DESPESA", atual(tblCompras, "ID_CONTA_DESPESA"));
    set(DataSet, "ID_CENTROCUSTO", atual(tblCompras, "ID_CENTROCUSTO"));
    set(DataSet, "ID_FORMA_CREDITO", atual(tblCompras, "ID_FORMAPAGAMENTO"));
    set(DataSet, "ID_TIPODOCUMENTO", atual(tblCompras, "ID_TIPODOCUMENTO"));
    DataModule::stamp()(DataSet);
}

// The client account is taken from whatever row the clients table is on; nothing locates the
// order's client first.
void TdtmDarvo::tblPedidosRecebimentosBeforePost(Dataset &DataSet)
{
    set(DataSet, "ID_CONTA_DEBITO", atual(dtmBresmoltra ? dtmBresmoltra->tblClientes : nullptr, "ID_PLANOCONTA"));
    set(DataSet, "ID_CONTA_RECEITA", atual(tblPedidos, "ID_CONTA_RECEITA"));
    set(DataSet, "ID_CENTROCUSTO", atual(tblEstoques, "ID_CENTROCUSTO"));
    set(DataSet, "ID_FORMA_DEBITO", atual(tblPedidos, "ID_FORMARECEBIMENTO"));
    set(DataSet, "ID_TIPODOCUMENTO", atual(tblPedidos, "ID_TIPODOCUMENTO"));
    set(DataSet, "TX_DESCRICAO", S("Pedido nº ") + atual(tblPedidos, "CD_PEDIDO").toString());
    DataModule::stamp()(DataSet);
}

void TdtmDarvo::tblProdutosEstoquesBeforePost(Dataset &DataSet)
{
    // A stock line with no stock is thrown away: the insert or edit is cancelled and core::abort
    // ends the post before any stamp.
    if (DataSet[S("ID_ESTOQUE")].isNull()) {
        DataSet.cancel();
        core::abort();
    }
    DataModule::stamp()(DataSet);
}

// Turns numbering off for one registered document while adiar is true and back on when it is
// false; an unregistered dataset throws std::logic_error.
void TdtmDarvo::AdiarNumeracao(const Dataset &documento, bool adiar)
{
    if (!m_numerados.contains(&documento))
        throw std::logic_error("AdiarNumeracao: not a numbered document");
    if (adiar)
        m_numeracaoAdiada.insert(&documento);
    else
        m_numeracaoAdiada.remove(&documento);
}

// Takes the next number from the document's counter table and writes it to its number field. An
// empty result leaves the field as it was.
void TdtmDarvo::Numerar(Dataset &documento)
{
    const auto n = m_numerados.constFind(&documento);
    if (n == m_numerados.cend())
        throw std::logic_error("Numerar: not a numbered document");
    // The number is also kept in m_ultimaNumeracao, which tblVendasBeforePost overwrites as well.
    m_ultimaNumeracao = dtmSistema->ProximaNumeracao(n->tabela);
    if (!m_ultimaNumeracao.isEmpty())
        documento[n->campo].setAsString(m_ultimaNumeracao);
}

void TdtmDarvo::tblEntradasProdutosBeforeInsert(Dataset &DataSet)
{
    auto *q = qobject_cast<ds::Query *>(&DataSet);
    ds::DataSource *fonte = q ? q->masterSource() : nullptr;
    // When the master is still in Insert, it is posted, which also gives it its number, and then
    // put back into Edit. Its later posts then find Edit, so it is not numbered again.
    if (fonte && fonte->state() == DataSetState::Insert) {
        // Not null here: fonte is non-null only for a query with a master source, which is exactly
        // when mestre returns its dataset.
        Dataset *m = mestre(DataSet);
        m->post();
        m->edit();
    }
}

// ================================================================ calculated fields

void TdtmDarvo::tblPedidosCalcFields(Dataset &DataSet)
{
    // Orders: A waiting, X cancelled, P and T invoiced partly or fully.
    situacao(DataSet, {{"A", "Aguardando"}, {"X", "Cancelado"}, {"P", "Faturado Parcial"}, {"T", "Faturado Total"}});
}

void TdtmDarvo::tblOrdensCompraCalcFields(Dataset &DataSet)
{
    // Purchase orders count delivery instead of invoicing.
    situacao(DataSet, {{"A", "Aguardando"}, {"X", "Cancelada"}, {"P", "Entregue Parcial"}, {"T", "Entregue Total"}});
}

void TdtmDarvo::tblCotacoesCalcFields(Dataset &DataSet)
{
    // Quotation texts: A waiting, X cancelled, V approved.
    situacao(DataSet, {{"A", "Aguardando"}, {"X", "Cancelada"}, {"V", "Aprovada"}});
}

void TdtmDarvo::tblOrcamentosCalcFields(Dataset &DataSet)
{
    // Estimate texts: A waiting, X cancelled, P approved, R rejected.
    situacao(DataSet, {{"A", "Aguardando"}, {"X", "Cancelado"}, {"P", "Aprovado"}, {"R", "Reprovado"}});
}

void TdtmDarvo::tblPedidosVendasCalcFields(Dataset &DataSet)
{
    // Sale texts seen from an order: A waiting, X cancelled, E issued.
    situacao(DataSet, {{"A", "Aguardando"}, {"X", "Cancelada"}, {"E", "Emitida"}});
}

// An order line counts as invoiced once it carries a sale ID other than zero.
void TdtmDarvo::tblPedidosProdutosCalcFields(Dataset &DataSet)
{
    set(DataSet, "TP_FATURADO", DataSet[S("ID_VENDA")].asInteger() != 0 ? S("S") : S("N"));
}

// The description joins the zero-filled quantity and the width by length, both formatted with
// "##.00".
void TdtmDarvo::tblProdutosFormatosCalcFields(Dataset &DataSet)
{
    set(DataSet, "TX_DESCRICAO",
        PreencherZeros(DataSet[S("NR_QUANTIDADE")].asString(), 2) + S(" - ")
            + core::formatFloat(S("##.00"), DataSet[S("NR_LARGURA")].asFloat()) + S(" x ")
            + core::formatFloat(S("##.00"), DataSet[S("NR_COMPRIMENTO")].asFloat()));
}

// Calls the three change handlers directly with the line's own fields, so the results follow the
// row even when no field has changed.
void TdtmDarvo::tblVendasProdutosCalcFields(Dataset &DataSet)
{
    tblVendasProdutosTP_IPI_CALCULOChange(DataSet[S("TP_IPI_CALCULO")]);
    tblVendasProdutosTP_PIS_CALCULOChange(DataSet[S("TP_PIS_CALCULO")]);
    tblVendasProdutosTP_COFINS_CALCULOChange(DataSet[S("TP_COFINS_CALCULO")]);
}

// ================================================================ sale line taxes

namespace {

// A tax by its kind of calculation: "P" a rate on a base, "V" an amount per whole unit.
void imposto(Dataset &d, const char *tipo, const char *resultado, const char *taxa, const char *base,
             const char *porUnidade)
{
    // Any letter other than "P" or "V" writes 0, so an unset kind clears the tax.
    const QString letra = d[S(tipo)].asString();
    double valor = 0;
    // "P" with a rate of 10 on a base of 250 gives 25.00, rounded through arredondar.
    if (letra == QLatin1String("P"))
        valor = arredondar(d[S(taxa)].asFloat() * d[S(base)].asFloat() / 100);
    else if (letra == QLatin1String("V"))
        valor = std::trunc(d[S("NR_QUANTIDADE")].asFloat()) * d[S(porUnidade)].asFloat();
    set(d, resultado, valor);
}

} // namespace

// IPI is stored in VL_IPI, from PR_IPI on VL_IPI_BC or per unit from VL_IPI_UNIDADE.
void TdtmDarvo::tblVendasProdutosTP_IPI_CALCULOChange(Field &Sender)
{
    imposto(*Sender.dataset(), "TP_IPI_CALCULO", "VL_IPI", "PR_IPI", "VL_IPI_BC", "VL_IPI_UNIDADE");
}

// PIS is stored in VL_PIS, from PR_PIS on VL_PIS_BC or per unit from VL_PIS_UNIDADE.
void TdtmDarvo::tblVendasProdutosTP_PIS_CALCULOChange(Field &Sender)
{
    imposto(*Sender.dataset(), "TP_PIS_CALCULO", "VL_PIS", "PR_PIS", "VL_PIS_BC", "VL_PIS_UNIDADE");
}

// COFINS is stored in VL_COFINS, from PR_COFINS on VL_COFINS_BC or per unit from
// VL_COFINS_UNIDADE.
void TdtmDarvo::tblVendasProdutosTP_COFINS_CALCULOChange(Field &Sender)
{
    imposto(*Sender.dataset(), "TP_COFINS_CALCULO", "VL_COFINS", "PR_COFINS", "VL_COFINS_BC", "VL_COFINS_UNIDADE");
}

// A rate of 18 on a base of 100 gives VL_ICMS 18.00.
void TdtmDarvo::tblVendasProdutosPR_ICMSChange(Field &Sender)
{
    Dataset &d = *Sender.dataset();
    set(d, "VL_ICMS", arredondar(d[S("PR_ICMS")].asFloat() * d[S("VL_ICMS_BC")].asFloat() / 100));
}

// The substitution base is the total plus the margin: a total of 100 with a margin of 40 gives
// 140, and an ST rate of 18 then gives 25.20.
void TdtmDarvo::tblVendasProdutosPR_ICMS_STChange(Field &Sender)
{
    Dataset &d = *Sender.dataset();
    const double margem = d[S("PR_ICMS_ST_MARGEM")].asFloat();
    const double total = d[S("VL_TOTAL")].asFloat();
    // A margin of zero or below gives a base of 0, so VL_ICMS_ST becomes 0 too.
    const double base = margem > 0 ? arredondar(total * margem / 100 + total) : 0;
    set(d, "VL_BASE_CALCULO_SUB", base);
    set(d, "VL_ICMS_ST", arredondar(d[S("PR_ICMS_ST")].asFloat() * base / 100));
}
