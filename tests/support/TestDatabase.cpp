#include "support/TestDatabase.h"

#include "db/EmbeddedEngine.h"
#include "Version.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace testsupport {
namespace {

QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("template.fdb"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("create-database failed: " + p.readAll().toStdString());
    return path;
}

} // namespace

TestDatabase::TestDatabase()
{
    db::prepareEmbeddedEngine();
    m_path = m_dir.filePath(QStringLiteral("plimo.fdb"));
    if (!QFile::copy(templateDatabase(), m_path))
        throw std::runtime_error("could not copy the template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

} // namespace testsupport
