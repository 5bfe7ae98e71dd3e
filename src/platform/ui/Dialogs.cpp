/*
 * Gives message boxes, text prompts and file pickers behind the Dialogs interface.
 * Dialogs::current returns the implementation installed last, or a static Qt-based one when none
 * is installed. install and uninstall treat the installed list as a stack. The Qt implementation
 * gives its buttons Portuguese captions, shows text as plain text and opens over the active modal
 * widget or window.
 */
#include "ui/Dialogs.h"

#include "core/Text.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

// Ties each Dialogs button to the Qt standard button it becomes and the caption it shows.
struct ButtonText {
    Dialogs::Button button;
    QMessageBox::StandardButton standard;
    const char *text;
};

// In the order the default button is chosen.
const ButtonText buttonTexts[] = {
    {Dialogs::Ok, QMessageBox::Ok, "OK"},
    {Dialogs::Yes, QMessageBox::Yes, "Sim"},
    {Dialogs::Abort, QMessageBox::Abort, "Abortar"},
    {Dialogs::Retry, QMessageBox::Retry, "Repetir"},
    {Dialogs::Ignore, QMessageBox::Ignore, "Ignorar"},
    {Dialogs::No, QMessageBox::No, "Não"},
    {Dialogs::Cancel, QMessageBox::Cancel, "Cancelar"},
};

// Prefers the active modal widget so a new dialog opens above one that is already open; with no
// window active the parent may be null.
QWidget *parentWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon icon(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Information: return QMessageBox::Information;
    case Dialogs::Warning: return QMessageBox::Warning;
    case Dialogs::Error: return QMessageBox::Critical;
    case Dialogs::Confirmation: return QMessageBox::Question;
    case Dialogs::Plain: break;
    }
    return QMessageBox::NoIcon;
}

class QtDialogs : public Dialogs {
public:
    Button message(const QString &text, Kind kind, Buttons buttons, Button defaultButton) override
    {
        // Asking for no buttons still shows OK, so the box can always be closed.
        if (buttons == NoButton)
            buttons = Ok;
        QMessageBox box(parentWindow());
        box.setWindowTitle(title(kind));
        box.setIcon(icon(kind));
        box.setTextFormat(Qt::PlainText);
        box.setText(core::withLineFeeds(text));

        QList<std::pair<QAbstractButton *, Button>> shownButtons;
        // The asked-for default is used only when it is shown; otherwise the first button shown in
        // table order becomes the default. Yes plus No with a default of Cancel makes Yes the
        // default.
        Button chosenDefault = buttons.testFlag(defaultButton) ? defaultButton : NoButton;
        for (const ButtonText &b : buttonTexts) {
            if (!buttons.testFlag(b.button))
                continue;
            QPushButton *push = box.addButton(b.standard);
            push->setText(QString::fromUtf8(b.text));
            shownButtons.append({push, b.button});
            if (chosenDefault == NoButton)
                chosenDefault = b.button;
        }
        const auto widgetOf = [&](Button button) -> QAbstractButton * {
            for (const auto &[widget, which] : shownButtons)
                if (which == button)
                    return widget;
            return nullptr;
        };
        box.setDefaultButton(static_cast<QPushButton *>(widgetOf(chosenDefault)));
        // Escape picks Cancel, else No, else OK when OK is the only button; any other set has no
        // escape button.
        Button escape = buttons.testFlag(Cancel) ? Cancel
                        : buttons.testFlag(No)   ? No
                        : buttons == Ok          ? Ok
                                                 : NoButton;
        if (escape != NoButton)
            box.setEscapeButton(widgetOf(escape));

        box.exec();
        // Returns the button clicked; a box closed without one returns the escape button, or
        // Cancel when there is none.
        for (const auto &[widget, which] : shownButtons)
            if (widget == box.clickedButton())
                return which;
        return escape != NoButton ? escape : Cancel;
    }

    bool inputQuery(const QString &caption, const QString &prompt, QString &value, bool password) override
    {
        QInputDialog dialog(parentWindow());
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        // Plain text keeps a prompt containing tags from being read as rich text.
        if (auto *label = dialog.findChild<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        dialog.setTextValue(value);
        dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Cancelar"));
        // A cancelled prompt leaves value as it was.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.textValue();
        return true;
    }

    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
    }
};

// A function-local static is built on first use, whatever order the program's statics are
// initialised in.
QList<Dialogs *> &installed()
{
    static QList<Dialogs *> list;
    return list;
}

} // namespace

QString Dialogs::title(Kind kind)
{
    switch (kind) {
    case Information: return QStringLiteral("Informação");
    case Warning: return QStringLiteral("Aviso");
    case Error: return QStringLiteral("Erro");
    case Confirmation: return QStringLiteral("Confirmação");
    case Plain: break;
    }
    // Plain and any unlisted kind fall back to a general title.
    return QStringLiteral("Plimo");
}

Dialogs &Dialogs::current()
{
    // The implementation installed last wins, so installing one hides the others until it is
    // uninstalled.
    if (!installed().isEmpty())
        return *installed().last();
    // The Qt implementation is created on the first call that finds none installed and lives until
    // the program ends.
    static QtDialogs real;
    return real;
}

void Dialogs::install(Dialogs *dialogs)
{
    installed().append(dialogs);
}

void Dialogs::uninstall(Dialogs *dialogs)
{
    // Removes every entry of this pointer, even when it was installed more than once.
    installed().removeAll(dialogs);
}

} // namespace ui
