// The order of a dataset's events, the silent abort from a Before event, and failed
// posts and deletes against a real database.
#include "DatasetFixture.h"

#include "core/Abort.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "db/Error.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace ds;

namespace {

// Writes every event of a dataset into one log; the event named in abortAt throws the
// silent abort after being logged.
struct Recorder {
    // Every event name reaches this list in call order, and order() compares it whole against the
    // expected sequence.
    QStringList log;
    // Default-constructed, so it matches no event name until a test sets it; abortInABeforeEvent
    // sets it only after its setup steps have run.
    QString abortAt;

    // The name is logged before the throw, so the event that aborts still shows in the log, and
    // only events after it are missing.
    void hit(const QString &name)
    {
        log << name;
        if (name == abortAt)
            throw core::Abort();
    }
    // The name is turned into a QString once, when the handler is made, and the handler captures
    // this, so it calls into this Recorder for as long as the dataset keeps the handler.
    Dataset::Event event(const char *name)
    {
        return [this, n = QString::fromLatin1(name)](Dataset &) { hit(n); };
    }
    // Replaces every dataset-level handler with a logging one, including any set earlier on the
    // same dataset.
    void attach(Dataset &d)
    {
        d.beforeOpen = event("BeforeOpen");
        d.afterOpen = event("AfterOpen");
        d.beforeClose = event("BeforeClose");
        d.afterClose = event("AfterClose");
        d.beforeInsert = event("BeforeInsert");
        d.afterInsert = event("AfterInsert");
        d.onNewRecord = event("OnNewRecord");
        d.beforeEdit = event("BeforeEdit");
        d.afterEdit = event("AfterEdit");
        d.beforePost = event("BeforePost");
        d.afterPost = event("AfterPost");
        d.beforeCancel = event("BeforeCancel");
        d.afterCancel = event("AfterCancel");
        d.beforeDelete = event("BeforeDelete");
        d.afterDelete = event("AfterDelete");
        d.beforeScroll = event("BeforeScroll");
        d.afterScroll = event("AfterScroll");
        d.beforeRefresh = event("BeforeRefresh");
        d.afterRefresh = event("AfterRefresh");
    }
    // Only the two field events are logged, and only for the field passed in; the tests attach it
    // to TX_NOME.
    void attach(Field &f)
    {
        f.onValidate = [this](Field &) { hit(QStringLiteral("OnValidate")); };
        f.onChange = [this](Field &) { hit(QStringLiteral("OnChange")); };
    }
};

using Step = std::function<void(Query &)>;

// Maps a step word to the Query call it stands for; an unknown word yields an empty std::function,
// and calling that throws std::bad_function_call.
Step named(const QString &name)
{
    // A function-local static, built on the first call and shared by every later one.
    static const QMap<QString, Step> steps{
        {QStringLiteral("open"), [](Query &q) { q.open(); }},
        {QStringLiteral("close"), [](Query &q) { q.close(); }},
        {QStringLiteral("append"), [](Query &q) { q.append(); }},
        {QStringLiteral("insert"), [](Query &q) { q.insert(); }},
        {QStringLiteral("edit"), [](Query &q) { q.edit(); }},
        {QStringLiteral("post"), [](Query &q) { q.post(); }},
        {QStringLiteral("cancel"), [](Query &q) { q.cancel(); }},
        {QStringLiteral("delete"), [](Query &q) { q.remove(); }},
        {QStringLiteral("next"), [](Query &q) { q.next(); }},
        {QStringLiteral("last"), [](Query &q) { q.last(); }},
        {QStringLiteral("refresh"), [](Query &q) { q.refresh(); }},
        {QStringLiteral("locate"), [](Query &q) { q.locate(QStringLiteral("ID"), 3); }},
        {QStringLiteral("filter"), [](Query &q) {
             // The filter text is set first and only then switched on; the "filter" row shows that
             // switching it on while a modified row is being edited posts that row before the
             // scroll.
             q.setFilter(QStringLiteral("ID > 1"));
             q.setFiltered(true);
         }},
        {QStringLiteral("set name"), [](Query &q) { q[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Novo")); }},
        {QStringLiteral("set id"), [](Query &q) { q[QStringLiteral("ID")].setAsInteger(77); }},
    };
    // value() returns a default-constructed Step when the name is absent.
    return steps.value(name);
}

// Runs a comma-separated list of step words in order. Empty parts are skipped, so "" runs nothing,
// and each word is trimmed, so "edit, set name" gives "edit" then "set name".
void runSteps(Query &q, const QString &steps)
{
    for (const QString &s : steps.split(QLatin1Char(','), Qt::SkipEmptyParts))
        named(s.trimmed())(q);
}

} // namespace

// Event tests against a real database; init() and cleanup() give every test function, and every
// data row of it, its own freshly built database.
class TestEvents : public QObject {
    Q_OBJECT
private:
    // Rebuilt before each test, so the fixed contents checked later (five items, item 1 named Ana)
    // hold at the start of every row.
    std::unique_ptr<dstest::Database> m_db;

    // Opens the query before any Recorder is attached, so its own BeforeOpen/AfterOpen never reach
    // a test's log; the first row is current on return.
    std::unique_ptr<Query> items()
    {
        auto q = std::make_unique<Query>(&m_db->connection);
        q->setSql(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        return q;
    }

private slots:
    // QtTest calls init before each test function and again for each data row, so a row's posts or
    // deletes never leak into the next row.
    void init()
    {
        m_db = std::make_unique<dstest::Database>();
        m_db->createItems();
    }
    void cleanup() { m_db.reset(); }

    void order_data()
    {
        // A setup of "" runs no steps, so the step starts from the state items() leaves: open,
        // browsing, first row current.
        QTest::addColumn<QString>("setup");  // steps before the log starts
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("events");

        // The setup closes the query so that the step has something to open; opening fires
        // AfterScroll but no BeforeScroll.
        QTest::newRow("open") << "close" << "open" << QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"};
        QTest::newRow("close") << "" << "close" << QStringList{"BeforeClose", "AfterClose"};
        // append and insert give the same sequence, with BeforeScroll coming before OnNewRecord
        // and AfterScroll coming last.
        QTest::newRow("append") << "" << "append"
                                << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"};
        QTest::newRow("insert") << "" << "insert"
                                << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"};
        QTest::newRow("edit") << "" << "edit" << QStringList{"BeforeEdit", "AfterEdit"};
        // Assigning a field needs the Edit state from setup; OnValidate comes before OnChange.
        QTest::newRow("field assignment") << "edit" << "set name" << QStringList{"OnValidate", "OnChange"};
        QTest::newRow("post") << "edit, set name" << "post" << QStringList{"BeforePost", "AfterPost"};
        // Setting the ID gives the appended row a key before it is posted.
        QTest::newRow("post of an insert") << "append, set id" << "post" << QStringList{"BeforePost", "AfterPost"};
        QTest::newRow("cancel") << "edit, set name" << "cancel" << QStringList{"BeforeCancel", "AfterCancel"};
        // Removing a row moves the current row, so scroll events come between BeforeDelete and
        // AfterDelete.
        QTest::newRow("delete") << ""
                                << "delete" << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
        // Deleting a row that is still being inserted cancels it: only the cancel events fire, and
        // no delete event does.
        QTest::newRow("delete while inserting cancels") << "append" << "delete" << QStringList{"BeforeCancel", "AfterCancel"};
        QTest::newRow("next") << "" << "next" << QStringList{"BeforeScroll", "AfterScroll"};
        // At the last row next fires BeforeScroll but no AfterScroll.
        QTest::newRow("next at the end") << "last" << "next" << QStringList{"BeforeScroll"};
        // Leaving an edited row posts it when a field changed; the next row cancels it when
        // nothing changed.
        QTest::newRow("next posts a modified row") << "edit, set name" << "next"
                                                   << QStringList{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"};
        QTest::newRow("next cancels an unmodified row")
            << "edit" << "next" << QStringList{"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"};
        // A second append first cancels the untouched new row, then runs the full insert sequence.
        QTest::newRow("append drops an untouched new row")
            << "append" << "append"
            << QStringList{"BeforeCancel", "AfterCancel", "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                           "AfterScroll"};
        QTest::newRow("locate") << "" << "locate" << QStringList{"BeforeScroll", "AfterScroll"};
        QTest::newRow("filter") << "edit, set name" << "filter"
                                << QStringList{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"};
        // A pending change is posted before the refresh, and the refresh fires no scroll events.
        QTest::newRow("refresh") << "edit, set name" << "refresh"
                                 << QStringList{"BeforePost", "AfterPost", "BeforeRefresh", "AfterRefresh"};
    }

    // Log entries from the setup steps are dropped, so only the events of steps are compared with
    // the expected list.
    void order()
    {
        QFETCH(QString, setup);
        QFETCH(QString, steps);
        QFETCH(QStringList, events);
        auto q = items();
        Recorder r;
        r.attach(*q);
        r.attach((*q)[QStringLiteral("TX_NOME")]);
        runSteps(*q, setup);
        r.log.clear();
        runSteps(*q, steps);
        QCOMPARE(r.log, events);
    }

    void abortInABeforeEvent_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("abortAt");
        // The expected state is the one the setup left, so a step aborted in its Before event
        // changes nothing.
        QTest::addColumn<DataSetState>("state");  // as it was before the step

        QTest::newRow("open") << "close" << "open" << "BeforeOpen" << DataSetState::Inactive;
        QTest::newRow("close") << "" << "close" << "BeforeClose" << DataSetState::Browse;
        QTest::newRow("append") << "" << "append" << "BeforeInsert" << DataSetState::Browse;
        // Aborting at BeforeScroll, which append fires after BeforeInsert, still leaves the
        // dataset in Browse.
        QTest::newRow("append, scroll") << "" << "append" << "BeforeScroll" << DataSetState::Browse;
        QTest::newRow("edit") << "" << "edit" << "BeforeEdit" << DataSetState::Browse;
        QTest::newRow("post of an edit") << "edit, set name" << "post" << "BeforePost" << DataSetState::Edit;
        QTest::newRow("post of an insert") << "append, set id" << "post" << "BeforePost" << DataSetState::Insert;
        QTest::newRow("cancel") << "edit, set name" << "cancel" << "BeforeCancel" << DataSetState::Edit;
        QTest::newRow("delete") << "" << "delete" << "BeforeDelete" << DataSetState::Browse;
        QTest::newRow("delete, scroll") << "" << "delete" << "BeforeScroll" << DataSetState::Browse;
        QTest::newRow("next") << "" << "next" << "BeforeScroll" << DataSetState::Browse;
        // An abort in OnValidate keeps the Edit state, and OnChange never runs.
        QTest::newRow("assignment") << "edit" << "set name" << "OnValidate" << DataSetState::Edit;
    }

    void abortInABeforeEvent()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        QFETCH(QString, abortAt);
        QFETCH(DataSetState, state);
        auto q = items();
        Recorder r;
        r.attach(*q);
        r.attach((*q)[QStringLiteral("TX_NOME")]);
        runSteps(*q, setup);
        // Snapshot of position, count and current name taken after the setup, so it can be
        // compared once the aborted step is over.
        const int recNo = q->recNo();
        const int count = q->recordCount();
        // For the open row the query is closed after setup, so no field is read and the name stays
        // empty.
        const QString name = q->active() ? (*q)[QStringLiteral("TX_NOME")].asString() : QString();
        r.log.clear();
        // Set only now, so the setup steps run with no abort.
        r.abortAt = abortAt;

        // The silent abort must pass out of the step to the caller rather than be swallowed.
        QVERIFY_THROWS_EXCEPTION(core::Abort, runSteps(*q, step));

        QCOMPARE(q->state(), state);
        // After an abort no After event and no OnChange may be logged; the offending entry becomes
        // the failure message.
        for (const QString &e : std::as_const(r.log))
            QVERIFY2(!e.startsWith(QLatin1String("After")) && e != QLatin1String("OnChange"), qPrintable(e));
        // The database is untouched: still five items, and item 1 keeps its fixture name.
        QCOMPARE(m_db->itemCount(), 5);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ana"));
        // When the query was inactive before the step (the open row) it stays so, and the cursor
        // checks are skipped.
        if (q->active()) {
            QCOMPARE(q->recNo(), recNo);
            QCOMPARE(q->recordCount(), count);
            QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), name);
        }
    }

    // An exception thrown from an After event reaches the caller, but the post itself is already
    // done.
    void anErrorInAnAfterEventLeavesTheOperationDone()
    {
        auto q = items();
        q->afterPost = [](Dataset &) { throw std::runtime_error("depois"); };
        q->edit();
        (*q)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Aline"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, q->post());
        // The dataset is back in Browse and the new name is stored, even though post() threw.
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Aline"));
    }

    // Validation reads the incoming value, and a throw from it keeps the old value.
    void validationSeesTheNewValueAndChangeRunsAfterIt()
    {
        auto q = items();
        Field &name = (*q)[QStringLiteral("TX_NOME")];
        QStringList seen;
        // Throws when the incoming name is empty, so the second assignment below fails.
        name.onValidate = [&](Field &f) {
            seen << QStringLiteral("validate ") + f.asString();
            if (f.asString().isEmpty())
                throw ds::Error(QStringLiteral("Informe o nome"));
        };
        name.onChange = [&](Field &f) { seen << QStringLiteral("change ") + f.asString(); };
        q->edit();
        name.setAsString(QStringLiteral("Bia"));
        // The failed assignment keeps "Bia" and gets no change entry: the log ends "validate "
        // with an empty name.
        QVERIFY_THROWS_EXCEPTION(ds::Error, name.setAsString(QString()));
        QCOMPARE(name.asString(), QStringLiteral("Bia"));
        QCOMPARE(seen, (QStringList{"validate Bia", "change Bia", "validate "}));
    }

    void calculationRunsBeforeOnChange()
    {
        // A change handler reading a total sees it already recomputed.
        auto q = std::make_unique<Query>(&m_db->connection);
        q->setSql(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        // The calculated field and the handler below are set up before open().
        q->addCalculatedField(QStringLiteral("NR_DOBRO"), FieldType::Float);
        QStringList log;
        q->onCalcFields = [&](Dataset &d) {
            log << QStringLiteral("OnCalcFields");
            d[QStringLiteral("NR_DOBRO")].setAsFloat(d[QStringLiteral("NR_QTD")].asFloat() * 2);
        };
        // Declaring NR_QTD before open gives a Field object that handlers can be attached to
        // before the dataset opens.
        Field &qtd = q->declareField(QStringLiteral("NR_QTD"));
        qtd.onValidate = [&](Field &) { log << QStringLiteral("OnValidate"); };
        qtd.onChange = [&](Field &f) {
            log << QStringLiteral("OnChange %1").arg(f.dataset()->fieldByName(QStringLiteral("NR_DOBRO"))->asFloat());
        };
        q->open();
        q->edit();
        log.clear();
        // Tracing 4: OnValidate, then OnCalcFields stores 4 * 2 = 8, then OnChange reads NR_DOBRO
        // and logs "OnChange 8".
        qtd.setAsFloat(4);
        QCOMPARE(log, (QStringList{"OnValidate", "OnCalcFields", "OnChange 8"}));
    }

    void updateDataComesBeforeBeforePost()
    {
        // A control hands its pending text in UpdateData: leaving the row posts it.
        auto q = items();
        // The source watches q, so q's post asks it for data first.
        DataSource source(q.get());
        QStringList log;
        source.onUpdateData = [&](DataSource &s) {
            log << QStringLiteral("UpdateData");
            // Writes only while the row is in Edit and still unmodified; once it has written,
            // later calls see the row modified and write nothing.
            if (s.dataSet()->state() == DataSetState::Edit && !s.dataSet()->modified())
                (*s.dataSet())[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Digitado"));
        };
        q->beforePost = [&](Dataset &) { log << QStringLiteral("BeforePost"); };
        q->edit();
        // The edited row is unmodified until UpdateData writes to it; after that, next posts the
        // row instead of cancelling it.
        q->next();
        QCOMPARE(log.first(), QStringLiteral("UpdateData"));
        QVERIFY(log.indexOf(QStringLiteral("UpdateData")) < log.indexOf(QStringLiteral("BeforePost")));
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Digitado"));
    }

    void failedPostKeepsTheRow_data()
    {
        // raise decides whether the connection's error handler lets the db::Error through or turns
        // it into a silent abort.
        QTest::addColumn<bool>("raise");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("insert, error raised") << true << true;
        QTest::newRow("insert, silent abort") << false << true;
        QTest::newRow("update, error raised") << true << false;
        QTest::newRow("update, silent abort") << false << false;
    }

    void failedPostKeepsTheRow()
    {
        QFETCH(bool, raise);
        QFETCH(bool, inserting);
        QList<long> handled;
        // Logs each error code reaching the handler; setting r to raise chooses between the error
        // reaching the caller and a core::Abort.
        m_db->connection.onError = [&](const db::Error &e, bool &r) {
            handled << e.code();
            r = raise;
        };
        auto q = items();
        // Moves to the second row, whose fixture name Bruno is checked below, so the conflicting
        // ID also applies to an edit.
        q->next();
        Recorder rec;
        rec.attach(*q);
        if (inserting)
            q->append();
        else
            q->edit();
        (*q)[QStringLiteral("ID")].setAsInteger(1);  // taken by the first row
        (*q)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Repetido"));
        // Only the failed post's events are kept in the log.
        rec.log.clear();

        long code = 0;
        bool aborted = false;
        try {
            q->post();
        } catch (const db::Error &e) {
            code = e.code();
        } catch (const core::Abort &) {
            aborted = true;
        }
        // The handler runs exactly once, for the unique key violation.
        QCOMPARE(handled, QList<long>{db::isc::unique_key_violation});
        QCOMPARE(code, raise ? db::isc::unique_key_violation : 0);
        QCOMPARE(aborted, !raise);
        // BeforePost fires, but no AfterPost does.
        QCOMPARE(rec.log, QStringList{QStringLiteral("BeforePost")});
        // The row stays in its editing state with the typed values, ready to be corrected.
        QCOMPARE(q->state(), inserting ? DataSetState::Insert : DataSetState::Edit);
        QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("Repetido"));
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(m_db->itemCount(), 5);
        QCOMPARE(m_db->itemValue(2, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Bruno"));

        // Put right, the same row goes through.
        (*q)[QStringLiteral("ID")].setAsInteger(60);
        // With ID 60 the post goes through: an insert adds a sixth item, while an edit moves the
        // second item to 60 and keeps five.
        q->post();
        QCOMPARE(rec.log.last(), QStringLiteral("AfterPost"));
        QCOMPARE(m_db->itemValue(60, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Repetido"));
        QCOMPARE(m_db->itemCount(), inserting ? 6 : 5);
    }

    void failedDeleteKeepsTheRow()
    {
        bool raise = false;
        // raise is captured by reference, so setting it later changes the handler's choice.
        m_db->connection.onError = [&](const db::Error &, bool &r) { r = raise; };
        auto groups = std::make_unique<Query>(&m_db->connection);
        groups->setSql(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        groups->open();
        Recorder rec;
        rec.attach(*groups);
        // Without raise, the foreign key failure turns into a silent abort.
        QVERIFY_THROWS_EXCEPTION(core::Abort, groups->remove());  // items point at it
        // BeforeScroll is logged as part of the delete, but no After event is.
        QCOMPARE(rec.log, (QStringList{"BeforeDelete", "BeforeScroll"}));
        QCOMPARE(groups->recordCount(), 3);
        QCOMPARE((*groups)[QStringLiteral("ID_GRUPO")].asInteger(), 10);
        QCOMPARE(groups->state(), DataSetState::Browse);

        // With raise set, the same delete gives a db::Error carrying the foreign key code; if
        // nothing is thrown, the test fails at QFAIL.
        raise = true;
        try {
            groups->remove();
            QFAIL("the delete went through");
        } catch (const db::Error &e) {
            QCOMPARE(e.code(), db::isc::foreign_key);
        }
        QCOMPARE(groups->recordCount(), 3);

        // Removing the last group succeeds, and both the query and the table drop to two groups.
        groups->last();
        groups->remove();  // nobody uses the last group
        QCOMPARE(groups->recordCount(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOS")).toInt(), 2);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestEvents)
#include "tst_events.moc"
