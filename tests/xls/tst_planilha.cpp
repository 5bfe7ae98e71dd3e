// The .xls files: what our writer saves is read back cell for cell by our reader, a file
// saved by a real spreadsheet program is read right, and failures name the file.
#include "core/Money.h"
#include "xls/Planilha.h"
#include "support/Environment.h"
#include "support/FormTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>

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

QByteArray readFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    return f.readAll();
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

quint32 u32At(const QByteArray &b, qsizetype at)
{
    return quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 | quint32(quint8(b[at + 3])) << 24;
}

void putU16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    putU16(b, at, quint16(v & 0xFFFF));
    putU16(b, at + 2, quint16(v >> 16));
}

// Where things are in a file of our writer: 512-byte sectors, the workbook stream first and
// whole, then the directory, then the allocation table.
struct Record {
    qsizetype body;  // offset in the file
    int size;
};

QList<Record> records(const QByteArray &file, quint16 type)
{
    QList<Record> found;
    int eofs = 0;
    for (qsizetype at = 512; at + 4 <= file.size() && eofs < 2;) {
        const quint16 t = quint16(u32At(file, at) & 0xFFFF);
        const int size = int(u32At(file, at) >> 16);
        if (t == type)
            found << Record{at + 4, size};
        eofs += t == 0x000A;
        at += 4 + size;
    }
    return found;
}

qsizetype directoryEntryOffset(const QByteArray &file, int entry)
{
    return (qsizetype(u32At(file, 48)) + 1) * 512 + entry * 128;
}

qsizetype fatEntryOffset(const QByteArray &file, quint32 sector)
{
    return (qsizetype(u32At(file, 76)) + 1) * 512 + sector * 4;
}

// A workbook stream made by hand, record by record, in the current version of the format
// or in the older one (8-bit texts of the Windows code page, no shared strings).
struct Biff {
    bool current;
    QByteArray data;

    static QByteArray u16(quint16 v) { QByteArray b(2, 0); putU16(b, 0, v); return b; }
    static QByteArray u32(quint32 v) { QByteArray b(4, 0); putU32(b, 0, v); return b; }
    static QByteArray f64(double v) { QByteArray b(8, 0); std::memcpy(b.data(), &v, 8); return b; }
    static QByteArray cell(quint16 row, quint16 col, quint16 xf) { return u16(row) + u16(col) + u16(xf); }

    void record(quint16 type, const QByteArray &body) { data += u16(type) + u16(quint16(body.size())) + body; }

    // A text with a 16-bit count: UTF-16 in the current version, the given bytes in the older.
    QByteArray text(const QString &utf16, const QByteArray &older) const
    {
        if (!current)
            return u16(quint16(older.size())) + older;
        QByteArray b = u16(quint16(utf16.size())) + QByteArray(1, '\x01');
        for (QChar c : utf16)
            b += u16(c.unicode());
        return b;
    }
};

// The stream put in place of the one of a file of our writer, whose stream sits whole after
// the header; what is left of the old stream follows the new one's EOF.
QByteArray withStream(const QString &file, const QByteArray &stream, bool current)
{
    xls::Linhas filler;
    for (int i = 0; i < stream.size() / 18 + 256; ++i)
        filler << QList<QVariant>{double(i)};
    xls::gravar(file, filler);
    QByteArray bytes = readFile(file);
    bytes.replace(512, stream.size(), stream);
    if (!current) {  // the older version's stream is named "Book"
        const qsizetype entry = directoryEntryOffset(bytes, 1);
        bytes.replace(entry, 64, QByteArray(64, '\0'));
        for (int i = 0; i < 4; ++i)
            bytes[entry + 2 * i] = "Book"[i];
        putU16(bytes, entry + 64, 10);
    }
    return bytes;
}

// A workbook whose sheet has a record of every kind that holds a value, the values those
// of readsEveryKindOfCell().
QByteArray everyKindOfCell(bool current)
{
    Biff b{current, {}};
    const int sheetOffsetAt = [&] {
        b.record(0x0809, Biff::u16(current ? 0x0600 : 0x0500) + Biff::u16(0x0005) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
        b.record(0x0042, Biff::u16(1252));
        b.record(0x041E, Biff::u16(164) + (current ? b.text(QStringLiteral("dd/mm/yyyy"), {})
                                                   : QByteArray(1, 10) + QByteArray("dd/mm/yyyy")));
        for (int i = 0; i < 17; ++i)
            b.record(0x00E0, Biff::u16(0) + Biff::u16(i == 16 ? 164 : 0) + QByteArray(current ? 16 : 12, '\0'));
        const int at = int(b.data.size()) + 4;
        b.record(0x0085, Biff::u32(0) + QByteArray(2, '\0') + QByteArray(1, 4) + (current ? QByteArray(1, 0) : QByteArray()) + "Plan");
        b.record(0x000A, {});
        return at;
    }();
    putU32(b.data, sheetOffsetAt, quint32(b.data.size()));
    b.record(0x0809, Biff::u16(current ? 0x0600 : 0x0500) + Biff::u16(0x0010) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
    b.record(0x0204, Biff::cell(0, 0, 15) + b.text(QStringLiteral("Pão € ação"), "P\xE3o \x80 a\xE7\xE3o"));
    b.record(0x0203, Biff::cell(0, 1, 15) + Biff::f64(-1234.5678));
    b.record(0x027E, Biff::cell(0, 2, 15) + Biff::u32((17u << 2) | 0x02));                 // whole number
    b.record(0x027E, Biff::cell(0, 3, 15) + Biff::u32((1234u << 2) | 0x03));               // hundredths
    b.record(0x027E, Biff::cell(0, 4, 15) + Biff::u32(0x40040000));                        // 2.5, cut double
    b.record(0x027E, Biff::cell(0, 5, 15) + Biff::u32(0x3FF00000 | 0x01));                 // 1.0 / 100
    b.record(0x00BD, Biff::u16(1) + Biff::u16(1) + Biff::u16(15) + Biff::u32((5u << 2) | 2) + Biff::u16(15)
                         + Biff::u32(quint32(-3) << 2 | 2) + Biff::u16(2));               // second row, columns B and C
    b.record(0x0205, Biff::cell(2, 0, 15) + QByteArray("\x01\x00", 2));                   // true
    b.record(0x0205, Biff::cell(2, 1, 15) + QByteArray("\x07\x01", 2));                   // #DIV/0!
    b.record(0x0205, Biff::cell(2, 2, 15) + QByteArray("\x00\x00", 2));                   // false
    const QByteArray formulaTail = Biff::u16(0) + Biff::u32(0) + Biff::u16(0);
    b.record(0x0006, Biff::cell(3, 0, 15) + Biff::f64(7.5) + formulaTail);
    b.record(0x0006, Biff::cell(3, 1, 15) + QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + formulaTail);
    b.record(0x0207, b.text(QStringLiteral("calculado"), "calculado"));
    b.record(0x0006, Biff::cell(3, 2, 15) + QByteArray("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8) + formulaTail);
    b.record(0x0006, Biff::cell(3, 3, 15) + QByteArray("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8) + formulaTail);
    b.record(0x0006, Biff::cell(3, 4, 15) + QByteArray("\x02\x00\x07\x00\x00\x00\xFF\xFF", 8) + formulaTail);
    b.record(0x0203, Biff::cell(4, 0, 16) + Biff::f64(45000));
    b.record(0x0201, Biff::cell(4, 1, 15));  // BLANK
    b.record(0x000A, {});
    return b.data;
}

// A workbook whose shared strings carry rich-text runs (4 bytes each) and extension data
// after their characters, between plain ones; with `split`, the runs of the first string go
// on in a CONTINUE record, which has no option byte before them.
QByteArray richStrings(bool split)
{
    Biff b{true, {}};
    const auto rich = [](const QString &text, int runs, const QByteArray &extension) {
        QByteArray s = Biff::u16(quint16(text.size())) + QByteArray(1, char(0x01 | 0x08 | (extension.isEmpty() ? 0 : 0x04)))
                       + Biff::u16(quint16(runs));
        if (!extension.isEmpty())
            s += Biff::u32(quint32(extension.size()));
        for (QChar c : text)
            s += Biff::u16(c.unicode());
        // Each run: the character it starts at and its font; these bytes read as a text's
        // header would give other strings.
        for (int i = 0; i < runs; ++i)
            s += Biff::u16(quint16(i)) + Biff::u16(0x0001);
        return s + extension;
    };
    const QByteArray first = rich(QStringLiteral("Negrito e itálico"), 3, {});
    const QByteArray strings = first + b.text(QStringLiteral("simples"), {})
                               + rich(QStringLiteral("Com extensão"), 1, QByteArray("\x01\x00\x02\x00\x03", 5))
                               + b.text(QStringLiteral("fim"), {});
    const int sheetOffsetAt = [&] {
        b.record(0x0809, Biff::u16(0x0600) + Biff::u16(0x0005) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
        b.record(0x0042, Biff::u16(1200));
        const int at = int(b.data.size()) + 4;
        b.record(0x0085, Biff::u32(0) + QByteArray(2, '\0') + QByteArray(1, 4) + QByteArray(1, 0) + "Plan");
        const QByteArray head = Biff::u32(4) + Biff::u32(4);
        if (split) {
            const qsizetype cut = first.size() - 6;  // inside the first string's runs
            b.record(0x00FC, head + strings.left(cut));
            b.record(0x003C, strings.mid(cut));
        } else {
            b.record(0x00FC, head + strings);
        }
        b.record(0x000A, {});
        return at;
    }();
    putU32(b.data, sheetOffsetAt, quint32(b.data.size()));
    b.record(0x0809, Biff::u16(0x0600) + Biff::u16(0x0010) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
    for (quint32 i = 0; i < 4; ++i)
        b.record(0x00FD, Biff::cell(quint16(i / 2), quint16(i % 2), 15) + Biff::u32(i));
    b.record(0x000A, {});
    return b.data;
}

// A compound file of 4096-byte sectors holding `stream` as its workbook: room for streams
// of tens of megabytes with the allocation table listed in the header alone.
QByteArray compoundOf(QByteArray stream)
{
    constexpr int Sector = 4096, Ids = Sector / 4;
    const quint32 size = quint32(stream.size());
    stream.append(QByteArray((Sector - stream.size() % Sector) % Sector, '\0'));
    const quint32 nStream = quint32(stream.size() / Sector);
    quint32 nFat = 1;
    while ((nStream + 1 + nFat + Ids - 1) / Ids > nFat)
        ++nFat;
    QByteArray file(Sector, '\0');
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    putU16(file, 24, 0x003E);
    putU16(file, 26, 0x0004);
    putU16(file, 28, 0xFFFE);
    putU16(file, 30, 12);
    putU16(file, 32, 6);
    putU32(file, 40, 1);
    putU32(file, 44, nFat);
    putU32(file, 48, nStream);
    putU32(file, 56, 4096);
    putU32(file, 60, 0xFFFFFFFE);
    putU32(file, 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        putU32(file, 76 + 4 * i, i < int(nFat) ? nStream + 1 + quint32(i) : 0xFFFFFFFF);
    file += stream;

    QByteArray dir(Sector, '\0');
    const auto entry = [&dir](int n, const QString &name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        const int at = n * 128;
        for (int i = 0; i < name.size(); ++i)
            putU16(dir, at + 2 * i, name[i].unicode());
        putU16(dir, at + 64, quint16((name.size() + 1) * 2));
        dir[at + 66] = char(type);
        dir[at + 67] = 1;
        putU32(dir, at + 68, 0xFFFFFFFF);
        putU32(dir, at + 72, 0xFFFFFFFF);
        putU32(dir, at + 76, child);
        putU32(dir, at + 116, start);
        putU32(dir, at + 120, bytes);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    entry(1, QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, size);
    file += dir;

    QByteArray fat(qsizetype(nFat) * Sector, '\xFF');
    for (quint32 i = 0; i < nStream; ++i)
        putU32(fat, 4 * i, i + 1 < nStream ? i + 1 : 0xFFFFFFFE);
    putU32(fat, 4 * nStream, 0xFFFFFFFE);
    for (quint32 i = 0; i < nFat; ++i)
        putU32(fat, 4 * (nStream + 1 + i), 0xFFFFFFFD);
    return file + fat;
}

// A workbook of ten million shared strings, all empty but the last, of which the sheet's
// cells name two: 30 MB of strings no one asked for.
QByteArray tenMillionEmptyStrings()
{
    constexpr quint32 Count = 10000000;
    Biff b{true, {}};
    b.record(0x0809, Biff::u16(0x0600) + Biff::u16(0x0005) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
    const int sheetOffsetAt = int(b.data.size()) + 4;
    b.record(0x0085, Biff::u32(0) + QByteArray(2, '\0') + QByteArray(1, 4) + QByteArray(1, 0) + "Plan");
    const QByteArray last = Biff::u16(6) + QByteArray(1, 0) + QByteArray("\xFAltimo");
    quint32 written = 0;
    bool first = true;
    while (written < Count) {
        const int room = (8224 - (first ? 8 : 0) - int(last.size())) / 3;
        const quint32 n = std::min<quint32>(quint32(room), Count - 1 - written);
        QByteArray body = first ? Biff::u32(Count) + Biff::u32(Count) : QByteArray();
        body += QByteArray(qsizetype(n) * 3, '\0');
        written += n;
        if (written == Count - 1) {
            body += last;
            ++written;
        }
        b.record(first ? 0x00FC : 0x003C, body);
        first = false;
    }
    b.record(0x000A, {});
    putU32(b.data, sheetOffsetAt, quint32(b.data.size()));
    b.record(0x0809, Biff::u16(0x0600) + Biff::u16(0x0010) + Biff::u32(0) + Biff::u32(0) + Biff::u32(0));
    b.record(0x00FD, Biff::cell(0, 0, 15) + Biff::u32(Count - 1));
    b.record(0x00FD, Biff::cell(1, 0, 15) + Biff::u32(0));
    b.record(0x0203, Biff::cell(2, 0, 15) + Biff::f64(3));
    b.record(0x000A, {});
    return b.data;
}

// The memory the process took at its peak and takes now, in kilobytes.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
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
        // them.
        xls::Linhas many;
        for (int i = 0; i < 900; ++i)
            many << QList<QVariant>{QStringLiteral("Produto nº %1 – descrição %2").arg(i).arg(bigText(i % 97)), double(i) / 4};
        many << QList<QVariant>{bigText(3000), bigText(3500)};
        QTest::newRow("strings over several records") << many;

        // More distinct texts than an index of every eighth string fits in one record.
        xls::Linhas model{{"ID_PRODUTO", "NR_QUANTIDADE"}};
        for (int i = 1; i <= 9000; ++i)
            model << QList<QVariant>{double(i), QStringLiteral("%1,5").arg(i)};
        QTest::newRow("exit model of 9,000 lines") << model;

        // A text longer than a record spans two, three or more of them.
        QTest::newRow("texts of 8,221, 20,000 and 32,767 characters")
            << xls::Linhas{{bigText(8221)}, {bigText(20000)}, {bigText(32767)}, {"depois"}};
        QTest::newRow("Latin-1 text of 20,000 characters") << xls::Linhas{{QString(20000, u'é')}, {QString(20000, u'x')}};
        QTest::newRow("NUL inside a text")
            << xls::Linhas{{QStringLiteral("antes") + QChar(0) + QStringLiteral("depois")}, {QString(1, QChar(0))}};
        QTest::newRow("unpaired surrogates")
            << xls::Linhas{{QString(1, QChar(0xD800)), QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b")},
                           {QString::fromUtf8("\xF0\x9F\x93\xA6 caixa")}};

        // Past about 7 MB the allocation table takes more sectors than the header lists.
        xls::Linhas big;
        for (int r = 0; r < 65536; ++r) {
            QList<QVariant> row;
            for (int c = 0; c < 8; ++c)
                row << double(r) * 8 + c;
            big << row;
        }
        QTest::newRow("every row of a sheet, 9 MB") << big;
    }

    void roundTrip()
    {
        QFETCH(xls::Linhas, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath("modelo.xls");
        xls::gravar(file, rows);
        compareRows(xls::ler(file), rows);
        // Other programs refuse a record longer than the format allows.
        const QByteArray bytes = readFile(file);
        for (quint16 type : {0x00FC, 0x003C, 0x00FF})
            for (const Record &r : records(bytes, type))
                QVERIFY2(r.size <= 8224, QByteArray::number(type, 16) + " of " + QByteArray::number(r.size) + " bytes");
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

        // Damage to each thing a file of our writer points with.
        QTemporaryDir dir;
        const QString file = dir.filePath("base.xls");
        xls::Linhas rows{{"ID_PRODUTO", "NR_QUANTIDADE"}};
        for (int i = 0; i < 300; ++i)
            rows << QList<QVariant>{double(i), bigText(20 + i % 7)};
        xls::gravar(file, rows);
        const QByteArray good = readFile(file);
        const auto damaged = [&](const char *name, const std::function<void(QByteArray &)> &damage) {
            QByteArray bytes = good;
            damage(bytes);
            QTest::newRow(name) << "danificado.xls" << bytes;
        };
        damaged("file cut in half", [](QByteArray &b) { b.truncate(b.size() / 2); });
        damaged("sector chain looping on itself", [](QByteArray &b) { putU32(b, fatEntryOffset(b, 3), 3); });
        damaged("sector chain leaving the file", [](QByteArray &b) { putU32(b, fatEntryOffset(b, 3), 0x00FFFFFF); });
        damaged("text index past the shared strings",
                [](QByteArray &b) { putU32(b, records(b, 0x00FD).constLast().body + 6, 301); });
        damaged("shared strings declaring more than there are", [](QByteArray &b) {
            putU32(b, records(b, 0x00FC).constFirst().body + 4, 100000);
            b.truncate(records(b, 0x0809).constLast().body - 4);
        });
        damaged("record longer than the stream", [](QByteArray &b) { putU16(b, records(b, 0x0203).constLast().body - 2, 0xFFFF); });
        damaged("cell past the last column", [](QByteArray &b) { putU16(b, records(b, 0x0203).constLast().body + 2, 256); });
        damaged("sheet offset past the stream", [](QByteArray &b) { putU32(b, records(b, 0x0085).constFirst().body, 0x7FFFFFFF); });
        damaged("text length past its record", [](QByteArray &b) { putU16(b, records(b, 0x00FC).constFirst().body + 8, 0xFFFF); });
        damaged("workbook stream larger than the file",
                [](QByteArray &b) { putU32(b, directoryEntryOffset(b, 1) + 120, 0x7FFFFFF0); });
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
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, xls::gravar(file, xls::Linhas(65537, {1.0})));
        QVERIFY(!QFile::exists(file));
    }

    // What the writer saves opens in a spreadsheet program: converted to CSV there, every
    // line comes back. Skipped where no such program is installed.
    void opensInASpreadsheetProgram()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // scripts/test installs it: under CI its absence is a set-up fault, not a skip.
        TESTSUPPORT_REQUIRE(office.isEmpty() ? QStringLiteral("soffice is not installed") : QString());
        QTemporaryDir dir;
        const QString file = dir.filePath("modelo.xls");
        xls::Linhas rows{{"ID_PRODUTO", "NR_QUANTIDADE"}};
        QStringList expected{QStringLiteral("ID_PRODUTO,NR_QUANTIDADE")};
        for (int i = 1; i <= 9000; ++i) {
            rows << QList<QVariant>{double(i), QStringLiteral("%1 unidades").arg(i)};
            expected << QStringLiteral("%1,%1 unidades").arg(i);
        }
        rows << QList<QVariant>{9001.0, bigText(20000)};
        expected << QStringLiteral("9001,") + bigText(20000);
        xls::gravar(file, rows);

        QProcess process;
        process.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("perfil")).toString(),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                               dir.path(), file});
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("soffice did not finish");
        }
        QCOMPARE(process.exitCode(), 0);
        QStringList lines = QString::fromUtf8(readFile(dir.filePath("modelo.csv"))).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            line.remove(QLatin1Char('\r')).remove(QLatin1Char('"'));
            QCOMPARE(line, expected[i]);
        }
    }

    // Every kind of cell record, in both versions of the format that keep a workbook in a
    // compound file.
    void readsEveryKindOfCell_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("current version") << true;
        QTest::newRow("older version") << false;
    }

    void readsEveryKindOfCell()
    {
        QFETCH(bool, current);
        QTemporaryDir dir;
        const QString file = dir.filePath("feita.xls");
        writeFile(file, withStream(file, everyKindOfCell(current), current));
        const xls::Linhas rows = xls::ler(file);
        QCOMPARE(rows.size(), 5);
        compareRows(rows.first(4), {{"Pão € ação", -1234.5678, 17.0, 12.34, 2.5, 0.01},
                                    {QVariant(), 5.0, -3.0},
                                    {1.0, QVariant(), 0.0},
                                    {7.5, "calculado", 1.0, ""}});
        QCOMPARE(rows[4], QList<QVariant>{QVariant(QDate(2023, 3, 15))});
    }

    // Rich-text runs and extension data of shared strings are passed over whole: the strings
    // after them come out right.
    void readsPastRichTextRuns_data()
    {
        QTest::addColumn<bool>("split");
        QTest::newRow("runs inside the record") << false;
        QTest::newRow("runs going on in a CONTINUE record") << true;
    }

    void readsPastRichTextRuns()
    {
        QFETCH(bool, split);
        QTemporaryDir dir;
        const QString file = dir.filePath("rico.xls");
        writeFile(file, withStream(file, richStrings(split), true));
        xls::Linhas rows;
        try {
            rows = xls::ler(file);
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        compareRows(rows, {{"Negrito e itálico", "simples"}, {"Com extensão", "fim"}});
    }

    // What a reading of the first columns costs follows the cells it keeps: not the width
    // of the sheet, not the shared strings no kept cell names. Each file is read by a
    // process of its own, which tells the memory it took above what it had before.
    void memoryFollowsTheCellsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<xls::Linhas>("expected");
        QTest::addColumn<qint64>("mostKb");

        QTemporaryDir dir;
        const QString file = dir.filePath("largo.xls");
        xls::Linhas rows, first;
        for (int r = 0; r < 65536; ++r) {
            rows << QList<QVariant>{double(r), double(r) / 2};
            first << QList<QVariant>{double(r)};
        }
        xls::gravar(file, rows);
        QByteArray wide = readFile(file);
        const QList<Record> numbers = records(wide, 0x0203);
        QCOMPARE(numbers.size(), 2 * 65536);
        for (qsizetype i = 1; i < numbers.size(); i += 2)
            putU16(wide, numbers[i].body + 2, 255);  // column IV
        QTest::newRow("a number per row in the last column") << wide << first << qint64(32 * 1024);

        QTest::newRow("ten million empty shared strings")
            << compoundOf(tenMillionEmptyStrings()) << xls::Linhas{{QStringLiteral("último")}, {QString()}, {3.0}}
            << qint64(80 * 1024);
    }

    void memoryFollowsTheCellsKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(xls::Linhas, expected);
        QFETCH(qint64, mostKb);
        QTemporaryDir dir;
        const QString file = dir.filePath("grande.xls");
        writeFile(file, content);
        content.clear();
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--ler-duas-colunas"), file});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        const QList<QByteArray> out = process.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(out.size(), 2);
        const qint64 kb = out[0].toLongLong();
        qInfo("the reading took %lld kB", kb);
        QVERIFY2(kb > 0 && kb <= mostKb, QByteArray::number(kb) + " kB");
        compareRows(xls::ler(file, {2}), expected);
    }

    // A file above the caller's limit is refused before it is read, saying how large it is;
    // one at the limit is read.
    void fileAboveTheLimitIsRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("limite.xls");
        xls::gravar(file, {{"ID_PRODUTO", "NR_QUANTIDADE"}, {17.0, 2.0}});
        const qint64 size = QFileInfo(file).size();
        compareRows(xls::ler(file, {256, size}), {{"ID_PRODUTO", "NR_QUANTIDADE"}, {17.0, 2.0}});
        // A file just over the limit is not told as the size of the limit.
        const struct { qint64 bytes; const char *shown; } sizes[] = {{qint64(3) * 1024 * 1024 / 2, "1,5"}, {1024 * 1024 + 1, "1,1"}};
        for (const auto &s : sizes) {
            QFile big(file);
            QVERIFY(big.resize(s.bytes));
            try {
                xls::ler(file, {2, 1024 * 1024});
                QFAIL("no error");
            } catch (const std::runtime_error &e) {
                QCOMPARE(QString::fromUtf8(e.what()),
                         QStringLiteral("A planilha %1 tem %2 MB, mais do que os 1 MB que esta importação aceita. Nada foi importado. "
                                        "Divida as linhas em planilhas menores e importe uma de cada vez.").arg(file, QLatin1String(s.shown)));
            }
        }
    }

    // Numbers in a date or time format come as dates and times: the built-in formats and
    // formats of the workbook's own.
    void datesAndTimes_data()
    {
        QTest::addColumn<QString>("format");  // a format of the workbook's own, when not empty
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("number");
        QTest::addColumn<QVariant>("expected");
        const QVariant noon = QDateTime(QDate(2023, 3, 15), QTime(12, 0), Qt::UTC);
        QTest::newRow("date") << QString() << 14 << 45000.0 << QVariant(QDate(2023, 3, 15));
        QTest::newRow("day before the leap day 1900 never had") << QString() << 14 << 59.0 << QVariant(QDate(1900, 2, 28));
        QTest::newRow("the leap day 1900 never had, a number") << QString() << 14 << 60.0 << QVariant(60.0);
        QTest::newRow("that day with a time, a number") << QString() << 22 << 60.25 << QVariant(60.25);
        QTest::newRow("day after it") << QString() << 14 << 61.0 << QVariant(QDate(1900, 3, 1));
        QTest::newRow("first day") << QString() << 14 << 1.0 << QVariant(QDate(1900, 1, 1));
        QTest::newRow("last day") << QString() << 14 << 2958465.0 << QVariant(QDate(9999, 12, 31));
        QTest::newRow("past the last day, a number") << QString() << 14 << 2958466.0 << QVariant(2958466.0);
        QTest::newRow("negative, a number") << QString() << 14 << -3.0 << QVariant(-3.0);
        QTest::newRow("time") << QString() << 20 << 0.75 << QVariant(QTime(18, 0));
        QTest::newRow("time rounded to the second") << QString() << 21 << (3600.0 + 59.6) / 86400 << QVariant(QTime(1, 1, 0));
        QTest::newRow("date and time") << QString() << 22 << 45000.5 << noon;
        QTest::newRow("plain number") << QString() << 2 << 45000.5 << QVariant(45000.5);
        // Each own format takes the place of a font record of the same size: 16 characters.
        QTest::newRow("own date and time") << "dd/mm/yyyy hh:mm" << 164 << 45000.5 << noon;
        QTest::newRow("own date with a locale") << "[$-416]d/m/yyyy " << 164 << 45000.0 << QVariant(QDate(2023, 3, 15));
        QTest::newRow("own month and year") << "mmm/yy          " << 164 << 45000.0 << QVariant(QDate(2023, 3, 15));
        QTest::newRow("own elapsed hours") << "[h]:mm:ss       " << 164 << 0.75 << QVariant(QTime(18, 0));
        QTest::newRow("own minutes and seconds") << "mm:ss           " << 164 << 0.75 << QVariant(QTime(18, 0));
        QTest::newRow("own quoted letters") << "0.00 \"dias\"     " << 164 << 45000.5 << QVariant(45000.5);
        QTest::newRow("own colour") << "[Red]#,##0.00   " << 164 << 45000.5 << QVariant(45000.5);
    }

    void datesAndTimes()
    {
        QFETCH(QString, format);
        QFETCH(int, index);
        QFETCH(double, number);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("datas.xls");
        xls::gravar(file, {{number}});
        QByteArray bytes = readFile(file);
        // The cell's format is the last one of the workbook.
        const QList<Record> xfs = records(bytes, 0x00E0);
        QVERIFY(!xfs.isEmpty());
        putU16(bytes, xfs.constLast().body + 2, quint16(index));
        if (!format.isEmpty()) {
            const Record font = records(bytes, 0x0031).constLast();
            QCOMPARE(font.size, 5 + format.size());
            putU16(bytes, font.body - 4, 0x041E);
            putU16(bytes, font.body, quint16(index));
            putU16(bytes, font.body + 2, quint16(format.size()));
            bytes[font.body + 4] = 0;
            bytes.replace(font.body + 5, format.size(), format.toLatin1());
        }
        writeFile(file, bytes);
        const xls::Linhas rows = xls::ler(file);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].size(), 1);
        QCOMPARE(rows[0][0], expected);
    }

    // A file that declares far more cells than it has costs what it has.
    void declaredSizeIsNotTrusted()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("declara.xls");
        xls::gravar(file, {{"ID_PRODUTO", "NR_QUANTIDADE"}, {17.0, "2"}});
        QByteArray bytes = readFile(file);
        const Record dimensions = records(bytes, 0x0200).constFirst();
        putU16(bytes, dimensions.body + 4, 0xFFFF);
        putU16(bytes, dimensions.body + 6, 0xFFFF);
        putU16(bytes, dimensions.body + 10, 0x0100);
        writeFile(file, bytes);
        compareRows(xls::ler(file), {{"ID_PRODUTO", "NR_QUANTIDADE"}, {17.0, "2"}});
    }

    // Mutants of files of our writer and of a spreadsheet program, at fixed seeds: each is
    // read or refused with an error naming it, and none takes the program down.
    void mutantsNeverCrash()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.xls");
        xls::Linhas rows{{"ID_PRODUTO", "NR_QUANTIDADE", "OBSERVAÇÃO"}};
        for (int i = 0; i < 300; ++i)
            rows << QList<QVariant>{double(i), QStringLiteral("%1,5").arg(i), bigText(i % 50)};
        rows << QList<QVariant>{bigText(9000)};
        xls::gravar(base, rows);
        const QList<QByteArray> originals{readFile(base), readFile(fixture("modelo-consumo.xls")),
                                          withStream(base, everyKindOfCell(true), true),
                                          withStream(base, everyKindOfCell(false), false)};

        // The damage of the report that took the program down: shared strings overwritten.
        QList<QByteArray> mutants;
        {
            xls::Linhas accented;
            for (int i = 0; i < 300; ++i)
                accented << QList<QVariant>{QStringLiteral("Descrição acentuada nº %1 — ação").arg(i)};
            xls::gravar(base, accented);
            QByteArray bytes = readFile(base);
            bytes.replace(1316, 4, QByteArray("\xFE\xFF\xFF\xFF", 4));
            mutants << bytes;
        }
        QRandomGenerator random(20261213);
        for (int n = 0; n < 400; ++n) {
            QByteArray bytes = originals[n % originals.size()];
            const int changes = 1 + random.bounded(8);
            for (int k = 0; k < changes; ++k) {
                const int at = random.bounded(int(bytes.size()));
                switch (random.bounded(4)) {
                case 0: bytes[at] = char(random.bounded(256)); break;
                case 1: bytes[at] = char(0xFF); break;
                case 2: bytes.replace(at, 4, QByteArray("\xFE\xFF\xFF\xFF", 4)); break;
                case 3: bytes[at] = char(bytes[at] ^ (1 << random.bounded(8))); break;
                }
            }
            if (n % 50 == 0)
                bytes.truncate(random.bounded(int(bytes.size())));
            mutants << bytes.left(originals[n % originals.size()].size());
        }
        const QString file = dir.filePath("mutante.xls");
        for (const QByteArray &bytes : std::as_const(mutants)) {
            writeFile(file, bytes);
            try {
                xls::ler(file);
            } catch (const std::runtime_error &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(file), e.what());
            }
        }
    }
};

// Run as `test_xls_planilha --ler-duas-colunas <file>`: reads the first two columns of the
// file and prints the memory the reading took above what the process had before, in
// kilobytes, and the rows read.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--ler-duas-colunas") == 0) {
        const qint64 before = statusKb("VmRSS:");
        const xls::Linhas rows = xls::ler(QString::fromLocal8Bit(argv[2]), {2});
        std::printf("%lld %lld\n", statusKb("VmHWM:") - before, qlonglong(rows.size()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestPlanilha test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execTest(test, argc, argv);
}
#include "tst_planilha.moc"
