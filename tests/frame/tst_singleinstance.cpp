#include "frame/SingleInstance.h"

#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QWidget>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::ScriptedDialogs;

namespace {

enum class Before { Nothing, Leftover, Running };

const QString question = QStringLiteral("O PLIMO já está aberto, deseja abrir novamente?");

// A socket file that nobody listens on, as a killed instance leaves it.
bool makeLeftover(const QString &name)
{
    const QByteArray path = QFile::encodeName(QDir::tempPath() + u'/' + name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFile::exists(QFile::decodeName(path));
}

bool answers(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(2000);
}

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(ui::Dialogs::Button)

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStart_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<ui::Dialogs::Button>("answer");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("first start") << Before::Nothing << ui::Dialogs::NoButton << true;
        QTest::newRow("socket left by a dead instance") << Before::Leftover << ui::Dialogs::NoButton << true;
        QTest::newRow("running, open again") << Before::Running << ui::Dialogs::Yes << true;
        QTest::newRow("running, do not open again") << Before::Running << ui::Dialogs::No << false;
    }

    void secondStart()
    {
        QFETCH(Before, before);
        QFETCH(ui::Dialogs::Button, answer);
        QFETCH(bool, allowed);

        const QString name = QStringLiteral("plimo-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
        QWidget runningWindow;  // created, not shown yet, as during start-up
        frame::SingleInstance running(name);
        if (before == Before::Running)
            QVERIFY(running.listen(&runningWindow));
        if (before == Before::Leftover)
            QVERIFY(makeLeftover(name));

        ScriptedDialogs dialogs;
        if (answer != ui::Dialogs::NoButton)
            dialogs.answer(answer);
        frame::SingleInstance starting(name);
        QCOMPARE(starting.allowStart(), allowed);
        QCOMPARE(dialogs.texts(), before == Before::Running ? QStringList{question} : QStringList{});
        if (!allowed) {
            QTRY_VERIFY(runningWindow.isVisible());
            return;
        }

        // A second instance never takes the name from a live one; a leftover is replaced.
        QWidget window;
        QCOMPARE(starting.listen(&window), before != Before::Running);
        QVERIFY(answers(name));
        QVERIFY(!runningWindow.isVisible());
    }

private:
    int m_count = 0;
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
