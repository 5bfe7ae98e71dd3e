// The navigator: its buttons, which of them the dataset's state enables, the handler that runs
// before each action and may abort it, and the delete confirmation.
#include "UiFixture.h"

#include "core/Abort.h"
#include "dataset/Field.h"
#include "support/TestMain.h"
#include "ui/DbNavigator.h"

#include <QAbstractButton>

using Nav = ui::DbNavigator;
using testsupport::ScriptedDialogs;

namespace {

// The order here is the order the navigator lays its buttons out in, and captionsAndHints and
// enabledByTheDatasetState compare their captions in this same order.
const QList<Nav::Button> allButtons{Nav::First, Nav::Prior,  Nav::Next,   Nav::Last,   Nav::Insert,
                                    Nav::Edit,  Nav::Post,   Nav::Cancel, Nav::Delete, Nav::Refresh};

// The enabled buttons, by their captions.
QStringList enabled(const Nav &navigator)
{
    QStringList captions;
    // The navigator's own button order is used, so each expected list in
    // enabledByTheDatasetState_data must follow that order, not just contain the right captions.
    for (Nav::Button b : navigator.buttons())
        if (navigator.button(b)->isEnabled())
            captions << navigator.button(b)->text();
    return captions;
}

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<uitest::Fixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    Nav *nav = nullptr;

private slots:
    // Each test gets a fresh fixture and a navigator showing every button, bound to the items
    // source and starting on the first row.
    void init()
    {
        // The scripted dialogs are made before the fixture and dropped after it in cleanup, so
        // they exist for every click a test makes.
        dialogs = std::make_unique<ScriptedDialogs>();
        f = std::make_unique<uitest::Fixture>();
        nav = f->add<Nav>();
        nav->setButtons(allButtons);
        nav->setDataSource(&f->itemsSource);
    }
    void cleanup()
    {
        // Teardown runs in the reverse of init: first the navigator pointer, then the fixture,
        // then the dialogs.
        nav = nullptr;
        f.reset();
        dialogs.reset();
    }

    void captionsAndHints()
    {
        QStringList captions, hints;
        for (Nav::Button b : allButtons) {
            captions << nav->button(b)->text();
            hints << nav->button(b)->toolTip();
        }
        // By default each button's tooltip equals its caption, and setCaption changes the tooltip
        // too, as the Insert check below shows.
        const QStringList expected{"Primeiro", "Anterior", "Próximo",  "Último", "Adicionar",
                                   "Modificar", "Confirmar", "Cancelar", "Apagar", "Atualizar"};
        QCOMPARE(captions, expected);
        QCOMPARE(hints, expected);
        QCOMPARE(nav->button(Nav::First)->focusPolicy(), Qt::NoFocus);
        nav->setCaption(Nav::Insert, QStringLiteral("Inserir"));
        QCOMPARE(nav->button(Nav::Insert)->toolTip(), QStringLiteral("Inserir"));

        // A navigator given only two buttons returns null for any other, and buttons() keeps the
        // order they were given in.
        Nav small;
        small.setButtons({Nav::Insert, Nav::Delete});
        QVERIFY(!small.button(Nav::First));
        QCOMPARE(small.buttons(), (QList<Nav::Button>{Nav::Insert, Nav::Delete}));
    }

    void enabledByTheDatasetState_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("enabled");
        const QStringList modify{"Adicionar", "Modificar", "Apagar", "Atualizar"};
        // The steps are a comma-separated list run in order; an empty string runs nothing and
        // leaves the dataset on its first row, so First and Prior are off.
        QTest::newRow("first row") << "" << QStringList{"Próximo", "Último"} + modify;
        QTest::newRow("a middle row") << "next" << QStringList{"Primeiro", "Anterior", "Próximo", "Último"} + modify;
        QTest::newRow("last row") << "last" << QStringList{"Primeiro", "Anterior"} + modify;
        // While editing, Edit is off and Post and Cancel come on, while navigation stays enabled.
        QTest::newRow("editing") << "next,edit"
                                 << QStringList{"Primeiro", "Anterior", "Próximo", "Último", "Adicionar", "Confirmar",
                                                "Cancelar", "Apagar", "Atualizar"};
        // With no rows left after filtering, every navigation button and Delete are off, while
        // Insert, Edit and Refresh stay on.
        QTest::newRow("empty") << "empty" << QStringList{"Adicionar", "Modificar", "Atualizar"};
        // Reopening as a read-only query leaves Refresh as the only button that is neither
        // navigation nor reached from the first row.
        QTest::newRow("read-only query") << "readonly" << QStringList{"Próximo", "Último", "Atualizar"};
        QTest::newRow("closed") << "close" << QStringList{};
        QTest::newRow("no data source") << "nosource" << QStringList{};
    }
    void enabledByTheDatasetState()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, enabled);
        for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("next"))
                f->items.next();
            else if (step == QLatin1String("last"))
                f->items.last();
            else if (step == QLatin1String("edit"))
                f->items.edit();
            else if (step == QLatin1String("close"))
                f->items.close();
            else if (step == QLatin1String("nosource"))
                nav->setDataSource(nullptr);
            else if (step == QLatin1String("empty"))
                f->items.setFilter(QStringLiteral("ID = 0")), f->items.setFiltered(true);
            else if (step == QLatin1String("readonly"))
                f->items.close(), f->items.setReadOnlyQuery(true), f->items.open();
        }
        // The enabled() helper is named with :: because the local QStringList called enabled hides
        // it.
        QCOMPARE(::enabled(*nav), enabled);
    }

    void handlerRunsFirstAndMayAbort_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("handler returns") << false;
        QTest::newRow("handler aborts") << true;
    }
    void handlerRunsFirstAndMayAbort()
    {
        QFETCH(bool, abort);
        QList<Nav::Button> clicked;
        int recNoInHandler = 0;
        // The handler records the row number at the moment it is called; calling core::abort()
        // inside it stops the action that was clicked.
        nav->onClick = [&](Nav::Button button) {
            clicked << button;
            recNoInHandler = f->items.recNo();
            if (abort)
                core::abort();
        };
        nav->button(Nav::Next)->click();
        QCOMPARE(clicked, QList<Nav::Button>{Nav::Next});
        // A row number of 1 inside the handler shows that the handler runs before the move;
        // afterwards the row is 2 unless the handler aborted.
        QCOMPARE(recNoInHandler, 1);  // before the action
        QCOMPARE(f->items.recNo(), abort ? 1 : 2);
        QVERIFY(dialogs->calls().isEmpty());  // an abort shows nothing

        nav->button(Nav::Delete)->click();
        // The handler runs for Delete as well: the fixture's 5 items drop to 4 only when the
        // handler does not abort.
        QCOMPARE(f->db.itemCount(), abort ? 5 : 4);
    }

    void errorsAreShown()
    {
        nav->onClick = [](Nav::Button button) {
            if (button == Nav::Refresh)
                throw ds::Error(QStringLiteral("Falha ao atualizar"));
        };
        // The ds::Error thrown by the handler is shown as the first dialog. The failed Post is
        // shown as the second dialog, of kind Error.
        nav->button(Nav::Refresh)->click();
        nav->button(Nav::Insert)->click();
        nav->button(Nav::Post)->click();  // no ID: the database refuses the row
        QCOMPARE(dialogs->calls().size(), 2);
        QCOMPARE(dialogs->texts().first(), QStringLiteral("Falha ao atualizar"));
        QCOMPARE(dialogs->calls().last().kind, ui::Dialogs::Error);
        QCOMPARE(f->items.state(), ds::DataSetState::Insert);  // the row stays to be mended
        QCOMPARE(f->db.itemCount(), 5);
    }

    void confirmedDelete_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // This case scripts no answer, so its answer column of 0 is never used.
        QTest::newRow("no confirmation") << false << 0 << 4;
        QTest::newRow("OK") << true << int(ui::Dialogs::Ok) << 4;
        QTest::newRow("Cancelar") << true << int(ui::Dialogs::Cancel) << 5;
    }
    void confirmedDelete()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(int, left);
        nav->setConfirmDelete(confirm);
        if (confirm)
            dialogs->answer(ui::Dialogs::Button(answer));
        f->items.last();
        nav->button(Nav::Delete)->click();
        // OK and no confirmation both remove one of the 5 items; Cancel keeps all 5.
        QCOMPARE(f->db.itemCount(), left);
        if (confirm) {
            QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Deseja apagar esse registro?")});
            QCOMPARE(dialogs->calls().first().buttons, ui::Dialogs::Buttons(ui::Dialogs::Ok) | ui::Dialogs::Cancel);
            QCOMPARE(dialogs->calls().first().kind, ui::Dialogs::Confirmation);
        }
    }
};

PLIMO_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
