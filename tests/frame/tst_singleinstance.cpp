#include "frame/SingleInstance.h"

#include "support/Environment.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ScriptedDialogs;

namespace {

enum class Before { Nothing, Leftover, Running };

const QString question = QStringLiteral("O PLIMO já está aberto, deseja abrir novamente?");
constexpr uid_t nobody = 65534;

sockaddr_un addressOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, native.constData(), qMin(size_t(native.size()), sizeof address.sun_path - 1));
    return address;
}

// A socket file that nobody listens on, as a killed instance leaves it.
bool makeLeftover(const QString &path)
{
    const sockaddr_un address = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFile::exists(path);
}

bool answers(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(2000);
}


// A process of another user (nobody) at the other end of a socket: it either listens
// on path, answering whoever connects, or connects to path and asks to be activated.
// It tells the test over a pipe when it is ready and when its peer hung up on it.
class ForeignPeer {
public:
    enum Role { Listens, Asks };

    ForeignPeer(Role role, const QString &path)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const sockaddr_un address = addressOf(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int report = fds[1];
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (role == Listens) {
                if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                    ::_exit(3);
                ::write(report, "r", 1);
                for (;;) {
                    const int client = ::accept(fd, nullptr, nullptr);
                    if (client >= 0)
                        ::write(client, "activate\n", 9);  // answers as if it were the program
                }
            }
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                ::_exit(3);
            ::write(report, "r", 1);
            ::write(fd, "activate\n", 9);
            char c;
            while (::read(fd, &c, 1) > 0) {
            }
            ::write(report, "h", 1);  // the program hung up
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        m_report = fds[0];
    }
    ~ForeignPeer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            ::close(m_report);
    }

    // The next report of the child ('r' ready, 'h' hung up), running the event loop
    // meanwhile; 0 when none came in time.
    char next()
    {
        for (int i = 0; i < 100 && m_report >= 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pollfd p{m_report, POLLIN, 0};
            if (::poll(&p, 1, 30) == 1) {
                char c = 0;
                return ::read(m_report, &c, 1) == 1 ? c : 0;
            }
        }
        return 0;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
};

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

        QTemporaryDir runtime;
        const QString name = runtime.filePath(QStringLiteral("plimo-test"));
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

    // The socket lies where only this user can reach it.
    void socketFolder_data()
    {
        QTest::addColumn<QString>("runtimeMode");  // "unset", or the mode of $XDG_RUNTIME_DIR
        QTest::addColumn<bool>("inRuntime");

        QTest::newRow("private runtime folder") << "0700" << true;
        QTest::newRow("runtime folder others may enter") << "0755" << false;
        QTest::newRow("runtime folder others may write") << "0777" << false;
        QTest::newRow("no runtime folder") << "unset" << false;
    }

    void socketFolder()
    {
        QFETCH(QString, runtimeMode);
        QFETCH(bool, inRuntime);

        QTemporaryDir runtime, tmp;
        if (runtimeMode != QLatin1String("unset"))
            QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(runtimeMode.toUInt(nullptr, 8))), 0);
        testsupport::EnvironmentVariable xdg("XDG_RUNTIME_DIR", runtimeMode == QLatin1String("unset") ? QByteArray() : QFile::encodeName(runtime.path()));
        testsupport::EnvironmentVariable tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
        testsupport::EnvironmentVariable display("DISPLAY", ":7");
        testsupport::EnvironmentVariable wayland("WAYLAND_DISPLAY", QByteArray());

        const QString fallback = tmp.filePath(QStringLiteral("plimo-%1").arg(::geteuid()));
        const QString name = frame::SingleInstance::defaultName();
        QCOMPARE(name, (inRuntime ? runtime.path() : fallback) + QStringLiteral("/plimo-_7"));
        if (!inRuntime) {
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }
    }

    // A program of another user listening where an older version put its socket
    // (/tmp, a name anyone could guess) is not taken for a running instance.
    void squatterInTheOldPlaceIsIgnored()
    {
        QTemporaryDir runtime, tmp;
        testsupport::EnvironmentVariable xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        testsupport::EnvironmentVariable tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
        testsupport::EnvironmentVariable display("DISPLAY", ":7");
        testsupport::EnvironmentVariable wayland("WAYLAND_DISPLAY", QByteArray());
        QLocalServer squatter;
        QVERIFY(squatter.listen(QStringLiteral("plimo-%1-_7").arg(::geteuid())));  // the old name, in /tmp
        QVERIFY(squatter.fullServerName().startsWith(tmp.path()));

        ScriptedDialogs dialogs;
        frame::SingleInstance starting;
        QVERIFY(starting.allowStart());
        QCOMPARE(dialogs.texts(), QStringList{});
        QWidget window;
        QVERIFY(starting.listen(&window));
        QVERIFY(answers(runtime.filePath(QStringLiteral("plimo-_7"))));
    }

    void peerUserIdOfAConnectedSocket()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QCOMPARE(frame::SingleInstance::peerUserId(pair[0]), long(::geteuid()));
        ::close(pair[0]);
        ::close(pair[1]);
        QCOMPARE(frame::SingleInstance::peerUserId(-1), -1L);
        const int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(frame::SingleInstance::peerUserId(unconnected) != long(::geteuid()));
        ::close(unconnected);
    }

    // Another user answering on the socket: this start is a first one, asks nothing
    // and sends that user nothing.
    void anotherUserAnsweringIsIgnored()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        QTemporaryDir open;
        QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
        const QString name = open.filePath(QStringLiteral("plimo-test"));
        ForeignPeer squatter(ForeignPeer::Listens, name);
        QCOMPARE(squatter.next(), 'r');

        ScriptedDialogs dialogs;
        frame::SingleInstance starting(name);
        QVERIFY(starting.allowStart());
        QCOMPARE(dialogs.texts(), QStringList{});
        // Still there, still another user's: the instance does not take the name either.
        QWidget window;
        QVERIFY(starting.listen(&window));
        QVERIFY(answers(name));
    }

    // Another user's request to come to the front is refused by the running instance.
    void anotherUserAskingIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        QTemporaryDir runtime;
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
        const QString name = runtime.filePath(QStringLiteral("plimo-test"));
        QWidget window;
        frame::SingleInstance running(name);
        QVERIFY(running.listen(&window));
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0777), 0);  // as if reachable by all

        ForeignPeer asker(ForeignPeer::Asks, name);
        QCOMPARE(asker.next(), 'r');
        QCOMPARE(asker.next(), 'h');
        QVERIFY(!window.isVisible());

        // The same request from this user is served.
        QLocalSocket own;
        own.connectToServer(name);
        QVERIFY(own.waitForConnected(2000));
        own.write("activate\n");
        QTRY_VERIFY(window.isVisible());
    }
};

PLIMO_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
