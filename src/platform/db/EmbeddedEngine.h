#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// The engine cannot be set up safely; what() tells the user why, in UTF-8.
class EngineSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets up the in-process engine before the first database call of the process:
//  - a private Firebird root of this user (FIREBIRD) built from the system's
//    configuration, with SuperClassic (several programs share one database file),
//    no external function libraries, and only Srp logins over encrypted wires;
//  - the engine's lock folder (FIREBIRD_LOCK), fixed for the whole process at its
//    first attach: every program opening one database must use the same one.
// The overload without a database takes this user's private lock folder: for tools and
// throwaway databases. The one with the database a program is about to open takes
// the lock folder beside that database ("firebird-lock" in its folder), made on first
// use. FIREBIRD or FIREBIRD_LOCK set from outside are used, once checked. Once a lock
// folder is chosen, later calls keep it. Returns the root in use; throws EngineSetupError.
QString prepareEmbeddedEngine();
QString prepareEmbeddedEngine(const QString &databasePath);

// True when the engine in this process takes its shared locks through this program's
// functions, which keep a program killed while holding one from stopping the others on the
// database for good (EmbeddedEngine.cpp says how). prepareEmbeddedEngine refuses to go on
// without them.
bool sharedLocksSurviveKilledPrograms();

// The private root prepareEmbeddedEngine builds for the system's Firebird and the settings
// of this program (one per configuration, in this user's cache). Throws EngineSetupError.
QString engineRootFolder();

// A database reached through a server ("host:path", "host/port:path"), not a file opened
// in-process.
bool isServerPath(const QString &databasePath);

// The lock folder every program opening this database uses; empty for a server
// database ("host:path").
QString lockFolderFor(const QString &databasePath);

// Why folder cannot be the lock folder of databasePath (empty when it can): a link,
// not a folder, owned by another user (root excepted), or writable by users other
// than its owner and the database file's group.
QString lockFolderProblem(const QString &folder, const QString &databasePath);

// Makes the lock folder when it is missing (group of the database file, setgid, 2770;
// private 0700 when that group cannot be given) and checks it. Throws EngineSetupError.
void prepareLockFolder(const QString &folder, const QString &databasePath);

} // namespace db
