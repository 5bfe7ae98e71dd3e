#pragma once
#include "dataset/Types.h"
#include "report/Layout.h"

#include <QList>
#include <QString>
#include <tuple>

// The inventory position's in-memory table and its six built-in layouts.
namespace estoque {

// The fields of the in-memory table, in order: name, type, size.
const QList<std::tuple<QString, ds::FieldType, int>> &campos();

// Format 0 to 5: physical, financial, by class, by class and group, totals by class, totals by
// class and group.
report::Layout layout(int formato, const QString &titulo);

} // namespace estoque
