/*
 * Runs SQL against the connection's Firebird attachment and reads its rows back. prepare turns
 * each :NAME into '?' and records the output columns and where each one lies in the output
 * message. execute first checks every parameter against the server's input metadata and builds a
 * Slot for it, then writes any pending blobs and packs an input message of its own. It then opens
 * a cursor for a select, or runs the statement and reads back a RETURNING row. fetch decodes each
 * row into QVariants, and the cursor's transaction hears when the cursor opens and closes and when
 * a statement finishes or fails. After a reconnection, the statement is prepared again on the new
 * attachment before it runs.
 */
#include "db/Statement.h"
#include "db/Columns.h"
#include "db/Connection.h"
#include "db/Fb.h"
#include "db/SqlText.h"
#include "db/Transaction.h"

#include "core/CalendarTime.h"
#include "core/Cp1252.h"
#include "core/Money.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <limits>
#include <optional>
#include <stdexcept>

namespace db {

namespace {

// Character-set ids as the message metadata reports them: octets come back as raw bytes, and every
// other text parameter goes as WIN1252.
constexpr unsigned charsetOctets = 1;
constexpr unsigned charsetWin1252 = 53;
// Blobs are written and read in pieces of this many bytes; a 70000-byte value goes as 32768, 32768
// and 4464.
constexpr unsigned blobSegment = 32768;
// A VARCHAR in a message carries its length in 16 bits.
constexpr qsizetype maxTextBytes = 65535;

// ---------------------------------------------------------------- values


bool isMoney(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<core::Money>();
}

// True for a value that should go as SQL NULL: invalid or null variants, and dates or times that
// are not valid. For a QDateTime only the date is checked.
bool isNull(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QDateTime:
        // A local time the zone skips is "invalid" to Qt, yet its fields are the value.
        return !v.toDateTime().date().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}


// Dates and times go through the engine's own encoding, field by field, so no time zone takes
// part.
ISC_DATE encodeDate(QDate d)
{
    return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME encodeTime(QTime t)
{
    // Milliseconds become the engine's ten-thousandths of a second: 250 ms goes as 2500.
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                  unsigned(t.msec()) * 10);
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime decodeTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &m, &s, &frac);
    // The reverse of encodeTime: 2500 ten-thousandths come back as 250 ms, and any finer digits
    // are dropped by the division.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

template <class T>
QByteArray rawBytes(const T &value)
{
    // The value's bytes in host order, as the message buffer expects them; used for lengths,
    // numbers, dates and blob ids.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T>
T readAt(const char *p)
{
    // memcpy rather than a pointer cast, because a field's offset in the message need not suit T's
    // alignment.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// 10 to the power n by repeated multiplication, for n at least zero: powerOfTen(2) is 100. It is
// used to scale negative-scale numbers.
double powerOfTen(int n)
{
    double r = 1;
    for (int k = 0; k < n; ++k)
        r *= 10;
    return r;
}

// Maps the server's type, with its nullable bit already cleared, to the program's column kind. A
// blob of subtype 1 is text; every other subtype is a byte blob.
ColumnType columnType(unsigned type, int subType)
{
    switch (type) {
    case SQL_SHORT: return ColumnType::SmallInt;
    case SQL_LONG: return ColumnType::Integer;
    case SQL_INT64: return ColumnType::BigInt;
    case SQL_FLOAT: return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TEXT:
    case SQL_VARYING: return ColumnType::Text;
    case SQL_TIMESTAMP: return ColumnType::Timestamp;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_BLOB: return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Unknown;
    }
}

int bytesPerChar(unsigned charSet)
{
    // Divides a text column's byte length to get its length in characters.
    switch (charSet) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

// One input parameter as it goes to the server: its type and its bytes.
struct Slot {
    // Either copied from the server's input metadata (for a NULL) or chosen by the slot builders.
    // bind writes these into the metadata it builds.
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned charSet = 0;
    // The declared size in the message; for a VARCHAR this is the text's byte count, not the
    // column's.
    unsigned length = 0;
    bool null = true;
    bool pendingBlob = false;  // the value goes to a blob created once the inputs are checked
    QByteArray data;  // for VARCHAR the 2-byte length comes first
};

// Where a result column lies in the output message.
struct OutField {
    // Type with the nullable bit cleared; offset and nullOffset index outBuffer.
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned charSet = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

} // namespace

// ---------------------------------------------------------------- the statement

struct Statement::Impl {
    Connection &connection;
    Transaction *explicitTransaction;

    QString sql;
    // The upper-cased name of each '?' in order, so a name used twice appears twice. names keeps
    // each name once, in first-use order.
    QStringList positions;
    QStringList names;
    QSet<QString> nameSet;  // the same names, looked up by setParam (a block may take hundreds)
    // Values keyed by upper-cased name; they survive execute and are emptied only by prepare and
    // clearParams.
    QHash<QString, QVariant> params;

    // The attachment the handles belong to; execute compares it with the connection's current one
    // to notice a reconnection.
    Firebird::IAttachment *preparedOn = nullptr;
    Firebird::IStatement *statement = nullptr;
    Firebird::IMessageMetadata *inMeta = nullptr;
    Firebird::IMessageMetadata *outMeta = nullptr;
    // The server's statement type: a select, commit, rollback and so on.
    unsigned type = 0;

    QList<Column> columns;
    QList<OutField> outFields;
    QByteArray outBuffer;
    QList<QVariant> row;

    bool wasPrepared = false;  // prepare() succeeded with sql
    bool deferBlobs = false;
    Firebird::IResultSet *cursor = nullptr;
    Transaction *cursorTransaction = nullptr;
    // -1 until a non-select statement has run.
    int affected = -1;

    Impl(Connection &c, Transaction *t) : connection(c), explicitTransaction(t) {}

    // The transaction to run in: the one given to the statement, else the connection's work
    // transaction when there is one, else its default transaction.
    Transaction &transaction()
    {
        if (explicitTransaction)
            return *explicitTransaction;
        return connection.workTransaction() ? *connection.workTransaction() : connection.defaultTransaction();
    }
    bool isSelect() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

    // The server failed while working in t: t is cleaned up first (auto-commit
    // leaves nothing behind a failed statement), then the error is routed.
    [[noreturn]] void failIn(Transaction &t, const Firebird::FbException &e)
    {
        // The order matters: the transaction is cleaned up before connection.fail, which does not
        // return.
        const Error error = fb::toError(e);
        t.statementFailed(error);
        connection.fail(error);
    }

    // The server handles only: the SQL, its parameters and its columns stay.
    void releaseHandles()
    {
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        if (statement)
            statement->release();
        // preparedOn is cleared with the handles, so the next execute prepares again.
        inMeta = outMeta = nullptr;
        statement = nullptr;
        preparedOn = nullptr;
    }

    void prepareText()
    {
        // Everything derived from an earlier preparation is dropped first, so that a failure below
        // leaves no stale columns behind.
        releaseHandles();
        columns.clear();
        outFields.clear();
        row.clear();
        type = 0;
        Firebird::IAttachment *att = connection.attachment();
        if (!att)
            throw std::logic_error("database not connected");
        QStringList found;
        // A text written into the SQL itself (a filter's value) is refused as a parameter's is.
        if (const QStringList bad = cp1252::unencodable(sql); !bad.isEmpty())
            throw std::invalid_argument(QStringLiteral("A instrução tem caracteres que o banco de dados não aceita: %1.")
                                            .arg(bad.join(QStringLiteral(", ")))
                                            .toStdString());
        // The text is encoded only after the check above, so no character is silently replaced on
        // its way to the server.
        const QByteArray text = cp1252::encode(sqltext::replaceNamedParams(sql, &found));
        // The server reads the metadata under a transaction: the read transaction,
        // so that preparing starts and commits nothing of the statement's own.
        Firebird::ITransaction *tra = connection.readTransaction().handle();
        try {
            fb::Status status;
            fb::Status *st = &status;
            statement = att->prepare(st, tra, unsigned(text.size()), text.constData(), 1,
                                     Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            preparedOn = att;
            // Metadata is fetched once here; inputs() reads inMeta again on every execute.
            type = statement->getType(st);
            inMeta = statement->getInputMetadata(st);
            outMeta = statement->getOutputMetadata(st);
            const unsigned count = outMeta->getCount(st);
            for (unsigned i = 0; i < count; ++i) {
                OutField f;
                // The low bit of a Firebird type marks a nullable field, so it is cleared to
                // compare against SQL_TEXT and the others.
                f.type = outMeta->getType(st, i) & ~1u;
                f.subType = outMeta->getSubType(st, i);
                f.scale = outMeta->getScale(st, i);
                f.charSet = outMeta->getCharSet(st, i);
                f.length = outMeta->getLength(st, i);
                f.offset = outMeta->getOffset(st, i);
                f.nullOffset = outMeta->getNullOffset(st, i);
                outFields << f;
                Column c;
                c.name = cp1252::decode(QByteArray(outMeta->getAlias(st, i)));
                c.field = cp1252::decode(QByteArray(outMeta->getField(st, i)));
                c.relation = cp1252::decode(QByteArray(outMeta->getRelation(st, i)));
                c.type = columnType(f.type, f.subType);
                const bool text = f.type == SQL_TEXT || f.type == SQL_VARYING;
                // A text column's length is given in characters: a UTF8 VARCHAR(10) reports 40
                // bytes, and 40 divided by 4 gives 10.
                c.length = text ? int(f.length) / bytesPerChar(f.charSet) : int(f.length);
                c.scale = f.scale;
                c.charSet = int(f.charSet);
                c.nullable = outMeta->isNullable(st, i);
                columns << c;
            }
            // Sized from the server's message length; every fetch and every RETURNING row is
            // written here, and decode reads from it.
            outBuffer = QByteArray(int(outMeta->getMessageLength(st)), '\0');
        } catch (const Firebird::FbException &e) {
            releaseHandles();
            columns.clear();
            outFields.clear();
            type = 0;
            // The failure is charged to the statement's own transaction, even though preparing
            // used the read transaction.
            failIn(transaction(), e);
        }
        // positions and row are set only after success. row holds one value per column, which
        // readRow fills by index.
        positions = found;
        row = QList<QVariant>(columns.size());
    }

    // ------------------------------------------------ binding

    // A refusal of ours, not of the server's: nothing was sent, the connection's
    // error handler hears nothing, and the message is for whoever reads the box.
    [[noreturn]] static void refuse(const QString &message) { throw std::invalid_argument(message.toStdString()); }

    static Slot textSlot(const QString &name, const QVariant &v, unsigned charSet)
    {
        Slot s;
        s.null = false;
        s.type = SQL_VARYING;
        // Only octets keep their character set; every other text goes as WIN1252, including the
        // charSet 0 passed by the fallbacks for values that are not numbers.
        s.charSet = charSet == charsetOctets ? charsetOctets : charsetWin1252;
        if (v.typeId() != QMetaType::QByteArray)
            requireEncodable(v.toString());
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : cp1252::encode(v.toString());
        // The length word has 16 bits, so anything past 65535 bytes could not be described at all.
        if (bytes.size() > maxTextBytes)
            refuse(QStringLiteral("O texto do parâmetro %1 tem %2 bytes, mais que os %3 que o banco de dados aceita"
                                  " num parâmetro de texto.")
                       .arg(name)
                       .arg(bytes.size())
                       .arg(maxTextBytes));
        // Nothing is cut here: a text too long for its column is the server's to refuse.
        s.length = unsigned(qMax<qsizetype>(bytes.size(), 1));
        // VARCHAR layout: a 2-byte length, then the bytes. "abc" gives 5 bytes: the length 3, then
        // a, b, c.
        s.data = rawBytes(quint16(bytes.size())) + bytes;
        return s;
    }

    static Slot numberSlot(const QString &name, const QVariant &v, int scale)
    {
        Slot s;
        s.null = false;
        bool ok = true;
        // A Money value is taken through its double. Any other value must convert to a number;
        // when it does not, it goes as text and the server reports the mismatch.
        const double d = isMoney(v) ? v.value<core::Money>().toDouble() : v.toDouble(&ok);
        if (!ok)
            return textSlot(name, v, 0);  // the server says what is wrong with it
        // When scaledNumber gives an integer for the column's scale, it goes as a BIGINT read as n
        // times 10^scale. Otherwise the double goes as DOUBLE PRECISION and the server converts
        // it.
        const std::optional<qint64> n = scaledNumber(v, scale);
        if (n) {
            // Always as BIGINT of the column's scale: the server checks the range.
            s.type = SQL_INT64;
            s.scale = scale;
            s.length = 8;
            s.data = rawBytes(*n);
        } else {
            s.type = SQL_DOUBLE;
            s.length = 8;
            s.data = rawBytes(d);
        }
        return s;
    }

    static Slot doubleSlot(const QString &name, const QVariant &v)
    {
        bool ok = true;
        // Same number handling as numberSlot, without any scaling.
        const double d = isMoney(v) ? v.value<core::Money>().toDouble() : v.toDouble(&ok);
        if (!ok)
            return textSlot(name, v, 0);
        Slot s;
        s.null = false;
        s.type = SQL_DOUBLE;
        s.length = 8;
        s.data = rawBytes(d);
        return s;
    }

    // Dates go as their fields: no zone is consulted, so a local midnight that a
    // daylight-saving change skips is stored as the day it names. A text is refused:
    // the program writes dates day first, the server reads them month first.
    static Slot dateSlot(const QString &name, const QVariant &v, unsigned type)
    {
        QDate date;
        QTime time;
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            date = dt.date();
            time = dt.time();
            break;
        }
        // A bare date means midnight of that day.
        case QMetaType::QDate:
            date = v.toDate();
            time = QTime(0, 0);
            break;
        // A bare time leaves the date invalid, which only a TIME parameter accepts; the check
        // below refuses it for a DATE or TIMESTAMP.
        case QMetaType::QTime:
            time = v.toTime();
            break;
        default:
            // refuse does not return, so no case falls through past here.
            refuse(QStringLiteral("O parâmetro %1 pede uma data ou hora, e \"%2\" não é uma: datas vão como data,"
                                  " nunca como texto ou número.")
                       .arg(name, v.toString()));
        }
        if (type != SQL_TYPE_TIME && !date.isValid())
            refuse(QStringLiteral("O parâmetro %1 pede uma data e recebeu só uma hora.").arg(name));
        // A QDateTime whose time is not valid still stores its day, at midnight.
        if (!time.isValid())
            time = QTime(0, 0);
        Slot s;
        s.null = false;
        s.type = type;
        if (type == SQL_TIMESTAMP) {
            ISC_TIMESTAMP ts;
            ts.timestamp_date = encodeDate(date);
            ts.timestamp_time = encodeTime(time);
            s.data = rawBytes(ts);
        } else if (type == SQL_TYPE_DATE) {
            s.data = rawBytes(encodeDate(date));
        } else {
            s.data = rawBytes(encodeTime(time));
        }
        s.length = unsigned(s.data.size());
        return s;
    }

    // Writes the blob on the server in tra and returns its id.
    ISC_QUAD createBlob(const QVariant &v, Firebird::ITransaction *tra, fb::Status *st)
    {
        // Bytes go as they are; text is encoded as WIN1252, having already been checked in
        // slotFor.
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : cp1252::encode(v.toString());
        ISC_QUAD id{};
        // Created with no blob parameters, so the blob has the server's default subtype. The
        // column's subtype reaches the server only through the message metadata.
        Firebird::IBlob *blob = connection.attachment()->createBlob(st, tra, &id, 0, nullptr);
        try {
            for (qsizetype pos = 0; pos < bytes.size(); pos += blobSegment) {
                const qsizetype n = qMin<qsizetype>(blobSegment, bytes.size() - pos);
                blob->putSegment(st, unsigned(n), bytes.constData() + pos);
            }
            // On success close frees the interface, so release is called only on the failure path;
            // calling both would free it twice.
            blob->close(st);  // releases the interface
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    }

    static Slot slotFor(const QString &name, const QVariant &v, unsigned type, int subType, int scale,
                        unsigned charSet, unsigned length)
    {
        // A NULL keeps the server's own type, scale and length, so the metadata bind builds
        // matches what the server described; only the null flag is sent.
        if (isNull(v)) {
            Slot s;
            s.type = type;
            s.subType = subType;
            s.scale = scale;
            s.charSet = charSet;
            s.length = length;
            s.null = true;
            return s;
        }
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            return textSlot(name, v, charSet);
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return numberSlot(name, v, scale);
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return doubleSlot(name, v);
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            return dateSlot(name, v, type);
        case SQL_BLOB: {
            // The text is checked now, while nothing has been sent. The blob itself is written in
            // bind, once every input has passed.
            if (v.typeId() != QMetaType::QByteArray)
                requireEncodable(v.toString());
            Slot s;
            s.null = false;
            s.pendingBlob = true;
            s.type = SQL_BLOB;
            s.subType = subType;
            s.length = 8;
            return s;
        }
        case SQL_BOOLEAN: {
            Slot s;
            s.null = false;
            s.type = SQL_BOOLEAN;
            s.length = 1;
            s.data = rawBytes(FB_BOOLEAN(v.toBool() ? FB_TRUE : FB_FALSE));
            return s;
        }
        // This slot's null flag is 0 and it carries no data bytes.
        case SQL_NULL: {  // "? IS NULL": only the null flag matters
            Slot s;
            s.type = SQL_NULL;
            s.null = false;
            return s;
        }
        default:
            // Any other type gets the value as WIN1252 text, and the server converts it or refuses
            // it.
            return textSlot(name, v, 0);
        }
    }

    // Every input as it will be sent, checked before anything reaches the server
    // (a refused value throws std::invalid_argument). Blobs are written later.
    QList<Slot> inputs()
    {
        // Each failed metadata call goes through connection.fail, which throws, so count and the
        // types below are never used after a failure.
        const unsigned count = fb::call(connection, [&](fb::Status *st) { return inMeta->getCount(st); });
        QList<Slot> out;
        for (unsigned i = 0; i < count; ++i) {
            unsigned type = 0, charSet = 0, length = 0;
            int subType = 0, scale = 0;
            fb::call(connection, [&](fb::Status *st) {
                type = inMeta->getType(st, i) & ~1u;
                subType = inMeta->getSubType(st, i);
                scale = inMeta->getScale(st, i);
                charSet = inMeta->getCharSet(st, i);
                length = inMeta->getLength(st, i);
            });
            // A name never given through setParam gets an invalid QVariant, which isNull turns
            // into a NULL parameter.
            const QString name = positions.value(int(i));
            out << slotFor(name, params.value(name), type, subType, scale, charSet, length);
        }
        return out;
    }

    // Writes the pending blobs in tra and builds the input message: its own metadata
    // (a text's length is the text's) and the buffer. Returns nullptr when the
    // statement takes no parameter. Failures throw Firebird::FbException.
    Firebird::IMessageMetadata *bind(QList<Slot> &inputs, Firebird::ITransaction *tra, QByteArray &buffer,
                                     fb::Status *st)
    {
        const unsigned count = unsigned(inputs.size());
        if (count == 0)
            return nullptr;
        for (unsigned i = 0; i < count; ++i) {
            Slot &s = inputs[int(i)];
            if (s.pendingBlob) {
                // The blob is written in the same transaction the statement will run in, and its
                // id becomes the slot's 8 data bytes.
                s.data = rawBytes(createBlob(params.value(positions.value(int(i))), tra, st));
                s.pendingBlob = false;
            }
        }
        Firebird::IMetadataBuilder *builder = inMeta->getBuilder(st);
        Firebird::IMessageMetadata *meta = nullptr;
        try {
            for (unsigned i = 0; i < count; ++i) {
                const Slot &s = inputs.at(int(i));
                // Every input is declared nullable (low bit set), so a null flag can be sent for
                // any of them.
                builder->setType(st, i, s.type | 1u);
                builder->setSubType(st, i, s.subType);
                builder->setScale(st, i, s.scale);
                builder->setCharSet(st, i, s.charSet);
                builder->setLength(st, i, s.length);
            }
            meta = builder->getMetadata(st);
        } catch (...) {
            builder->release();
            throw;
        }
        // The builder has been used up once the metadata exists; the caller owns meta and must
        // release it.
        builder->release();
        try {
            // The buffer starts zeroed, so a NULL slot's data area stays zero and only its flag
            // says it is null.
            buffer = QByteArray(int(meta->getMessageLength(st)), '\0');
            for (unsigned i = 0; i < count; ++i) {
                const Slot &s = inputs.at(int(i));
                // Null flags are 16-bit: -1 for NULL, 0 for a value.
                const qint16 nullFlag = s.null ? -1 : 0;
                std::memcpy(buffer.data() + meta->getNullOffset(st, i), &nullFlag, sizeof nullFlag);
                if (!s.null && !s.data.isEmpty())
                    std::memcpy(buffer.data() + meta->getOffset(st, i), s.data.constData(), size_t(s.data.size()));
            }
        } catch (...) {
            meta->release();
            throw;
        }
        return meta;
    }

    // ------------------------------------------------ reading

    // Failures throw Firebird::FbException: the caller knows the transaction.
    QVariant decode(int index, Firebird::ITransaction *tra)
    {
        const OutField &f = outFields.at(index);
        const char *base = outBuffer.constData();
        // A non-zero null indicator makes the column an invalid QVariant.
        if (readAt<qint16>(base + f.nullOffset))
            return QVariant();
        const char *p = base + f.offset;
        const auto scaled = [&](qint64 n) -> QVariant {
            // A negative scale divides by a power of ten: 12345 at scale -2 becomes 123.45 as a
            // double. At scale 0 or above, the integer is returned unchanged.
            if (f.scale < 0)
                return double(n) / powerOfTen(-f.scale);
            return n;
        };
        switch (f.type) {
        case SQL_TEXT:
        case SQL_VARYING:
            return fb::decodeText(p, f.type, f.length, f.charSet);
        case SQL_SHORT: {
            const qint16 n = readAt<qint16>(p);
            // An unscaled SMALLINT or INTEGER comes back as int; an INT64 goes through scaled and
            // stays qint64 when unscaled.
            return f.scale < 0 ? scaled(n) : QVariant(int(n));
        }
        case SQL_LONG: {
            const qint32 n = readAt<qint32>(p);
            return f.scale < 0 ? scaled(n) : QVariant(int(n));
        }
        case SQL_INT64:
            return scaled(readAt<qint64>(p));
        case SQL_FLOAT:
            return double(readAt<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return readAt<double>(p);
        case SQL_TIMESTAMP: {
            const auto ts = readAt<ISC_TIMESTAMP>(p);
            // calendarDateTime builds the QDateTime from the stored fields.
            return core::calendarDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        }
        case SQL_TYPE_DATE:
            return decodeDate(readAt<ISC_DATE>(p));
        case SQL_TYPE_TIME:
            return decodeTime(readAt<ISC_TIME>(p));
        case SQL_BOOLEAN:
            return readAt<FB_BOOLEAN>(p) != FB_FALSE;
        case SQL_BLOB: {
            const auto id = readAt<ISC_QUAD>(p);
            // Text blobs in octets come back as bytes, like octet text columns.
            const bool text = f.subType == 1 && f.charSet != charsetOctets;
            // With deferBlobs set, only a reference is returned: the blob's id halves and whether
            // it is text. Nothing is read from the server.
            if (deferBlobs)
                return QVariant::fromValue(BlobRef{id.gds_quad_high, id.gds_quad_low, text});
            // Otherwise the whole blob is read now, in tra; a failure throws out to the fetch or
            // execute that called decode.
            const QByteArray bytes = fb::readBlob(connection.attachment(), tra, id);
            if (text)
                return cp1252::decode(bytes);
            return bytes;
        }
        default:
            return QVariant();
        }
    }

    void readRow(Firebird::ITransaction *tra)
    {
        // outFields and row were both sized from the same column count in prepareText.
        for (int i = 0; i < outFields.size(); ++i)
            row[i] = decode(i, tra);
    }

    void clearRow()
    {
        for (QVariant &v : row)
            v = QVariant();
    }

    // ------------------------------------------------ cursor

    void closeCursor()
    {
        if (!cursor)
            return;
        // The transaction already told transactionEnded that it ended; only the local interface is
        // freed.
        if (!cursorTransaction) {  // its transaction ended, and the server closed it then
            cursor->release();
            cursor = nullptr;
            return;
        }
        std::optional<Error> failure;
        try {
            fb::Status st;
            // On success close frees the interface; only a failed close needs release.
            cursor->close(&st);  // releases the interface
        } catch (const Firebird::FbException &e) {
            failure = fb::toError(e);
            cursor->release();
        }
        cursor = nullptr;
        Transaction *t = cursorTransaction;
        cursorTransaction = nullptr;
        // The transaction learns that its cursor is closed before any error is routed, because
        // connection.fail does not return. A failed close that is not a lost connection therefore
        // never reaches statementDone.
        t->cursorClosed();
        // A lost connection is not reported again: closing a cursor on a dead attachment can only
        // fail.
        if (failure && !fb::isLostConnection(failure->code())) {
            t->statementFailed(*failure);
            connection.fail(*failure);
        }
        t->statementDone();
    }

    // A fetch failed: the cursor is of no more use, and closing it on the server
    // can only fail too. Returns the transaction it was open in, if still there.
    Transaction *abandonCursor()
    {
        Transaction *t = cursorTransaction;
        if (cursor && t) {
            try {
                fb::Status st;
                // The close is tried only while the transaction is still there; if it throws, the
                // cursor stays set and is released below.
                cursor->close(&st);  // releases the interface
                cursor = nullptr;
            } catch (const Firebird::FbException &) {
            }
        }
        if (cursor)
            cursor->release();
        cursor = nullptr;
        cursorTransaction = nullptr;
        if (t)
            t->cursorClosed();
        // The caller uses the returned transaction to charge the fetch's error to it; nullptr
        // means the transaction had already ended.
        return t;
    }
};

Statement::Statement(Connection &connection, Transaction *transaction)
    : d(std::make_unique<Impl>(connection, transaction))
{
    // The connection keeps a list of its live statements, so it can tell them when a transaction
    // ends (transactionEnded) or when handles must go (dropHandles).
    connection.m_statements.append(this);
}

Statement::~Statement()
{
    try {
        // closeCursor can throw through connection.fail; a destructor must not let that escape.
        d->closeCursor();
    } catch (...) {
        // Already routed through the connection's error handler; a destructor can do no more.
    }
    d->releaseHandles();
    d->connection.m_statements.removeOne(this);
}

// Called for each statement when a transaction ends: the cursor loses its transaction, and the
// next fetch fails instead of reporting the end of the rows.
void Statement::transactionEnded(const Transaction *transaction)
{
    // Kept until closed, so that fetching from it reports the server's error
    // instead of passing for the end of the rows.
    if (d->cursor && d->cursorTransaction == transaction)
        d->cursorTransaction = nullptr;
}

// Frees every server handle without routing any error or calling statementDone. The SQL,
// parameters and columns stay, so the next execute prepares again.
void Statement::dropHandles()
{
    if (d->cursor && !d->cursorTransaction) {
        d->cursor->release();
        d->cursor = nullptr;
    }
    if (d->cursor) {
        try {
            fb::Status st;
            // A close that succeeds frees the interface; only a failed one needs release.
            d->cursor->close(&st);
        } catch (const Firebird::FbException &) {
            d->cursor->release();
        }
        d->cursor = nullptr;
        d->cursorTransaction->cursorClosed();
        d->cursorTransaction = nullptr;
    }
    d->releaseHandles();
}

void Statement::prepare(const QString &sql)
{
    // Any open cursor is closed first. wasPrepared stays false until prepareText succeeds, so
    // after a failure execute refuses to run.
    close();
    d->wasPrepared = false;
    d->sql = sql;
    d->params.clear();
    d->positions.clear();
    d->names.clear();
    d->nameSet.clear();
    d->affected = -1;
    d->prepareText();
    d->wasPrepared = true;
    // Duplicates are dropped here: ":A, :B, :A" gives positions A, B, A and names A, B.
    for (const QString &name : std::as_const(d->positions))
        if (!d->nameSet.contains(name)) {
            d->nameSet.insert(name);
            d->names << name;
        }
}

QString Statement::sql() const
{
    return d->sql;
}

bool Statement::cursorOpen() const
{
    // A cursor whose transaction ended still exists, but counts as closed.
    return d->cursor && d->cursorTransaction;
}

bool Statement::prepared() const
{
    return d->wasPrepared;
}

bool Statement::isSelect() const
{
    return d->isSelect();
}

QString Statement::plan() const
{
    if (!d->statement)
        return {};
    try {
        fb::Status st;
        // false asks for the plain plan rather than the detailed one.
        const char *text = d->statement->getPlan(&st, false);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    } catch (const Firebird::FbException &) {
        return {};  // a plan is only ever a hint
    }
}

bool Statement::isPlainSelect() const
{
    // The server calls a selectable EXECUTE BLOCK a select too, and says "for
    // update" for FOR UPDATE but not for WITH LOCK: the text settles both.
    if (d->type != isc_info_sql_stmt_select)
        return false;
    // Leading parentheses are allowed, so "(SELECT ...)" counts. A selectable EXECUTE BLOCK
    // matches neither SELECT nor WITH, and a statement with WITH LOCK or FOR UPDATE is rejected by
    // the second pattern.
    static const QRegularExpression head(QStringLiteral(R"(^[\s(]*(SELECT|WITH)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lock(QStringLiteral(R"(\bWITH\s+LOCK\b|\bFOR\s+UPDATE\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Comments are removed first, so a commented-out WITH LOCK neither counts nor hides the
    // SELECT.
    const QString text = sqltext::withoutComments(d->sql);
    return head.match(text).hasMatch() && !lock.match(text).hasMatch();
}

void Statement::setDeferBlobs(bool on)
{
    d->deferBlobs = on;
}

bool Statement::deferBlobs() const
{
    return d->deferBlobs;
}

QStringList Statement::paramNames() const
{
    return d->names;
}

bool Statement::hasParam(const QString &name) const
{
    // Names are matched without regard to case, since replaceNamedParams upper-cases them.
    return d->nameSet.contains(name.toUpper());
}

void Statement::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    // Setting a name the SQL does not use is an error, not something quietly ignored.
    if (!d->nameSet.contains(key))
        throw std::invalid_argument(QStringLiteral("A instrução não tem o parâmetro %1.").arg(name).toStdString());
    d->params.insert(key, value);
}

void Statement::setParams(const QVariantMap &values)
{
    // Stops at the first unknown name; the names already set keep their values.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setParam(it.key(), it.value());
}

void Statement::clearParams()
{
    d->params.clear();
}

void Statement::execute()
{
    if (!d->wasPrepared)
        throw std::logic_error("statement not prepared");
    // A cursor still open from an earlier run is closed first, which also ends that run in its
    // transaction.
    close();
    // After a reconnection the statement is prepared again on the new attachment.
    if (!d->statement || d->preparedOn != d->connection.attachment())
        d->prepareText();
    Transaction &t = d->transaction();
    d->affected = -1;
    // The row is cleared so that a failure below leaves no values from an earlier run.
    d->clearRow();

    // COMMIT and ROLLBACK end our transaction object, not one behind its back.
    if (d->type == isc_info_sql_stmt_commit) {
        t.commit();
        return;
    }
    if (d->type == isc_info_sql_stmt_rollback) {
        t.rollback();
        return;
    }

    // inputs() runs before anything is written, so a refused value sends nothing and leaves the
    // transaction untouched.
    QList<Slot> inputs = d->inputs();  // refused values stop here, before anything is sent
    Firebird::ITransaction *tra = t.handle();
    Firebird::IMessageMetadata *inMeta = nullptr;
    // Releases the input metadata when execute leaves by any path, including the throw from
    // failIn.
    struct ReleaseMeta {
        Firebird::IMessageMetadata *&m;
        ~ReleaseMeta() { if (m) m->release(); }
    } releaseIn{inMeta};
    try {
        fb::Status status;
        fb::Status *st = &status;
        QByteArray inBuffer;
        inMeta = d->bind(inputs, tra, inBuffer, st);
        void *inData = inMeta ? inBuffer.data() : nullptr;
        if (d->isSelect()) {
            // A select only opens the cursor here. statementDone waits until the cursor closes,
            // after the last fetch or an explicit close.
            d->cursor = d->statement->openCursor(st, tra, inMeta, inData, d->outMeta, 0);
            d->cursorTransaction = &t;
            t.cursorOpened();
            return;
        }
        const bool hasOutput = !d->outFields.isEmpty();
        // The output message is passed only for a statement with output columns, such as INSERT
        // ... RETURNING.
        d->statement->execute(st, tra, inMeta, inData, hasOutput ? d->outMeta : nullptr,
                              hasOutput ? d->outBuffer.data() : nullptr);
        d->affected = int(d->statement->getAffectedRecords(st));
        if (hasOutput)  // RETURNING: the row as the database stored it
            d->readRow(tra);
    } catch (const Firebird::FbException &e) {
        d->clearRow();
        d->failIn(t, e);
    }
    // Reached only on success; on failure failIn has already told the transaction and thrown.
    t.statementDone();
}

bool Statement::fetch()
{
    // With no cursor there are no rows, and this is not an error.
    if (!d->cursor)
        return false;
    // Once its transaction ended the fetch below fails: a cursor outlives nothing.
    Firebird::ITransaction *tra = d->cursorTransaction ? d->cursorTransaction->handle() : nullptr;
    try {
        fb::Status st;
        // Any result other than RESULT_OK means no more rows: the row is cleared and the cursor
        // closed, which calls statementDone on its transaction.
        if (d->cursor->fetchNext(&st, d->outBuffer.data()) != Firebird::IStatus::RESULT_OK) {
            d->clearRow();
            d->closeCursor();
            return false;
        }
        d->readRow(tra);
    } catch (const Firebird::FbException &e) {
        d->clearRow();
        const Error error = fb::toError(e);
        // The cursor is dropped before the error is routed, since connection.fail does not return.
        if (Transaction *t = d->abandonCursor())
            t->statementFailed(error);
        d->connection.fail(error);
    }
    return true;
}

void Statement::setTransaction(Transaction *transaction)
{
    if (transaction == d->explicitTransaction)
        return;
    // Changing the transaction closes any cursor, because a cursor belongs to the transaction it
    // was opened in.
    close();
    d->explicitTransaction = transaction;
}

Transaction *Statement::transaction() const
{
    return d->explicitTransaction;
}

void Statement::close()
{
    d->closeCursor();
}

int Statement::columnCount() const
{
    return int(d->columns.size());
}

const Column &Statement::column(int index) const
{
    return d->columns.at(index);
}

QList<Column> Statement::columns() const
{
    return d->columns;
}

QVariant Statement::value(int index) const
{
    // An index beyond the columns, or a row not yet fetched, gives an invalid QVariant.
    return d->row.value(index);
}

QVariant Statement::value(const QString &name) const
{
    // The first column whose alias matches, ignoring case, is used.
    for (int i = 0; i < d->columns.size(); ++i)
        if (d->columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return d->row.value(i);
    throw std::invalid_argument("no column named " + name.toStdString());
}

int Statement::rowsAffected() const
{
    return d->affected;
}

void Statement::exec(Connection &connection, const QString &sql, const QVariantMap &params, Transaction *transaction)
{
    // A temporary statement: its destructor closes whatever it opened and removes it from the
    // connection's list.
    Statement s(connection, transaction);
    s.prepare(sql);
    s.setParams(params);
    s.execute();
}

QVariant Statement::scalar(Connection &connection, const QString &sql, const QVariantMap &params,
                           Transaction *transaction)
{
    Statement s(connection, transaction);
    s.prepare(sql);
    return s.firstValue(params);
}

QVariant Statement::firstValue(const QVariantMap &params)
{
    setParams(params);
    execute();
    // A statement that is not a select gives the first value of its RETURNING row, or an invalid
    // QVariant when it has none.
    if (!isSelect())
        return value(0);
    // Only the first row is read; closing the cursor afterwards ends the statement in its
    // transaction.
    const QVariant v = fetch() ? value(0) : QVariant();
    close();
    return v;
}

namespace fb {

QVariant decodeText(const char *field, unsigned type, unsigned length, unsigned charSet)
{
    // A VARCHAR's length word is capped at the declared size: with a length of 10 and a word of
    // 300, only 10 bytes are read. A CHAR takes all length bytes.
    QByteArray bytes = type == SQL_VARYING ? QByteArray(field + 2, qMin<unsigned>(readAt<quint16>(field), length))
                                           : QByteArray(field, qsizetype(length));
    if (charSet == charsetOctets)
        return bytes;
    QString text = cp1252::decode(bytes);
    // Only trailing blanks are trimmed, and only for CHAR; a VARCHAR keeps its blanks.
    if (type == SQL_TEXT) {  // CHAR columns come padded with blanks
        qsizetype n = text.size();
        while (n > 0 && text.at(n - 1) == u' ')
            --n;
        text.truncate(n);
    }
    return text;
}

QByteArray readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *tra, ISC_QUAD id)
{
    QByteArray out;
    Status st;
    Firebird::IBlob *blob = attachment->openBlob(&st, tra, &id, 0, nullptr);
    try {
        char chunk[blobSegment];
        for (;;) {
            unsigned got = 0;
            // Partial segments are appended as well; the loop stops only on RESULT_NO_DATA.
            const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (r == Firebird::IStatus::RESULT_NO_DATA)
                break;
            out.append(chunk, got);
        }
        // On success close frees the interface, so release is called only when reading failed.
        blob->close(&st);  // releases the interface
    } catch (...) {
        blob->release();
        throw;
    }
    return out;
}

} // namespace fb

QString quoted(const QString &text)
{
    QString inner = text;
    // Each quote is doubled inside the literal: it's becomes 'it''s'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace db
