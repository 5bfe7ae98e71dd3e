#include "frame/umstMaster.h"

#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "frame/Application.h"
#include "ui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The main window sets the hourglass before it creates a form; the form puts the
// arrow back, however many times it was set.
void restoreScreenCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A value as one item of a comma-separated list: quoted when it holds a blank, a
// control character, a quote or a comma, with its quotes doubled.
QString delimitedItem(const QString &value)
{
    const bool quote = std::any_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() <= u' ' || c == u'"' || c == u',';
    });
    if (!quote)
        return value;
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

TmstMaster::TmstMaster(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_client = new QWidget(this);
    layout->addWidget(m_client, 1);
    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName(QStringLiteral("stbStatus"));
    stbStatus->setSizeGripEnabled(false);
    layout->addWidget(stbStatus);

    // The form sees the keys before its controls do.
    qApp->installEventFilter(this);
}

TmstMaster::~TmstMaster()
{
    qApp->removeEventFilter(this);
}

void TmstMaster::FormCreate()
{
    if (dtmSistema)
        dtmSistema->FormularioAtual = objectName();
}

void TmstMaster::FormActivate()
{
    restoreScreenCursor();
}

void TmstMaster::FormClose(TCloseAction &action)
{
    restoreScreenCursor();
    action = caFree;
}

void TmstMaster::done(int result)
{
    TCloseAction action = caHide;
    // A close handler that fails keeps the form open, as a refusal does.
    const bool ran = frame::guarded([&] {
        if (FormCloseQuery())
            FormClose(action);
        else
            action = caNone;
    });
    if (!ran || action == caNone)
        return;
    QDialog::done(result);
    // Later, not now: whoever showed the form still reads its controls once it closed.
    if (action == caFree)
        deleteLater();
}

bool TmstMaster::controlKeepsKeys() const
{
    // Exactly the data-aware grid and memo, the rich edit (QTextEdit: the layer has no
    // data-aware one), and the data-aware boxes marked with tag 1. A plain list (the check
    // list of a report's multiple choice) or plain text box lets Enter move on and Escape
    // close.
    static const char *const always[] = {"ui::DbGrid", "ui::DbMemo", "QTextEdit"};
    static const char *const whenMarked[] = {"ui::DbLookupCombo", "ui::DbComboBox", "ui::DbDateEdit", "ui::DbEdit"};
    // The focus may be inside a control (the editor of a grid cell, the text of a
    // combo), so the control is looked for among its parents too.
    for (const QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
        for (const char *name : always)
            if (w->inherits(name))
                return true;
        if (w->property("tag").toInt() != 1)
            continue;
        for (const char *name : whenMarked)
            if (w->inherits(name))
                return true;
    }
    return false;
}

void TmstMaster::focusNextControl()
{
    focusNextChild();
}

QLabel *TmstMaster::panel(int index) const
{
    return m_panels.value(index);
}

void TmstMaster::setPanels(const QList<int> &widths)
{
    qDeleteAll(m_panels);
    m_panels.clear();
    for (qsizetype i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(stbStatus);
        // Panels show names and texts from the database: never taken for markup.
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("stbStatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const bool last = i + 1 == widths.size();
        if (last)
            label->setMinimumWidth(widths[i]);
        else
            label->setFixedWidth(widths[i]);
        stbStatus->addWidget(label, last ? 1 : 0);
        m_panels << label;
    }
}

void TmstMaster::commitTransaction()
{
    if (!dtmSistema)
        return;
    // Nothing to do when nothing ran since the last commit.
    db::Transaction &transaction = dtmSistema->IBODatabase->defaultTransaction();
    if (transaction.active())
        transaction.commit();
}

void TmstMaster::commitAndRefresh()
{
    if (dtmSistema)
        ds::commitAndRefresh(dtmSistema->IBODatabase);
}

std::optional<QString> TmstMaster::lastChange(const ds::Dataset &row, int nameLength)
{
    ds::Query *usuarios = dtmSistema ? dtmSistema->tblUsuarios : nullptr;
    if (!usuarios || !usuarios->active())
        return std::nullopt;
    const QString quando = row[QStringLiteral("DT_ATUALIZACAO")].asString();
    if (!usuarios->locate(QStringLiteral("ID_USUARIO"), row[QStringLiteral("ID_USUARIO")].value()))
        return quando;
    QString nome = (*usuarios)[QStringLiteral("TX_NOME")].asString();
    if (nameLength > 0)
        nome = nome.left(nameLength).trimmed();
    return nome + QStringLiteral(" - ") + quando;
}

void TmstMaster::FormKeyDown(QKeyEvent *event)
{
    const bool enter = isEnter(event->key());
    if ((!enter && event->key() != Qt::Key_Escape) || controlKeepsKeys())
        return;
    event->accept();
    if (enter)
        focusNextControl();
    else
        close();
}

bool TmstMaster::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Only the first delivery, to the focused control: not the same key again on its
    // way up to the parents, nor keys of another window.
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focused = focusWidget();
    if (widget->window() != this || widget != (focused ? focused : this))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter on a focused button presses it, before the form sees the key.
    if (auto *button = qobject_cast<QPushButton *>(focused); button && isEnter(key->key())) {
        button->click();
        return true;
    }
    // The form's handler says it took the key by accepting it. A key it leaves goes on to the
    // control as it came: still accepted, as Qt sends it, or a Tab the control moved on with
    // would travel up to the parents and move the focus once more.
    const bool acceptedBefore = key->isAccepted();
    key->ignore();
    // A handler that fails has handled the key: it goes no further.
    if (!frame::guarded([&] { FormKeyDown(key); }))
        return true;
    if (key->isAccepted())
        return true;
    key->setAccepted(acceptedBefore);
    return false;
}

// Enter and Escape that reach the form itself were left alone on purpose (a grid
// has the focus ...): no default button, no closing.
void TmstMaster::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event->key()) || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TmstMaster::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        frame::guarded([&] { FormActivate(); });
        // What the first activation shows (the status panels' texts, a grid's rows) can widen
        // the form after it took the middle of the screen: it takes it again.
        if (std::exchange(m_centreOnActivation, false))
            centre();
    }
    return result;
}

void TmstMaster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The first time, the form takes its size and then, with its frame, the middle of the screen.
    if (!std::exchange(m_shown, true)) {
        fitToContents();
        centre();
        m_centreOnActivation = true;
    }
    frame::guarded([&] { FormShow(); });
}

// The frame in the middle of the owner's screen; one larger than the screen keeps its title
// bar and its left side on it.
void TmstMaster::centre()
{
    const QWidget *owner = parentWidget() ? parentWidget() : this;
    const QScreen *screen = owner->screen();
    if (!screen)
        return;
    if (layout())
        layout()->activate();
    const QRect free = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(free.center());
    frame.moveTopLeft({qMax(frame.left(), free.left()), qMax(frame.top(), free.top())});
    move(frame.topLeft());
}

QString TmstMaster::MarcadosParaTexto(QAbstractItemView *lista, ds::Dataset &dataset, const QString &fieldName)
{
    const QAbstractItemModel *itens = lista ? lista->model() : nullptr;
    QStringList valores;
    dataset.first();
    while (!dataset.eof()) {
        if (itens && itens->index(dataset.recNo() - 1, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            valores << dataset[fieldName].asString();
        dataset.next();
    }
    if (valores.size() == 1 && valores.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList itensTexto;
    for (const QString &valor : std::as_const(valores))
        itensTexto << delimitedItem(valor);
    return itensTexto.join(QLatin1Char(','));
}

bool TmstMaster::cabeNaColuna(QWidget *caixa, const QString &rotulo, qsizetype length, int size)
{
    if (size <= 0 || length <= size)
        return true;
    ui::dialogs().message(QStringLiteral("\"%1\" aceita no máximo %2 caracteres.").arg(rotulo).arg(size), ui::Dialogs::Warning,
                          ui::Dialogs::Ok);
    if (caixa)
        caixa->setFocus();
    return false;
}
