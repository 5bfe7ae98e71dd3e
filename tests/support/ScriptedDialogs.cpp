/*
 * Stands in for the dialogs service: the constructor installs it and the destructor uninstalls it.
 * The answer methods queue typed answers, and each box records a Call before take hands it the
 * head of the queue. take checks that the head is of the same kind and, for a question, that its
 * button is offered. Any mismatch fails the test and throws Unscripted.
 */
#include "support/ScriptedDialogs.h"

#include <QTest>

namespace testsupport {
namespace {

void failTest(const QString &message)
{
    // Outside a test function nothing is reported.
    if (QTest::currentTestFunction())
        QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
}

} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    uninstall(this);
    // Left-over answers are only reported when the test has not already failed, so one failure is
    // not followed by a second.
    if (!m_answers.isEmpty() && !QTest::currentTestFailed())
        failTest(QStringLiteral("ScriptedDialogs: %1 queued answer(s) never asked for").arg(m_answers.size()));
}

void ScriptedDialogs::answer(Button button)
{
    m_answers.enqueue({Call::Message, button, false, {}});
}

void ScriptedDialogs::answerInput(const QString &text)
{
    m_answers.enqueue({Call::Input, NoButton, true, text});
}

void ScriptedDialogs::cancelInput()
{
    m_answers.enqueue({Call::Input, NoButton, false, {}});
}

void ScriptedDialogs::answerFile(const QString &path)
{
    m_answers.enqueue({Call::OpenFile, NoButton, true, path});
}

void ScriptedDialogs::cancelFile()
{
    m_answers.enqueue({Call::OpenFile, NoButton, false, {}});
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Call &call : m_calls)
        list.append(call.text);
    return list;
}

ScriptedDialogs::Answer ScriptedDialogs::take(Call::Type type, const Call &call)
{
    const QString what = type == Call::Message ? QStringLiteral("question")
                         : type == Call::Input ? QStringLiteral("input box")
                                               : QStringLiteral("file dialog");
    QString problem;
    if (m_answers.isEmpty())
        problem = QStringLiteral("no answer queued for the %1 \"%2\"").arg(what, call.text);
    else if (m_answers.head().type != type)
        problem = QStringLiteral("the %1 \"%2\" came where another kind of box was expected").arg(what, call.text);
    else if (type == Call::Message && !call.buttons.testFlag(m_answers.head().button))
        problem = QStringLiteral("the queued button is not one of the question \"%1\"").arg(call.text);
    if (!problem.isEmpty()) {
        problem.prepend(QStringLiteral("ScriptedDialogs: "));
        failTest(problem);
        // Thrown after failing, so the code under test stops instead of going on without an
        // answer.
        throw Unscripted(problem.toStdString());
    }
    return m_answers.dequeue();
}

ui::Dialogs::Button ScriptedDialogs::message(const QString &text, Kind kind, Buttons buttons, Button defaultButton)
{
    // A question given no buttons is treated as showing Ok alone, so it answers itself.
    if (buttons == NoButton)
        buttons = Ok;
    Call call{Call::Message, text, kind, buttons, defaultButton, title(kind), {}, false};
    m_calls.append(call);
    // A box with one button asks nothing.
    for (Button only : {Ok, Cancel, Yes, No, Abort, Retry, Ignore})
        if (buttons == only)
            return only;
    return take(Call::Message, call).button;
}

bool ScriptedDialogs::inputQuery(const QString &caption, const QString &prompt, QString &value, bool password)
{
    Call call{Call::Input, prompt, Plain, {}, NoButton, caption, value, password};
    m_calls.append(call);
    const Answer answer = take(Call::Input, call);
    // On a cancel, value keeps its proposed text.
    if (answer.accepted)
        value = answer.text;
    return answer.accepted;
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // A file dialog is recorded with its caption as its text.
    Call call{Call::OpenFile, caption, Plain, {}, NoButton, caption, {}, false, folder, filter};
    m_calls.append(call);
    const Answer answer = take(Call::OpenFile, call);
    return answer.accepted ? answer.text : QString();
}

} // namespace testsupport
