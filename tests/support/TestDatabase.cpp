/*
 * Builds template databases once per test process, held in function-level statics, and gives each
 * TestDatabase a copy of one in its own temporary folder. The full template runs
 * scripts/create-database on the source tree. A schema subset gets a numbered tree holding the
 * script and those files only, cached by the file list.
 */
#include "support/TestDatabase.h"

#include "db/EmbeddedEngine.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <stdexcept>

namespace testsupport {
namespace {

void createDatabase(const QString &script, const QString &path)
{
    QProcess p;
    // Merged channels put both output streams into the exception text; a run over 120 s also
    // fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, {path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("create-database failed: " + p.readAll().toStdString());
}

QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("template.fdb"));
    createDatabase(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), path);
    return path;
}

// The script run on a copy of the source tree that holds only these schema files; made
// once per set of files in a test process.
QString templateDatabase(const QStringList &schemaFiles)
{
    static QTemporaryDir dir;
    static QMap<QStringList, QString> made;
    if (made.contains(schemaFiles))
        return made.value(schemaFiles);
    // Each new set of files gets a folder numbered by how many were made before: 0 for the first,
    // 1 for the next.
    const QString tree = dir.filePath(QString::number(made.size()));
    const QString source = QString::fromUtf8(version::SourceDir);
    if (!QDir().mkpath(tree + QStringLiteral("/scripts")) || !QDir().mkpath(tree + QStringLiteral("/schema"))
        || !QFile::copy(source + QStringLiteral("/scripts/create-database"), tree + QStringLiteral("/scripts/create-database")))
        throw std::runtime_error("could not copy create-database");
    for (const QString &file : schemaFiles)
        if (!QFile::copy(source + QStringLiteral("/schema/") + file, tree + QStringLiteral("/schema/") + file))
            throw std::runtime_error("no schema file " + file.toStdString());
    const QString path = tree + QStringLiteral("/dados/template.fdb");
    createDatabase(tree + QStringLiteral("/scripts/create-database"), path);
    made.insert(schemaFiles, path);
    return path;
}

} // namespace

TestDatabase::TestDatabase() : TestDatabase(QStringList{})
{
}

TestDatabase::TestDatabase(const QStringList &schemaFiles)
{
    db::prepareEmbeddedEngine();
    m_path = m_dir.filePath(QStringLiteral("plimo.fdb"));
    // An empty list takes the full template rather than a tree with no schema files.
    if (!QFile::copy(schemaFiles.isEmpty() ? templateDatabase() : templateDatabase(schemaFiles), m_path))
        throw std::runtime_error("could not copy the template database");
    // The copy gets read and write for owner and group, and nothing for others.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

} // namespace testsupport
