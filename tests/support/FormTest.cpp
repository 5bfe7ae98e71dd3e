#include "support/FormTest.h"

#include <QMetaObject>
#include <QThread>
#include <exception>

namespace testsupport {
namespace {

QString endedMessage(const os::ProcessEnded &ended)
{
    return QStringLiteral("the program would have ended here (exit code %1)").arg(ended.exitCode);
}

// What escaped a handler under an event loop, until the test function that ran the loop
// is back.
QString &escaped()
{
    static QString message;
    return message;
}

// What QTest runs in place of the test object: a twin with the same functions, each of
// them run on the real object inside a guard. Left to itself, QTest ends the whole program
// at the first exception out of a test function, and every function after it goes unrun.
class GuardedTest final : public QObject {
public:
    explicit GuardedTest(QObject &test) : m_test(test), m_meta(*test.metaObject()), m_call(m_meta.d.static_metacall)
    {
        // The twin stands for the class's own functions only: those of a test base
        // class would be run on the twin.
        if (m_meta.superClass() != &QObject::staticMetaObject)
            qFatal("testsupport::execTest: %s must derive from QObject itself", m_meta.className());
        m_meta.d.static_metacall = &GuardedTest::call;
    }

    const QMetaObject *metaObject() const override { return &m_meta; }

private:
    static void call(QObject *twin, QMetaObject::Call kind, int id, void **arguments)
    {
        auto *self = static_cast<GuardedTest *>(twin);
        QString failure;
        try {
            self->m_call(&self->m_test, kind, id, arguments);
        } catch (const os::ProcessEnded &ended) {
            failure = endedMessage(ended);
        } catch (const std::exception &error) {
            failure = QStringLiteral("exception escaped the test: %1").arg(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            failure = QStringLiteral("exception escaped the test");
        }
        const QString underLoop = std::exchange(escaped(), QString());
        if (failure.isEmpty())
            failure = underLoop;
        if (failure.isEmpty())
            return;
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        // The program's end that had begun is undone for the functions after it.
        os::ProcessEndTrap reset;
    }

    QObject &m_test;
    QMetaObject m_meta;
    QMetaObject::Data::StaticMetacallFunction m_call;
};

} // namespace

bool TestApplication::notify(QObject *receiver, QEvent *event)
{
    // Straight from a test function it goes back to it as it came.
    if (QThread::currentThread()->loopLevel() == 0)
        return frame::Application::notify(receiver, event);
    QString failure;
    try {
        return frame::Application::notify(receiver, event);
    } catch (const os::ProcessEnded &ended) {
        failure = endedMessage(ended) + QStringLiteral(", under an event loop");
    } catch (...) {
        failure = QStringLiteral("exception escaped an event handler");
    }
    if (escaped().isEmpty())
        escaped() = failure;
    os::programEnd();
    return true;
}

int execTest(QObject &test, int argc, char **argv)
{
    os::ProcessEndTrap trap;
    GuardedTest twin(test);
    return QTest::qExec(&twin, argc, argv);
}

} // namespace testsupport
