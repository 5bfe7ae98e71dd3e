#pragma once
#include "ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace testsupport {

// The dialogs service of a test: installed while it lives, records every box
// and answers from a queue. A box with a single button answers itself; a
// question or input box with nothing queued for it fails the test and throws
// Unscripted, so that the code under test does not go on with an invented answer.
// Answers left unused when it goes fail the test too.
class ScriptedDialogs : public ui::Dialogs {
public:
    struct Call {
        enum Type { Message, Input, OpenFile } type = Message;
        QString text;     // the message, the prompt of an input box, the title of a file dialog
        Kind kind = Plain;
        Buttons buttons;  // empty for an input box
        Button defaultButton = NoButton;
        QString caption;  // the title the box shows
        QString value;    // an input box's proposed text
        bool password = false;
        QString folder = {};  // a file dialog's starting folder and file types
        QString filter = {};
    };

    struct Unscripted : std::logic_error {
        using std::logic_error::logic_error;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // The answer to the next question.
    void answer(Button button);
    // The next input box: OK with this text, or Cancel.
    void answerInput(const QString &text);
    void cancelInput();
    // The next file dialog: this file chosen, or the dialog cancelled.
    void answerFile(const QString &path);
    void cancelFile();

    const QList<Call> &calls() const { return m_calls; }
    QStringList texts() const;
    qsizetype pending() const { return m_answers.size(); }

    Button message(const QString &text, Kind kind, Buttons buttons, Button defaultButton) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value, bool password) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;

private:
    struct Answer {
        Call::Type type;
        Button button = NoButton;
        bool accepted = false;
        QString text;
    };
    Answer take(Call::Type type, const Call &call);

    QList<Call> m_calls;
    QQueue<Answer> m_answers;
};

} // namespace testsupport
