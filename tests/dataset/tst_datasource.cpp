// Data sources: their state and notifications, disable/enable controls, and
// master-detail through a master data source over a real database.
#include "DatasetFixture.h"

#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace ds;

namespace {

// Everything a data source tells its controls, one line per notification.
struct Listener {
    // One entry per notification, in the order raised; notifications() compares the whole list
    // against each row's expected list.
    QStringList log;
    void attach(DataSource &s)
    {
        // A null field means the whole record changed, as after a scroll, post, cancel or open; a
        // field names the single value that was assigned.
        s.onDataChange = [this](DataSource &, Field *f) {
            log << (f ? QStringLiteral("DataChange ") + f->fieldName() : QStringLiteral("DataChange"));
        };
        s.onStateChange = [this](DataSource &) { log << QStringLiteral("StateChange"); };
        s.onUpdateData = [this](DataSource &) { log << QStringLiteral("UpdateData"); };
    }
};

} // namespace

class TestDataSource : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> m_db;

    // Builds a query on the fixture's connection, opened unless open is false, so a test can
    // attach a source or master before the first open.
    std::unique_ptr<Query> query(const QString &sql, bool open = true)
    {
        auto q = std::make_unique<Query>(&m_db->connection);
        q->setSql(sql);
        if (open)
            q->open();
        return q;
    }
    static int value(Dataset &d, const char *field) { return d[QString::fromLatin1(field)].asInteger(); }

private slots:
    // Each test gets a fresh database: groups 10, 20 and 30, and items 1 to 5, with items 1 and 3
    // in group 10, 2 and 4 in 20, and 5 in none.
    void init()
    {
        m_db = std::make_unique<dstest::Database>();
        m_db->createItems();
    }
    void cleanup() { m_db.reset(); }

    // A source reports its dataset's state, but reports Inactive while it has no dataset, while
    // the dataset is closed and while the source is disabled.
    void state()
    {
        DataSource source;
        QCOMPARE(source.state(), DataSetState::Inactive);
        auto q = query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"), false);
        source.setDataSet(q.get());
        QCOMPARE(source.state(), DataSetState::Inactive);
        q->open();
        QCOMPARE(source.state(), DataSetState::Browse);
        q->edit();
        QCOMPARE(source.state(), DataSetState::Edit);
        source.setEnabled(false);
        QCOMPARE(source.state(), DataSetState::Inactive);
        source.setEnabled(true);
        q->cancel();
        q->append();
        QCOMPARE(source.state(), DataSetState::Insert);
        q.reset();  // the dataset goes away before its source
        // Destroying the dataset detaches it from the source, which then reports null and
        // Inactive.
        QCOMPARE(source.dataSet(), nullptr);
        QCOMPARE(source.state(), DataSetState::Inactive);
    }

    // Each row lists comma-separated steps and the exact notifications they raise. For example, a
    // post gives UpdateData before the write, then StateChange back to Browse and a whole-record
    // DataChange.
    void notifications_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("scroll") << "next" << QStringList{"DataChange"};
        QTest::newRow("edit") << "edit" << QStringList{"StateChange"};
        QTest::newRow("assignment") << "edit,assign" << QStringList{"StateChange", "DataChange TX_NOME"};
        QTest::newRow("post") << "edit,assign,post"
                              << QStringList{"StateChange", "DataChange TX_NOME", "UpdateData", "StateChange", "DataChange"};
        QTest::newRow("cancel") << "edit,cancel" << QStringList{"StateChange", "StateChange", "DataChange"};
        // Disabling is itself told as one StateChange, because the source now looks Inactive;
        // nothing after it reaches the listener.
        QTest::newRow("disabled source says nothing")
            << "disable,next,edit,assign,post,close,open" << QStringList{"StateChange"};
        // Close and open each change state, and the reopened rows bring one DataChange.
        QTest::newRow("close and open") << "close,open" << QStringList{"StateChange", "StateChange", "DataChange"};
    }

    void notifications()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, log);
        auto q = query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        DataSource source(q.get());
        Listener l;
        l.attach(source);
        // Unknown step names are skipped without effect.
        for (const QString &step : steps.split(QLatin1Char(','))) {
            if (step == QLatin1String("next"))
                q->next();
            else if (step == QLatin1String("edit"))
                q->edit();
            else if (step == QLatin1String("assign"))
                (*q)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Outro"));
            else if (step == QLatin1String("post"))
                q->post();
            else if (step == QLatin1String("cancel"))
                q->cancel();
            else if (step == QLatin1String("disable"))
                source.setEnabled(false);
            else if (step == QLatin1String("close"))
                q->close();
            else if (step == QLatin1String("open"))
                q->open();
        }
        QCOMPARE(l.log, log);
    }

    // With autoEdit off, the source's edit() refuses and leaves the dataset in Browse; with it on,
    // edit() returns true and puts the dataset in Edit.
    void autoEdit()
    {
        auto q = query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        DataSource source(q.get());
        source.setAutoEdit(false);
        QVERIFY(!source.edit());
        QCOMPARE(q->state(), DataSetState::Browse);
        source.setAutoEdit(true);
        QVERIFY(source.edit());
        QCOMPARE(q->state(), DataSetState::Edit);
    }

    // disableControls nests by count: controls hear nothing until every call is balanced, yet
    // dataset events such as afterScroll still fire and edits still post.
    void disableControlsSuppressesNotificationsNotEvents()
    {
        auto q = query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        DataSource source(q.get());
        Listener l;
        l.attach(source);
        int scrolls = 0;
        q->afterScroll = [&](Dataset &) { ++scrolls; };

        q->disableControls();
        q->disableControls();  // nested
        QVERIFY(q->controlsDisabled());
        while (!q->eof())
            q->next();
        q->edit();
        (*q)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Último"));
        q->post();
        q->enableControls();
        // One enable out of two leaves controls disabled and the log empty.
        QVERIFY(q->controlsDisabled());
        QCOMPARE(l.log, QStringList());
        QCOMPARE(scrolls, 5);  // the last next finds the end: a scroll all the same

        q->enableControls();
        QVERIFY(!q->controlsDisabled());
        // The balancing enable sends one DataChange for everything that happened; the state is
        // back in Browse, so no StateChange is sent.
        QCOMPARE(l.log, QStringList{QStringLiteral("DataChange")});
        QCOMPARE(m_db->itemValue(5, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Último"));

        // A state left changed is told too.
        l.log.clear();
        q->disableControls();
        q->edit();
        q->enableControls();
        // Here the dataset is left in Edit, so enabling reports the state change first and then
        // the data.
        QCOMPARE(l.log, (QStringList{"StateChange", "DataChange"}));
        q->enableControls();  // unbalanced: nothing happens
        QCOMPARE(l.log.size(), 2);
    }

    void reopenedWhileDisabledIsTakenAfresh()
    {
        // Controls see a new SQL text opened behind disable/enable as a new dataset.
        struct Control : DataLink {
            int active = 0, changed = 0;
            void activeChanged() override { ++active; }
            void dataSetChanged() override { ++changed; }
        } control;
        // active is reset after attaching so that only the calls made during disable/enable are
        // counted.
        auto q = query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        DataSource source(q.get());
        control.setDataSource(&source);
        control.active = 0;
        q->disableControls();
        q->setSql(QStringLiteral("SELECT ID_GRUPO FROM GRUPOS"));
        // The reopen happens while controls are disabled, so the control hears nothing yet.
        q->open();
        QCOMPARE(control.active, 0);
        q->enableControls();
        // On enable the control gets one activeChanged and one dataSetChanged, as it would for a
        // new dataset.
        QCOMPARE(control.active, 1);
        QCOMPARE(control.changed, 1);
    }

    // The detail's :ID_GRUPO parameter is filled from the master's current row, and the detail
    // reopens as the master moves.
    void masterDetail()
    {
        auto groups = query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        DataSource master(groups.get());
        // Opened after setMasterSource so that the first open already uses group 10.
        auto items = query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO ORDER BY ID"), false);
        items->setMasterSource(&master);
        items->open();
        QCOMPARE(items->recordCount(), 2);  // group 10: items 1 and 3
        QCOMPARE(value(*items, "ID"), 1);

        groups->next();
        QCOMPARE(items->recordCount(), 2);  // group 20: items 2 and 4
        QCOMPARE(value(*items, "ID"), 2);
        groups->next();
        // Group 30 has no items.
        QVERIFY(items->isEmpty());
        groups->first();
        QCOMPARE(value(*items, "ID"), 1);

        // Reopened only when the link values change: a master edit elsewhere keeps the detail's row.
        int reopened = 0;
        items->afterScroll = [&](Dataset &) { ++reopened; };
        // Moves to item 3, the last of group 10.
        items->last();
        reopened = 0;
        groups->edit();
        (*groups)[QStringLiteral("TX_GRUPO")].setAsString(QStringLiteral("Parafusos"));
        groups->post();
        // The post and refresh leave ID_GRUPO at 10, so the detail neither reopens nor scrolls and
        // stays on item 3.
        groups->refresh();
        QCOMPARE(reopened, 0);
        QCOMPARE(value(*items, "ID"), 3);

        // A new detail row takes the link column from the master.
        items->append();
        QCOMPARE(value(*items, "ID_GRUPO"), 10);
        (*items)[QStringLiteral("ID")].setAsInteger(70);
        items->post();
        QCOMPARE(m_db->itemValue(70, QStringLiteral("ID_GRUPO")).toInt(), 10);
        // Item 70 joins items 1 and 3 in the reopened detail.
        QCOMPARE(items->recordCount(), 3);

        // A pending detail edit is posted before the detail follows its master.
        items->edit();
        (*items)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Prego"));
        groups->next();
        // The pending name reached the database, and the detail is back in Browse on group 20's
        // rows.
        QCOMPARE(m_db->itemValue(70, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Prego"));
        QCOMPARE(items->state(), DataSetState::Browse);
        QCOMPARE(value(*items, "ID_GRUPO"), 20);

        groups->close();
        // Closing the master empties the detail.
        QVERIFY(items->isEmpty());
    }

    // A detail under a master being inserted: the key that the master's afterInsert sets reaches
    // the detail at once, and the detail's beforeInsert saves the master before the detail's first
    // row.
    void masterBeingInserted()
    {
        auto groups = query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        DataSource master(groups.get());
        auto items = query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO ORDER BY ID"), false);
        items->setMasterSource(&master);
        items->open();
        // The master's key is given as its row starts; the detail follows it at once.
        groups->afterInsert = [](Dataset &d) { d[QStringLiteral("ID_GRUPO")].setAsInteger(40); };
        groups->append();
        // Group 40 has no items yet.
        QVERIFY(items->isEmpty());

        // The rule of a detail: post the master before its first line. Posting keeps the
        // master's key, so the detail does not reopen under its own insert.
        items->beforeInsert = [&](Dataset &) {
            if (groups->state() == DataSetState::Insert) {
                groups->post();
                groups->edit();
            }
        };
        items->append();
        QCOMPARE(items->state(), DataSetState::Insert);
        QCOMPARE(value(*items, "ID_GRUPO"), 40);
        (*items)[QStringLiteral("ID")].setAsInteger(80);
        items->post();
        // Both rows reach the database: group 40 through the master's post, and item 80 with the
        // key it inherited.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOS WHERE ID_GRUPO = 40")).toInt(), 1);
        QCOMPARE(m_db->itemValue(80, QStringLiteral("ID_GRUPO")).toInt(), 40);
        QCOMPARE(items->recordCount(), 1);
    }

    // A disabled master source stops passing moves on, so the detail stays on group 10;
    // re-enabling brings it up to the master's current group 20.
    void disabledMasterSourceHoldsTheDetail()
    {
        auto groups = query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        DataSource master(groups.get());
        auto items = query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO ORDER BY ID"), false);
        items->setMasterSource(&master);
        items->open();
        master.setEnabled(false);
        groups->next();
        QCOMPARE(value(*items, "ID_GRUPO"), 10);
        master.setEnabled(true);
        QCOMPARE(value(*items, "ID_GRUPO"), 20);
    }
};

// Runs the tests without a GUI application.
PLIMO_TEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
