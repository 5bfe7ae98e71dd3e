#pragma once
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QWidget;
namespace ui { class CheckList; }

// The controls the report screens lay out alike, named as the forms' code knows them.
namespace reports {

// A group captioned like " Estoque " holding a drop-down and its "Todos" box, ticked.
QGroupBox *grupoFiltro(QWidget *parent, const QString &titulo, const QString &nomeCaixa, const QString &nomeTodos,
                       QComboBox *&caixa, QCheckBox *&todos, const QString &textoTodos = QStringLiteral("Todos"));

// A filter group named after nome ("edt" + nome, "chk" + nome): the drop-down and its "Todos"
// box and, when asked, "Multiseleção" ("chkMulti" + nome) with its check list ("lst" + nome)
// below.
QGroupBox *grupoFiltroMultiplo(QWidget *parent, const QString &titulo, const QString &nome, const QString &textoTodos,
                               QComboBox *&caixa, QCheckBox *&todos, QCheckBox **multi = nullptr,
                               ui::CheckList **lista = nullptr);

// A group of option buttons, the first one chosen, in a column or a row; the buttons land in
// botoes, numbered from 0 in the order given.
enum class Disposicao { Coluna, Linha };
QGroupBox *grupoOpcoes(QWidget *parent, const QString &nome, const QString &titulo, const QStringList &textos,
                       QButtonGroup *&botoes, Disposicao disposicao = Disposicao::Coluna);

// A date box "dd/MM/yyyy" with its calendar: today's date, or blank until a date is chosen.
QDateEdit *caixaData(QWidget *parent, const QString &nome, bool vazia = false);

} // namespace reports
