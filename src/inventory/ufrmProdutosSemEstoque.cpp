/*
 * Lists the active products whose balance, summed over every location as of the server's date, is
 * zero or below (or exactly zero when "Zerados" is chosen), and lets the user set each one's
 * situation before writing it back. Button1Click fills the in-memory tblListagem from
 * saldos::saldosEm and the locations register. Button3Click and Button4Click rewrite every listed
 * row's TP_SITUACAO through marcarTodos, and the grid edits single rows. Nothing reaches the
 * shared product list until Button2Click copies each row's situation onto the matching product and
 * posts it. Running Button1Click again empties the list and discards any situations not yet
 * applied.
 */
#include "inventory/ufrmProdutosSemEstoque.h"

#include "core/Format.h"
#include "data/SaldosEstoque.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/MemTable.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/Registros.h"
#include "ui/DbGrid.h"
#include "ui/Screen.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVector>

TfrmProdutosSemEstoque *frmProdutosSemEstoque = nullptr;

TfrmProdutosSemEstoque::TfrmProdutosSemEstoque(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmProdutosSemEstoque"));
    setWindowTitle(QStringLiteral("Manutenção de Produtos sem Estoque"));

    // The field order here is the value order appendRecord uses in Button1Click: id, code,
    // description, balance, situation.
    tblListagem = new ds::MemTable(this);
    tblListagem->setObjectName(QStringLiteral("tblListagem"));
    // Hidden in the grid, but Button2Click uses it to find the product each row stands for.
    tblListagem->addField(QStringLiteral("ID_PRODUTO"), ds::FieldType::Integer).setVisible(false);
    tblListagem->addField(QStringLiteral("CD_PRODUTO"), ds::FieldType::String, 10);
    tblListagem->addField(QStringLiteral("TX_DESCRICAO"), ds::FieldType::String, 100);
    tblListagem->addField(QStringLiteral("NR_ESTOQUE"), ds::FieldType::Float);
    tblListagem->addField(QStringLiteral("TP_SITUACAO"), ds::FieldType::String, 1);
    tblListagem->open();
    dtsProdutos = new ds::DataSource(tblListagem, this);

    using namespace ui::screen;
    ui::GridColumn situacao = inventory::colunaSituacao(10);
    auto *conteudo = new QWidget(client());
    build(conteudo, dtsProdutos, {
        row({
            button("Button1", QStringLiteral("Iniciar Verificação")).into(Button1),
            button("Button2", QStringLiteral("Aplicar Modificações")).into(Button2),
            button("Button3", QStringLiteral("Marcar todos como INATIVOS")).into(Button3),
            button("Button4", QStringLiteral("Marcar todos como ATIVOS")).into(Button4),
        }),
        group("rdgQuantidade", QStringLiteral(" Quantidade em Estoque "), {
            row({
                custom("rdbSemEstoque", {}, [](QWidget *parent) { return new QRadioButton(QStringLiteral("Sem Estoque"), parent); })
                    .into(rdbSemEstoque),
                custom("rdbZerados", {}, [](QWidget *parent) { return new QRadioButton(QStringLiteral("Zerados"), parent); })
                    .into(rdbZerados),
            }),
        }),
        grid("wwDBGrid1", {{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código"), 10, true},
                           {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 50, true},
                           {QStringLiteral("NR_ESTOQUE"), QStringLiteral("Estoque"), 10, true},
                           situacao}).into(wwDBGrid1),
    });
    // The default mode lists every balance at or below zero; "Zerados" narrows the list to
    // balances of exactly zero.
    rdbSemEstoque->setChecked(true);
    auto *escolha = new QButtonGroup(this);
    escolha->addButton(rdbSemEstoque);
    escolha->addButton(rdbZerados);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(conteudo);
    // The single status panel shows the progress text written in Button1Click.
    setPanels({200});
    resize(760, 480);

    const auto liga = [this](QPushButton *botao, void (TfrmProdutosSemEstoque::*handler)()) {
        connect(botao, &QPushButton::clicked, this, [this, handler] { frame::guarded([this, handler] { (this->*handler)(); }); });
    };
    liga(Button1, &TfrmProdutosSemEstoque::Button1Click);
    liga(Button2, &TfrmProdutosSemEstoque::Button2Click);
    liga(Button3, &TfrmProdutosSemEstoque::Button3Click);
    liga(Button4, &TfrmProdutosSemEstoque::Button4Click);
}

// Every balance of every location at once: each product's total is its locations' balances
// added in the order of the locations' register, as the one-product total adds them, so the
// figures are SaldoTotal's to the last digit.
void TfrmProdutosSemEstoque::Button1Click()
{
    frame::Ampulheta ampulheta;
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.open();
    tblListagem->emptyTable();

    // The day comes from the server clock, so every workstation computes the same balances.
    const QDate dia = dtmSistema->DataHoraServidor().date();
    const saldos::Saldos balancos = saldos::saldosEm(*dtmSistema->IBODatabase, dia, 0, QString());
    ds::Query &estoques = *dtmDarvo->tblEstoques;
    // The locations register is closed and reopened before its ids are collected, so the sum
    // covers the locations as they are stored now.
    estoques.close();
    estoques.open();
    QVector<int> locais;
    for (estoques.first(); !estoques.eof(); estoques.next())
        locais << estoques[QStringLiteral("ID_ESTOQUE")].asInteger();

    // Only active products are considered.
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    const bool soZerados = rdbZerados->isChecked();
    // Kept at 1 or more so the percentage below never divides by zero when no product is active.
    const int total = std::max(1, produtos.recordCount());
    int lidos = 0;
    {
        ds::ControlsDisabled parado(*tblListagem);
        for (produtos.first(); !produtos.eof(); produtos.next()) {
            const int id = produtos[QStringLiteral("ID_PRODUTO")].asInteger();
            double saldo = 0;
            // Example: balances 3 and -3 in two locations sum to 0, which both modes list;
            // balances 0 and -1 sum to -1, which only "Sem Estoque" lists.
            for (int local : locais)
                saldo += balancos.value({id, local});
            if (soZerados ? saldo == 0 : saldo <= 0)
                tblListagem->appendRecord({id, produtos[QStringLiteral("CD_PRODUTO")].asString(),
                                           produtos[QStringLiteral("TX_DESCRICAO")].asString(), saldo,
                                           produtos[QStringLiteral("TP_SITUACAO")].asString()});
            // The status text is updated every 500 products and once at the end. With 1200
            // products it shows about 41.67, 83.33 and then 100.
            if (++lidos % 500 == 0 || lidos == total) {
                panel(0)->setText(QStringLiteral("Calculando Estoque: ") + core::formatFloat(QStringLiteral("0.00%"), double(lidos) / total * 100));
                panel(0)->repaint();
            }
        }
    }
    tblListagem->first();
}

// Only the in-memory rows change, each one edited and posted in turn; the products keep their
// situation until Button2Click runs.
void TfrmProdutosSemEstoque::marcarTodos(const QString &situacao)
{
    {
        ds::ControlsDisabled parado(*tblListagem);
        for (tblListagem->first(); !tblListagem->eof(); tblListagem->next()) {
            tblListagem->edit();
            (*tblListagem)[QStringLiteral("TP_SITUACAO")].setValue(situacao);
            tblListagem->post();
        }
    }
    tblListagem->first();
}

void TfrmProdutosSemEstoque::Button3Click() { marcarTodos(QStringLiteral("I")); }
void TfrmProdutosSemEstoque::Button4Click() { marcarTodos(QStringLiteral("A")); }

// Each listed product takes the situation of its row (unchanged rows are saved too, which
// stamps them). A product no longer in the product list is skipped.
void TfrmProdutosSemEstoque::Button2Click()
{
    // A row still being edited in the grid is posted first, so its change is included in the walk.
    if (tblListagem->editing())
        tblListagem->post();
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    ds::ControlsDisabled parado(*tblListagem);
    for (tblListagem->first(); !tblListagem->eof(); tblListagem->next()) {
        // The product is found by the hidden id; the product list's record is then edited and
        // posted with the row's situation.
        if (!produtos.locate(QStringLiteral("ID_PRODUTO"), (*tblListagem)[QStringLiteral("ID_PRODUTO")].asInteger()))
            continue;
        produtos.edit();
        produtos[QStringLiteral("TP_SITUACAO")].setValue((*tblListagem)[QStringLiteral("TP_SITUACAO")].asString());
        produtos.post();
    }
}
