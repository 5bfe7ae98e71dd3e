/*
 * Builds each version text once, at construction, by decoding the matching compiled-in string of
 * the version namespace as UTF-8; the accessors only return these strings.
 */
#include "os/AppVerInfo.h"

#include "Version.h"

namespace os {

TAppVerInfo::TAppVerInfo()
    : m_companyName(QString::fromUtf8(version::CompanyName))
    , m_fileDescription(QString::fromUtf8(version::FileDescription))
    , m_fileVersion(QString::fromUtf8(version::FileVersion))
    , m_legalCopyright(QString::fromUtf8(version::LegalCopyright))
    , m_originalFilename(QString::fromUtf8(version::OriginalFilename))
    , m_comments(QString::fromUtf8(version::Comments))
{
}

} // namespace os
