#pragma once
#include "data/DataModule.h"

#include <QStringList>

namespace testsupport {

// What differs between a module's declarations and the database: a declared column its
// dataset's SQL does not bring, or brings with another kind of type or another size. One
// line per difference, naming the dataset and the column; none when they agree.
QStringList declarationProblems(const data::DataModule &module);

} // namespace testsupport
