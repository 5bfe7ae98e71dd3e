#pragma once
#include <QAbstractButton>
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>
#include <memory>

namespace ds { class DataSource; }

namespace ui {

// A row of buttons that act on a data source's dataset, each enabled as the dataset's state
// allows. A click runs onClick first (the form's handler); when it returns, the button's action
// runs; when it throws core::Abort the action is skipped and nothing is shown. Any other
// exception of the handler or of the action shows its message.
class DbNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    // The buttons by what they do: first, previous, next and last row; insert a row; edit,
    // post, cancel; delete the row; read the rows again.
    enum Button { First, Prior, Next, Last, Insert, Edit, Post, Cancel, Delete, Refresh };
    Q_ENUM(Button)

    explicit DbNavigator(QWidget *parent = nullptr);
    ~DbNavigator() override;

    // Shows these buttons in this order, each with its caption as text and hint: "Primeiro",
    // "Anterior", "Próximo", "Último", "Adicionar", "Modificar", "Confirmar", "Cancelar",
    // "Apagar", "Atualizar".
    void setButtons(const QList<Button> &buttons);
    QList<Button> buttons() const { return m_order; }
    // Null when the button is not shown.
    QAbstractButton *button(Button button) const;
    void setCaption(Button button, const QString &caption);
    // Gives a button the name the form's code knows it by; returns it (null when not shown).
    QAbstractButton *nameButton(Button button, const QString &objectName);

    ds::DataSource *dataSource() const;
    void setDataSource(ds::DataSource *source);
    // Delete asks "Deseja apagar esse registro?" (OK, Cancel) before deleting; off unless set.
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    std::function<void(Button)> onClick;

    // A click as the user makes it, without the message of an exception: true when the action
    // ran, false when the handler aborted or the delete was not confirmed; other exceptions
    // go to the caller.
    bool click(Button button);

private:
    class Link;
    void clicked(Button button);
    void updateButtons();
    void act(Button button);

    std::unique_ptr<Link> m_link;
    QList<Button> m_order;
    QMap<Button, QAbstractButton *> m_buttons;
    bool m_confirmDelete = false;
    int m_tag = 0;
};

} // namespace ui
