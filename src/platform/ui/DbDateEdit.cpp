/*
 * Edits a date in a masked dd/mm/yyyy line edit, with a small button at its right edge that opens
 * a calendar popup. date() treats a box without digits as empty; otherwise it pads a one-digit day
 * or month and converts the text with core::strToDate, which may throw. writeField stores the date
 * through core::calendarDateTime, or a null when there is no date. A date picked from the calendar
 * must first pass beginChange and is then marked pending; it is committed at once only when the
 * box has no focus, and otherwise waits for the box to be left.
 */
#include "ui/DbDateEdit.h"

#include "core/CalendarTime.h"
#include "core/Format.h"
#include "dataset/Field.h"
#include "os/Clock.h"
#include "ui/Support_p.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QToolButton>

namespace ui {

namespace {

// The input mask keeps slashes and blanks in an untyped box, so "empty" means that no digit is
// typed at all.
bool blank(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

// A day or a month typed with one digit and its slash ("1/3/2026") reads as written in full.
QString padded(const QString &typed)
{
    // Example: "1/3/2026" splits into three parts, and the first two are padded, giving
    // "01/03/2026". A text that does not have three parts is only trimmed and left to strToDate.
    QStringList parts = typed.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return typed.trimmed();
    for (QString &part : parts)
        part = part.trimmed();
    for (int i = 0; i < 2; ++i)
        if (parts[i].size() == 1)
            parts[i].prepend(QLatin1Char('0'));
    return parts.join(QLatin1Char('/'));
}

} // namespace

DbDateEdit::DbDateEdit(QWidget *parent) : QLineEdit(parent), DataControl(this), m_button(new QToolButton(this))
{
    // Each 0 in the mask permits a digit but does not require one, and the blank is a space. This
    // is why blank() looks for digits instead of testing for an empty string.
    setInputMask(QStringLiteral("00/00/0000; "));
    m_button->setText(QStringLiteral("\u25BE"));
    m_button->setToolTip(QStringLiteral("Calendário"));
    // Clicking the button leaves the keyboard focus in the box.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &DbDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, [this] { typedChange(); });
    // The right margin is as wide as the button, so typed text never runs under it; resizeEvent
    // keeps the button at that edge.
    setTextMargins(0, 0, m_button->sizeHint().width(), 0);
}

// A date box shows a whole date beside its button, whatever it is bound to.
QSize DbDateEdit::minimumSizeHint() const
{
    QSize hint = QLineEdit::minimumSizeHint();
    // The width is measured on a sample full date, so it does not depend on the bound field.
    hint.setWidth(qMax(hint.width(), detail::lineBoxWidth(*this, QStringLiteral("00/00/0000"))));
    return hint;
}

QSize DbDateEdit::sizeHint() const { return QLineEdit::sizeHint().expandedTo(minimumSizeHint()); }

QDate DbDateEdit::date() const
{
    const QString shown = text();
    // Emptiness is decided on text(), but the date is read from displayText() after padding; an
    // impossible date makes strToDate throw.
    return blank(shown) ? QDate() : core::strToDate(padded(displayText()));
}

// An invalid date clears the box.
void DbDateEdit::setDate(const QDate &date) { setText(date.isValid() ? core::dateToStr(date) : QString()); }

void DbDateEdit::showCalendar()
{
    // A read-only box opens no calendar, whether asked from the button or from a key.
    if (!editable())
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    // The popup deletes itself when closed, so each opening builds a new calendar.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    QDate shown;
    // A text that is no date would throw here; the calendar then opens on today instead.
    try {
        shown = date();
    } catch (const std::exception &) {
    }
    calendar->setSelectedDate(shown.isValid() ? shown : os::Clock::today());
    // Clicking a day and activating one both close the popup and take the date.
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &d) {
        calendar->close();
        picked(d);
    });
    connect(calendar, &QCalendarWidget::activated, this, [this, calendar](const QDate &d) {
        calendar->close();
        picked(d);
    });
    calendar->adjustSize();
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus();
}

void DbDateEdit::picked(const QDate &date)
{
    // When the change is refused, the box is reshown from its source and the picked date is
    // dropped.
    if (!beginChange()) {
        refresh();
        return;
    }
    setDate(date);
    // Without focus there is no leaving of the box to write the date, so it is committed at once;
    // a focused box writes it when left.
    setPending(true);
    if (!focused())
        commitNow();
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    // F4 or Alt+Down opens the calendar, as the button does.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QSize size = m_button->sizeHint();
    // The button sits 2 px in from the right edge, centred vertically.
    m_button->setGeometry(width() - size.width() - 2, (height() - size.height()) / 2, size.width(), size.height());
}

void DbDateEdit::showField()
{
    const ds::Field *f = field();
    // Only the date part of the field is shown; a missing field shows an empty box.
    setDate(f ? f->asDateTime().date() : QDate());
}

void DbDateEdit::writeField()
{
    const QDate typed = date();
    targetField()->setValue(typed.isValid() ? QVariant(core::calendarDateTime(typed)) : QVariant());
}

void DbDateEdit::editableChanged(bool editable)
{
    QLineEdit::setReadOnly(!editable);
    // The button is disabled along with the box, so a read-only box offers no calendar.
    m_button->setEnabled(editable);
    m_look.apply(this, !editable);
}

std::function<bool()> DbDateEdit::focusLeft()
{
    // A plain box refuses a wrong date as a bound one does.
    if (!bound())
        date();
    return DataControl::focusLeft();
}

} // namespace ui
