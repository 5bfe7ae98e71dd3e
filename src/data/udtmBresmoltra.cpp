#include "data/udtmBresmoltra.h"

#include "data/udtmSistema.h"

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
    "TX_NOME t60, CD_CLIENTE t10, ID_PERFIL i, DT_CADASTRO d, TP_CLIENTE t1, DT_CANCELAMENTO d, "
    "TP_SITUACAO t1, TP_SELECIONADO t1, CD_IDENTIFICACAO t20, ID_CLIENTE i, ID_PLANOCONTA i, "
    "TX_FANTASIA t60, TX_ENDERECO t60, CD_CIDADE t10, NR_NUMERO i, TX_COMPLEMENTO t20, TX_BAIRRO t60, "
    "TX_CIDADE t60, TX_ESTADO t2, TX_PAIS t60, CD_PAIS t10, TX_CEP t9, TX_TELEFONE t40, "
    "TX_CELULAR t40, TX_FAX t40, TX_EMAIL t40, TX_WEBSITE t40, TX_SKYPE t60, TX_MSN t60, "
    "DT_NASCIMENTO d, DT_FUNDACAO d, TL_SOCIOS b, TX_CPF t14, TX_CI t60, TX_CI_ORGAO t10, "
    "DT_CI_EMISSAO d, TX_CNPJ t18, TX_IE t15, TX_IM t20, TX_CERT_TERMO t20, TX_CERT_FOLHA t20, "
    "TX_CERT_LIVRO t20, DT_CERT_EMISSAO d, TX_CERT_ESTADO t2, TX_CERT_CARTORIO t40, DT_MATRICULA d, "
    "TX_MOTIVO_CANCELAMENTO t100, TP_ENT_PRINCIPAL t1, TX_ENT_ENDERECO t60, TX_ENT_BAIRRO t60, "
    "TX_ENT_CIDADE t60, TX_ENT_ESTADO t2, TX_ENT_CEP t9, TX_ENT_CONTATO t60, TP_COB_PRINCIPAL t1, "
    "TX_COB_ENDERECO t60, TX_COB_BAIRRO t60, TX_COB_CIDADE t60, TX_COB_ESTADO t2, TX_COB_CEP t9, "
    "TX_COB_CONTATO t60, TP_INTERNET t1, TX_LOGIN t20, TX_SENHA t20, ID_PRAZORECEBIMENTO i, "
    "ID_FORMARECEBIMENTO i, ID_CONTA_RECEITA i, NR_VENCIMENTO_1 i, NR_VENCIMENTO_2 i, "
    "NR_VENCIMENTO_3 i, VL_MENSALIDADE_1 $, VL_MENSALIDADE_2 $, VL_MENSALIDADE_3 $, "
    "TP_CORRESPONDENCIA t1, TP_SEXO t1, TX_RELIGIAO t40, TX_NACIONALIDADE t40, TX_NATURALIDADE t40, "
    "TX_COR t20, TP_SANGUE_TIPO t1, TP_SANGUE_RH t1, TX_EMPRESA t60, TX_ESCOLA_ANTERIOR t60, "
    "TX_SERIE_ANTERIOR t10, TX_IRMAO_NOME_1 t60, TX_IRMAO_SERIE_1 t10, TX_IRMAO_NOME_2 t60, "
    "TX_IRMAO_SERIE_2 t10, TX_ESCOLA t60, ID_CONVENIO i, TP_PASSE t1, NR_PASSES i, TX_TRANSPORTE t60, "
    "TX_PAI_NOME t60, TX_PAI_ENDERECO t60, TX_PAI_BAIRRO t60, TX_PAI_CIDADE t60, TX_PAI_ESTADO t2, "
    "TX_PAI_CEP t9, TX_PAI_TELEFONE t40, TX_PAI_NACIONALIDADE t40, TX_PAI_PROFISSAO t40, "
    "TX_PAI_INSTRUCAO t40, TX_PAI_CPF t14, TX_PAI_CI t60, TX_PAI_CI_ORGAO t10, DT_PAI_CI_EMISSAO d, "
    "TX_PAI_TRAB_ENDERECO t60, TX_PAI_TRAB_TELEFONE t60, TX_MAE_NOME t60, TX_MAE_ENDERECO t60, "
    "TX_MAE_BAIRRO t60, TX_MAE_CIDADE t60, TX_MAE_ESTADO t2, TX_MAE_CEP t9, TX_MAE_TELEFONE t40, "
    "TX_MAE_NACIONALIDADE t40, TX_MAE_PROFISSAO t40, TX_MAE_INSTRUCAO t40, TX_MAE_CI t60, "
    "TX_MAE_CI_ORGAO t10, TX_MAE_CPF t14, DT_MAE_CI_EMISSAO d, TX_MAE_TRAB_ENDERECO t60, "
    "TX_MAE_TRAB_TELEFONE t60, TX_RESP_NOME t60, TX_RESP_ENDERECO t60, TX_RESP_BAIRRO t60, "
    "TX_RESP_CIDADE t60, TX_RESP_ESTADO t2, TX_RESP_CEP t9, TX_RESP_TELEFONE t40, "
    "TX_RESP_NACIONALIDADE t40, TX_RESP_PROFISSAO t40, TX_RESP_INSTRUCAO t40, TX_RESP_CPF t14, "
    "TX_RESP_CI t60, TX_RESP_CI_ORGAO t10, DT_RESP_CI_EMISSAO d, TX_RESP_TRAB_ENDERECO t60, "
    "TX_RESP_TRAB_TELEFONE t60, TL_OBSERVACOES_1 m, TL_OBSERVACOES_2 m, TL_OBSERVACOES_3 m, "
    "TL_OBSERVACOES_4 m, TL_OBSERVACOES_5 m, TL_OBSERVACOES_6 m, TP_TABELA t1, ID_CENTROCUSTO i, "
    "TX_CONTATO t60, TP_FUMANTE t1, TP_FINANCEIRO t1, ID_SEGMENTO i, ID_ATIVIDADE i, "
    "TX_ATIVIDADES t255, ID_TIPOCONTATO i, ID_POTENCIAL i, VL_LIMITE $, VL_DISPONIVEL $, "
    "TP_COBRANCA t1, CD_COBRANCA t10, TP_CORRENTISTA t1, DT_SALDO d, VL_SALDO $, TX_IMAGEM t60, "
    "TX_CONJUGE t60, TX_CARGO t60, TX_ENT_COMPLEMENTO t20, TX_COB_COMPLEMENTO t20, ID_AREA i, "
    "TP_SPC t1, DT_SPC d, DT_COMPRA d, ID_VENDEDOR i, TX_PROFISSAO t60, TX_INDICACAO t60, "
    "ID_PONTOVENDA i, TP_ESTADOCIVIL t1, TX_REFERENCIA t60, ID_CREDOR i, TP_CADASTRO t1, TX_FOTO t60, "
    "ID_USUARIO i, DT_ATUALIZACAO d, TX_TELEFONE_COMERCIAL t20, TX_TELEFONE_CONTATO t20, "
    "TX_TELEFONE_CELULAR t20, TX_TELEFONE_RESIDENCIAL t20, DT_FATURAMENTO d, ID_TRANSPORTADORA i, "
    "VL_SALARIO $, VL_SALARIO_CONJUGE $, TP_RESIDENCIA t1, TX_TEMPO_TRABALHO t10, PR_DESCONTO n, "
    "ID_PRODUTO i, ID_CONTA_DEBITO i, TP_VENDA t1, NR_ENT_NUMERO i, NR_COB_NUMERO i, CD_CONTRATO t20, "
    "DT_CONTRATO d, ID_CONDOMINIO i, TX_AVISO t60, TP_FATURAMENTO t1, TP_BENEFICIAMENTO t1, "
    "ID_CONTA_CREDITO i, TP_DEBITOAUTOMATICO t1, ID_INDICACAO i, ID_ROTA i, ID_FORMA_RECEBIMENTO i, "
    "VL_COMPRAS_ULTIMA $, VL_COMPRAS_TOTAL $, VL_COMPRAS_MEDIO $, ID_CFOP i, ID_FORNECEDOR i, "
    "NR_TOTAL f, NR_CLASSIFICACAO i, NR_MESES_CORTESIA f";

const char *const FORNECEDORES =
    "TX_FANTASIA t60, TX_NOME t60, ID_FORNECEDOR i!, ID_PLANOCONTA i, TP_SITUACAO t1, DT_CADASTRO d, "
    "TP_FORNECEDOR t1, CD_FORNECEDOR t10, ID_PERFIL i, TX_ENDERECO t60, TX_BAIRRO t60, TX_CIDADE t60, "
    "TX_ESTADO t2, TX_CEP t9, TX_TELEFONE t40, TX_FAX t40, TX_EMAIL t60, TX_WEBSITE t60, "
    "TX_CONTATO t60, DT_NASCIMENTO d, DT_FUNDACAO d, TX_CPF t14, TX_CI t60, TX_CNPJ t18, TX_IE t15, "
    "TX_IM t20, TP_EXTRANET t1, TX_LOGIN t20, TX_SENHA t20, TX_LEMBRETE t100, ID_FORMAPAGAMENTO i, "
    "ID_PRAZOPAGAMENTO i, TX_LOCAL_PAGAMENTO t60, TL_OBSERVACOES b, TL_SOCIOS b, ID_CENTROCUSTO i, "
    "TL_DESCRICAO m, ID_SEGMENTO i, ID_ATIVIDADE i, TX_ATIVIDADES t255, TX_PAIS t60, TX_MSN t60, "
    "TX_SKYPE t60, TP_SELECIONADO t1, ID_CONTA_DESPESA i, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const FORNECEDORES_CONTATOS =
    "ID_CONTATO i!, ID_FORNECEDOR i, TX_NOME t60, TX_SETOR t40, TX_COMERCIAL t40, TX_CELULAR t40, "
    "TX_EMAIL t40, DT_NASCIMENTO d, TP_IMPRESSAO t1, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const CONFIGURACAO =
    "ID_CONFIGURACAO i!, CD_CONTA_ATIVO t20, CD_CONTA_PASSIVO t20, CD_CONTA_RECEITAS t20, "
    "CD_CONTA_DESPESAS t20, CD_CONTA_CONTASCAIXA t20, CD_CONTA_CONTASBANCARIAS t20, "
    "CD_CONTA_CLIENTES t20, CD_CONTA_FORNECEDORES t20, CD_CONTA_FUNCIONARIOS t18, "
    "CD_CONTA_PAGAMENTOS t20, PR_MULTA n, PR_JUROS n, PR_DESCONTO_DIA n, PR_DESCONTO_FIXO n, "
    "TP_MENSAGEM_DESCONTO t1, ID_FORMAPAGAMENTO_CHEQUE i, ID_FORMARECEBIMENTO_CAIXA i, "
    "ID_FORMAPAGAMENTO_CAIXA i, ID_FORMAPAGAMENTO_INTERNET i, ID_FORMARECEBIMENTO_CONCILIACAO i, "
    "ID_FORMAPAGAMENTO_CONCILIACAO i, ID_DESPESAS_CONCILIACAO i, ID_RECEITAS_CONCILIACAO i, "
    "ID_USUARIO i, DT_ATUALIZACAO d, NR_DIGITO_VERIFICADOR f";

const char *const PLANOCONTAS =
    "TX_TITULO t60, ID_PLANOCONTA i!, CD_PLANOCONTA t20, CD_CLASSIFICACAO t20, TP_CONTA t1, "
    "TP_ORIGEM t1, TP_GRUPO t1, TP_ACESSO t1, TP_CONTACORRENTE t1, TP_CONTABILIZAR t1, "
    "TP_EXPORTACAO t1, TP_SITUACAO t1, TP_CUSTO t1, TP_APROPRIACAO t1, TP_CAMPO t1, ID_CONTA_RATEIO i, "
    "ID_CONTA_CALCULO i, PR_CALCULO n, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const CENTROSCUSTO =
    "TX_TITULO t60, TX_NOME t60, ID_CENTROCUSTO i!, ID_PARENT i, CD_CENTROCUSTO t20, "
    "CD_CLASSIFICACAO t20, TP_CONTABILIZAR t1, TP_ACESSO t1, TX_ENDERECO t60, TX_BAIRRO t60, "
    "TX_CIDADE t40, TX_ESTADO t2, TX_CEP t9, TX_TELEFONE t40, TX_CNPJ t18, TX_IE t15, "
    "DT_ENCERRAMENTO d, DT_ABERTURA d, DT_EXPORTACAO d, DT_IMPORTACAO d, TP_PADRAO t1, TP_SITUACAO t1, "
    "TP_CUSTO t1, TP_APROPRIACAO t1, ID_CONTA_RATEIO i, ID_CONTA_DESPESA i, TP_CENTROCUSTO t1, "
    "TX_IM t20, TP_CONTA t18, ID_USUARIO i, DT_ATUALIZACAO d, NR_NUMERO i, TX_COMPLEMENTO t40, "
    "TX_EMAIL t40, CD_MUNICIPIO t20, PR_ENCARGOS n, VL_TOTAL $, PR_COMPRAS n, PR_AVISO n";

const char *const FORMASPAGAMENTO =
    "ID_FORMAPAGAMENTO i!, TX_DESCRICAO t40, PR_ADMINISTRACAO n, TP_PADRAO t1, TP_SITUACAO t1, "
    "ID_USUARIO i, DT_ATUALIZACAO d";

const char *const FORMASRECEBIMENTO =
    "TX_DESCRICAO t40, ID_FORMARECEBIMENTO i!, CD_FORMARECEBIMENTO t5, ID_PRAZORECEBIMENTO i, "
    "ID_CONTA_RECEITA i, PR_ADMINISTRACAO n, ID_CONTA_DESPESA i, ID_CONTA_CREDITO i, "
    "ID_CONTA_CORRENTE i, TP_PADRAO t1, TP_SITUACAO t1, PR_DESCONTO n, VL_MINIMO $, VL_MAXIMO $, "
    "TP_IMPRESSAO t1, TP_CLIENTE t1, TP_CAMBIO t1, TP_LIMITE t1, TP_MULTA t1, TP_JUROS t1, "
    "ID_USUARIO i, DT_ATUALIZACAO d";

const char *const PRAZOSPAGAMENTO =
    "ID_PRAZOPAGAMENTO i!, TX_DESCRICAO t40, TP_PRAZO t1, NR_DIA i, NR_PARCELAS i, NR_PRAZO_1 i, "
    "NR_PRAZO_2 i, NR_PRAZO_3 i, NR_PRAZO_4 i, NR_PRAZO_5 i, NR_PRAZO_6 i, NR_PRAZO_7 i, NR_PRAZO_8 i, "
    "NR_PRAZO_9 i, NR_PRAZO_10 i, NR_PRAZO_11 i, NR_PRAZO_12 i, TP_PADRAO t1, TP_SITUACAO t1, "
    "ID_USUARIO i, DT_ATUALIZACAO d";

const char *const PRAZOSRECEBIMENTO =
    "TX_DESCRICAO t40, ID_PRAZORECEBIMENTO i!, TP_PRAZO t1, NR_DIA i, NR_PARCELAS i, NR_PRAZO_1 i, "
    "NR_PRAZO_2 i, NR_PRAZO_3 i, NR_PRAZO_4 i, NR_PRAZO_5 i, NR_PRAZO_6 i, NR_PRAZO_7 i, NR_PRAZO_8 i, "
    "NR_PRAZO_9 i, NR_PRAZO_10 i, NR_PRAZO_11 i, NR_PRAZO_12 i, TP_VENCIMENTO t1, TP_PADRAO t1, "
    "TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const TIPOSDOCUMENTOS =
    "TX_DESCRICAO t40, ID_TIPODOCUMENTO i!, CD_DOCUMENTO t10, TP_AUTOMATICO t1, TP_PADRAO t1, "
    "TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const PAGAMENTOS =
    "DT_VENCIMENTO d, VL_DOCUMENTO $, ID_PAGAMENTO i!, TP_PAGAMENTO t1, ID_CHEQUE i, TP_LANCAMENTO t3, "
    "ID_LANCAMENTO i, TX_DESCRICAO t100, TX_REFERENCIA t20, ID_TIPODOCUMENTO i, ID_FORMA_CREDITO i, "
    "ID_FORMA_DEBITO i, ID_TIPOPAGAMENTO i, CD_CREDITO t20, CD_DEBITO t20, NR_PARCELA i, "
    "NR_PARCELAS i, DT_LANCAMENTO d, DT_EMISSAO d, DT_PAGAMENTO d, DT_DEBITO d, VL_PAGAMENTO $, "
    "VL_JUROS $, VL_MULTA $, VL_DESCONTO $, PR_BOLETO_MULTA n, PR_BOLETO_JUROS n, "
    "PR_BOLETO_DESCONTO_DIA n, PR_BOLETO_DESCONTO_FIXO n, VL_BOLETO_JUROS $, VL_BOLETO_MULTA $, "
    "VL_BOLETO_DESCONTO_DIA $, VL_BOLETO_DESCONTO_FIXO $, VL_BOLETO_TAXA $, NR_PROTESTO f, "
    "ID_CONTA_CREDITO i, ID_CONTA_DESPESA i, ID_CONTA_DEBITO i, ID_CENTROCUSTO i, TP_CONFERIDO t1, "
    "TP_APROVACAO t1, TP_APROVADO t1, TP_LIBERADO t1, TP_CUSTO t1, TP_CONTABILIZAR t1, TP_COBRANCA t1, "
    "TP_NOTAFISCAL t1, TP_PREVISAO t1, TX_LOCAL_PAGAMENTO t60, TL_OBSERVACAO b, TP_SITUACAO t1, "
    "TP_EXPORTADO_ACEITE t1, DT_EXPORTACAO_ACEITE d, TP_EXPORTADO_BAIXA t1, DT_EXPORTACAO_BAIXA d, "
    "ID_RECEBIMENTO i, DT_PREVISAO d, TP_PRIORIDADE t1, ID_PRAZOPAGAMENTO i, VL_CHEQUES $, "
    "VL_COMPLEMENTO $, ID_USUARIO i, DT_ATUALIZACAO d";

const char *const RECEBIMENTOS =
    "ID_CONTA_DEBITO i, CD_CREDITO t20, DT_VENCIMENTO d, DT_RECEBIMENTO d, VL_DOCUMENTO $, "
    "TX_DESCRICAO t100, ID_RECEBIMENTO i!, TP_RECEBIMENTO t18, TP_PREVISAO t1, TP_LANCAMENTO t3, "
    "ID_LANCAMENTO i, ID_TIPODOCUMENTO i, TX_REFERENCIA t20, DT_LANCAMENTO d, DT_EMISSAO d, "
    "ID_FORMA_CREDITO i, ID_FORMA_DEBITO i, ID_TIPORECEBIMENTO i, CD_DEBITO t20, NR_PARCELA i, "
    "NR_PARCELAS i, VL_RECEBIMENTO $, VL_MULTA $, VL_JUROS $, VL_DESCONTO $, PR_BOLETO_MULTA n, "
    "PR_BOLETO_JUROS n, PR_BOLETO_DESCONTO_DIA n, PR_BOLETO_DESCONTO_FIXO n, VL_BOLETO_JUROS $, "
    "VL_BOLETO_MULTA $, VL_BOLETO_DESCONTO_FIXO $, VL_BOLETO_DESCONTO_DIA $, VL_BOLETO_TAXA $, "
    "NR_PROTESTO i, ID_CONVENIO i, ID_CONTA_RECEITA i, ID_CONTA_CREDITO i, ID_CENTROCUSTO i, "
    "TL_MENSAGENS b, TP_CONFERIDO t1, TP_CONTABILIZAR t1, TP_CUSTO t1, TL_OBSERVACAO b, "
    "TP_SITUACAO t1, TP_EXPORTADO_ACEITE t1, TP_EXPORTADO_BAIXA t1, DT_EXPORTACAO_ACEITE d, "
    "DT_EXPORTACAO_BAIXA d, TP_NOTAFISCAL t1, TP_COBRANCA t1, ID_PAGAMENTO i, DT_PREVISAO d, "
    "TP_PRIORIDADE t1, TP_CHEQUE t1, TX_BANCO t10, TX_AGENCIA t10, TX_CONTA t10, TX_EMITENTE t100, "
    "TX_DOCUMENTO t20, TX_CHEQUE t20, TX_CHEQUE_OBSERVACAO t100, ID_ALINEA_1 i, ID_ALINEA_2 i, "
    "DT_DEVOLUCAO d, VL_FORMA_1 $, VL_FORMA_2 $, DT_COMPENSACAO d, VL_FORMA_3 $, VL_COMPLEMENTO $, "
    "CD_RECIBO t10, DT_REMESSA d, DT_RETORNO d, TP_OCORRENCIA t2, CD_REGISTRO t20, "
    "ID_FORMA_CREDITO_1 i, ID_FORMA_CREDITO_2 i, ID_FORMA_CREDITO_3 i, DT_CREDITO d, DT_OCORRENCIA d, "
    "DT_IMPRESSAO_COBRANCA d, DT_IMPRESSAO_NF d, TX_MOTIVO t100, ID_AUTORIZACAO i, DT_NFE_EMISSAO d, "
    "CD_NFE_NUMERO t10, CD_NFE_PROTOCOLO t20, ID_USUARIO i, DT_ATUALIZACAO d, ID_PRAZORECEBIMENTO i, "
    "TL_INSTRUCOES m";

const char *const FORNECEDORES_PAGAMENTOS =
    "ID_PAGAMENTO ID_CHEQUE TP_LANCAMENTO ID_LANCAMENTO ID_TIPODOCUMENTO TX_DESCRICAO TX_REFERENCIA "
    "DT_VENCIMENTO VL_DOCUMENTO CD_CREDITO CD_DEBITO NR_PARCELA NR_PARCELAS DT_EMISSAO DT_PAGAMENTO "
    "VL_PAGAMENTO VL_JUROS VL_MULTA VL_DESCONTO VL_BOLETO_JUROS VL_BOLETO_MULTA VL_BOLETO_DESCONTO_DIA "
    "VL_BOLETO_DESCONTO_FIXO NR_PROTESTO ID_FORMA_DEBITO ID_FORMA_CREDITO ID_CONTA_CREDITO ID_CONTA_DESPESA "
    "ID_CONTA_DEBITO ID_CENTROCUSTO TP_LIBERADO TP_APROVADO TP_CONTABILIZAR TP_CUSTO TX_LOCAL_PAGAMENTO "
    "TL_OBSERVACAO ID_USUARIO DT_ATUALIZACAO";

// Tables of the suite's finance module that this program never reads: their key and the
// columns the record rules write or read.
const char *const CLIENTES_CONTATOS = "ID_CONTATO i!, ID_CLIENTE i, TP_PRINCIPAL t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CLIENTES_REFERENCIAS = "ID_REFERENCIA i!, ID_CLIENTE i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CLIENTES_CHEQUES = "ID_CHEQUE i!, ID_CLIENTE i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CLIENTES_SPC = "ID_SPC i!, ID_CLIENTE i, TP_SPC t1, DT_SPC d, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CLIENTES_RELACOES =
    "ID_ITEM i!, ID_CLIENTE i, ID_RELACAO i, ID_USUARIO i, DT_ATUALIZACAO d, TX_NOME t60, TX_FANTASIA t60, CD_CLIENTE t10";
const char *const FORNECEDORES_REFERENCIAS = "ID_REFERENCIA i!, ID_FORNECEDOR i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const FORNECEDORES_PRODUTOS =
    "TX_DESCRICAO t100, ID_PRODUTO i!, ID_FORNECEDOR i!, CD_PRODUTO_FORNECEDOR t20, DT_COMPRA d, VL_COMPRA $, "
    "ID_USUARIO i, DT_ATUALIZACAO d";
const char *const FORMASRECEBIMENTO_ITENS = "ID_ITEM i!, ID_FORMARECEBIMENTO i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const TIPOSPAGAMENTO = "ID_TIPOPAGAMENTO i!, TX_DESCRICAO t40, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const TIPOSRECEBIMENTO = "ID_TIPORECEBIMENTO i!, TX_DESCRICAO t40, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const MENSAGENS = "ID_MENSAGEM i!, TX_MENSAGEM t255, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const ALINEAS = "CD_ALINEA t10, TX_DESCRICAO t60, ID_ALINEA i!, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const INDICES = "ID_INDICE i!, TX_DESCRICAO t60, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const INDICES_PERCENTUAIS = "ID_PERCENTUAL i!, ID_INDICE i, DT_REFERENCIA d, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const FINANCIAMENTOS = "ID_FINANCIAMENTO i!, TX_DESCRICAO t60, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CARTEIRAS = "ID_CARTEIRA i!, CD_CARTEIRA t10";
const char *const CUSTOS_PAGAMENTO = "ID_CUSTO i!, ID_PAGAMENTO i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CUSTOS_RECEBIMENTO = "ID_CUSTO i!, ID_RECEBIMENTO i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CONTRATOS_CLIENTES =
    "ID_CONTRATO i!, TX_DESCRICAO t100, DT_INICIO d, ID_CONTA_RECEITA i, ID_CENTROCUSTO i, ID_FORMARECEBIMENTO i, "
    "ID_TIPODOCUMENTO i, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CONTRATOS_FORNECEDORES = "ID_CONTRATO i!, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CONTASBANCARIAS =
    "ID_CONTABANCARIA i!, TX_DESCRICAO t60, TX_BANCO t60, ID_PLANOCONTA i, TP_SITUACAO t1, TP_DOCUMENTO t1, "
    "CD_DOCUMENTO t10, TP_IMPRESSAO_CHEQUES t1, TP_CHEQUE t1, CD_CHEQUE t10, VL_SALDO_BANCARIO $, DT_SALDO d, "
    "ID_USUARIO i, DT_ATUALIZACAO d";
const char *const BANCARIO =
    "ID_MOVIMENTO i!, ID_CONTABANCARIA i, DT_MOVIMENTO d, VL_SALDO_ATUAL $, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const CHEQUES =
    "ID_CHEQUE i!, ID_CONTABANCARIA i, CD_CHEQUE t10, DT_EMISSAO d, DT_VENCIMENTO d, DT_COMPENSACAO d, VL_CHEQUE $, "
    "TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const REMESSAS =
    "ID_REMESSA i!, ID_CONTABANCARIA i, TX_ARQUIVO t255, VL_TOTAL n, ID_USUARIO i, DT_CRIACAO d";
const char *const CONTASCAIXA =
    "ID_CONTACAIXA i!, TX_DESCRICAO t60, ID_PLANOCONTA i, TP_SITUACAO t1, VL_SALDO $, DT_SALDO d, ID_USUARIO i, "
    "DT_ATUALIZACAO d";
const char *const CAIXA =
    "ID_MOVIMENTO i!, ID_CONTACAIXA i, DT_MOVIMENTO d, VL_SALDO_ATUAL $, TP_SITUACAO t1, ID_USUARIO i, DT_ATUALIZACAO d";
const char *const TRANSFERENCIAS =
    "ID_TRANSFERENCIA i!, DT_TRANSFERENCIA d, TX_DESCRICAO t100, ID_CONTA_CREDITO i, ID_CONTA_DEBITO i, "
    "ID_FORMAPAGAMENTO i, VL_TRANSFERENCIA $, ID_CHEQUE i, ID_USUARIO i, DT_ATUALIZACAO d";

QList<Column> colunas(const char *spec)
{
    QList<Column> list;
    const QStringList items = QString::fromLatin1(spec).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QStringList parts = item.simplified().split(QLatin1Char(' '));
        Q_ASSERT(parts.size() == 2);
        QString type = parts.at(1);
        Column c{parts.at(0)};
        if (type.endsWith(QLatin1Char('!'))) {
            c.required = true;
            type.chop(1);
        }
        switch (type.at(0).toLatin1()) {
        case 't': c.type = FieldType::String; c.size = type.mid(1).toInt(); break;
        case 'i': c.type = FieldType::Integer; break;
        case 'f': c.type = FieldType::Float; break;
        case '$': c.type = FieldType::Money; break;
        case 'n': c.type = FieldType::Money; break;
        case 'd': c.type = FieldType::DateTime; break;
        case 'm': c.type = FieldType::Memo; break;
        case 'b': c.type = FieldType::Blob; break;
        default: Q_ASSERT_X(false, "colunas", qPrintable(item));
        }
        list << c;
    }
    return list;
}

// These columns of a table's list, in this order; blanks between the names.
QList<Column> apenas(const char *spec, const char *names)
{
    const QList<Column> all = colunas(spec);
    QList<Column> list;
    for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const Column &c) { return c.name == name; });
        Q_ASSERT_X(it != all.cend(), "apenas", qPrintable(name));
        list << *it;
    }
    return list;
}

QList<Column> exceto(QList<Column> list, const QString &name)
{
    list.removeIf([&](const Column &c) { return c.name == name; });
    return list;
}

void formato(QList<Column> &list, const QString &name, const QString &format)
{
    for (Column &c : list)
        if (c.name == name)
            c.displayFormat = format;
}

// Each order both ways.
QStringList ordens(const QStringList &columns)
{
    QStringList items;
    for (const QString &c : columns)
        items << c << c + QStringLiteral(" DESC");
    return items;
}

Lookup pesquisa(const char *name, int size, const char *dataset, const char *key, const char *lookupKey, const char *result)
{
    return {QString::fromLatin1(name), FieldType::String, size, QString::fromLatin1(dataset), QString::fromLatin1(key),
            QString::fromLatin1(lookupKey), QString::fromLatin1(result)};
}

} // namespace

TdtmBresmoltra::TdtmBresmoltra(QObject *parent)
    : data::DataModule(QStringLiteral("dtmBresmoltra"), dtmSistema->IBODatabase, parent)
{
    dtmBresmoltra = this;
    Extenso.setMoeda(QStringLiteral("real"));
    Extenso.setPluralMoeda(QStringLiteral("reais"));
    Extenso.setFracao(QStringLiteral("centavo"));
    Extenso.setPluralFracao(QStringLiteral("centavos"));
    declareDatasets();
    bindRecordRules();
    DataModuleCreate();
}

TdtmBresmoltra::~TdtmBresmoltra()
{
    if (dtmBresmoltra == this)
        dtmBresmoltra = nullptr;
}

void TdtmBresmoltra::declareDatasets()
{
    auto q = [this](const Declaration &d) { return declare(d); };
    auto s = [this](const char *name) { return dataSource(QString::fromLatin1(name)); };
    const Calculated extenso{QStringLiteral("TX_EXTENSO"), FieldType::String, 150};

    // ---- configuration, clients and suppliers
    QList<Column> configuracao = colunas(CONFIGURACAO);
    formato(configuracao, QStringLiteral("PR_MULTA"), QStringLiteral("0.0%"));
    formato(configuracao, QStringLiteral("PR_JUROS"), QStringLiteral("0.0000%"));
    formato(configuracao, QStringLiteral("PR_DESCONTO_DIA"), QStringLiteral("0.000%"));
    formato(configuracao, QStringLiteral("PR_DESCONTO_FIXO"), QStringLiteral("0.0%"));
    tblConfiguracao = q({.name = QStringLiteral("tblConfiguracao"),
                         .sql = QStringLiteral("SELECT * FROM  BRM_CONFIGURACAO"),
                         .columns = configuracao});
    tblClientes = q({.name = QStringLiteral("tblClientes"),
                     .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES ORDER BY TX_NOME"),
                     .columns = colunas(CLIENTES),
                     .lookups = {pesquisa("TX_SEGMENTO", 100, "dtmYorvesta.tblSegmentos", "ID_SEGMENTO", "ID_SEGMENTO", "TX_DESCRICAO"),
                                 pesquisa("TX_ATIVIDADE", 100, "dtmYorvesta.tblAtividades", "ID_ATIVIDADE", "ID_ATIVIDADE", "TX_DESCRICAO")},
                     .calculated = {{QStringLiteral("TX_NOME_COMPLETO"), FieldType::String, 60},
                                    {QStringLiteral("TX_INSCRICAO"), FieldType::String, 20},
                                    {QStringLiteral("TX_ENDERECO_COMPLETO"), FieldType::String, 100},
                                    {QStringLiteral("TX_ESTADOCIVIL"), FieldType::String, 20}},
                     .orderingItems = ordens({QStringLiteral("TX_NOME"), QStringLiteral("TX_FANTASIA"), QStringLiteral("CD_CLIENTE"),
                                              QStringLiteral("TX_PAI_NOME"), QStringLiteral("TX_MAE_NOME"), QStringLiteral("TX_RESP_NOME")})});
    tblClientesRecebimentos = q({.name = QStringLiteral("tblClientesRecebimentos"),
                                 .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND TP_RECEBIMENTO='R'"),
                                 .master = QStringLiteral("dtsClientes"),
                                 .columns = colunas(RECEBIMENTOS),
                                 .calculated = {{QStringLiteral("NR_DIAS_ATRASO"), FieldType::Integer},
                                                {QStringLiteral("VL_CALCULO_MULTA"), FieldType::Money},
                                                {QStringLiteral("VL_CALCULO_JUROS"), FieldType::Money},
                                                {QStringLiteral("VL_CALCULO_DEBITO"), FieldType::Money}}});
    tblClientesContatos = q({.name = QStringLiteral("tblClientesContatos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_CONTATOS WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY TP_PRINCIPAL DESC"),
                             .master = QStringLiteral("dtsClientes"), .columns = colunas(CLIENTES_CONTATOS)});
    tblClientesComerciais = q({.name = QStringLiteral("tblClientesComerciais"),
                               .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE"),
                               .master = QStringLiteral("dtsClientes"), .columns = colunas(CLIENTES_REFERENCIAS)});
    tblClientesBancos = q({.name = QStringLiteral("tblClientesBancos"),
                           .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE"),
                           .master = QStringLiteral("dtsClientes"), .columns = colunas(CLIENTES_REFERENCIAS)});
    tblClientesCheques = q({.name = QStringLiteral("tblClientesCheques"),
                            .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_CHEQUES WHERE ID_CLIENTE = :ID_CLIENTE"),
                            .master = QStringLiteral("dtsClientes"), .columns = colunas(CLIENTES_CHEQUES)});
    tblClientesSpc = q({.name = QStringLiteral("tblClientesSpc"),
                        .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES_SPC WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_SPC"),
                        .master = QStringLiteral("dtsClientes"), .columns = colunas(CLIENTES_SPC)});
    tblClientesRelacoes = q({.name = QStringLiteral("tblClientesRelacoes"),
                             .sql = QStringLiteral("SELECT BRM_CLIENTES_RELACOES.*, BRM_CLIENTES.TX_NOME, BRM_CLIENTES.TX_FANTASIA, "
                                                   "BRM_CLIENTES.CD_CLIENTE FROM BRM_CLIENTES_RELACOES, BRM_CLIENTES "
                                                   "WHERE BRM_CLIENTES_RELACOES.ID_RELACAO = BRM_CLIENTES.ID_CLIENTE "
                                                   "AND BRM_CLIENTES_RELACOES.ID_CLIENTE = :ID_CLIENTE ORDER BY BRM_CLIENTES.TX_NOME"),
                             .key = QStringLiteral("ID_ITEM"),
                             .master = QStringLiteral("dtsClientes"),
                             .updateTable = QStringLiteral("BRM_CLIENTES_RELACOES"),
                             .columns = colunas(CLIENTES_RELACOES)});
    tblFornecedores = q({.name = QStringLiteral("tblFornecedores"),
                         .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES"),
                         .columns = colunas(FORNECEDORES),
                         .orderingItems = ordens({QStringLiteral("TX_NOME"), QStringLiteral("TX_FANTASIA"), QStringLiteral("CD_FORNECEDOR")})});
    tblFornecedores->setOrderingItemNo(1);
    tblFornecedoresContatos = q({.name = QStringLiteral("tblFornecedoresContatos"),
                                 .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_CONTATOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR ORDER BY TP_PRINCIPAL DESC"),
                                 .master = QStringLiteral("dtsFornecedores"), .columns = colunas(FORNECEDORES_CONTATOS)});
    tblFornecedoresPagamentos = q({.name = QStringLiteral("tblFornecedoresPagamentos"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA"),
                                   .master = QStringLiteral("dtsFornecedores"),
                                   .columns = apenas(PAGAMENTOS, FORNECEDORES_PAGAMENTOS)});
    tblFornecedoresComerciais = q({.name = QStringLiteral("tblFornecedoresComerciais"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_COMERCIAIS WHERE ID_FORNECEDOR = :ID_FORNECEDOR"),
                                   .master = QStringLiteral("dtsFornecedores"), .columns = colunas(FORNECEDORES_REFERENCIAS)});
    tblFornecedoresBancos = q({.name = QStringLiteral("tblFornecedoresBancos"),
                               .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES_BANCOS WHERE ID_FORNECEDOR = :ID_FORNECEDOR"),
                               .master = QStringLiteral("dtsFornecedores"), .columns = colunas(FORNECEDORES_REFERENCIAS)});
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
                                 .columns = colunas(FORNECEDORES_PRODUTOS)});

    // ---- chart of accounts and cost centres
    const QStringList ordensPlano = ordens({QStringLiteral("CD_CLASSIFICACAO"), QStringLiteral("TX_TITULO")});
    tblPlanoContas = q({.name = QStringLiteral("tblPlanoContas"),
                        .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                        .columns = colunas(PLANOCONTAS), .orderingItems = ordensPlano});
    const char *const conta = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA";
    const char *const contaCorrente = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA CD_CLASSIFICACAO";
    const char *const contaResultado = "TX_TITULO ID_PLANOCONTA CD_PLANOCONTA CD_CLASSIFICACAO TP_CONTABILIZAR TP_CUSTO";
    const Calculated tituloReceita{QStringLiteral("TX_TITULO_RECEITA"), FieldType::String, 60};
    const Calculated tituloDespesa{QStringLiteral("TX_TITULO_DESPESA"), FieldType::String, 60};
    tblContasDebito = q({.name = QStringLiteral("tblContasDebito"),
                         .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'A' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                         .columns = apenas(PLANOCONTAS, conta), .orderingItems = ordensPlano});
    tblContasCredito = q({.name = QStringLiteral("tblContasCredito"),
                          .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_GRUPO = 'P' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                          .columns = apenas(PLANOCONTAS, conta), .orderingItems = ordensPlano});
    tblContasReceitas = q({.name = QStringLiteral("tblContasReceitas"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A'  AND TP_GRUPO = 'R' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloReceita}, .orderingItems = ordensPlano});
    tblContasDespesas = q({.name = QStringLiteral("tblContasDespesas"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A'  AND TP_GRUPO = 'D' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloDespesa}, .orderingItems = ordensPlano});
    tblContasCorrente = q({.name = QStringLiteral("tblContasCorrente"),
                           .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'A' AND TP_CONTACORRENTE = 'S' AND TP_SITUACAO = 'A' ORDER BY TX_TITULO"),
                           .columns = apenas(PLANOCONTAS, contaCorrente), .orderingItems = ordensPlano});
    tblReceitasSinteticas = q({.name = QStringLiteral("tblReceitasSinteticas"),
                               .sql = QStringLiteral("SELECT * FROM BRM_PLANOCONTAS WHERE TP_CONTA = 'S'  AND TP_GRUPO = 'R' ORDER BY TX_TITULO"),
                               .columns = apenas(PLANOCONTAS, contaResultado), .calculated = {tituloReceita}, .orderingItems = ordensPlano});
    tblCentrosCusto = q({.name = QStringLiteral("tblCentrosCusto"),
                         .sql = QStringLiteral("SELECT * FROM BRM_CENTROSCUSTO WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                         .columns = colunas(CENTROSCUSTO),
                         .orderingItems = ordens({QStringLiteral("TX_TITULO"), QStringLiteral("CD_CLASSIFICACAO")})});
    tblCentrosCustoPai = q({.name = QStringLiteral("tblCentrosCustoPai"),
                            .sql = QStringLiteral("SELECT ID_CENTROCUSTO, TX_TITULO FROM BRM_CENTROSCUSTO WHERE ID_CENTROCUSTO <> :ID_CENTROCUSTO ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
                            .master = QStringLiteral("dtsCentrosCusto"),
                            .readOnly = true,
                            .columns = colunas("TX_TITULO t60, ID_CENTROCUSTO i")});

    // ---- forms, terms, document types and the small registers
    tblFormasPagamento = q({.name = QStringLiteral("tblFormasPagamento"),
                            .sql = QStringLiteral("SELECT *  FROM BRM_FORMASPAGAMENTO ORDER BY TX_DESCRICAO"),
                            .columns = colunas(FORMASPAGAMENTO)});
    tblFormasRecebimento = q({.name = QStringLiteral("tblFormasRecebimento"),
                              .sql = QStringLiteral("SELECT *  FROM BRM_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO"),
                              .columns = colunas(FORMASRECEBIMENTO)});
    tblFormasRecebimentoPrazos = q({.name = QStringLiteral("tblFormasRecebimentoPrazos"),
                                    .sql = QStringLiteral("SELECT * FROM BRM_FORMASRECEBIMENTO_PRAZOS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"),
                                    .master = QStringLiteral("dtsFormasRecebimento"), .columns = colunas(FORMASRECEBIMENTO_ITENS)});
    tblFormasRecebimentoTaxas = q({.name = QStringLiteral("tblFormasRecebimentoTaxas"),
                                   .sql = QStringLiteral("SELECT * FROM BRM_FORMASRECEBIMENTO_TAXAS WHERE ID_FORMARECEBIMENTO = :ID_FORMARECEBIMENTO"),
                                   .master = QStringLiteral("dtsFormasRecebimento"),
                                   .source = QStringLiteral("dtsFormasRecebimentosTaxas"),
                                   .columns = colunas(FORMASRECEBIMENTO_ITENS)});
    const QList<Column> prazosPagamento = colunas(PRAZOSPAGAMENTO);
    const char *const prazoFixoPagamento = "ID_PRAZOPAGAMENTO TX_DESCRICAO TP_PRAZO NR_DIA TP_PADRAO TP_SITUACAO ID_USUARIO DT_ATUALIZACAO";
    tblPrazosPagamento = q({.name = QStringLiteral("tblPrazosPagamento"),
                            .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' OR TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                            .columns = prazosPagamento});
    tblPrazosPagamentoParc = q({.name = QStringLiteral("tblPrazosPagamentoParc"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'P' ORDER BY TX_DESCRICAO"),
                                .columns = exceto(prazosPagamento, QStringLiteral("NR_DIA"))});
    tblPrazosPagamentoFixo = q({.name = QStringLiteral("tblPrazosPagamentoFixo"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PRAZOSPAGAMENTO WHERE TP_PRAZO = 'F' ORDER BY TX_DESCRICAO"),
                                .columns = apenas(PRAZOSPAGAMENTO, prazoFixoPagamento)});
    const QList<Column> prazosRecebimento = colunas(PRAZOSRECEBIMENTO);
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
    tblTiposDocumentos = q({.name = QStringLiteral("tblTiposDocumentos"),
                            .sql = QStringLiteral("SELECT * FROM BRM_TIPOSDOCUMENTOS ORDER BY TX_DESCRICAO"),
                            .columns = colunas(TIPOSDOCUMENTOS)});
    tblTiposPagamento = q({.name = QStringLiteral("tblTiposPagamento"),
                           .sql = QStringLiteral("SELECT *  FROM BRM_TIPOSPAGAMENTO ORDER BY TX_DESCRICAO"),
                           .columns = colunas(TIPOSPAGAMENTO)});
    tblTiposRecebimento = q({.name = QStringLiteral("tblTiposRecebimento"),
                             .sql = QStringLiteral("SELECT *  FROM BRM_TIPOSRECEBIMENTO ORDER BY TX_DESCRICAO"),
                             .columns = colunas(TIPOSRECEBIMENTO)});
    tblMensagens = q({.name = QStringLiteral("tblMensagens"),
                      .sql = QStringLiteral("SELECT * FROM BRM_MENSAGENS ORDER BY TX_MENSAGEM"), .columns = colunas(MENSAGENS)});
    tblAlineas = q({.name = QStringLiteral("tblAlineas"),
                    .sql = QStringLiteral("SELECT *  FROM BRM_ALINEAS ORDER BY CD_ALINEA"), .columns = colunas(ALINEAS)});
    tblIndices = q({.name = QStringLiteral("tblIndices"),
                    .sql = QStringLiteral("SELECT * FROM BRM_INDICES ORDER BY TX_DESCRICAO"), .columns = colunas(INDICES)});
    tblIndicesPercentuais = q({.name = QStringLiteral("tblIndicesPercentuais"),
                               .sql = QStringLiteral("SELECT * FROM BRM_INDICES_PERCENTUAIS WHERE ID_INDICE = :ID_INDICE ORDER BY DT_REFERENCIA"),
                               .master = QStringLiteral("dtsIndices"), .columns = colunas(INDICES_PERCENTUAIS)});
    tblFinanciamentos = q({.name = QStringLiteral("tblFinanciamentos"),
                           .sql = QStringLiteral("SELECT * FROM BRM_FINANCIAMENTOS ORDER BY TX_DESCRICAO"),
                           .columns = colunas(FINANCIAMENTOS)});
    tblCarteiras = q({.name = QStringLiteral("tblCarteiras"),
                      .sql = QStringLiteral("SELECT * FROM BRM_CARTEIRAS ORDER BY CD_CARTEIRA"),
                      .source = QStringLiteral("-"), .columns = colunas(CARTEIRAS)});
    // No declared fields: every column of the result.
    tblPatrimonio = q({.name = QStringLiteral("tblPatrimonio"),
                       .sql = QStringLiteral("SELECT * FROM BRM_PATRIMONIO ORDER BY TX_DESCRICAO")});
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
    tblPagamentos = q({.name = QStringLiteral("tblPagamentos"),
                       .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' ORDER BY DT_VENCIMENTO"),
                       .columns = colunas(PAGAMENTOS), .lookups = pesquisasPagamento, .calculated = {extenso}});
    tblPagamentosCustos = q({.name = QStringLiteral("tblPagamentosCustos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS_CUSTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO"),
                             .master = QStringLiteral("dtsPagamentos"), .columns = colunas(CUSTOS_PAGAMENTO)});
    tblPagamentosCheques = q({.name = QStringLiteral("tblPagamentosCheques"),
                              .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE ID_PAGAMENTO = :ID_PAGAMENTO"),
                              .master = QStringLiteral("dtsPagamentos"), .columns = colunas(RECEBIMENTOS)});
    tblRecebimentos = q({.name = QStringLiteral("tblRecebimentos"),
                         .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
                         .columns = colunas(RECEBIMENTOS),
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
    tblRecebimentosCustos = q({.name = QStringLiteral("tblRecebimentosCustos"),
                               .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS_CUSTOS WHERE ID_RECEBIMENTO = :ID_RECEBIMENTO"),
                               .master = QStringLiteral("dtsRecebimentos"), .columns = colunas(CUSTOS_RECEBIMENTO)});
    tblContratosClientes = q({.name = QStringLiteral("tblContratosClientes"),
                              .sql = QStringLiteral("SELECT * FROM BRM_CONTRATOS_CLIENTES"), .columns = colunas(CONTRATOS_CLIENTES)});
    tblContratosRecebimentos = q({.name = QStringLiteral("tblContratosRecebimentos"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO "
                                                        "AND TP_LANCAMENTO = 'CNC' ORDER BY DT_VENCIMENTO"),
                                  .master = QStringLiteral("dtsContratosClientes"), .columns = colunas(RECEBIMENTOS)});
    tblContratosFornecedores = q({.name = QStringLiteral("tblContratosFornecedores"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_CONTRATOS_FORNECEDORES"), .columns = colunas(CONTRATOS_FORNECEDORES)});
    tblContratosPagamentos = q({.name = QStringLiteral("tblContratosPagamentos"),
                                .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' AND ID_LANCAMENTO = :ID_CONTRATO "
                                                      "AND TP_LANCAMENTO = 'CNF' ORDER BY DT_VENCIMENTO"),
                                .master = QStringLiteral("dtsContratosFornecedores"), .columns = colunas(PAGAMENTOS)});

    // ---- bank and cash accounts, their days, cheques and transfers
    const Calculated planoConta{QStringLiteral("ID_PLANOCONTA"), FieldType::Integer};
    tblContasBancarias = q({.name = QStringLiteral("tblContasBancarias"),
                            .sql = QStringLiteral("SELECT * FROM BRM_CONTASBANCARIAS ORDER BY TX_DESCRICAO"),
                            .columns = colunas(CONTASBANCARIAS),
                            .orderingItems = ordens({QStringLiteral("TX_DESCRICAO"), QStringLiteral("TX_BANCO")})});
    tblBancario = q({.name = QStringLiteral("tblBancario"),
                     .sql = QStringLiteral("SELECT * FROM BRM_BANCARIO WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY DT_MOVIMENTO"),
                     .master = QStringLiteral("dtsContasBancarias"), .columns = colunas(BANCARIO), .calculated = {planoConta}});
    const char *const pagamentosDoDia =
        "ID_PAGAMENTO DT_PAGAMENTO DT_DEBITO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPOPAGAMENTO ID_CONTA_DESPESA TX_DESCRICAO VL_PAGAMENTO ID_CHEQUE";
    const char *const recebimentosDoDia =
        "ID_RECEBIMENTO DT_RECEBIMENTO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPORECEBIMENTO TX_DESCRICAO VL_RECEBIMENTO";
    const char *const transferenciasDoDia =
        "ID_TRANSFERENCIA DT_TRANSFERENCIA TX_DESCRICAO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_FORMAPAGAMENTO VL_TRANSFERENCIA";
    tblBancarioPagamentos = q({.name = QStringLiteral("tblBancarioPagamentos"),
                               .sql = QStringLiteral("SELECT ID_PAGAMENTO, DT_PAGAMENTO, DT_DEBITO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                     "ID_TIPOPAGAMENTO, ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO, ID_CHEQUE FROM BRM_PAGAMENTOS "
                                                     "WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND DT_DEBITO = :DT_MOVIMENTO"),
                               .master = QStringLiteral("dtsBancario"), .columns = apenas(PAGAMENTOS, pagamentosDoDia)});
    tblBancarioRecebimentos = q({.name = QStringLiteral("tblBancarioRecebimentos"),
                                 .sql = QStringLiteral("SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                       "ID_TIPORECEBIMENTO, TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS "
                                                       "WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND DT_CREDITO = :DT_MOVIMENTO"),
                                 .master = QStringLiteral("dtsBancario"), .columns = apenas(RECEBIMENTOS, recebimentosDoDia)});
    tblBancarioTransferencias = q({.name = QStringLiteral("tblBancarioTransferencias"),
                                   .sql = QStringLiteral("SELECT ID_TRANSFERENCIA, DT_TRANSFERENCIA, TX_DESCRICAO, ID_CONTA_CREDITO, "
                                                         "ID_CONTA_DEBITO, ID_FORMAPAGAMENTO, VL_TRANSFERENCIA FROM BRM_TRANSFERENCIAS "
                                                         "WHERE (ID_CONTA_DEBITO = :ID_PLANOCONTA OR ID_CONTA_CREDITO = :ID_PLANOCONTA) "
                                                         "AND DT_TRANSFERENCIA = :DT_MOVIMENTO"),
                                   .master = QStringLiteral("dtsBancario"), .columns = apenas(TRANSFERENCIAS, transferenciasDoDia)});
    tblBancarioEmitidos = q({.name = QStringLiteral("tblBancarioEmitidos"),
                             .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA "
                                                   "AND DT_EMISSAO = :DT_MOVIMENTO ORDER BY CD_CHEQUE"),
                             .master = QStringLiteral("dtsBancario"), .columns = colunas(CHEQUES)});
    tblBancarioCompensados = q({.name = QStringLiteral("tblBancarioCompensados"),
                                .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA "
                                                      "AND DT_COMPENSACAO = :DT_MOVIMENTO ORDER BY CD_CHEQUE"),
                                .master = QStringLiteral("dtsBancario"), .columns = colunas(CHEQUES)});
    tblCheques = q({.name = QStringLiteral("tblCheques"),
                    .sql = QStringLiteral("SELECT * FROM BRM_CHEQUES WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA ORDER BY CD_CHEQUE"),
                    .master = QStringLiteral("dtsContasBancarias"), .columns = colunas(CHEQUES),
                    .calculated = {extenso, {QStringLiteral("TX_CONTABANCARIA"), FieldType::String, 60}}});
    tblChequesPagamentos = q({.name = QStringLiteral("tblChequesPagamentos"),
                              .sql = QStringLiteral("SELECT * FROM BRM_PAGAMENTOS WHERE ID_CHEQUE = :ID_CHEQUE"),
                              .master = QStringLiteral("dtsCheques"), .columns = colunas(PAGAMENTOS)});
    tblChequesTransferencias = q({.name = QStringLiteral("tblChequesTransferencias"),
                                  .sql = QStringLiteral("SELECT * FROM BRM_TRANSFERENCIAS WHERE ID_CHEQUE = :ID_CHEQUE"),
                                  .master = QStringLiteral("dtsCheques"), .columns = colunas(TRANSFERENCIAS)});
    // A table by its master's columns.
    tblRemessas = q({.name = QStringLiteral("tblRemessas"),
                     .sql = QStringLiteral("SELECT * FROM BRM_REMESSAS WHERE ID_CONTABANCARIA = :ID_CONTABANCARIA"),
                     .master = QStringLiteral("dtsContasBancarias"), .columns = colunas(REMESSAS)});
    tblContasCaixa = q({.name = QStringLiteral("tblContasCaixa"),
                        .sql = QStringLiteral("SELECT * FROM  BRM_CONTASCAIXA ORDER BY TX_DESCRICAO"),
                        .columns = colunas(CONTASCAIXA), .orderingItems = ordens({QStringLiteral("TX_DESCRICAO")})});
    tblCaixa = q({.name = QStringLiteral("tblCaixa"),
                  .sql = QStringLiteral("SELECT * FROM BRM_CAIXA WHERE ID_CONTACAIXA = :ID_CONTACAIXA ORDER BY DT_MOVIMENTO"),
                  .master = QStringLiteral("dtsContasCaixa"), .columns = colunas(CAIXA), .calculated = {planoConta}});
    tblCaixaPagamentos = q({.name = QStringLiteral("tblCaixaPagamentos"),
                            .sql = QStringLiteral("SELECT ID_PAGAMENTO, DT_PAGAMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, ID_TIPOPAGAMENTO, "
                                                  "ID_CONTA_DESPESA, TX_DESCRICAO, VL_PAGAMENTO FROM BRM_PAGAMENTOS "
                                                  "WHERE ID_CONTA_DEBITO = :ID_PLANOCONTA AND DT_PAGAMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO"),
                            .master = QStringLiteral("dtsCaixa"),
                            .columns = apenas(PAGAMENTOS, "ID_PAGAMENTO DT_PAGAMENTO ID_CONTA_CREDITO ID_CONTA_DEBITO ID_TIPOPAGAMENTO "
                                                          "ID_CONTA_DESPESA TX_DESCRICAO VL_PAGAMENTO")});
    tblCaixaRecebimentos = q({.name = QStringLiteral("tblCaixaRecebimentos"),
                              .sql = QStringLiteral("SELECT ID_RECEBIMENTO, DT_RECEBIMENTO, ID_CONTA_CREDITO, ID_CONTA_DEBITO, "
                                                    "ID_TIPORECEBIMENTO, TX_DESCRICAO, VL_RECEBIMENTO FROM BRM_RECEBIMENTOS "
                                                    "WHERE ID_CONTA_CREDITO = :ID_PLANOCONTA AND DT_RECEBIMENTO = :DT_MOVIMENTO ORDER BY ID_CONTA_CREDITO"),
                              .master = QStringLiteral("dtsCaixa"), .columns = apenas(RECEBIMENTOS, recebimentosDoDia)});
    tblCaixaTransferencias = q({.name = QStringLiteral("tblCaixaTransferencias"),
                                .sql = QStringLiteral("SELECT ID_TRANSFERENCIA, DT_TRANSFERENCIA, TX_DESCRICAO, ID_CONTA_CREDITO, "
                                                      "ID_CONTA_DEBITO, ID_FORMAPAGAMENTO, VL_TRANSFERENCIA FROM BRM_TRANSFERENCIAS "
                                                      "WHERE (ID_CONTA_DEBITO = :ID_PLANOCONTA OR ID_CONTA_CREDITO = :ID_PLANOCONTA) "
                                                      "AND DT_TRANSFERENCIA = :DT_MOVIMENTO"),
                                .master = QStringLiteral("dtsCaixa"), .columns = apenas(TRANSFERENCIAS, transferenciasDoDia)});
    tblTransferencias = q({.name = QStringLiteral("tblTransferencias"),
                           .sql = QStringLiteral("SELECT * FROM BRM_TRANSFERENCIAS"), .columns = colunas(TRANSFERENCIAS)});

    // ---- the data sources
    dtsConfiguracao = s("dtsConfiguracao");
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
