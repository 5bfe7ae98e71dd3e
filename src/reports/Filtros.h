#pragma once
#include "ui/CheckList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QGroupBox;
class QWidget;
namespace ds {
class Dataset;
class Query;
} // namespace ds

namespace reports {

// Keys a statement looks for in the connection's table of choices (DWQ_SELECOES), by the
// name of their choice: written there before the statement runs.
using Selecoes = QHash<QString, QVariantList>;

// What one filter adds to a report's statement: a fragment (empty when the filter is off)
// whose values are bound as parameters, the choices it reads from the table of choices, and
// the part it gives the report's title.
struct Condicao {
    QString sql;
    QVariantMap params;
    QString titulo;
    Selecoes selecoes;
};

// A statement built piece by piece with its parameters.
struct Comando {
    QString sql;
    QVariantMap params;
    Selecoes selecoes;

    Comando &operator<<(const QString &texto);
    Comando &operator<<(const Condicao &condicao);
    // Writes the choices into the table of choices of the query's connection (each one's
    // rows of before replaced), replaces the query's text and binds every parameter.
    void aplicar(ds::Query &query) const;
};

// The most values the database takes in one IN list.
constexpr int MaiorListaIn = 1500;

// The filter of a report form: a drop-down over the rows of a list, its "Todos" box (ticked
// at start) and, optionally, "Multiseleção" with a check list of the same rows.
//
// The drop-down keeps the key of the row the user picked: the statement uses that key, never
// whichever row a shared list happens to have current. Entering the drop-down unticks
// "Todos"; entering "Todos" empties the drop-down. "Todos" unticked with nothing picked, or
// "Multiseleção" with nothing checked, matches nothing.
class Filtro : public QObject {
    Q_OBJECT
public:
    Filtro(QComboBox *caixa, QCheckBox *todos, ds::Dataset *lista, const QString &keyField,
           const QString &displayField, QObject *parent = nullptr);

    // Adds the multiple choice: the check list is shown exactly while multi is ticked; its
    // items are the list's rows, with the drop-down's texts.
    void setMultisselecao(QCheckBox *multi, ui::CheckList *itens);
    // The text of a row in the drop-down and the check list, read on the list's current row;
    // the display field when none is given.
    void setTexto(std::function<QString()> texto);

    // Fills the drop-down (and the check list) from the list's rows; a key picked before stays
    // picked while its row is there. The list is opened when closed; it does not move.
    void carregar();

    QComboBox *caixa() const { return m_caixa; }
    QCheckBox *todos() const { return m_todos; }
    QCheckBox *multi() const { return m_multi; }
    ui::CheckList *itens() const { return m_itens; }

    bool todosMarcado() const;
    bool multisselecao() const;
    // The key of the row picked; invalid when the drop-down is empty.
    QVariant chave() const;
    QString descricao() const;
    // Picks the row of that key, as the user does (unticks "Todos"); false when it is not listed.
    bool escolher(const QVariant &chave);
    // The keys checked in the multiple choice.
    QVariantList marcados() const;

    // The condition on column: nothing while "Todos" is ticked and there is no multiple choice;
    // " AND column IN (...)" over the checked keys; " AND column = :param" with the picked key
    // and the title part rotulo + its description; " AND 1=2" when nothing was picked.
    Condicao condicao(const QString &coluna, const QString &parametro, const QString &rotulo) const;
    // Its two halves, for a form where the pick and the multiple choice both apply: the
    // picked row alone (whatever "Multiseleção" says), and the checked keys alone (nothing
    // while "Multiseleção" is off; otherwise condicaoEm over the checked keys).
    Condicao condicaoEscolha(const QString &coluna, const QString &parametro, const QString &rotulo) const;
    Condicao condicaoMarcados(const QString &coluna, const QString &parametro) const;
    // " AND column IN (...)" over any keys (whole numbers) derived from this filter: up to
    // MaiorListaIn of them bound as parametro1, parametro2 ...; more are looked up in the
    // table of choices under a name of this filter and parametro (bound as SELECAO_parametro),
    // since no statement holds that many values. No keys match nothing.
    Condicao condicaoEm(const QString &coluna, const QString &parametro, const QVariantList &chaves) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QComboBox> m_caixa;
    QPointer<QCheckBox> m_todos;
    QPointer<QCheckBox> m_multi;
    QPointer<ui::CheckList> m_itens;
    QPointer<ds::Dataset> m_lista;
    QString m_keyField, m_displayField;
    std::function<QString()> m_texto;
    // Tells this filter's choices from other filters' in the connection's table of choices.
    int m_numero;
};

} // namespace reports
