/*
 * Tests that failures thrown while an event is handled are turned into error dialogs and the
 * program keeps going, that Qt's own texts come out in Portuguese, and that a process end still
 * reaches the caller. Receiver turns each QEvent::User into a call of its handler and counts it.
 * The tests deliver events synchronously with sendEvent, and ScriptedDialogs records what would
 * have been shown. main builds frame::Application before running the tests, so the tests exercise
 * its event handling and translations.
 */
#include "frame/Application.h"

#include "dataset/Types.h"
#include "db/Error.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/ScriptedDialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <stdexcept>

using testsupport::ScriptedDialogs;

namespace {

// Runs whatever it is told to when an event reaches it.
class Receiver : public QObject {
public:
    // Must be set before a User event arrives; an empty std::function throws when called.
    std::function<void()> handler;
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the handler runs, so an event whose handler throws still counts.
        ++handled;
        handler();
        return true;
    }
};

enum class Failure { Abort, Runtime, Database, Dataset };

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a kind of failure with the dialog texts expected, in order; an abort expects
    // none.
    void handlerFailureIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("silent abort") << Failure::Abort << QStringList{};
        QTest::newRow("exception") << Failure::Runtime << QStringList{QStringLiteral("Falha na operação")};
        QTest::newRow("database error")
            << Failure::Database << QStringList{QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint\non table SIS_USUARIOS")};
        QTest::newRow("dataset error") << Failure::Dataset << QStringList{QStringLiteral("Campo TX_NOME é obrigatório")};
    }

    void handlerFailureIsShownAndTheProgramGoesOn()
    {
        QFETCH(Failure, failure);
        QFETCH(QStringList, boxes);
        ScriptedDialogs dialogs;
        Receiver receiver;
        receiver.handler = [failure] {
            switch (failure) {
            case Failure::Abort: core::abort();
            case Failure::Runtime: throw std::runtime_error("Falha na operação");
            case Failure::Database:
                throw db::Error(335544665, -803, {QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"),
                                                  QStringLiteral("on table SIS_USUARIOS")});
            case Failure::Dataset: throw ds::Error(QStringLiteral("Campo TX_NOME é obrigatório"));
            }
        };
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(dialogs.texts(), boxes);
        // Every recorded dialog must be an error, whatever the failure.
        for (const auto &call : dialogs.calls())
            QCOMPARE(call.kind, ui::Dialogs::Error);

        // The next event is delivered as usual.
        receiver.handler = [] {};
        QCoreApplication::sendEvent(&receiver, &event);
        // Two, not one: the first event was counted even though its handler threw.
        QCOMPARE(receiver.handled, 2);
    }

    // Qt's own dialogs and buttons speak the program's language.
    void qtTextsInPortuguese()
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("Abrir"));
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    }

    void processEndPassesTheGuard()
    {
        // With the trap in place, processEnd surfaces as os::ProcessEnded carrying the exit code,
        // which must pass through the event guard untouched.
        os::ProcessEndTrap trap;
        ScriptedDialogs dialogs;
        Receiver receiver;
        receiver.handler = [] { os::processEnd(4); };
        QEvent event(QEvent::User);
        try {
            QCoreApplication::sendEvent(&receiver, &event);
            QFAIL("the end of the process did not reach the caller");
        } catch (const os::ProcessEnded &ended) {
            QCOMPARE(ended.exitCode, 4);
        }
        // A process end is not a failure, so no dialog may appear.
        QVERIFY(dialogs.calls().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Built before the tests so that events and translations go through the program's own
    // application object.
    frame::Application app(argc, argv);
    TestApplication test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_application.moc"
