// The finance module's record rules: IDs and defaults of new rows, the stamps of every post,
// masters saved before their details, the accounts mirrored between records and the chart,
// partial payments, and the calculated fields.
#include "data/udtmBresmoltra.h"

#include "core/Format.h"
#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "data/uFuncoes.h"
#include "os/Clock.h"

#include <cmath>

using core::Money;
using data::DataModule;
using ds::DataSetState;
using ds::Dataset;

namespace {

// Turns a UTF-8 literal into a QString, so the accented texts below, such as "Viúvo(a)" and "não",
// keep their letters.
QString S(const char *text) { return QString::fromUtf8(text); }

// True only in the Insert state, so an existing row being edited counts as not new.
bool inserindo(const Dataset &d) { return d.state() == DataSetState::Insert; }

// The dataset behind this dataset's master source. It is null when the dataset is not a ds::Query
// or has no master source, so every caller must check before use.
Dataset *mestre(Dataset &d)
{
    auto *q = qobject_cast<ds::Query *>(&d);
    return q && q->masterSource() ? q->masterSource()->dataSet() : nullptr;
}

// The whole days from a due date to today (the day's start), cut toward zero; a row with
// no due date is not overdue.
int diasDesde(const ds::Field &vencimento, const QDate &hoje)
{
    // With no due date the result is 0, and callers treat 0 as not yet overdue.
    if (vencimento.isNull())
        return 0;
    const QDateTime venc = vencimento.asDateTime();
    // Both ends are built as UTC, so a time-zone or daylight-saving shift between the two dates
    // cannot add or drop an hour. The due date keeps its time of day, while today is taken at
    // midnight.
    const QDateTime de(venc.date(), venc.time(), Qt::UTC);
    const QDateTime ate(hoje, QTime(0, 0), Qt::UTC);
    // Truncation goes toward zero. Due on the 10th at 00:00 with today the 13th gives 3. Due today
    // at 15:00 gives -15 h, or -0.625 days, which becomes 0. Due tomorrow gives -1.
    return int(std::trunc(double(de.msecsTo(ate)) / 86400000.0));
}

} // namespace

// ================================================================ binding

void TdtmBresmoltra::bindRecordRules()
{
    // Wraps a member rule through the module's handler, so it can be assigned to a dataset event.
    const auto h = [this](auto method) { return handler(method); };
    // Builds an event that fills the key field from the named counter.
    auto id = [](const char *key, const char *counter) { return DataModule::idFrom(S(key), S(counter)); };
    const QString A = QStringLiteral("A");

    // ID on insert, with the defaults of each table.
    struct NovoRegistro {
        ds::Query *dataset;
        // Counter name passed to idFrom. Two datasets may share one counter, as the receivables'
        // cost shares do below.
        const char *counter;
        const char *key;
        // Field name to value, applied after the ID. An empty map sets nothing.
        QVariantMap defaults;
    };
    // One entry per dataset whose new rows need only an ID and fixed defaults. Datasets with their
    // own after-insert rule are bound after the loop.
    const QList<NovoRegistro> novos = {
        {tblClientesContatos, "BRM_CLIENTES_CONTATOS", "ID_CONTATO", {}},
        {tblClientesComerciais, "BRM_CLIENTES_COMERCIAIS", "ID_REFERENCIA", {}},
        {tblClientesBancos, "BRM_CLIENTES_BANCOS", "ID_REFERENCIA", {}},
        {tblClientesCheques, "BRM_CLIENTES_CHEQUES", "ID_CHEQUE", {}},
        {tblClientesSpc, "BRM_CLIENTES_SPC", "ID_SPC", {}},
        {tblClientesRelacoes, "BRM_CLIENTES_RELACOES", "ID_ITEM", {}},
        {tblFornecedoresContatos, "BRM_FORNECEDORES_CONTATOS", "ID_CONTATO", {}},
        {tblFornecedoresComerciais, "BRM_FORNECEDORES_COMERCIAIS", "ID_REFERENCIA", {}},
        {tblFornecedoresBancos, "BRM_FORNECEDORES_BANCOS", "ID_REFERENCIA", {}},
        {tblPlanoContas, "BRM_PLANOCONTAS", "ID_PLANOCONTA",
         {{"TP_CONTACORRENTE", "N"}, {"TP_SITUACAO", A}, {"TP_CUSTO", "D"}, {"TP_CONTABILIZAR", "N"}, {"TP_APROPRIACAO", "D"}}},
        {tblCentrosCusto, "BRM_CENTROSCUSTO", "ID_CENTROCUSTO",
         {{"TP_SITUACAO", A}, {"TP_CONTABILIZAR", "S"}, {"TP_CUSTO", "S"}, {"TP_APROPRIACAO", "D"}}},
        {tblContasBancarias, "BRM_CONTASBANCARIAS", "ID_CONTABANCARIA",
         {{"TP_SITUACAO", A}, {"TP_DOCUMENTO", "S"}, {"CD_DOCUMENTO", "00000"}, {"TP_IMPRESSAO_CHEQUES", "W"}}},
        {tblBancario, "BRM_BANCARIO", "ID_MOVIMENTO", {{"TP_SITUACAO", A}}},
        {tblTransferencias, "BRM_TRANSFERENCIAS", "ID_TRANSFERENCIA", {}},
        {tblContasCaixa, "BRM_CONTASCAIXA", "ID_CONTACAIXA", {{"TP_SITUACAO", A}}},
        {tblCaixa, "BRM_CAIXA", "ID_MOVIMENTO", {{"TP_SITUACAO", A}}},
        {tblPagamentosCustos, "BRM_PAGAMENTOS_CUSTOS", "ID_CUSTO", {}},
        // The receivables' cost shares draw from the payables' counter, into their own key.
        {tblRecebimentosCustos, "BRM_PAGAMENTOS_CUSTOS", "ID_CUSTO", {}},
        {tblContratosClientes, "BRM_CONTRATOS_CLIENTES", "ID_CONTRATO", {}},
        {tblContratosFornecedores, "BRM_CONTRATOS_FORNECEDORES", "ID_CONTRATO", {}},
        {tblFormasPagamento, "BRM_FORMASPAGAMENTO", "ID_FORMAPAGAMENTO", {{"TP_SITUACAO", A}}},
        {tblFormasRecebimento, "BRM_FORMASRECEBIMENTO", "ID_FORMARECEBIMENTO", {{"TP_SITUACAO", A}}},
        {tblFormasRecebimentoPrazos, "BRM_FORMASRECEBIMENTO_PRAZOS", "ID_ITEM", {}},
        {tblFormasRecebimentoTaxas, "BRM_FORMASRECEBIMENTO_TAXAS", "ID_ITEM", {}},
        {tblPrazosPagamentoParc, "BRM_PRAZOSPAGAMENTO", "ID_PRAZOPAGAMENTO",
         {{"TP_PRAZO", "P"}, {"TP_SITUACAO", A}, {"NR_PARCELAS", 1}, {"NR_PRAZO_1", 1}}},
        {tblPrazosPagamentoFixo, "BRM_PRAZOSPAGAMENTO", "ID_PRAZOPAGAMENTO", {{"TP_PRAZO", "F"}, {"TP_SITUACAO", A}}},
        {tblPrazosRecebimentoParc, "BRM_PRAZOSRECEBIMENTO", "ID_PRAZORECEBIMENTO",
         {{"TP_PRAZO", "P"}, {"TP_SITUACAO", A}, {"NR_PARCELAS", 1}, {"NR_PRAZO_1", 1}}},
        {tblPrazosRecebimentoFixo, "BRM_PRAZOSRECEBIMENTO", "ID_PRAZORECEBIMENTO", {{"TP_PRAZO", "F"}, {"TP_SITUACAO", A}}},
        {tblTiposDocumentos, "BRM_TIPOSDOCUMENTOS", "ID_TIPODOCUMENTO", {{"TP_SITUACAO", A}}},
        {tblTiposPagamento, "BRM_TIPOSPAGAMENTO", "ID_TIPOPAGAMENTO", {{"TP_SITUACAO", A}}},
        {tblTiposRecebimento, "BRM_TIPOSRECEBIMENTO", "ID_TIPORECEBIMENTO", {{"TP_SITUACAO", A}}},
        {tblMensagens, "BRM_MENSAGENS", "ID_MENSAGEM", {}},
        {tblAlineas, "BRM_ALINEAS", "ID_ALINEA", {}},
        {tblIndices, "BRM_INDICES", "ID_INDICE", {{"TP_SITUACAO", A}}},
        {tblIndicesPercentuais, "BRM_INDICES_PERCENTUAIS", "ID_PERCENTUAL", {}},
        {tblFinanciamentos, "BRM_FINANCIAMENTOS", "ID_FINANCIAMENTO", {{"TP_SITUACAO", A}}},
        {tblPagamentos, "BRM_PAGAMENTOS", "ID_PAGAMENTO",
         {{"TP_PAGAMENTO", "R"}, {"TP_SITUACAO", A}, {"TP_CONFERIDO", "N"}, {"TP_APROVADO", "N"}, {"TP_CONTABILIZAR", "N"},
          {"TP_CUSTO", "N"}, {"TP_LIBERADO", "N"}, {"TP_COBRANCA", "N"}, {"TP_NOTAFISCAL", "N"}, {"TP_LANCAMENTO", "BRM"}}},
    };
    // Assignment replaces any earlier after-insert handler. The ID is drawn before the defaults
    // are written.
    for (const NovoRegistro &n : novos)
        n.dataset->afterInsert = DataModule::chain({id(n.key, n.counter), DataModule::defaults(n.defaults)});
    // Builds an event that stores today, at midnight, in the named date field.
    auto hoje = [](const char *field) {
        return Dataset::Event([field](Dataset &d) { d[S(field)].setAsDateTime(QDateTime(os::Clock::today(), QTime(0, 0))); });
    };
    // Must run after the loop. It chains onto the ID-and-defaults handler the loop just set, then
    // stamps the entry date.
    tblPagamentos->afterInsert = DataModule::chain({tblPagamentos->afterInsert, hoje("DT_LANCAMENTO")});
    // Cheques get an ID, status "A", and both the issue date and the due date set to today.
    tblCheques->afterInsert = DataModule::chain({id("ID_CHEQUE", "BRM_CHEQUES"), DataModule::defaults({{"TP_SITUACAO", A}}),
                                                 hoje("DT_EMISSAO"), hoje("DT_VENCIMENTO")});
    // These rules draw their own IDs inside the member function, so they are not in the table
    // above.
    tblClientes->afterInsert = h(&TdtmBresmoltra::tblClientesAfterInsert);
    tblFornecedores->afterInsert = h(&TdtmBresmoltra::tblFornecedoresAfterInsert);
    tblFornecedoresProdutos->afterInsert = h(&TdtmBresmoltra::tblFornecedoresProdutosAfterInsert);
    tblChequesTransferencias->afterInsert = h(&TdtmBresmoltra::tblChequesTransferenciasAfterInsert);
    tblRemessas->afterInsert = h(&TdtmBresmoltra::tblRemessasAfterInsert);
    tblRecebimentos->afterInsert = h(&TdtmBresmoltra::tblRecebimentosAfterInsert);
    tblContratosRecebimentos->afterInsert = h(&TdtmBresmoltra::tblContratosRecebimentosAfterInsert);

    // Stamps are the whole post rule of these.
    for (ds::Query *q : {tblClientesContatos, tblClientesComerciais, tblClientesBancos, tblClientesCheques, tblClientesSpc,
                         tblClientesRelacoes, tblFornecedoresContatos, tblFornecedoresComerciais, tblFornecedoresBancos,
                         tblFornecedoresProdutos, tblCentrosCusto, tblBancario, tblCaixa, tblChequesPagamentos,
                         tblChequesTransferencias, tblTransferencias, tblPagamentosCustos, tblRecebimentosCustos,
                         tblPagamentosCheques, tblContratosClientes, tblContratosFornecedores, tblContratosPagamentos,
                         tblFormasPagamento, tblFormasRecebimento, tblFormasRecebimentoPrazos, tblFormasRecebimentoTaxas,
                         tblTiposDocumentos, tblTiposPagamento, tblTiposRecebimento, tblMensagens, tblAlineas, tblIndices,
                         tblIndicesPercentuais, tblFinanciamentos})
        q->beforePost = DataModule::stamp();

    // A detail row takes its master's key: a master still being inserted is saved first.
    for (ds::Query *q : {tblClientesContatos, tblClientesComerciais, tblClientesBancos, tblClientesCheques,
                         tblClientesRelacoes, tblClientesSpc, tblFornecedoresContatos, tblFornecedoresComerciais,
                         tblFornecedoresBancos, tblFornecedoresProdutos, tblChequesPagamentos, tblChequesTransferencias,
                         tblIndicesPercentuais})
        q->beforeInsert = h(&TdtmBresmoltra::DataSetMasterFirst);

    // Each of these member rules calls stamp() itself as its last step.
    tblClientes->beforePost = h(&TdtmBresmoltra::tblClientesBeforePost);
    tblClientes->onCalcFields = h(&TdtmBresmoltra::tblClientesCalcFields);
    tblFornecedores->beforePost = h(&TdtmBresmoltra::tblFornecedoresBeforePost);
    tblContasBancarias->beforePost = h(&TdtmBresmoltra::tblContasBancariasBeforePost);
    tblContasCaixa->beforePost = h(&TdtmBresmoltra::tblContasCaixaBeforePost);
    // Clients, suppliers, bank accounts and cash accounts share one delete pair. The before-delete
    // stores the row's account in ContaExcluir for the after-delete to use.
    for (ds::Query *q : {tblClientes, tblFornecedores, tblContasBancarias, tblContasCaixa}) {
        q->beforeDelete = h(&TdtmBresmoltra::tblClientesBeforeDelete);
        q->afterDelete = h(&TdtmBresmoltra::tblClientesAfterDelete);
    }
    // The chart's after-post mirrors analytic accounts back into records when OrigemPlanoContas is
    // "P".
    tblPlanoContas->beforePost = h(&TdtmBresmoltra::tblPlanoContasBeforePost);
    tblPlanoContas->afterPost = h(&TdtmBresmoltra::tblPlanoContasAfterPost);
    // Opening the cost centres also opens their parent list.
    tblCentrosCusto->afterOpen = h(&TdtmBresmoltra::tblCentrosCustoAfterOpen);
    tblCentrosCusto->afterPost = h(&TdtmBresmoltra::tblCentrosCustoAfterPost);
    tblBancario->afterPost = h(&TdtmBresmoltra::tblBancarioAfterPost);
    tblBancario->onCalcFields = h(&TdtmBresmoltra::tblBancarioCalcFields);
    tblCaixa->afterPost = h(&TdtmBresmoltra::tblCaixaAfterPost);
    tblCaixa->onCalcFields = h(&TdtmBresmoltra::tblCaixaCalcFields);
    tblContasReceitas->onCalcFields = h(&TdtmBresmoltra::tblContasReceitasCalcFields);
    tblContasDespesas->onCalcFields = h(&TdtmBresmoltra::tblContasDespesasCalcFields);
    tblPagamentos->onCalcFields = h(&TdtmBresmoltra::tblPagamentosCalcFields);
    tblPagamentos->beforePost = h(&TdtmBresmoltra::tblPagamentosBeforePost);
    tblPagamentos->afterPost = h(&TdtmBresmoltra::tblPagamentosAfterPost);
    tblPagamentos->afterCancel = h(&TdtmBresmoltra::tblPagamentosAfterCancel);
    tblCheques->onCalcFields = h(&TdtmBresmoltra::tblChequesCalcFields);
    tblCheques->beforePost = h(&TdtmBresmoltra::tblChequesBeforePost);
    tblContratosRecebimentos->beforePost = h(&TdtmBresmoltra::tblContratosRecebimentosBeforePost);
    tblRecebimentos->beforePost = h(&TdtmBresmoltra::tblRecebimentosBeforePost);
    tblRecebimentos->afterPost = h(&TdtmBresmoltra::tblRecebimentosAfterPost);
    tblRecebimentos->onCalcFields = h(&TdtmBresmoltra::tblRecebimentosCalcFields);
    tblClientesRecebimentos->onCalcFields = h(&TdtmBresmoltra::tblClientesRecebimentosCalcFields);
    tblPrazosPagamento->beforePost = h(&TdtmBresmoltra::tblPrazosPagamentoBeforePost);
    // The general and parcelled payment terms share one rule, which clamps the instalment count to
    // 1..12.
    tblPrazosPagamentoParc->beforePost = h(&TdtmBresmoltra::tblPrazosPagamentoBeforePost);
    tblPrazosRecebimentoParc->beforePost = h(&TdtmBresmoltra::tblPrazosRecebimentoParcBeforePost);
    // The fixed payment terms and the fixed receipt terms share one rule, which clamps the day to
    // 1..31.
    tblPrazosPagamentoFixo->beforePost = h(&TdtmBresmoltra::tblPrazosPagamentoFixoBeforePost);
    tblPrazosRecebimentoFixo->beforePost = h(&TdtmBresmoltra::tblPrazosPagamentoFixoBeforePost);
}

void TdtmBresmoltra::DataModuleCreate()
{
    // Inicial starts as "N". Nothing in this file reads it.
    Inicial = QStringLiteral("N");
}

// A detail row needs its master's key. Posting a master that is still being inserted runs the
// master's own before-post rules, such as the code draw and account creation for clients. The
// edit() then reopens the master so the user can keep changing it.
void TdtmBresmoltra::DataSetMasterFirst(Dataset &DataSet)
{
    Dataset *m = mestre(DataSet);
    if (m && m->state() == DataSetState::Insert) {
        m->post();
        m->edit();
    }
}

// ================================================================ shared pieces

QString TdtmBresmoltra::PorExtenso(const Money &valor)
{
    // The sign is taken off before the amount goes into words. For -12.5, the words are built from
    // 12.5 and closed with " negativo)".
    const bool negativo = valor < Money();
    const Money absoluto = negativo ? -valor : valor;
    // The amount is formatted with two decimals before TExtenso gets it.
    Extenso.setNumero(core::formatFloat(QStringLiteral("0.00"), absoluto.toDouble()));
    return QLatin1Char('(') + Extenso.Extenso() + (negativo ? QStringLiteral(" negativo)") : QStringLiteral(")"));
}

void TdtmBresmoltra::AbrirPlanoContas()
{
    // Opened only when it is closed, so an open chart keeps its current row.
    if (!tblPlanoContas->active())
        tblPlanoContas->open();
}

void TdtmBresmoltra::AbrirConfiguracao()
{
    // Opened only when it is closed. The rules then read configuration values from its current
    // row.
    if (!tblConfiguracao->active())
        tblConfiguracao->open();
}

// append() runs the chart's after-insert, which draws the ID and writes the defaults. The caller's
// contaCorrente then overwrites the TP_CONTACORRENTE default.
int TdtmBresmoltra::NovaConta(const QString &classificacao, const QString &origem, const QString &contaCorrente)
{
    AbrirPlanoContas();
    tblPlanoContas->append();
    Dataset &p = *tblPlanoContas;
    p[S("CD_CLASSIFICACAO")].setAsString(classificacao);
    p[S("TP_CONTA")].setAsString(S("A"));
    p[S("TP_ORIGEM")].setAsString(origem);
    p[S("TP_ACESSO")].setAsString(S("S"));
    p[S("TP_CONTACORRENTE")].setAsString(contaCorrente);
    // The ID is read before post(), because the chart's after-post calls refresh(), which can move
    // the current row. Callers only reach this when OrigemPlanoContas is "C", so that after-post
    // never mirrors the account back into a record.
    const int id = p[S("ID_PLANOCONTA")].asInteger();
    p.post();
    return id;
}

// Locates the account by ID and sets its title and status. The caller's values are written as
// given.
void TdtmBresmoltra::AtualizarConta(const QVariant &idPlanoConta, const QString &titulo, const QString &situacao)
{
    AbrirPlanoContas();
    // An ID not found in the chart, including a null one, leaves the chart untouched.
    if (!tblPlanoContas->locate(S("ID_PLANOCONTA"), idPlanoConta))
        return;
    tblPlanoContas->edit();
    (*tblPlanoContas)[S("TX_TITULO")].setAsString(titulo);
    (*tblPlanoContas)[S("TP_SITUACAO")].setAsString(situacao);
    tblPlanoContas->post();
}

// ================================================================ clients and suppliers

void TdtmBresmoltra::tblClientesAfterInsert(Dataset &DataSet)
{
    // Draws the client ID and sets the defaults of a new client. DT_CADASTRO is today at midnight,
    // unlike suppliers, which store the current time.
    DataModule::idFrom(S("ID_CLIENTE"), S("BRM_CLIENTES"))(DataSet);
    DataSet[S("TP_CADASTRO")].setAsString(S("O"));
    DataSet[S("TP_SITUACAO")].setAsString(S("A"));
    DataSet[S("TP_TABELA")].setAsString(S("A"));
    DataSet[S("DT_CADASTRO")].setAsDateTime(QDateTime(os::Clock::today(), QTime(0, 0)));
    DataSet[S("TP_COB_PRINCIPAL")].setAsString(S("S"));
    DataSet[S("TP_ENT_PRINCIPAL")].setAsString(S("S"));
    const QString &modulo = dtmSistema->Modulo;
    // Only in these two modules do new clients get TP_CLIENTE "F" and the default nationality and
    // place of birth.
    if (modulo == S("TOVRIK") || modulo == S("ZANTHEL")) {
        DataSet[S("TP_CLIENTE")].setAsString(S("F"));
        DataSet[S("TX_NACIONALIDADE")].setAsString(NacionalidadePadrao);
        DataSet[S("TX_NATURALIDADE")].setAsString(NaturalidadePadrao);
    }
    if (modulo == S("KXJ")) {
        // The point of sale the client is registered at.
        if (DataModule *darvo = DataModule::module(S("dtmDarvo")))
            DataSet[S("ID_CENTROCUSTO")].setValue((*darvo->dataset(S("tblPontosVenda")))[S("ID_CENTROCUSTO")].value());
    }
    // This must stay last, because it overwrites the "O" set above when CadastroTipoF is "S".
    if (CadastroTipoF == S("S"))
        DataSet[S("TP_CADASTRO")].setAsString(S("F"));
}

void TdtmBresmoltra::tblClientesBeforePost(Dataset &DataSet)
{
    // Numbering and code padding run only on insert. The account mirroring and the address copy
    // run on every post.
    const bool novo = inserindo(DataSet);
    if (novo) {
        // A number is drawn on every insert. A code the user already typed is kept, and the drawn
        // number only fills an empty code.
        CodigoCadastro = dtmSistema->ProximaNumeracao(S("BRM_CLIENTES"));
        if (!CodigoCadastro.isEmpty() && DataSet[S("CD_CLIENTE")].asString().isEmpty())
            DataSet[S("CD_CLIENTE")].setAsString(CodigoCadastro);
        // Only in this module is the code padded to six digits and the city taken from the company
        // row. For example, "42" or " 7 " becomes "000042" or "000007", while "A12" stays as
        // typed.
        if (dtmSistema->Modulo == S("QUORB")) {
            bool inteiro = false;
            const int codigo = DataSet[S("CD_CLIENTE")].asString().trimmed().toInt(&inteiro);
            if (inteiro)  // a code that is no whole number is kept as typed
                DataSet[S("CD_CLIENTE")].setAsString(QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')));
            DataSet[S("CD_CIDADE")].setValue((*dtmSistema->tblEmpresa)[S("CD_CIDADE")].value());
        }
    }
    // In "C" mode each client mirrors into an analytic account. A new row, or one whose
    // ID_PLANOCONTA reads 0, gets a new account under the configured clients' classification, with
    // origin "D" and no current account.
    if (OrigemPlanoContas == S("C")) {
        if (novo || DataSet[S("ID_PLANOCONTA")].asInteger() == 0) {
            AbrirConfiguracao();
            DataSet[S("ID_PLANOCONTA")].setAsInteger(
                NovaConta((*tblConfiguracao)[S("CD_CONTA_CLIENTES")].asString(), S("D"), S("N")));
        }
        // The account's title follows the client's name on every post. Any status other than "I"
        // is written to the account as "A".
        AtualizarConta(DataSet[S("ID_PLANOCONTA")].value(), DataSet[S("TX_NOME")].asString(),
                       DataSet[S("TP_SITUACAO")].asString() == S("I") ? S("I") : S("A"));
    }
    // Copies the main address into one of the address sets. For example, "COB" fills
    // TX_COB_ENDERECO, NR_COB_NUMERO and so on, and "ENT" fills the delivery set.
    auto copiar = [&](const char *prefixo) {
        const QString p = S(prefixo);
        DataSet[S("TX_") + p + S("_ENDERECO")].setValue(DataSet[S("TX_ENDERECO")].value());
        DataSet[S("NR_") + p + S("_NUMERO")].setValue(DataSet[S("NR_NUMERO")].value());
        DataSet[S("TX_") + p + S("_COMPLEMENTO")].setValue(DataSet[S("TX_COMPLEMENTO")].value());
        DataSet[S("TX_") + p + S("_BAIRRO")].setValue(DataSet[S("TX_BAIRRO")].value());
        DataSet[S("TX_") + p + S("_CIDADE")].setValue(DataSet[S("TX_CIDADE")].value());
        DataSet[S("TX_") + p + S("_ESTADO")].setValue(DataSet[S("TX_ESTADO")].value());
        DataSet[S("TX_") + p + S("_CEP")].setValue(DataSet[S("TX_CEP")].value());
    };
    // A copy happens only while its flag is "S". Both flags default to "S" on insert, so by
    // default both sets follow the main address.
    if (DataSet[S("TP_COB_PRINCIPAL")].asString() == S("S"))
        copiar("COB");
    if (DataSet[S("TP_ENT_PRINCIPAL")].asString() == S("S"))
        copiar("ENT");
    // stamp() runs last, so it marks the row as it will be saved.
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblClientesCalcFields(Dataset &DataSet)
{
    // TX_INSCRICAO shows TX_IM when that is non-empty, otherwise TX_IE.
    const QString im = DataSet[S("TX_IM")].asString();
    DataSet[S("TX_INSCRICAO")].setAsString(im.isEmpty() ? DataSet[S("TX_IE")].asString() : im);
    const QString nome = DataSet[S("TX_NOME")].asString();
    const QString fantasia = DataSet[S("TX_FANTASIA")].asString();
    // For example, "ACME Ltda" with trade name "Acme" becomes "ACME Ltda (Acme)". With no trade
    // name, the name is kept untrimmed.
    DataSet[S("TX_NOME_COMPLETO")].setAsString(
        fantasia.isEmpty() ? nome : nome.trimmed() + S(" (") + fantasia.trimmed() + S(")"));
    const int numero = DataSet[S("NR_NUMERO")].asInteger();
    const QString endereco = DataSet[S("TX_ENDERECO")].asString();
    const QString complemento = DataSet[S("TX_COMPLEMENTO")].asString();
    // A number of 0 is left out. "Rua X", 12, "ap 3" gives "Rua X 12 ap 3", and with 0 it gives
    // "Rua X ap 3".
    DataSet[S("TX_ENDERECO_COMPLETO")].setAsString(numero != 0
        ? endereco + S(" ") + QString::number(numero) + S(" ") + complemento
        : endereco + S(" ") + complemento);
    static const QHash<QString, QString> estados = {{S("C"), S("Casado(a)")}, {S("S"), S("Solteiro(a)")},
                                                    {S("V"), S("Viúvo(a)")}, {S("D"), S("Desquitado(a)")},
                                                    {S("O"), S("Outros")}};
    // An unknown or empty status code gives an empty string, which is QHash::value's default.
    DataSet[S("TX_ESTADOCIVIL")].setAsString(estados.value(DataSet[S("TP_ESTADOCIVIL")].asString()));
}

void TdtmBresmoltra::tblClientesBeforeDelete(Dataset &DataSet)
{
    // Read here because the row is gone by the time the after-delete runs. The after-delete resets
    // it to 0.
    ContaExcluir = DataSet[S("ID_PLANOCONTA")].asInteger();
}

void TdtmBresmoltra::tblClientesAfterDelete(Dataset &DataSet)
{
    Q_UNUSED(DataSet);
    // ContaExcluir is cleared before any early return, so a later delete never reuses this
    // account.
    const int conta = ContaExcluir;
    ContaExcluir = 0;
    // With no account, or with the chart closed, nothing is removed.
    if (conta == 0 || !tblPlanoContas->active())
        return;
    // An account another record still points to stays: deleting it would take that
    // record's account away with this one.
    const QVariantMap id{{S("ID"), conta}};
    // The count covers all four record tables. Any row there that still holds the account keeps it
    // in the chart.
    int outros = 0;
    for (const char *tabela : {"BRM_CLIENTES", "BRM_FORNECEDORES", "BRM_CONTASBANCARIAS", "BRM_CONTASCAIXA"})
        outros += db::Statement::scalar(*connection(),
                                        S("SELECT COUNT(*) FROM %1 WHERE ID_PLANOCONTA = :ID").arg(S(tabela)), id).toInt();
    if (outros > 0)
        return;
    // The account is removed through the chart dataset, so its delete events run.
    if (tblPlanoContas->locate(S("ID_PLANOCONTA"), conta))
        tblPlanoContas->remove();
}

void TdtmBresmoltra::tblFornecedoresAfterInsert(Dataset &DataSet)
{
    // DT_CADASTRO takes the current date and time, not midnight as for clients.
    DataModule::idFrom(S("ID_FORNECEDOR"), S("BRM_FORNECEDORES"))(DataSet);
    DataSet[S("TP_SITUACAO")].setAsString(S("A"));
    DataSet[S("DT_CADASTRO")].setAsDateTime(os::Clock::now());
}

void TdtmBresmoltra::tblFornecedoresBeforePost(Dataset &DataSet)
{
    const bool novo = inserindo(DataSet);
    if (novo) {
        // Unlike clients, a non-empty drawn number always replaces any typed supplier code.
        CodigoCadastro = dtmSistema->ProximaNumeracao(S("BRM_FORNECEDORES"));
        if (!CodigoCadastro.isEmpty())
            DataSet[S("CD_FORNECEDOR")].setAsString(CodigoCadastro);
    }
    if (OrigemPlanoContas == S("C")) {
        // A new supplier, or one with a null account, gets an account under the configured
        // suppliers' classification, with origin "C" and no current account.
        if (novo || DataSet[S("ID_PLANOCONTA")].isNull()) {
            AbrirConfiguracao();
            DataSet[S("ID_PLANOCONTA")].setAsInteger(
                NovaConta((*tblConfiguracao)[S("CD_CONTA_FORNECEDORES")].asString(), S("C"), S("N")));
        }
        AtualizarConta(DataSet[S("ID_PLANOCONTA")].value(), DataSet[S("TX_NOME")].asString(),
                       DataSet[S("TP_SITUACAO")].asString() == S("I") ? S("I") : S("A"));
    }
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblFornecedoresProdutosAfterInsert(Dataset &DataSet)
{
    // The product row takes the supplier key from the master's current row, when there is a
    // master.
    if (Dataset *m = mestre(DataSet))
        DataSet[S("ID_FORNECEDOR")].setValue((*m)[S("ID_FORNECEDOR")].value());
}

// ================================================================ bank and cash accounts

void TdtmBresmoltra::tblContasBancariasBeforePost(Dataset &DataSet)
{
    // Bank accounts mirror with origin "D" and current account "S". Their own status is passed to
    // the chart unchanged.
    if (OrigemPlanoContas == S("C")) {
        if (inserindo(DataSet) || DataSet[S("ID_PLANOCONTA")].isNull()) {
            AbrirConfiguracao();
            DataSet[S("ID_PLANOCONTA")].setAsInteger(
                NovaConta((*tblConfiguracao)[S("CD_CONTA_CONTASBANCARIAS")].asString(), S("D"), S("S")));
        }
        AtualizarConta(DataSet[S("ID_PLANOCONTA")].value(), DataSet[S("TX_DESCRICAO")].asString(),
                       DataSet[S("TP_SITUACAO")].asString());
    }
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblContasCaixaBeforePost(Dataset &DataSet)
{
    // Cash accounts mirror like bank accounts, under the configured cash-account classification.
    if (OrigemPlanoContas == S("C")) {
        if (inserindo(DataSet) || DataSet[S("ID_PLANOCONTA")].isNull()) {
            AbrirConfiguracao();
            DataSet[S("ID_PLANOCONTA")].setAsInteger(
                NovaConta((*tblConfiguracao)[S("CD_CONTA_CONTASCAIXA")].asString(), S("D"), S("S")));
        }
        AtualizarConta(DataSet[S("ID_PLANOCONTA")].value(), DataSet[S("TX_DESCRICAO")].asString(),
                       DataSet[S("TP_SITUACAO")].asString());
    }
    DataModule::stamp()(DataSet);
}

// After each movement is saved, the master account takes that movement's running balance and date
// as its bank balance. Posting the master runs the master's own before-post rules.
void TdtmBresmoltra::tblBancarioAfterPost(Dataset &DataSet)
{
    Dataset *conta = mestre(DataSet);
    if (!conta)
        return;
    conta->edit();
    (*conta)[S("VL_SALDO_BANCARIO")].setValue(DataSet[S("VL_SALDO_ATUAL")].value());
    (*conta)[S("DT_SALDO")].setValue(DataSet[S("DT_MOVIMENTO")].value());
    conta->post();
}

void TdtmBresmoltra::tblBancarioCalcFields(Dataset &DataSet)
{
    // Copied only while the master is open. Otherwise the field is left as it is.
    if (Dataset *conta = mestre(DataSet); conta && conta->active())
        DataSet[S("ID_PLANOCONTA")].setValue((*conta)[S("ID_PLANOCONTA")].value());
}

void TdtmBresmoltra::tblCaixaAfterPost(Dataset &DataSet)
{
    Dataset *conta = mestre(DataSet);
    if (!conta)
        return;
    conta->edit();
    (*conta)[S("VL_SALDO")].setValue(DataSet[S("VL_SALDO_ATUAL")].value());
    (*conta)[S("DT_SALDO")].setValue(DataSet[S("DT_MOVIMENTO")].value());
    conta->post();
}

void TdtmBresmoltra::tblCaixaCalcFields(Dataset &DataSet)
{
    // Copied only while the master is open, as for bank movements.
    if (Dataset *conta = mestre(DataSet); conta && conta->active())
        DataSet[S("ID_PLANOCONTA")].setValue((*conta)[S("ID_PLANOCONTA")].value());
}

void TdtmBresmoltra::tblChequesCalcFields(Dataset &DataSet)
{
    // The cheque amount in words, for example "(... reais)".
    DataSet[S("TX_EXTENSO")].setAsString(PorExtenso(DataSet[S("VL_CHEQUE")].asMoney()));
    if (Dataset *conta = mestre(DataSet); conta && conta->active())
        DataSet[S("TX_CONTABANCARIA")].setAsString((*conta)[S("TX_DESCRICAO")].asString());
}

void TdtmBresmoltra::tblChequesBeforePost(Dataset &DataSet)
{
    Dataset *conta = mestre(DataSet);
    // Numbering happens only on insert, under an open, non-empty account. A row the database does
    // not find, or an account whose TP_CHEQUE is not "A", leaves CD_CHEQUE as it is.
    if (inserindo(DataSet) && conta && conta->active() && !conta->isEmpty()) {
        // The account's last number as the database holds it now, claimed by an update that
        // only succeeds while no one else has taken the next one: two users never get the
        // same cheque number.
        const QVariant idConta = (*conta)[S("ID_CONTABANCARIA")].value();
        for (;;) {
            db::Statement le(*connection());
            le.prepare(S("SELECT TP_CHEQUE, CD_CHEQUE FROM BRM_CONTASBANCARIAS WHERE ID_CONTABANCARIA = :ID"));
            le.setParam(S("ID"), idConta);
            le.execute();
            if (!le.fetch())
                break;
            const QString tipo = le.value(0).toString();
            const QVariant atual = le.value(1);
            // The read is closed before the update runs on the same connection.
            le.close();
            if (tipo != S("A"))
                break;
            bool inteiro = true;
            const QString texto = atual.toString().trimmed();
            // An empty or null last number counts as 0, so the first cheque is "000001". A
            // non-numeric value throws an error and aborts the post.
            const int ultimo = texto.isEmpty() ? 0 : texto.toInt(&inteiro);
            if (!inteiro)
                throw ds::Error(S("'%1' não é um número de cheque válido.").arg(texto));
            // Six digits is a minimum width. "000123" becomes "000124", while 999999 becomes
            // "1000000".
            const QString numero = QStringLiteral("%1").arg(ultimo + 1, 6, 10, QLatin1Char('0'));
            db::Statement grava(*connection());
            // A null last number needs IS NULL, because "= NULL" never matches a row. An empty
            // string is not null and uses the "=" form.
            grava.prepare(atual.isNull()
                ? S("UPDATE BRM_CONTASBANCARIAS SET CD_CHEQUE = :NOVO WHERE ID_CONTABANCARIA = :ID AND CD_CHEQUE IS NULL")
                : S("UPDATE BRM_CONTASBANCARIAS SET CD_CHEQUE = :NOVO WHERE ID_CONTABANCARIA = :ID AND CD_CHEQUE = :ATUAL"));
            grava.setParam(S("NOVO"), numero);
            grava.setParam(S("ID"), idConta);
            if (!atual.isNull())
                grava.setParam(S("ATUAL"), atual);
            grava.execute();
            if (grava.rowsAffected() != 1)
                continue;  // taken meanwhile: read again
            DataSet[S("CD_CHEQUE")].setAsString(numero);
            // The account on screen shows the number as the database holds it now.
            conta->refreshCurrentRow();
            break;
        }
    }
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblChequesTransferenciasAfterInsert(Dataset &DataSet)
{
    // The transfer draws its ID from the transfers' counter.
    DataModule::idFrom(S("ID_TRANSFERENCIA"), S("BRM_TRANSFERENCIAS"))(DataSet);
    // The transfer date is the master cheque's issue date.
    if (Dataset *cheque = mestre(DataSet); cheque && cheque->active())
        DataSet[S("DT_TRANSFERENCIA")].setValue((*cheque)[S("DT_EMISSAO")].value());
    // The debit account comes from the current row of the bank accounts dataset, whichever row
    // that is.
    if (tblContasBancarias->active())
        DataSet[S("ID_CONTA_DEBITO")].setValue((*tblContasBancarias)[S("ID_PLANOCONTA")].value());
}

void TdtmBresmoltra::tblRemessasAfterInsert(Dataset &DataSet)
{
    DataModule::idFrom(S("ID_REMESSA"), S("BRM_REMESSAS"))(DataSet);
    // The shipment records the user and the master's bank account. DT_CRIACAO is the current date
    // and time.
    DataSet[S("ID_USUARIO")].setAsInteger(dtmSistema->IdUsuario);
    if (Dataset *conta = mestre(DataSet); conta && conta->active())
        DataSet[S("ID_CONTABANCARIA")].setValue((*conta)[S("ID_CONTABANCARIA")].value());
    DataSet[S("DT_CRIACAO")].setAsDateTime(os::Clock::now());
}

// ================================================================ chart of accounts and cost centres

void TdtmBresmoltra::tblPlanoContasBeforePost(Dataset &DataSet)
{
    AbrirConfiguracao();
    // Only the first character of the classification is compared, against each whole configured
    // group code. For example, with CD_CONTA_ATIVO "1", "1.01.003" gets group "A".
    const QString inicio = DataSet[S("CD_CLASSIFICACAO")].asString().left(1);
    QString grupo;
    const std::pair<const char *, const char *> grupos[] = {
        {"CD_CONTA_ATIVO", "A"}, {"CD_CONTA_PASSIVO", "P"}, {"CD_CONTA_RECEITAS", "R"}, {"CD_CONTA_DESPESAS", "D"}};
    // All four groups are checked, so when codes repeat, the last match wins.
    for (const auto &[codigo, letra] : grupos)
        if (inicio == (*tblConfiguracao)[S(codigo)].asString())
            grupo = S(letra);
    // A classification matching no group clears TP_GRUPO.
    if (grupo.isEmpty())
        DataSet[S("TP_GRUPO")].clear();
    else
        DataSet[S("TP_GRUPO")].setAsString(grupo);
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblPlanoContasAfterPost(Dataset &DataSet)
{
    // Reloads the chart first, so the lists below see the saved row.
    DataSet.refresh();
    // Only in "P" mode, and only for analytic accounts, does the account create or update a
    // record.
    if (OrigemPlanoContas == S("P") && DataSet[S("TP_CONTA")].asString() == S("A")) {
        AbrirConfiguracao();
        const QVariant conta = DataSet[S("ID_PLANOCONTA")].value();
        const QString classificacao = DataSet[S("CD_CLASSIFICACAO")].asString();
        const QString titulo = DataSet[S("TX_TITULO")].asString();
        const QString situacao = DataSet[S("TP_SITUACAO")].asString();
        struct Espelho { const char *prefixo; ds::Query *dataset; const char *nome; };
        for (const Espelho &e : {Espelho{"CD_CONTA_CLIENTES", tblClientes, "TX_NOME"},
                                 Espelho{"CD_CONTA_FORNECEDORES", tblFornecedores, "TX_NOME"},
                                 Espelho{"CD_CONTA_CONTASBANCARIAS", tblContasBancarias, "TX_DESCRICAO"},
                                 Espelho{"CD_CONTA_CONTASCAIXA", tblContasCaixa, "TX_DESCRICAO"}}) {
            const QString prefixo = (*tblConfiguracao)[S(e.prefixo)].asString();
            // An empty prefix is skipped, because every classification starts with "". A dataset
            // in the middle of an insert is left alone, so its pending row is not disturbed.
            if (prefixo.isEmpty() || !classificacao.startsWith(prefixo) || inserindo(*e.dataset))
                continue;
            if (!e.dataset->active())
                e.dataset->open();
            // The record already tied to the account is edited. Otherwise a new one is appended,
            // and its after-insert draws the ID and defaults. The record's own before-post touches
            // the chart only in "C" mode, so nothing loops back.
            if (e.dataset->locate(S("ID_PLANOCONTA"), conta)) {
                e.dataset->edit();
            } else {
                e.dataset->append();
                (*e.dataset)[S("ID_PLANOCONTA")].setValue(conta);
            }
            (*e.dataset)[S(e.nome)].setAsString(titulo);
            (*e.dataset)[S("TP_SITUACAO")].setAsString(situacao);
            e.dataset->post();
        }
    }
    // The filtered account lists reload, so a new or renamed account shows in them.
    for (ds::Query *q : {tblContasDebito, tblContasCredito, tblContasCorrente, tblContasDespesas, tblContasReceitas})
        if (q->active())
            q->refresh();
}

void TdtmBresmoltra::tblContasReceitasCalcFields(Dataset &DataSet)
{
    // For example, "Vendas" with "3.01" gives "Vendas (3.01)".
    DataSet[S("TX_TITULO_RECEITA")].setAsString(DataSet[S("TX_TITULO")].asString() + S(" (")
                                                + DataSet[S("CD_CLASSIFICACAO")].asString() + S(")"));
}

void TdtmBresmoltra::tblContasDespesasCalcFields(Dataset &DataSet)
{
    DataSet[S("TX_TITULO_DESPESA")].setAsString(DataSet[S("TX_TITULO")].asString() + S(" (")
                                                + DataSet[S("CD_CLASSIFICACAO")].asString() + S(")"));
}

void TdtmBresmoltra::tblCentrosCustoAfterOpen(Dataset &DataSet)
{
    Q_UNUSED(DataSet);
    tblCentrosCustoPai->open();
}

void TdtmBresmoltra::tblCentrosCustoAfterPost(Dataset &DataSet)
{
    // The reload follows each post of a cost centre.
    DataSet.refresh();  // a cost centre made inactive leaves the list
}

// ================================================================ payables

bool TdtmBresmoltra::restantePendente(Dataset &DataSet) const
{
    // True only when the same dataset split a payment and is still editing. That means its post
    // failed after the split and is being retried.
    return m_restante.dataset == &DataSet && DataSet.editing() && PagamentoParcial == S("S");
}

void TdtmBresmoltra::descartarRestante()
{
    // With no dataset held, this returns without touching PagamentoParcial.
    if (!m_restante.dataset)
        return;
    m_restante = {};
    PagamentoParcial = S("N");
}

void TdtmBresmoltra::LancarRestante(Dataset &DataSet, const QStringList &colunas, const QString &dataPagamento)
{
    // The kept values are read before append(), because append() moves to the new row.
    QVariantMap mantidos;
    for (const QString &c : colunas)
        mantidos.insert(c, DataSet[c].value());
    const QVariant data = DataSet[dataPagamento].value();
    // The flag is cleared before the new row is posted, so that row's after-post does not lay down
    // another remainder.
    PagamentoParcial = S("N");
    // append() runs the after-insert, which gives the new row its own ID and defaults. The kept
    // values then overwrite matching fields, including the entry date and the prefixed
    // description.
    DataSet.append();
    DataSet[S("VL_DOCUMENTO")].setAsMoney(ValorRestante);
    for (auto it = mantidos.cbegin(); it != mantidos.cend(); ++it)
        DataSet[it.key()].setValue(it.value());
    // The remainder falls due on the date the partial payment was made.
    DataSet[S("DT_VENCIMENTO")].setValue(data);
    DataSet.post();
}

void TdtmBresmoltra::tblPagamentosCalcFields(Dataset &DataSet)
{
    DataSet[S("TX_EXTENSO")].setAsString(PorExtenso(DataSet[S("VL_PAGAMENTO")].asMoney()));
}

void TdtmBresmoltra::tblPagamentosBeforePost(Dataset &DataSet)
{
    // Only statuses "A" and "B" are recomputed. Any amount paid gives "B", and 0 gives "A". Other
    // statuses stay as they are.
    const QString situacao = DataSet[S("TP_SITUACAO")].asString();
    const Money pago = DataSet[S("VL_PAGAMENTO")].asMoney();
    if (situacao == S("A") || situacao == S("B"))
        DataSet[S("TP_SITUACAO")].setAsString(pago > Money() ? S("B") : S("A"));
    if (restantePendente(DataSet)) {
        // This row's post failed after it was split: it is already cut down to the paid
        // part, and its remainder still waits for the save.
        DataModule::stamp()(DataSet);
        return;
    }
    // Any split still held from an earlier, abandoned post is dropped before this row is judged.
    descartarRestante();
    const Money desconto = DataSet[S("VL_DESCONTO")].asMoney();
    const Money documento = DataSet[S("VL_DOCUMENTO")].asMoney();
    // For example, a 100 document with 60 paid and 0 discount splits: the row is saved as 60 and a
    // 40 remainder follows. With 90 paid and a 10 discount, 100 is not below 100, so nothing
    // splits.
    if (pago > Money() && pago + desconto < documento) {
        PagamentoParcial = S("S");
        // The remainder is the document minus the amount paid, with the discount left out. So 100,
        // 60 paid and a 10 discount gives 40.
        ValorRestante = documento - pago;
        // Cut to the column's size when assigned: a long description never fails the save.
        DataSet[S("TX_DESCRICAO")].setAsString(S("Pgtº.Parc. - ") + DataSet[S("TX_DESCRICAO")].asString());
        DataSet[S("VL_DOCUMENTO")].setAsMoney(pago);
        // Remembered so that only this dataset's after-post, or its retry, acts on the split.
        m_restante.dataset = &DataSet;
    }
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblPagamentosAfterPost(Dataset &DataSet)
{
    // Only the dataset that made the split lays down its remainder.
    if (PagamentoParcial != S("S") || m_restante.dataset != &DataSet)
        return;
    // Cleared before the remainder row is posted, so that row's before-post does not take itself
    // for a retry.
    m_restante = {};
    LancarRestante(DataSet,
                   {S("ID_CONTA_CREDITO"), S("ID_CONTA_DESPESA"), S("ID_CENTROCUSTO"), S("TX_DESCRICAO"), S("DT_EMISSAO"),
                    S("DT_LANCAMENTO"), S("ID_TIPODOCUMENTO"), S("CD_CREDITO"), S("ID_FORMA_CREDITO"),
                    S("ID_LANCAMENTO"), S("TP_LANCAMENTO")},
                   S("DT_PAGAMENTO"));
}

void TdtmBresmoltra::tblPagamentosAfterCancel(Dataset &DataSet)
{
    // A cancelled edit drops the split and sets the flag back to "N".
    if (m_restante.dataset == &DataSet)
        descartarRestante();
}

// ================================================================ receivables

void TdtmBresmoltra::tblRecebimentosAfterInsert(Dataset &DataSet)
{
    DataModule::idFrom(S("ID_RECEBIMENTO"), S("BRM_RECEBIMENTOS"))(DataSet);
    for (const char *campo : {"TP_CONFERIDO", "TP_CONTABILIZAR", "TP_CUSTO"})
        DataSet[S(campo)].setAsString(S("N"));
    DataSet[S("TP_RECEBIMENTO")].setAsString(S("R"));
    DataSet[S("TP_SITUACAO")].setAsString(S("A"));
    DataSet[S("DT_LANCAMENTO")].setAsDateTime(QDateTime(os::Clock::today(), QTime(0, 0)));
    DataSet[S("TP_LANCAMENTO")].setAsString(S("BRM"));
    AbrirConfiguracao();
    const Dataset &c = *tblConfiguracao;
    // The configured interest, fine and discount rates are copied as the new row's bill rates,
    // each passed through Arredondar.
    DataSet[S("PR_BOLETO_JUROS")].setAsMoney(Arredondar(c[S("PR_JUROS")].asMoney()));
    DataSet[S("PR_BOLETO_MULTA")].setAsMoney(Arredondar(c[S("PR_MULTA")].asMoney()));
    DataSet[S("PR_BOLETO_DESCONTO_DIA")].setAsMoney(Arredondar(c[S("PR_DESCONTO_DIA")].asMoney()));
    DataSet[S("PR_BOLETO_DESCONTO_FIXO")].setAsMoney(Arredondar(c[S("PR_DESCONTO_FIXO")].asMoney()));
}

void TdtmBresmoltra::tblRecebimentosBeforePost(Dataset &DataSet)
{
    // A missing credit date takes the receipt date.
    if (DataSet[S("DT_CREDITO")].isNull())
        DataSet[S("DT_CREDITO")].setValue(DataSet[S("DT_RECEBIMENTO")].value());
    // Received minus what was due. For example, receiving 103 on a 100 document with a 2 fine and
    // 1 interest gives 0, and the row is settled.
    const Money diferenca = DataSet[S("VL_RECEBIMENTO")].asMoney()
                            - (DataSet[S("VL_DOCUMENTO")].asMoney() - DataSet[S("VL_DESCONTO")].asMoney()
                               + DataSet[S("VL_MULTA")].asMoney() + DataSet[S("VL_JUROS")].asMoney());
    const QString situacao = DataSet[S("TP_SITUACAO")].asString();
    if (situacao == S("A") || situacao == S("B")) {
        const Money tolerancia = Money::fromScaled(500);  // 0,05
        // Priority rows settle within ±0,05, so 102,97 against 103 due still gives "B". All other
        // rows need an exact match.
        const bool quitado = DataSet[S("TP_PRIORIDADE")].asString() == S("S")
                                 ? diferenca >= -tolerancia && diferenca <= tolerancia
                                 : diferenca == Money();
        DataSet[S("TP_SITUACAO")].setAsString(quitado ? S("B") : S("A"));
    }
    // A row with no ID_LANCAMENTO, or one that reads 0, is its own entry.
    if (DataSet[S("ID_LANCAMENTO")].asInteger() == 0)
        DataSet[S("ID_LANCAMENTO")].setValue(DataSet[S("ID_RECEBIMENTO")].value());
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblRecebimentosAfterPost(Dataset &DataSet)
{
    // A payable's split whose post never completed is no receivable's remainder.
    if (m_restante.dataset && !m_restante.dataset->editing())
        descartarRestante();
    // The receivables' remainder uses PagamentoParcial only when no payable holds a split. The
    // remainder row's own post runs this rule again with the flag already "N".
    if (PagamentoParcial == S("S") && !m_restante.dataset) {
        LancarRestante(DataSet,
                       {S("ID_CONTA_DEBITO"), S("ID_CONTA_RECEITA"), S("ID_CENTROCUSTO"), S("TX_DESCRICAO"), S("DT_EMISSAO"),
                        S("DT_LANCAMENTO"), S("ID_TIPODOCUMENTO"), S("CD_DEBITO"), S("ID_FORMA_DEBITO"),
                        S("ID_LANCAMENTO"), S("TP_LANCAMENTO")},
                       S("DT_RECEBIMENTO"));
    }
    if (!tblPagamentos->active())
        return;
    // locate() moves the payables' current row even when the receivable is not settled. Only a
    // settled receivable marks its payable as paid in full on the receipt date. That payable's
    // before-post then sets "B" without splitting, because the amount paid equals the document.
    if (tblPagamentos->locate(S("ID_RECEBIMENTO"), DataSet[S("ID_RECEBIMENTO")].value())
        && DataSet[S("TP_SITUACAO")].asString() == S("B")) {
        tblPagamentos->edit();
        (*tblPagamentos)[S("DT_PAGAMENTO")].setValue(DataSet[S("DT_RECEBIMENTO")].value());
        (*tblPagamentos)[S("VL_PAGAMENTO")].setValue((*tblPagamentos)[S("VL_DOCUMENTO")].value());
        tblPagamentos->post();
    }
}

void TdtmBresmoltra::tblRecebimentosCalcFields(Dataset &DataSet)
{
    DataSet[S("TX_EXTENSO")].setAsString(PorExtenso(DataSet[S("VL_RECEBIMENTO")].asMoney()));
    const Money documento = DataSet[S("VL_DOCUMENTO")].asMoney();
    // The tax is a fixed 2 percent. For example, a 500 document gives 10,00.
    DataSet[S("PR_IMPOSTO")].setAsFloat(2);
    DataSet[S("VL_IMPOSTO")].setAsMoney(documento * 0.02);
    const ds::Field &vencimento = DataSet[S("DT_VENCIMENTO")];
    int dias = diasDesde(vencimento, os::Clock::today());
    // A due date on a weekend moves to the following Monday. Due Saturday with today Monday gives
    // 2 - 2 = 0, so the row is not overdue. Due Saturday with today Tuesday gives 1.
    if (dias > 0) {
        const int diaSemana = vencimento.asDateTime().date().dayOfWeek();
        if (diaSemana == Qt::Saturday)
            dias -= 2;
        else if (diaSemana == Qt::Sunday)
            dias -= 1;
    }
    if (dias > 0) {
        // With the configuration closed, both rates count as 0, so an overdue row owes only its
        // document.
        const bool configurado = tblConfiguracao->active();
        const double juros = configurado ? (*tblConfiguracao)[S("PR_JUROS")].asFloat() : 0;
        const double multa = configurado ? (*tblConfiguracao)[S("PR_MULTA")].asFloat() : 0;
        // For example, a 1000 document, 3 days late, 0,1 percent daily interest and a 2 percent
        // fine gives 3,00 interest and 20,00 fine, so 1023,00 is due.
        const Money vlJuros = Arredondar(documento * (dias * juros / 100));
        const Money vlMulta = Arredondar(documento * (multa / 100));
        DataSet[S("NR_DIAS_ATRASO")].setAsInteger(dias);
        DataSet[S("VL_DESCONTO_ATUAL")].setAsMoney(Money());
        DataSet[S("VL_JUROS_ATUAL")].setAsMoney(vlJuros);
        DataSet[S("VL_MULTA_ATUAL")].setAsMoney(vlMulta);
        DataSet[S("VL_DEVIDO")].setAsMoney(documento + vlJuros + vlMulta);
    } else {
        // Before the due date, the fixed bill discount applies and nothing else is added.
        const Money descontoFixo = DataSet[S("VL_BOLETO_DESCONTO_FIXO")].asMoney();
        DataSet[S("NR_DIAS_ATRASO")].setAsInteger(0);
        DataSet[S("VL_DESCONTO_ATUAL")].setAsMoney(descontoFixo);
        DataSet[S("VL_JUROS_ATUAL")].setAsMoney(Money());
        DataSet[S("VL_MULTA_ATUAL")].setAsMoney(Money());
        DataSet[S("VL_DEVIDO")].setAsMoney(documento - descontoFixo);
    }
}

void TdtmBresmoltra::tblClientesRecebimentosCalcFields(Dataset &DataSet)
{
    // DataCalculo is reset to today on every row calculated.
    DataCalculo = os::Clock::today();
    const Money documento = DataSet[S("VL_DOCUMENTO")].asMoney();
    // There is no weekend shift here. A row due today, or one with no due date, gets 0 days, and
    // it still reaches the fine below.
    const int dias = diasDesde(DataSet[S("DT_VENCIMENTO")], DataCalculo);
    // Only a future due date skips interest and fine.
    if (dias < 0) {
        DataSet[S("NR_DIAS_ATRASO")].setAsInteger(0);
        DataSet[S("VL_CALCULO_JUROS")].setAsMoney(Money());
        DataSet[S("VL_CALCULO_MULTA")].setAsMoney(Money());
        DataSet[S("VL_CALCULO_DEBITO")].setAsMoney(documento);
        return;
    }
    // TaxaJuros and TaxaMulta are the module's fields, not the configuration's, and the results
    // are not rounded. For example, 200 at 5 days, 0,2 and 2 gives 2,00 plus 4,00, so 206,00.
    const Money juros = documento * (TaxaJuros * dias / 100);
    const Money multa = documento * (TaxaMulta / 100);
    DataSet[S("NR_DIAS_ATRASO")].setAsInteger(dias);
    DataSet[S("VL_CALCULO_JUROS")].setAsMoney(juros);
    DataSet[S("VL_CALCULO_MULTA")].setAsMoney(multa);
    DataSet[S("VL_CALCULO_DEBITO")].setAsMoney(documento + multa + juros);
}

void TdtmBresmoltra::tblContratosRecebimentosAfterInsert(Dataset &DataSet)
{
    // Contract receivables draw from the receivables' counter. Their entry is the master
    // contract's ID, marked with type "CNC".
    DataModule::idFrom(S("ID_RECEBIMENTO"), S("BRM_RECEBIMENTOS"))(DataSet);
    if (Dataset *contrato = mestre(DataSet); contrato && contrato->active())
        DataSet[S("ID_LANCAMENTO")].setValue((*contrato)[S("ID_CONTRATO")].value());
    DataSet[S("TP_LANCAMENTO")].setAsString(S("CNC"));
    DataSet[S("TP_RECEBIMENTO")].setAsString(S("R"));
}

void TdtmBresmoltra::tblContratosRecebimentosBeforePost(Dataset &DataSet)
{
    // The debit account comes from the current row of the clients dataset, not from the contract.
    if (tblClientes->active())
        DataSet[S("ID_CONTA_DEBITO")].setValue((*tblClientes)[S("ID_PLANOCONTA")].value());
    // On every post, the contract overwrites these six fields, so edits made to them on the
    // receivable do not survive.
    if (Dataset *contrato = mestre(DataSet); contrato && contrato->active()) {
        const Dataset &c = *contrato;
        DataSet[S("ID_CONTA_RECEITA")].setValue(c[S("ID_CONTA_RECEITA")].value());
        DataSet[S("ID_CENTROCUSTO")].setValue(c[S("ID_CENTROCUSTO")].value());
        DataSet[S("ID_FORMA_CREDITO")].setValue(c[S("ID_FORMARECEBIMENTO")].value());
        DataSet[S("ID_TIPODOCUMENTO")].setValue(c[S("ID_TIPODOCUMENTO")].value());
        DataSet[S("DT_EMISSAO")].setValue(c[S("DT_INICIO")].value());
        DataSet[S("TX_DESCRICAO")].setValue(c[S("TX_DESCRICAO")].value());
    }
    DataModule::stamp()(DataSet);
}

// ================================================================ payment and receipt terms

void TdtmBresmoltra::tblPrazosPagamentoBeforePost(Dataset &DataSet)
{
    ds::Field &parcelas = DataSet[S("NR_PARCELAS")];
    // The instalment count is clamped to 1..12. For example, 0 becomes 1 and 15 becomes 12. A
    // negative first term becomes 0.
    if (parcelas.asInteger() <= 0)
        parcelas.setAsInteger(1);
    else if (parcelas.asInteger() > 12)
        parcelas.setAsInteger(12);
    if (DataSet[S("NR_PRAZO_1")].asInteger() < 0)
        DataSet[S("NR_PRAZO_1")].setAsInteger(0);
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblPrazosRecebimentoParcBeforePost(Dataset &DataSet)
{
    ds::Field &parcelas = DataSet[S("NR_PARCELAS")];
    // Unlike payment terms, receipt terms allow 0 instalments. Counts above 12 become 12, and
    // negatives become 0.
    if (parcelas.asInteger() > 12)
        parcelas.setAsInteger(12);
    else if (parcelas.asInteger() < 0)
        parcelas.setAsInteger(0);
    if (DataSet[S("NR_PRAZO_1")].asInteger() < 0)
        DataSet[S("NR_PRAZO_1")].setAsInteger(0);
    DataModule::stamp()(DataSet);
}

void TdtmBresmoltra::tblPrazosPagamentoFixoBeforePost(Dataset &DataSet)
{
    ds::Field &dia = DataSet[S("NR_DIA")];
    // The fixed day is clamped to 1..31. For example, 0 becomes 1 and 40 becomes 31.
    if (dia.asInteger() <= 0)
        dia.setAsInteger(1);
    else if (dia.asInteger() >= 32)
        dia.setAsInteger(31);
    DataModule::stamp()(DataSet);
}
