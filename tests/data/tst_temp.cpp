/*
 * Checks that building the system module and then the temporary-data module connects the temporary
 * connection only when the ini names a reachable database, and that no dialog appears in any of
 * the three cases. Each row starts from a fresh installation whose ini is edited before the
 * modules are made.
 */
#include "data/udtmSistema.h"
#include "data/udtmTemp.h"
#include "db/Connection.h"
#include "os/IniFile.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QtTest>

// The temporary database is optional: reaching it or not, the user sees nothing.
class TestTemp : public QObject {
    Q_OBJECT
private slots:
    void connectsWhenReachableAndStaysQuietOtherwise_data()
    {
        QTest::addColumn<int>("temp");  // 0 missing key (default file absent), 1 empty key, 2 a real database
        QTest::addColumn<bool>("connected");
        QTest::newRow("default absent") << 0 << false;
        QTest::newRow("empty key") << 1 << false;
        QTest::newRow("reachable") << 2 << true;
    }
    void connectsWhenReachableAndStaysQuietOtherwise()
    {
        QFETCH(int, temp);
        QFETCH(bool, connected);
        testsupport::Installation installation;
        testsupport::TestDatabase other;
        os::IniFile ini(installation.ini());
        // The ini is edited before the modules exist, because the connection state is checked
        // straight after construction with no later reload.
        if (temp == 1)
            ini.writeString(QStringLiteral("Temp"), QStringLiteral("Dir"), QString());
        if (temp == 2)
            ini.writeString(QStringLiteral("Temp"), QStringLiteral("Dir"), other.path());
        // Created before the modules so that any box raised while they are built is recorded in
        // calls().
        testsupport::ScriptedDialogs dialogs;
        TdtmSistema sistema(installation.environment());
        TdtmTemp tempModule;
        QCOMPARE(tempModule.conTemp->connected(), connected);
        QVERIFY(dialogs.calls().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestTemp test;
    return testsupport::execTest(test, argc, argv);
}
#include "tst_temp.moc"
