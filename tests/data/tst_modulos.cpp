// Every data module made as the start-up makes them: linked to one another with nothing left
// waiting, in agreement with the database, and every dataset opening.
#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmYorvesta.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <memory>

class TestModulos : public QObject {
    Q_OBJECT
private slots:
    void everyModuleTogether()
    {
        testsupport::ScriptedDialogs dialogs;  // any box fails the test
        testsupport::Installation inst;
        TdtmSistema sistema(inst.environment());
        QElapsedTimer timer;
        timer.start();
        // The start-up's order: the links are made once every module exists.
        TdtmYorvesta yorvesta;
        TdtmBresmoltra bresmoltra;
        TdtmDarvo darvo;
        TdtmGrelmon grelmon;
        data::DataModule::linkModules();
        qInfo("data modules made and linked in %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(data::DataModule::pendingLinks(), QStringList());

        for (data::DataModule *m : std::initializer_list<data::DataModule *>{&yorvesta, &bresmoltra, &darvo, &grelmon}) {
            QCOMPARE(testsupport::declarationProblems(*m), QStringList());
            for (const data::Declaration &d : m->declarations()) {
                ds::Query *q = m->dataset(d.name);
                try {
                    q->open();
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(QStringLiteral("%1.%2: %3").arg(m->objectName(), d.name, QString::fromUtf8(e.what()))));
                }
                QVERIFY2(q->active(), qPrintable(d.name));
            }
        }
        QVERIFY(dialogs.calls().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestModulos test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_modulos.moc"
