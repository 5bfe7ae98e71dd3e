#pragma once
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace os {

enum TRootRegistryKey { rHKEY_CLASSES_ROOT, rHKEY_CURRENT_USER, rHKEY_LOCAL_MACHINE, rHKEY_CURRENT_CONFIG };
enum TKeyType { vtDateTime, vtFloat, vtInteger, vtString };

// The stored value has another kind than the setting expects, or the key could
// not be opened or written.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One named value under a key path such as "Software\Quelvora\Plimo", kept in a
// settings file: the first component after "Software" is the file
// ($XDG_CONFIG_HOME/Quelvora.conf), the second its sub-file (Quelvora/Plimo.conf),
// deeper ones groups inside it. The current user's root is the user's folder,
// every other root the system's.
//
// Switching it active reads the value, writing the held one first when there is
// none; while active, assigning the property of the setting's kind writes it at
// once. Assigning another kind only changes the held field. Changing the kind
// deactivates; deactivating never writes.
// Integers and texts are stored as plain text, floats and date-times as the 8
// bytes of the IEEE double; reading a value of another kind throws RegistryError.
class TRegistrySetting {
public:
    TRegistrySetting() = default;

    bool active() const { return m_active; }
    // true reads (and may write, see above); throws RegistryError, leaving it inactive.
    void setActive(bool active);

    // A calendar value (core::calendarDateTime): the day and time kept, no zone.
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value);
    double asFloat() const { return m_float; }
    void setAsFloat(double value);
    qint32 asInteger() const { return m_integer; }
    void setAsInteger(qint32 value);
    QString asString() const { return m_string; }
    void setAsString(const QString &value);

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    TRootRegistryKey rootKey() const { return m_rootKey; }
    void setRootKey(TRootRegistryKey rootKey) { m_rootKey = rootKey; }
    QString valueName() const { return m_valueName; }
    void setValueName(const QString &name) { m_valueName = name; }
    TKeyType valueType() const { return m_valueType; }
    void setValueType(TKeyType type);

private:
    void writeThrough(TKeyType kind);
    void writeValue();

    bool m_active = false;
    double m_dateTime = 0;  // days since 30/12/1899, the fraction the time of day
    double m_float = 0;
    qint32 m_integer = 0;
    QString m_string;
    QString m_path;
    TRootRegistryKey m_rootKey = rHKEY_CURRENT_USER;
    QString m_valueName;
    TKeyType m_valueType = vtDateTime;
};

using RegistrySetting = TRegistrySetting;

} // namespace os
