/*
 * Declares the stock and product tables of this data module, from configuration and registers
 * through products and their details to stock movement documents (entries, exits, transfers,
 * counts), and publishes the instance through the global dtmDarvo. Each table is one declare call:
 * SQL text, key, master data source, update table, a column list parsed from "NAME type" entries,
 * and lookups written as "RESULT type = FIELD of [module.]table by LOCAL = REMOTE [else
 * FALLBACK]". Detail tables name their master by its data source name, and their query parameters
 * match columns of that master. declareRegisters ends by storing each table's data source in a dts
 * member, which the constructor's later steps and the forms use.
 */
#include "data/udtmDarvo.h"

#include "data/udtmSistema.h"

#include <QRegularExpression>

// Global handle to the one live module. The constructor sets it and the destructor clears it, but
// only if it still points at the instance being destroyed, so an older instance going away never
// clears a newer one.
TdtmDarvo *dtmDarvo = nullptr;

// dtmSistema is dereferenced here for its IBODatabase, so the system module must be created before
// this one; the module registers itself under the name "dtmDarvo".
TdtmDarvo::TdtmDarvo(QObject *parent) : data::DataModule(QStringLiteral("dtmDarvo"), dtmSistema->IBODatabase, parent)
{
    // Assigned before any table is declared, so code reached during the rest of construction that
    // goes through the global already finds this instance.
    dtmDarvo = this;
    // This step is the one that fills the dts members, at its very end; anything that needs those
    // members must run after it.
    declareRegisters();
    // Runs second, after every register and movement table of declareRegisters exists.
    declareCommercial();
    // Runs after both declaration steps, so every table and data source they create is already in
    // place when it starts.
    bindRecordRules();
    // Called last, once every table, data source and rule has been declared and bound.
    DataModuleCreate();
}

// Leaves the global alone when another instance has taken it over since this one was built.
TdtmDarvo::~TdtmDarvo()
{
    // For example, if a second module was built and set the global, destroying the first one keeps
    // the global pointing at the second.
    if (dtmDarvo == this)
        dtmDarvo = nullptr;
}

namespace {

using data::Calculated;
using data::Column;
using data::Lookup;

using data::calculated;
using data::columns;
using data::lookup;

// Returns a reference into the caller's list, so the caller can change a parsed column (its
// display format) in place before the list goes into a declaration. The search is linear and the
// first column with that name wins if a name repeats.
Column &column(QList<Column> &list, const QString &name)
{
    // Exact, case-sensitive comparison against the name as parsed from the column string.
    for (Column &c : list)
        if (c.name == name)
            return c;
    // A misspelt name or a column missing from the list stops construction with std::logic_error
    // instead of leaving the format unset. For example, header() on a list without NR_ITENS throws
    // "coluna NR_ITENS não declarada". The message goes through toStdString, which yields UTF-8.
    throw std::logic_error(QStringLiteral("coluna %1 não declarada").arg(name).toStdString());
}

// The number of items of a document header is a count, shown as one.
QList<Column> header(const QString &list)
{
    // The list is parsed first, then the one column is adjusted. All three callers (entries,
    // exits, transfers) declare NR_ITENS, and a header list without it throws from column().
    QList<Column> out = columns(list);
    // "#,##0" is a pattern with no decimal places, so the item count never shows a fractional
    // part.
    column(out, QStringLiteral("NR_ITENS")).displayFormat = QStringLiteral("#,##0");
    return out;
}

// Master name shared by the product detail tables. Each of them filters by :ID_PRODUTO, which
// matches the ID_PRODUTO column of the products data source. Renaming that data source means
// changing only this constant, plus the data source list at the end of declareRegisters.
const QString kProductDetail = QStringLiteral("dtsProdutos");

} // namespace

// Each declare call takes a spec with designated initializers and returns the table that is stored
// in the member. C++20 requires designated initializers to appear in the order the fields are
// declared, so a new spec must keep the order seen here: name, sql, key, master, updateTable or
// source, columns, lookups, calculated, orderingItems. Fields left out take their defaults, and
// some tables here set no key at all.
void TdtmDarvo::declareRegisters()
{
    // ---------------------------------------------------------------- configuration, registers
    tblConfiguracao = declare({
        .name = QStringLiteral("tblConfiguracao"),
        .sql = QStringLiteral("select * from DWQ_CONFIGURACAO"),
        .key = QStringLiteral("ID_CONFIGURACAO"),
        .columns = columns(QStringLiteral(
            "ID_CONFIGURACAO int required; TX_TABELA_A text(40); TX_TABELA_B text(40); TX_TABELA_C text(40); "
            "TX_TABELA_D text(40); TX_TABELA_E text(40); TX_TABELA_F text(40); ID_FUNCAO_VENDEDOR int; "
            "ID_ESTOQUE_VENDA int; ID_ESTOQUE_COMPRA int; ID_COMISSAO int; TP_APLICACAO text(1); TP_TABELA text(1); "
            "TP_CALCULO_PRECO text(1); TP_ARREDONDAMENTO text(1); NR_LINHAS_PEDIDO int; NR_LINHAS_VENDA int; "
            "TP_ESTOQUE_PERGUNTA text(1); TP_ESTOQUE_NEGATIVO text(1); TP_ESTOQUE_ZERADO text(1); "
            "TP_LOTE_PERGUNTA text(1); TP_LOTE_NEGATIVO text(1); TP_LOTE_ZERADO text(1); TP_COMPRAS_LOTE text(1); "
            "TP_VENDAS_SIMPLES text(1); TP_VENDAS_COMPLETA text(1); TP_VENDAS_LOTE text(1); ID_ESTOQUE_PEDIDO int; "
            "ID_CONTA_CREDITO int; ID_CONTA_RECEITA int; ID_CONTA_DEBITO int; ID_FORMA_LIMITE int; "
            "TP_ORDEM_PRODUTOS text(1); TP_FILTRO_PRODUTOS text(1); PR_IPI_VENDA dec(9,2); "
            "TX_PORTA_MATRICIAL text(10); NR_LINHAS_CORTE int; NR_CRIPTOGRAFIA int; TP_PEDIDOS_RECEBIMENTOS text(1); "
            "TP_VENDAS_RECEBIMENTOS text(1); ID_CENTROCUSTO int; ID_TIPODOCUMENTO int; TP_MOVIMENTO text(1); "
            "TP_PEDIDOS_AGRUPAR text(1); TP_VENDAS_AGRUPAR text(1); TX_NFE_CERTIFICADO text(60); "
            "TX_NFE_ESTADO text(2); TP_NFE_AMBIENTE text(1); TP_NFE_TABELA text(1); TP_NFE_CRT text(1); "
            "TX_NFE_MENSAGEM_1 text(255); TX_NFE_MENSAGEM_2 text(255); TP_NFE_SIMPLES text(1); "
            "TP_NFE_ISENTO text(1); TP_PEDIDOS_HISTORICO text(1); PR_ICMS_CREDITO dec(9,2); "
            "PR_ICMS_VENDA dec(9,2); TX_ESPECIE text(10); NR_QUANTIDADE_VOLUME int; NR_DIGITOS_LOTE int; "
            "TP_NUMERO_BOLETOS text(1); ID_USUARIO int; DT_ATUALIZACAO date-time; TP_NFE_TRIBUTOS text(1); "
            "NR_NFE_TRIBUTOS float; CD_CSOSN text(10); CD_IPI text(10); CD_PIS text(10); CD_COFINS text(10); "
            "TP_MULTI_EMPRESA text(1)")),
    });

    // Shows how a lookup reads. For a location row with ID_CENTROCUSTO = 7, TX_CENTROCUSTO holds
    // the TX_TITULO of the tblCentrosCusto row whose ID_CENTROCUSTO is 7. That source table
    // belongs to the dtmBresmoltra module, named by the prefix before the dot.
    tblEstoques = declare({
        .name = QStringLiteral("tblEstoques"),
        .sql = QStringLiteral("SELECT * FROM DWQ_ESTOQUES ORDER BY TX_DESCRICAO"),
        .key = QStringLiteral("ID_ESTOQUE"),
        .columns = columns(QStringLiteral("TX_DESCRICAO text(40); ID_ESTOQUE int required; ID_CENTROCUSTO int; "
                                          "TP_SITUACAO text(1); TP_PADRAO text(1); ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("TX_CENTROCUSTO text(40) = TX_TITULO of dtmBresmoltra.tblCentrosCusto "
                                          "by ID_CENTROCUSTO = ID_CENTROCUSTO"))},
    });

    // Built as a separate list rather than inline, so the PR_REPRESENTANTE format can be set
    // through column() before the list goes into the declaration below.
    QList<Column> fabricantes = columns(QStringLiteral("ID_FABRICANTE int required; CD_FABRICANTE text(10); TX_NOME text(40); "
                                                      "PR_REPRESENTANTE dec(9,2); TP_SITUACAO text(1); ID_USUARIO int; "
                                                      "DT_ATUALIZACAO date-time"));
    // The commission is a percentage.
    column(fabricantes, QStringLiteral("PR_REPRESENTANTE")).displayFormat = QStringLiteral("0.00%");
    // Manufacturers ordered by name. tblProdutos looks up TX_NOME here through ID_FABRICANTE to
    // show the manufacturer of each product.
    tblFabricantes = declare({
        .name = QStringLiteral("tblFabricantes"),
        .sql = QStringLiteral("SELECT * FROM DWQ_FABRICANTES ORDER BY TX_NOME"),
        .key = QStringLiteral("ID_FABRICANTE"),
        .columns = fabricantes,
    });

    // Classes ordered by description. Its data source dtsClasses is the master of
    // tblClassesGrupos, whose :ID_CLASSE parameter matches this table's ID_CLASSE column.
    tblClasses = declare({
        .name = QStringLiteral("tblClasses"),
        .sql = QStringLiteral("SELECT * FROM DWQ_CLASSES ORDER BY TX_DESCRICAO"),
        .columns = columns(QStringLiteral("TX_DESCRICAO text(40); ID_CLASSE int required; CD_CLASSE text(10); "
                                          "TP_SITE text(1); ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // One column list shared by the two tables over DWQ_GRUPOS, so they expose the same columns.
    // One reads every group; the other reads only the current class's groups.
    const QString grupos = QStringLiteral("TX_DESCRICAO text(40); ID_GRUPO int required; ID_CLASSE int; "
                                          "CD_GRUPO text(10); TP_SITE text(1); ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time");
    // Every group, whatever its class, ordered by description.
    tblGrupos = declare({
        .name = QStringLiteral("tblGrupos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_GRUPOS ORDER BY TX_DESCRICAO"),
        .key = QStringLiteral("ID_GRUPO"),
        .columns = columns(grupos),
    });
    // Only the groups whose ID_CLASSE equals :ID_CLASSE of the current dtsClasses row; the
    // parameter takes its name from that master column.
    tblClassesGrupos = declare({
        .name = QStringLiteral("tblClassesGrupos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_GRUPOS WHERE ID_CLASSE = :ID_CLASSE ORDER BY TX_DESCRICAO"),
        .key = QStringLiteral("ID_GRUPO"),
        .master = QStringLiteral("dtsClasses"),
        .columns = columns(grupos),
    });

    // Description lines keyed by ID_HISTORICO. The entry, exit and transfer headers look up
    // TX_DESCRICAO here to show their TX_HISTORICO.
    tblHistorico = declare({
        .name = QStringLiteral("tblHistorico"),
        .sql = QStringLiteral("SELECT * FROM DWQ_HISTORICO ORDER BY TX_DESCRICAO"),
        .columns = columns(QStringLiteral("TX_DESCRICAO text(60); ID_HISTORICO int required; TP_SITUACAO text(1); "
                                          "ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // Product types, each with one-letter flags for sale, purchase, service, manufacture,
    // component and fixed-asset use.
    tblTipos = declare({
        .name = QStringLiteral("tblTipos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_TIPOS ORDER BY TX_DESCRICAO"),
        .columns = columns(QStringLiteral("TX_DESCRICAO text(60); ID_TIPO int required; TP_VENDA text(1); "
                                          "TP_COMPRA text(1); TP_SERVICO text(1); TP_FABRICACAO text(1); "
                                          "TP_COMPONENTE text(1); TP_IMOBILIZADO text(1); TP_SITUACAO text(1); "
                                          "ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // The query has no ORDER BY, so size rows come in whatever order the database returns them.
    // Each row carries ten size codes, CD_TAMANHO_01 to CD_TAMANHO_10.
    tblTamanhos = declare({
        .name = QStringLiteral("tblTamanhos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_TAMANHOS"),
        .columns = columns(QStringLiteral(
            "TX_DESCRICAO text(60); ID_TAMANHO int required; CD_TAMANHO_01 text(10); CD_TAMANHO_02 text(10); "
            "CD_TAMANHO_03 text(10); CD_TAMANHO_04 text(10); CD_TAMANHO_05 text(10); CD_TAMANHO_06 text(10); "
            "CD_TAMANHO_07 text(10); CD_TAMANHO_08 text(10); CD_TAMANHO_09 text(10); CD_TAMANHO_10 text(10); "
            "ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // Units ordered by their short code TX_UNIDADE, six characters at most, each with its own
    // NR_DECIMAIS.
    tblUnidades = declare({
        .name = QStringLiteral("tblUnidades"),
        .sql = QStringLiteral("SELECT * FROM DWQ_UNIDADES ORDER BY TX_UNIDADE"),
        .columns = columns(QStringLiteral("ID_UNIDADE int required; TX_UNIDADE text(6); NR_DECIMAIS int; "
                                          "TX_DESCRICAO text(40); ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // ---------------------------------------------------------------- products
    tblProdutos = declare({
        .name = QStringLiteral("tblProdutos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO"),
        .key = QStringLiteral("ID_PRODUTO"),
        .columns = columns(QStringLiteral(
            "CD_PRODUTO text(20); TX_DESCRICAO text(100); CD_PRODUTO_FABRICANTE text(20); PR_MARGEM_A dec(9,2); "
            "TP_SITUACAO text(1); ID_PRODUTO int required; TP_CLASSIFICACAO text(1); TP_PRODUTO text(1); "
            "CD_EAN text(20); ID_CLASSE int; ID_GRUPO int; ID_FABRICANTE int; CD_CLASSIFICACAO_FISCAL text(20); "
            "CD_SITUACAO_TRIBUTARIA text(10); CD_MINISTERIO_SAUDE text(20); TX_CONTEUDO text(40); "
            "DT_COMPRA date-time; VL_COMPRA money; VL_FRETE money; TP_CONSIGNADO text(1); ID_CONSIGNATARIO int; "
            "PR_COMISSAO dec(9,2); VL_DESCONTO money; DT_DESCONTO date-time; VL_CUSTO money; VL_OUTROS money; "
            "VL_SUBSTITUICAO_TRIBUTARIA money; PR_DIFERENCA_ICMS dec(9,2); VL_DIFERENCA_ICMS money; "
            "DT_CUSTO date-time; VL_MAIOR_CUSTO money; DT_MAIOR_CUSTO date-time; VL_MENOR_CUSTO money; "
            "DT_MENOR_CUSTO date-time; PR_DESCONTO_CUSTO dec(9,2); VL_DESCONTO_CUSTO money; "
            "PR_FINANCEIRO_CUSTO dec(9,2); VL_FINANCEIRO_CUSTO money; PR_MARGEM_B dec(9,2); PR_MARGEM_C dec(9,2); "
            "PR_MARGEM_D dec(9,2); PR_MARGEM_E dec(9,2); PR_MARGEM_F dec(9,2); PR_ICMS_COMPRA dec(9,2); "
            "TP_ICMS_VENDA text(1); PR_ICMS_VENDA dec(9,2); PR_IPI_COMPRA dec(9,2); PR_IPI_VENDA dec(9,2); "
            "PR_LUCRO_SUBSTITUICAO dec(9,2); VL_VENDA_A money; VL_VENDA_B money; VL_VENDA_C money; "
            "VL_VENDA_D money; VL_VENDA_E money; VL_VENDA_F money; TP_CALCULO text(2); "
            "TX_DESCRICAO_REDUZIDA text(40); TL_DESCRICAO_COMPLETA memo; NR_LARGURA float; NR_ALTURA float; "
            "NR_COMPRIMENTO float; TX_LOCALIZACAO text(60); TX_UNIDADE_ESTOQUE text(6); "
            "NR_QUANTIDADE_EMBALAGEM float; TX_UNIDADE_EMBALAGEM text(6); NR_FATOR_COMPRA float; "
            "TX_UNIDADE_COMPRA text(6); TP_FATOR_COMPRA text(1); NR_PESO_BRUTO float; NR_PESO_LIQUIDO float; "
            "TP_IMPRIMIR text(1); ID_ALIQUOTA int; NR_ETIQUETAS int; VL_IPI float; NR_VALIDADE int; "
            "TP_VALIDADE text(1); TP_VENDAS text(1); TP_COMPRAS text(1); TP_FABRICACAO text(1); TP_LOTE text(1); "
            "CD_LOTE text(10); TP_PRECO text(1); ID_CONTA_DESPESA int; TP_SERIE text(1); TP_GARANTIA text(1); "
            "NR_GARANTIA int; TP_COMPONENTES text(1); TP_ESTOQUE text(1); NR_DECIMAIS int; "
            "TX_NORMA_TECNICA text(20); TX_TAMANHO text(10); CD_CLASSIFICACAO_EXPORTACAO text(20); "
            "NR_FATOR_FABRICACAO float; TX_UNIDADE_FABRICACAO text(6); TP_FATOR_FABRICACAO text(1); "
            "DT_CADASTRO date-time; TP_VITRINE text(1); TP_SITE text(1); ID_TAMANHO int; ID_COR int; ID_GRADE int; "
            "TP_BALANCA text(1); CD_ATALHO text(10); TX_DESCRICAO_INGLES text(100); "
            "TX_DESCRICAO_ESPANHOL text(100); CD_MODELO text(20); ID_MODELO int; NR_FABRICACAO_QUANTIDADE float; "
            "VL_FABRICACAO_PRODUTOS money; VL_FABRICACAO_SERVICOS money; VL_FABRICACAO_CUSTO money; "
            "VL_COMISSAO date-time; VL_ICMS_COMPRA float; VL_ICMS_VENDA float; VL_IPI_COMPRA float; "
            "TP_TABELA text(1); TX_PROCESSO_VERSAO text(10); ID_TIPO int; TP_ICMS_ISENTO text(1); "
            "CD_CSOSN text(10); PR_PERDA_COMPRIMENTO dec(9,2); NR_PERDA_LARGURA float; "
            "VL_FABRICACAO_MEDIO money; VL_FABRICACAO_MINIMO money; VL_FABRICACAO_MAXIMO money; "
            "VL_FABRICACAO_UNITARIO money; DT_PROMOCAO date-time; VL_PROMOCAO money; ID_USUARIO int; "
            "DT_ATUALIZACAO date-time; CD_CEST text(20); CD_CST text(10); TP_GRADE text(1); CD_GRADE text(20)")),
        .lookups = {lookup(QStringLiteral("TX_FABRICANTE text(60) = TX_NOME of tblFabricantes "
                                          "by ID_FABRICANTE = ID_FABRICANTE"))},
        .orderingItems = {QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_DESCRICAO"), QStringLiteral("CD_EAN"),
                          QStringLiteral("CD_PRODUTO_FABRICANTE")},
    });

    // Stock settings per location for the current product, ordered by ID_ESTOQUE. TX_ESTOQUE comes
    // from tblEstoques in this module by ID_ESTOQUE. The three calculated columns are not columns
    // of the query.
    tblProdutosEstoques = declare({
        .name = QStringLiteral("tblProdutosEstoques"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_ESTOQUES WHERE  ID_PRODUTO = :ID_PRODUTO ORDER BY ID_ESTOQUE"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_ITEM int required; ID_PRODUTO int required; ID_ESTOQUE int required; "
                                          "TX_ENDERECAMENTO text(20); NR_ESTOQUE_MAXIMO float; "
                                          "NR_ESTOQUE_PEDIDO float; NR_ESTOQUE_MINIMO float; TP_REGULADOR text(1); "
                                          "ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("TX_ESTOQUE text(60) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE = ID_ESTOQUE"))},
        // Declared for the balance, reserved and ordered quantities; left empty on purpose
        // (forms that need them ask the balance routines).
        .calculated = calculated(QStringLiteral("NR_ESTOQUE_ATUAL float; NR_ESTOQUE_RESERVADO float; "
                                                "NR_ESTOQUE_COMPRADO float")),
    });

    // Lots of the current product, ordered by lot code. Its data source dtsProdutosLotes is the
    // master of tblProdutosSeries.
    tblProdutosLotes = declare({
        .name = QStringLiteral("tblProdutosLotes"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_LOTES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY CD_LOTE"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("CD_LOTE text(10); ID_LOTE int required; ID_PRODUTO int required; "
                                          "DT_ENTRADA date-time; DT_FABRICACAO date-time; TX_VALIDADE text(20); "
                                          "NR_TOTAL_FABRICADO float; NR_ESTOQUE_ATUAL float; "
                                          "NR_ESTOQUE_RESERVADO float; TP_IMPRIMIR text(1); ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time")),
    });

    // Takes two parameters, :ID_PRODUTO and :ID_LOTE, both columns of the lots master. Serial
    // numbers therefore follow the lot selected under the selected product, not every lot of that
    // product. ID_COMPRA and ID_VENDA are plain integer columns here.
    tblProdutosSeries = declare({
        .name = QStringLiteral("tblProdutosSeries"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_SERIES WHERE ID_PRODUTO = :ID_PRODUTO AND ID_LOTE = :ID_LOTE "
                              "ORDER BY CD_SERIE"),
        .master = QStringLiteral("dtsProdutosLotes"),
        .columns = columns(QStringLiteral("CD_SERIE text(20); ID_SERIE int required; ID_PRODUTO int required; "
                                          "ID_LOTE int required; ID_COMPRA int; ID_VENDA int; ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time")),
    });

    // Photos of the current product. The query has no ORDER BY even though each row carries
    // NR_SEQUENCIA, so any ordering by it must be done by whoever reads the rows.
    tblProdutosFotos = declare({
        .name = QStringLiteral("tblProdutosFotos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = :ID_PRODUTO"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_FOTO int required; ID_PRODUTO int required; NR_SEQUENCIA int; "
                                          "TX_IMAGEM text(60); TX_DESCRICAO text(60); TP_PRINCIPAL text(1); "
                                          "TP_SITE text(1); ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // Two lookups share one key into the dtmBresmoltra suppliers table: one supplies the phone,
    // the other the name. Rows come by last purchase date, oldest first under the default
    // ascending order.
    tblProdutosFornecedores = declare({
        .name = QStringLiteral("tblProdutosFornecedores"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FORNECEDORES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY DT_COMPRA"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_PRODUTO int required; ID_FORNECEDOR int required; "
                                          "CD_PRODUTO_FORNECEDOR text(20); DT_COMPRA date-time; VL_COMPRA money; "
                                          "ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("TX_TELEFONE text(40) = TX_TELEFONE of dtmBresmoltra.tblFornecedores "
                                          "by ID_FORNECEDOR = ID_FORNECEDOR")),
                    lookup(QStringLiteral("TX_FORNECEDOR text(40) = TX_NOME of dtmBresmoltra.tblFornecedores "
                                          "by ID_FORNECEDOR = ID_FORNECEDOR"))},
    });

    // ID_COMPONENTE holds another product's ID_PRODUTO. The two lookups map it onto
    // tblListagemProdutos (ID_COMPONENTE = ID_PRODUTO), the narrow product list declared further
    // down, not onto tblProdutos. For example, a component line with ID_COMPONENTE = 15 shows the
    // code and description of listed product 15.
    tblProdutosComponentes = declare({
        .name = QStringLiteral("tblProdutosComponentes"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_COMPONENTES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY NR_ITEM"),
        .key = QStringLiteral("ID_ITEM"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_ITEM int required; ID_PRODUTO int required; ID_COMPONENTE int required; "
                                          "NR_ITEM int; NR_QUANTIDADE float; TX_UNIDADE text(6); ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("CD_PRODUTO text(60) = CD_PRODUTO of tblListagemProdutos "
                                          "by ID_COMPONENTE = ID_PRODUTO")),
                    lookup(QStringLiteral("TX_PRODUTO text(100) = TX_DESCRICAO of tblListagemProdutos "
                                          "by ID_COMPONENTE = ID_PRODUTO"))},
    });

    // Quantity bands (NR_MINIMO to NR_MAXIMO) for the current product. Each band carries the same
    // six margin and sale-value pairs, A to F, that the product row has.
    tblProdutosPrecos = declare({
        .name = QStringLiteral("tblProdutosPrecos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_PRECOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY  ID_PRECO"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral(
            "NR_MINIMO float; NR_MAXIMO float; PR_MARGEM_A dec(9,2); VL_VENDA_A money; PR_MARGEM_B dec(9,2); "
            "VL_VENDA_B money; PR_MARGEM_C dec(9,2); VL_VENDA_C money; PR_MARGEM_D dec(9,2); VL_VENDA_D money; "
            "PR_MARGEM_E dec(9,2); VL_VENDA_E money; PR_MARGEM_F dec(9,2); VL_VENDA_F money; "
            "ID_PRECO int required; ID_PRODUTO int; ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // TX_DESCRICAO is declared as calculated, not read from DWQ_PRODUTOS_FORMATOS, and nothing in
    // this method gives it a value. Rows come ordered by NR_QUANTIDADE.
    tblProdutosFormatos = declare({
        .name = QStringLiteral("tblProdutosFormatos"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FORMATOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY NR_QUANTIDADE"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_FORMATO int required; ID_PRODUTO int required; NR_QUANTIDADE int; "
                                          "NR_LARGURA float; NR_COMPRIMENTO float; ID_USUARIO int; "
                                          "DT_ATUALIZACAO date-time")),
        .calculated = calculated(QStringLiteral("TX_DESCRICAO text(40)")),
    });

    // Applications of the current product, ordered by description, each with its own PR_CALCULO
    // percentage.
    tblProdutosAplicacoes = declare({
        .name = QStringLiteral("tblProdutosAplicacoes"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_APLICACOES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY TX_DESCRICAO"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_APLICACAO int required; ID_PRODUTO int required; TX_DESCRICAO text(40); "
                                          "PR_CALCULO dec(9,2); ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // Extra EAN codes of the current product, beyond the CD_EAN on the product row, ordered by
    // code.
    tblProdutosEan = declare({
        .name = QStringLiteral("tblProdutosEan"),
        .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS_EAN WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY CD_EAN"),
        .master = kProductDetail,
        .columns = columns(QStringLiteral("ID_ITEM int required; ID_PRODUTO int required; CD_EAN text(20); "
                                          "ID_USUARIO int; DT_ATUALIZACAO date-time")),
    });

    // Reads only nine columns of DWQ_PRODUTOS and has no ORDER BY, while naming code and
    // description as its ordering items. The component lookups above read code and description
    // from it through ID_PRODUTO. VL_COMPRA is declared float here, where the full product table
    // has money.
    tblListagemProdutos = declare({
        .name = QStringLiteral("tblListagemProdutos"),
        .sql = QStringLiteral("SELECT ID_PRODUTO, CD_PRODUTO, CD_PRODUTO_FABRICANTE, TX_DESCRICAO, TX_UNIDADE_ESTOQUE, "
                              "TX_UNIDADE_EMBALAGEM, TX_UNIDADE_COMPRA, VL_COMPRA, TX_NORMA_TECNICA FROM DWQ_PRODUTOS"),
        .key = QStringLiteral("ID_PRODUTO"),
        .source = QStringLiteral("-"),
        .columns = columns(QStringLiteral("ID_PRODUTO int required; CD_PRODUTO text(20); TX_DESCRICAO text(100); "
                                          "TX_UNIDADE_ESTOQUE text(6); TX_UNIDADE_EMBALAGEM text(6); "
                                          "TX_UNIDADE_COMPRA text(6); VL_COMPRA float; "
                                          "CD_PRODUTO_FABRICANTE text(20); TX_NORMA_TECNICA text(20)")),
        .orderingItems = {QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_DESCRICAO")},
    });

    // ---------------------------------------------------------------- movement documents
    // The lines show their product's code and description from the shared product list,
    // which the forms narrow (active products, a location's products). The lines' own query
    // brings both from the product table as well, under "_1" names beside the lookups of the
    // same names, and the lookups fall back to them: a line never shows or prints blank.
    // The product table is joined from the left, so a line whose product is missing still
    // shows (and can be mended or deleted) instead of hiding in the database; lines come in
    // the order they were entered.
    tblEntradas = declare({
        .name = QStringLiteral("tblEntradas"),
        .sql = QStringLiteral("SELECT * FROM DWQ_ENTRADAS ORDER BY CD_ENTRADA"),
        .columns = header(QStringLiteral(
            "ID_ENTRADA int required; CD_ENTRADA text(10); DT_ENTRADA date-time; TP_SITUACAO text(1); "
            "TP_TABELA text(1); ID_ESTOQUE int; ID_CENTROCUSTO int; ID_HISTORICO int; ID_CONTA_RECEITA int; "
            "NR_ITENS int; VL_TOTAL money; TL_OBSERVACOES memo; ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("TX_CONTA_RECEITA text(60) = TX_TITULO of dtmBresmoltra.tblContasDespesas "
                                          "by ID_CONTA_RECEITA = ID_PLANOCONTA")),
                    lookup(QStringLiteral("TX_HISTORICO text(60) = TX_DESCRICAO of tblHistorico "
                                          "by ID_HISTORICO = ID_HISTORICO")),
                    lookup(QStringLiteral("TX_CENTROCUSTO text(60) = TX_TITULO of dtmBresmoltra.tblCentrosCusto "
                                          "by ID_CENTROCUSTO = ID_CENTROCUSTO")),
                    lookup(QStringLiteral("TX_ESTOQUE text(60) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE = ID_ESTOQUE"))},
    });
    // A status another workstation wrote since the screen read the header is never
    // overwritten by this one (nor a transfer's receipt date).
    tblEntradas->setWatchedColumns({QStringLiteral("TP_SITUACAO")});

    // The query joins lines with products, so updateTable names DWQ_ENTRADAS_PRODUTOS as the one
    // table that edits to these rows are written back to. Its :ID_ENTRADA parameter matches the
    // ID_ENTRADA column of the dtsEntradas master.
    tblEntradasProdutos = declare({
        .name = QStringLiteral("tblEntradasProdutos"),
        .sql = QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "DWQ_ENTRADAS_PRODUTOS.* FROM DWQ_ENTRADAS_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
                              "ON DWQ_PRODUTOS.ID_PRODUTO = DWQ_ENTRADAS_PRODUTOS.ID_PRODUTO "
                              "WHERE DWQ_ENTRADAS_PRODUTOS.ID_ENTRADA = :ID_ENTRADA "
                              "ORDER BY DWQ_ENTRADAS_PRODUTOS.ID_ITEM"),
        .key = QStringLiteral("ID_ITEM"),
        .master = QStringLiteral("dtsEntradas"),
        .updateTable = QStringLiteral("DWQ_ENTRADAS_PRODUTOS"),
        .columns = columns(QStringLiteral(
            "ID_ITEM int required; ID_ENTRADA int; ID_PRODUTO int; TX_UNIDADE text(6); NR_COMPRIMENTO float; "
            "NR_LARGURA float; NR_ALTURA float; NR_QUANTIDADE float; VL_CUSTO float; VL_UNITARIO money; "
            "VL_TOTAL money; CD_LOTE text(10); CD_SERIE text(20); ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else CD_PRODUTO_1")),
                    lookup(QStringLiteral("TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else TX_PRODUTO_1"))},
    });

    // Exit headers mirror entries, with ID_CONTA_DESPESA in place of ID_CONTA_RECEITA plus a
    // TX_RNC text. Both account lookups go to the same dtmBresmoltra.tblContasDespesas table,
    // matched on ID_PLANOCONTA.
    tblSaidas = declare({
        .name = QStringLiteral("tblSaidas"),
        .sql = QStringLiteral("SELECT * from DWQ_SAIDAS ORDER BY CD_SAIDA"),
        .columns = header(QStringLiteral(
            "ID_SAIDA int required; CD_SAIDA text(10); DT_SAIDA date-time; TP_SITUACAO text(1); TP_TABELA text(1); "
            "ID_ESTOQUE int; ID_CENTROCUSTO int; ID_HISTORICO int; ID_CONTA_DESPESA int; TX_RNC text(20); "
            "NR_ITENS int; VL_TOTAL money; TL_OBSERVACOES memo; ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("TX_ESTOQUE text(60) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE = ID_ESTOQUE")),
                    lookup(QStringLiteral("TX_CENTROCUSTO text(60) = TX_TITULO of dtmBresmoltra.tblCentrosCusto "
                                          "by ID_CENTROCUSTO = ID_CENTROCUSTO")),
                    lookup(QStringLiteral("TX_HISTORICO text(60) = TX_DESCRICAO of tblHistorico "
                                          "by ID_HISTORICO = ID_HISTORICO")),
                    lookup(QStringLiteral("TX_CONTA_DESPESA text(60) = TX_TITULO of dtmBresmoltra.tblContasDespesas "
                                          "by ID_CONTA_DESPESA = ID_PLANOCONTA"))},
    });
    // Exits watch only their status, as entries do; transfers and counts below watch more columns.
    tblSaidas->setWatchedColumns({QStringLiteral("TP_SITUACAO")});

    // Same shape as the entry lines: a left join on products, edits written to DWQ_SAIDAS_PRODUTOS
    // only, lines in ID_ITEM order under the dtsSaidas master by :ID_SAIDA.
    tblSaidasProdutos = declare({
        .name = QStringLiteral("tblSaidasProdutos"),
        .sql = QStringLiteral("SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO, "
                              "DWQ_SAIDAS_PRODUTOS.* FROM DWQ_SAIDAS_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
                              "ON DWQ_PRODUTOS.ID_PRODUTO = DWQ_SAIDAS_PRODUTOS.ID_PRODUTO "
                              "WHERE DWQ_SAIDAS_PRODUTOS.ID_SAIDA = :ID_SAIDA "
                              "ORDER BY DWQ_SAIDAS_PRODUTOS.ID_ITEM"),
        .key = QStringLiteral("ID_ITEM"),
        .master = QStringLiteral("dtsSaidas"),
        .updateTable = QStringLiteral("DWQ_SAIDAS_PRODUTOS"),
        .columns = columns(QStringLiteral(
            "ID_ITEM int required; ID_SAIDA int; ID_PRODUTO int; TX_UNIDADE text(6); NR_COMPRIMENTO float; "
            "NR_LARGURA float; NR_ALTURA float; NR_QUANTIDADE float; VL_CUSTO float; VL_UNITARIO money; "
            "VL_TOTAL money; CD_LOTE text(10); CD_SERIE text(20); ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else CD_PRODUTO_1")),
                    lookup(QStringLiteral("TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else TX_PRODUTO_1"))},
    });

    // A transfer names two locations and two cost centres, one side leaving and one entering. The
    // two stock lookups read the same tblEstoques column through different local keys,
    // ID_ESTOQUE_SAIDA and ID_ESTOQUE_ENTRADA. DT_ENTRADA records the date on the receiving side.
    tblTransferencias = declare({
        .name = QStringLiteral("tblTransferencias"),
        .sql = QStringLiteral("SELECT * from DWQ_TRANSFERENCIAS ORDER BY CD_TRANSFERENCIA"),
        .key = QStringLiteral("ID_TRANSFERENCIA"),
        .columns = header(QStringLiteral(
            "ID_TRANSFERENCIA int required; CD_TRANSFERENCIA text(10); DT_TRANSFERENCIA date-time; "
            "TP_TABELA text(1); ID_HISTORICO int; ID_CENTROCUSTO_SAIDA int; ID_CENTROCUSTO_ENTRADA int; "
            "ID_ESTOQUE_SAIDA int; ID_ESTOQUE_ENTRADA int; DT_ENTRADA date-time; NR_ITENS int; VL_TOTAL money; "
            "TL_OBSERVACOES blob; ID_USUARIO int; DT_ATUALIZACAO date-time; TP_SITUACAO text(1)")),
        .lookups = {lookup(QStringLiteral("TX_HISTORICO text(100) = TX_DESCRICAO of tblHistorico "
                                          "by ID_HISTORICO = ID_HISTORICO")),
                    lookup(QStringLiteral("TX_ESTOQUE_ENTRADA text(60) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE_ENTRADA = ID_ESTOQUE")),
                    lookup(QStringLiteral("TX_ESTOQUE_SAIDA text(60) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE_SAIDA = ID_ESTOQUE"))},
    });
    // Two columns are watched here, where entries and exits watch one: the status and the receipt
    // date.
    tblTransferencias->setWatchedColumns({QStringLiteral("TP_SITUACAO"), QStringLiteral("DT_ENTRADA")});

    // Transfer lines have no product columns of their own to fall back to: the query brings
    // them, as the other lines' queries do.
    tblTransferenciasProdutos = declare({
        .name = QStringLiteral("tblTransferenciasProdutos"),
        .sql = QStringLiteral("SELECT DWQ_TRANSFERENCIAS_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, "
                              "DWQ_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO FROM DWQ_TRANSFERENCIAS_PRODUTOS "
                              "LEFT JOIN DWQ_PRODUTOS ON DWQ_PRODUTOS.ID_PRODUTO = DWQ_TRANSFERENCIAS_PRODUTOS.ID_PRODUTO "
                              "WHERE DWQ_TRANSFERENCIAS_PRODUTOS.ID_TRANSFERENCIA = :ID_TRANSFERENCIA "
                              "ORDER BY DWQ_TRANSFERENCIAS_PRODUTOS.ID_ITEM"),
        .master = QStringLiteral("dtsTransferencias"),
        .updateTable = QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS"),
        .columns = columns(QStringLiteral(
            "ID_ITEM int required; ID_TRANSFERENCIA int; ID_PRODUTO int; TX_UNIDADE text(6); NR_QUANTIDADE float; "
            "VL_CUSTO float; VL_UNITARIO money; VL_TOTAL money; CD_LOTE text(10); TP_ESTOQUE text(1); "
            "ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else CD_PRODUTO_1")),
                    lookup(QStringLiteral("TX_PRODUTO text(100) = TX_DESCRICAO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else TX_PRODUTO_1"))},
    });

    // Count headers ordered by date. Each holds totals of quantity counted, quantity on record and
    // their difference, with the matching values, and TX_ESTOQUE is looked up from tblEstoques.
    tblInventario = declare({
        .name = QStringLiteral("tblInventario"),
        .sql = QStringLiteral("SELECT * from DWQ_INVENTARIO ORDER BY DT_INVENTARIO"),
        .columns = columns(QStringLiteral(
            "ID_INVENTARIO int required; CD_INVENTARIO text(10); DT_INVENTARIO date-time; TP_SITUACAO text(1); "
            "TP_INVENTARIO text(1); ID_ESTOQUE int; ID_CENTROCUSTO int; DT_LANCAMENTO date-time; "
            "DT_CONCILIACAO date-time; DT_PROCESSAMENTO date-time; NR_CONTAGEM float; NR_ESTOQUE float; "
            "NR_DIFERENCA float; VL_CONTAGEM float; VL_ESTOQUE float; VL_DIFERENCA float; "
            "DT_ATUALIZACAO date-time; ID_USUARIO int")),
        .lookups = {lookup(QStringLiteral("TX_ESTOQUE text(40) = TX_DESCRICAO of tblEstoques "
                                          "by ID_ESTOQUE = ID_ESTOQUE"))},
    });
    // A count processed or cancelled at another workstation, or moved to another location or
    // date there, is never written over from an older screen: its state, location and date go
    // together.
    tblInventario->setWatchedColumns({QStringLiteral("TP_SITUACAO"), QStringLiteral("ID_ESTOQUE"), QStringLiteral("DT_INVENTARIO")});

    // Count lines keep the joined description as a column of their own (TX_DESCRICAO). They
    // come in their products' code order through the copy of the code each line keeps
    // (CD_PRODUTO_ORDEM, kept by the database): a line far down a count of a whole location
    // is read with the lines around it, not after sorting every line of the count.
    tblInventarioProdutos = declare({
        .name = QStringLiteral("tblInventarioProdutos"),
        .sql = QStringLiteral("SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
                              "FROM DWQ_INVENTARIO_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
                              "ON DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO "
                              "WHERE ID_INVENTARIO = :ID_INVENTARIO ORDER BY CD_PRODUTO_ORDEM"),
        .key = QStringLiteral("ID_ITEM"),
        .master = QStringLiteral("dtsInventario"),
        .updateTable = QStringLiteral("DWQ_INVENTARIO_PRODUTOS"),
        .columns = columns(QStringLiteral(
            "ID_ITEM int required; ID_INVENTARIO int required; ID_PRODUTO int; NR_CONTAGEM float; "
            "NR_ESTOQUE float; NR_DIFERENCA float; VL_UNITARIO float; VL_CONTAGEM float; VL_ESTOQUE float; "
            "VL_DIFERENCA float; TX_UNIDADE text(6); CD_LOTE text(10); TX_OBSERVACAO text(60); "
            "TP_ESTOQUE text(1); TX_DESCRICAO text(100); ID_USUARIO int; DT_ATUALIZACAO date-time")),
        .lookups = {lookup(QStringLiteral("CD_PRODUTO text(60) = CD_PRODUTO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else CD_PRODUTO_1")),
                    lookup(QStringLiteral("TX_PRODUTO text(60) = TX_DESCRICAO of tblProdutos "
                                          "by ID_PRODUTO = ID_PRODUTO else TX_DESCRICAO"))},
    });
    // Every data source by its name, so forms write dtmDarvo->dtsProdutos.
    const std::pair<ds::DataSource **, const char *> sources[] = {
        {&dtsConfiguracao, "dtsConfiguracao"},
        {&dtsEstoques, "dtsEstoques"},
        {&dtsFabricantes, "dtsFabricantes"},
        {&dtsClasses, "dtsClasses"},
        {&dtsGrupos, "dtsGrupos"},
        {&dtsClassesGrupos, "dtsClassesGrupos"},
        {&dtsHistorico, "dtsHistorico"},
        {&dtsTipos, "dtsTipos"},
        {&dtsTamanhos, "dtsTamanhos"},
        {&dtsUnidades, "dtsUnidades"},
        {&dtsProdutos, "dtsProdutos"},
        {&dtsProdutosEstoques, "dtsProdutosEstoques"},
        {&dtsProdutosLotes, "dtsProdutosLotes"},
        {&dtsProdutosSeries, "dtsProdutosSeries"},
        {&dtsProdutosFotos, "dtsProdutosFotos"},
        {&dtsProdutosFornecedores, "dtsProdutosFornecedores"},
        {&dtsProdutosComponentes, "dtsProdutosComponentes"},
        {&dtsProdutosPrecos, "dtsProdutosPrecos"},
        {&dtsProdutosFormatos, "dtsProdutosFormatos"},
        {&dtsProdutosAplicacoes, "dtsProdutosAplicacoes"},
        {&dtsProdutosEan, "dtsProdutosEan"},
        {&dtsEntradas, "dtsEntradas"},
        {&dtsEntradasProdutos, "dtsEntradasProdutos"},
        {&dtsSaidas, "dtsSaidas"},
        {&dtsSaidasProdutos, "dtsSaidasProdutos"},
        {&dtsTransferencias, "dtsTransferencias"},
        {&dtsTransferenciasProdutos, "dtsTransferenciasProdutos"},
        {&dtsInventario, "dtsInventario"},
        {&dtsInventarioProdutos, "dtsInventarioProdutos"},
    };
    // Runs after every declare call in this method, so each name on the list already has a data
    // source behind it; the names must match the data sources the declarations create. A dts
    // member missing from the list is not touched by this loop. The names are plain ASCII, so
    // Latin-1 conversion keeps them unchanged.
    for (const auto &[member, name] : sources)
        *member = dataSource(QString::fromLatin1(name));
}
