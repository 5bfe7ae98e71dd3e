// The .xls files: what our writer saves is read back cell for cell by our reader, a file
// saved by a real spreadsheet program is read right, and failures name the file.
#include "core/Money.h"
#include "xls/Planilha.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(xls::Linhas)

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("PLIMO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

QString bigText(int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(u"açãoÇÉ xyz"[i % 10]);
    return s;
}

// Compares numbers as doubles, whatever numeric variant went in.
void compareRows(const xls::Linhas &actual, const xls::Linhas &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(actual[r].size(), expected[r].size());
        for (int c = 0; c < expected[r].size(); ++c) {
            const QVariant &a = actual[r][c];
            const QVariant &e = expected[r][c];
            const QByteArray where = QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1).toUtf8();
            if (!e.isValid()) {
                QVERIFY2(!a.isValid(), where);
            } else if (e.typeId() == QMetaType::QString) {
                QVERIFY2(a.typeId() == QMetaType::QString, where);
                QCOMPARE(a.toString(), e.toString());
            } else {
                QVERIFY2(a.typeId() == QMetaType::Double, where);
                QCOMPARE(a.toDouble(), e.toDouble());
            }
        }
    }
}

} // namespace

class TestPlanilha : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<xls::Linhas>("rows");
        QTest::newRow("model of an exit") << xls::Linhas{{"ID_PRODUTO", "NR_QUANTIDADE"}, {17.0, "2"}, {23.0, "2"}};
        QTest::newRow("accents, decimals, negatives")
            << xls::Linhas{{"Café moído", "Pão de açúcar", "ÑANDU €"}, {2.5, -1234.5678, 0.1}, {1e15, -0.0001, 0.0}};
        QTest::newRow("empty cells inside rows and an empty row")
            << xls::Linhas{{"a", QVariant(), "c"}, {}, {QVariant(), QVariant(), 3.0}, {"fim"}};
        QTest::newRow("repeated texts share one string") << xls::Linhas{{"x", "x"}, {"x", "y"}, {"y", "x"}};
        QTest::newRow("empty sheet") << xls::Linhas{};
        // Shared strings past one record go on in CONTINUE records, strings split between
        // them. (The reader gives up on a single text longer than about 4000 characters,
        // from any program; the writer's were checked in a spreadsheet program.)
        xls::Linhas many;
        for (int i = 0; i < 900; ++i)
            many << QList<QVariant>{QStringLiteral("Produto nº %1 – descrição %2").arg(i).arg(bigText(i % 97)), double(i) / 4};
        many << QList<QVariant>{bigText(3000), bigText(3500)};
        QTest::newRow("strings over several records") << many;
    }

    void roundTrip()
    {
        QFETCH(xls::Linhas, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath("modelo.xls");
        xls::gravar(file, rows);
        compareRows(xls::ler(file), rows);
    }

    void numbersOfEveryKindAreWrittenAsNumbers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("n.xls");
        xls::gravar(file, {{QVariant(int(7)), QVariant(qlonglong(-8)), QVariant(2.25f),
                            core::moneyToVariant(*core::Money::parse("1.234,56"))}});
        compareRows(xls::ler(file), {{7.0, -8.0, 2.25, 1234.56}});
    }

    void writingReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("m.xls");
        xls::Linhas big;
        for (int i = 0; i < 2000; ++i)
            big << QList<QVariant>{double(i), QStringLiteral("linha %1").arg(i)};
        xls::gravar(file, big);
        xls::gravar(file, {{"só isto"}}, QStringLiteral("Outra"));
        compareRows(xls::ler(file), {{"só isto"}});
    }

    // A workbook saved by a spreadsheet program (its own records, fonts, formats and
    // shared strings in an 8-bit and a 16-bit form).
    void readsAFileOfASpreadsheetProgram()
    {
        const xls::Linhas rows = xls::ler(fixture("modelo-consumo.xls"));
        compareRows(rows, {{"ID_PRODUTO", "NR_QUANTIDADE", "OBSERVAÇÃO"},
                           {17.0, 2.0, "Café moído"},
                           {23.0, 2.5},
                           {1000000.0, QVariant(), "Pão de açúcar, ÑANDU"},
                           {-0.125, "2"}});
    }

    void failuresNameTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "falta.xls" << QByteArray();
        QTest::newRow("text") << "texto.xls" << QByteArray("ID_PRODUTO;NR_QUANTIDADE\n17;2\n");
        QTest::newRow("damaged") << "quebrado.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07');
    }

    void failuresNameTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            xls::ler(file);
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(file), e.what());
        }
    }

    void writingWhereNoFileCanBeMadeFails()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("nao/existe/m.xls");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, xls::gravar(file, {{"a"}}));
        QVERIFY(!QFile::exists(file));
    }

    void rowsBeyondTheFormatAreRefusedAndNothingIsWritten()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("largo.xls");
        QList<QVariant> wide(257, QVariant(1.0));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, xls::gravar(file, {wide}));
        QVERIFY(!QFile::exists(file));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, xls::gravar(file, {{bigText(32768)}}));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestPlanilha)
#include "tst_planilha.moc"
