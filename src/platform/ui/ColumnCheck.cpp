/*
 * columnRefusal tells why a value may not be stored in its field's column. BoxWrite, for its
 * lifetime, puts that check into the field's onValidate and the box's name into its display label,
 * and puts both back when destroyed.
 */
#include "ui/ColumnCheck.h"

#include "core/Cp1252.h"
#include "dataset/Field.h"
#include "dataset/Query.h"
#include "db/Columns.h"

namespace ui {

QString columnRefusal(const ds::Field &field, const QVariant &value, const QString &box)
{
    // Null and invalid values are never refused here.
    if (!value.isValid() || value.isNull())
        return {};
    if (field.dataType() == ds::FieldType::String || field.dataType() == ds::FieldType::Memo)
        return cp1252::refusal(box, value.toString());
    // Numbers are checked only for bound data fields of a Query that has a connection, against the
    // column's domain; any other case passes.
    if (!ds::isNumeric(field.dataType()) || !field.isData() || !field.bound())
        return {};
    auto *query = qobject_cast<ds::Query *>(field.dataset());
    if (!query || !query->connection())
        return {};
    const auto domain = db::columnDomain(*query->connection(), field.originRelation(), field.originColumn());
    if (!domain || db::fitsColumn(*domain, value))
        return {};
    return QStringLiteral("\"%1\" aceita valores %2.").arg(box, db::numberRange(*domain)->text());
}

BoxWrite::BoxWrite(ds::Field &field, const QString &box)
    : m_field(field), m_onValidate(field.onValidate), m_label(field.displayLabel())
{
    // An empty box name leaves the field untouched; the destructor then restores what is already
    // there.
    if (box.isEmpty())
        return;
    field.setDisplayLabel(box);
    // The field's own handler runs first and keeps its refusals; the lambda holds its own copy of
    // it.
    field.onValidate = [own = m_onValidate, box](ds::Field &f) {
        if (own)
            own(f);
        const QString refusal = columnRefusal(f, f.value(), box);
        if (!refusal.isEmpty())
            throw ds::Error(refusal);
    };
}

BoxWrite::~BoxWrite()
{
    m_field.onValidate = m_onValidate;
    m_field.setDisplayLabel(m_label);
}

} // namespace ui
