/*
 * Sets up the register of product classes. declarar ties the form to tblClasses with TX_DESCRICAO
 * as its search field, and build lays out the class fields on GroupBox1. The first page, renamed
 * "&Grupos", edits the groups of the current class through dtsClassesGrupos. The fields and that
 * page are disabled at construction, enabled by Novo or Modificar, and disabled again after
 * Confirmar or Cancelar. Each handler runs the inherited handler first.
 */
#include "inventory/ucadClasses.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "inventory/Registros.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Screen.h"

#include <QGroupBox>
#include <QTabWidget>

using namespace ui::screen;
using Nav = ui::DbNavigator;

TcadClasses *cadClasses = nullptr;

TcadClasses::TcadClasses(QWidget *owner) : TmstCadastro(owner)
{
    inventory::declarar(*this, {QStringLiteral("cadClasses"), QStringLiteral("Classes"), dtmDarvo->tblClasses,
                                QStringLiteral("TX_DESCRICAO"), {
        {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 70},
        {QStringLiteral("CD_CLASSE"), QStringLiteral("Código"), 10},
    }});

    // The class fields are bound to the form's dtsDB; edtNomefantasia edits CD_CLASSE. The Site
    // combo offers "Sim" and "Não", with S or N written after the tab.
    build(GroupBox1, dtsDB, {
        edit("edtDescricao", QStringLiteral("Descrição"), "TX_DESCRICAO").into(edtDescricao),
        edit("edtNomefantasia", QStringLiteral("Código"), "CD_CLASSE").into(edtNomefantasia),
        combo("edtSite", QStringLiteral("Site"), "TP_SITE", {QStringLiteral("Sim\tS"), QStringLiteral("Não\tN")}).into(edtSite),
    });

    // The grid's Site column maps its checked state to S and its unchecked state to N, the same
    // values the combo above writes.
    ui::GridColumn site{QStringLiteral("TP_SITE"), QStringLiteral("Site"), 1};
    site.checkedValue = QStringLiteral("S");
    site.uncheckedValue = QStringLiteral("N");
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("&Grupos"));
    build(TabSheet1, dtmDarvo->dtsClassesGrupos, {
        row({
            grid("grdProdutos", {{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 66},
                                 {QStringLiteral("CD_GRUPO"), QStringLiteral("Código"), 10},
                                 site}).into(grdProdutos),
            navigator("navProdutos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navProdutos),
        }),
    });
    // Deleting a group from the navigator asks for confirmation first.
    navProdutos->setConfirmDelete(true);
    btnProdInserir = navProdutos->nameButton(Nav::Insert, QStringLiteral("btnProdInserir"));
    btnProdApagar = navProdutos->nameButton(Nav::Delete, QStringLiteral("btnProdApagar"));
    btnProdConfirmar = navProdutos->nameButton(Nav::Post, QStringLiteral("btnProdConfirmar"));
    btnProdCancelar = navProdutos->nameButton(Nav::Cancel, QStringLiteral("btnProdCancelar"));

    // The form starts read-only, until Novo or Modificar enables the fields.
    editando(false);
}

void TcadClasses::FormCreate()
{
    TmstCadastro::FormCreate();
    // Opens the users table along with classes and class groups, after the inherited FormCreate
    // has run.
    inventory::abrir({dtmSistema->tblUsuarios, dtmDarvo->tblClasses, dtmDarvo->tblClassesGrupos});
}

void TcadClasses::editando(bool sim)
{
    GroupBox1->setEnabled(sim);
    TabSheet1->setEnabled(sim);
}

void TcadClasses::btnNovoClick()
{
    TmstCadastro::btnNovoClick();
    // Enabled only after the inherited handler has run, then focus goes to the description.
    editando(true);
    edtDescricao->setFocus();
}

void TcadClasses::btnModificarClick()
{
    TmstCadastro::btnModificarClick();
    editando(true);
    edtDescricao->setFocus();
}

// The class is posted here rather than by the navigator after this handler, so that a post
// the database refuses leaves the fields open for the user to put right.
void TcadClasses::btnConfirmarClick()
{
    TmstCadastro::btnConfirmarClick();
    dtmDarvo->tblClasses->post();
    editando(false);
}

void TcadClasses::btnCancelarClick()
{
    TmstCadastro::btnCancelarClick();
    editando(false);
}
