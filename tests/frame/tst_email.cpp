// Mail through the desktop mail client: what the mail command is given, and how its
// answer becomes the routine's.
#include "frame/uFuncoes.h"
#include "support/Environment.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ScriptedDialogs;

namespace {

// A mail command that records its arguments and answers with the code it is told.
class StubMailCommand {
public:
    // The constructor writes a shell script into the temporary folder. The script writes each
    // argument, followed by a NUL byte, to argumentos beside it, then exits with the number read
    // from codigo. So codigo must exist before any call, which is why the code is set to 0 here.
    StubMailCommand()
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "printf '%s\\0' \"$@\" > \"$dir/argumentos\"\n"
                     "exit \"$(cat \"$dir/codigo\")\"\n");
        script.close();
        // Without owner execute permission the script could not be started by its path alone.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        setExitCode(0);
        qputenv("PLIMO_MAIL_COMMAND", QFile::encodeName(path()));
    }
    // Unsetting the variable when the stub goes keeps its script, deleted with the folder, from
    // being named in the next test.
    ~StubMailCommand() { qunsetenv("PLIMO_MAIL_COMMAND"); }

    QString path() const { return m_dir.filePath(QStringLiteral("email.sh")); }
    QString folder() const { return m_dir.path(); }

    // Each call overwrites codigo, and the script reads it only when it runs, so the last code set
    // before the call is the one returned.
    void setExitCode(int code)
    {
        QFile file(m_dir.filePath(QStringLiteral("codigo")));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::number(code));
    }

    // What it was called with; nothing when it was not called.
    QStringList arguments() const
    {
        QFile file(m_dir.filePath(QStringLiteral("argumentos")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // NUL separators keep an argument holding a newline whole, as the body "Bom dia,\nsegue o
        // relatório." is compared below as one entry.
        QStringList list = QString::fromUtf8(file.readAll()).split(QChar(0));
        // Every argument ends with a NUL, so "a\0b\0" splits into "a", "b" and an empty last
        // element, which this drops.
        list.removeLast();  // after the last terminator
        return list;
    }

private:
    // The folder and the script, codigo and argumentos inside it are removed with the stub.
    QTemporaryDir m_dir;
};

} // namespace

class TestEmail : public QObject {
    Q_OBJECT
private slots:
    void whatTheMailClientGets();
    void answers_data();
    void answers();
    void noMailCommand();
};

void TestEmail::whatTheMailClientGets()
{
    StubMailCommand stub;
    ScriptedDialogs dialogs;
    const QString pdf = stub.folder() + QStringLiteral("/relatório.pdf");
    QFile(pdf).open(QIODevice::WriteOnly);
    // This path is never created, so it stands for an attachment that does not exist.
    const QString missing = stub.folder() + QStringLiteral("/nao-existe.pdf");

    // The padded address reaches the command trimmed, and of the two attachments only the existing
    // file is passed after --attach.
    QVERIFY(EnviarEmailMAPI(QStringLiteral(" compras@exemplo.com.br "), QStringLiteral("Relação de Produtos"),
                            QStringLiteral("Bom dia,\nsegue o relatório."), true, {missing, pdf}));
    QCOMPARE(stub.arguments(), (QStringList{"--utf8", "--subject", "Relação de Produtos", "--body",
                                            "Bom dia,\nsegue o relatório.", "--attach", pdf, "compras@exemplo.com.br"}));

    // The mail client refuses an empty subject or body: they are left out.
    QVERIFY(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QString(), QString(), false));
    QCOMPARE(stub.arguments(), (QStringList{"--utf8", "compras@exemplo.com.br"}));
    // A call the mail command accepts shows no dialog.
    QVERIFY(dialogs.calls().isEmpty());
}

void TestEmail::answers_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("message");  // empty: none shown

    // Exit code 0 means sent and 3 fails without any message, while other codes, here 4 and 1,
    // fail with an error box naming the code.
    QTest::newRow("accepted") << 0 << true << QString();
    QTest::newRow("no mail client") << 3 << false << QString();
    QTest::newRow("action failed") << 4 << false << QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 4");
    QTest::newRow("refused arguments") << 1 << false << QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 1");
}

void TestEmail::answers()
{
    QFETCH(int, exitCode);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    StubMailCommand stub;
    stub.setExitCode(exitCode);
    ScriptedDialogs dialogs;

    QCOMPARE(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"),
                             QStringLiteral("Mensagem"), true),
             sent);
    // The command ran in every row, so the result comes from its exit code and not from a failure
    // to start it.
    QVERIFY(!stub.arguments().isEmpty());
    if (message.isEmpty()) {
        QVERIFY(dialogs.calls().isEmpty());
    } else {
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
    }
}

void TestEmail::noMailCommand()
{
    QTemporaryDir dir;
    // This path names a file in an empty folder, so no mail command can be started; the routine
    // answers false and shows nothing.
    const testsupport::EnvironmentVariable mail("PLIMO_MAIL_COMMAND", QFile::encodeName(dir.filePath(QStringLiteral("sem-cliente"))));
    ScriptedDialogs dialogs;
    QVERIFY(!EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"), QString(), true));
    QVERIFY(dialogs.calls().isEmpty());
}

QTEST_MAIN(TestEmail)
#include "tst_email.moc"
