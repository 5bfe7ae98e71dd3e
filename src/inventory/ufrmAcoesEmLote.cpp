/*
 * Gives many products one class or group at once. Typing in the filter box, or switching between
 * code and description, rebuilds a record filter on the shared tblProdutos, which the read-only
 * grid shows; the two lookup boxes pick the class or the group. Each Executar button writes its
 * key into every product the filter lets through, inside one database unit of work that is
 * committed only after the last row and rolled back otherwise. While a run goes on, m_executando
 * shuts out a second run and keeps the window from closing, and closing the window takes the
 * filter off.
 */
#include "inventory/ufrmAcoesEmLote.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "dataset/UnitOfWork.h"
#include "frame/Application.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialogs.h"
#include "ui/Screen.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

using namespace ui::screen;

TfrmAcoesEmLote *frmAcoesEmLote = nullptr;

TfrmAcoesEmLote::TfrmAcoesEmLote(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmAcoesEmLote"));
    setWindowTitle(QStringLiteral("Açoes Em Lote"));

    // Builds the code/description choice inside the layout; description is the one checked at
    // first.
    const auto campo = [this](QWidget *parent) {
        rdoFiltro = new QGroupBox(QStringLiteral(" Campo "), parent);
        auto *layout = new QGridLayout(rdoFiltro);
        rdoCodigo = new QRadioButton(QStringLiteral("Código"), rdoFiltro);
        rdoCodigo->setObjectName(QStringLiteral("rdoCodigo"));
        rdoDescricao = new QRadioButton(QStringLiteral("Descrição"), rdoFiltro);
        rdoDescricao->setObjectName(QStringLiteral("rdoDescricao"));
        rdoDescricao->setChecked(true);
        layout->addWidget(rdoCodigo, 0, 0);
        layout->addWidget(rdoDescricao, 0, 1);
        return rdoFiltro;
    };

    build(client(), nullptr, {
        edit("edtFiltro", QStringLiteral("Filtro"), {}).withWidth(40).into(edtFiltro),
        custom("rdoFiltro", {}, campo),
        grid("grdProdutos", {{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código"), 12},
                             {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 60}})
            .asReadOnly().source(dtmDarvo->dtsProdutos).into(grdProdutos),
        group("grpGrupo", QStringLiteral(" Adicionar ao Grupo "), {
            row({
                lookup("edtGrupo", QStringLiteral("Grupo"), {}, dtmDarvo->tblGrupos, QStringLiteral("ID_GRUPO"),
                       QStringLiteral("TX_DESCRICAO")).withWidth(40).into(edtGrupo),
                button("btnGrupo", QStringLiteral("Executar")).into(btnGrupo),
            }),
        }),
        group("grpClasse", QStringLiteral(" Adicionar a Classe "), {
            row({
                lookup("edtClasse", QStringLiteral("Classe"), {}, dtmDarvo->tblClasses, QStringLiteral("ID_CLASSE"),
                       QStringLiteral("TX_DESCRICAO")).withWidth(40).into(edtClasse),
                button("btnClasse", QStringLiteral("Executar")).into(btnClasse),
            }),
        }),
    });

    connect(edtFiltro, &QLineEdit::textChanged, this, [this] { frame::guarded([this] { edtFiltroChange(); }); });
    // toggled fires for the button turned off as well as for the one turned on, so only the
    // checked one refilters and a switch filters once.
    for (QRadioButton *opcao : {rdoCodigo, rdoDescricao})
        connect(opcao, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                frame::guarded([this] { edtFiltroChange(); });
        });
    for (QPushButton *botao : {btnGrupo, btnClasse})
        connect(botao, &QPushButton::clicked, this, [this, botao] { frame::guarded([this, botao] { Executar(botao); }); });
}

// The products whose code or description holds the text as typed. The text is compared as it
// is, not pasted into a filter expression: a quote, "%" or "_" typed is looked for like any
// other character.
void TfrmAcoesEmLote::edtFiltroChange()
{
    ds::Dataset &produtos = *dtmDarvo->tblProdutos;
    const QString texto = edtFiltro->text();
    const QString campo = rdoCodigo->isChecked() ? QStringLiteral("CD_PRODUTO") : QStringLiteral("TX_DESCRICAO");
    // The old filter is taken off first, so an empty text leaves the whole list showing.
    produtos.setFiltered(false);
    produtos.setFilter(QString());
    produtos.onFilterRecord = nullptr;
    if (texto.isEmpty())
        return;
    // Field and text are captured by value; QString::contains is case-sensitive, so "Caneta"
    // matches "Caneta azul" but not "CANETA".
    produtos.onFilterRecord = [campo, texto](ds::Dataset &linha) { return linha[campo].asString().contains(texto); };
    produtos.setFiltered(true);
}

// All the products listed or none: one transaction, undone at the first product that cannot
// be changed. The list cannot change meanwhile (the form is disabled and cannot be closed).
void TfrmAcoesEmLote::Executar(QObject *Sender)
{
    // processEvents inside the loop can deliver events during a run; this flag keeps a second run
    // from starting inside the first.
    if (m_executando)
        return;
    const bool classe = Sender == btnClasse;
    const QString campo = classe ? QStringLiteral("ID_CLASSE") : QStringLiteral("ID_GRUPO");
    const QVariant chave = (classe ? edtClasse : edtGrupo)->keyValue();
    ds::Dataset &produtos = *dtmDarvo->tblProdutos;

    m_executando = true;
    client()->setEnabled(false);
    // On every way out, the thrown Abort included, the flag is cleared and the form re-enabled.
    const auto fim = qScopeGuard([this] {
        m_executando = false;
        client()->setEnabled(true);
    });

    produtos.checkBrowseMode();
    // The posts below belong to this unit of work until it commits.
    ds::UnitOfWork unidade(*dtmSistema->IBODatabase);
    try {
        produtos.first();
        while (!produtos.eof()) {
            produtos.edit();
            produtos[campo].setValue(chave);
            // Keeps the window painting during long runs; user input cannot reach the disabled
            // client.
            QCoreApplication::processEvents();
            produtos.post();
            produtos.next();
        }
        unidade.commit();
    } catch (const std::exception &erro) {
        // A row still in edit is cancelled before the rollback.
        if (produtos.editing())
            produtos.cancel();
        if (unidade.active())
            unidade.rollback();
        // The database's errors were shown where they happened; any other is shown here.
        if (!dynamic_cast<const core::Abort *>(&erro))
            ui::showHandlerError(erro);
        ui::dialogs().message(QStringLiteral("A execução foi interrompida: nenhum produto foi alterado."),
                              ui::Dialogs::Warning);
        // After the messages, the Abort stops the caller, so "Fim da execução" is shown only after
        // a full commit.
        throw core::Abort{};
    }
    ui::dialogs().message(QStringLiteral("Fim da execução"), ui::Dialogs::Information, ui::Dialogs::Ok);
}

bool TfrmAcoesEmLote::FormCloseQuery()
{
    // Closing is refused while a run is under way.
    return !m_executando;
}

void TfrmAcoesEmLote::FormClose(TCloseAction &action)
{
    TmstMaster::FormClose(action);
    ds::Dataset &produtos = *dtmDarvo->tblProdutos;
    // The filter is taken off so other forms using the shared list see every product again.
    produtos.setFiltered(false);
    produtos.onFilterRecord = nullptr;
}
