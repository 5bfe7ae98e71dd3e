/*
 * Declares the commercial datasets of TdtmDarvo in one method, declareCommercial, and ties each
 * public pointer of the header, dataset and data source, to what the declaration builds. A local
 * helper runs once per declaration. Each declaration gives the query text and, where set, the key,
 * the master data source, the table edits are written to, the typed columns, the lookups and the
 * calculated fields. Detail datasets name their master by its data source name and take the
 * master's ID through a query parameter of the same name. Every pointer set here holds the
 * header's nullptr until this method runs, and the closing statement on tblVendasProdutos relies
 * on its add call having run first.
 */
#include "data/udtmDarvo.h"

#include <QRegularExpression>
#include <stdexcept>

// The suite's sales and purchasing documents and the registers around them. This program
// edits none of them; the balances, the movement card and the reports read their tables,
// and the suite's other programs post through these datasets.

using data::calculated;
using data::columns;
using data::lookups;
using ds::FieldType;

// The declarations depend on one another only through names written as text: a master is named by
// its data source, and a lookup by its dataset, sometimes in dtmBresmoltra. Renaming a dataset
// here therefore means changing every .master and lookup string in this method that mentions it.
// Purchases, sales and orders are declared before their lines, and each line dataset before its
// components, so tblVendasComponentes comes right after dtsVendasProdutos, its master.
void TdtmDarvo::declareCommercial()
{
    // Both pointers are taken by reference, so a single call fills the dataset member and its data
    // source member together. The declaration is built at each call site with designated
    // initializers. Any member a call leaves out, such as .key or .master, keeps the default that
    // data::Declaration gives it.
    const auto add = [this](ds::Query *&dataset, ds::DataSource *&source, const data::Declaration &declaration) {
        // declare turns the declaration into the dataset and returns it. The returned pointer is
        // what the header's public member then exposes to the rest of the program.
        dataset = declare(declaration);
        // The data source name is derived from the dataset's name: the first three characters are
        // dropped and "dts" is put in front. For example, "tblVendasProdutos".mid(3) is
        // "VendasProdutos", which gives "dtsVendasProdutos", the same name tblVendasComponentes
        // gives as its .master. A dataset name without a three-letter prefix would give a
        // different string: "tbVendas" would yield "dtsendas".
        source = dataSource(QStringLiteral("dts") + declaration.name.mid(3));
    };

    // ---- purchases, sales, sales orders, purchase orders, returns from clients and to suppliers
    add(tblCompras, dtsCompras,
        {.name = QStringLiteral("tblCompras"),
         .sql = QStringLiteral("SELECT * FROM DWQ_COMPRAS ORDER BY DT_COMPRA"),
         .key = QStringLiteral("ID_COMPRA"),
         .columns = columns("CD_DOCUMENTO text(10); CD_COMPRA text(10); ID_COMPRA int required; TP_COMPRA text(1); "
                            "ID_ORDEMCOMPRA int; DT_COMPRA date-time; DT_LANCAMENTO date-time; "
                            "TP_SITUACAO text(1); ID_CENTROCUSTO int; ID_CFOP int; ID_FORNECEDOR int; "
                            "TX_CONTATO text(40); ID_ESTOQUE int; ID_CONTA_DESPESA int; ID_TIPODOCUMENTO int; "
                            "VL_BASE_CALCULO money; VL_ICMS money; VL_BASE_SUBSTITUICAO float; "
                            "VL_ICMS_SUBSTITUICAO float; VL_IPI dec(9,2); VL_SUBTOTAL money; PR_DESCONTO dec(9,2); "
                            "VL_DESCONTO money; VL_TOTAL money; TL_OBSERVACOES blob; ID_TRANSPORTADORA int; "
                            "VL_FRETE money; VL_SEGURO money; TP_IPI text(1); TP_FRETE text(1); "
                            "TP_TRANSPORTE text(1); NR_PESO_BRUTO float; NR_PESO_LIQUIDO float; TP_RATEIO text(1); "
                            "ID_FORMAPAGAMENTO int; ID_PRAZOPAGAMENTO int; TP_EXPORTADO text(1); "
                            "DT_EXPORTACAO date-time; TP_ATUALIZACAO text(1); TP_SELECIONADO text(1); "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time; CD_NFE_CHAVE text(60)"),
         .lookups = lookups("TX_PRAZOPAGAMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblPrazosPagamento by ID_PRAZOPAGAMENTO = ID_PRAZOPAGAMENTO; "
                            "TX_FORMAPAGAMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblFormasPagamento by ID_FORMAPAGAMENTO = ID_FORMAPAGAMENTO; "
                            "TX_TRANSPORTADORA text(40) = TX_NOME of tblTransportadoras by ID_TRANSPORTADORA = ID_TRANSPORTADORA; "
                            "TX_FORNECEDOR text(40) = TX_NOME of dtmBresmoltra.tblFornecedores by ID_FORNECEDOR = ID_FORNECEDOR; "
                            "TX_ORDEMCOMPRA text(10) = CD_ORDEMCOMPRA of tblOrdensCompra by ID_ORDEMCOMPRA = ID_ORDEMCOMPRA; "
                            "TX_CENTROCUSTO text(40) = TX_TITULO of dtmBresmoltra.tblCentrosCusto by ID_CENTROCUSTO = ID_CENTROCUSTO")});
    // These are the lines of the current purchase. The :ID_COMPRA parameter, with dtsCompras as
    // master, selects the lines of whichever purchase is current there. The query reads
    // DWQ_COMPRAS_PRODUTOS alone, so no update table is named. The product's code, description,
    // maker's code, fiscal classification and tax situation come by lookup from tblProdutos, so a
    // line shows the register's classification as CD_CLASSIFICACAO_PRODUTO beside its own stored
    // CD_CLASSIFICACAO_FISCAL. tblComprasOrdens lists purchase orders through these lines'
    // ID_ORDEMCOMPRA.
    add(tblComprasProdutos, dtsComprasProdutos,
        {.name = QStringLiteral("tblComprasProdutos"),
         .sql = QStringLiteral("SELECT * FROM DWQ_COMPRAS_PRODUTOS WHERE ID_COMPRA = :ID_COMPRA"),
         .master = QStringLiteral("dtsCompras"),
         .columns = columns("ID_ITEM int required; ID_COMPRA int; ID_PRODUTO int; "
                            "CD_CLASSIFICACAO_FISCAL text(20); CD_SITUACAO_TRIBUTARIA text(10); "
                            "TX_UNIDADE text(6); NR_QUANTIDADE float; NR_CONTAGEM float; VL_UNITARIO float; "
                            "PR_DESCONTO dec(9,2); PR_IPI dec(9,2); PR_ICMS dec(9,2); VL_TOTAL float; "
                            "NR_PESO float; CD_LOTE text(10); CD_CFOP text(10); CD_SERIE text(20); "
                            "ID_ORDEMCOMPRA int; ID_ORDEMCOMPRA_ITEM int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time; ID_APLICACAO int; TX_OBSERVACAO text(40)"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_PRODUTO_FABRICANTE text(20) = CD_PRODUTO_FABRICANTE of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_CLASSIFICACAO_PRODUTO text(40) = CD_CLASSIFICACAO_FISCAL of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_SITUACAO text(10) = CD_SITUACAO_TRIBUTARIA of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_APLICACAO text(40) = TX_DESCRICAO of tblAplicacoes by ID_APLICACAO = ID_APLICACAO")});
    // Sales are keyed on ID_VENDA and sorted by date and then number, so two sales at the same
    // date and time come in CD_VENDA order. Six datasets below take dtsVendas as master: the
    // lines, the linked orders, the work orders, the production orders and the receivables. Two
    // lookups read tblVendedores, TX_VENDEDOR by ID_VENDEDOR and TX_GERENTE by ID_GERENTE, and
    // both match ID_VENDEDOR there. TX_CONTA_RECEITA matches ID_CONTA_RECEITA against
    // ID_PLANOCONTA of the chart of accounts. CD_CFOP and TX_CFOP both come from the same tblCFOP
    // row.
    add(tblVendas, dtsVendas,
        {.name = QStringLiteral("tblVendas"),
         .sql = QStringLiteral("SELECT * FROM DWQ_VENDAS ORDER BY DT_VENDA, CD_VENDA"),
         .key = QStringLiteral("ID_VENDA"),
         .columns = columns("CD_VENDA text(10); CD_CUPOM text(10); CD_NFCE text(10); CD_PEDIDO_CLIENTE text(20); "
                            "DT_VENDA date-time; DT_CAIXA date-time; VL_SUBTOTAL money; PR_DESCONTO float; "
                            "VL_DESCONTO money; PR_ADICIONAL float; VL_ADICIONAL money; VL_DEVOLUCAO money; "
                            "VL_TOTAL money; ID_VENDA int required; TP_VENDA text(1); ID_CFOP int; ID_PEDIDO int; "
                            "ID_ORDEMSERVICO int; ID_SERIE int; TP_SITUACAO text(1); DT_ENTREGA date-time; "
                            "ID_CLIENTE int; TX_CPF text(14); TX_CONTATO text(40); ID_CONTA_RECEITA int; "
                            "ID_TIPODOCUMENTO int; ID_ESTOQUE int; TP_TABELA text(1); ID_COMISSAO int; "
                            "ID_VENDEDOR int; ID_GERENTE int; VL_IPI money; VL_BASE_CALCULO money; "
                            "PR_ICMS dec(9,2); VL_ICMS money; PR_ICMS_SUBSTITUICAO dec(9,2); "
                            "VL_ICMS_SUBSTITUICAO money; PR_ICMS_CREDITO dec(9,2); VL_ICMS_CREDITO float; "
                            "ID_DEVOLUCAO int; VL_RECEBIDO money; VL_VENDA money; VL_TROCO money; VL_VALE money; "
                            "VL_COMISSAO money; ID_TRANSPORTADORA int; VL_FRETE money; VL_SEGURO money; "
                            "VL_DESPESAS money; TP_FRETE text(1); TP_TRANSPORTE text(1); NR_PESO_BRUTO float; "
                            "NR_PESO_LIQUIDO float; ID_PRAZORECEBIMENTO int; ID_FORMARECEBIMENTO int; "
                            "ID_CONTA_CREDITO int; TL_MENSAGEM memo; TL_OBSERVACOES memo; "
                            "TP_IMPRESSAO_ETIQUETA text(1); TP_IMPRESSAO_MINUTA text(1); ID_CENTROCUSTO int; "
                            "ID_CONVENIO int; TX_ESPECIE text(40); NR_VOLUMES int; NR_QUANTIDADE float; "
                            "ID_DIVISAO int; ID_AUTORIZACAO int; ID_RETORNO int; NR_ITENS int; NR_DEVOLUCOES int; "
                            "ID_PONTOVENDA int; ID_FABRICANTE int; PR_REPRESENTANTE dec(9,2); "
                            "TX_PEDIDOS text(100); TX_ORDENS text(100); NR_ENTREGA int; DT_SAIDA date-time; "
                            "HR_SAIDA text(5); ID_ROTA int; CD_NFE_PROTOCOLO text(20); "
                            "CD_NFE_CANCELAMENTO text(40); CD_NFE_RECIBO text(40); CD_NFE_CHAVE text(60); "
                            "TP_MOVIMENTO text(1); TX_PLACA text(8); TP_EXPORTACAO text(1); ID_INDICACAO int; "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time; VL_BC_II money; VL_II money; VL_PIS money; "
                            "VL_COFINS money; VL_OUTROS money; TX_DI text(20); DT_DI date-time; "
                            "TX_EXPORTADOR text(20); TX_DES_LOCAL text(60); TX_DES_UF text(2); "
                            "DT_DESEMBARACO date-time; TP_PRODUTOS text(1); VL_ICMS_ST_BC money; VL_ICMS_ST money; "
                            "ID_MOTORISTA int; TP_NOTA text(1); TP_NFE_XML text(1); VL_FCP float; VL_FCP_ST float"),
         .lookups = lookups("TX_VENDEDOR text(40) = TX_NOME of tblVendedores by ID_VENDEDOR = ID_VENDEDOR; "
                            "TX_PRAZORECEBIMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblPrazosRecebimento by ID_PRAZORECEBIMENTO = ID_PRAZORECEBIMENTO; "
                            "TX_FORMARECEBIMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblFormasRecebimento by ID_FORMARECEBIMENTO = ID_FORMARECEBIMENTO; "
                            "TX_CLIENTE text(40) = TX_NOME of dtmBresmoltra.tblClientes by ID_CLIENTE = ID_CLIENTE; "
                            "TX_ESTOQUE text(40) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE; "
                            "TX_CONTA_RECEITA text(40) = TX_TITULO of dtmBresmoltra.tblPlanoContas by ID_CONTA_RECEITA = ID_PLANOCONTA; "
                            "TX_TIPODOCUMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblTiposDocumentos by ID_TIPODOCUMENTO = ID_TIPODOCUMENTO; "
                            "TX_TRANSPORTADORA text(40) = TX_NOME of tblTransportadoras by ID_TRANSPORTADORA = ID_TRANSPORTADORA; "
                            "CD_PEDIDO text(10) = CD_PEDIDO of tblPedidos by ID_PEDIDO = ID_PEDIDO; "
                            "CD_CFOP text(20) = CD_CFOP of tblCFOP by ID_CFOP = ID_CFOP; "
                            "TX_CFOP text(100) = TX_TITULO of tblCFOP by ID_CFOP = ID_CFOP; "
                            "TX_GERENTE text(60) = TX_NOME of tblVendedores by ID_GERENTE = ID_VENDEDOR; "
                            "TX_FABRICANTE text(60) = TX_NOME of tblFabricantes by ID_FABRICANTE = ID_FABRICANTE")});
    // These are the lines of the current sale, each joined with its product row for CD_PRODUTO and
    // TX_DESCRICAO. Because the query reads two tables, edits are written to DWQ_VENDAS_PRODUTOS
    // alone, keyed on ID_ITEM. The join is an inner one made in the WHERE clause, so a line whose
    // ID_PRODUTO matches no product is not returned. The five tax values VL_IPI, VL_PIS, VL_PISST,
    // VL_COFINS and VL_COFINSST are calculated fields rather than stored columns. The header's
    // TP_*_CALCULO and PR_ICMS change handlers and tblVendasProdutosCalcFields are the rules named
    // for these rows.
    add(tblVendasProdutos, dtsVendasProdutos,
        {.name = QStringLiteral("tblVendasProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_VENDAS_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_VENDAS_PRODUTOS WHERE DWQ_VENDAS_PRODUTOS.ID_VENDA = :ID_VENDA AND "
                "DWQ_VENDAS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsVendas"),
         .updateTable = QStringLiteral("DWQ_VENDAS_PRODUTOS"),
         .columns = columns("TX_DESCRICAO text(100); ID_ITEM int required; ID_VENDA int; TP_PRODUTO text(1); "
                            "ID_PRODUTO int; TX_DESCRICAO_1 text(60); ID_APLICACAO int; ID_ACABAMENTO int; "
                            "TX_COMPLEMENTO text(20); NR_COMPRIMENTO float; NR_LARGURA float; NR_ALTURA float; "
                            "TX_UNIDADE text(6); NR_QUANTIDADE float; VL_UNITARIO money; PR_DESCONTO dec(9,2); "
                            "VL_UNITARIO_DESCONTO money; VL_DESCONTO money; VL_SUBTOTAL money; "
                            "PR_ACRESCIMO dec(9,2); PR_APLICACAO dec(9,2); PR_ACABAMENTO dec(9,2); "
                            "CD_CRT text(10); PR_ICMS dec(9,2); VL_ICMS_BC float; VL_ICMS float; "
                            "PR_ICMS_ST dec(9,2); CD_ORIGEM text(10); CD_CST text(10); CD_IPI_CST text(10); "
                            "CD_IPI_CLENQ text(10); CD_IPI_CENQ text(10); CD_PIS_CST text(10); "
                            "CD_COFINS_CST text(10); PR_ICMS_ST_REDUCAO dec(9,2); PR_ICMS_ST_MARGEM dec(9,2); "
                            "VL_BASE_CALCULO_SUB float; VL_ICMS_ST float; PR_IPI dec(9,2); VL_TOTAL money; "
                            "VL_VENDA money; NR_PESO float; ID_VENDEDOR int; PR_COMISSAO dec(9,2); "
                            "CD_LOTE text(20); CD_SERIE text(20); CD_CFOP text(10); "
                            "CD_SITUACAO_TRIBUTARIA text(10); ID_PEDIDO int; ID_PEDIDO_ITEM int; "
                            "ID_ORDEMSERVICO int; ID_ORDEMFABRICACAO int; NR_ADICAO int; NR_SEQUENCIAL int; "
                            "TX_FABRICANTE text(60); VL_FRETE float; VL_DESCONTO_DI float; "
                            "NR_QUANTIDADE_LIQ float; VL_TOTAL_LIQ float; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time; TX_IPI_CNPJ_PRODUTOR text(18); TP_IPI_CALCULO text(1); "
                            "TP_PIS_CALCULO text(1); PR_PIS dec(9,2); TP_COFINS_CALCULO text(1); "
                            "VL_COFINS_BC float; PR_COFINS dec(9,2); VL_PIS_BC money; VL_IPI_BC money; "
                            "NR_IPI_QUANTIDADE float; VL_IPI_UNIDADE money; NR_PIS_QUANTIDADE float; "
                            "VL_PIS_UNIDADE float; NR_COFINS_QUANTIDADE float; VL_COFINS_UNIDADE float; "
                            "PR_FCP dec(9,2); VL_FCP_ST money"),
         .lookups = lookups("CD_PRODUTO text(20) = CD_PRODUTO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_CSOSN text(10) = CD_CSOSN of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_NCM text(10) = CD_CLASSIFICACAO_FISCAL of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos by ID_PRODUTO = ID_PRODUTO"),
         .calculated = calculated("VL_IPI float; VL_PIS money; VL_PISST money; VL_COFINS money; VL_COFINSST money")});
    // These are the components of the current sale line, a detail of a detail. dtsVendasProdutos
    // is the master and :ID_ITEM selects that line's rows, so moving to another sale moves the
    // lines and, through them, the components. ID_COMPONENTE holds a product ID. Its code and
    // description are looked up in tblListagemProdutos, the narrow list of every product that the
    // header keeps for component lookups, by matching ID_PRODUTO there.
    add(tblVendasComponentes, dtsVendasComponentes,
        {.name = QStringLiteral("tblVendasComponentes"),
         .sql = QStringLiteral(
                "SELECT DWQ_VENDAS_COMPONENTES.* FROM DWQ_VENDAS_COMPONENTES WHERE "
                "DWQ_VENDAS_COMPONENTES.ID_ITEM = :ID_ITEM"),
         .master = QStringLiteral("dtsVendasProdutos"),
         .columns = columns("ID_ITEM_COMPONENTE int required; ID_ITEM int required; ID_COMPONENTE int required; "
                            "NR_ITEM int; NR_QUANTIDADE float; TX_UNIDADE text(6); CD_LOTE text(10); "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblListagemProdutos by ID_COMPONENTE = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblListagemProdutos by ID_COMPONENTE = ID_PRODUTO")});
    // Sale orders are sorted by number. TX_SITUACAO is a calculated text field beside the stored
    // one-letter TP_SITUACAO; the header declares tblPedidosCalcFields for orders and sale orders.
    // CD_ORCAMENTO shows the number of the quotation named in ID_ORCAMENTO, read from
    // tblOrcamentos. Four details below take dtsPedidos as master: the lines, the two lists of
    // sales and the receivables.
    add(tblPedidos, dtsPedidos,
        {.name = QStringLiteral("tblPedidos"),
         .sql = QStringLiteral("SELECT * FROM DWQ_PEDIDOS ORDER BY CD_PEDIDO"),
         .columns = columns("DT_PEDIDO date-time; CD_PEDIDO text(10); ID_PEDIDO int required; ID_ORCAMENTO int; "
                            "TP_SITUACAO text(1); DT_ENTREGA date-time; NR_PRAZO int; ID_CLIENTE int; "
                            "TX_CONTATO text(40); CD_PEDIDO_CLIENTE text(20); ID_CONTA_RECEITA int; "
                            "ID_ESTOQUE int; ID_TIPODOCUMENTO int; TP_TABELA text(1); ID_COMISSAO int; "
                            "ID_VENDEDOR int; NR_QUANTIDADE float; NR_ITENS int; VL_SUBTOTAL money; "
                            "PR_DESCONTO dec(9,2); VL_DESCONTO money; ID_TRANSPORTADORA int; "
                            "PR_ADICIONAL dec(9,2); VL_ADICIONAL float; VL_IPI money; VL_TOTAL money; "
                            "VL_FRETE money; TP_FRETE text(1); TP_TRANSPORTE text(1); TL_OBSERVACOES memo; "
                            "TL_ALTERACOES memo; ID_CENTROCUSTO int; ID_CFOP int; ID_PRAZORECEBIMENTO int; "
                            "ID_FORMARECEBIMENTO int; ID_FABRICANTE int; PR_REPRESENTANTE dec(9,2); "
                            "ID_DIVISAO int; TP_SEPARACAO text(1); NR_VOLUMES int; TX_ESPECIE text(40); "
                            "NR_PESO_BRUTO float; NR_PESO_LIQUIDO float; ID_USUARIO int; DT_ATUALIZACAO date-time; "
                            "TP_PRODUTOS text(1)"),
         .lookups = lookups("TX_CLIENTE text(40) = TX_NOME of dtmBresmoltra.tblClientes by ID_CLIENTE = ID_CLIENTE; "
                            "TX_ESTOQUE text(40) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE; "
                            "TX_CONTA_RECEITA text(40) = TX_TITULO of dtmBresmoltra.tblPlanoContas by ID_CONTA_RECEITA = ID_PLANOCONTA; "
                            "TX_TIPODOCUMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblTiposDocumentos by ID_TIPODOCUMENTO = ID_TIPODOCUMENTO; "
                            "TX_VENDEDOR text(40) = TX_NOME of tblVendedores by ID_VENDEDOR = ID_VENDEDOR; "
                            "TX_PRAZORECEBIMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblPrazosRecebimento by ID_PRAZORECEBIMENTO = ID_PRAZORECEBIMENTO; "
                            "TX_FORMARECEBIMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblFormasRecebimento by ID_FORMARECEBIMENTO = ID_FORMARECEBIMENTO; "
                            "TX_TRANSPORTADORA text(40) = TX_NOME of tblTransportadoras by ID_TRANSPORTADORA = ID_TRANSPORTADORA; "
                            "CD_ORCAMENTO text(10) = CD_ORCAMENTO of tblOrcamentos by ID_ORCAMENTO = ID_ORCAMENTO; "
                            "TX_CFOP text(100) = TX_TITULO of tblCFOP by ID_CFOP = ID_CFOP; "
                            "CD_CFOP text(20) = CD_CFOP of tblCFOP by ID_CFOP = ID_CFOP; "
                            "TX_FABRICANTE text(60) = TX_NOME of tblFabricantes by ID_FABRICANTE = ID_FABRICANTE"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the lines of the current order, joined with DWQ_PRODUTOS for the code and
    // description, with edits written to DWQ_PEDIDOS_PRODUTOS alone and keyed on ID_ITEM. ID_VENDA
    // on a line is the column that tblPedidosVendas and tblPedidosHistorico join on to list the
    // order's sales. TP_FATURADO is calculated, not read from the table. The header's
    // tblPedidosProdutosCalcFields is the calculated-field rule named for these lines.
    add(tblPedidosProdutos, dtsPedidosProdutos,
        {.name = QStringLiteral("tblPedidosProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_PEDIDOS_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_PEDIDOS_PRODUTOS WHERE DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = :ID_PEDIDO AND "
                "DWQ_PEDIDOS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsPedidos"),
         .updateTable = QStringLiteral("DWQ_PEDIDOS_PRODUTOS"),
         .columns = columns("TX_COMPLEMENTO text(20); NR_COMPRIMENTO float; NR_LARGURA float; NR_ALTURA float; "
                            "TX_UNIDADE text(6); NR_QUANTIDADE float; VL_UNITARIO money; PR_DESCONTO dec(9,8); "
                            "PR_ACRESCIMO dec(8 places); VL_SUBTOTAL money; PR_IPI dec(9,2); VL_IPI money; "
                            "VL_TOTAL money; ID_ITEM int required; ID_ALTERACAO int; ID_PEDIDO int; ID_VENDA int; "
                            "ID_PRODUTO int; NR_ENTREGUE float; NR_PESO float; CD_LOTE text(10); "
                            "CD_SERIE text(20); TX_DESCRICAO text(100); ID_APLICACAO int; ID_ACABAMENTO int; "
                            "PR_APLICACAO dec(9,2); PR_ACABAMENTO dec(9,2); TP_PERDA text(1); "
                            "PR_PERDA_COMPRIMENTO dec(9,2); NR_PERDA_LARGURA float; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos by ID_PRODUTO = ID_PRODUTO"),
         .calculated = calculated("TP_FATURADO text(1)")});
    // These are the components of the current order line, following the same pattern as the sale
    // components. dtsPedidosProdutos is the master and :ID_ITEM selects the rows. ID_COMPONENTE is
    // looked up as ID_PRODUTO in tblListagemProdutos for the code and description.
    add(tblPedidosComponentes, dtsPedidosComponentes,
        {.name = QStringLiteral("tblPedidosComponentes"),
         .sql = QStringLiteral(
                "SELECT DWQ_PEDIDOS_COMPONENTES.* FROM DWQ_PEDIDOS_COMPONENTES WHERE "
                "DWQ_PEDIDOS_COMPONENTES.ID_ITEM = :ID_ITEM"),
         .master = QStringLiteral("dtsPedidosProdutos"),
         .columns = columns("ID_ITEM_COMPONENTE int required; ID_ITEM int required; ID_COMPONENTE int required; "
                            "NR_ITEM int; NR_QUANTIDADE float; TX_UNIDADE text(6); CD_LOTE text(10); "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblListagemProdutos by ID_COMPONENTE = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblListagemProdutos by ID_COMPONENTE = ID_PRODUTO")});
    // Purchase orders are sorted by number. CD_COTACAO and CD_REQUISICAO show the number of the
    // quotation and of the requisition that the order names, read from tblCotacoes and
    // tblRequisicoes by their IDs. The supplier, payment terms, payment form and cost centre come
    // from dtmBresmoltra's tables. TX_SITUACAO is calculated; the header declares
    // tblOrdensCompraCalcFields for purchase orders.
    add(tblOrdensCompra, dtsOrdensCompra,
        {.name = QStringLiteral("tblOrdensCompra"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ORDENSCOMPRA ORDER BY CD_ORDEMCOMPRA"),
         .columns = columns("CD_ORDEMCOMPRA text(10); ID_ORDEMCOMPRA int required; ID_REQUISICAO int; "
                            "ID_COTACAO int; DT_ORDEMCOMPRA date-time; NR_PRAZO int; DT_ENTREGA date-time; "
                            "TX_HORARIO text(40); TP_SITUACAO text(1); ID_CENTROCUSTO int; ID_ESTOQUE int; "
                            "ID_CONTA_DESPESA int; ID_FORNECEDOR int; TX_CONTATO text(40); ID_TIPODOCUMENTO int; "
                            "VL_IPI money; VL_SUBTOTAL money; PR_DESCONTO dec(9,2); VL_DESCONTO money; "
                            "VL_TOTAL money; ID_TRANSPORTADORA int; VL_FRETE money; TP_FRETE text(1); "
                            "TP_TRANSPORTE text(1); ID_PRAZOPAGAMENTO int; ID_FORMAPAGAMENTO int; "
                            "TL_OBSERVACOES blob; TP_ORDEMCOMPRA text(1); TP_SELECIONADO text(1); "
                            "TP_CARGA text(1); TP_DESCARGA text(1); ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .lookups = lookups("TX_PRAZOPAGAMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblPrazosPagamento by ID_PRAZOPAGAMENTO = ID_PRAZOPAGAMENTO; "
                            "TX_FORMAPAGAMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblFormasPagamento by ID_FORMAPAGAMENTO = ID_FORMAPAGAMENTO; "
                            "TX_FORNECEDOR text(40) = TX_NOME of dtmBresmoltra.tblFornecedores by ID_FORNECEDOR = ID_FORNECEDOR; "
                            "TX_TRANSPORTADORA text(40) = TX_NOME of tblTransportadoras by ID_TRANSPORTADORA = ID_TRANSPORTADORA; "
                            "TX_CENTROCUSTO text(40) = TX_TITULO of dtmBresmoltra.tblCentrosCusto by ID_CENTROCUSTO = ID_CENTROCUSTO; "
                            "CD_COTACAO text(10) = CD_COTACAO of tblCotacoes by ID_COTACAO = ID_COTACAO; "
                            "CD_REQUISICAO text(10) = CD_REQUISICAO of tblRequisicoes by ID_REQUISICAO = ID_REQUISICAO"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the lines of the current purchase order, joined with DWQ_PRODUTOS, with edits
    // written to DWQ_ORDENSCOMPRA_PRODUTOS and keyed on ID_ITEM. The product lookups, including
    // the maker's code and TX_NORMA_TECNICA, read tblListagemProdutos, the narrow list every
    // product is in, rather than tblProdutos. ID_COMPRA on a line names a purchase. TX_APLICACAO
    // comes from tblAplicacoes by ID_APLICACAO.
    add(tblOrdensCompraProdutos, dtsOrdensCompraProdutos,
        {.name = QStringLiteral("tblOrdensCompraProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_ORDENSCOMPRA_PRODUTOS.* "
                "FROM DWQ_PRODUTOS, DWQ_ORDENSCOMPRA_PRODUTOS WHERE "
                "DWQ_ORDENSCOMPRA_PRODUTOS.ID_ORDEMCOMPRA = :ID_ORDEMCOMPRA AND "
                "DWQ_ORDENSCOMPRA_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsOrdensCompra"),
         .updateTable = QStringLiteral("DWQ_ORDENSCOMPRA_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_ORDEMCOMPRA int; ID_COMPRA int; ID_PRODUTO int; "
                            "TX_UNIDADE text(6); NR_QUANTIDADE float; VL_UNITARIO money; PR_DESCONTO dec(9,2); "
                            "PR_IPI dec(9,2); VL_TOTAL money; NR_ENTREGUE float; NR_PESO float; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time; TP_ESTOQUE text(1); ID_APLICACAO int; "
                            "TX_OBSERVACAO text(40); TX_DESCRICAO text(100)"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblListagemProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblListagemProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "CD_PRODUTO_FABRICANTE text(40) = CD_PRODUTO_FABRICANTE of tblListagemProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_NORMA_TECNICA text(20) = TX_NORMA_TECNICA of tblListagemProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_APLICACAO text(40) = TX_DESCRICAO of tblAplicacoes by ID_APLICACAO = ID_APLICACAO")});
    // Returns from clients are keyed on ID_DEVOLUCAO and sorted by number. ID_VENDA names a sale,
    // and tblVendas in turn carries ID_DEVOLUCAO and VL_DEVOLUCAO. The client, revenue account and
    // document type are looked up in dtmBresmoltra, and the location is looked up in tblEstoques
    // by ID_ESTOQUE.
    add(tblDevolucoes, dtsDevolucoes,
        {.name = QStringLiteral("tblDevolucoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_DEVOLUCOES ORDER BY CD_DEVOLUCAO"),
         .key = QStringLiteral("ID_DEVOLUCAO"),
         .columns = columns("CD_DEVOLUCAO text(10); ID_DEVOLUCAO int required; ID_VENDA int; TP_SITUACAO text(1); "
                            "DT_DEVOLUCAO date-time; ID_CLIENTE int; ID_ESTOQUE int; ID_TIPODOCUMENTO int; "
                            "ID_CONTA_RECEITA int; TP_TABELA text(1); ID_COMISSAO int; VL_SUBTOTAL money; "
                            "PR_DESCONTO dec(9,8); VL_DESCONTO money; VL_TOTAL money; VL_SALDO money; "
                            "VL_COMISSAO float; ID_VENDEDOR int; TL_OBSERVACOES memo; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time"),
         .lookups = lookups("TX_CLIENTE text(40) = TX_NOME of dtmBresmoltra.tblClientes by ID_CLIENTE = ID_CLIENTE; "
                            "TX_ESTOQUE text(40) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE; "
                            "TX_CONTA_RECEITA text(40) = TX_TITULO of dtmBresmoltra.tblPlanoContas by ID_CONTA_RECEITA = ID_PLANOCONTA; "
                            "TX_TIPODOCUMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblTiposDocumentos by ID_TIPODOCUMENTO = ID_TIPODOCUMENTO; "
                            "TX_VENDEDOR text(40) = TX_NOME of tblVendedores by ID_VENDEDOR = ID_FUNCIONARIO")});
    // These are the lines of the current client return, joined with DWQ_PRODUTOS and written to
    // DWQ_DEVOLUCOES_PRODUTOS, keyed on ID_ITEM. Each line carries its own CD_LOTE, CD_SERIE and
    // TP_ESTOQUE beside the quantity, unit price and discount.
    add(tblDevolucoesProdutos, dtsDevolucoesProdutos,
        {.name = QStringLiteral("tblDevolucoesProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_DEVOLUCOES_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_DEVOLUCOES_PRODUTOS WHERE DWQ_DEVOLUCOES_PRODUTOS.ID_DEVOLUCAO = "
                ":ID_DEVOLUCAO AND DWQ_DEVOLUCOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsDevolucoes"),
         .updateTable = QStringLiteral("DWQ_DEVOLUCOES_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_DEVOLUCAO int; ID_PRODUTO int; TX_UNIDADE text(6); "
                            "NR_QUANTIDADE float; VL_UNITARIO money; PR_DESCONTO dec(9,8); PR_COMISSAO dec(9,8); "
                            "VL_TOTAL money; CD_LOTE text(10); TP_ESTOQUE text(1); ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time; TX_DESCRICAO text(100); CD_SERIE text(20)"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos by ID_PRODUTO = ID_PRODUTO")});
    // Returns to suppliers are sorted by number. Each names the supplier in ID_FORNECEDOR and a
    // purchase in ID_COMPRA. The supplier and document type are looked up in dtmBresmoltra, and
    // the location in tblEstoques. Its lines hang on dtsRetorno.
    add(tblRetorno, dtsRetorno,
        {.name = QStringLiteral("tblRetorno"),
         .sql = QStringLiteral("SELECT * FROM DWQ_RETORNO ORDER BY CD_RETORNO"),
         .columns = columns("ID_RETORNO int required; DT_RETORNO date-time; CD_RETORNO text(10); "
                            "CD_DOCUMENTO text(10); ID_COMPRA int; ID_FORNECEDOR int; ID_ESTOQUE int; "
                            "ID_CONTA_DESPESA int; ID_TIPODOCUMENTO int; VL_SUBTOTAL money; PR_DESCONTO dec(9,2); "
                            "VL_DESCONTO money; VL_TOTAL money; TP_SITUACAO text(1); TL_OBSERVACOES memo; "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .lookups = lookups("TX_FORNECEDOR text(40) = TX_NOME of dtmBresmoltra.tblFornecedores by ID_FORNECEDOR = ID_FORNECEDOR; "
                            "TX_TIPODOCUMENTO text(40) = TX_DESCRICAO of dtmBresmoltra.tblTiposDocumentos by ID_TIPODOCUMENTO = ID_TIPODOCUMENTO; "
                            "TX_ESTOQUE text(40) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE")});
    // These are the lines of the current supplier return, selected by :ID_RETORNO, joined with
    // DWQ_PRODUTOS and written to DWQ_RETORNO_PRODUTOS, keyed on ID_ITEM. The literal splits its
    // text after AND, so the leading space of the next piece keeps the words apart.
    add(tblRetornoProdutos, dtsRetornoProdutos,
        {.name = QStringLiteral("tblRetornoProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_RETORNO_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_RETORNO_PRODUTOS WHERE DWQ_RETORNO_PRODUTOS.ID_RETORNO = :ID_RETORNO AND"
                " DWQ_RETORNO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsRetorno"),
         .updateTable = QStringLiteral("DWQ_RETORNO_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_RETORNO int; ID_PRODUTO int; TX_UNIDADE text(6); "
                            "NR_QUANTIDADE float; VL_UNITARIO money; VL_TOTAL money; PR_DESCONTO dec(9,3); "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .lookups = lookups("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos by ID_PRODUTO = ID_PRODUTO; "
                            "TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos by ID_PRODUTO = ID_PRODUTO")});

    // ---- lists of the documents linked to the current one (read only)
    add(tblVendasPedidos, dtsVendasPedidos,
        {.name = QStringLiteral("tblVendasPedidos"),
         .sql = QStringLiteral(
                "SELECT DISTINCT DWQ_PEDIDOS.ID_PEDIDO, DWQ_PEDIDOS.CD_PEDIDO, DWQ_PEDIDOS.DT_PEDIDO, "
                "DWQ_PEDIDOS.TP_SITUACAO FROM DWQ_VENDAS_PRODUTOS, DWQ_PEDIDOS WHERE "
                "DWQ_VENDAS_PRODUTOS.ID_VENDA = :ID_VENDA AND DWQ_VENDAS_PRODUTOS.ID_PEDIDO = "
                "DWQ_PEDIDOS.ID_PEDIDO"),
         .master = QStringLiteral("dtsVendas"),
         .readOnly = true,
         .columns = columns("ID_PEDIDO int required; CD_PEDIDO text(10); DT_PEDIDO date-time; TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the purchase orders named by the current purchase's lines, found through
    // ID_ORDEMCOMPRA of DWQ_COMPRAS_PRODUTOS. DISTINCT keeps each order once: three lines naming
    // orders 4, 4 and 6 give two rows. A line with a null ID_ORDEMCOMPRA matches no order and adds
    // nothing. The list is declared read only and carries a calculated TX_SITUACAO beside the
    // stored TP_SITUACAO.
    add(tblComprasOrdens, dtsComprasOrdens,
        {.name = QStringLiteral("tblComprasOrdens"),
         .sql = QStringLiteral(
                "SELECT DISTINCT DWQ_ORDENSCOMPRA.CD_ORDEMCOMPRA, DWQ_ORDENSCOMPRA.DT_ORDEMCOMPRA, "
                "DWQ_ORDENSCOMPRA.TP_SITUACAO FROM DWQ_COMPRAS_PRODUTOS, DWQ_ORDENSCOMPRA WHERE "
                "DWQ_COMPRAS_PRODUTOS.ID_COMPRA = :ID_COMPRA AND DWQ_COMPRAS_PRODUTOS.ID_ORDEMCOMPRA = "
                "DWQ_ORDENSCOMPRA.ID_ORDEMCOMPRA"),
         .master = QStringLiteral("dtsCompras"),
         .readOnly = true,
         .columns = columns("CD_ORDEMCOMPRA text(10); DT_ORDEMCOMPRA date-time; TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the sales that the current order's lines were taken into: each line of
    // DWQ_PEDIDOS_PRODUTOS names its sale in ID_VENDA. DISTINCT lists a sale once, however many of
    // the order's lines it holds. A line without ID_VENDA joins with nothing. The header declares
    // tblPedidosVendasCalcFields for the sales of an order and its history.
    add(tblPedidosVendas, dtsPedidosVendas,
        {.name = QStringLiteral("tblPedidosVendas"),
         .sql = QStringLiteral(
                "SELECT DISTINCT DWQ_VENDAS.ID_VENDA, DWQ_VENDAS.CD_VENDA, DWQ_VENDAS.DT_VENDA, "
                "DWQ_VENDAS.TP_SITUACAO FROM DWQ_PEDIDOS_PRODUTOS, DWQ_VENDAS WHERE "
                "DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = :ID_PEDIDO AND DWQ_PEDIDOS_PRODUTOS.ID_VENDA = "
                "DWQ_VENDAS.ID_VENDA"),
         .master = QStringLiteral("dtsPedidos"),
         .readOnly = true,
         .columns = columns("ID_VENDA int required; CD_VENDA text(10); DT_VENDA date-time; TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // This list is declared with the same query, master, columns and calculated field as
    // tblPedidosVendas, so both show the same rows for the current order. The header groups them
    // under the one tblPedidosVendasCalcFields.
    add(tblPedidosHistorico, dtsPedidosHistorico,
        {.name = QStringLiteral("tblPedidosHistorico"),
         .sql = QStringLiteral(
                "SELECT DISTINCT DWQ_VENDAS.ID_VENDA, DWQ_VENDAS.CD_VENDA, DWQ_VENDAS.DT_VENDA, "
                "DWQ_VENDAS.TP_SITUACAO FROM DWQ_PEDIDOS_PRODUTOS, DWQ_VENDAS WHERE "
                "DWQ_PEDIDOS_PRODUTOS.ID_PEDIDO = :ID_PEDIDO AND DWQ_PEDIDOS_PRODUTOS.ID_VENDA = "
                "DWQ_VENDAS.ID_VENDA"),
         .master = QStringLiteral("dtsPedidos"),
         .readOnly = true,
         .columns = columns("ID_VENDA int required; CD_VENDA text(10); DT_VENDA date-time; TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the work orders of the current sale's lines, read from VQX_ORDENS through each
    // line's ID_ORDEMSERVICO. VQX_ORDENS's TP_SITUACAO_PRODUTOS is read under the name
    // TP_SITUACAO, and tblVendasFabricacao renames GRL_ORDENS's columns to the same four names.
    // Code that reads one of these lists can therefore read the other by the same field names.
    add(tblVendasOrdens, dtsVendasOrdens,
        {.name = QStringLiteral("tblVendasOrdens"),
         .sql = QStringLiteral(
                "SELECT DISTINCT VQX_ORDENS.ID_ORDEMSERVICO, VQX_ORDENS.CD_ORDEMSERVICO, "
                "VQX_ORDENS.DT_EMISSAO, VQX_ORDENS.TP_SITUACAO_PRODUTOS AS TP_SITUACAO FROM "
                "DWQ_VENDAS_PRODUTOS, VQX_ORDENS WHERE DWQ_VENDAS_PRODUTOS.ID_VENDA = :ID_VENDA AND "
                "DWQ_VENDAS_PRODUTOS.ID_ORDEMSERVICO = VQX_ORDENS.ID_ORDEMSERVICO"),
         .master = QStringLiteral("dtsVendas"),
         .readOnly = true,
         .columns = columns("ID_ORDEMSERVICO int required; CD_ORDEMSERVICO text(10); DT_EMISSAO date-time; "
                            "TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // The production orders of the sale's lines: the lines name their order in
    // ID_ORDEMFABRICACAO. Read only, with the same fields as the work orders above.
    add(tblVendasFabricacao, dtsVendasFabricacao,
        {.name = QStringLiteral("tblVendasFabricacao"),
         .sql = QStringLiteral(
                "SELECT DISTINCT GRL_ORDENS.ID_ORDEM AS ID_ORDEMSERVICO, GRL_ORDENS.CD_ORDEM AS CD_ORDEMSERVICO, "
                "GRL_ORDENS.DT_EMISSAO, GRL_ORDENS.TP_SITUACAO FROM DWQ_VENDAS_PRODUTOS, GRL_ORDENS "
                "WHERE DWQ_VENDAS_PRODUTOS.ID_VENDA = :ID_VENDA "
                "AND DWQ_VENDAS_PRODUTOS.ID_ORDEMFABRICACAO = GRL_ORDENS.ID_ORDEM"),
         .master = QStringLiteral("dtsVendas"),
         .readOnly = true,
         .columns = columns("ID_ORDEMSERVICO int required; CD_ORDEMSERVICO text(10); DT_EMISSAO date-time; "
                            "TP_SITUACAO text(1)"),
         .calculated = calculated("TX_SITUACAO text(40)")});

    // ---- finance instalments, quotations, requisitions, consultations and the registers
    add(tblComprasPagamentos, dtsComprasPagamentos,
        {.name = QStringLiteral("tblComprasPagamentos"),
         .sql = QStringLiteral(
                "SELECT * FROM BRM_PAGAMENTOS WHERE ID_LANCAMENTO = :ID_COMPRA AND TP_LANCAMENTO = 'SCP' "
                "AND TP_PAGAMENTO = 'R'"),
         .key = QStringLiteral("ID_PAGAMENTO"),
         .master = QStringLiteral("dtsCompras"),
         .columns = columns("ID_PAGAMENTO int required; ID_LANCAMENTO int; TP_LANCAMENTO text(3); "
                            "TP_PAGAMENTO text(1); ID_CONTA_CREDITO int; ID_CONTA_DESPESA int; ID_CENTROCUSTO int; "
                            "ID_FORMA_CREDITO int; ID_TIPODOCUMENTO int; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the payment instalments of the current purchase order, kept in the finance table
    // BRM_PAGAMENTOS, which also holds the purchase instalments. ID_LANCAMENTO carries the order's
    // ID through a parameter named after the master's ID_ORDEMCOMPRA. TP_LANCAMENTO 'SOC' and
    // TP_PAGAMENTO 'P' keep out rows of other kinds, such as tblComprasPagamentos' 'SCP' and 'R'.
    // Without both filters, an order and a purchase with the same ID would show each other's rows.
    add(tblOrdensCompraPagamentos, dtsOrdensCompraPagamentos,
        {.name = QStringLiteral("tblOrdensCompraPagamentos"),
         .sql = QStringLiteral(
                "SELECT * FROM BRM_PAGAMENTOS WHERE ID_LANCAMENTO = :ID_ORDEMCOMPRA AND TP_LANCAMENTO = "
                "'SOC' AND TP_PAGAMENTO = 'P'"),
         .master = QStringLiteral("dtsOrdensCompra"),
         .columns = columns("ID_PAGAMENTO int required; ID_LANCAMENTO int; TP_LANCAMENTO text(3); "
                            "TP_PAGAMENTO text(1); DT_LANCAMENTO date-time; DT_EMISSAO date-time; "
                            "ID_CONTA_CREDITO int; ID_CONTA_DESPESA int; ID_CENTROCUSTO int; ID_FORMA_CREDITO int; "
                            "ID_TIPODOCUMENTO int; TX_DESCRICAO text(100); TP_SITUACAO text(1); ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // These are the receivables of the current sale, kept in BRM_RECEBIMENTOS and told apart from
    // order receivables by TP_LANCAMENTO 'DWQ' and TP_RECEBIMENTO 'R'. They are sorted by due
    // date, so the instalments come in the order they fall due. The dataset is keyed on
    // ID_RECEBIMENTO. The header's tblVendasRecebimentosAfterInsert is the insert rule named for
    // these rows.
    add(tblVendasRecebimentos, dtsVendasRecebimentos,
        {.name = QStringLiteral("tblVendasRecebimentos"),
         .sql = QStringLiteral(
                "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_VENDA AND TP_LANCAMENTO = 'DWQ' "
                "AND TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
         .key = QStringLiteral("ID_RECEBIMENTO"),
         .master = QStringLiteral("dtsVendas"),
         .columns = columns("ID_RECEBIMENTO int required; ID_LANCAMENTO int; TP_LANCAMENTO text(3); "
                            "TP_RECEBIMENTO text(18); TP_SITUACAO text(1); DT_LANCAMENTO date-time; "
                            "DT_EMISSAO date-time; ID_CONTA_DEBITO int; ID_CONTA_CREDITO int; "
                            "ID_CONTA_RECEITA int; ID_CENTROCUSTO int; ID_FORMA_DEBITO int; ID_FORMA_CREDITO int; "
                            "ID_TIPODOCUMENTO int; TX_DESCRICAO text(100); ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the receivables of the current order, in the same table as the sale receivables
    // and selected by TP_LANCAMENTO 'SPD' and TP_RECEBIMENTO 'P'. The query sets no ORDER BY, so
    // the row order is whatever the database returns. The header names
    // tblPedidosRecebimentosAfterInsert and tblPedidosRecebimentosBeforePost as the rules for
    // these rows.
    add(tblPedidosRecebimentos, dtsPedidosRecebimentos,
        {.name = QStringLiteral("tblPedidosRecebimentos"),
         .sql = QStringLiteral(
                "SELECT * FROM BRM_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_PEDIDO AND TP_LANCAMENTO = 'SPD' "
                "AND TP_RECEBIMENTO = 'P'"),
         .master = QStringLiteral("dtsPedidos"),
         .columns = columns("ID_RECEBIMENTO int required; ID_LANCAMENTO int; TP_LANCAMENTO text(3); "
                            "TP_RECEBIMENTO text(18); ID_CONTA_DEBITO int; ID_CONTA_RECEITA int; "
                            "ID_CENTROCUSTO int; ID_FORMA_DEBITO int; ID_TIPODOCUMENTO int; "
                            "TX_DESCRICAO text(100); ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Quotations are sorted by number. TX_SITUACAO is calculated; the header declares
    // tblOrcamentosCalcFields for quotations and consultations. tblPedidos looks up CD_ORCAMENTO
    // here by ID_ORCAMENTO.
    add(tblOrcamentos, dtsOrcamentos,
        {.name = QStringLiteral("tblOrcamentos"),
         .sql = QStringLiteral("SELECT * FROM  DWQ_ORCAMENTOS ORDER BY CD_ORCAMENTO"),
         .columns = columns("ID_ORCAMENTO int required; CD_ORCAMENTO text(10); DT_ORCAMENTO date-time; "
                            "TP_SITUACAO text(1); TP_TABELA text(1); ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the lines of the current quotation. The product description comes through the join
    // under the alias TX_PRODUTO, the name the other line datasets give their looked-up
    // description, so no lookup is declared. Edits go to DWQ_ORCAMENTOS_PRODUTOS, keyed on
    // ID_ITEM.
    add(tblOrcamentosProdutos, dtsOrcamentosProdutos,
        {.name = QStringLiteral("tblOrcamentosProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                "DWQ_ORCAMENTOS_PRODUTOS.* FROM DWQ_PRODUTOS, DWQ_ORCAMENTOS_PRODUTOS WHERE "
                "DWQ_ORCAMENTOS_PRODUTOS.ID_ORCAMENTO = :ID_ORCAMENTO AND "
                "DWQ_ORCAMENTOS_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsOrcamentos"),
         .updateTable = QStringLiteral("DWQ_ORCAMENTOS_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_ORCAMENTO int; ID_PRODUTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // These are the components of the current quotation line, with dtsOrcamentosProdutos as master
    // and :ID_ITEM selecting the rows. Unlike the sale and order components, no product lookup is
    // declared for ID_COMPONENTE.
    add(tblOrcamentosComponentes, dtsOrcamentosComponentes,
        {.name = QStringLiteral("tblOrcamentosComponentes"),
         .sql = QStringLiteral(
                "SELECT DWQ_ORCAMENTOS_COMPONENTES.* FROM DWQ_ORCAMENTOS_COMPONENTES WHERE "
                "DWQ_ORCAMENTOS_COMPONENTES.ID_ITEM = :ID_ITEM"),
         .master = QStringLiteral("dtsOrcamentosProdutos"),
         .columns = columns("ID_ITEM_COMPONENTE int required; ID_ITEM int required; ID_COMPONENTE int required; "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Quotations from suppliers are keyed on ID_COTACAO and sorted by number. tblOrdensCompra
    // looks up CD_COTACAO here. The header declares tblCotacoesCalcFields for these rows.
    add(tblCotacoes, dtsCotacoes,
        {.name = QStringLiteral("tblCotacoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_COTACOES ORDER BY CD_COTACAO"),
         .key = QStringLiteral("ID_COTACAO"),
         .columns = columns("ID_COTACAO int required; CD_COTACAO text(10); DT_COTACAO date-time; "
                            "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the lines of the current supplier quotation, joined with DWQ_PRODUTOS for the code
    // and description. Edits are written to DWQ_COTACOES_PRODUTOS, keyed on ID_ITEM.
    add(tblCotacoesProdutos, dtsCotacoesProdutos,
        {.name = QStringLiteral("tblCotacoesProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_COTACOES_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_COTACOES_PRODUTOS WHERE DWQ_COTACOES_PRODUTOS.ID_COTACAO = :ID_COTACAO "
                "AND DWQ_COTACOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsCotacoes"),
         .updateTable = QStringLiteral("DWQ_COTACOES_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_COTACAO int; ID_PRODUTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Requisitions are sorted by number. tblOrdensCompra looks up CD_REQUISICAO here by
    // ID_REQUISICAO.
    add(tblRequisicoes, dtsRequisicoes,
        {.name = QStringLiteral("tblRequisicoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_REQUISICOES ORDER BY CD_REQUISICAO"),
         .columns = columns("ID_REQUISICAO int required; CD_REQUISICAO text(10); DT_REQUISICAO date-time; "
                            "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the lines of the current requisition, joined with DWQ_PRODUTOS and written to
    // DWQ_REQUISICOES_PRODUTOS, keyed on ID_ITEM. The literal splits after FROM, so the leading
    // space of the next piece keeps FROM and DWQ_PRODUTOS apart.
    add(tblRequisicoesProdutos, dtsRequisicoesProdutos,
        {.name = QStringLiteral("tblRequisicoesProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_REQUISICOES_PRODUTOS.* FROM"
                " DWQ_PRODUTOS, DWQ_REQUISICOES_PRODUTOS WHERE DWQ_REQUISICOES_PRODUTOS.ID_REQUISICAO = "
                ":ID_REQUISICAO AND DWQ_REQUISICOES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsRequisicoes"),
         .updateTable = QStringLiteral("DWQ_REQUISICOES_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_REQUISICAO int; ID_PRODUTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Consultations are read from KWQ_CONSULTAS and sorted by number, with a calculated
    // TX_SITUACAO. The header's tblOrcamentosCalcFields is declared for quotations and
    // consultations alike.
    add(tblConsultas, dtsConsultas,
        {.name = QStringLiteral("tblConsultas"),
         .sql = QStringLiteral("SELECT * FROM KWQ_CONSULTAS ORDER BY CD_CONSULTA"),
         .columns = columns("ID_CONSULTA int required; CD_CONSULTA text(10); DT_CONSULTA date-time; "
                            "TP_SITUACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time"),
         .calculated = calculated("TX_SITUACAO text(40)")});
    // These are the lines of the current consultation, from KWQ_CONSULTAS_PRODUTOS joined with
    // DWQ_PRODUTOS. The description comes under the alias TX_PRODUTO, as in the quotation lines.
    // Edits go to KWQ_CONSULTAS_PRODUTOS alone, keyed on ID_ITEM.
    add(tblConsultasProdutos, dtsConsultasProdutos,
        {.name = QStringLiteral("tblConsultasProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                "KWQ_CONSULTAS_PRODUTOS.* FROM DWQ_PRODUTOS, KWQ_CONSULTAS_PRODUTOS WHERE "
                "KWQ_CONSULTAS_PRODUTOS.ID_CONSULTA = :ID_CONSULTA AND KWQ_CONSULTAS_PRODUTOS.ID_PRODUTO = "
                "DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .master = QStringLiteral("dtsConsultas"),
         .updateTable = QStringLiteral("KWQ_CONSULTAS_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_CONSULTA int; ID_PRODUTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Fiscal operation codes are keyed on ID_CFOP and sorted by code. Sales and orders look up
    // both CD_CFOP and TX_TITULO here by ID_CFOP. TX_TITULO is not among the declared columns; it
    // reaches the lookups because the query is SELECT *.
    add(tblCFOP, dtsCFOP,
        {.name = QStringLiteral("tblCFOP"),
         .sql = QStringLiteral("SELECT * FROM DWQ_CFOP ORDER BY CD_CFOP"),
         .key = QStringLiteral("ID_CFOP"),
         .columns = columns("ID_CFOP int required; CD_CFOP text(20); TP_ICMS text(1); TP_IPI text(1); "
                            "TP_NF text(1); TP_EXPORTACAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Tax rates are sorted by TX_DESCRICAO. This dataset is the master of tblAliquotasCfop, whose
    // rows are selected by the current rate's ID_ALIQUOTA.
    add(tblAliquotas, dtsAliquotas,
        {.name = QStringLiteral("tblAliquotas"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ALIQUOTAS ORDER BY TX_DESCRICAO"),
         .columns = columns("ID_ALIQUOTA int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the CFOP rows of the current tax rate, selected by :ID_ALIQUOTA with dtsAliquotas
    // as master.
    add(tblAliquotasCfop, dtsAliquotasCfop,
        {.name = QStringLiteral("tblAliquotasCfop"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ALIQUOTAS_CFOP WHERE ID_ALIQUOTA = :ID_ALIQUOTA"),
         .master = QStringLiteral("dtsAliquotas"),
         .columns = columns("ID_ITEM int required; ID_ALIQUOTA int; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // ICMS rows are sorted by TX_ESTADO. Only the ID and the update stamp are declared; the
    // remaining columns come through SELECT *.
    add(tblIcms, dtsIcms,
        {.name = QStringLiteral("tblIcms"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ICMS ORDER BY TX_ESTADO"),
         .columns = columns("ID_ICMS int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Document series are sorted by code and then by description. The header's semear puts the
    // first series into an empty table when the module is created.
    add(tblSeries, dtsSeries,
        {.name = QStringLiteral("tblSeries"),
         .sql = QStringLiteral("SELECT * FROM DWQ_SERIES ORDER BY CD_SERIE, TX_DESCRICAO"),
         .columns = columns("ID_SERIE int required; CD_SERIE text(10); TP_SITUACAO text(1); ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Commission tables are keyed on ID_COMISSAO and sorted by description. Sales, orders and
    // client returns each carry an ID_COMISSAO.
    add(tblComissoes, dtsComissoes,
        {.name = QStringLiteral("tblComissoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_COMISSOES ORDER BY TX_DESCRICAO"),
         .key = QStringLiteral("ID_COMISSAO"),
         .columns = columns("ID_COMISSAO int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Sellers are sorted by name. Sales, orders and client returns look up TX_VENDEDOR here, and
    // sales also look up their manager's name by matching ID_GERENTE against ID_VENDEDOR. The
    // dataset is the master of two details, the seller's points of sale and makers.
    add(tblVendedores, dtsVendedores,
        {.name = QStringLiteral("tblVendedores"),
         .sql = QStringLiteral("SELECT * FROM DWQ_VENDEDORES ORDER BY TX_NOME"),
         .columns = columns("ID_VENDEDOR int required; TX_NOME text(60); TP_VENDEDOR text(1); TP_SITUACAO text(1); "
                            "ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the rows of the current seller from DWQ_VENDEDORES_KXJ, selected by :ID_VENDEDOR
    // with dtsVendedores as master.
    add(tblVendedoresPdv, dtsVendedoresPdv,
        {.name = QStringLiteral("tblVendedoresPdv"),
         .sql = QStringLiteral("SELECT * FROM DWQ_VENDEDORES_KXJ WHERE ID_VENDEDOR = :ID_VENDEDOR"),
         .master = QStringLiteral("dtsVendedores"),
         .columns = columns("ID_ITEM int required; ID_VENDEDOR int")});
    // These are the makers of the current seller, selected by :ID_VENDEDOR. ID_FABRICANTE matches
    // tblFabricantes, where sales and orders also look up TX_FABRICANTE.
    add(tblVendedoresFabricantes, dtsVendedoresFabricantes,
        {.name = QStringLiteral("tblVendedoresFabricantes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_VENDEDORES_FABRICANTES WHERE ID_VENDEDOR = :ID_VENDEDOR"),
         .master = QStringLiteral("dtsVendedores"),
         .columns = columns("ID_ITEM int required; ID_VENDEDOR int; ID_FABRICANTE int")});
    // Points of sale are keyed on ID_PONTOVENDA and sorted by name. Each row carries its own
    // location, cost centre and credit account IDs, and tblVendas names a point of sale in
    // ID_PONTOVENDA.
    add(tblPontosVenda, dtsPontosVenda,
        {.name = QStringLiteral("tblPontosVenda"),
         .sql = QStringLiteral("SELECT * FROM DWQ_PONTOSVENDA ORDER BY TX_NOME"),
         .key = QStringLiteral("ID_PONTOVENDA"),
         .columns = columns("ID_PONTOVENDA int required; TX_NOME text(60); ID_ESTOQUE int; ID_CENTROCUSTO int; "
                            "ID_CONTA_CREDITO int; TP_VENDA_INICIO text(18); TP_PORTA_BALCAO text(1); "
                            "TP_CORTE_BALCAO text(1); ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Referrals are sorted by name. tblVendas names one in ID_INDICACAO, and the header declares
    // tblIndicacoesAfterInsert for new rows.
    add(tblIndicacoes, dtsIndicacoes,
        {.name = QStringLiteral("tblIndicacoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_INDICACOES ORDER BY TX_NOME"),
         .columns = columns("ID_INDICACAO int required; ID_CENTROCUSTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // This dataset's master lives in another module and is written as module name, dot, data
    // source name. Its rows follow whichever client is current in dtmBresmoltra's dtsClientes,
    // selected by :ID_CLIENTE.
    add(tblClientesMovimento, dtsClientesMovimento,
        {.name = QStringLiteral("tblClientesMovimento"),
         .sql = QStringLiteral("SELECT * FROM DWQ_CLIENTES_MOVIMENTO WHERE ID_CLIENTE = :ID_CLIENTE"),
         .master = QStringLiteral("dtmBresmoltra.dtsClientes"),
         .columns = columns("ID_ITEM int required; ID_CLIENTE int")});
    // These are the products linked to a client, joined with DWQ_PRODUTOS for the code and
    // description. Edits go to DWQ_CLIENTES_PRODUTOS alone, keyed on ID_ITEM, and the rows are
    // selected by the :ID_CLIENTE parameter.
    add(tblClientesProdutos, dtsClientesProdutos,
        {.name = QStringLiteral("tblClientesProdutos"),
         .sql = QStringLiteral(
                "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, DWQ_CLIENTES_PRODUTOS.* FROM "
                "DWQ_PRODUTOS, DWQ_CLIENTES_PRODUTOS WHERE DWQ_CLIENTES_PRODUTOS.ID_CLIENTE = :ID_CLIENTE "
                "AND DWQ_CLIENTES_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO"),
         .key = QStringLiteral("ID_ITEM"),
         .updateTable = QStringLiteral("DWQ_CLIENTES_PRODUTOS"),
         .columns = columns("ID_ITEM int required; ID_CLIENTE int; ID_PRODUTO int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Carriers are sorted by name. Purchases, sales, orders and purchase orders look up
    // TX_TRANSPORTADORA here by ID_TRANSPORTADORA. The dataset is the master of the carrier
    // contacts.
    add(tblTransportadoras, dtsTransportadoras,
        {.name = QStringLiteral("tblTransportadoras"),
         .sql = QStringLiteral("SELECT * FROM DWQ_TRANSPORTADORAS ORDER BY TX_NOME"),
         .columns = columns("ID_TRANSPORTADORA int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // These are the contacts of the current carrier, selected by :ID_TRANSPORTADORA and sorted by
    // name within that carrier.
    add(tblTransportadorasContatos, dtsTransportadorasContatos,
        {.name = QStringLiteral("tblTransportadorasContatos"),
         .sql = QStringLiteral(
                "SELECT * FROM DWQ_TRANSPORTADORAS_CONTATOS WHERE ID_TRANSPORTADORA = :ID_TRANSPORTADORA "
                "ORDER BY TX_NOME"),
         .master = QStringLiteral("dtsTransportadoras"),
         .columns = columns("ID_CONTATO int required; ID_TRANSPORTADORA int; ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Drivers are sorted by name; tblVendas names one in ID_MOTORISTA.
    add(tblMotoristas, dtsMotoristas,
        {.name = QStringLiteral("tblMotoristas"),
         .sql = QStringLiteral("SELECT * FROM DWQ_MOTORISTAS ORDER BY TX_NOME"),
         .columns = columns("ID_MOTORISTA int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Routes are sorted by description; tblVendas names one in ID_ROTA.
    add(tblRotas, dtsRotas,
        {.name = QStringLiteral("tblRotas"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ROTAS ORDER BY TX_DESCRICAO"),
         .columns = columns("ID_ROTA int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});
    // Applications are sorted by description. Purchase lines and purchase order lines look up
    // TX_APLICACAO here, while sale and order lines carry ID_APLICACAO together with a
    // PR_APLICACAO percentage.
    add(tblAplicacoes, dtsAplicacoes,
        {.name = QStringLiteral("tblAplicacoes"),
         .sql = QStringLiteral("SELECT * FROM DWQ_APLICACOES ORDER BY TX_DESCRICAO"),
         .columns = columns("ID_APLICACAO int required; TP_SITUACAO text(1); ID_USUARIO int; "
                            "DT_ATUALIZACAO date-time")});
    // Finishes are sorted by description; sale and order lines carry ID_ACABAMENTO with a
    // PR_ACABAMENTO percentage. This is the last declaration, so by the statement after it every
    // pointer in this part, tblVendasProdutos included, has been assigned.
    add(tblAcabamentos, dtsAcabamentos,
        {.name = QStringLiteral("tblAcabamentos"),
         .sql = QStringLiteral("SELECT * FROM DWQ_ACABAMENTOS ORDER BY TX_DESCRICAO"),
         .columns = columns("ID_ACABAMENTO int required; ID_USUARIO int; DT_ATUALIZACAO date-time")});

    // The sale lines' calculated taxes are worked out when a row is read, not on every change.
    tblVendasProdutos->setAutoCalcFields(false);
}
