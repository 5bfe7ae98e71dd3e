#include "inventory/ufrmReajustePrecoCompra.h"

#include "core/Format.h"
#include "core/Money.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "frame/Application.h"
#include "inventory/Registros.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialogs.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmReajustePrecoCompra *frmReajustePrecoCompra = nullptr;

namespace {

QCheckBox *todos(QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("Todos"), parent);
    box->setChecked(true);
    return box;
}

} // namespace

TfrmReajustePrecoCompra::TfrmReajustePrecoCompra(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmReajustePrecoCompra"));
    setWindowTitle(QStringLiteral("Reajuste do Preço de Compra"));

    using namespace ui::screen;
    auto *conteudo = new QWidget(client());
    // The look-ups choose rows of the shared lists; they are bound to no column.
    build(conteudo, nullptr, {
        group("grpFabricante", QStringLiteral(" Fabricante "), {
            row({
                lookup("edtFabricante", {}, {}, dtmDarvo->tblFabricantes, QStringLiteral("ID_FABRICANTE"), QStringLiteral("TX_NOME"))
                    .withWidth(40).into(edtFabricante),
                custom("chkFabricante", {}, todos).into(chkFabricante),
            }),
        }),
        group("grpGrupo", QStringLiteral(" Grupo "), {
            row({
                lookup("edtGrupo", {}, {}, dtmDarvo->tblGrupos, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_DESCRICAO"))
                    .withWidth(40).into(edtGrupo),
                custom("chkGrupo", {}, todos).into(chkGrupo),
            }),
        }),
        group("grpPercentual", QStringLiteral(" Percentual "), {
            custom("edtPorcentagem", {}, [](QWidget *parent) { return new QLineEdit(parent); }).into(edtPorcentagem),
        }),
        row({stretch(), button("btnConfirmar", QStringLiteral("Confirmar")).into(btnConfirmar),
             button("btnCancelar", QStringLiteral("Fechar")).into(btnCancelar)}),
        custom("memSaida", {}, [](QWidget *parent) {
            auto *log = new QPlainTextEdit(parent);
            log->setReadOnly(true);
            log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return log;
        }).into(memSaida),
    });
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(conteudo);

    // One helper wires a signal of any sender; every handler runs inside frame::guarded.
    const auto liga = [this](auto *sinal, auto evento, void (TfrmReajustePrecoCompra::*handler)()) {
        connect(sinal, evento, this, [this, handler] { frame::guarded([this, handler] { (this->*handler)(); }); });
    };
    liga(btnConfirmar, &QPushButton::clicked, &TfrmReajustePrecoCompra::btnConfirmarClick);
    liga(btnCancelar, &QPushButton::clicked, &TfrmReajustePrecoCompra::btnCancelarClick);
    liga(chkGrupo, &QCheckBox::clicked, &TfrmReajustePrecoCompra::chkGrupoClick);
    liga(chkFabricante, &QCheckBox::clicked, &TfrmReajustePrecoCompra::chkFabricanteClick);
    liga(edtGrupo, &QComboBox::activated, &TfrmReajustePrecoCompra::edtGrupoClick);
    liga(edtFabricante, &QComboBox::activated, &TfrmReajustePrecoCompra::edtFabricanteClick);
}

void TfrmReajustePrecoCompra::FormCreate()
{
    TmstMaster::FormCreate();
    inventory::abrir({dtmDarvo->tblFabricantes, dtmDarvo->tblGrupos, dtmDarvo->tblProdutos});
}

// A click on the box in either direction clears the chosen group, so a later untick leaves nothing
// chosen.
void TfrmReajustePrecoCompra::chkGrupoClick() { edtGrupo->setKeyValue({}); }
void TfrmReajustePrecoCompra::edtGrupoClick() { chkGrupo->setChecked(false); }
void TfrmReajustePrecoCompra::chkFabricanteClick() { edtFabricante->setKeyValue({}); }
void TfrmReajustePrecoCompra::edtFabricanteClick() { chkFabricante->setChecked(false); }

void TfrmReajustePrecoCompra::btnCancelarClick()
{
    close();
}

// The products are those of the shared list as the product form last selected them. The
// group and maker are the ones chosen in the boxes (a box cleared with nothing chosen matches
// no product), and the whole readjustment is one transaction: a product that cannot be saved
// leaves every cost as it was.
void TfrmReajustePrecoCompra::btnConfirmarClick()
{
    // An empty or blank percentage stops here, before any filter is set.
    if (edtPorcentagem->text().trimmed().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Informe o Percentual para Reajuste"));
        return;
    }
    const double percentual = core::strToFloat(edtPorcentagem->text());

    QStringList condicoes;
    // A ticked box adds no condition. Example: group 7 chosen and maker box ticked gives just
    // "ID_GRUPO = 7". With both boxes ticked the list is left unfiltered and every product is
    // readjusted.
    const auto escolhido = [&](QCheckBox *todos, ui::DbLookupCombo *lista, const char *coluna) {
        if (todos->isChecked())
            return;
        const QVariant chave = lista->keyValue();
        condicoes << (chave.isNull() ? QStringLiteral("%1 = -1").arg(QLatin1String(coluna))
                                     : QStringLiteral("%1 = %2").arg(QLatin1String(coluna)).arg(chave.toInt()));
    };
    escolhido(chkGrupo, edtGrupo, "ID_GRUPO");
    escolhido(chkFabricante, edtFabricante, "ID_FABRICANTE");

    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.open();
    // Two conditions are joined with AND, for example "ID_GRUPO = 7 AND ID_FABRICANTE = 3".
    produtos.setFilter(condicoes.join(QStringLiteral(" AND ")));
    produtos.setFiltered(!condicoes.isEmpty());
    // Clears the filter on every exit, including an exception thrown by a post inside the loop.
    const auto semFiltro = qScopeGuard([&] { produtos.setFiltered(false); });
    {
        ds::UnitOfWork unidade(*dtmSistema->IBODatabase);
        for (produtos.first(); !produtos.eof(); produtos.next()) {
            memSaida->appendPlainText(produtos[QStringLiteral("CD_PRODUTO")].asString() + QStringLiteral(" - ")
                                      + produtos[QStringLiteral("TX_DESCRICAO")].asString());
            produtos.edit();
            const core::Money custo = produtos[QStringLiteral("VL_CUSTO")].asMoney();
            // Example: a cost of 10.00 with 5 becomes 10.00 + 10.00 × 0.05 = 10.50; with -10 it
            // becomes 9.00.
            produtos[QStringLiteral("VL_CUSTO")].setAsMoney(custo + custo * (percentual / 100));
            // Called between edit and post, so the prices recomputed from the new cost are saved
            // in the same post.
            dtmDarvo->CalcularPrecosVenda();
            produtos.post();
        }
        // The commit runs only after every product has posted; an exception before this point
        // leaves the loop without reaching it.
        unidade.commit();
    }
    // The closing lines are written only when the loop and the commit finished without throwing.
    memSaida->appendPlainText(QString());
    memSaida->appendPlainText(QStringLiteral("Fim do Reajuste"));
}
