// What a box refuses because its column cannot hold it: numbers beyond the column's range and
// text the database's character set has no place for, named by the box's caption.
#include "UiFixture.h"

#include "core/Cp1252.h"
#include "dataset/Field.h"
#include "support/TestMain.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/Screen.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using testsupport::ScriptedDialogs;
using uitest::focusOn;
using uitest::settle;

namespace {

// Dialect 1: a NUMERIC of up to 4 digits is kept in 16 bits, up to 9 in 32, more as a double.
const QString kTabela = QStringLiteral(
    "CREATE TABLE LIMITES (ID INTEGER NOT NULL PRIMARY KEY, PR_VALOR NUMERIC(9,2), NR_QTD INTEGER, "
    "NR_CURTO SMALLINT, PR_CURTO NUMERIC(4,1), NR_MILESIMOS NUMERIC(9,3), NR_LONGO NUMERIC(15,4), "
    "TX_CODIGO VARCHAR(20), TL_NOTA BLOB SUB_TYPE 1, TL_BINARIO BLOB SUB_TYPE 0)");

} // namespace

class TestColumnLimits : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> db;
    std::unique_ptr<ds::Query> limites;
    std::unique_ptr<ds::DataSource> source;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedDialogs> dialogs;

private slots:
    void init()
    {
        dialogs = std::make_unique<ScriptedDialogs>();
        db = std::make_unique<dstest::Database>();
        db->exec(kTabela);
        db->exec(QStringLiteral("INSERT INTO LIMITES (ID, TX_CODIGO) VALUES (1, 'P1')"));
        limites = db->query(QStringLiteral("SELECT * FROM LIMITES"));
        limites->open();
        // Remarks kept in a binary blob, declared so, as some of the program's datasets do.
        QCOMPARE(limites->fieldByName(QStringLiteral("TL_BINARIO"))->dataType(), ds::FieldType::Blob);
        source = std::make_unique<ds::DataSource>(limites.get());
        window = std::make_unique<QWidget>();
        using namespace ui::screen;
        build(window.get(), source.get(), {
            edit("edtOutro", QStringLiteral("Outro"), QString()),
            edit("edtValor", QStringLiteral("Comissão"), "PR_VALOR"),
            edit("edtQtd", QStringLiteral("Etiquetas"), "NR_QTD"),
            edit("edtCurto", QStringLiteral("Garantia"), "NR_CURTO"),
            edit("edtPrCurto", QStringLiteral("Desconto"), "PR_CURTO"),
            edit("edtMilesimos", QStringLiteral("Peso"), "NR_MILESIMOS"),
            edit("edtLongo", QStringLiteral("Fator"), "NR_LONGO"),
            edit("edtCodigo", QStringLiteral("Código"), "TX_CODIGO"),
            memo("edtNota", QStringLiteral("Observações"), "TL_NOTA"),
            memo("edtBinario", QStringLiteral("Observações Internas"), "TL_BINARIO"),
        });
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        window.reset();
        source.reset();
        limites.reset();
        db.reset();
        dialogs.reset();
    }

    // Typed into a box and confirmed: what fits is written as typed; what does not is refused
    // naming the box, the row stays in edit with nothing written.
    void boxRefusesWhatItsColumnCannotHold_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");  // null: refused
        QTest::addColumn<QString>("message");
        // Kept in 32 bits: one cent more below zero than above.
        const QString comissao = QStringLiteral("\"Comissão\" aceita valores de -21.474.836,48 a 21.474.836,47.");
        QTest::newRow("NUMERIC(9,2) top") << "edtValor" << "PR_VALOR" << "21474836,47" << QVariant(21474836.47) << "";
        QTest::newRow("NUMERIC(9,2) bottom") << "edtValor" << "PR_VALOR" << "-21474836,47" << QVariant(-21474836.47) << "";
        QTest::newRow("NUMERIC(9,2) over") << "edtValor" << "PR_VALOR" << "21474836,48" << QVariant() << comissao;
        QTest::newRow("NUMERIC(9,2) lowest") << "edtValor" << "PR_VALOR" << "-21474836,48" << QVariant(-21474836.48) << "";
        QTest::newRow("NUMERIC(9,2) under") << "edtValor" << "PR_VALOR" << "-21474836,49" << QVariant() << comissao;
        QTest::newRow("NUMERIC(9,2) rounded over") << "edtValor" << "PR_VALOR" << "21474836,475" << QVariant() << comissao;
        QTest::newRow("NUMERIC(9,2) far over") << "edtValor" << "PR_VALOR" << "99999999999" << QVariant() << comissao;
        QTest::newRow("INTEGER top") << "edtQtd" << "NR_QTD" << "2147483647" << QVariant(2147483647) << "";
        QTest::newRow("INTEGER over") << "edtQtd" << "NR_QTD" << "2147483648" << QVariant()
                                      << "O valor 2147483648 está fora do intervalo do campo 'Etiquetas'.";
        QTest::newRow("SMALLINT top") << "edtCurto" << "NR_CURTO" << "32767" << QVariant(32767) << "";
        QTest::newRow("SMALLINT over") << "edtCurto" << "NR_CURTO" << "32768" << QVariant()
                                       << "\"Garantia\" aceita valores de -32.768 a 32.767.";
        QTest::newRow("NUMERIC(4,1) bottom") << "edtPrCurto" << "PR_CURTO" << "-3276,8" << QVariant(-3276.8) << "";
        QTest::newRow("NUMERIC(4,1) over") << "edtPrCurto" << "PR_CURTO" << "3276,8" << QVariant()
                                           << "\"Desconto\" aceita valores de -3.276,8 a 3.276,7.";
        QTest::newRow("NUMERIC(9,3) top") << "edtMilesimos" << "NR_MILESIMOS" << "2147483,647" << QVariant(2147483.647) << "";
        QTest::newRow("NUMERIC(9,3) over") << "edtMilesimos" << "NR_MILESIMOS" << "2147483,648" << QVariant()
                                           << "\"Peso\" aceita valores de -2.147.483,648 a 2.147.483,647.";
        // Kept as a double in dialect 1: far beyond 32 bits and still the column's.
        QTest::newRow("NUMERIC(15,4) as double") << "edtLongo" << "NR_LONGO" << "12345678901,5" << QVariant(12345678901.5) << "";
        QTest::newRow("text of the code page") << "edtCodigo" << "TX_CODIGO" << "Ação € “x”" << QVariant("Ação € “x”") << "";
        QTest::newRow("CJK") << "edtCodigo" << "TX_CODIGO" << "P中" << QVariant()
                             << "\"Código\" tem caracteres que o banco de dados não aceita: 中. Apague esses caracteres e tente de novo.";
        QTest::newRow("emoji") << "edtCodigo" << "TX_CODIGO" << "P😀1😀" << QVariant()
                               << "\"Código\" tem caracteres que o banco de dados não aceita: 😀. Apague esses caracteres e tente de novo.";
        QTest::newRow("right-to-left mark") << "edtCodigo" << "TX_CODIGO" << QStringLiteral("P\u200F1") << QVariant()
                                            << QStringLiteral("\"Código\" tem caracteres que o banco de dados não aceita: \u200F. Apague esses caracteres e tente de novo.");
        QTest::newRow("memo") << "edtNota" << "TL_NOTA" << "nota 中文" << QVariant()
                              << "\"Observações\" tem caracteres que o banco de dados não aceita: 中, 文. Apague esses caracteres e tente de novo.";
    }

    void boxRefusesWhatItsColumnCannotHold()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        auto *caixa = window->findChild<QWidget *>(box);
        QVERIFY(caixa);
        const QVariant before = db->scalar(QStringLiteral("SELECT %1 FROM LIMITES").arg(column));
        focusOn(caixa);
        if (auto *linha = qobject_cast<QLineEdit *>(caixa))
            linha->selectAll();
        // As a keyboard of any language types it (QTest types only Latin-1 keys).
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(caixa, &tecla);
        QCOMPARE(limites->state(), ds::DataSetState::Edit);
        // Confirmar: the box hands its text to its field, then the row is written.
        const bool posted = ui::guarded([&] { limites->post(); });
        settle();
        QCOMPARE(posted, !stored.isNull());
        QCOMPARE(dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const QVariant now = db->scalar(QStringLiteral("SELECT %1 FROM LIMITES").arg(column));
        if (stored.isNull()) {
            QCOMPARE(limites->state(), ds::DataSetState::Edit);
            QCOMPARE(now, before);
            // The box keeps what was typed, for the user to correct.
            auto *linha = qobject_cast<QLineEdit *>(caixa);
            QCOMPARE(linha ? linha->text() : qobject_cast<QPlainTextEdit *>(caixa)->toPlainText(), typed);
        } else if (stored.typeId() == QMetaType::Double) {
            QCOMPARE(now.toDouble(), stored.toDouble());
        } else {
            QCOMPARE(now.toString(), stored.toString());
        }
    }

    // The C1 controls U+0080..U+009F are no characters of the code page (its bytes 0x80..0x9F
    // stand for €, ‚, ƒ ...): pasted into a box, or given to a grid's cell, one is refused as 中
    // is, and nothing is written.
    void c1ControlsAreRefused_data()
    {
        QTest::addColumn<int>("code");
        for (const int code : {0x80, 0x81, 0x85, 0x8D, 0x9F})
            QTest::addRow("U+%04X", code) << code;
    }

    void c1ControlsAreRefused()
    {
        QFETCH(int, code);
        const QString c{QChar(char16_t(code))};
        const QString message = QStringLiteral("\"Código\" tem caracteres que o banco de dados não aceita: %1. Apague esses caracteres e tente de novo.").arg(c);
        auto *caixa = qobject_cast<QLineEdit *>(window->findChild<QWidget *>(QStringLiteral("edtCodigo")));
        QVERIFY(caixa);
        focusOn(caixa);
        caixa->selectAll();
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
        QApplication::sendEvent(caixa, &tecla);
        // As pasted: no keyboard types a control character.
        caixa->insert(c);
        QCOMPARE(limites->state(), ds::DataSetState::Edit);
        QVERIFY(!ui::guarded([&] { limites->post(); }));
        settle();
        QCOMPARE(dialogs->texts(), QStringList{message});
        QCOMPARE(db->scalar(QStringLiteral("SELECT TX_CODIGO FROM LIMITES")).toString(), QStringLiteral("P1"));
        limites->cancel();

        auto *grade = new ui::DbGrid(window.get());
        grade->setDataSource(source.get());
        grade->setColumns({ui::GridColumn{QStringLiteral("TX_CODIGO"), QStringLiteral("Código"), 10}});
        grade->show();  // added to the window shown: a grid nobody sees has no rows
        QAbstractItemModel *model = grade->model();
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("P") + c, Qt::EditRole));
        QCOMPARE(dialogs->texts(), (QStringList{message, message}));
        if (limites->editing())
            limites->post();
        QCOMPARE(db->scalar(QStringLiteral("SELECT TX_CODIGO FROM LIMITES")).toString(), QStringLiteral("P1"));
    }

    // Text the code page has no place for, put into each kind of box (pasted: a keyboard may
    // type no control character), is refused naming the box, whatever the column keeps it in;
    // nothing is written and the box keeps it. Accented letters of the code page go through.
    void textoForaDaPagina_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");  // the characters named, empty when accepted
        const struct {
            const char *box, *column, *caption;
        } caixas[] = {{"edtCodigo", "TX_CODIGO", "Código"},
                      {"edtNota", "TL_NOTA", "Observações"},
                      {"edtBinario", "TL_BINARIO", "Observações Internas"}};
        const struct {
            const char *name;
            QString text, refused;
        } textos[] = {
            {"CJK and emoji", QStringLiteral("Obs 中文 📦"), QStringLiteral("中, 文, 📦")},
            {"U+0080", QStringLiteral("A\u0080B"), QStringLiteral("\u0080")},
            {"U+0081", QStringLiteral("A\u0081B"), QStringLiteral("\u0081")},
            {"U+009F", QStringLiteral("A\u009FB"), QStringLiteral("\u009F")},
            {"accents", QStringLiteral("Ação é ü Ñ € “x”"), QString()},
        };
        for (const auto &c : caixas)
            for (const auto &t : textos)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.box), QLatin1String(t.name))))
                    << QString::fromLatin1(c.box) << QString::fromLatin1(c.column) << t.text
                    << (t.refused.isEmpty() ? QString()
                                            : QStringLiteral("\"%1\" tem caracteres que o banco de dados não aceita: %2. Apague esses caracteres e tente de novo.")
                                                  .arg(QString::fromUtf8(c.caption), t.refused));
    }

    void textoForaDaPagina()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, refused);
        auto *caixa = window->findChild<QWidget *>(box);
        QVERIFY(caixa);
        const QVariant before = db->scalar(QStringLiteral("SELECT %1 FROM LIMITES").arg(column));
        focusOn(caixa);
        if (auto *linha = qobject_cast<QLineEdit *>(caixa)) {
            linha->selectAll();
            linha->insert(text);
        } else {
            qobject_cast<QPlainTextEdit *>(caixa)->insertPlainText(text);
        }
        QCOMPARE(limites->state(), ds::DataSetState::Edit);
        const bool posted = ui::guarded([&] { limites->post(); });
        settle();
        QCOMPARE(posted, refused.isEmpty());
        QCOMPARE(dialogs->texts(), refused.isEmpty() ? QStringList() : QStringList{refused});
        const QVariant now = db->scalar(QStringLiteral("SELECT %1 FROM LIMITES").arg(column));
        if (!refused.isEmpty()) {
            QCOMPARE(now, before);
            return;
        }
        const QString stored = now.typeId() == QMetaType::QByteArray ? cp1252::decode(now.toByteArray()) : now.toString();
        QCOMPARE(stored, text);
    }

    // A grid's cell is refused as a box is, named by its column's title.
    void gridCellRefusesWhatItsColumnCannotHold()
    {
        auto *grade = new ui::DbGrid(window.get());
        grade->setDataSource(source.get());
        grade->setColumns({ui::GridColumn{QStringLiteral("PR_VALOR"), QStringLiteral("Margem"), 10},
                           ui::GridColumn{QStringLiteral("TX_CODIGO"), QStringLiteral("Código"), 10}});
        grade->show();  // added to the window shown: a grid nobody sees has no rows
        QAbstractItemModel *model = grade->model();
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("21474836,48"), Qt::EditRole));
        QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("P中"), Qt::EditRole));
        QCOMPARE(dialogs->texts(), (QStringList{QStringLiteral("\"Margem\" aceita valores de -21.474.836,48 a 21.474.836,47."),
                                                QStringLiteral("\"Código\" tem caracteres que o banco de dados não aceita: 中. Apague esses caracteres e tente de novo.")}));
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("21474836,47"), Qt::EditRole));
        limites->post();
        QCOMPARE(db->scalar(QStringLiteral("SELECT PR_VALOR FROM LIMITES")).toDouble(), 21474836.47);
        QCOMPARE(db->scalar(QStringLiteral("SELECT TX_CODIGO FROM LIMITES")).toString(), QStringLiteral("P1"));
    }
};

PLIMO_TEST_MAIN(TestColumnLimits)
#include "tst_columnlimits.moc"
