/*
 * Builds the finance data module on the system database connection. The constructor publishes
 * itself through the global dtmBresmoltra, sets lowercase currency words on Extenso, declares
 * every dataset and fetches every data source, then binds the record rules and runs
 * DataModuleCreate. Each dataset is a Declaration passed to declare(): its SQL, its columns parsed
 * from the text lists at the top, and optionally a master data source named by text, lookups,
 * calculated columns and ordering items. Detail statements name their :PARAMETERS after columns of
 * the master's rows. The data sources are fetched by name only after all declarations are made.
 */
#include "data/udtmBresmoltra.h"

#include "data/udtmSistema.h"

// Set by the constructor. The destructor clears it only while it still points at that instance, so
// it is null before any module is built and after the published one is gone.
TdtmBresmoltra *dtmBresmoltra = nullptr;

namespace {

using data::Calculated;
using data::Column;
using data::Declaration;
using data::Lookup;
using ds::FieldType;

// The columns of the finance tables as the module declares them, one "NAME type" a column:
// tN text of N characters, i integer, f float, $ money kept in a float column, n fixed
// point (numeric(9,2)), d timestamp, m memo, b blob; "!" marks a required column.
const char *const CLIENTES =
    "TX_NOME text(60); CD_CLIENTE text(10); ID_PERFIL int; DT_CADASTRO date-time; TP_CLIENTE text(1); DT_CANCELAMENTO date-time; "
    "TP_SITUACAO text(1); TP_SELECIONADO text(1); CD_IDENTIFICACAO text(20); ID_CLIENTE int; ID_PLANOCONTA int; "
    "TX_FANTASIA text(60); TX_ENDERECO text(60); CD_CIDADE text(10); NR_NUMERO int; TX_COMPLEMENTO text(20); TX_BAIRRO text(60); "
    "TX_CIDADE text(60); TX_ESTADO text(2); TX_PAIS text(60); CD_PAIS text(10); TX_CEP text(9); TX_TELEFONE text(40); "
    "TX_CELULAR text(40); TX_FAX text(40); TX_EMAIL text(40); TX_WEBSITE text(40); TX_SKYPE text(60); TX_MSN text(60); "
    "DT_NASCIMENTO date-time; DT_FUNDACAO date-time; TL_SOCIOS blob; TX_CPF text(14); TX_CI text(60); TX_CI_ORGAO text(10); "
    "DT_CI_EMISSAO date-time; TX_CNPJ text(18); TX_IE text(15); TX_IM text(20); TX_CERT_TERMO text(20); TX_CERT_FOLHA text(20); "
    "TX_CERT_LIVRO text(20); DT_CERT_EMISSAO date-time; TX_CERT_ESTADO text(2); TX_CERT_CARTORIO text(40); DT_MATRICULA date-time; "
    "TX_MOTIVO_CANCELAMENTO text(100); TP_ENT_PRINCIPAL text(1); TX_ENT_ENDERECO text(60); TX_ENT_BAIRRO text(60); "
    "TX_ENT_CIDADE text(60); TX_ENT_ESTADO text(2); TX_ENT_CEP text(9); TX_ENT_CONTATO text(60); TP_COB_PRINCIPAL text(1); "
    "TX_COB_ENDERECO text(60); TX_COB_BAIRRO text(60); TX_COB_CIDADE text(60); TX_COB_ESTADO text(2); TX_COB_CEP text(9); "
    "TX_COB_CONTATO text(60); TP_INTERNET text(1); TX_LOGIN text(20); TX_SENHA text(20); ID_PRAZORECEBIMENTO int; "
    "ID_FORMARECEBIMENTO int; ID_CONTA_RECEITA int; NR_VENCIMENTO_1 int; NR_VENCIMENTO_2 int; "
    "NR_VENCIMENTO_3 int; VL_MENSALIDADE_1 money; VL_MENSALIDADE_2 money; VL_MENSALIDADE_3 money; "
    "TP_CORRESPONDENCIA text(1); TP_SEXO text(1); TX_RELIGIAO text(40); TX_NACIONALIDADE text(40); TX_NATURALIDADE text(40); "
    "TX_COR text(20); TP_SANGUE_TIPO text(1); TP_SANGUE_RH text(1); TX_EMPRESA text(60); TX_ESCOLA_ANTERIOR text(60); "
    "TX_SERIE_ANTERIOR text(10); TX_IRMAO_NOME_1 text(60); TX_IRMAO_SERIE_1 text(10); TX_IRMAO_NOME_2 text(60); "
    "TX_IRMAO_SERIE_2 text(10); TX_ESCOLA text(60); ID_CONVENIO int; TP_PASSE text(1); NR_PASSES int; TX_TRANSPORTE text(60); "
    "TX_PAI_NOME text(60); TX_PAI_ENDERECO text(60); TX_PAI_BAIRRO text(60); TX_PAI_CIDADE text(60); TX_PAI_ESTADO text(2); "
    "TX_PAI_CEP text(9); TX_PAI_TELEFONE text(40); TX_PAI_NACIONALIDADE text(40); TX_PAI_PROFISSAO text(40); "
    "TX_PAI_INSTRUCAO text(40); TX_PAI_CPF text(14); TX_PAI_CI text(60); TX_PAI_CI_ORGAO text(10); DT_PAI_CI_EMISSAO date-time; "
    "TX_PAI_TRAB_ENDERECO text(60); TX_PAI_TRAB_TELEFONE text(60); TX_MAE_NOME text(60); TX_MAE_ENDERECO text(60); "
    "TX_MAE_BAIRRO text(60); TX_MAE_CIDADE text(60); TX_MAE_ESTADO text(2); TX_MAE_CEP text(9); TX_MAE_TELEFONE text(40); "
    "TX_MAE_NACIONALIDADE text(40); TX_MAE_PROFISSAO text(40); TX_MAE_INSTRUCAO text(40); TX_MAE_CI text(60); "
    "TX_MAE_CI_ORGAO text(10); TX_MAE_CPF text(14); DT_MAE_CI_EMISSAO date-time; TX_MAE_TRAB_ENDERECO text(60); "
    "TX_MAE_TRAB_TELEFONE text(60); TX_RESP_NOME text(60); TX_RESP_ENDERECO text(60); TX_RESP_BAIRRO text(60); "
    "TX_RESP_CIDADE text(60); TX_RESP_ESTADO text(2); TX_RESP_CEP text(9); TX_RESP_TELEFONE text(40); "
    "TX_RESP_NACIONALIDADE text(40); TX_RESP_PROFISSAO text(40); TX_RESP_INSTRUCAO text(40); TX_RESP_CPF text(14); "
    "TX_RESP_CI text(60); TX_RESP_CI_ORGAO text(10); DT_RESP_CI_EMISSAO date-time; TX_RESP_TRAB_ENDERECO text(60); "
    "TX_RESP_TRAB_TELEFONE text(60); TL_OBSERVACOES_1 memo; TL_OBSERVACOES_2 memo; TL_OBSERVACOES_3 memo; "
    "TL_OBSERVACOES_4 memo; TL_OBSERVACOES_5 memo; TL_OBSERVACOES_6 memo; TP_TABELA text(1); ID_CENTROCUSTO int; "
    "TX_CONTATO text(60); TP_FUMANTE text(1); TP_FINANCEIRO text(1); ID_SEGMENTO int; ID_ATIVIDADE int; "
    "TX_ATIVIDADES text(255); ID_TIPOCONTATO int; ID_POTENCIAL int; VL_LIMITE money; VL_DISPONIVEL money; "
    "TP_COBRANCA text(1); CD_COBRANCA text(10); TP_CORRENTISTA text(1); DT_SALDO date-time; VL_SALDO money; TX_IMAGEM text(60); "
    "TX_CONJUGE text(60); TX_CARGO text(60); TX_ENT_COMPLEMENTO text(20); TX_COB_COMPLEMENTO text(20); ID_AREA int; "
    "TP_SPC text(1); DT_SPC date-time; DT_COMPRA date-time; ID_VENDEDOR int; TX_PROFISSAO text(60); TX_INDICACAO text(60); "
    "ID_PONTOVENDA int; TP_ESTADOCIVIL text(1); TX_REFERENCIA text(60); ID_CREDOR int; TP_CADASTRO text(1); TX_FOTO text(60); "
    "ID_USUARIO int; DT_ATUALIZACAO date-time; TX_TELEFONE_COMERCIAL text(20); TX_TELEFONE_CONTATO text(20); "
    "TX_TELEFONE_CELULAR text(20); TX_TELEFONE_RESIDENCIAL text(20); DT_FATURAMENTO date-time; ID_TRANSPORTADORA int; "
    "VL_SALARIO money; VL_SALARIO_CONJUGE money; TP_RESIDENCIA text(1); TX_TEMPO_TRABALHO text(10); PR_DESCONTO money; "
    "ID_PRODUTO int; ID_CONTA_DEBITO int; TP_VENDA text(1); NR_ENT_NUMERO int; NR_COB_NUMERO int; CD_CONTRATO text(20); "
    "DT_CONTRATO date-time; ID_CONDOMINIO int; TX_AVISO text(60); TP_FATURAMENTO text(1); TP_BENEFICIAMENTO text(1); "
    "ID_CONTA_CREDITO int; TP_DEBITOAUTOMATICO text(1); ID_INDICACAO int; ID_ROTA int; ID_FORMA_RECEBIMENTO int; "
    "VL_COMPRAS_ULTIMA money; VL_COMPRAS_TOTAL money; VL_COMPRAS_MEDIO money; ID_CFOP int; ID_FORNECEDOR int; "
    "NR_TOTAL float; NR_CLASSIFICACAO int; NR_MESES_CORTESIA float";

// Each list is a series of "NAME type" entries separated by "; ". The type is text(N), int, float,
// money, date-time, memo or blob, and "required" follows it on key columns. data::columns parses a
// list into Columns, and apenas picks subsets out of it by name.
const char *const FORNECEDORES =
    "TX_FANTASIA text(60); TX_NOME text(60); ID_FORNECEDOR int required; ID_PLANOCONTA int; TP_SITUACAO text(1); DT_CADASTRO date-time; "
    "TP_FORNECEDOR text(1); CD_FORNECEDOR text(10); ID_PERFIL int; TX_ENDERECO text(60); TX_BAIRRO text(60); TX_CIDADE text(60); "
    "TX_ESTADO text(2); TX_CEP text(9); TX_TELEFONE text(40); TX_FAX text(40); TX_EMAIL text(60); TX_WEBSITE text(60); "
    "TX_CONTATO text(60); DT_NASCIMENTO date-time; DT_FUNDACAO date-time; TX_CPF text(14); TX_CI text(60); TX_CNPJ text(18); TX_IE text(15); "
    "TX_IM text(20); TP_EXTRANET text(1); TX_LOGIN text(20); TX_SENHA text(20); TX_LEMBRETE text(100); ID_FORMAPAGAMENTO int; "
    "ID_PRAZOPAGAMENTO int; TX_LOCAL_PAGAMENTO text(60); TL_OBSERVACOES blob; TL_SOCIOS blob; ID_CENTROCUSTO int; "
    "TL_DESCRICAO memo; ID_SEGMENTO int; ID_ATIVIDADE int; TX_ATIVIDADES text(255); TX_PAIS text(60); TX_MSN text(60); "
    "TX_SKYPE text(60); TP_SELECIONADO text(1); ID_CONTA_DESPESA int; ID_USUARIO int; DT_ATUALIZACAO date-time";

// The supplier contacts' columns, used whole by tblFornecedoresContatos under the current
// supplier.
const char *const FORNECEDORES_CONTATOS =
    "ID_CONTATO int required; ID_FORNECEDOR int; TX_NOME text(60); TX_SETOR text(40); TX_COMERCIAL text(40); TX_CELULAR text(40); "
    "TX_EMAIL text(40); DT_NASCIMENTO date-time; TP_IMPRESSAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";

// The configuration row. declareDatasets gives display formats to four of its percentage columns
// before declaring tblConfiguracao.
const char *const CONFIGURACAO =
    "ID_CONFIGURACAO int required; CD_CONTA_ATIVO text(20); CD_CONTA_PASSIVO text(20); CD_CONTA_RECEITAS text(20); "
    "CD_CONTA_DESPESAS text(20); CD_CONTA_CONTASCAIXA text(20); CD_CONTA_CONTASBANCARIAS text(20); "
    "CD_CONTA_CLIENTES text(20); CD_CONTA_FORNECEDORES text(20); CD_CONTA_FUNCIONARIOS text(18); "
    "CD_CONTA_PAGAMENTOS text(20); PR_MULTA money; PR_JUROS money; PR_DESCONTO_DIA money; PR_DESCONTO_FIXO money; "
    "TP_MENSAGEM_DESCONTO text(1); ID_FORMAPAGAMENTO_CHEQUE int; ID_FORMARECEBIMENTO_CAIXA int; "
    "ID_FORMAPAGAMENTO_CAIXA int; ID_FORMAPAGAMENTO_INTERNET int; ID_FORMARECEBIMENTO_CONCILIACAO int; "
    "ID_FORMAPAGAMENTO_CONCILIACAO int; ID_DESPESAS_CONCILIACAO int; ID_RECEITAS_CONCILIACAO int; "
    "ID_USUARIO int; DT_ATUALIZACAO date-time; NR_DIGITO_VERIFICADOR float";

// The chart of accounts. tblPlanoContas uses it whole; the account lists take three subsets of it
// through apenas.
const char *const PLANOCONTAS =
    "TX_TITULO text(60); ID_PLANOCONTA int required; CD_PLANOCONTA text(20); CD_CLASSIFICACAO text(20); TP_CONTA text(1); "
    "TP_ORIGEM text(1); TP_GRUPO text(1); TP_ACESSO text(1); TP_CONTACORRENTE text(1); TP_CONTABILIZAR text(1); "
    "TP_EXPORTACAO text(1); TP_SITUACAO text(1); TP_CUSTO text(1); TP_APROPRIACAO text(1); TP_CAMPO text(1); ID_CONTA_RATEIO int; "
    "ID_CONTA_CALCULO int; PR_CALCULO money; ID_USUARIO int; DT_ATUALIZACAO date-time";

// Cost centres. tblCentrosCusto declares all of these columns, while tblCentrosCustoPai declares
// just two of its own.
const char *const CENTROSCUSTO =
    "TX_TITULO text(60); TX_NOME text(60); ID_CENTROCUSTO int required; ID_PARENT int; CD_CENTROCUSTO text(20); "
    "CD_CLASSIFICACAO text(20); TP_CONTABILIZAR text(1); TP_ACESSO text(1); TX_ENDERECO text(60); TX_BAIRRO text(60); "
    "TX_CIDADE text(40); TX_ESTADO text(2); TX_CEP text(9); TX_TELEFONE text(40); TX_CNPJ text(18); TX_IE text(15); "
    "DT_ENCERRAMENTO date-time; DT_ABERTURA date-time; DT_EXPORTACAO date-time; DT_IMPORTACAO date-time; TP_PADRAO text(1); TP_SITUACAO text(1); "
    "TP_CUSTO text(1); TP_APROPRIACAO text(1); ID_CONTA_RATEIO int; ID_CONTA_DESPESA int; TP_CENTROCUSTO text(1); "
    "TX_IM text(20); TP_CONTA text(18); ID_USUARIO int; DT_ATUALIZACAO date-time; NR_NUMERO int; TX_COMPLEMENTO text(40); "
    "TX_EMAIL text(40); CD_MUNICIPIO text(20); PR_ENCARGOS money; VL_TOTAL money; PR_COMPRAS money; PR_AVISO money";

const char *const FORMASPAGAMENTO =
    "ID_FORMAPAGAMENTO int required; TX_DESCRICAO text(40); PR_ADMINISTRACAO money; TP_PADRAO text(1); TP_SITUACAO text(1); "
    "ID_USUARIO int; DT_ATUALIZACAO date-time";

// Receipt forms; their terms and rates details share FORMASRECEBIMENTO_ITENS.
const char *const FORMASRECEBIMENTO =
    "TX_DESCRICAO text(40); ID_FORMARECEBIMENTO int required; CD_FORMARECEBIMENTO text(5); ID_PRAZORECEBIMENTO int; "
    "ID_CONTA_RECEITA int; PR_ADMINISTRACAO money; ID_CONTA_DESPESA int; ID_CONTA_CREDITO int; "
    "ID_CONTA_CORRENTE int; TP_PADRAO text(1); TP_SITUACAO text(1); PR_DESCONTO money; VL_MINIMO money; VL_MAXIMO money; "
    "TP_IMPRESSAO text(1); TP_CLIENTE text(1); TP_CAMBIO text(1); TP_LIMITE text(1); TP_MULTA text(1); TP_JUROS text(1); "
    "ID_USUARIO int; DT_ATUALIZACAO date-time";

// Payment terms, with NR_DIA and twelve NR_PRAZO_n columns. Three datasets split them by TP_PRAZO,
// each taking a different set of these columns.
const char *const PRAZOSPAGAMENTO =
    "ID_PRAZOPAGAMENTO int required; TX_DESCRICAO text(40); TP_PRAZO text(1); NR_DIA int; NR_PARCELAS int; NR_PRAZO_1 int; "
    "NR_PRAZO_2 int; NR_PRAZO_3 int; NR_PRAZO_4 int; NR_PRAZO_5 int; NR_PRAZO_6 int; NR_PRAZO_7 int; NR_PRAZO_8 int; "
    "NR_PRAZO_9 int; NR_PRAZO_10 int; NR_PRAZO_11 int; NR_PRAZO_12 int; TP_PADRAO text(1); TP_SITUACAO text(1); "
    "ID_USUARIO int; DT_ATUALIZACAO date-time";

// Receipt terms, split among three datasets the same way; only this list has TP_VENCIMENTO.
const char *const PRAZOSRECEBIMENTO =
    "TX_DESCRICAO text(40); ID_PRAZORECEBIMENTO int required; TP_PRAZO text(1); NR_DIA int; NR_PARCELAS int; NR_PRAZO_1 int; "
    "NR_PRAZO_2 int; NR_PRAZO_3 int; NR_PRAZO_4 int; NR_PRAZO_5 int; NR_PRAZO_6 int; NR_PRAZO_7 int; NR_PRAZO_8 int; "
    "NR_PRAZO_9 int; NR_PRAZO_10 int; NR_PRAZO_11 int; NR_PRAZO_12 int; TP_VENCIMENTO text(1); TP_PADRAO text(1); "
    "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";

const char *const TIPOSDOCUMENTOS =
    "TX_DESCRICAO text(40); ID_TIPODOCUMENTO int required; CD_DOCUMENTO text(10); TP_AUTOMATICO text(1); TP_PADRAO text(1); "
    "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";

// The full payable row. tblPagamentos, tblContratosPagamentos and tblChequesPagamentos take it
// whole; the supplier and day views take subsets through apenas.
const char *const PAGAMENTOS =
    "DT_VENCIMENTO date-time; VL_DOCUMENTO money; ID_PAGAMENTO int required; TP_PAGAMENTO text(1); ID_CHEQUE int; TP_LANCAMENTO text(3); "
    "ID_LANCAMENTO int; TX_DESCRICAO text(100); TX_REFERENCIA text(20); ID_TIPODOCUMENTO int; ID_FORMA_CREDITO int; "
    "ID_FORMA_DEBITO int; ID_TIPOPAGAMENTO int; CD_CREDITO text(20); CD_DEBITO text(20); NR_PARCELA int; "
    "NR_PARCELAS int; DT_LANCAMENTO date-time; DT_EMISSAO date-time; DT_PAGAMENTO date-time; DT_DEBITO date-time; VL_PAGAMENTO money; "
    "VL_JUROS money; VL_MULTA money; VL_DESCONTO money; PR_BOLETO_MULTA money; PR_BOLETO_JUROS money; "
    "PR_BOLETO_DESCONTO_DIA money; PR_BOLETO_DESCONTO_FIXO money; VL_BOLETO_JUROS money; VL_BOLETO_MULTA money; "
    "VL_BOLETO_DESCONTO_DIA money; VL_BOLETO_DESCONTO_FIXO money; VL_BOLETO_TAXA money; NR_PROTESTO float; "
    "ID_CONTA_CREDITO int; ID_CONTA_DESPESA int; ID_CONTA_DEBITO int; ID_CENTROCUSTO int; TP_CONFERIDO text(1); "
    "TP_APROVACAO text(1); TP_APROVADO text(1); TP_LIBERADO text(1); TP_CUSTO text(1); TP_CONTABILIZAR text(1); TP_COBRANCA text(1); "
    "TP_NOTAFISCAL text(1); TP_PREVISAO text(1); TX_LOCAL_PAGAMENTO text(60); TL_OBSERVACAO blob; TP_SITUACAO text(1); "
    "TP_EXPORTADO_ACEITE text(1); DT_EXPORTACAO_ACEITE date-time; TP_EXPORTADO_BAIXA text(1); DT_EXPORTACAO_BAIXA date-time; "
    "ID_RECEBIMENTO int; DT_PREVISAO date-time; TP_PRIORIDADE text(1); ID_PRAZOPAGAMENTO int; VL_CHEQUES money; "
    "VL_COMPLEMENTO money; ID_USUARIO int; DT_ATUALIZACAO date-time";

// The full receivable row, taken whole by tblRecebimentos, tblClientesRecebimentos,
// tblPagamentosCheques and tblContratosRecebimentos.
const char *const RECEBIMENTOS =
    "ID_CONTA_DEBITO int; CD_CREDITO text(20); DT_VENCIMENTO date-time; DT_RECEBIMENTO date-time; VL_DOCUMENTO money; "
    "TX_DESCRICAO text(100); ID_RECEBIMENTO int required; TP_RECEBIMENTO text(18); TP_PREVISAO text(1); TP_LANCAMENTO text(3); "
    "ID_LANCAMENTO int; ID_TIPODOCUMENTO int; TX_REFERENCIA text(20); DT_LANCAMENTO date-time; DT_EMISSAO date-time; "
    "ID_FORMA_CREDITO int; ID_FORMA_DEBITO int; ID_TIPORECEBIMENTO int; CD_DEBITO text(20); NR_PARCELA int; "
    "NR_PARCELAS int; VL_RECEBIMENTO money; VL_MULTA money; VL_JUROS money; VL_DESCONTO money; PR_BOLETO_MULTA money; "
    "PR_BOLETO_JUROS money; PR_BOLETO_DESCONTO_DIA money; PR_BOLETO_DESCONTO_FIXO money; VL_BOLETO_JUROS money; "
    "VL_BOLETO_MULTA money; VL_BOLETO_DESCONTO_FIXO money; VL_BOLETO_DESCONTO_DIA money; VL_BOLETO_TAXA money; "
    "NR_PROTESTO int; ID_CONVENIO int; ID_CONTA_RECEITA int; ID_CONTA_CREDITO int; ID_CENTROCUSTO int; "
    "TL_MENSAGENS blob; TP_CONFERIDO text(1); TP_CONTABILIZAR text(1); TP_CUSTO text(1); TL_OBSERVACAO blob; "
    "TP_SITUACAO text(1); TP_EXPORTADO_ACEITE text(1); TP_EXPORTADO_BAIXA text(1); DT_EXPORTACAO_ACEITE date-time; "
    "DT_EXPORTACAO_BAIXA date-time; TP_NOTAFISCAL text(1); TP_COBRANCA text(1); ID_PAGAMENTO int; DT_PREVISAO date-time; "
    "TP_PRIORIDADE text(1); TP_CHEQUE text(1); TX_BANCO text(10); TX_AGENCIA text(10); TX_CONTA text(10); TX_EMITENTE text(100); "
    "TX_DOCUMENTO text(20); TX_CHEQUE text(20); TX_CHEQUE_OBSERVACAO text(100); ID_ALINEA_1 int; ID_ALINEA_2 int; "
    "DT_DEVOLUCAO date-time; VL_FORMA_1 money; VL_FORMA_2 money; DT_COMPENSACAO date-time; VL_FORMA_3 money; VL_COMPLEMENTO money; "
    "CD_RECIBO text(10); DT_REMESSA date-time; DT_RETORNO date-time; TP_OCORRENCIA text(2); CD_REGISTRO text(20); "
    "ID_FORMA_CREDITO_1 int; ID_FORMA_CREDITO_2 int; ID_FORMA_CREDITO_3 int; DT_CREDITO date-time; DT_OCORRENCIA date-time; "
    "DT_IMPRESSAO_COBRANCA date-time; DT_IMPRESSAO_NF date-time; TX_MOTIVO text(100); ID_AUTORIZACAO int; DT_NFE_EMISSAO date-time; "
    "CD_NFE_NUMERO text(10); CD_NFE_PROTOCOLO text(20); ID_USUARIO int; DT_ATUALIZACAO date-time; ID_PRAZORECEBIMENTO int; "
    "TL_INSTRUCOES memo";

// Not a typed list: blank-separated names only. It sets the order in which apenas returns the
// supplier-payment columns out of PAGAMENTOS, and every name must exist there.
const char *const FORNECEDORES_PAGAMENTOS =
    "ID_PAGAMENTO ID_CHEQUE TP_LANCAMENTO ID_LANCAMENTO ID_TIPODOCUMENTO TX_DESCRICAO TX_REFERENCIA "
    "DT_VENCIMENTO VL_DOCUMENTO CD_CREDITO CD_DEBITO NR_PARCELA NR_PARCELAS DT_EMISSAO DT_PAGAMENTO "
    "VL_PAGAMENTO VL_JUROS VL_MULTA VL_DESCONTO VL_BOLETO_JUROS VL_BOLETO_MULTA VL_BOLETO_DESCONTO_DIA "
    "VL_BOLETO_DESCONTO_FIXO NR_PROTESTO ID_FORMA_DEBITO ID_FORMA_CREDITO ID_CONTA_CREDITO ID_CONTA_DESPESA "
    "ID_CONTA_DEBITO ID_CENTROCUSTO TP_LIBERADO TP_APROVADO TP_CONTABILIZAR TP_CUSTO TX_LOCAL_PAGAMENTO "
    "TL_OBSERVACAO ID_USUARIO DT_ATUALIZACAO";

// Tables of the suite's finance module that this program never reads: their key and the
// columns the record rules write or read.
const char *const CLIENTES_CONTATOS = "ID_CONTATO int required; ID_CLIENTE int; TP_PRINCIPAL text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
// Shared by tblClientesComerciais and tblClientesBancos, two tables declared with the same
// columns.
const char *const CLIENTES_REFERENCIAS = "ID_REFERENCIA int required; ID_CLIENTE int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CLIENTES_CHEQUES = "ID_CHEQUE int required; ID_CLIENTE int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CLIENTES_SPC = "ID_SPC int required; ID_CLIENTE int; TP_SPC text(1); DT_SPC date-time; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CLIENTES_RELACOES =
    "ID_ITEM int required; ID_CLIENTE int; ID_RELACAO int; ID_USUARIO int; DT_ATUALIZACAO date-time; TX_NOME text(60); TX_FANTASIA text(60); CD_CLIENTE text(10)";
// Shared in the same way by the supplier's commercial and bank references.
const char *const FORNECEDORES_REFERENCIAS = "ID_REFERENCIA int required; ID_FORNECEDOR int; ID_USUARIO int; DT_ATUALIZACAO date-time";
// TX_DESCRICAO comes from the product table through the join in tblFornecedoresProdutos. Both id
// columns are required, matching that dataset's two-column key.
const char *const FORNECEDORES_PRODUTOS =
    "TX_DESCRICAO text(100); ID_PRODUTO int required; ID_FORNECEDOR int required; CD_PRODUTO_FORNECEDOR text(20); DT_COMPRA date-time; VL_COMPRA money; "
    "ID_USUARIO int; DT_ATUALIZACAO date-time";
// Shared by tblFormasRecebimentoPrazos and tblFormasRecebimentoTaxas.
const char *const FORMASRECEBIMENTO_ITENS = "ID_ITEM int required; ID_FORMARECEBIMENTO int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const TIPOSPAGAMENTO = "ID_TIPOPAGAMENTO int required; TX_DESCRICAO text(40); TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const TIPOSRECEBIMENTO = "ID_TIPORECEBIMENTO int required; TX_DESCRICAO text(40); TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const MENSAGENS = "ID_MENSAGEM int required; TX_MENSAGEM text(255); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const ALINEAS = "CD_ALINEA text(10); TX_DESCRICAO text(60); ID_ALINEA int required; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const INDICES = "ID_INDICE int required; TX_DESCRICAO text(60); TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const INDICES_PERCENTUAIS = "ID_PERCENTUAL int required; ID_INDICE int; DT_REFERENCIA date-time; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const FINANCIAMENTOS = "ID_FINANCIAMENTO int required; TX_DESCRICAO text(60); TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
// The only list without user and update columns; tblCarteiras reads it whole.
const char *const CARTEIRAS = "ID_CARTEIRA int required; CD_CARTEIRA text(10)";
const char *const CUSTOS_PAGAMENTO = "ID_CUSTO int required; ID_PAGAMENTO int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CUSTOS_RECEBIMENTO = "ID_CUSTO int required; ID_RECEBIMENTO int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CONTRATOS_CLIENTES =
    "ID_CONTRATO int required; TX_DESCRICAO text(100); DT_INICIO date-time; ID_CONTA_RECEITA int; ID_CENTROCUSTO int; ID_FORMARECEBIMENTO int; "
    "ID_TIPODOCUMENTO int; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CONTRATOS_FORNECEDORES = "ID_CONTRATO int required; ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CONTASBANCARIAS =
    "ID_CONTABANCARIA int required; TX_DESCRICAO text(60); TX_BANCO text(60); ID_PLANOCONTA int; TP_SITUACAO text(1); TP_DOCUMENTO text(1); "
    "CD_DOCUMENTO text(10); TP_IMPRESSAO_CHEQUES text(1); TP_CHEQUE text(1); CD_CHEQUE text(10); VL_SALDO_BANCARIO money; DT_SALDO date-time; "
    "ID_USUARIO int; DT_ATUALIZACAO date-time";
// Neither this list nor CAIXA has ID_PLANOCONTA; tblBancario and tblCaixa add it as a calculated
// column, which their day details bind.
const char *const BANCARIO =
    "ID_MOVIMENTO int required; ID_CONTABANCARIA int; DT_MOVIMENTO date-time; VL_SALDO_ATUAL money; TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const CHEQUES =
    "ID_CHEQUE int required; ID_CONTABANCARIA int; CD_CHEQUE text(10); DT_EMISSAO date-time; DT_VENCIMENTO date-time; DT_COMPENSACAO date-time; VL_CHEQUE money; "
    "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
const char *const REMESSAS =
    "ID_REMESSA int required; ID_CONTABANCARIA int; TX_ARQUIVO text(255); VL_TOTAL money; ID_USUARIO int; DT_CRIACAO date-time";
const char *const CONTASCAIXA =
    "ID_CONTACAIXA int required; TX_DESCRICAO text(60); ID_PLANOCONTA int; TP_SITUACAO text(1); VL_SALDO money; DT_SALDO date-time; ID_USUARIO int; "
    "DT_ATUALIZACAO date-time";
const char *const CAIXA =
    "ID_MOVIMENTO int required; ID_CONTACAIXA int; DT_MOVIMENTO date-time; VL_SALDO_ATUAL money; TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time";
// Read whole by tblTransferencias and tblChequesTransferencias, and as seven columns by the bank
// and cash day views.
const char *const TRANSFERENCIAS =
    "ID_TRANSFERENCIA int required; DT_TRANSFERENCIA date-time; TX_DESCRICAO text(100); ID_CONTA_CREDITO int; ID_CONTA_DEBITO int; "
    "ID_FORMAPAGAMENTO int; VL_TRANSFERENCIA money; ID_CHEQUE int; ID_USUARIO int; DT_ATUALIZACAO date-time";

// These columns of a table's list, in this order; blanks between the names.
QList<Column> apenas(const char *lista, const char *names)
{
    // Parses the whole list on every call, then finds each requested name by a linear search, so
    // the result follows the order of the names, not the list: "TX_TITULO ID_PLANOCONTA
    // CD_PLANOCONTA" gives those three columns in that order.
    const QList<Column> all = data::columns(QString::fromLatin1(lista));
    QList<Column> list;
    // Names are split on single blanks with empty parts skipped, so extra or trailing blanks
    // between names do no harm.
    for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const Column &c) { return c.name == name; });
        // A name missing from the list stops a debug build here, so the lists and the name strings
        // must change together when a column is renamed.
        Q_ASSERT_X(it != all.cend(), "apenas", qPrintable(name));
        list << *it;
    }
    return list;
}

// Takes the list by value, so the caller's list stays whole; prazosPagamento is used complete for
// one dataset and without NR_DIA for another. Every column with that name is removed, and a name
// that is not found leaves the copy unchanged.
QList<Column> exceto(QList<Column> list, const QString &name)
{
    list.removeIf([&](const Column &c) { return c.name == name; });
    return list;
}

// Sets the display format of every column with that name. A name not in the list is ignored
// without notice, so a misspelt name leaves the default format.
void formato(QList<Column> &list, const QString &name, const QString &format)
{
    for (Column &c : list)
        if (c.name == name)
            c.displayFormat = format;
}

// Each order both ways.
QStringList ordens(const QStringList &columns)
{
    // Each column is followed by its descending form: {"TX_NOME", "CD_CLIENTE"} gives TX_NOME,
    // TX_NOME DESC, CD_CLIENTE, CD_CLIENTE DESC, so n columns give 2n items.
    QStringList items;
    for (const QString &c : columns)
        items << c << c + QStringLiteral(" DESC");
    return items;
}

Lookup pesquisa(const char *name, int size, const char *dataset, const char *key, const char *lookupKey, const char *result)
{
    // The arguments go into the Lookup in the order given, with the type fixed to
    // FieldType::String and size as its length. The third argument is always a dataset name,
    // either of this module or prefixed with another module's name.
    return {QString::fromLatin1(name), FieldType::String, size, QString::fromLatin1(dataset), QString::fromLatin1(key),
            QString::fromLatin1(lookupKey), QString::fromLatin1(result)};
}

} // namespace

// dtmSistema must already exist, because its IBODatabase is read to build the base module before
// anything else happens here.
TdtmBresmoltra::TdtmBresmoltra(QObject *parent)
    : data::DataModule(QStringLiteral("dtmBresmoltra"), dtmSistema->IBODatabase, parent)
{
    // Published first, so the global already points at this instance while the datasets are
    // declared, the rules are bound and DataModuleCreate runs.
    dtmBresmoltra = this;
    // Lowercase words replace TExtenso's capitalised defaults. Each setter rewrites Extenso from
    // the stored "0,00", which leaves it empty until an amount is set.
    Extenso.setMoeda(QStringLiteral("real"));
    Extenso.setPluralMoeda(QStringLiteral("reais"));
    Extenso.setFracao(QStringLiteral("centavo"));
    Extenso.setPluralFracao(QStringLiteral("centavos"));
    // Declaration comes before bindRecordRules and DataModuleCreate, so both run with every
    // dataset and data source member already assigned.
    declareDatasets();
    bindRecordRules();
    DataModuleCreate();
}

TdtmBresmoltra::~TdtmBresmoltra()
{
    // Clears the global only if it still names this instance, so destroying a module that was
    // replaced leaves the newer one published.
    if (dtmBresmoltra == this)
        dtmBresmoltra = nullptr;
}

void TdtmBresmoltra::declareDatasets()
{
    // q declares one dataset and returns it. s looks up a data source by its name, and every name
    // used with s at the end of this routine also appears either as a master below or as the one
    // explicit source.
    auto q = [this](const Declaration &d) { return declare(d); };
    auto s = [this](const char *name) { return dataSource(QString::fromLatin1(name)); };
    // One TX_EXTENSO definition, a 150-character string, is added as a calculated column to
    // payables, receivables and cheques.
    const Calculated extenso{QStringLiteral("TX_EXTENSO"), FieldType::String, 150};

    // ---- configuration, clients and suppliers
    QList<Column> configuracao = data::columns(CONFIGURACAO);
    // Four percentage columns get display formats with one, four, three and one decimals; only
    // their displayFormat changes, not their type.
    formato(configuracao, QStringLiteral("PR_MULTA"), QStringLiteral("0.0%"));
    formato(configuracao, QStringLiteral("PR_JUROS"), QStringLiteral("0.0000%"));
    formato(configuracao, QStringLiteral("PR_DESCONTO_DIA"), QStringLiteral("0.000%"));
    formato(configuracao, QStringLiteral("PR_DESCONTO_FIXO"), QStringLiteral("0.0%"));
    // No WHERE and no ORDER BY: every configuration row is read.
    tblConfiguracao = q({.name = QStringLiteral("tblConfiguracao"),
                         .sql = QStringLiteral("SELECT * FROM  BRM_CONFIGURACAO"),
                         .columns = configuracao});
    // The two lookups name datasets of another module as "module.dataset"; every other lookup in
    // this routine names a dataset declared here. Six ordering columns, each in both directions,
    // give twelve ordering items.
    tblClientes = q({.name = QStringLiteral("tblClientes"),
                     .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES ORDER BY TX_NOME"),
                     .columns = data::columns(CLIENTES),
                     .lookups = {pesquisa("TX_SEGMENTO", 100, "dtmYorvesta.tblSegmentos", "ID_SEGMENTO", "ID_SEGMENTO", "TX_DESCRICAO"),
                                 pesquisa("TX_ATIVIDADE", 100, "dtmYorvesta.tblAtividades", "ID_ATIVIDADE", "ID_ATIVIDADE", "TX_DESCRICAO")},
                     .calculated = {{QStringLiteral("TX_NOME_COMPLETO"), FieldType::String, 60},
                                    {QStringLiteral("TX_INSCRICAO"), FieldType::String, 20},
                                    {QStringLiteral("TX_ENDERECO_COMPLETO"), FieldType::String, 100},
                                    {QStringLiteral("TX_ESTADOCIVIL"), FieldType::String, 20}},
                     .orderingItems = ordens({QStringLiteral("TX_NOME"), QStringLiteral("TX_FANTASIA"), QStringLiteral("CD_CLIENTE"),
                                              QStringLiteral("TX_PAI_NOME"), QStringLiteral("TX_MAE_NOME"), QStringLiteral("TX_RESP_NOME")})});
    // A client's receivables: rows whose debit account is the client's ID_PLANOCONTA, limited to
    // TP_RECEBIMENTO 'R'. The four calculated columns are not in RECEBIMENTOS.
    tblClientesRecebimentos = q({.name = QStringLiteral("tblClientesRecebimentos"),
                                 .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND TP_RECEBIMENTO='R'"),
                                 .master = QStringLiteral("dtsClientes"),
                                 .columns = data::columns(RECEBIMENTOS),
                                 .calculated = {{QStringLiteral("NR_DIAS_ATRASO"), FieldType::Integer},
                                                {QStringLiteral("VL_CALCULO_MULTA"), FieldType::Money},
                                                {QStringLiteral("VL_CALCULO_JUROS"), FieldType::Money},
                                                {QStringLiteral("VL_CALCULO_DEBITO"), FieldType::Money}}});
    // Contacts come ordered by TP_PRINCIPAL descending, so the rows with the highest value in that
    // column come first.
    tblClientesContatos = q({.name = QStringLiteral("tblClientesContatos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_CONTATOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TP_PRINCIPAL DESC"),
                             .master = QStringLiteral("dtsClientes"), .columns = data::columns(CLIENTES_CONTATOS)});
    // Commercial and bank references use one column list; only the table in the SQL differs.
    tblClientesComerciais = q({.name = QStringLiteral("tblClientesComerciais"),
                               .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE"),
                               .master = QStringLiteral("dtsClientes"), .columns = data::columns(CLIENTES_REFERENCIAS)});
    tblClientesBancos = q({.name = QStringLiteral("tblClientesBancos"),
                           .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE"),
                           .master = QStringLiteral("dtsClientes"), .columns = data::columns(CLIENTES_REFERENCIAS)});
    tblClientesCheques = q({.name = QStringLiteral("tblClientesCheques"),
                            .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_CHEQUES WHERE ID_CLIENTE = :ID_CLIENTE"),
                            .master = QStringLiteral("dtsClientes"), .columns = data::columns(CLIENTES_CHEQUES)});
    tblClientesSpc = q({.name = QStringLiteral("tblClientesSpc"),
                        .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_SPC WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_SPC"),
                        .master = QStringLiteral("dtsClientes"), .columns = data::columns(CLIENTES_SPC)});
    // A join that gives each relation row the related client's names. The key is ID_ITEM and
    // updateTable names BRM_CLIENTES_RELACOES, while TX_NOME, TX_FANTASIA and CD_CLIENTE come from
    // BRM_CLIENTES through ID_RELACAO.
    tblClientesRelacoes = q({.name = QStringLiteral("tblClientesRelacoes"),
                             .sql = QStringLiteral("SELECT BRM_CLIENTES_RELACOES.*, BRM_CLIENTES.TX_NOME, BRM_CLIENTES.TX_FANTASIA, "
                                                   "BRM_CLIENTES.CD_CLIENTE FROM BRM_CLIENTES_RELACOES, BRM_CLIENTES "
                                                   "WHERE BRM_CLIENTES_RELACOES.ID_RELACAO = BRM_CLIENTES.ID_CLIENTE "
                                                   "AND BRM_CLIENTES_RELACOES.ID_CLIENTE = :ID_CLIENTE ORDER BY BRM_CLIENTES.TX_NOME"),
                             .key = QStringLiteral("ID_ITEM"),
                             .master = QStringLiteral("dtsClientes"),
                             .updateTable = QStringLiteral("BRM_CLIENTES_RELACOES"),
                             .columns = data::columns(CLIENTES_RELACOES)});
    // The SQL has no ORDER BY; the order comes from the six ordering items, one of which
    // setOrderingItemNo selects right after declaration.
    tblFornecedores = q({.name = QStringLiteral("tblFornecedores"),
                         .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES"),
                         .columns = data::columns(FORNECEDORES),
                         .orderingItems = ordens({QStringLiteral("TX_NOME"), QStringLiteral("TX_FANTASIA"), QStringLiteral("CD_FORNECEDOR")})});
    tblFornecedores->setOrderingItemNo(1);
    // A supplier's contacts, detailed from dtsFornecedores by :ID_FORNECEDOR.
    tblFornecedoresContatos = q({.name = QStringLiteral("tblFornecedoresContatos"),
                                 .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_CONTATOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR ORDER BY TP_PRINCIPAL DESC"),
                                 .master = QStringLiteral("dtsFornecedores"), .columns = data::columns(FORNECEDORES_CONTATOS)});
    // A supplier's payables by credit account. The statement is SELECT *, but only the
    // FORNECEDORES_PAGAMENTOS columns of PAGAMENTOS are declared, in that list's order.
    tblFornecedoresPagamentos = q({.name = QStringLiteral("tblFornecedoresPagamentos"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA"),
                                   .master = QStringLiteral("dtsFornecedores"),
                                   .columns = apenas(PAGAMENTOS, FORNECEDORES_PAGAMENTOS)});
    // Commercial and bank references of the current supplier share FORNECEDORES_REFERENCIAS.
    tblFornecedoresComerciais = q({.name = QStringLiteral("tblFornecedoresComerciais"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_COMERCIAIS WHERE ID_FORNECEDOR = :ID_FORNECEDOR"),
                                   .master = QStringLiteral("dtsFornecedores"), .columns = data::columns(FORNECEDORES_REFERENCIAS)});
    tblFornecedoresBancos = q({.name = QStringLiteral("tblFornecedoresBancos"),
                               .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_BANCOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR"),
                               .master = QStringLiteral("dtsFornecedores"), .columns = data::columns(FORNECEDORES_REFERENCIAS)});
    // The supplier column is named with its table: the product table could gain one of that name.
    tblFornecedoresProdutos = q({.name = QStringLiteral("tblFornecedoresProdutos"),
                                 .sql = QStringLiteral("SELECT DWQ_PRODUTOS.TX_DESCRICAO, DWQ_PRODUTOS_FORNECEDORES.* "
                                                       "FROM DWQ_PRODUTOS_FORNECEDORES,DWQ_PRODUTOS "
                                                       "WHERE DWQ_PRODUTOS_FORNECEDORES.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO "
                                                       "AND DWQ_PRODUTOS_FORNECEDORES.ID_FORNECEDOR = :ID_FORNECEDOR "
                                                       "ORDER BY DWQ_PRODUTOS.TX_DESCRICAO"),
                                 .key = QStringLiteral("ID_PRODUTO;ID_FORNECEDOR"),
                                 .master = QStringLiteral("dtsFornecedores"),
                                 .updateTable = QStringLiteral("DWQ_PRODUTOS_FORNECEDORES"),
                                 .columns = data::columns(FORNECEDORES_PRODUTOS)});

    // ---- chart of accounts and cost centres
    const QStringList ordensPlano = ordens({QStringLiteral("CD_CLASSIFICACAO"), QStringLiteral("TX_TITULO")});
    // ordensPlano (classification and title, each in both directions, four items) is shared by the
    // chart and every account list below it.
    tblPlanoContas = q({.name = QStringLiteral("tblPlanoContas"),
                        .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                        .columns = data::columns(PLANOCONTAS), .orderingItems = ordensPlano});
    // Three subsets of PLANOCONTAS: conta for the asset and liability lists, contaCorrente adding
    // the classification, and contaResultado adding also TP_CONTABILIZAR and TP_CUSTO for the
    // revenue and expense lists.
    const char *const conta = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA";
    const char *const contaCorrente = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA CD_CLASSIFICACAO";
    const char *const contaResultado = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA CD_CLASSIFICACAO TP_CONTABILIZAR TP_CUSTO";
    const Calculated tituloReceita{QStringLiteral("TX_TITULO_RECEITA"), FieldType::String, 60};
    const Calculated tituloDespesa{QStringLiteral("TX_TITULO_DESPESA"), FieldType::String, 60};
    // The account lists differ only in their WHERE clause: each needs TP_CONTA 'A' and TP_SITUACAO
    // 'A' plus its own TP_GRUPO code, except tblContasCorrente, which filters on TP_CONTACORRENTE
    // 'S' instead of a group.
    tblContasDebito = q({.name = QStringLiteral("tblContasDebito"),
                         .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'A' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                         .columns = apenas(PLANOCONTAS, conta), .orderingItems = ordensPlano});
    tblContasCredito = q({.name = QStringLiteral("tblContasCredito"),
                          .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'P' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                          .columns = apenas(PLANOCONTAS, conta), .orderingItems = ordensPlano});
    // The revenue and expense lists each add a calculated title of their own, TX_TITULO_RECEITA or
    // TX_TITULO_DESPESA.
    tblContasReceitas = q({.name = QStringLiteral("tblContasReceitas"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A'  AND TP_GRUPO = 'R' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloReceita}, .orderingItems = ordensPlano});
    tblContasDespesas = q({.name = QStringLiteral("tblContasDespesas"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A'  AND TP_GRUPO = 'D' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloDespesa}, .orderingItems = ordensPlano});
    tblContasCorrente = q({.name = QStringLiteral("tblContasCorrente"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_CONTACORRENTE = 'S' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaCorrente), .orderingItems = ordensPlano});
    // Synthetic revenue accounts: TP_CONTA 'S', with no TP_SITUACAO filter, unlike the lists
    // above. It shares tituloReceita with tblContasReceitas.
    tblReceitasSinteticas = q({.name = QStringLiteral("tblReceitasSinteticas"),
                               .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'S'  AND TP_GRUPO = 'R' ORDER BY TX_TITULO"),
                               .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloReceita}, .orderingItems = ordensPlano});
    // Only cost centres with TP_SITUACAO 'A'. The SQL orders by classification and then title, and
    // the two ordering columns give four items.
    tblCentrosCusto = q({.name = QStringLiteral("tblCentrosCusto"),
                         .sql = QStringLiteral("SELECT * FROM BRM_CENTROSCUSTO WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                         .columns = data::columns(CENTROSCUSTO),
                         .orderingItems = ordens({QStringLiteral("TX_TITULO"), QStringLiteral("CD_CLASSIFICACAO")})});
    // The possible parents of the current cost centre: every centre except itself (<>
    // :ID_CENTROCUSTO), whatever its TP_SITUACAO, read-only and declared with two columns.
    tblCentrosCustoPai = q({.name = QStringLiteral("tblCentrosCustoPai"),
                            .sql = QStringLiteral("SELECT ID_CENTROCUSTO, TX_TITULO FROM BRM_CENTROSCUSTO WHERE ID_CENTROCUSTO <> :ID_CENTROCUSTO ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                            .master = QStringLiteral("dtsCentrosCusto"),
                            .readOnly = true,
                            .columns = data::columns("TX_TITULO text(60); ID_CENTROCUSTO int")});

    // ---- forms, terms, document types and the small registers
    tblFormasPagamento = q({.name = QStringLiteral("tblFormasPagamento"),
                            .sql = QStringLiteral("SELECT *  FROM BRM_FORMASPAGAMENTO ORDER BY TX_DESCRICAO"),
                            .columns = data::columns(FORMASPAGAMENTO)});
    tblFormasRecebimento = q({.name = QStringLiteral("tblFormasRecebimento"),
                              .sql = QStringLiteral("SELECT *  FROM BRM_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO"),
                              .columns = data::columns(FORMASRECEBIMENTO)});
    // Terms of the current receipt form, detailed by :ID_FORMARECEBIMENTO.
    tblFormasRecebimentoPrazos = q({.name = QStringLiteral("tblFormasRecebimentoPrazos"),
                                    .sql = QStringLiteral("SELECT * FROM BRM_FORMASRECEBIMENTO_PRAZOS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"),
                                    .master = QStringLiteral("dtsFormasRecebimento"), .columns = data::columns(FORMASRECEBIMENTO_ITENS)});
    // The source is named explicitly, with "Recebimentos" in the plural, and that same name is
    // fetched at the end of this routine.
    tblFormasRecebimentoTaxas = q({.name = QStringLiteral("tblFormasRecebimentoTaxas"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_FORMASRECEBIMENTO_TAXAS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"),
                                   .master = QStringLiteral("dtsFormasRecebimento"),
                                   .source = QStringLiteral("dtsFormasRecebimentosTaxas"),
                                   .columns = data::columns(FORMASRECEBIMENTO_ITENS)});
    // One parsed list serves the three payment-term datasets: all columns for 'P' or 'F' terms,
    // all but NR_DIA for 'P', and the fixed subset for 'F'.
    const QList<Column> prazosPagamento = data::columns(PRAZOSPAGAMENTO);
    const char *const prazoFixoPagamento = "ID_PRAZOPAGAMENTO TX_DESCRICAO TP_PRAZO NR_DIA TP_PADRAO TP_SITUACAO ID_USUARIO DT_ATUALIZACAO";
    tblPrazosPagamento = q({.name = QStringLiteral("tblPrazosPagamento"),
                            .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                            .columns = prazosPagamento});
    // exceto works on its own copy, so prazosPagamento keeps NR_DIA for tblPrazosPagamento above.
    tblPrazosPagamentoParc = q({.name = QStringLiteral("tblPrazosPagamentoParc"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO"),
                                .columns = exceto(prazosPagamento, QStringLiteral("NR_DIA"))});
    tblPrazosPagamentoFixo = q({.name = QStringLiteral("tblPrazosPagamentoFixo"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                                .columns = apenas(PRAZOSPAGAMENTO, prazoFixoPagamento)});
    // The same three-way split for receipt terms; their fixed subset also keeps TP_VENCIMENTO.
    const QList<Column> prazosRecebimento = data::columns(PRAZOSRECEBIMENTO);
    const char *const prazoFixoRecebimento =
        "ID_PRAZORECEBIMENTO TX_DESCRICAO TP_PRAZO NR_DIA TP_PADRAO TP_VENCIMENTO TP_SITUACAO ID_USUARIO DT_ATUALIZACAO";
    tblPrazosRecebimento = q({.name = QStringLiteral("tblPrazosRecebimento"),
                              .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                              .columns = prazosRecebimento});
    tblPrazosRecebimentoParc = q({.name = QStringLiteral("tblPrazosRecebimentoParc"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO"),
                                  .columns = exceto(prazosRecebimento, QStringLiteral("NR_DIA"))});
    tblPrazosRecebimentoFixo = q({.name = QStringLiteral("tblPrazosRecebimentoFixo"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSRECEBIMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                                  .columns = apenas(PRAZOSRECEBIMENTO, prazoFixoRecebimento)});
    // Document types ordered by description; their full list also serves the TX_TIPODOCUMENTO
    // lookups of payables and receivables.
    tblTiposDocumentos = q({.name = QStringLiteral("tblTiposDocumentos"),
                            .sql = QStringLiteral("SELECT * FROM BRM_TIPOSDOCUMENTOS ORDER BY TX_DESCRICAO"),
                            .columns = data::columns(TIPOSDOCUMENTOS)});
    tblTiposPagamento = q({.name = QStringLiteral("tblTiposPagamento"),
                           .sql = QStringLiteral("SELECT *  FROM BRM_TIPOSPAGAMENTO ORDER BY TX_DESCRICAO"),
                           .columns = data::columns(TIPOSPAGAMENTO)});
    tblTiposRecebimento = q({.name = QStringLiteral("tblTiposRecebimento"),
                             .sql = QStringLiteral("SELECT *  FROM BRM_TIPOSRECEBIMENTO ORDER BY TX_DESCRICAO"),
                             .columns = data::columns(TIPOSRECEBIMENTO)});
    tblMensagens = q({.name = QStringLiteral("tblMensagens"),
                      .sql = QStringLiteral("SELECT * FROM BRM_MENSAGENS ORDER BY TX_MENSAGEM"), .columns = data::columns(MENSAGENS)});
    tblAlineas = q({.name = QStringLiteral("tblAlineas"),
                    .sql = QStringLiteral("SELECT *  FROM BRM_ALINEAS ORDER BY CD_ALINEA"), .columns = data::columns(ALINEAS)});
    tblIndices = q({.name = QStringLiteral("tblIndices"),
                    .sql = QStringLiteral("SELECT * FROM BRM_INDICES ORDER BY TX_DESCRICAO"), .columns = data::columns(INDICES)});
    // The percentages of the current index, in reference-date order.
    tblIndicesPercentuais = q({.name = QStringLiteral("tblIndicesPercentuais"),
                               .sql = QStringLiteral("SELECT * FROM BRM_INDICES_PERCENTUAIS WHERE ID_INDICE = :ID_INDICE ORDER BY DT_REFERENCIA"),
                               .master = QStringLiteral("dtsIndices"), .columns = data::columns(INDICES_PERCENTUAIS)});
    tblFinanciamentos = q({.name = QStringLiteral("tblFinanciamentos"),
                           .sql = QStringLiteral("SELECT * FROM BRM_FINANCIAMENTOS ORDER BY TX_DESCRICAO"),
                           .columns = data::columns(FINANCIAMENTOS)});
    // The only declaration with source "-", and the only dataset whose data source is not fetched
    // at the end of this routine.
    tblCarteiras = q({.name = QStringLiteral("tblCarteiras"),
                      .sql = QStringLiteral("SELECT * FROM BRM_CARTEIRAS ORDER BY CD_CARTEIRA"),
                      .source = QStringLiteral("-"), .columns = data::columns(CARTEIRAS)});
    // No declared fields: every column of the result.
    tblPatrimonio = q({.name = QStringLiteral("tblPatrimonio"),
                       .sql = QStringLiteral("SELECT * FROM BRM_PATRIMONIO ORDER BY TX_DESCRICAO")});
    // Patrimony history and maintenance are read whole, with no master, each ordered by its own
    // date column.
    tblPatrimonioHistorico = q({.name = QStringLiteral("tblPatrimonioHistorico"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PATRIMONIO_HISTORICO ORDER BY DT_ENTRADA")});
    tblPatrimonioManutencao = q({.name = QStringLiteral("tblPatrimonioManutencao"),
                                 .sql = QStringLiteral("SELECT * FROM BRM_PATRIMONIO_MANUTENCAO ORDER BY DT_MANUTENCAO")});

    // ---- payables and receivables
    const QList<Lookup> pesquisasPagamento = {
        pesquisa("TX_FAVORECIDO", 60, "tblContasCredito", "ID_CONTA_CREDITO", "ID_PLANOCONTA", "TX_TITULO"),
        pesquisa("TX_CONTACORRENTE", 60, "tblContasDebito", "ID_CONTA_DEBITO", "ID_PLANOCONTA", "TX_TITULO"),
        pesquisa("TX_CENTROCUSTO", 60, "tblCentrosCusto", "ID_CENTROCUSTO", "ID_CENTROCUSTO", "TX_TITULO"),
        pesquisa("TX_FORMA_CREDITO", 40, "tblFormasPagamento", "ID_FORMA_CREDITO", "ID_FORMAPAGAMENTO", "TX_DESCRICAO"),
        pesquisa("TX_FORMA_DEBITO", 40, "tblFormasPagamento", "ID_FORMA_DEBITO", "ID_FORMAPAGAMENTO", "TX_DESCRICAO"),
        pesquisa("TX_TIPODOCUMENTO", 40, "tblTiposDocumentos", "ID_TIPODOCUMENTO", "ID_TIPODOCUMENTO", "TX_DESCRICAO"),
        pesquisa("TX_FAVORECIDO_CNPJ", 18, "tblFornecedores", "ID_CONTA_CREDITO", "ID_PLANOCONTA", "TX_CNPJ"),
        pesquisa("TX_TIPOPAGAMENTO", 40, "tblTiposPagamento", "ID_TIPOPAGAMENTO", "ID_TIPOPAGAMENTO", "TX_DESCRICAO"),
        pesquisa("TX_CONTA_DESPESA", 60, "tblContasDespesas", "ID_CONTA_DESPESA", "ID_PLANOCONTA", "TX_TITULO"),
        pesquisa("CD_CHEQUE", 10, "tblCheques", "ID_CHEQUE", "ID_CHEQUE", "CD_CHEQUE")};
    // Only TP_PAGAMENTO 'R' rows, by due date, with ten lookups and TX_EXTENSO. TX_FAVORECIDO_CNPJ
    // looks into tblFornecedores through ID_PLANOCONTA, and CD_CHEQUE names tblCheques, which is
    // declared further down.
    tblPagamentos = q({.name = QStringLiteral("tblPagamentos"),
                       .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' ORDER BY DT_VENCIMENTO"),
                       .columns = data::columns(PAGAMENTOS), .lookups = pesquisasPagamento, .calculated = {extenso}});
    // Cost lines of the current payable, by :ID_PAGAMENTO.
    tblPagamentosCustos = q({.name = QStringLiteral("tblPagamentosCustos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS_CUSTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO"),
                             .master = QStringLiteral("dtsPagamentos"), .columns = data::columns(CUSTOS_PAGAMENTO)});
    // Receivable rows whose ID_PAGAMENTO is the current payable's, declared with every receivable
    // column.
    tblPagamentosCheques = q({.name = QStringLiteral("tblPagamentosCheques"),
                              .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO"),
                              .master = QStringLiteral("dtsPagamentos"), .columns = data::columns(RECEBIMENTOS)});
    // Only TP_RECEBIMENTO 'R' rows, with eight lookups and eight calculated columns, TX_EXTENSO
    // among them. TX_CONTA_RECEITA looks into the whole chart, tblPlanoContas, not the filtered
    // revenue list.
    tblRecebimentos = q({.name = QStringLiteral("tblRecebimentos"),
                         .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
                         .columns = data::columns(RECEBIMENTOS),
                         .lookups = {pesquisa("TX_CLIENTE", 60, "tblContasDebito", "ID_CONTA_DEBITO", "ID_PLANOCONTA", "TX_TITULO"),
                                     pesquisa("TX_CONTACORRENTE", 60, "tblContasCorrente", "ID_CONTA_CREDITO", "ID_PLANOCONTA", "TX_TITULO"),
                                     pesquisa("TX_CENTROCUSTO", 60, "tblCentrosCusto", "ID_CENTROCUSTO", "ID_CENTROCUSTO", "TX_TITULO"),
                                     pesquisa("TX_FORMA_CREDITO", 40, "tblFormasRecebimento", "ID_FORMA_CREDITO", "ID_FORMARECEBIMENTO", "TX_DESCRICAO"),
                                     pesquisa("TX_FORMA_DEBITO", 40, "tblFormasPagamento", "ID_FORMA_DEBITO", "ID_FORMAPAGAMENTO", "TX_DESCRICAO"),
                                     pesquisa("TX_TIPODOCUMENTO", 40, "tblTiposDocumentos", "ID_TIPODOCUMENTO", "ID_TIPODOCUMENTO", "TX_DESCRICAO"),
                                     pesquisa("TX_TIPORECEBIMENTO", 40, "tblTiposRecebimento", "ID_TIPORECEBIMENTO", "ID_TIPORECEBIMENTO", "TX_DESCRICAO"),
                                     pesquisa("TX_CONTA_RECEITA", 60, "tblPlanoContas", "ID_CONTA_RECEITA", "ID_PLANOCONTA", "TX_TITULO")},
                         .calculated = {{QStringLiteral("NR_DIAS_ATRASO"), FieldType::Integer},
                                        {QStringLiteral("VL_DESCONTO_ATUAL"), FieldType::Money},
                                        {QStringLiteral("VL_JUROS_ATUAL"), FieldType::Money},
                                        {QStringLiteral("VL_MULTA_ATUAL"), FieldType::Money},
                                        {QStringLiteral("VL_DEVIDO"), FieldType::Money},
                                        {QStringLiteral("PR_IMPOSTO"), FieldType::Float},
                                        {QStringLiteral("VL_IMPOSTO"), FieldType::Money},
                                        extenso}});
    // Cost lines of the current receivable, by :ID_RECEBIMENTO.
    tblRecebimentosCustos = q({.name = QStringLiteral("tblRecebimentosCustos"),
                               .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS_CUSTOS WHERE ID_RECEBIMENTO = :ID_RECEBIMENTO"),
                               .master = QStringLiteral("dtsRecebimentos"), .columns = data::columns(CUSTOS_RECEBIMENTO)});
    tblContratosClientes = q({.name = QStringLiteral("tblContratosClientes"),
                              .sql = QStringLiteral("SELECT * FROM BRM_CONTRATOS_CLIENTES"), .columns = data::columns(CONTRATOS_CLIENTES)});
    // Receivables of the current client contract: ID_LANCAMENTO must equal the contract id and
    // TP_LANCAMENTO must be 'CNC'. Supplier contracts select their payables the same way with
    // 'CNF'.
    tblContratosRecebimentos = q({.name = QStringLiteral("tblContratosRecebimentos"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO "
                                                        "AND TP_LANCAMENTO = 'CNC' ORDER BY DT_VENCIMENTO"),
                                  .master = QStringLiteral("dtsContratosClientes"), .columns = data::columns(RECEBIMENTOS)});
    tblContratosFornecedores = q({.name = QStringLiteral("tblContratosFornecedores"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_CONTRATOS_FORNECEDORES"), .columns = data::columns(CONTRATOS_FORNECEDORES)});
    // The payable side of a supplier contract, taking every column of PAGAMENTOS.
    tblContratosPagamentos = q({.name = QStringLiteral("tblContratosPagamentos"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO "
                                                      "AND TP_LANCAMENTO = 'CNF' ORDER BY DT_VENCIMENTO"),
                                .master = QStringLiteral("dtsContratosFornecedores"), .columns = data::columns(PAGAMENTOS)});

    // ---- bank and cash accounts, their days, cheques and transfers
    const Calculated planoConta{QStringLiteral("ID_PLANOCONTA"), FieldType::Integer};
    // Bank accounts: description and bank, each in both directions, give four ordering items.
    tblContasBancarias = q({.name = QStringLiteral("tblContasBancarias"),
                            .sql = QStringLiteral("SELECT * FROM BRM_CONTASBANCARIAS ORDER BY TX_DESCRICAO"),
                            .columns = data::columns(CONTASBANCARIAS),
                            .orderingItems = ordens({QStringLiteral("TX_DESCRICAO"), QStringLiteral("TX_BANCO")})});
    // Days of the current bank account. BANCARIO has no ID_PLANOCONTA, so the calculated
    // planoConta column supplies it, and the day details below bind :ID_PLANOCONTA and
    // :DT_MOVIMENTO from this dataset.
    tblBancario = q({.name = QStringLiteral("tblBancario"),
                     .sql = QStringLiteral("SELECT * FROM BRM_BANCARIO WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY DT_MOVIMENTO"),
                     .master = QStringLiteral("dtsContasBancarias"), .columns = data::columns(BANCARIO), .calculated = {planoConta}});
    // These name lists must match the SELECT lists of the day datasets, since apenas returns the
    // declared columns in list order.
    const char *const pagamentosDoDia =
        "ID_PAGAMENTO DT_PAGAMENTO DT_DEBITO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPOPAGAMENTO ID_CONTA_DESPESA TX_DESCRICAO VL_PAGAMENTO ID_CHEQUE";
    const char *const recebimentosDoDia =
        "ID_RECEBIMENTO DT_RECEBIMENTO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPORECEBIMENTO TX_DESCRICAO VL_RECEBIMENTO";
    const char *const transferenciasDoDia =
        "ID_TRANSFERENCIA DT_TRANSFERENCIA TX_DESCRICAO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_FORMAPAGAMENTO VL_TRANSFERENCIA";
    // Bank payments of the day are matched by debit account and DT_DEBITO, while the cash version
    // uses DT_PAGAMENTO.
    tblBancarioPagamentos = q({.name = QStringLiteral("tblBancarioPagamentos"),
                               .sql = QStringLiteral("SELECT ID_PAGAMENTO, DT_PAGAMENTO, DT_DEBITO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                     "ID_TIPOPAGAMENTO, ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO, ID_CHEQUE FROM BRM_PAGAMENTOS "
                                                     "WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND DT_DEBITO = :DT_MOVIMENTO"),
                               .master = QStringLiteral("dtsBancario"), .columns = apenas(PAGAMENTOS, pagamentosDoDia)});
    // Bank receipts of the day are matched by credit account and DT_CREDITO, a column in the WHERE
    // clause but not in the selected ones; the cash version uses DT_RECEBIMENTO.
    tblBancarioRecebimentos = q({.name = QStringLiteral("tblBancarioRecebimentos"),
                                 .sql = QStringLiteral("SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                       "ID_TIPORECEBIMENTO, TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS "
                                                       "WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND DT_CREDITO = :DT_MOVIMENTO"),
                                 .master = QStringLiteral("dtsBancario"), .columns = apenas(RECEBIMENTOS, recebimentosDoDia)});
    // A transfer counts for the account on either side, so :ID_PLANOCONTA appears twice and a
    // transfer between two accounts shows in the day of each.
    tblBancarioTransferencias = q({.name = QStringLiteral("tblBancarioTransferencias"),
                                   .sql = QStringLiteral("SELECT ID_TRANSFERENCIA, DT_TRANSFERENCIA, TX_DESCRICAO, ID_CONTA_CREDITO, "
                                                         "ID_CONTA_DEBITO, ID_FORMAPAGAMENTO, VL_TRANSFERENCIA FROM BRM_TRANSFERENCIAS "
                                                         "WHERE (ID_CONTA_DEBITO = :ID_PLANOCONTA OR ID_CONTA_CREDITO = :ID_PLANOCONTA) "
                                                         "AND DT_TRANSFERENCIA = :DT_MOVIMENTO"),
                                   .master = QStringLiteral("dtsBancario"), .columns = apenas(TRANSFERENCIAS, transferenciasDoDia)});
    // Cheques of the account issued on the day, ordered by number.
    tblBancarioEmitidos = q({.name = QStringLiteral("tblBancarioEmitidos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA "
                                                   "AND DT_EMISSAO = :DT_MOVIMENTO ORDER BY CD_CHEQUE"),
                             .master = QStringLiteral("dtsBancario"), .columns = data::columns(CHEQUES)});
    // Cheques of the account cleared on the day, matched by DT_COMPENSACAO.
    tblBancarioCompensados = q({.name = QStringLiteral("tblBancarioCompensados"),
                                .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA "
                                                      "AND DT_COMPENSACAO = :DT_MOVIMENTO ORDER BY CD_CHEQUE"),
                                .master = QStringLiteral("dtsBancario"), .columns = data::columns(CHEQUES)});
    // Every cheque of the current bank account, with TX_EXTENSO and the account description as
    // calculated columns.
    tblCheques = q({.name = QStringLiteral("tblCheques"),
                    .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY CD_CHEQUE"),
                    .master = QStringLiteral("dtsContasBancarias"), .columns = data::columns(CHEQUES),
                    .calculated = {extenso, {QStringLiteral("TX_CONTABANCARIA"), FieldType::String, 60}}});
    // Payables whose ID_CHEQUE is the current cheque's.
    tblChequesPagamentos = q({.name = QStringLiteral("tblChequesPagamentos"),
                              .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE ID_CHEQUE = :ID_CHEQUE"),
                              .master = QStringLiteral("dtsCheques"), .columns = data::columns(PAGAMENTOS)});
    // Transfers whose ID_CHEQUE is the current cheque's, with every transfer column.
    tblChequesTransferencias = q({.name = QStringLiteral("tblChequesTransferencias"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_TRANSFERENCIAS WHERE ID_CHEQUE = :ID_CHEQUE"),
                                  .master = QStringLiteral("dtsCheques"), .columns = data::columns(TRANSFERENCIAS)});
    // A table by its master's columns.
    tblRemessas = q({.name = QStringLiteral("tblRemessas"),
                     .sql = QStringLiteral("SELECT * FROM BRM_REMESSAS WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA"),
                     .master = QStringLiteral("dtsContasBancarias"), .columns = data::columns(REMESSAS)});
    // Cash accounts, with description in both directions as their two ordering items.
    tblContasCaixa = q({.name = QStringLiteral("tblContasCaixa"),
                        .sql = QStringLiteral("SELECT * FROM  BRM_CONTASCAIXA ORDER BY TX_DESCRICAO"),
                        .columns = data::columns(CONTASCAIXA), .orderingItems = ordens({QStringLiteral("TX_DESCRICAO")})});
    // Days of the current cash account, with the same calculated ID_PLANOCONTA as tblBancario, so
    // the cash day details can bind it.
    tblCaixa = q({.name = QStringLiteral("tblCaixa"),
                  .sql = QStringLiteral("SELECT * FROM BRM_CAIXA WHERE ID_CONTACAIXA = :ID_CONTACAIXA ORDER BY DT_MOVIMENTO"),
                  .master = QStringLiteral("dtsContasCaixa"), .columns = data::columns(CAIXA), .calculated = {planoConta}});
    // Cash payments of the day, ordered by credit account. The inline name list matches the SELECT
    // list and has neither DT_DEBITO nor ID_CHEQUE of the bank version.
    tblCaixaPagamentos = q({.name = QStringLiteral("tblCaixaPagamentos"),
                            .sql = QStringLiteral("SELECT ID_PAGAMENTO, DT_PAGAMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPOPAGAMENTO, "
                                                  "ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO FROM BRM_PAGAMENTOS "
                                                  "WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND DT_PAGAMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO"),
                            .master = QStringLiteral("dtsCaixa"),
                            .columns = apenas(PAGAMENTOS, "ID_PAGAMENTO DT_PAGAMENTO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPOPAGAMENTO "
                                                          "ID_CONTA_DESPESA TX_DESCRICAO VL_PAGAMENTO")});
    // Reuses recebimentosDoDia, so its seven selected columns must stay the same as the bank
    // version's.
    tblCaixaRecebimentos = q({.name = QStringLiteral("tblCaixaRecebimentos"),
                              .sql = QStringLiteral("SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                    "ID_TIPORECEBIMENTO, TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS "
                                                    "WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND DT_RECEBIMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO"),
                              .master = QStringLiteral("dtsCaixa"), .columns = apenas(RECEBIMENTOS, recebimentosDoDia)});
    // Same statement as tblBancarioTransferencias, bound to the cash account's day instead.
    tblCaixaTransferencias = q({.name = QStringLiteral("tblCaixaTransferencias"),
                                .sql = QStringLiteral("SELECT ID_TRANSFERENCIA, DT_TRANSFERENCIA, TX_DESCRICAO, ID_CONTA_CREDITO, "
                                                      "ID_CONTA_DEBITO, ID_FORMAPAGAMENTO, VL_TRANSFERENCIA FROM BRM_TRANSFERENCIAS "
                                                      "WHERE (ID_CONTA_DEBITO = :ID_PLANOCONTA OR ID_CONTA_CREDITO = :ID_PLANOCONTA) "
                                                      "AND DT_TRANSFERENCIA = :DT_MOVIMENTO"),
                                .master = QStringLiteral("dtsCaixa"), .columns = apenas(TRANSFERENCIAS, transferenciasDoDia)});
    // Every transfer, with no filter and no master.
    tblTransferencias = q({.name = QStringLiteral("tblTransferencias"),
                           .sql = QStringLiteral("SELECT * FROM BRM_TRANSFERENCIAS"), .columns = data::columns(TRANSFERENCIAS)});

    // ---- the data sources
    dtsConfiguracao = s("dtsConfiguracao");
    // Every master named in the declarations above is fetched here, from dtsClientes to dtsCaixa,
    // together with the explicitly named dtsFormasRecebimentosTaxas.
    dtsClientes = s("dtsClientes");
    dtsClientesRecebimentos = s("dtsClientesRecebimentos");
    dtsClientesContatos = s("dtsClientesContatos");
    dtsClientesComerciais = s("dtsClientesComerciais");
    dtsClientesBancos = s("dtsClientesBancos");
    dtsClientesCheques = s("dtsClientesCheques");
    dtsClientesSpc = s("dtsClientesSpc");
    dtsClientesRelacoes = s("dtsClientesRelacoes");
    dtsFornecedores = s("dtsFornecedores");
    dtsFornecedoresContatos = s("dtsFornecedoresContatos");
    dtsFornecedoresPagamentos = s("dtsFornecedoresPagamentos");
    dtsFornecedoresComerciais = s("dtsFornecedoresComerciais");
    dtsFornecedoresBancos = s("dtsFornecedoresBancos");
    dtsFornecedoresProdutos = s("dtsFornecedoresProdutos");
    dtsPlanoContas = s("dtsPlanoContas");
    dtsContasDebito = s("dtsContasDebito");
    dtsContasCredito = s("dtsContasCredito");
    dtsContasReceitas = s("dtsContasReceitas");
    dtsContasDespesas = s("dtsContasDespesas");
    dtsContasCorrente = s("dtsContasCorrente");
    dtsReceitasSinteticas = s("dtsReceitasSinteticas");
    dtsCentrosCusto = s("dtsCentrosCusto");
    dtsCentrosCustoPai = s("dtsCentrosCustoPai");
    dtsFormasPagamento = s("dtsFormasPagamento");
    dtsFormasRecebimento = s("dtsFormasRecebimento");
    dtsFormasRecebimentoPrazos = s("dtsFormasRecebimentoPrazos");
    // Spelled as given in the tblFormasRecebimentoTaxas declaration, not after that dataset's
    // name.
    dtsFormasRecebimentosTaxas = s("dtsFormasRecebimentosTaxas");
    dtsPrazosPagamento = s("dtsPrazosPagamento");
    dtsPrazosPagamentoParc = s("dtsPrazosPagamentoParc");
    dtsPrazosPagamentoFixo = s("dtsPrazosPagamentoFixo");
    dtsPrazosRecebimento = s("dtsPrazosRecebimento");
    dtsPrazosRecebimentoParc = s("dtsPrazosRecebimentoParc");
    dtsPrazosRecebimentoFixo = s("dtsPrazosRecebimentoFixo");
    dtsTiposDocumentos = s("dtsTiposDocumentos");
    dtsTiposPagamento = s("dtsTiposPagamento");
    dtsTiposRecebimento = s("dtsTiposRecebimento");
    dtsMensagens = s("dtsMensagens");
    dtsAlineas = s("dtsAlineas");
    dtsIndices = s("dtsIndices");
    dtsIndicesPercentuais = s("dtsIndicesPercentuais");
    dtsFinanciamentos = s("dtsFinanciamentos");
    dtsPatrimonio = s("dtsPatrimonio");
    dtsPatrimonioHistorico = s("dtsPatrimonioHistorico");
    dtsPatrimonioManutencao = s("dtsPatrimonioManutencao");
    dtsPagamentos = s("dtsPagamentos");
    dtsPagamentosCustos = s("dtsPagamentosCustos");
    dtsPagamentosCheques = s("dtsPagamentosCheques");
    dtsRecebimentos = s("dtsRecebimentos");
    dtsRecebimentosCustos = s("dtsRecebimentosCustos");
    dtsContratosClientes = s("dtsContratosClientes");
    dtsContratosRecebimentos = s("dtsContratosRecebimentos");
    dtsContratosFornecedores = s("dtsContratosFornecedores");
    dtsContratosPagamentos = s("dtsContratosPagamentos");
    dtsContasBancarias = s("dtsContasBancarias");
    dtsBancario = s("dtsBancario");
    dtsBancarioPagamentos = s("dtsBancarioPagamentos");
    dtsBancarioRecebimentos = s("dtsBancarioRecebimentos");
    dtsBancarioTransferencias = s("dtsBancarioTransferencias");
    dtsBancarioEmitidos = s("dtsBancarioEmitidos");
    dtsBancarioCompensados = s("dtsBancarioCompensados");
    dtsCheques = s("dtsCheques");
    dtsChequesPagamentos = s("dtsChequesPagamentos");
    dtsChequesTransferencias = s("dtsChequesTransferencias");
    dtsRemessas = s("dtsRemessas");
    dtsContasCaixa = s("dtsContasCaixa");
    dtsCaixa = s("dtsCaixa");
    dtsCaixaPagamentos = s("dtsCaixaPagamentos");
    dtsCaixaRecebimentos = s("dtsCaixaRecebimentos");
    dtsCaixaTransferencias = s("dtsCaixaTransferencias");
    dtsTransferencias = s("dtsTransferencias");
}
