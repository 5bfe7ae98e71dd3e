/*
 * Dialog that creates one product for each size of a chosen size grid from one code, description,
 * cost, margin and sale price typed into unbound boxes. Confirmar and Cancelar end the dialog
 * through done, which records the result; FormClose then checks the boxes only when the result is
 * Accepted, and gerar writes every product inside a single unit of work, so either all of them are
 * committed or none is.
 */
#include "inventory/ucadProdutosGrades.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "dataset/UnitOfWork.h"
#include "inventory/Registros.h"
#include "ui/DbCurrencyEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/Screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ui::screen;

TcadProdutosGrades *cadProdutosGrades = nullptr;

namespace {

// The hourglass while the products are made, the arrow again however it ends.
struct Ampulheta {
    // The destructor restores the cursor even when gerar leaves by an exception.
    Ampulheta() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TcadProdutosGrades::TcadProdutosGrades(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosGrades"));
    setWindowTitle(QStringLiteral("Gerar Grade"));

    // None of the boxes is bound: they only say what the products are made of.
    auto *campos = new QWidget(client());
    build(campos, nullptr, {
        edit("edtCodigo", QStringLiteral("Código"), {}).withWidth(20).into(edtCodigo),
        edit("edtDescricao", QStringLiteral("Descrição"), {}).withWidth(60).into(edtDescricao),
        lookup("edtTamanho", QStringLiteral("Tamanhos"), {}, dtmDarvo->tblTamanhos, QStringLiteral("ID_TAMANHO"),
               QStringLiteral("TX_DESCRICAO")).into(edtTamanho),
        row({
            currency("edtCusto", QStringLiteral("Valor Custo"), {}).into(edtCusto),
            currency("edtMargem", QStringLiteral("Margem(%)"), {}).into(edtMargem),
            currency("edtVenda", QStringLiteral("Valor de Venda"), {}).into(edtVenda),
        }),
    });
    edtMargem->setDisplayFormat(QStringLiteral(" ,0.00%;-,0.00%"));

    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), client());
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), client());
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(campos);
    layout->addLayout(botoes);
}

void TcadProdutosGrades::FormCreate()
{
    TmstMaster::FormCreate();
    // Opens the size table so the size lookup has rows to offer.
    inventory::abrir({dtmDarvo->tblTamanhos});
}

void TcadProdutosGrades::done(int result)
{
    // Recorded before the base class runs, because FormClose reads it to tell Confirmar from
    // Cancelar.
    m_resultado = result;
    TmstMaster::done(result);
}

void TcadProdutosGrades::FormClose(TCloseAction &action)
{
    TmstMaster::FormClose(action);
    // A cancelled dialog closes without any check.
    if (m_resultado != Accepted)
        return;

    // Warns, moves focus to the offending box and sets the action to caNone so the form stays
    // open; the checks below return its void result to stop at the first refusal.
    const auto recusa = [&](const QString &texto, QWidget *caixa) {
        ui::dialogs().message(texto, ui::Dialogs::Warning, ui::Dialogs::Ok);
        caixa->setFocus();
        action = caNone;
    };
    if (edtCodigo->text().isEmpty())
        return recusa(QStringLiteral("Insira o CÓDIGO do produto"), edtCodigo);
    if (edtDescricao->text().isEmpty())
        return recusa(QStringLiteral("Insira a DESCRIÇÃO do produto"), edtDescricao);
    // A null key means no size grid was chosen.
    if (edtTamanho->keyValue().isNull())
        return recusa(QStringLiteral("Selecione um TAMANHO"), edtTamanho);

    gerar();
}

// All the sizes or none: a post that fails leaves no product of the grid behind, and the form
// stays open with what was typed.
void TcadProdutosGrades::gerar()
{
    Ampulheta ampulheta;
    ds::Dataset &tamanhos = *dtmDarvo->tblTamanhos;
    ds::Dataset &produtos = *dtmDarvo->tblProdutos;
    const QVariant idTamanho = edtTamanho->keyValue();
    // Makes the chosen grid the size table's current row so its size columns are read below; a
    // grid removed in the meantime stops here, before any product is appended.
    if (!tamanhos.locate(QStringLiteral("ID_TAMANHO"), idTamanho))
        throw ds::Error(QStringLiteral("A grade de tamanhos escolhida não existe mais."));
    const QString codigo = edtCodigo->text();
    const QString descricao = edtDescricao->text();
    const core::Money custo = edtCusto->value();
    const core::Money margem = edtMargem->value();
    const core::Money venda = edtVenda->value();

    // Every post below belongs to this unit of work, which is committed only after the last size
    // is posted.
    ds::UnitOfWork unidade(*dtmSistema->IBODatabase);
    try {
        // Size columns CD_TAMANHO_01 to CD_TAMANHO_10, with blank ones skipped. For example, i = 3
        // gives "03"; if that column holds "M" and the code is "ABC", the product's code is
        // "ABC03" and its description is the typed one plus " M". A grid with every column blank
        // commits no product at all.
        for (int i = 1; i <= 10; ++i) {
            const QString casa = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString tamanho = tamanhos[QStringLiteral("CD_TAMANHO_") + casa].asString();
            if (tamanho.isEmpty())
                continue;
            produtos.append();
            produtos[QStringLiteral("CD_GRADE")].setValue(tamanho);
            produtos[QStringLiteral("TX_TAMANHO")].setValue(tamanho);
            produtos[QStringLiteral("CD_PRODUTO")].setValue(codigo + casa);
            produtos[QStringLiteral("TX_DESCRICAO")].setValue(descricao + QLatin1Char(' ') + tamanho);
            produtos[QStringLiteral("VL_CUSTO")].setAsMoney(custo);
            produtos[QStringLiteral("PR_MARGEM_A")].setAsMoney(margem);
            produtos[QStringLiteral("VL_VENDA_A")].setAsMoney(venda);
            produtos[QStringLiteral("ID_TAMANHO")].setValue(idTamanho);
            produtos.post();
        }
        unidade.commit();
    } catch (const std::exception &erro) {
        // Drops a product appended but not yet posted, so the dataset leaves edit mode before the
        // rollback.
        if (produtos.editing())
            produtos.cancel();
        if (unidade.active())
            unidade.rollback();
        // The database's errors were shown where they happened; any other is shown here.
        if (!dynamic_cast<const core::Abort *>(&erro))
            ui::showHandlerError(erro);
        ui::dialogs().message(QStringLiteral("Nenhum produto da grade foi gerado."), ui::Dialogs::Warning);
        // Leaves FormClose by core::Abort once the user has been told that nothing was generated.
        throw core::Abort{};
    }
}
