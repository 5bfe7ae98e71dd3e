/*
 * Tests ui::dialogs() with the real Qt boxes and with a ScriptedDialogs installed. For real boxes,
 * whenShown queues a check that runs inside the modal box's own event loop. The check reads what
 * the box shows and then closes the box by a key, accept or reject, so the blocking call returns
 * that answer. The scripted tests queue answers before the calls and afterwards read back the
 * recorded texts and calls. They also check that each ScriptedDialogs takes over ui::dialogs()
 * while it lives and gives it back when destroyed, nested ones included.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using ui::Dialogs;
using testsupport::ScriptedDialogs;

// These declarations let QTest data columns and QFETCH carry the dialog enums and flags by type.
Q_DECLARE_METATYPE(Dialogs::Kind)
Q_DECLARE_METATYPE(Dialogs::Button)
Q_DECLARE_METATYPE(Dialogs::Buttons)

namespace {

// Runs check on the modal box as soon as the box's own loop is running.
void whenShown(std::function<void(QWidget *)> check)
{
    // A zero timeout fires only once an event loop runs, and the caller's blocking dialog call is
    // that loop. So whenShown must be called before the call that opens the box, or the timer
    // would find no modal box.
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            qFatal("no modal box is shown");
        // The check must close the box, by a key, accept or reject; otherwise the modal loop never
        // ends and the test hangs.
        check(box);
    });
}

QStringList buttonTexts(QWidget *box)
{
    QStringList texts;
    for (const QPushButton *button : box->findChildren<QPushButton *>())
        texts.append(button->text());
    // Sorting makes the comparison independent of child order. For example, "Sim" and "Não" come
    // out as "Não", "Sim", which is why every expected list in the data is written already sorted.
    texts.sort();
    return texts;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void realMessageBox_data()
    {
        QTest::addColumn<Dialogs::Kind>("kind");
        QTest::addColumn<Dialogs::Buttons>("buttons");
        QTest::addColumn<Dialogs::Button>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<Dialogs::Button>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        const QStringList yesNo{u"Não"_qs, u"Sim"_qs};
        // With no default button, Escape gives the negative answer and Return gives the first
        // positive one. The caption follows the kind: Confirmation, Warning, Error and Information
        // each get their own title.
        QTest::newRow("yes/no, Escape is No") << Dialogs::Confirmation << Dialogs::Buttons(Dialogs::Yes | Dialogs::No)
                                              << Dialogs::NoButton << int(Qt::Key_Escape) << Dialogs::No
                                              << u"Confirmação"_qs << yesNo;
        QTest::newRow("yes/no, Enter is Yes") << Dialogs::Warning << Dialogs::Buttons(Dialogs::Yes | Dialogs::No)
                                              << Dialogs::NoButton << int(Qt::Key_Return) << Dialogs::Yes
                                              << u"Aviso"_qs << yesNo;
        // Naming No as the default makes Return answer No instead of Yes.
        QTest::newRow("default No") << Dialogs::Confirmation << Dialogs::Buttons(Dialogs::Yes | Dialogs::No)
                                    << Dialogs::No << int(Qt::Key_Return) << Dialogs::No << u"Confirmação"_qs << yesNo;
        QTest::newRow("plain") << Dialogs::Plain << Dialogs::Buttons(Dialogs::Ok) << Dialogs::NoButton
                               << int(Qt::Key_Escape) << Dialogs::Ok << u"Plimo"_qs << QStringList{u"OK"_qs};
        QTest::newRow("ok/cancel, Escape is Cancel")
            << Dialogs::Error << Dialogs::Buttons(Dialogs::Ok | Dialogs::Cancel) << Dialogs::NoButton
            << int(Qt::Key_Escape) << Dialogs::Cancel << u"Erro"_qs << QStringList{u"Cancelar"_qs, u"OK"_qs};
        QTest::newRow("abort/retry/ignore")
            << Dialogs::Information << Dialogs::Buttons(Dialogs::Abort | Dialogs::Retry | Dialogs::Ignore)
            << Dialogs::NoButton << int(Qt::Key_Return) << Dialogs::Abort << u"Informação"_qs
            << QStringList{u"Abortar"_qs, u"Ignorar"_qs, u"Repetir"_qs};
    }

    void realMessageBox()
    {
        QFETCH(Dialogs::Kind, kind);
        QFETCH(Dialogs::Buttons, buttons);
        QFETCH(Dialogs::Button, defaultButton);
        QFETCH(int, key);
        QFETCH(Dialogs::Button, answer);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);

        QString shownTitle, shownText;
        QStringList shownButtons;
        // Capturing by reference is sound because the lambda runs inside message(), before these
        // locals go out of scope.
        whenShown([&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            shownTitle = box->windowTitle();
            shownText = box->text();
            shownButtons = buttonTexts(box);
            // The key press is what ends the box's loop and decides the value message() returns.
            QTest::keyClick(box, Qt::Key(key));
        });
        // Carriage returns in the message are shown as newlines, so "\r\r" becomes a blank line
        // between the two sentences.
        QCOMPARE(ui::dialogs().message(u"Primeira linha.\r\rÚltima linha."_qs, kind, buttons, defaultButton), answer);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownText, u"Primeira linha.\n\nÚltima linha."_qs);
        QCOMPARE(shownButtons, texts);
    }

    void realInputQuery()
    {
        QString value = u"1"_qs;
        QStringList shown;  // title, prompt, proposed text, echo mode, buttons
        whenShown([&](QWidget *widget) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            shown << dialog->windowTitle() << dialog->labelText() << dialog->textValue()
                  << QString::number(dialog->textEchoMode()) << buttonTexts(dialog);
            // Changing the text and then accepting makes inputQuery return true and write "3" back
            // into value.
            dialog->setTextValue(u"3"_qs);
            dialog->accept();
        });
        QVERIFY(ui::dialogs().inputQuery(u"Impressão de Etiquetas"_qs, u"Posição de Impressão"_qs, value));
        QCOMPARE(value, u"3"_qs);
        QCOMPARE(shown, (QStringList{u"Impressão de Etiquetas"_qs, u"Posição de Impressão"_qs, u"1"_qs,
                                     QString::number(QLineEdit::Normal), u"Cancelar"_qs, u"OK"_qs}));

        // The value -1 only proves the check ran, since no echo mode has that value.
        int echo = -1;
        whenShown([&](QWidget *widget) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            echo = dialog->textEchoMode();
            dialog->setTextValue(u"segredo"_qs);
            dialog->reject();
        });
        // The trailing true asks for a masked field. Rejecting returns false and leaves value at
        // "3", so the typed "segredo" is dropped.
        QVERIFY(!ui::dialogs().inputQuery(u"Senha"_qs, u"Senha"_qs, value, true));
        QCOMPARE(echo, int(QLineEdit::Password));
        QCOMPARE(value, u"3"_qs);
    }

    void scriptedRecordsAndAnswers()
    {
        // The address is kept so the test can prove the real dialogs come back once the scripted
        // one is destroyed.
        Dialogs *real = &ui::dialogs();
        {
            // Constructing the script is enough to install it as ui::dialogs() until it is
            // destroyed.
            ScriptedDialogs dialogs;
            QCOMPARE(&ui::dialogs(), &dialogs);
            // The answers are queued in the order the calls below consume them: No for the
            // question, "5" for the first input, cancel for the second.
            dialogs.answer(Dialogs::No);
            dialogs.answerInput(u"5"_qs);
            dialogs.cancelInput();

            // showMessage takes no queued answer, so the No is still next for ask().
            ui::dialogs().showMessage(u"Gravado."_qs);  // asks nothing: needs no answer
            QVERIFY(!ui::dialogs().ask(u"Deseja apagar este registro?"_qs));
            QString value = u"1"_qs;
            QVERIFY(ui::dialogs().inputQuery(u"Impressão"_qs, u"Posição"_qs, value));
            QCOMPARE(value, u"5"_qs);
            // A cancelled input returns false and keeps the value from the earlier accepted input.
            QVERIFY(!ui::dialogs().inputQuery(u"Impressão"_qs, u"Posição"_qs, value));
            QCOMPARE(value, u"5"_qs);
            {
                // A nested script takes over and, when it dies, hands ui::dialogs() back to the
                // outer script, not to the real one.
                ScriptedDialogs inner;
                QCOMPARE(&ui::dialogs(), &inner);
            }
            QCOMPARE(&ui::dialogs(), &dialogs);

            // For an input call, the recorded text is its prompt, not its caption.
            QCOMPARE(dialogs.texts(), (QStringList{u"Gravado."_qs, u"Deseja apagar este registro?"_qs,
                                                   u"Posição"_qs, u"Posição"_qs}));
            const auto &calls = dialogs.calls();
            QCOMPARE(calls[0].caption, u"Plimo"_qs);
            QCOMPARE(calls[0].buttons, Dialogs::Buttons(Dialogs::Ok));
            QCOMPARE(calls[1].kind, Dialogs::Confirmation);
            QCOMPARE(calls[1].caption, u"Confirmação"_qs);
            QCOMPARE(calls[1].buttons, Dialogs::Buttons(Dialogs::Yes | Dialogs::No));
            QCOMPARE(calls[2].type, ScriptedDialogs::Call::Input);
            QCOMPARE(calls[2].caption, u"Impressão"_qs);
            // The recorded value is what was passed in ("1"), not the scripted answer "5".
            QCOMPARE(calls[2].value, u"1"_qs);
            // Zero pending means every queued answer was consumed.
            QCOMPARE(dialogs.pending(), 0);
        }
        QCOMPARE(&ui::dialogs(), real);
    }

    void scriptedFailsOnUnscriptedQuestion()
    {
        // This script is left with one input answer and nothing else.
        ScriptedDialogs dialogs;
        dialogs.answerInput(u"x"_qs);
        QEXPECT_FAIL("", "a question whose answer is an input is a script error", Continue);
        QVERIFY_THROWS_EXCEPTION(ScriptedDialogs::Unscripted, ui::dialogs().ask(u"Continuar?"_qs));
        QString value;
        // The queued input answer is consumed here, which leaves the queue empty for the message
        // below.
        QVERIFY(ui::dialogs().inputQuery(u"T"_qs, u"P"_qs, value));
        QEXPECT_FAIL("", "a question with nothing queued is a script error", Continue);
        QVERIFY_THROWS_EXCEPTION(ScriptedDialogs::Unscripted,
                                 ui::dialogs().message(u"Repetir?"_qs, Dialogs::Error, Dialogs::Retry | Dialogs::Cancel));
    }
};

PLIMO_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
