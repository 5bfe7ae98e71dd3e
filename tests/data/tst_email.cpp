// Mail through the desktop mail client: what the mail command is given, and how its
// answer becomes the routine's.
#include "data/uFuncoes.h"
#include "os/Shell.h"
#include "support/Environment.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QFile>
#include <optional>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ScriptedDialogs;

namespace {

// A mail command that records its arguments and answers with the code it is told: the
// site's own mail command, or the desktop's mail tool found on the PATH.
class StubMailCommand {
public:
    enum class As { SiteCommand, DesktopTool };
    // Writes the stub script into a fresh temporary folder and wires it in one of two ways: the
    // site command is named by PLIMO_MAIL_COMMAND, while the desktop tool is found by putting the
    // folder ahead of the rest of PATH.
    explicit StubMailCommand(As as = As::SiteCommand) : m_as(as)
    {
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        // The script saves each argument, each followed by a NUL byte, into argumentos beside
        // itself. It reads its exit code from codigo on every run, and for -1 kills itself with
        // signal 9 instead of exiting, so a test can check both a code and an abnormal end.
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "printf '%s\\0' \"$@\" > \"$dir/argumentos\"\n"
                     "code=$(cat \"$dir/codigo\")\n"
                     "[ \"$code\" = -1 ] && kill -9 $$\n"
                     "exit \"$code\"\n");
        script.close();
        // Adds the owner's execute bit to the permissions the file was created with; without it
        // the script could not be run as a command.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // Writes codigo before any run, so a test that never sets a code gets exit status 0.
        setExitCode(0);
        if (as == As::SiteCommand) {
            qputenv("PLIMO_MAIL_COMMAND", QFile::encodeName(path()));
        } else {
            // The folder goes first in PATH so that its xdg-email is the one found; the
            // EnvironmentVariable is kept in m_path for the stub's whole life.
            m_path.emplace("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
            // Clearing the variable leaves PATH as the only way to reach the tool.
            qunsetenv("PLIMO_MAIL_COMMAND");
        }
    }
    // Only PLIMO_MAIL_COMMAND is cleared here; m_path and m_dir are left to their own destructors.
    ~StubMailCommand() { qunsetenv("PLIMO_MAIL_COMMAND"); }

    QString path() const
    {
        // The desktop tool must be named xdg-email to be found on PATH; the site command's name is
        // free because its full path is given.
        return m_dir.filePath(m_as == As::SiteCommand ? QStringLiteral("email.sh") : QStringLiteral("xdg-email"));
    }
    QString folder() const { return m_dir.path(); }

    // Can be called between runs: the script reads the file afresh each time, so the next run
    // answers with the new code.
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
        // A missing file means the script never ran in this folder. Each run truncates and
        // rewrites the file, so only the latest call is seen.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList list = QString::fromUtf8(file.readAll()).split(QChar(0));
        // Each argument ends with a NUL, so splitting gives one empty string past the last. For
        // arguments a and b the bytes are a, NUL, b, NUL, which split into a, b and an empty
        // entry; that last one is dropped.
        list.removeLast();  // after the last terminator
        return list;
    }

private:
    // Holds the script, codigo and argumentos, and is removed with the stub, so each test starts
    // with no recorded call.
    QTemporaryDir m_dir;
    As m_as;
    // Set only for the desktop tool; empty for the site command.
    std::optional<testsupport::EnvironmentVariable> m_path;
};

} // namespace

class TestEmail : public QObject {
    Q_OBJECT
private slots:
    // The client installed in mailClientAnswers captures that test's locals by reference, so it is
    // replaced by an empty one after every test, before those locals are gone.
    void cleanup() { os::setMailClient({}); }

    void whatTheMailClientGets();
    void mailToolAnswers_data();
    void mailToolAnswers();
    void mailCommandAnswers_data();
    void mailCommandAnswers();
    void mailClientAnswers_data();
    void mailClientAnswers();
    void noMailCommand();
    void hostileAddressesAreRefused_data();
    void hostileAddressesAreRefused();
    void plainAddressesGoAsTheRecipient_data();
    void plainAddressesGoAsTheRecipient();
};

void TestEmail::whatTheMailClientGets()
{
    StubMailCommand stub;
    ScriptedDialogs dialogs;
    // A name with a non-ASCII letter checks that the attachment path reaches the command
    // unchanged.
    const QString pdf = stub.folder() + QStringLiteral("/relatório.pdf");
    // Creates an empty file, so this attachment exists while the next one does not.
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString missing = stub.folder() + QStringLiteral("/nao-existe.pdf");

    // The recipient has blanks around it, and one of the two attachments is missing.
    QVERIFY(EnviarEmailMAPI(QStringLiteral(" compras@exemplo.com.br "), QStringLiteral("Relação de Produtos"),
                            QStringLiteral("Bom dia,\nsegue o relatório."), true, {missing, pdf}));
    // The blanks are trimmed and the missing attachment is dropped without a message. Options come
    // first and the recipient is the last argument.
    QCOMPARE(stub.arguments(), (QStringList{"--utf8", "--subject", "Relação de Produtos", "--body",
                                            "Bom dia,\nsegue o relatório.", "--attach", pdf, "compras@exemplo.com.br"}));

    // The mail client refuses an empty subject or body: they are left out.
    QVERIFY(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QString(), QString(), false));
    // The script rewrote argumentos, so only this second call shows: no --subject, --body or
    // --attach.
    QCOMPARE(stub.arguments(), (QStringList{"--utf8", "compras@exemplo.com.br"}));
    // Neither call showed a dialog, not even the one that dropped an attachment.
    QVERIFY(dialogs.calls().isEmpty());
}

// xdg-email's exit codes become the mail interface's answers: the code shown is that one.
void TestEmail::mailToolAnswers_data()
{
    QTest::addColumn<int>("exitCode");  // -1: killed
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("message");  // empty: none shown

    // Every message starts with this text, followed by the mail interface number rather than the
    // exit code. Exit 2 shows Código: 11 and exit 5 shows Código: 12, while exit 1, exit 4, an
    // unknown code and a kill all show Código: 2.
    const QString erro = QStringLiteral("Ocorreu um erro inesperado!\rCódigo: ");
    QTest::newRow("0 accepted: success") << 0 << true << QString();
    QTest::newRow("1 arguments refused: failure") << 1 << false << erro + "2";
    QTest::newRow("2 attachment missing") << 2 << false << erro + "11";
    // Exit 3 ends like a user abort: false with no dialog, as code 1 does in
    // mailClientAnswers_data.
    QTest::newRow("3 no mail client: as a cancel") << 3 << false << QString();
    QTest::newRow("4 client failed: failure") << 4 << false << erro + "2";
    QTest::newRow("5 attachment unreadable") << 5 << false << erro + "12";
    QTest::newRow("unknown code: failure") << 77 << false << erro + "2";
    QTest::newRow("killed: failure") << -1 << false << erro + "2";
}

void TestEmail::mailToolAnswers()
{
    QFETCH(int, exitCode);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    // Here the tool is reached through PATH, because PLIMO_MAIL_COMMAND is cleared.
    StubMailCommand stub(StubMailCommand::As::DesktopTool);
    stub.setExitCode(exitCode);
    ScriptedDialogs dialogs;

    QCOMPARE(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"),
                             QStringLiteral("Mensagem"), true),
             sent);
    // The tool ran in every row, the killed one included.
    QVERIFY(!stub.arguments().isEmpty());
    if (message.isEmpty()) {
        QVERIFY(dialogs.calls().isEmpty());
    } else {
        // Exactly one dialog appears, with the row's text, and it is an error.
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
    }
}

// The site's own mail command answers in the mail interface's numbers, as a mail client
// refusing with code 3 does.
void TestEmail::mailCommandAnswers_data()
{
    // Reuses the rows of mailClientAnswers_data, so this test fetches their columns code, sent and
    // message. Unlike the desktop tool, code 3 here shows Código: 3 rather than being taken as a
    // cancel.
    mailClientAnswers_data();
}

void TestEmail::mailCommandAnswers()
{
    QFETCH(int, code);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    StubMailCommand stub;
    stub.setExitCode(code);
    ScriptedDialogs dialogs;
    // With an empty body only the subject options are passed; the exit code alone decides the
    // result.
    QCOMPARE(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"), QString(), true), sent);
    QVERIFY(!stub.arguments().isEmpty());
    // Code 1, the user abort, gives false without a dialog.
    QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// A mail client answering in the mail interface's own numbers.
void TestEmail::mailClientAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("message");  // empty: none shown

    QTest::newRow("success") << 0 << true << QString();
    QTest::newRow("user abort") << 1 << false << QString();
    QTest::newRow("failure") << 2 << false << QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 2");
    QTest::newRow("logon refused") << 3 << false << QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 3");
    QTest::newRow("too many recipients") << 10 << false << QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 10");
}

void TestEmail::mailClientAnswers()
{
    QFETCH(int, code);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    QList<os::MailMessage> received;
    // Replaces the external command with a function in this process: it keeps each message it gets
    // and answers with the row's code.
    os::setMailClient([&](const os::MailMessage &m) {
        received << m;
        return code;
    });
    ScriptedDialogs dialogs;

    QCOMPARE(EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"),
                             QStringLiteral("Mensagem"), true, {pdf}),
             sent);
    // The client is called exactly once whatever it answers; no retry follows a failure.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().recipient, QStringLiteral("compras@exemplo.com.br"));
    // The recipient and attachments reach the client as given, inside a MailMessage rather than as
    // command-line options.
    QCOMPARE(received.first().attachments, QStringList{pdf});
    QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
}

void TestEmail::noMailCommand()
{
    QTemporaryDir dir;
    // PLIMO_MAIL_COMMAND names a file that is never created.
    const testsupport::EnvironmentVariable mail("PLIMO_MAIL_COMMAND", QFile::encodeName(dir.filePath(QStringLiteral("sem-cliente"))));
    ScriptedDialogs dialogs;
    // A command that cannot be found gives false and, like a cancel, shows no dialog.
    QVERIFY(!EnviarEmailMAPI(QStringLiteral("compras@exemplo.com.br"), QStringLiteral("Assunto"), QString(), true));
    QVERIFY(dialogs.calls().isEmpty());
}

// Addresses that would add a recipient, a header or an attachment of their own, or pass
// for an option of the mail tool: refused with a message, nothing runs.
void TestEmail::hostileAddressesAreRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("mailto link") << QStringLiteral("mailto:a@b.com?attach=/etc/passwd");
    QTest::newRow("scheme only") << QStringLiteral("mailto:a@b.com");
    QTest::newRow("query") << QStringLiteral("a@b.com?attach=/home/u/.ssh/id_rsa");
    QTest::newRow("ampersand") << QStringLiteral("a@b.com&attach=/etc/passwd");
    QTest::newRow("comma, second address") << QStringLiteral("a@b.com,c@d.com");
    QTest::newRow("semicolon") << QStringLiteral("a@b.com;c@d.com");
    QTest::newRow("double quote") << QStringLiteral("\"a\"@b.com");
    QTest::newRow("single quote") << QStringLiteral("a'@b.com");
    QTest::newRow("percent escape") << QStringLiteral("a%27@b.com");
    QTest::newRow("blank inside") << QStringLiteral("a b@c.com");
    QTest::newRow("line feed inside") << QStringLiteral("a@b.com\nBcc: c@d.com");
    QTest::newRow("control character") << QStringLiteral("a\x01@b.com");
    QTest::newRow("option") << QStringLiteral("--attach=/etc/passwd@b.com");
    QTest::newRow("leading dash") << QStringLiteral("-a@b.com");
    QTest::newRow("angle brackets") << QStringLiteral("<a@b.com>");
    QTest::newRow("two at signs") << QStringLiteral("a@b@c.com");
    QTest::newRow("no local part") << QStringLiteral("@b.com");
    QTest::newRow("no domain") << QStringLiteral("a@");
    QTest::newRow("no at sign") << QStringLiteral("compras");
    QTest::newRow("double dot") << QStringLiteral("a..b@c.com");
    QTest::newRow("domain label with dash at its end") << QStringLiteral("a@b-.com");
    QTest::newRow("slash") << QStringLiteral("a@b.com/x");
}

void TestEmail::hostileAddressesAreRefused()
{
    QFETCH(QString, address);
    StubMailCommand stub;
    ScriptedDialogs dialogs;
    // Every row fails the address check before any command runs.
    QVERIFY(!EnviarEmailMAPI(address, QStringLiteral("Assunto"), QStringLiteral("Mensagem"), true));
    QVERIFY(stub.arguments().isEmpty());  // never called
    // The one message is the text MensagemEnderecoInvalido builds for this address, shown as an
    // error.
    QCOMPARE(dialogs.texts(), QStringList{MensagemEnderecoInvalido(address)});
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
    QVERIFY(dialogs.texts().first().startsWith(QStringLiteral("O e-mail do destinatário")));
    // os::sendMail, given the address as a MailMessage's first member and nothing else, also
    // refuses it with os::mapi::InvalidRecips. The check therefore holds below EnviarEmailMAPI as
    // well.
    QCOMPARE(os::sendMail({address, {}, {}, {}}), os::mapi::InvalidRecips);
    // The direct call did not run the command either.
    QVERIFY(stub.arguments().isEmpty());
}

void TestEmail::plainAddressesGoAsTheRecipient_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("recipient");
    QTest::newRow("plain") << QStringLiteral("compras@exemplo.com.br") << QStringLiteral("compras@exemplo.com.br");
    // Blanks around the address are trimmed before it is passed.
    QTest::newRow("blanks around") << QStringLiteral("  nf@exemplo.com ") << QStringLiteral("nf@exemplo.com");
    QTest::newRow("dot, plus, underscore, dash")
        << QStringLiteral("joao.silva+nf_2-x@sub.exemplo-1.com") << QStringLiteral("joao.silva+nf_2-x@sub.exemplo-1.com");
    // Letters outside ASCII are accepted in both parts of the address.
    QTest::newRow("accented") << QStringLiteral("joão@ação.com.br") << QStringLiteral("joão@ação.com.br");
    // A domain needs no dot.
    QTest::newRow("no dot in the domain") << QStringLiteral("root@localhost") << QStringLiteral("root@localhost");
}

void TestEmail::plainAddressesGoAsTheRecipient()
{
    QFETCH(QString, address);
    QFETCH(QString, recipient);
    StubMailCommand stub;
    ScriptedDialogs dialogs;
    QVERIFY(EnviarEmailMAPI(address, QStringLiteral("Assunto"), QString(), true));
    // An empty body leaves out --body, while the subject is still passed.
    QCOMPARE(stub.arguments(), (QStringList{"--utf8", "--subject", "Assunto", recipient}));
    QVERIFY(dialogs.calls().isEmpty());
}

PLIMO_TEST_MAIN(TestEmail)
#include "tst_email.moc"
