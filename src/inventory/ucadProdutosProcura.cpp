// The product form's searches and selections over the shared product list. Every text the
// user typed reaches the database as a bound value, never as part of the SQL.
#include "inventory/ucadProdutos.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/IncrementalSearch.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QTabWidget>

namespace {

const QString kAtivos = QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A'");

} // namespace

// Blanks in a row stand for one "%": they ask for nothing more than one blank does, and the
// pattern stays within what the statement takes for a description's worth of characters.
QString TcadProdutos::padraoProcura(const QString &texto)
{
    QString padrao;
    padrao.reserve(2 * texto.size() + 2);
    padrao += QLatin1Char('%');
    bool curinga = true;
    for (const QChar c : texto) {
        if (c == QLatin1Char(' ')) {
            if (!curinga)
                padrao += QLatin1Char('%');
            curinga = true;
            continue;
        }
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            padrao += QLatin1Char('\\');
        padrao += c;
        curinga = false;
    }
    if (!curinga)
        padrao += QLatin1Char('%');
    return padrao;
}

void TcadProdutos::abrirSql(const QString &sql, const QVariantMap &params)
{
    ds::Query &p = *dtmDarvo->tblProdutos;
    p.setSql(sql);
    p.clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        p.setParam(it.key(), it.value());
    p.open();
}

int TcadProdutos::procurarPor() const
{
    return rdgProcurar->checkedId();
}

void TcadProdutos::setProcurarPor(int escolha)
{
    rdgProcurar->button(escolha)->setChecked(true);
    rdgProcurarClick();
}

void TcadProdutos::SpeedButton3Click(QChar letra)
{
    dtmDarvo->tblProdutos->locate(QStringLiteral("TX_DESCRICAO"), QString(letra),
                                  ds::LocateOption::CaseInsensitive | ds::LocateOption::PartialKey);
}

namespace {

// The list's ordering item and the incremental search field of each "Procurar por" but the
// supplier's code, which changes neither.
struct Ordem {
    int item;
    const char *campo;
};
const Ordem ordens[] = {{2, "TX_DESCRICAO"}, {1, "CD_PRODUTO"}, {3, "CD_EAN"}, {4, "CD_PRODUTO_FABRICANTE"}};

} // namespace

void TcadProdutos::ordenarPelaProcura()
{
    const int escolha = procurarPor();
    if (escolha < 0 || escolha >= 4)
        return;
    dtmDarvo->tblProdutos->setOrderingItemNo(ordens[escolha].item);
    edtProcurar->setSearchField(QString::fromLatin1(ordens[escolha].campo));
}

void TcadProdutos::rdgProcurarClick()
{
    const int escolha = procurarPor();
    if (escolha >= 0 && escolha < 4) {
        // Read again from the first row: keeping the current one would read the list up to it.
        ds::Query &p = *dtmDarvo->tblProdutos;
        const bool aberta = p.active();
        if (aberta && p.orderingItemNo() != ordens[escolha].item) {
            p.checkBrowseMode();
            p.close();
        }
        p.setOrderingItemNo(ordens[escolha].item);
        edtProcurar->setSearchField(QString::fromLatin1(ordens[escolha].campo));
        if (aberta) {
            p.open();
            p.first();
        }
    }
    edtProcurar->setFocus();
}

// "Descrição" finds the words typed in that order anywhere in the description, whatever
// their case and accents (the collation compares them so); "Código no Fornecedor" finds the
// supplier's code as typed.
void TcadProdutos::Button2Click()
{
    const QString texto = edtProcurar->text();
    const auto tamanho = [](ds::Dataset *d, const char *campo) { return d->fieldByName(QString::fromLatin1(campo))->size(); };
    switch (procurarPor()) {
    case 0:
        // Every character but the blanks must find one of its own in a description.
        if (!cabeNaColuna(edtProcurar, QStringLiteral("Descrição"), texto.size() - texto.count(QLatin1Char(' ')),
                          tamanho(dtmDarvo->tblProdutos, "TX_DESCRICAO")))
            return;
        abrirSql(kAtivos + QStringLiteral(" AND TX_DESCRICAO COLLATE WIN_PTBR LIKE CAST(:PADRAO AS VARCHAR(400)) ESCAPE '\\' "
                                          "ORDER BY TX_DESCRICAO "),
                 {{QStringLiteral("PADRAO"), padraoProcura(texto)}});
        break;
    case 4:
        if (!cabeNaColuna(edtProcurar, QStringLiteral("Código no Fornecedor"), texto.size(),
                          tamanho(dtmDarvo->tblProdutosFornecedores, "CD_PRODUTO_FORNECEDOR")))
            return;
        // The supplier's rows first, by their code's index, then their products by key.
        abrirSql(QStringLiteral("SELECT P.* FROM DWQ_PRODUTOS P JOIN (SELECT DISTINCT ID_PRODUTO FROM "
                                "DWQ_PRODUTOS_FORNECEDORES WHERE CD_PRODUTO_FORNECEDOR = :CODIGO) F "
                                "ON F.ID_PRODUTO = P.ID_PRODUTO WHERE P.TP_SITUACAO = 'A'"),
                 {{QStringLiteral("CODIGO"), texto}});
        break;
    default: {
        ds::Query &p = *dtmDarvo->tblProdutos;
        p.close();
        p.open();
    }
    }
}

void TcadProdutos::Button3Click()
{
    abrirSql(kAtivos);
}

void TcadProdutos::Button4Click()
{
    abrirSql(kAtivos);
}

void TcadProdutos::Button5Click()
{
    QStringList linhas{kAtivos};
    QVariantMap params;
    const QVariant fornecedor = edtFornecedor->keyValue();
    if (!fornecedor.isNull()) {
        linhas << QStringLiteral("AND ID_PRODUTO IN (SELECT ID_PRODUTO FROM DWQ_PRODUTOS_FORNECEDORES WHERE ID_FORNECEDOR = "
                                 ":ID_FORNECEDOR)");
        params.insert(QStringLiteral("ID_FORNECEDOR"), fornecedor);
    }
    const QVariant fabricante = edtFabricante->keyValue();
    if (!fabricante.isNull()) {
        linhas << QStringLiteral("AND ID_FABRICANTE=:ID_FABRICANTE");
        params.insert(QStringLiteral("ID_FABRICANTE"), fabricante);
    }
    abrirSql(linhas.join(QLatin1Char('\n')), params);
}

void TcadProdutos::grdProcurarDblClick()
{
    pcClientes->setCurrentWidget(TabSheet1);
}

// With one product type or none there is no type to narrow by: the list still follows the
// situation chosen, so that what the status bar says is what the list shows.
void TcadProdutos::mnuSelecionarAtivosClick()
{
    mnuSelecionarAtivos->setChecked(true);
    panel(2)->setText(QStringLiteral("Ativos"));
    ds::Query &tipos = *dtmDarvo->tblTipos;
    if (tipos.recordCount() > 1)
        abrirSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE ID_TIPO=:ID_TIPO AND TP_SITUACAO='A' "),
                 {{QStringLiteral("ID_TIPO"), tipos[QStringLiteral("ID_TIPO")].value()}});
    else
        abrirSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO='A' "));
}

void TcadProdutos::mnuSelecionarInativosClick()
{
    mnuSelecionarInativos->setChecked(true);
    panel(2)->setText(QStringLiteral("Inativos"));
    ds::Query &tipos = *dtmDarvo->tblTipos;
    if (tipos.recordCount() > 1)
        abrirSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE ID_TIPO=:ID_TIPO AND TP_SITUACAO='I' "),
                 {{QStringLiteral("ID_TIPO"), tipos[QStringLiteral("ID_TIPO")].value()}});
    else
        abrirSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO='I' "));
}

void TcadProdutos::Queusemesteprodutonacomposio1Click()
{
    ds::Query &p = *dtmDarvo->tblProdutos;
    const QVariant id = p.isEmpty() ? QVariant() : p[QStringLiteral("ID_PRODUTO")].value();
    abrirSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO='A' AND ID_PRODUTO IN (SELECT ID_PRODUTO FROM "
                            "GRL_PRODUTOS_COMPOSICAO WHERE ID_COMPONENTE = :ID_COMPONENTE)"),
             {{QStringLiteral("ID_COMPONENTE"), id}});
}
