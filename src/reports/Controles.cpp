/*
 * Builds the filter and option widgets that report screens repeat, and hands their inner controls
 * back through out-parameters so a form can keep them while adding only the returned group to its
 * layout. Each widget is parented to the group or to the given parent, so Qt deletes it with them.
 * Object names follow the fixed prefixes the forms' code uses to find them.
 */
#include "reports/Controles.h"

#include "os/Clock.h"
#include "ui/CheckList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

QGroupBox *grupoFiltro(QWidget *parent, const QString &titulo, const QString &nomeCaixa, const QString &nomeTodos,
                       QComboBox *&caixa, QCheckBox *&todos, const QString &textoTodos)
{
    auto *grupo = new QGroupBox(titulo, parent);
    auto *layout = new QHBoxLayout(grupo);
    caixa = new QComboBox(grupo);
    caixa->setObjectName(nomeCaixa);
    caixa->setMinimumContentsLength(30);
    // The box keeps a width of 30 characters however long or short its items are.
    caixa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    todos = new QCheckBox(textoTodos, grupo);
    todos->setObjectName(nomeTodos);
    todos->setChecked(true);
    layout->addWidget(caixa, 1);
    layout->addWidget(todos);
    return grupo;
}

QGroupBox *grupoFiltroMultiplo(QWidget *parent, const QString &titulo, const QString &nome, const QString &textoTodos,
                               QComboBox *&caixa, QCheckBox *&todos, QCheckBox **multi, ui::CheckList **lista)
{
    auto *g = new QGroupBox(titulo, parent);
    auto *coluna = new QVBoxLayout(g);
    auto *linha = new QHBoxLayout;
    caixa = new QComboBox(g);
    caixa->setObjectName(QStringLiteral("edt") + nome);
    caixa->setMinimumContentsLength(24);
    caixa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    todos = new QCheckBox(textoTodos, g);
    todos->setObjectName(QStringLiteral("chk") + nome);
    linha->addWidget(caixa, 1);
    linha->addWidget(todos);
    // A null pointer means the caller wants no "Multiseleção" box; a null lista likewise skips the
    // check list.
    if (multi) {
        *multi = new QCheckBox(QStringLiteral("Multiseleção"), g);
        (*multi)->setObjectName(QStringLiteral("chkMulti") + nome);
        linha->addWidget(*multi);
    }
    coluna->addLayout(linha);
    if (lista) {
        *lista = new ui::CheckList(g);
        (*lista)->setObjectName(QStringLiteral("lst") + nome);
        (*lista)->setMaximumHeight(90);
        coluna->addWidget(*lista);
    }
    return g;
}

QGroupBox *grupoOpcoes(QWidget *parent, const QString &nome, const QString &titulo, const QStringList &textos,
                       QButtonGroup *&botoes, Disposicao disposicao)
{
    auto *grupo = new QGroupBox(titulo, parent);
    grupo->setObjectName(nome);
    // The cast gives both branches of the conditional the common type QBoxLayout*.
    QBoxLayout *caixas = disposicao == Disposicao::Coluna ? static_cast<QBoxLayout *>(new QVBoxLayout(grupo))
                                                          : new QHBoxLayout(grupo);
    botoes = new QButtonGroup(grupo);
    botoes->setObjectName(nome);
    for (int i = 0; i < textos.size(); ++i) {
        auto *opcao = new QRadioButton(textos.at(i), grupo);
        // The id equals the text's index, so checkedId() tells which entry of textos was picked.
        botoes->addButton(opcao, i);
        caixas->addWidget(opcao);
    }
    botoes->button(0)->setChecked(true);
    return grupo;
}

QDateEdit *caixaData(QWidget *parent, const QString &nome, bool vazia)
{
    // What a blank box holds: below any date a user types.
    static const QDate semData(1900, 1, 1);
    auto *caixa = new QDateEdit(parent);
    caixa->setObjectName(nome);
    caixa->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    caixa->setCalendarPopup(true);
    if (vazia) {
        // While the date equals the minimum, QDateEdit shows the special text " ", so the box
        // looks blank. Any date the user chooses lies above 1900-01-01 and shows as dd/MM/yyyy.
        // Dates before it cannot be entered.
        caixa->setMinimumDate(semData);
        caixa->setSpecialValueText(QStringLiteral(" "));
        caixa->setDate(semData);
    } else {
        caixa->setDate(os::Clock::today());
    }
    return caixa;
}

} // namespace reports
