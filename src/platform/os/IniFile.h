#pragma once
#include <QString>

namespace os {

// An INI file in Windows-1252, read and written the way the Windows programs
// that share these files do:
// - section and key names compare case-insensitively, accents included
//   ("[Atualização]" is "[ATUALIZAÇÃO]");
// - a key that is present but empty reads as "", only a missing key gives the default;
// - values are kept verbatim (surrounding blanks aside, no quoting);
// - every call reads the file afresh, every write goes to disk at once and keeps
//   the other lines, comments and their order; written lines end in CR LF;
// - lines end in CR LF, LF or a lone CR; a file saved as UTF-8 with a byte-order mark
//   is read and written as UTF-8, keeping its mark;
// - a missing file reads as empty and is created (folders too) by the first write.
// A file that cannot be read (no plain file, no permission, a NUL byte in it) and a
// write that cannot reach the disk throw std::runtime_error with the file's name.
class IniFile {
public:
    explicit IniFile(const QString &fileName) : m_fileName(fileName) {}
    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The default when the key is missing or its value is not a whole number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer flag: 0 is false, any other whole number true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // A section without keys counts as missing.
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    QString m_fileName;
};

} // namespace os
