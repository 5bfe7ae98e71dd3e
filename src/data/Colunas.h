#pragma once
#include "data/DataModule.h"

// Columns of a declaration built one by one, for the modules that list them in code rather
// than as text.
namespace data::colunas {

inline Column inteiro(const QString &name, bool required = false)
{
    return {name, ds::FieldType::Integer, 0, {}, {}, required};
}
inline Column texto(const QString &name, int size) { return {name, ds::FieldType::String, size}; }
inline Column real(const QString &name, const QString &format = {}) { return {name, ds::FieldType::Float, 0, {}, format}; }
inline Column moeda(const QString &name) { return {name, ds::FieldType::Money}; }
inline Column dataHora(const QString &name) { return {name, ds::FieldType::DateTime}; }
inline Column memo(const QString &name) { return {name, ds::FieldType::Memo}; }

// The user and time stamp every table of the modules carries.
inline QList<Column> carimbo() { return {inteiro(QStringLiteral("ID_USUARIO")), dataHora(QStringLiteral("DT_ATUALIZACAO"))}; }

} // namespace data::colunas
