// The data-aware controls on a real database: what typing, choosing and leaving write into
// the fields, auto-edit, read-only states, and the enter and exit notifications.
#include "UiFixture.h"

#include "core/Abort.h"
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "dataset/Field.h"
#include "ui/CheckList.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbCurrencyEdit.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbImage.h"
#include "ui/DbLookupCombo.h"
#include "ui/Focus.h"
#include "ui/IncrementalSearch.h"
#include "support/Larguras.h"
#include "support/SkippedMidnights.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

using testsupport::ScriptedDialogs;
using uitest::focusOn;
using uitest::settle;

// init() builds the scripted dialogs before the fixture and cleanup() destroys them after it, so
// each test gets a fresh database and window, and the dialogs outlive the window.
class TestControls : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<uitest::Fixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // The named field of the items query's current row, where a data-aware box writes what it
    // holds.
    ds::Field &item(const char *name) { return f->items[QString::fromLatin1(name)]; }

private slots:
    void init()
    {
        dialogs = std::make_unique<ScriptedDialogs>();
        f = std::make_unique<uitest::Fixture>();
    }
    void cleanup()
    {
        f.reset();
        dialogs.reset();
    }

    void editWritesWhenLeft()
    {
        auto *name = f->add<ui::DbEdit>(QStringLiteral("TX_NOME"));
        auto *other = f->add<ui::DbEdit>();
        QVERIFY(f->show());
        QCOMPARE(name->text(), QStringLiteral("Ana"));
        QCOMPARE(name->maxLength(), 10);

        focusOn(name);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Zeca Pagodinho"));
        QCOMPARE(f->items.state(), ds::DataSetState::Edit);  // auto-edit on the first key
        // Typing changes only the box: the field still holds the old name until the focus leaves
        // it.
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Ana"));
        QCOMPARE(name->text(), QStringLiteral("Zeca Pagod"));  // as long as the column

        focusOn(other);
        // Leaving writes the field while the row stays in edit; only post() stores it in the
        // table.
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Zeca Pagod"));
        f->items.post();
        // itemValue reads the table itself, so it shows what post() stored.
        QCOMPARE(f->db.itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Zeca Pagod"));
    }

    void typedTextIsWrittenByPost()
    {
        auto *name = f->add<ui::DbEdit>(QStringLiteral("TX_NOME"));
        QVERIFY(f->show());
        focusOn(name);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Bia"));
        f->items.post();  // as "Confirmar" does, with the focus still in the box
        // post() takes the text still in the focused box into the field before writing, so "Bia"
        // is stored without the box being left.
        QCOMPARE(f->db.itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Bia"));
    }

    void changeRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("no auto-edit") << "autoedit";
        QTest::newRow("control read-only") << "control";
        QTest::newRow("field read-only") << "field";
        QTest::newRow("read-only query") << "query";
    }
    void changeRefused()
    {
        QFETCH(QString, why);
        // Each row refuses the change one way; for the query case items is reopened so that it is
        // read-only from the start.
        if (why == QLatin1String("query")) {
            f->items.close();
            f->items.setReadOnlyQuery(true);
            f->items.open();
        }
        if (why == QLatin1String("field")) {
            item("TX_NOME").setReadOnly();
            item("TP_SIT").setReadOnly();
        }
        auto *name = f->add<ui::DbEdit>(QStringLiteral("TX_NOME"));
        auto *active = f->add<ui::DbCheckBox>(QStringLiteral("TP_SIT"));
        // Checked means 'A' and unchecked 'I'; the first row holds 'A'.
        active->setValueChecked(QStringLiteral("A"));
        active->setValueUnchecked(QStringLiteral("I"));
        if (why == QLatin1String("autoedit"))
            f->itemsSource.setAutoEdit(false);
        if (why == QLatin1String("control")) {
            name->setReadOnly(true);
            active->setReadOnly(true);
        }
        QVERIFY(f->show());
        // A box that can never be changed looks read-only; one waiting for "Modificar" does not.
        QCOMPARE(name->QLineEdit::isReadOnly(), why != QLatin1String("autoedit"));

        focusOn(name);
        QTest::keyClicks(name, QStringLiteral("x"));
        active->click();
        // Whichever the reason, the key and the click change nothing: the row stays in Browse, the
        // box keeps "Ana" and TP_SIT keeps 'A'.
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
        QCOMPARE(name->text(), QStringLiteral("Ana"));
        QVERIFY(active->isChecked());
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("A"));
    }

    void refusedValueKeepsTheFocus()
    {
        auto *name = f->add<ui::DbEdit>(QStringLiteral("TX_NOME"));
        auto *other = f->add<ui::DbEdit>();
        QStringList log;
        ui::focusHooks(name).onExit = [&] { log << QStringLiteral("exit name"); };
        ui::focusHooks(other).onEnter = [&] { log << QStringLiteral("enter other"); };
        // The text of the ds::Error thrown here is what the error box must show.
        item("TX_NOME").onValidate = [](ds::Field &field) {
            if (field.asString().isEmpty())
                throw ds::Error(QStringLiteral("Informe o NOME"));
        };
        QVERIFY(f->show());
        focusOn(name);
        name->selectAll();
        // Backspace on the whole selection empties the box, so leaving it fails validation.
        QTest::keyClick(name, Qt::Key_Backspace);
        focusOn(other);

        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Informe o NOME")});
        QCOMPARE(dialogs->calls().first().kind, ui::Dialogs::Error);
        QCOMPARE(QApplication::focusWidget(), name);
        QVERIFY(log.isEmpty());  // neither left nor entered
        // The refused value never reached the field, which still holds the first row's name.
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Ana"));
    }

    void enterAndExitRunAfterTheFocusChange()
    {
        auto *a = f->add<ui::DbEdit>();
        auto *b = f->add<ui::DbEdit>();
        auto *c = f->add<ui::DbEdit>();
        QStringList log;
        ui::focusHooks(a).onEnter = [&] { log << QStringLiteral("enter a"); };
        ui::focusHooks(a).onExit = [&] {
            // Logged as 1 when the focus is already in b as a is left, and as 0 in the second
            // pass, where it went to c.
            log << QStringLiteral("exit a, focus in b: %1").arg(b->hasFocus());
            // A modal message here is safe, and nothing is entered or left while it shows.
            ui::dialogs().showMessage(QStringLiteral("Código inválido"));
            if (a->text().isEmpty())
                a->setFocus();  // "the focus returns to the box"
        };
        ui::focusHooks(b).onEnter = [&] { log << QStringLiteral("enter b"); };
        ui::focusHooks(b).onExit = [&] { log << QStringLiteral("exit b"); };
        ui::focusHooks(c).onEnter = [&] { log << QStringLiteral("enter c"); };
        QVERIFY(f->show());

        focusOn(a);
        a->setText(QStringLiteral("1"));
        focusOn(b);
        // a holds "1", so it is left without being sent back, and b is entered after a's exit.
        QCOMPARE(log, (QStringList{"enter a", "exit a, focus in b: 1", "enter b"}));

        log.clear();
        focusOn(a);
        // An empty a makes its onExit set the focus back to a, which is then entered again.
        a->clear();
        focusOn(c);
        // Sent back to a: c, entered on the way, never was.
        QCOMPARE(log, (QStringList{"exit b", "enter a", "exit a, focus in b: 0", "enter a"}));
        QCOMPARE(QApplication::focusWidget(), a);
        // One message for each time a was left.
        QCOMPARE(dialogs->texts().size(), 2);
    }

    void checkBoxWritesItsValues()
    {
        auto *active = f->add<ui::DbCheckBox>(QStringLiteral("TP_SIT"));
        active->setValueChecked(QStringLiteral("A"));
        active->setValueUnchecked(QStringLiteral("I"));
        QVERIFY(f->show());
        // The first row's TP_SIT is 'A', the checked value, so the box starts checked.
        QVERIFY(active->isChecked());
        // A click on a row in Browse puts it in edit and writes the unchecked value.
        active->click();
        QCOMPARE(f->items.state(), ds::DataSetState::Edit);
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("I"));
        active->click();
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("A"));
        f->items.cancel();
        f->items.next();  // a value neither of the two: unchecked
        f->items.edit();
        // Set on the field directly, the value still reaches the box.
        item("TP_SIT").setAsString(QStringLiteral("X"));
        QVERIFY(!active->isChecked());
    }

    void mappedComboWritesTheValue()
    {
        auto *situation = f->add<ui::DbComboBox>(QStringLiteral("TP_SIT"));
        // Each item is "caption<TAB>value": the box shows the caption and writes the value.
        situation->setMappedItems({QStringLiteral("Ativo\tA"), QStringLiteral("Inativo\tI")});
        QVERIFY(f->show());
        QCOMPARE(situation->currentText(), QStringLiteral("Ativo"));
        focusOn(situation);
        QTest::keyClick(situation, Qt::Key_Down);  // the next item, chosen at once
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("I"));
        f->items.post();
        // Posted, the value 'I' is what is stored, not the caption.
        QCOMPARE(f->db.itemValue(1, QStringLiteral("TP_SIT")).toString(), QStringLiteral("I"));

        f->items.edit();
        item("TP_SIT").setAsString(QStringLiteral("Z"));  // no item of that value
        QCOMPARE(situation->currentIndex(), -1);
        // Cancel brings back 'I', the value posted above, and the box finds its caption again.
        f->items.cancel();
        QCOMPARE(situation->currentText(), QStringLiteral("Inativo"));
    }

    void lookupComboWritesTheKey_data()
    {
        QTest::addColumn<bool>("lookupField");
        QTest::newRow("on the key") << false;
        QTest::newRow("on a lookup field") << true;
    }
    void lookupComboWritesTheKey()
    {
        QFETCH(bool, lookupField);
        auto *group = f->add<ui::DbLookupCombo>();
        if (lookupField) {
            // The lookup field is added while items is closed, then items is reopened to have it;
            // it matches items.ID_GRUPO to groups.ID_GRUPO and shows TX_GRUPO, 20 characters wide.
            f->items.close();
            f->items.addLookupField(QStringLiteral("TX_GRUPO"), ds::FieldType::String, 20, &f->groups,
                                    QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
            f->items.open();
            group->setDataSource(&f->itemsSource);
            group->setDataField(QStringLiteral("TX_GRUPO"));
        } else {
            group->setLookup(&f->groups, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
            group->setDataSource(&f->itemsSource);
            group->setDataField(QStringLiteral("ID_GRUPO"));
        }
        QVERIFY(f->show());
        // Three groups are listed, and the first row's group shows as "Ferragens".
        QCOMPARE(group->count(), 3);
        QCOMPARE(group->currentText(), QStringLiteral("Ferragens"));
        f->items.last();  // no group
        QCOMPARE(group->currentIndex(), -1);
        f->items.first();

        focusOn(group);
        QTest::keyClick(group, Qt::Key_Down);
        // Down picks the next group, and its key, 20, is what the row gets.
        QCOMPARE(item("ID_GRUPO").asInteger(), 20);
        QCOMPARE(f->groups["TX_GRUPO"].asString(), QStringLiteral("Tintas"));  // the list moved
        if (lookupField)
            QCOMPARE(item("TX_GRUPO").asString(), QStringLiteral("Tintas"));
        f->items.post();
        // The key 20 is what reaches the table.
        QCOMPARE(f->db.itemValue(1, QStringLiteral("ID_GRUPO")).toInt(), 20);
    }

    // A list-only box over a long list (every product, say) shows the key of a row not read
    // yet by its text, asked of the list, and reads no more of the list for it: not when the
    // row is shown, not when the window is refreshed.
    void lookupComboOverALongListReadsNoMoreOfIt()
    {
        // Reads the text the closed box paints, from the style option it draws with.
        struct Shown : ui::DbLookupCombo {
            using DbLookupCombo::DbLookupCombo;
            QString text() const
            {
                QStyleOptionComboBox option;
                initStyleOption(&option);
                return option.currentText;
            }
        };
        // Groups 100 to 2999 make the list long enough that opening it fetches only part of it,
        // and item 2 is put in group 2990, near its end.
        f->db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 3000) DO BEGIN "
                                  "INSERT INTO GRUPOS VALUES (:I, 'G' || :I); I = I + 1; END END"));
        f->db.exec(QStringLiteral("UPDATE ITENS SET ID_GRUPO = 2990 WHERE ID = 2"));
        f->groups.close();
        f->groups.open();
        f->items.close();
        f->items.open();
        // The list is not all read, and the test checks again later that it still is not.
        QVERIFY(!f->groups.allFetched());
        auto *group = f->add<Shown>();
        group->setLookup(&f->groups, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
        group->setDataSource(&f->itemsSource);
        group->setDataField(QStringLiteral("ID_GRUPO"));
        QVERIFY(f->show());
        QCOMPARE(group->text(), QStringLiteral("Ferragens"));
        f->items.next();
        QCOMPARE(item("ID_GRUPO").asInteger(), 2990);
        // Group 2990's caption is shown though the list has not read all its rows.
        QCOMPARE(group->text(), QStringLiteral("G2990"));
        // The box must show the same text after the commit and refresh, still without reading the
        // rest of the list.
        ds::commitAndRefresh(&f->db.connection);
        QCOMPARE(group->text(), QStringLiteral("G2990"));
        QVERIFY(!f->groups.allFetched());
        f->items.first();
        QCOMPARE(group->text(), QStringLiteral("Ferragens"));
        QCOMPARE(f->groups["ID_GRUPO"].asInteger(), 10);  // the list itself did not move
    }

    void lookupComboTakesTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");  // of the not-in-list handler
        QTest::addColumn<QVariant>("group");
        QTest::addColumn<bool>("focusBack");
        // Case does not matter: "tintas" picks group 20, and the handler is not asked.
        QTest::newRow("a row, any case") << "tintas" << "" << QVariant(20) << false;
        QTest::newRow("nothing: cleared") << "" << "" << QVariant() << false;
        // Refused: the key stays 10, the first row's group, and the focus goes back to the box
        // with the text kept.
        QTest::newRow("not in list, refused") << "Madeira" << "no" << QVariant(10) << true;
        // Taken: the key is 99, set by the handler itself.
        QTest::newRow("not in list, taken") << "Madeira" << "yes" << QVariant(99) << false;
    }
    void lookupComboTakesTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QVariant, group);
        QFETCH(bool, focusBack);
        auto *combo = f->add<ui::DbLookupCombo>();
        combo->setLookup(&f->groups, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
        // The box is not list-only, so it takes typed text, and a text with no row goes to
        // onNotInList.
        combo->setListOnly(false);
        combo->setDataSource(&f->itemsSource);
        combo->setDataField(QStringLiteral("ID_GRUPO"));
        auto *other = f->add<ui::DbEdit>();
        QStringList asked;
        combo->onNotInList = [&](const QString &text) {
            asked << text;
            // The scripted answer must be the row's; a mismatch stops the whole test program.
            if (ui::dialogs().ask(QStringLiteral("Cadastrar \"%1\"?").arg(text)) != (answer == QLatin1String("yes")))
                qFatal("the answer was not the scripted one");
            if (answer != QLatin1String("yes"))
                return false;
            item("ID_GRUPO").setValue(99);
            return true;
        };
        // Only rows that reach the handler script an answer, and only for those is the typed text
        // expected in asked.
        if (!answer.isEmpty())
            dialogs->answer(answer == QLatin1String("yes") ? ui::Dialogs::Yes : ui::Dialogs::No);
        QVERIFY(f->show());
        focusOn(combo);
        combo->lineEdit()->selectAll();
        // Select all and Delete empty the box before typing.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo->lineEdit(), typed);
        focusOn(other);
        // settle() lets the not-in-list question and any return of the focus finish.
        settle();

        QCOMPARE(asked, answer.isEmpty() ? QStringList() : QStringList{typed});
        QCOMPARE(item("ID_GRUPO").value(), group);
        // Only a refused text keeps the focus in the combo.
        QCOMPARE(QApplication::focusWidget() == combo, focusBack);
        if (focusBack)
            QCOMPARE(combo->currentText(), typed);
    }

    // Boxes squeezed in a narrow row still show the longest value of their field whole: prices
    // and quantities to millions with their decimals, a short text in full, a whole date, each
    // caption of a drop-down.
    void boxesShowTheirLongestValues()
    {
        auto *linha = new QHBoxLayout;
        f->layout->addLayout(linha);
        for (const char *campo : {"VL_PRECO", "NR_QTD", "TX_NOME", "ID"}) {
            // Boxes are built by hand here, not with add(), so that they go into the narrow row.
            auto *box = new ui::DbEdit(&f->window);
            box->setObjectName(QLatin1String(campo));
            box->setDataSource(&f->itemsSource);
            box->setDataField(QLatin1String(campo));
            linha->addWidget(box);
        }
        auto *data = new ui::DbDateEdit(&f->window);
        data->setObjectName(QStringLiteral("DT_DATA"));
        linha->addWidget(data);
        // Drop-downs: one over the rows of a list, showing a price; one that also takes a
        // typed quantity; one whose captions are long.
        auto *precos = new ui::DbLookupCombo(&f->window);
        precos->setObjectName(QStringLiteral("precos"));
        // precos lists the rows of items by ID and shows their prices, with no field of its own.
        precos->setLookup(&f->items, QStringLiteral("ID"), QStringLiteral("VL_PRECO"));
        linha->addWidget(precos);
        auto *quantidade = new ui::DbComboBox(&f->window);
        quantidade->setObjectName(QStringLiteral("quantidade"));
        quantidade->setEditable(true);
        quantidade->setMappedItems({QStringLiteral("1"), QStringLiteral("2")});
        quantidade->setDataSource(&f->itemsSource);
        quantidade->setDataField(QStringLiteral("NR_QTD"));
        linha->addWidget(quantidade);
        auto *situacao = new ui::DbComboBox(&f->window);
        situacao->setObjectName(QStringLiteral("situacao"));
        // The longest caption must show whole, though its value is one letter.
        situacao->setMappedItems({QStringLiteral("Ativo\tA"), QStringLiteral("Substituição Tributária\tS")});
        situacao->setDataSource(&f->itemsSource);
        situacao->setDataField(QStringLiteral("TP_SIT"));
        linha->addWidget(situacao);
        // A 60 by 40 window leaves the row of boxes as little width as the layout allows.
        f->window.resize(60, 40);
        QVERIFY(f->show());
        settle();
        testsupport::caixasVisiveisMostramValores(&f->window, &f->window);
    }

    void dateEditMayBeEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");
        // Eight digits are read as day, month and year: two, two and four digits.
        QTest::newRow("a date") << "07042026" << QVariant(core::calendarDateTime(QDate(2026, 4, 7))) << "";
        QTest::newRow("one-digit day and month") << "1/4/2026" << QVariant(core::calendarDateTime(QDate(2026, 4, 1))) << "";
        QTest::newRow("emptied") << "" << QVariant() << "";
        // There is no 31 February: the field keeps the first row's date, 05/03/2026, and the
        // message quotes the digits as a date.
        QTest::newRow("no such day") << "31022026" << QVariant(core::calendarDateTime(QDate(2026, 3, 5)))
                                     << "'31/02/2026' não é uma data válida";
        // A row for each day whose midnight the local time zone skips; each must be kept as that
        // day.
        for (const QDate &day : testsupport::skippedMidnights())
            QTest::newRow(qPrintable(day.toString(Qt::ISODate) + QStringLiteral(" (midnight skipped)")))
                << day.toString(QStringLiteral("ddMMyyyy")) << QVariant(core::calendarDateTime(day)) << "";
    }
    void dateEditMayBeEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        auto *date = f->add<ui::DbDateEdit>(QStringLiteral("DT_DATA"));
        auto *other = f->add<ui::DbEdit>();
        QVERIFY(f->show());
        // The current row's date, shown with slashes.
        QCOMPARE(date->date(), QDate(2026, 3, 5));
        QCOMPARE(date->displayText(), QStringLiteral("05/03/2026"));
        focusOn(date);
        // The box is emptied and its cursor put at the start, so the digits are typed from the day
        // on.
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        date->home(false);
        QTest::keyClicks(date, typed);
        focusOn(other);
        settle();

        // Compared as the day and time held, whatever time zone the value came in.
        const QVariant held = item("DT_DATA").value();
        // An emptied box leaves the field null; otherwise it holds the typed day.
        QCOMPARE(held.isValid(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(core::calendarDateTime(held.toDateTime()), stored.toDateTime());
        QCOMPARE(dialogs->texts(), error.isEmpty() ? QStringList() : QStringList{error});
        // A refused date keeps the focus in the date box; otherwise the focus has left it.
        QCOMPARE(QApplication::focusWidget() == date, !error.isEmpty());
        if (error.isEmpty()) {
            f->items.post();
            const QVariant written = f->db.itemValue(1, QStringLiteral("DT_DATA"));
            // The stored value is null exactly when the box was emptied.
            QCOMPARE(written.isNull(), !stored.isValid());
            if (stored.isValid())
                QCOMPARE(written.toDateTime().date(), stored.toDateTime().date());
            // Shown again as typed once read back.
            f->items.refresh();
            settle();
            // For the emptied row stored.toDate() is an invalid QDate, so the box must show no
            // date.
            QCOMPARE(date->date(), stored.toDate());
        }
    }

    // A date stored on a day whose midnight the zone skipped shows as that day.
    void dateEditShowsSkippedMidnight_data()
    {
        QTest::addColumn<QDate>("day");
        for (const QDate &day : testsupport::skippedMidnights())
            QTest::newRow(qPrintable(day.toString(Qt::ISODate))) << day;
    }
    void dateEditShowsSkippedMidnight()
    {
        QFETCH(QDate, day);
        // Written to the table with a bound QDate, so the date reaches the box only through the
        // database.
        f->db.exec(QStringLiteral("UPDATE ITENS SET DT_DATA = :DATA WHERE ID = 1"), {{QStringLiteral("DATA"), day}});
        f->items.refresh();
        auto *date = f->add<ui::DbDateEdit>(QStringLiteral("DT_DATA"));
        QVERIFY(f->show());
        QCOMPARE(date->displayText(), day.toString(QStringLiteral("dd/MM/yyyy")));
        // The box and the field show the same day as the one stored.
        QCOMPARE(date->date(), day);
        QCOMPARE(item("DT_DATA").displayText(), day.toString(QStringLiteral("dd/MM/yyyy")));
    }

    void currencyEditShowsAndReadsAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // Money::fromScaled takes the amount times 10000: 1.234,56 is 12345600, and 7,5 is 75000,
        // shown as 7,50.
        QTest::newRow("thousands and cents") << "1.234,56" << QVariant::fromValue(core::Money::fromScaled(12345600))
                                             << "1.234,56";
        QTest::newRow("plain") << "7,5" << QVariant::fromValue(core::Money::fromScaled(75000)) << "7,50";
        // An emptied box writes null and shows nothing.
        QTest::newRow("empty") << "" << QVariant() << "";
    }
    void currencyEditShowsAndReadsAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // The last row's price shows as 7,00; prior() then moves to the row priced 1.234,50.
        f->items.last();
        auto *other = f->add<ui::DbEdit>();  // the focus starts here
        auto *price = f->add<ui::DbCurrencyEdit>(QStringLiteral("VL_PRECO"));
        QVERIFY(f->show());
        QCOMPARE(price->text(), QStringLiteral("7,00"));
        f->items.prior();
        QCOMPARE(price->text(), QStringLiteral("1.234,50"));
        focusOn(price);
        QCOMPARE(price->text(), QStringLiteral("1234,50"));  // edited without the thousands dots
        price->selectAll();
        QTest::keyClick(price, Qt::Key_Delete);
        QTest::keyClicks(price, typed);
        focusOn(other);
        // The field holds the parsed amount, and the box shows it formatted again once left.
        QCOMPARE(item("VL_PRECO").value(), stored);
        QCOMPARE(price->text(), shown);
    }

    void currencyEditRefusesNonsense()
    {
        auto *price = f->add<ui::DbCurrencyEdit>(QStringLiteral("VL_PRECO"));
        auto *other = f->add<ui::DbEdit>();
        QVERIFY(f->show());
        focusOn(price);
        price->selectAll();
        // Typed over the whole selection, so only "12abc" is in the box when it is left.
        QTest::keyClicks(price, QStringLiteral("12abc"));
        focusOn(other);
        settle();
        // The text that is no amount is quoted in the message, and the focus stays in the box.
        QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("'12abc' não é um valor válido")});
        QCOMPARE(QApplication::focusWidget(), price);
        // The field keeps the first row's price: 25000 over 10000, or 2,50.
        QCOMPARE(item("VL_PRECO").asMoney(), core::Money::fromScaled(25000));
    }

    void memoKeepsLineBreaks()
    {
        f->db.exec(QStringLiteral("CREATE TABLE NOTAS (ID INTEGER NOT NULL PRIMARY KEY, TL_NOTA BLOB SUB_TYPE 1)"));
        f->db.exec(QStringLiteral("INSERT INTO NOTAS VALUES (1, 'um' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'dois')"));
        ds::Query notes(&f->db.connection);
        notes.setSql(QStringLiteral("SELECT * FROM NOTAS"));
        notes.open();
        ds::DataSource source(&notes);
        // A memo bound to a query and source of its own, over a table made for this test.
        auto *memo = f->add<ui::DbMemo>();
        memo->setDataSource(&source);
        memo->setDataField(QStringLiteral("TL_NOTA"));
        auto *other = f->add<ui::DbEdit>();
        QVERIFY(f->show());
        // The stored CR LF shows as one line break.
        QCOMPARE(memo->toPlainText(), QStringLiteral("um\ndois"));
        focusOn(memo);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("tres"));
        focusOn(other);
        // notes, not items, is posted, since the memo's row is in edit there.
        notes.post();
        // The new line typed with Return is also written as CR LF, like the one already there.
        QCOMPARE(f->db.scalar(QStringLiteral("SELECT TL_NOTA FROM NOTAS")).toString(),
                 QStringLiteral("um\r\ndois\r\ntres"));
    }

    void imageFindsItsFile()
    {
        QTemporaryDir folder;
        // A 40 by 20 red image, only so that there is a real file.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder.filePath(QStringLiteral("Foto.PNG"))));
        f->items.edit();
        item("TX_NOME").setAsString(QStringLiteral("foto.png"));  // recorded in another case
        auto *image = f->add<ui::DbImage>(QStringLiteral("TX_NOME"));
        // The file is looked for in this folder, by the name the field holds.
        image->setFolder(folder.path());
        // The file is found though the case of its name differs.
        QCOMPARE(image->imagePath(), folder.filePath(QStringLiteral("Foto.PNG")));
        item("TX_NOME").setAsString(QStringLiteral("outra.png"));
        // Named after a file that does not exist, the path is empty.
        QVERIFY(image->imagePath().isEmpty());
    }

    void incrementalSearchMovesTheDataset()
    {
        auto *search = f->add<ui::IncrementalSearch>();
        search->setDataSource(&f->itemsSource);
        search->setSearchField(QStringLiteral("TX_NOME"));
        QVERIFY(f->show());
        focusOn(search);
        // "b" moves to ID 2 and completes the box to "bruno", selecting the letters not typed.
        QTest::keyClicks(search, QStringLiteral("b"));
        QCOMPARE(item("ID").asInteger(), 2);
        QCOMPARE(search->text(), QStringLiteral("bruno"));
        QCOMPARE(search->selectedText(), QStringLiteral("runo"));
        QTest::keyClicks(search, QStringLiteral("c"));  // replaces the selection: "bc" begins nothing
        QCOMPARE(search->text(), QStringLiteral("bc"));
        // With no match, the dataset stays on the row it was on.
        QCOMPARE(item("ID").asInteger(), 2);
        search->clear();
        // Matching ignores case: "CA" finds "Carla".
        QTest::keyClicks(search, QStringLiteral("CA"));
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Carla"));
    }

    void checkListHoldsARowPerRecord()
    {
        auto *list = f->add<ui::CheckList>();
        // groups is left on its last row, so the test can see that fill() does not move it.
        f->groups.last();
        list->fill(f->groups, QStringLiteral("TX_GRUPO"));
        // One entry for each row of groups: three.
        QCOMPARE(list->count(), 3);
        // Entries follow the order of the rows: the second is "Tintas".
        QCOMPARE(list->item(1)->text(), QStringLiteral("Tintas"));
        QCOMPARE(f->groups.recNo(), 3);  // not moved
        list->setChecked(0, true);
        list->setChecked(2, true);
        // Only the rows checked are listed; row 1 is not.
        QCOMPARE(list->checkedIndexes(), (QList<int>{0, 2}));
    }
};

PLIMO_TEST_MAIN(TestControls)
#include "tst_controls.moc"
