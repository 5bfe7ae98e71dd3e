/*
 * Checks each dataset declaration of a data module against what the database reports for that
 * dataset's SQL. Each statement is only prepared, and its result columns are gathered under
 * upper-case names, with repeats suffixed. Each declared column is then looked up by name, its
 * kind is compared through sameKind, and for text columns its size is compared too. Every mismatch
 * or preparation error becomes one readable line.
 */
#include "support/Declarations.h"

#include "db/Statement.h"

#include <QHash>

namespace testsupport {

namespace {

// Whether a declared field type can hold what the database column holds.
bool sameKind(ds::FieldType declared, const db::Column &c)
{
    using ds::FieldType;
    using db::ColumnType;
    // A negative scale marks an integer column holding a fixed-point number, so it matches the
    // floating field types rather than the whole-number ones.
    const bool scaled = c.scale < 0;
    switch (declared) {
    // A declaration with no type accepts any column.
    case FieldType::Unknown:
        return true;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return !scaled && (c.type == ColumnType::SmallInt || c.type == ColumnType::Integer || c.type == ColumnType::BigInt);
    case FieldType::Float:
    case FieldType::Money:
        return c.type == ColumnType::Float || c.type == ColumnType::Double
               || (scaled && (c.type == ColumnType::SmallInt || c.type == ColumnType::Integer || c.type == ColumnType::BigInt));
    case FieldType::String:
        return c.type == ColumnType::Text;
    case FieldType::Memo:
        return c.type == ColumnType::TextBlob;
    case FieldType::Blob:
        // A plain blob field may also read a text blob, while Memo takes only text blobs.
        return c.type == ColumnType::Blob || c.type == ColumnType::TextBlob;
    case FieldType::DateTime:
        return c.type == ColumnType::Timestamp || c.type == ColumnType::Date || c.type == ColumnType::Time;
    case FieldType::Boolean:
        return c.type == ColumnType::Boolean;
    }
    return false;
}

} // namespace

QStringList declarationProblems(const data::DataModule &module)
{
    QStringList problems;
    for (const data::Declaration &d : module.declarations()) {
        // Rebuilt for every declaration, so names never leak between datasets.
        QHash<QString, db::Column> columns;
        try {
            db::Statement st(*module.connection());
            st.prepare(d.sql);
            for (const db::Column &c : st.columns()) {
                // A repeated name reads with a suffix, as the dataset names it ("TX_DESCRICAO_1").
                QString name = c.name.toUpper();
                if (columns.contains(name)) {
                    int n = 1;
                    // Skips suffixes already taken: if the SQL also brings a column literally
                    // named TX_DESCRICAO_1, a second TX_DESCRICAO becomes TX_DESCRICAO_2.
                    while (columns.contains(name + QLatin1Char('_') + QString::number(n)))
                        ++n;
                    name += QLatin1Char('_') + QString::number(n);
                }
                columns.insert(name, c);
            }
        } catch (const std::exception &e) {
            // A statement that fails to prepare yields a single line, with the error text squeezed
            // onto one line by simplified(), and none of its columns are checked.
            problems << QStringLiteral("%1: %2").arg(d.name, QString::fromLocal8Bit(e.what()).simplified());
            continue;
        }
        for (const data::Column &c : d.columns) {
            // Both sides are upper-cased, so the match ignores case.
            const auto it = columns.constFind(c.name.toUpper());
            if (it == columns.constEnd()) {
                problems << QStringLiteral("%1.%2: not brought by the SQL").arg(d.name, c.name);
                continue;
            }
            // A type mismatch is reported with the raw enum numbers. Size is compared only when
            // the types agree, the declared size is positive and the column is text: declared 30
            // against VARCHAR(40) gives one line.
            if (!sameKind(c.type, *it))
                problems << QStringLiteral("%1.%2: declared type %3, column type %4")
                                .arg(d.name, c.name)
                                .arg(int(c.type))
                                .arg(int(it->type));
            else if (c.size > 0 && it->type == db::ColumnType::Text && c.size != it->length)
                problems << QStringLiteral("%1.%2: declared size %3, column size %4")
                                .arg(d.name, c.name)
                                .arg(c.size)
                                .arg(it->length);
        }
    }
    return problems;
}

} // namespace testsupport
