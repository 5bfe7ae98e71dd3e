/*
 * Checks that the form-test runner turns a program end or exception escaping a test function into
 * a failure of that function or data row alone. main runs TestHarness normally, but runs Faltosa
 * when the variable named by kInner is set. falhaSoOCaso uses this to start this same executable
 * as a child with that variable and read its plain-text output. It then compares the PASS, FAIL!
 * and QDEBUG lines with the expected sequence, in which Faltosa's cleanup line proves that cleanup
 * ran after each failure.
 */
#include "os/Process.h"
#include "support/FormTest.h"

#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Only whether this variable is set is tested, never its value.
const char kInner[] = "PLIMO_TESTE_INTERNO";

} // namespace

// A test whose faults escape its functions, run as a program of its own by the test below.
class Faltosa : public QObject {
    Q_OBJECT

private slots:
    // Ends the program with code 3 from inside a test function, and the expected output reports it
    // as this function's failure with that code.
    void fimDoPrograma() { os::processEnd(3); }

    void linhas_data()
    {
        QTest::addColumn<bool>("termina");
        // Only the "ends" row calls processEnd, and "goes on" must still run and pass afterwards,
        // which shows that the failure stays within its row.
        QTest::newRow("ends") << true;
        QTest::newRow("goes on") << false;
    }

    void linhas()
    {
        QFETCH(bool, termina);
        if (termina)
            os::processEnd(4);
        QVERIFY(true);
    }

    // As a form's handler ends it, under the dialog's own loop.
    void sobUmDialogo()
    {
        QDialog dialogo;
        // The zero-delay timer fires only after exec has entered the dialog's nested loop, so the
        // end happens under that loop, as the expected failure text says.
        QTimer::singleShot(0, &dialogo, [] { os::processEnd(5); });
        dialogo.exec();
    }

    void outraExcecao() { throw std::runtime_error("falhou"); }

    // Passes only if no program end from the failed functions before it is still marked as
    // pending.
    void depois() { QVERIFY(!os::programEnding()); }

    // The parent matches this debug line after each function to see that cleanup ran.
    void cleanup() { qDebug("cleanup"); }
};

class TestHarness : public QObject {
    Q_OBJECT

private slots:
    // What escapes a test function fails that function, or that row, alone: cleanup runs
    // and so does every function after it.
    void falhaSoOCaso()
    {
        QProcess programa;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(kInner), QStringLiteral("1"));
        programa.setProcessEnvironment(ambiente);
        // With kInner set, main in the child runs Faltosa; "-o -,txt" sends plain-text results to
        // standard output.
        programa.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-o"), QStringLiteral("-,txt")});
        // A child that hangs fails here after 60 seconds instead of blocking the run.
        QVERIFY(programa.waitForFinished(60000));
        const QString saida = QString::fromLocal8Bit(programa.readAllStandardOutput());
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 4);  // the number of failed functions

        QStringList resultados;
        // For "QDEBUG : Faltosa::linhas(goes on) cleanup", group 2 stops at the space as
        // "linhas(goes" and group 3 is "on) cleanup". Joining them with one space restores the
        // tag, and trimmed drops the trailing space when group 3 is empty, as on PASS lines.
        const QRegularExpression resultado(QStringLiteral("^(PASS|FAIL!|QDEBUG) +: Faltosa::(\\S+) ?(.*)$"),
                                           QRegularExpression::MultilineOption);
        for (auto it = resultado.globalMatch(saida); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            resultados << (m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3)).trimmed();
        }
        // Each failure comes before its function's cleanup line, while for the passing row cleanup
        // comes before PASS.
        QCOMPARE(resultados, (QStringList{
                                 QStringLiteral("PASS initTestCase()"),
                                 QStringLiteral("FAIL! fimDoPrograma() the program would have ended here (exit code 3)"),
                                 QStringLiteral("QDEBUG fimDoPrograma() cleanup"),
                                 QStringLiteral("FAIL! linhas(ends) the program would have ended here (exit code 4)"),
                                 QStringLiteral("QDEBUG linhas(ends) cleanup"),
                                 QStringLiteral("QDEBUG linhas(goes on) cleanup"),
                                 QStringLiteral("PASS linhas(goes on)"),
                                 QStringLiteral("FAIL! sobUmDialogo() the program would have ended here (exit code 5), under an event loop"),
                                 QStringLiteral("QDEBUG sobUmDialogo() cleanup"),
                                 QStringLiteral("FAIL! outraExcecao() exception escaped the test: falhou"),
                                 QStringLiteral("QDEBUG outraExcecao() cleanup"),
                                 QStringLiteral("QDEBUG depois() cleanup"),
                                 QStringLiteral("PASS depois()"),
                                 QStringLiteral("PASS cleanupTestCase()"),
                             }));
    }
};

int main(int argc, char **argv)
{
    // Checked before anything else, so the child run gets Faltosa and an ordinary run gets
    // TestHarness.
    if (qEnvironmentVariableIsSet(kInner))
        return testsupport::runFormTest<Faltosa>(argc, argv);
    return testsupport::runFormTest<TestHarness>(argc, argv);
}

#include "tst_testharness.moc"
