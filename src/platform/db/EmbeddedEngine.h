#pragma once
#include <QString>

namespace db {

// Sets up the in-process engine so that several programs on one machine can share a
// database file: a private Firebird root (SuperClassic) named by FIREBIRD. Must run
// before the first database call of the process. Does nothing when FIREBIRD is
// already set. Returns the root in use.
QString prepareEmbeddedEngine();

} // namespace db
