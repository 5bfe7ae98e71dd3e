#pragma once
#include <QString>

namespace os {

// The version texts of the program. They are compiled in, so they read the same
// on every system whatever its language, and never change while it runs.
class TAppVerInfo {
public:
    TAppVerInfo();

    const QString &companyName() const { return m_companyName; }
    const QString &fileDescription() const { return m_fileDescription; }
    const QString &fileVersion() const { return m_fileVersion; }
    const QString &legalCopyright() const { return m_legalCopyright; }
    const QString &originalFilename() const { return m_originalFilename; }
    const QString &comments() const { return m_comments; }

private:
    QString m_companyName;
    QString m_fileDescription;
    QString m_fileVersion;
    QString m_legalCopyright;
    QString m_originalFilename;
    QString m_comments;
};

using AppVerInfo = TAppVerInfo;

} // namespace os
