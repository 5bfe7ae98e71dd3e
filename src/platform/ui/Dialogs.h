#pragma once
#include <QFlags>
#include <QString>

namespace ui {

// Every message box, question and input box of the program goes through the
// current Dialogs. The real one shows Qt dialogs in Portuguese; tests install a
// scripted one. A "\r" in a text is a line break.
class Dialogs {
public:
    enum Kind { Plain, Information, Warning, Error, Confirmation };
    enum Button { NoButton = 0, Ok = 0x01, Cancel = 0x02, Yes = 0x04, No = 0x08, Abort = 0x10, Retry = 0x20, Ignore = 0x40 };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~Dialogs() = default;

    // Answers the button chosen. With no default button the first of Ok, Yes,
    // Abort, Retry, Ignore, No, Cancel that is shown is the default. Escape (or
    // closing the box) answers Cancel when shown, else No, else Ok when it is the
    // only button, else Abort.
    virtual Button message(const QString &text, Kind kind = Plain, Buttons buttons = Ok,
                           Button defaultButton = NoButton) = 0;
    // OK leaves the typed text in value and answers true; Cancel leaves value alone.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value,
                            bool password = false) = 0;
    // The file to open, chosen in a file dialog titled caption that starts in folder and
    // lists the files of filter ("Imagens (*.jpg *.png)", several separated by ";;"). Empty
    // when the user gives up; a service that cannot ask (a worker's) gives up.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter)
    {
        Q_UNUSED(caption);
        Q_UNUSED(folder);
        Q_UNUSED(filter);
        return {};
    }

    void showMessage(const QString &text) { message(text, Plain, Ok); }
    // A Yes/No question; true for Yes.
    bool ask(const QString &text, Kind kind = Confirmation) { return message(text, kind, Buttons(Yes) | No) == Yes; }

    // The title of a box of that kind: "Plimo", "Informação", "Aviso", "Erro", "Confirmação".
    static QString title(Kind kind);

    // The instance in use: the last one installed, else the real one.
    static Dialogs &current();
    static void install(Dialogs *dialogs);
    // Removes it; the one installed before it is current again.
    static void uninstall(Dialogs *dialogs);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dialogs::Buttons)

inline Dialogs &dialogs() { return Dialogs::current(); }

} // namespace ui
