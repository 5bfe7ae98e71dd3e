// The .xls files of the models: a small writer of our own (one BIFF8 sheet of numbers and
// texts in an OLE2 compound file, what every spreadsheet program opens) and a reader of our
// own. The reader takes nothing in a file on trust: every count, offset, length and chain
// it follows is checked against the bytes really there, so a damaged or hostile file ends
// in an error naming it, never in a crash, and what it costs is bounded by what the file
// holds, not by what it declares.
#include "xls/Planilha.h"

#include "core/CalendarTime.h"
#include "core/Cp1252.h"
#include "core/Money.h"
#include "os/RegularFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace xls {

namespace {

[[noreturn]] void falha(const QString &mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

// Little-endian bytes, as both the compound file and BIFF want them.
struct Bytes {
    QByteArray data;
    void u8(unsigned v) { data.append(char(v & 0xFF)); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(v & 0xFFFF); u16(v >> 16); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits));
        u32(quint32(bits >> 32));
    }
    void utf16(QStringView text)
    {
        for (QChar c : text)
            u16(c.unicode());
    }
    void zeros(int n) { data.append(QByteArray(n, '\0')); }
};

// ---------------------------------------------------------------- BIFF8 workbook stream

constexpr int MaxRecordBody = 8224;
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxText = 32767;
constexpr int CellXf = 15;  // the first cell format, after the fifteen style formats

enum Record : unsigned {
    rEOF = 0x000A, rCodepage = 0x0042, rWindow1 = 0x003D, rFont = 0x0031, rXf = 0x00E0,
    rStyle = 0x0293, rBoundSheet = 0x0085, rSst = 0x00FC, rContinue = 0x003C, rExtSst = 0x00FF,
    rBof = 0x0809, rDimensions = 0x0200, rWindow2 = 0x023E, rNumber = 0x0203, rLabelSst = 0x00FD,
};

void record(QByteArray &stream, unsigned type, const QByteArray &body)
{
    Bytes b;
    b.u16(type);
    b.u16(unsigned(body.size()));
    stream += b.data;
    stream += body;
}

QByteArray bof(unsigned kind)
{
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);
    b.u32(0x06);    // lowest version that can read it: BIFF8
    return b.data;
}

QByteArray font()
{
    Bytes b;
    b.u16(200);     // 10 points, in twentieths
    b.u16(0);
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    const QString name = QStringLiteral("Arial");
    b.u8(unsigned(name.size()));
    b.u8(0);  // 8-bit characters
    b.data.append(name.toLatin1());
    return b.data;
}

QByteArray xf(bool style)
{
    Bytes b;
    b.u16(0);                       // font
    b.u16(0);                       // number format "General"
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent
    b.u8(0x20);                     // bottom-aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0xF4 : 0x00);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);                  // automatic pattern colours
    return b.data;
}

// The shared strings with their CONTINUE records (a string split between records goes on
// with its option byte again), and EXTSST, the index of the first string of every bucket.
// EXTSST is a single record: past 1024 strings the buckets grow so that there are never more
// than 128 of them, and the record stays far below the size a record may have.
void sst(QByteArray &stream, const QStringList &strings, quint32 total)
{
    const int Bucket = std::max(8, int((strings.size() + 127) / 128));
    Bytes ext;
    ext.u16(unsigned(Bucket));

    unsigned type = rSst;
    Bytes cur;
    cur.u32(total);
    cur.u32(quint32(strings.size()));
    const auto flush = [&] {
        record(stream, type, cur.data);
        cur.data.clear();
        type = rContinue;
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString &s = strings.at(i);
        const int header = 3 + (s.isEmpty() ? 0 : 2);
        if (cur.data.size() + header > MaxRecordBody)
            flush();
        if (i % Bucket == 0) {
            ext.u32(quint32(stream.size() + 4 + cur.data.size()));
            ext.u16(unsigned(4 + cur.data.size()));
            ext.u16(0);
        }
        cur.u16(unsigned(s.size()));
        cur.u8(0x01);  // 16-bit characters
        qsizetype done = 0;
        while (done < s.size()) {
            const qsizetype room = (MaxRecordBody - cur.data.size()) / 2;
            if (room == 0) {
                flush();
                cur.u8(0x01);
                continue;
            }
            const qsizetype n = std::min(room, s.size() - done);
            cur.utf16(QStringView(s).mid(done, n));
            done += n;
        }
    }
    flush();
    record(stream, rExtSst, ext.data);
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<core::Money>();
    }
}

double number(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<core::Money>())
        return v.value<core::Money>().toDouble();
    return v.toDouble();
}

// The compound files this program writes and reads: 512-byte sectors address up to 2 GB.
constexpr qint64 MaxFile = 0x7FFFFFFF;

[[noreturn]] void grandeDemais(const QString &arquivo)
{
    falha(QStringLiteral("A planilha %1 ficaria grande demais: um arquivo .xls guarda no máximo 2 GB.").arg(arquivo));
}

QByteArray workbook(const QString &arquivo, const Linhas &linhas, QString nome)
{
    if (linhas.size() > MaxRows)
        falha(QStringLiteral("A planilha %1 teria %2 linhas; o formato .xls guarda no máximo %3.")
                  .arg(arquivo).arg(linhas.size()).arg(MaxRows));
    int colunas = 0;
    for (const auto &linha : linhas)
        colunas = std::max(colunas, int(linha.size()));
    if (colunas > MaxColumns)
        falha(QStringLiteral("A planilha %1 teria %2 colunas; o formato .xls guarda no máximo %3.")
                  .arg(arquivo).arg(colunas).arg(MaxColumns));

    // A sheet name has at most 31 characters and none of those Excel refuses.
    for (QChar c : QStringLiteral("[]:*?/\\"))
        nome.replace(c, QLatin1Char('_'));
    nome = nome.left(31);
    if (nome.isEmpty())
        nome = QStringLiteral("Plan1");

    QStringList strings;
    QHash<QString, quint32> indexes;
    quint32 textCells = 0;
    QByteArray cells;
    // What the file will take at most (each shared string with room for the CONTINUE record
    // it may be split into, the sectors' allocation table), checked before it is built.
    qint64 estimate = 64 * 1024;
    const auto grow = [&](qint64 bytes) {
        estimate += bytes + bytes / 64;
        if (estimate > MaxFile)
            grandeDemais(arquivo);
    };
    for (int r = 0; r < linhas.size(); ++r) {
        for (int c = 0; c < linhas[r].size(); ++c) {
            const QVariant &v = linhas[r][c];
            if (!v.isValid() || v.isNull())
                continue;
            Bytes b;
            b.u16(unsigned(r));
            b.u16(unsigned(c));
            b.u16(CellXf);
            if (isNumber(v)) {
                b.f64(number(v));
                grow(18);
                record(cells, rNumber, b.data);
                continue;
            }
            const QString text = v.toString();
            if (text.size() > MaxText)
                falha(QStringLiteral("A célula da linha %1, coluna %2 da planilha %3 tem mais de %4 caracteres.")
                          .arg(r + 1).arg(c + 1).arg(arquivo).arg(MaxText));
            auto it = indexes.constFind(text);
            if (it == indexes.constEnd()) {
                grow(16 + 2 * qint64(text.size()));
                it = indexes.insert(text, quint32(strings.size()));
                strings << text;
            }
            grow(14);
            ++textCells;
            b.u32(*it);
            record(cells, rLabelSst, b.data);
        }
    }

    QByteArray stream;
    record(stream, rBof, bof(0x0005));
    record(stream, rCodepage, [] { Bytes b; b.u16(1200); return b.data; }());  // UTF-16
    {
        Bytes b;
        b.u16(0); b.u16(0); b.u16(0x3A98); b.u16(0x1D4C);
        b.u16(0x0038); b.u16(0); b.u16(0); b.u16(1); b.u16(0x0258);
        record(stream, rWindow1, b.data);
    }
    for (int i = 0; i < 4; ++i)
        record(stream, rFont, font());
    for (int i = 0; i < CellXf; ++i)
        record(stream, rXf, xf(true));
    record(stream, rXf, xf(false));
    {
        Bytes b;
        b.u16(0x8000);  // built-in style of the first format
        b.u8(0);        // "Normal"
        b.u8(0xFF);
        record(stream, rStyle, b.data);
    }
    const qsizetype sheetOffsetAt = stream.size() + 4;
    {
        Bytes b;
        b.u32(0);  // the sheet's position, set below
        b.u8(0);   // visible
        b.u8(0);   // worksheet
        b.u8(unsigned(nome.size()));
        b.u8(0x01);
        b.utf16(nome);
        record(stream, rBoundSheet, b.data);
    }
    sst(stream, strings, textCells);
    record(stream, rEOF, {});

    const quint32 sheetOffset = quint32(stream.size());
    Bytes offset;
    offset.u32(sheetOffset);
    std::memcpy(stream.data() + sheetOffsetAt, offset.data.constData(), 4);

    record(stream, rBof, bof(0x0010));
    {
        Bytes b;
        b.u32(0);
        b.u32(quint32(linhas.size()));
        b.u16(0);
        b.u16(unsigned(colunas));
        b.u16(0);
        record(stream, rDimensions, b.data);
    }
    stream += cells;
    {
        Bytes b;
        b.u16(0x06B6);  // grid lines, headings, zeros, selected and shown sheet
        b.u16(0); b.u16(0);
        b.u16(64); b.u16(0);
        b.u16(0); b.u16(0);
        b.u32(0);
        record(stream, rWindow2, b.data);
    }
    record(stream, rEOF, {});
    return stream;
}

// ---------------------------------------------------------------- OLE2 compound file

constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC,
                  NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int SectorIds = SectorSize / 4;
constexpr int MiniStreamCutoff = 4096;
constexpr int HeaderDifat = 109;

void directoryEntry(Bytes &b, const QString &name, unsigned type, quint32 child, quint32 start, quint32 size)
{
    const qsizetype at = b.data.size();
    b.utf16(name);
    b.u16(0);
    b.zeros(int(at + 64 - b.data.size()));
    b.u16(unsigned(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    b.u8(type);
    b.u8(type == 0 ? 0 : 1);  // black
    b.u32(NoStream);
    b.u32(NoStream);
    b.u32(child);
    b.zeros(16 + 4 + 8 + 8);
    b.u32(start);
    b.u32(size);
    b.u32(0);
}

// Sectors in order: the workbook stream, the directory, the allocation table and, when the
// table takes more sectors than the header lists (files past about 7 MB), the sectors that
// list the rest of them.
QByteArray compoundFile(const QString &arquivo, QByteArray stream)
{
    // Streams under the cutoff would belong in the mini stream; padding after the last EOF
    // record keeps the file to plain sectors, and readers stop at that record.
    if (stream.size() < MiniStreamCutoff)
        stream.append(QByteArray(MiniStreamCutoff - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    stream.append(QByteArray((SectorSize - stream.size() % SectorSize) % SectorSize, '\0'));

    const quint32 nStream = quint32(stream.size() / SectorSize);
    const quint32 nDir = 1;
    quint32 nFat = 1, nDifat = 0;
    for (;;) {
        const quint32 difat = nFat > HeaderDifat ? (nFat - HeaderDifat + SectorIds - 2) / (SectorIds - 1) : 0;
        const quint32 fat = (nStream + nDir + nFat + difat + SectorIds - 1) / SectorIds;
        if (fat == nFat && difat == nDifat)
            break;
        nFat = std::max(nFat, fat);
        nDifat = difat;
    }
    if (qint64(nStream + nDir + nFat + nDifat + 1) * SectorSize > MaxFile)
        grandeDemais(arquivo);
    const quint32 dirSector = nStream;
    const quint32 firstFat = nStream + nDir;
    const quint32 firstDifat = firstFat + nFat;

    Bytes h;
    h.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.zeros(16);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);   // 512-byte sectors
    h.u16(6);   // 64-byte mini sectors
    h.zeros(6);
    h.u32(0);
    h.u32(nFat);
    h.u32(dirSector);
    h.u32(0);
    h.u32(MiniStreamCutoff);
    h.u32(EndOfChain);
    h.u32(0);
    h.u32(nDifat ? firstDifat : EndOfChain);
    h.u32(nDifat);
    for (quint32 i = 0; i < HeaderDifat; ++i)
        h.u32(i < nFat ? firstFat + i : FreeSect);

    Bytes dir;
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    directoryEntry(dir, QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    directoryEntry(dir, {}, 0, NoStream, 0, 0);
    directoryEntry(dir, {}, 0, NoStream, 0, 0);

    Bytes fat;
    fat.data.reserve(qsizetype(nFat) * SectorSize);
    for (quint32 i = 0; i < nStream; ++i)
        fat.u32(i + 1 < nStream ? i + 1 : EndOfChain);
    fat.u32(EndOfChain);  // the directory
    for (quint32 i = 0; i < nFat; ++i)
        fat.u32(FatSect);
    for (quint32 i = 0; i < nDifat; ++i)
        fat.u32(DifSect);
    while (fat.data.size() < qsizetype(nFat) * SectorSize)
        fat.u32(FreeSect);

    Bytes difat;
    for (quint32 d = 0; d < nDifat; ++d) {
        for (quint32 i = 0; i < SectorIds - 1; ++i) {
            const quint32 n = HeaderDifat + d * (SectorIds - 1) + i;
            difat.u32(n < nFat ? firstFat + n : FreeSect);
        }
        difat.u32(d + 1 < nDifat ? firstDifat + d + 1 : EndOfChain);
    }

    QByteArray file;
    file.reserve(h.data.size() + stream.size() + dir.data.size() + fat.data.size() + difat.data.size());
    file += h.data;
    file += stream;
    file += dir.data;
    file += fat.data;
    file += difat.data;
    return file;
}

// ---------------------------------------------------------------- reading

// Why a file cannot be read; ler() says it with the file's name.
struct Recusa {
    QString motivo;
};

[[noreturn]] void recusar(const QString &motivo)
{
    throw Recusa{motivo};
}

[[noreturn]] void danificado()
{
    recusar(QStringLiteral("o arquivo está danificado ou incompleto"));
}

[[noreturn]] void naoLido()
{
    recusar(QStringLiteral("não é uma planilha do Excel (.xls) que o programa leia"));
}

quint16 le16(QByteArrayView b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        danificado();
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 le32(QByteArrayView b, qsizetype at)
{
    return le16(b, at) | quint32(le16(b, at + 2)) << 16;
}

double f64(QByteArrayView b, qsizetype at)
{
    const quint64 bits = le32(b, at) | quint64(le32(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The workbook stream of a compound file ("Workbook"; "Book" in files of the older version).
class Composto {
public:
    explicit Composto(QByteArrayView file) : file_(file)
    {
        if (file.size() < 512 || file.first(8) != QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            naoLido();
        const quint16 shift = le16(file, 30);
        if ((shift != 9 && shift != 12) || le16(file, 32) != 6 || le16(file, 28) != 0xFFFE)
            naoLido();
        sector_ = 1 << shift;
        if (file.size() <= sector_)
            danificado();
        sectors_ = (file.size() - 1) / sector_;  // after the header, the last one maybe cut short

        // The allocation table: its sectors are listed by the header, then by a chain of
        // list sectors.
        const quint32 nFat = le32(file, 44);
        if (nFat > sectors_)
            danificado();
        QList<quint32> fatSectors;
        for (int i = 0; i < HeaderDifat && quint32(fatSectors.size()) < nFat; ++i)
            fatSectors << le32(file, 76 + 4 * i);
        quint32 difat = le32(file, 68);
        for (qsizetype steps = 0; quint32(fatSectors.size()) < nFat; ++steps) {
            if (steps >= sectors_)
                danificado();
            const QByteArray s = sector(difat);
            const int ids = sector_ / 4 - 1;
            for (int i = 0; i < ids && quint32(fatSectors.size()) < nFat; ++i)
                fatSectors << le32(s, 4 * i);
            difat = le32(s, 4 * ids);
        }
        fat_.reserve(qsizetype(nFat) * (sector_ / 4));
        for (quint32 s : fatSectors) {
            const QByteArray bytes = sector(s);
            for (int i = 0; i < sector_ / 4; ++i)
                fat_ << le32(bytes, 4 * i);
        }

        const QByteArray dir = big(le32(file, 48), -1);
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const QByteArrayView e = QByteArrayView(dir).sliced(at, 128);
            const quint16 nameBytes = le16(e, 64);
            if (at == 0 && e[66] == 5) {
                root_ = {le32(e, 116), le32(e, 120)};
                continue;
            }
            if (e[66] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString name;
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name += QChar(le16(e, i));
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 && workbook_.start == NoStream)
                workbook_ = {le32(e, 116), le32(e, 120)};
            else if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0 && book_.start == NoStream)
                book_ = {le32(e, 116), le32(e, 120)};
        }
        if (workbook_.start == NoStream)
            workbook_ = book_;
        if (workbook_.start == NoStream)
            naoLido();
    }

    QByteArray workbook() const
    {
        if (workbook_.size > quint32(file_.size()))
            danificado();
        if (workbook_.size >= MiniStreamCutoff)
            return big(workbook_.start, workbook_.size);

        // A small stream lives in 64-byte sectors of the mini stream, itself the root
        // entry's stream, with an allocation table of its own.
        if (root_.size > quint32(file_.size()))
            danificado();
        const QByteArray mini = big(root_.start, root_.size);
        const QByteArray miniFatBytes = big(le32(file_, 60), -1);
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat << le32(miniFatBytes, i);
        return cadeia(miniFat, workbook_.start, workbook_.size, mini.size() / 64, [&mini](quint32 s) {
            return mini.mid(qsizetype(s) * 64, 64);
        });
    }

private:
    struct Entrada {
        quint32 start = NoStream;
        quint32 size = 0;
    };

    // One sector of the file; the last one may be cut short, the rest reads as zeros.
    QByteArray sector(quint32 id) const
    {
        if (id >= sectors_)
            danificado();
        const qsizetype at = (qsizetype(id) + 1) * sector_;
        QByteArray s = file_.sliced(at, std::min<qsizetype>(sector_, file_.size() - at)).toByteArray();
        s.resize(sector_, '\0');
        return s;
    }

    QByteArray big(quint32 start, qint64 size) const
    {
        return cadeia(fat_, start, size, sectors_, [this](quint32 s) { return sector(s); });
    }

    // The bytes of a chain of sectors: `size` of them (all of the chain when negative). A
    // chain that leaves the table or the file, loops or ends too soon is damage; no chain
    // is longer than the sectors there are.
    template<typename Read>
    static QByteArray cadeia(const QList<quint32> &table, quint32 id, qint64 size, qsizetype sectors, Read read)
    {
        // A stream of a known size takes just that: no more than it needs, never grown.
        QByteArray out;
        if (size > 0)
            out.reserve(qsizetype(size));
        for (qsizetype steps = 0; size < 0 || out.size() < size; ++steps) {
            if (id == EndOfChain && size < 0)
                break;
            if (id >= quint32(table.size()) || id >= sectors || steps >= sectors)
                danificado();
            const QByteArray bytes = read(id);
            out += size < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), size - out.size()));
            id = table[id];
        }
        return out;
    }

    QByteArrayView file_;
    int sector_ = 512;
    qsizetype sectors_ = 0;
    QList<quint32> fat_;
    Entrada root_, workbook_, book_;
};

// The records of the workbook stream, one after the other, each checked to lie inside it.
class Registros {
public:
    explicit Registros(const QByteArray &stream, qsizetype at = 0) : stream_(stream), at_(at) {}

    bool fim() const { return at_ + 4 > stream_.size(); }
    quint16 proximoTipo() const { return fim() ? 0 : le16(stream_, at_); }

    // The next record; a stream that ends before its EOF record is damage.
    QByteArrayView proximo(quint16 &type)
    {
        if (fim())
            danificado();
        type = le16(stream_, at_);
        const quint16 size = le16(stream_, at_ + 2);
        if (at_ + 4 + size > stream_.size())
            danificado();
        const QByteArrayView body = QByteArrayView(stream_).sliced(at_ + 4, size);
        at_ += 4 + size;
        return body;
    }

    // A record and the CONTINUE records after it, what a long text may span.
    QList<QByteArrayView> comContinuacoes(QByteArrayView body)
    {
        QList<QByteArrayView> parts{body};
        quint16 type;
        while (proximoTipo() == rContinue)
            parts << proximo(type);
        return parts;
    }

private:
    const QByteArray &stream_;
    qsizetype at_;
};

// Reads bytes across a record and its CONTINUE records.
class Partes {
public:
    // Reading starts `at` bytes into the first record.
    explicit Partes(QList<QByteArrayView> parts, qsizetype at = 0) : parts_(std::move(parts)), at_(at)
    {
        if (parts_.isEmpty() || at < 0 || at > parts_.first().size())
            danificado();
    }

    bool fim()
    {
        while (part_ < parts_.size() && at_ == parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
        return part_ == parts_.size();
    }

    quint8 u8()
    {
        if (fim())
            danificado();
        return quint8(parts_[part_][at_++]);
    }
    quint16 u16()
    {
        const quint16 lo = u8();
        return quint16(lo | u8() << 8);
    }
    quint32 u32()
    {
        const quint32 lo = u16();
        return lo | quint32(u16()) << 16;
    }

    void pular(qint64 n)
    {
        while (n > 0) {
            if (fim())
                danificado();
            const qint64 step = std::min<qint64>(n, parts_[part_].size() - at_);
            at_ += step;
            n -= step;
        }
    }

    // A text with its header: 16-bit character count, option byte, rich-text runs (4 bytes
    // each) and extension data, which are skipped. Without `text` the characters are passed
    // over too, nothing kept.
    void unicodeComCabecalho(QString *text)
    {
        const quint32 count = u16();
        const quint8 options = u8();
        const quint16 runs = options & 0x08 ? u16() : 0;
        const quint32 extension = options & 0x04 ? u32() : 0;
        if (text)
            text->reserve(qsizetype(count));
        caracteres(count, options & 0x01, text);
        pular(qint64(runs) * 4 + extension);
    }

    QString unicodeComCabecalho()
    {
        QString text;
        unicodeComCabecalho(&text);
        return text;
    }

    // A text of the older version: 8-bit characters of the workbook's code page.
    QString oitoBits(quint32 count, bool windows1252)
    {
        QByteArray bytes;
        bytes.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            const quint8 c = u8();
            if (c >= 0x80 && !windows1252)
                recusar(QStringLiteral("o texto da planilha está numa codificação que o programa não lê"));
            bytes += char(c);
        }
        return cp1252::decode(bytes);
    }

private:
    // The characters of a text: 16-bit units or 8-bit Latin-1 ones. Where a text goes on in
    // the next record, that record starts with the option byte saying which of the two it
    // holds from there; a 16-bit unit is never split between records.
    void caracteres(quint32 count, bool wide, QString *text)
    {
        while (count > 0) {
            if (part_ >= parts_.size())
                danificado();
            const QByteArrayView part = parts_[part_];
            if (at_ == part.size()) {
                if (part_ + 1 >= parts_.size())
                    danificado();
                ++part_;
                at_ = 0;
                wide = u8() & 0x01;
                continue;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype n = std::min<qsizetype>(count, (part.size() - at_) / width);
            if (n == 0)
                danificado();
            if (text) {
                if (wide) {
                    for (qsizetype i = 0; i < n; ++i)
                        text->append(QChar(le16(part, at_ + 2 * i)));
                } else {
                    text->append(QLatin1String(part.data() + at_, n));
                }
            }
            at_ += n * width;
            count -= quint32(n);
        }
    }

    QList<QByteArrayView> parts_;
    qsizetype part_ = 0;
    qsizetype at_;
};

enum class Formato { Numero, Data, DataHora, Hora };

// Whether a number format shows a date, a time of day or both: its letters outside quoted
// text, escaped characters and bracketed colours or conditions.
Formato formatoDe(QStringView format)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (c == u'"') {
            while (++i < format.size() && format[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = format.indexOf(u']', i);
            const QStringView inside = format.mid(i + 1, end < 0 ? -1 : end - i - 1).trimmed();
            if (!inside.isEmpty() && QStringLiteral("hms").contains(inside.front().toLower()))
                time = true;  // elapsed hours, minutes or seconds
            if (end < 0)
                break;
            i = end;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (month && !time)
        date = true;
    if (date)
        return time ? Formato::DataHora : Formato::Data;
    return time ? Formato::Hora : Formato::Numero;
}

// The cells of the first worksheet of a workbook stream, with the workbook's formats to tell
// dates and its shared strings.
class Pasta {
public:
    // Only the cells of the first `colunas` columns are kept.
    Pasta(const QByteArray &stream, int colunas) : stream_(stream), colunas_(quint32(std::max(colunas, 0)))
    {
        Registros records(stream_);
        quint16 type;
        QByteArrayView body = records.proximo(type);
        if (type != rBof || body.size() < 4)
            naoLido();
        if (le16(body, 0) == 0x0500)
            biff8_ = false;
        else if (le16(body, 0) != 0x0600)
            naoLido();

        qint64 sheetAt = -1;
        quint16 codepage = 1252;
        while (true) {
            body = records.proximo(type);
            if (type == rEOF)
                break;
            switch (type) {
            case 0x002F:  // FILEPASS
                recusar(QStringLiteral("ela está protegida por senha"));
            case rCodepage:
                codepage = le16(body, 0);
                break;
            case 0x0022:  // DATEMODE
                base1904_ = le16(body, 0) == 1;
                break;
            case 0x041E: {  // FORMAT
                Partes p({body}, 2);
                const QString text = biff8_ ? p.unicodeComCabecalho() : p.oitoBits(p.u8(), true);
                formats_.insert(le16(body, 0), formatoDe(text));
                break;
            }
            case rXf:
                xfs_ << le16(body, 2);
                break;
            case rBoundSheet:
                if (sheetAt < 0 && body.size() >= 6 && body[5] == 0)
                    sheetAt = le32(body, 0);
                break;
            case rSst:
                if (biff8_)
                    ssts_ << records.comContinuacoes(body);
                break;
            default:
                break;
            }
        }
        cp1252_ = codepage == 1252 || codepage == 0x8001 || codepage == 367 || codepage == 1200;
        if (sheetAt < 0)
            naoLido();
        if (sheetAt >= stream_.size())
            danificado();
        folha(sheetAt);
        textosCompartilhados();
    }

    Linhas linhas() &&
    {
        for (auto &linha : linhas_)
            while (!linha.isEmpty() && !linha.constLast().isValid())
                linha.removeLast();
        while (!linhas_.isEmpty() && linhas_.constLast().isEmpty())
            linhas_.removeLast();
        return std::move(linhas_);
    }

private:
    // The shared strings are read after the sheet, and only those its kept cells name: a
    // file may hold millions of strings for cells no one asked for. Until then such a cell
    // holds the string's index as an unsigned number, a kind no other cell has.
    void textosCompartilhados()
    {
        QList<quint32> indexes;
        for (const auto &linha : std::as_const(linhas_))
            for (const QVariant &v : linha)
                if (v.typeId() == QMetaType::UInt)
                    indexes << v.toUInt();
        if (indexes.isEmpty())
            return;
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());

        QHash<quint32, QString> strings;
        strings.reserve(indexes.size());
        quint32 index = 0;
        auto wanted = indexes.cbegin();
        for (const QList<QByteArrayView> &parts : std::as_const(ssts_)) {
            Partes p(parts);
            p.u32();
            const quint32 unique = p.u32();
            // The count is only believed as far as the strings are really there.
            for (quint32 i = 0; i < unique && !p.fim() && wanted != indexes.cend(); ++i, ++index) {
                if (*wanted == index) {
                    p.unicodeComCabecalho(&strings[index]);
                    ++wanted;
                } else {
                    p.unicodeComCabecalho(nullptr);
                }
            }
        }
        if (wanted != indexes.cend())
            danificado();  // a cell names a string past those there are
        for (auto &linha : linhas_)
            for (QVariant &v : linha)
                if (v.typeId() == QMetaType::UInt)
                    v = strings.value(v.toUInt());
    }

    // The cells of the first sheet, from its BOF to its EOF; a chart inside the sheet has
    // BOF and EOF records of its own.
    void folha(qint64 at)
    {
        Registros records(stream_, qsizetype(at));
        quint16 type;
        QByteArrayView body = records.proximo(type);
        if (type != rBof)
            danificado();
        int depth = 1;
        qint64 formulaRow = -1, formulaColumn = -1;
        while (depth > 0) {
            body = records.proximo(type);
            if (type == rBof) {
                ++depth;
                continue;
            }
            if (type == rEOF) {
                --depth;
                continue;
            }
            if (depth > 1)
                continue;
            switch (type) {
            case rNumber:
                numero(le16(body, 0), le16(body, 2), le16(body, 4), f64(body, 6));
                break;
            case 0x027E:  // RK
                numero(le16(body, 0), le16(body, 2), le16(body, 4), rk(le32(body, 6)));
                break;
            case 0x00BD: {  // MULRK: row, first column, (format, value) per cell, last column
                const quint16 row = le16(body, 0), first = le16(body, 2);
                for (qsizetype i = 0; 4 + 6 * i + 6 <= body.size() - 2; ++i)
                    numero(row, first + i, le16(body, 4 + 6 * i), rk(le32(body, 6 + 6 * i)));
                break;
            }
            case rLabelSst:
                celula(le16(body, 0), le16(body, 2), QVariant::fromValue(le32(body, 6)));
                break;
            case 0x0204:    // LABEL
            case 0x00D6: {  // RSTRING
                Partes p(records.comContinuacoes(body), 6);
                if (guardada(le16(body, 0), le16(body, 2)))
                    celula(le16(body, 0), le16(body, 2), texto(p));
                break;
            }
            case 0x0205:  // BOOLERR: a boolean as 0 or 1, an error as nothing
                if (body.size() < 8)
                    danificado();
                if (body[7] == 0)
                    celula(le16(body, 0), le16(body, 2), double(quint8(body[6]) != 0));
                break;
            case 0x0006: {  // FORMULA: the value it had when saved
                const quint16 row = le16(body, 0), column = le16(body, 2);
                formulaRow = -1;
                if (le16(body, 12) != 0xFFFF) {
                    numero(row, column, le16(body, 4), f64(body, 6));
                } else if (body[6] == 0) {  // a text, in the STRING record that follows
                    formulaRow = row;
                    formulaColumn = column;
                } else if (body[6] == 1) {
                    celula(row, column, double(body[8] != 0));
                } else if (body[6] == 3) {
                    celula(row, column, QString(""));
                }
                break;
            }
            case 0x0207:  // STRING
                if (formulaRow >= 0) {
                    Partes p(records.comContinuacoes(body));
                    if (guardada(quint32(formulaRow), quint32(formulaColumn)))
                        celula(quint16(formulaRow), quint16(formulaColumn), texto(p));
                    formulaRow = -1;
                }
                break;
            default:
                break;
            }
        }
    }

    QString texto(Partes &p)
    {
        return biff8_ ? p.unicodeComCabecalho() : p.oitoBits(p.u16(), cp1252_);
    }

    static double rk(quint32 v)
    {
        double d;
        if (v & 0x02) {
            d = double(qint32(v) >> 2);
        } else {
            const quint64 bits = quint64(v & 0xFFFFFFFC) << 32;
            std::memcpy(&d, &bits, sizeof d);
        }
        return v & 0x01 ? d / 100 : d;
    }

    // Whether a cell is one of those kept; a cell outside the sheet is damage.
    bool guardada(quint32 row, quint32 column) const
    {
        // The columns a sheet of this format has; rows are 16-bit numbers.
        if (column >= quint32(MaxColumns) || row >= quint32(MaxRows))
            danificado();
        return column < colunas_;
    }

    void celula(quint32 row, quint32 column, const QVariant &v)
    {
        if (!guardada(row, column))
            return;
        if (qsizetype(row) >= linhas_.size())
            linhas_.resize(row + 1);
        QList<QVariant> &linha = linhas_[row];
        if (qsizetype(column) >= linha.size())
            linha.resize(column + 1);
        linha[column] = v;
    }

    void numero(quint32 row, quint32 column, quint16 xf, double v)
    {
        Formato kind = Formato::Numero;
        if (xf < xfs_.size()) {
            const quint16 format = xfs_[xf];
            if ((format >= 14 && format <= 17))
                kind = Formato::Data;
            else if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47))
                kind = Formato::Hora;
            else if (format == 22)
                kind = Formato::DataHora;
            else
                kind = formats_.value(format, Formato::Numero);
        }
        celula(row, column, comoData(v, kind));
    }

    // A number shown as a date or time is a count of days since the workbook's base date
    // (the usual base counts 1900 as a leap year: day 60 is a 29 February that never was).
    QVariant comoData(double v, Formato kind) const
    {
        if (kind == Formato::Numero || !(v >= 0) || v >= 2958466)
            return v;
        qint64 days = qint64(v);
        qint64 seconds = qRound64((v - double(days)) * 86400);
        if (seconds >= 86400) {
            seconds -= 86400;
            ++days;
        }
        const QTime time = QTime(0, 0).addSecs(int(seconds));
        if (kind == Formato::Hora)
            return time;
        QDate date;
        if (base1904_)
            date = QDate(1904, 1, 1).addDays(days);
        else if (days >= 61)
            date = QDate(1899, 12, 30).addDays(days);
        else if (days >= 1 && days < 60)
            date = QDate(1899, 12, 31).addDays(days);
        else
            return v;
        if (kind == Formato::Data)
            return date;
        return core::calendarDateTime(date, time);
    }

    const QByteArray &stream_;
    const quint32 colunas_;
    bool biff8_ = true;
    bool base1904_ = false;
    bool cp1252_ = true;
    QHash<quint16, Formato> formats_;
    QList<quint16> xfs_;
    QList<QList<QByteArrayView>> ssts_;
    Linhas linhas_;
};

} // namespace

void gravar(const QString &arquivo, const Linhas &linhas, const QString &nomePlanilha)
{
    const QByteArray bytes = compoundFile(arquivo, workbook(arquivo, linhas, nomePlanilha));
    QSaveFile file(arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        falha(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(arquivo, file.errorString()));
}

Linhas ler(const QString &arquivo, const Limites &limites)
{
    try {
        QFile file;
        if (!os::openRegularFile(file, arquivo))
            recusar(QStringLiteral("o arquivo não existe ou não pode ser lido"));
        if (file.size() > MaxFile)
            recusar(QStringLiteral("o arquivo é grande demais para uma planilha .xls"));
        if (file.size() > limites.bytes) {
            const QLocale br(QLocale::Portuguese, QLocale::Brazil);
            // Tenths rounded up: a file just over the limit never reads as the limit itself.
            const auto mb = [&br](qint64 bytes) {
                const double v = std::ceil(double(bytes) * 10 / (1024 * 1024)) / 10;
                return br.toString(v, 'f', v == std::floor(v) ? 0 : 1);
            };
            falha(QStringLiteral("A planilha %1 tem %2 MB, mais do que os %3 MB que esta importação aceita. Nada foi importado. "
                                 "Divida as linhas em planilhas menores e importe uma de cada vez.")
                      .arg(arquivo, mb(file.size()), mb(limites.bytes)));
        }
        // The file's bytes are let go once its workbook stream is out of them.
        QByteArray stream;
        {
            // Read in place: readAll() would hold the file twice at its peak.
            QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
            if (file.read(bytes.data(), bytes.size()) != bytes.size())
                recusar(QStringLiteral("o arquivo não existe ou não pode ser lido"));
            stream = Composto(bytes).workbook();
        }
        return Pasta(stream, limites.colunas).linhas();
    } catch (const Recusa &recusa) {
        falha(QStringLiteral("Não foi possível ler a planilha %1: %2.").arg(arquivo, recusa.motivo));
    } catch (const std::bad_alloc &) {
        falha(QStringLiteral("Não foi possível ler a planilha %1: falta memória.").arg(arquivo));
    }
}

} // namespace xls
