// The error log in a program folder others can write to: what lies where the log folder
// or the day's file should be is never followed, never blocks, and new ones are private.
#include "data/ErrorLog.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime kQuando(QDate(2026, 1, 15), QTime(9, 5, 7));
const QString kArquivo = QStringLiteral("log_20260115.txt");

ErrorLogEntry entry()
{
    return {kQuando, QStringLiteral("Plimo"), QStringLiteral("cadProdutos"), QStringLiteral("1"), QStringLiteral("PC"),
            QStringLiteral("U"), {QStringLiteral("erro")}};
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

enum class Hostile { FolderLink, FileLink, DanglingFileLink, FifoAlone, FifoWithReader, FolderAsFile };

} // namespace

Q_DECLARE_METATYPE(Hostile)

class TestErroLogFiles : public QObject {
    Q_OBJECT
private slots:
    void hostileEntriesAreRefused_data();
    void hostileEntriesAreRefused();
    void newFolderAndFileArePrivate();
};

void TestErroLogFiles::hostileEntriesAreRefused_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::newRow("log folder is a link") << Hostile::FolderLink;
    QTest::newRow("day's file is a link") << Hostile::FileLink;
    QTest::newRow("day's file is a link to nothing yet") << Hostile::DanglingFileLink;
    QTest::newRow("FIFO nobody reads") << Hostile::FifoAlone;
    QTest::newRow("FIFO someone reads") << Hostile::FifoWithReader;
    QTest::newRow("folder in place of the file") << Hostile::FolderAsFile;
}

void TestErroLogFiles::hostileEntriesAreRefused()
{
    QFETCH(Hostile, hostile);
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    const QString logFolder = program.filePath(QStringLiteral("log"));
    const QString dayFile = logFolder + u'/' + kArquivo;
    const QString target = elsewhere.filePath(kArquivo);
    if (hostile != Hostile::FolderLink)
        QVERIFY(QDir().mkdir(logFolder));

    int reader = -1;
    switch (hostile) {
    case Hostile::FolderLink:
        QVERIFY(QFile::link(elsewhere.path(), logFolder));
        break;
    case Hostile::FileLink: {
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("alheio");
        victim.close();
        QVERIFY(QFile::link(target, dayFile));
        break;
    }
    case Hostile::DanglingFileLink:
        QVERIFY(QFile::link(target, dayFile));
        break;
    case Hostile::FifoAlone:
    case Hostile::FifoWithReader:
        QCOMPARE(::mkfifo(QFile::encodeName(dayFile).constData(), 0600), 0);
        if (hostile == Hostile::FifoWithReader)
            QVERIFY((reader = ::open(QFile::encodeName(dayFile).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        break;
    case Hostile::FolderAsFile:
        QVERIFY(QDir().mkdir(dayFile));
        break;
    }
    const auto closeReader = qScopeGuard([&] {
        if (reader >= 0)
            ::close(reader);
    });

    // Run aside, so that a writer stuck on the FIFO fails the test instead of hanging it.
    auto writing = std::async(std::launch::async, [&]() -> QString {
        try {
            appendErrorLog(program.path(), entry());
        } catch (const ErrorLogWriteError &e) {
            return e.message();
        }
        return QString();
    });
    if (writing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        const int unblock = ::open(QFile::encodeName(dayFile).constData(), O_RDONLY | O_NONBLOCK);
        writing.wait();
        ::close(unblock);
        QFAIL("the error log blocked on a FIFO");
    }
    const QString message = writing.get();
    QVERIFY2(message.startsWith(QStringLiteral("Erro de entrada/saída ao gravar o registro de erros")),
             qPrintable(message));
    QVERIFY2(message.contains(kArquivo), qPrintable(message));

    // Nothing reached what the link names, nor the FIFO's reader.
    switch (hostile) {
    case Hostile::FolderLink:
        QVERIFY(!QFile::exists(target));
        QVERIFY(QFileInfo(logFolder).isSymLink());
        break;
    case Hostile::FileLink:
        QCOMPARE(contents(target), QByteArray("alheio"));
        break;
    case Hostile::DanglingFileLink:
        QVERIFY(!QFile::exists(target));
        break;
    case Hostile::FifoWithReader: {
        char buffer[16];
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0));
        break;
    }
    default:
        break;
    }
}

void TestErroLogFiles::newFolderAndFileArePrivate()
{
    QTemporaryDir program;
    const mode_t previous = ::umask(0);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    appendErrorLog(program.path(), entry());
    appendErrorLog(program.path(), entry());  // the second finds both

    struct stat folder {};
    struct stat file {};
    QCOMPARE(::lstat(QFile::encodeName(program.filePath(QStringLiteral("log"))).constData(), &folder), 0);
    QCOMPARE(::lstat(QFile::encodeName(program.filePath(QStringLiteral("log/") + kArquivo)).constData(), &file), 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    QVERIFY(S_ISREG(file.st_mode));
    QCOMPARE(folder.st_mode & 07777, mode_t(0750));
    QCOMPARE(file.st_mode & 07777, mode_t(0640));
    QCOMPARE(contents(program.filePath(QStringLiteral("log/") + kArquivo)).count("\r\nerro\r\n"), 2);
}

PLIMO_TEST_GUILESS_MAIN(TestErroLogFiles)
#include "tst_errolog_files.moc"
