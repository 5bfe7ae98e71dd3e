#include "os/RegistrySetting.h"
#include "core/CalendarTime.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>

namespace os {
namespace {

const QDate dayZero(1899, 12, 30);
constexpr qint64 msecsPerDay = 86400000;

// A date-time as the Windows programs keep it: whole days since 30/12/1899 and
// the time of day as the fraction, also for days before it (-1.25 is 29/12/1899 06:00).
double toDays(const QDateTime &value)
{
    if (!value.date().isValid())
        return 0;
    const double days = double(dayZero.daysTo(value.date()));
    const double fraction = double(value.time().msecsSinceStartOfDay()) / msecsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDays(double value)
{
    const double days = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - days) * msecsPerDay);
    QDate date = dayZero.addDays(qint64(days));
    if (msecs >= msecsPerDay) {
        msecs -= msecsPerDay;
        date = date.addDays(value < 0 ? -1 : 1);
    }
    return core::calendarDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QByteArray doubleBytes(double value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The settings file of a key path, and the group inside it that stands for the
// components below the second one.
struct Key {
    std::unique_ptr<QSettings> settings;
    QString group;

    Key(TRootRegistryKey root, const QString &path)
    {
        QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
        if (!parts.isEmpty() && parts.first().compare(u"Software", Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        if (parts.isEmpty())
            throw RegistryError(QStringLiteral("Falha ao criar a chave %1").arg(path));
        const QString organisation = parts.takeFirst();
        const QString application = parts.isEmpty() ? QString() : parts.takeFirst();
        group = parts.join(u'/');
        if (root == rHKEY_CURRENT_USER) {
            // Named by path, not by scope, so that the folder follows XDG_CONFIG_HOME
            // whenever it changes (Qt would keep the first one it saw).
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            const QString file = application.isEmpty() ? organisation : organisation + u'/' + application;
            settings = std::make_unique<QSettings>(folder + u'/' + file + QStringLiteral(".conf"), QSettings::IniFormat);
        } else {
            settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                                   organisation, application);
        }
        settings->setFallbacksEnabled(false);
    }

    QString name(const QString &valueName) const
    {
        return group.isEmpty() ? valueName : group + u'/' + valueName;
    }
};

} // namespace

QDateTime TRegistrySetting::asDateTime() const { return fromDays(m_dateTime); }

void TRegistrySetting::setAsDateTime(const QDateTime &value)
{
    m_dateTime = toDays(value);
    writeThrough(vtDateTime);
}

void TRegistrySetting::setAsFloat(double value)
{
    m_float = value;
    writeThrough(vtFloat);
}

void TRegistrySetting::setAsInteger(qint32 value)
{
    m_integer = value;
    writeThrough(vtInteger);
}

void TRegistrySetting::setAsString(const QString &value)
{
    m_string = value;
    writeThrough(vtString);
}

void TRegistrySetting::setValueType(TKeyType type)
{
    m_valueType = type;
    m_active = false;
}

void TRegistrySetting::writeThrough(TKeyType kind)
{
    if (m_active && m_valueType == kind)
        writeValue();
}

void TRegistrySetting::setActive(bool active)
{
    if (!active) {
        m_active = false;
        return;
    }
    // Active only once the value has been read: a failed read must not leave
    // assignments writing over a value of another kind.
    m_active = false;
    {
        const Key key(m_rootKey, m_path);
        if (!key.settings->contains(key.name(m_valueName)))
            writeValue();
    }
    const Key key(m_rootKey, m_path);
    const QVariant stored = key.settings->value(key.name(m_valueName));
    const RegistryError wrongKind(QStringLiteral("Tipo de dado inválido para '%1'").arg(m_valueName));
    switch (m_valueType) {
    case vtDateTime:
    case vtFloat: {
        if (stored.typeId() != QMetaType::QByteArray || stored.toByteArray().size() != sizeof(double))
            throw wrongKind;
        double value;
        std::memcpy(&value, stored.toByteArray().constData(), sizeof value);
        (m_valueType == vtFloat ? m_float : m_dateTime) = value;
        break;
    }
    case vtInteger: {
        bool ok = false;
        const qint32 value = stored.typeId() == QMetaType::QString ? stored.toString().toInt(&ok, 10) : 0;
        if (!ok)
            throw wrongKind;
        m_integer = value;
        break;
    }
    case vtString:
        if (stored.typeId() != QMetaType::QString)
            throw wrongKind;
        m_string = stored.toString();
        break;
    }
    m_active = true;
}

void TRegistrySetting::writeValue()
{
    QVariant value;
    switch (m_valueType) {
    case vtDateTime: value = doubleBytes(m_dateTime); break;
    case vtFloat: value = doubleBytes(m_float); break;
    // As text, so that what this process reads back is what another one reads from the file.
    case vtInteger: value = QString::number(m_integer); break;
    case vtString: value = m_string; break;
    }
    const Key key(m_rootKey, m_path);
    key.settings->setValue(key.name(m_valueName), value);
    key.settings->sync();
    if (key.settings->status() != QSettings::NoError)
        throw RegistryError(QStringLiteral("Falha ao gravar o valor '%1' em %2")
                                .arg(m_valueName, key.settings->fileName()));
}

} // namespace os
