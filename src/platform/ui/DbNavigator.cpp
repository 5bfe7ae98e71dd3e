/*
 * Shows a row of tool buttons that act on a data source's dataset. setButtons creates them in the
 * given order and keeps them in a map by kind. The private Link forwards the dataset's activity,
 * dataset and state changes to updateButtons, which enables each button as the dataset allows. A
 * click goes clicked, then guarded, then click: onClick runs first, then an optional delete
 * confirmation, then act, which calls the dataset method.
 */
#include "ui/DbNavigator.h"

#include "core/Abort.h"
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {

// Captions are in Portuguese, one per button; an unlisted value gives an empty caption.
QString defaultCaption(DbNavigator::Button button)
{
    switch (button) {
    case DbNavigator::First: return QStringLiteral("Primeiro");
    case DbNavigator::Prior: return QStringLiteral("Anterior");
    case DbNavigator::Next: return QStringLiteral("Próximo");
    case DbNavigator::Last: return QStringLiteral("Último");
    case DbNavigator::Insert: return QStringLiteral("Adicionar");
    case DbNavigator::Edit: return QStringLiteral("Modificar");
    case DbNavigator::Post: return QStringLiteral("Confirmar");
    case DbNavigator::Cancel: return QStringLiteral("Cancelar");
    case DbNavigator::Delete: return QStringLiteral("Apagar");
    case DbNavigator::Refresh: return QStringLiteral("Atualizar");
    }
    return {};
}

} // namespace

// Holds a plain pointer back to its navigator; the navigator owns it through m_link, so the link
// never outlives it.
class DbNavigator::Link : public ds::DataLink {
public:
    explicit Link(DbNavigator *navigator) : m_navigator(navigator) {}
    void activeChanged() override { m_navigator->updateButtons(); }
    void dataSetChanged() override { m_navigator->updateButtons(); }
    void stateChanged() override { m_navigator->updateButtons(); }

private:
    DbNavigator *m_navigator;
};

DbNavigator::DbNavigator(QWidget *parent) : QWidget(parent), m_link(std::make_unique<Link>(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
}

DbNavigator::~DbNavigator() = default;

void DbNavigator::setButtons(const QList<Button> &buttons)
{
    // The old buttons are deleted before new ones are made, so calling setButtons again replaces
    // the row instead of adding to it.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_order = buttons;
    for (Button b : buttons) {
        auto *button = new QToolButton(this);
        // Like the buttons of a toolbar they take no focus: the control being edited keeps it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, b] { clicked(b); });
        m_buttons.insert(b, button);
        layout()->addWidget(button);
        setCaption(b, defaultCaption(b));
    }
    updateButtons();
}

QAbstractButton *DbNavigator::button(Button button) const { return m_buttons.value(button); }

QAbstractButton *DbNavigator::nameButton(Button button, const QString &objectName)
{
    QAbstractButton *b = m_buttons.value(button);
    if (b)
        b->setObjectName(objectName);
    return b;
}

void DbNavigator::setCaption(Button button, const QString &caption)
{
    if (QAbstractButton *b = m_buttons.value(button)) {
        b->setText(caption);
        b->setToolTip(caption);
    }
}

ds::DataSource *DbNavigator::dataSource() const { return m_link->dataSource(); }

void DbNavigator::setDataSource(ds::DataSource *source) { m_link->setDataSource(source); }

void DbNavigator::updateButtons()
{
    ds::DataSource *source = m_link->dataSource();
    // With no source, or an inactive one, d stays null and every button is disabled.
    const bool active = source && source->state() != ds::DataSetState::Inactive;
    ds::Dataset *d = active ? source->dataSet() : nullptr;
    const bool up = d && !d->bof();
    const bool down = d && !d->eof();
    const bool modify = d && d->canModify();
    const bool editing = d && d->editing();
    // Delete needs a non-empty dataset: bof and eof both true means no rows. An editable empty
    // dataset enables Insert but not Delete. d is only dereferenced there after modify has proven
    // it non-null.
    const QMap<Button, bool> enabled{
        {First, up},
        {Prior, up},
        {Next, down},
        {Last, down},
        {Insert, modify},
        {Edit, modify && !editing},
        {Post, modify && editing},
        {Cancel, modify && editing},
        {Delete, modify && !(d->bof() && d->eof())},
        {Refresh, active},
    };
    // Only the buttons shown are updated; every Button value is in the map, so none falls back to
    // the default of false.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(enabled.value(it.key()));
}

void DbNavigator::clicked(Button button)
{
    // Whatever click throws is handed to guarded, so a click from the user never escapes the slot.
    guarded([&] { click(button); });
}

bool DbNavigator::click(Button button)
{
    // onClick runs even when there is no dataset; core::Abort stops it before the confirmation and
    // the action.
    if (onClick) {
        try {
            onClick(button);
        } catch (const core::Abort &) {
            return false;
        }
    }
    ds::DataSource *source = m_link->dataSource();
    ds::Dataset *d = source ? source->dataSet() : nullptr;
    // With no dataset the click counts as done, though nothing acts.
    if (!d)
        return true;
    // Only Delete, and only when confirmDelete is on, asks first; any answer but Ok, closing the
    // box included, skips the delete.
    if (button == Delete && m_confirmDelete
        && dialogs().message(QStringLiteral("Deseja apagar esse registro?"), Dialogs::Confirmation,
                             Dialogs::Buttons(Dialogs::Ok) | Dialogs::Cancel) != Dialogs::Ok)
        return false;
    act(button);
    return true;
}

void DbNavigator::act(Button button)
{
    // Relies on click having checked that a dataset exists.
    ds::Dataset &d = *m_link->dataSource()->dataSet();
    switch (button) {
    case First: d.first(); break;
    case Prior: d.prior(); break;
    case Next: d.next(); break;
    case Last: d.last(); break;
    case Insert: d.insert(); break;
    case Edit: d.edit(); break;
    case Post: d.post(); break;
    case Cancel: d.cancel(); break;
    case Delete: d.remove(); break;
    case Refresh: d.refresh(); break;
    }
}

} // namespace ui
