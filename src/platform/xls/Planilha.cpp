// The .xls files of the models: a small writer of our own (one BIFF8 sheet of numbers and
// texts in an OLE2 compound file, what every spreadsheet program opens) and a reader on
// libfreexl.
#include "xls/Planilha.h"

#include "core/CalendarTime.h"
#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QTime>

#include <freexl.h>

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
// with its option byte again), and the index of every eighth string for EXTSST.
void sst(QByteArray &stream, const QStringList &strings, quint32 total)
{
    constexpr int Bucket = 8;
    Bytes ext;
    ext.u16(Bucket);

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
                record(cells, rNumber, b.data);
                continue;
            }
            const QString text = v.toString();
            if (text.size() > MaxText)
                falha(QStringLiteral("A célula da linha %1, coluna %2 da planilha %3 tem mais de %4 caracteres.")
                          .arg(r + 1).arg(c + 1).arg(arquivo).arg(MaxText));
            auto it = indexes.constFind(text);
            if (it == indexes.constEnd()) {
                it = indexes.insert(text, quint32(strings.size()));
                strings << text;
            }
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

constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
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
    quint32 nFat = 1;
    while ((nStream + nDir + nFat + 127) / 128 > nFat)
        ++nFat;
    if (nFat > HeaderDifat)
        falha(QStringLiteral("A planilha %1 ficaria grande demais para o formato .xls deste programa.").arg(arquivo));
    const quint32 dirSector = nStream;
    const quint32 firstFat = nStream + nDir;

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
    h.u32(EndOfChain);
    h.u32(0);
    for (quint32 i = 0; i < HeaderDifat; ++i)
        h.u32(i < nFat ? firstFat + i : FreeSect);

    Bytes dir;
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    directoryEntry(dir, QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    directoryEntry(dir, {}, 0, NoStream, 0, 0);
    directoryEntry(dir, {}, 0, NoStream, 0, 0);

    Bytes fat;
    for (quint32 i = 0; i < nStream; ++i)
        fat.u32(i + 1 < nStream ? i + 1 : EndOfChain);
    fat.u32(EndOfChain);  // the directory
    for (quint32 i = 0; i < nFat; ++i)
        fat.u32(FatSect);
    while (fat.data.size() < qsizetype(nFat) * SectorSize)
        fat.u32(FreeSect);

    return h.data + stream + dir.data + fat.data;
}

// ---------------------------------------------------------------- reading

QString motivo(int codigo)
{
    switch (codigo) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("o arquivo não existe ou não pode ser lido");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("falta memória");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("o texto da planilha está numa codificação que o programa não lê");
    default:
        return QStringLiteral("não é uma planilha do Excel (.xls) que o programa leia");
    }
}

struct Handle {
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

void gravar(const QString &arquivo, const Linhas &linhas, const QString &nomePlanilha)
{
    const QByteArray bytes = compoundFile(arquivo, workbook(arquivo, linhas, nomePlanilha));
    QSaveFile file(arquivo);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        falha(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(arquivo, file.errorString()));
}

Linhas ler(const QString &arquivo)
{
    const auto erro = [&](int codigo) {
        falha(QStringLiteral("Não foi possível ler a planilha %1: %2.").arg(arquivo, motivo(codigo)));
    };
    if (!QFileInfo(arquivo).isFile())
        erro(FREEXL_FILE_NOT_FOUND);

    Handle handle;
    int rc = freexl_open(QFile::encodeName(arquivo).constData(), &handle.h);
    if (rc != FREEXL_OK)
        erro(rc);
    unsigned int info = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        falha(QStringLiteral("Não foi possível ler a planilha %1: ela está protegida por senha.").arg(arquivo));
    if (freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        erro(FREEXL_BIFF_WORKBOOK_NOT_FOUND);
    if ((rc = freexl_select_active_worksheet(handle.h, 0)) != FREEXL_OK)
        erro(rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(handle.h, &rows, &columns)) != FREEXL_OK)
        erro(rc);

    Linhas linhas;
    for (unsigned int r = 0; r < rows; ++r) {
        QList<QVariant> linha;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if ((rc = freexl_get_cell_value(handle.h, r, c, &cell)) != FREEXL_OK)
                erro(rc);
            QVariant v;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                v = double(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                v = cell.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                v = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                v = QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
                break;
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromLatin1(cell.value.text_value);
                v = core::calendarDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                                           QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")));
                break;
            }
            case FREEXL_CELL_TIME:
                v = QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss"));
                break;
            default:
                break;
            }
            linha << v;
        }
        while (!linha.isEmpty() && !linha.constLast().isValid())
            linha.removeLast();
        linhas << linha;
    }
    while (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace xls
