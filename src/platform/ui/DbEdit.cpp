/*
 * Binds two text controls to a field: DbEdit, a line edit, and DbMemo, a plain-text editor. Each
 * reports typing to the data control, fills itself in showField and writes the field as a string
 * in writeField. The memo turns line breaks into LF for display and writes them back as CR LF.
 */
#include "ui/DbEdit.h"

#include "core/Text.h"
#include "dataset/Field.h"
#include "ui/Support_p.h"

namespace ui {

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent), DataControl(this)
{
    // textEdited fires only for user edits, so showField's setText never looks like typing.
    connect(this, &QLineEdit::textEdited, this, [this] { typedChange(); });
}

QSize DbEdit::minimumSizeHint() const { return detail::wideEnough(*this, QLineEdit::minimumSizeHint(), declaredField()); }

QSize DbEdit::sizeHint() const { return detail::wideEnough(*this, QLineEdit::sizeHint(), declaredField()); }

void DbEdit::showField()
{
    const ds::Field *f = field();
    const bool text = f && (f->dataType() == ds::FieldType::String);
    // A string field with a positive size caps input at that size. Any other field gets 32767,
    // QLineEdit's default, which also lifts a cap left from an earlier field.
    setMaxLength(text && f->size() > 0 ? f->size() : 32767);
    // A missing field shows nothing; a focused box that can be edited shows the field's edit text,
    // and any other box shows its display text.
    setText(!f ? QString() : focused() && editable() ? detail::editText(*f) : f->displayText());
}

void DbEdit::writeField() { targetField()->setAsString(text()); }

void DbEdit::editableChanged(bool editable)
{
    QLineEdit::setReadOnly(!editable);
    m_look.apply(this, !editable);
}

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DataControl(this)
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::changed);
}

void DbMemo::showField()
{
    const ds::Field *f = field();
    // textChanged fires for setPlainText as well, so m_showing marks the box's own refill; without
    // it every reshow would count as typing and start an edit.
    m_showing = true;
    setPlainText(core::withLineFeeds(f ? f->asString() : QString()));
    m_showing = false;
}

void DbMemo::writeField()
{
    QString text = toPlainText();
    // Example: "a\nb" is written as "a\r\nb".
    text.replace(u'\n', QLatin1String("\r\n"));
    targetField()->setAsString(text);
}

void DbMemo::editableChanged(bool editable)
{
    QPlainTextEdit::setReadOnly(!editable);
    m_look.apply(this, !editable);
}

void DbMemo::changed()
{
    // A memo with no field reports nothing.
    if (!m_showing && bound())
        typedChange();
}

} // namespace ui
