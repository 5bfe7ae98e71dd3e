#pragma once
#include <QDialog>
#include <QList>
#include <optional>
#include <utility>

class QAbstractItemView;
class QKeyEvent;
class QLabel;
class QStatusBar;
namespace ds { class Dataset; }

enum TCloseAction { caNone, caHide, caFree };

// Base of the program's dialogs, tools and report forms, and of the list and record
// forms. Enter moves to the next control and Escape closes; the form records itself as
// the current form for the error log, and frees itself once closed.
//
// Forms are made with Criar, never on the stack: FormCreate runs once the whole form
// is built, as a descendant's own FormCreate expects. A descendant that replaces a
// handler calls the inherited one first and adds its steps after it.
//
// The form keeps the size of its contents, as a dialog with a single border does; a
// descendant that may be resized sets its layout's size constraint back to default.
class TmstMaster : public QDialog {
    Q_OBJECT
public:
    template <typename Form, typename... Args>
    static Form *Criar(Args &&...args)
    {
        auto *form = new Form(std::forward<Args>(args)...);
        try {
            form->FormCreate();
        } catch (...) {
            delete form;
            throw;
        }
        return form;
    }

    QStatusBar *stbStatus = nullptr;
    // A panel of a status bar divided by setPanels; null when there is no such panel.
    QLabel *panel(int index) const;

    // The values of fieldName in the rows whose item in lista is checked (item i for
    // record i + 1), as the comma-separated text of an SQL "IN (%s)". Leaves the
    // dataset after its last record.
    virtual QString MarcadosParaTexto(QAbstractItemView *lista, ds::Dataset &dataset, const QString &fieldName);

    // ---- handlers
    virtual void FormCreate();
    virtual void FormShow() {}      // each time the form is shown
    virtual void FormActivate();    // each time its window becomes the active one
    // Every way of closing (a button's accept or reject, Escape, the close box) asks
    // FormCloseQuery, false refusing, then runs FormClose; caNone keeps the form open,
    // caFree frees it once its caller is done with it. A handler that fails keeps it open.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(TCloseAction &action);
    // Sees every key pressed in the form before the focused control does (Enter on a
    // focused button excepted: that presses the button); accepting the event keeps it
    // from the control.
    virtual void FormKeyDown(QKeyEvent *event);

    void done(int result) override;

protected:
    explicit TmstMaster(QWidget *parent = nullptr);
    ~TmstMaster() override;

    // Where a descendant lays out its controls (above the status bar).
    QWidget *client() const { return m_client; }
    // Whether the focused control handles Enter and Escape itself: the data-aware grids
    // and memos, rich edits, and the data-aware edit, combo, lookup and date boxes marked
    // with tag 1. Nothing else, however it uses the keys.
    bool controlKeepsKeys() const;
    // The next control in tab order takes the focus.
    void focusNextControl();
    // Divides the status bar into panels of these widths; the last one takes the rest of
    // the bar.
    void setPanels(const QList<int> &widths);

    // The list and record forms keep up with what other users committed: the default
    // transaction of the connection is committed and, with refresh, its open datasets
    // read again (never one whose row is being edited or inserted).
    static void commitTransaction();
    static void commitAndRefresh();
    // Who changed the row last, for the status bar: the name of the user the row's
    // ID_USUARIO names, cut to nameLength characters and trimmed when nameLength > 0,
    // then " - " and the row's DT_ATUALIZACAO; the time alone when no user has that ID.
    // Nothing while dtmSistema->tblUsuarios is closed. Moves tblUsuarios to the user.
    static std::optional<QString> lastChange(const ds::Dataset &row, int nameLength = 0);
    // Whether a text typed to be compared with a column (length characters that must find
    // room in its size) fits: a longer one is refused here with a warning naming the box by
    // its label, the focus back on it, before the database refuses it.
    static bool cabeNaColuna(QWidget *caixa, const QString &rotulo, qsizetype length, int size);

    // Sizes the form for what it shows, once, when it is first shown: before it is centred on
    // the screen, so that it is centred at that size.
    virtual void fitToContents() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void centre();
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_client = nullptr;
    QList<QLabel *> m_panels;
    bool m_shown = false;
    bool m_centreOnActivation = false;
};
