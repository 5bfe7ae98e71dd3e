/*
 * Exercises the registry-style setting object against INI files that the tests redirect into a
 * fresh temporary folder for each test. A setting is built from a key path, a value name and a
 * kind. It is then switched active, which reads the stored value, or writes the held one when
 * nothing is stored yet. While active, a setter of the setting's own kind writes through. Each
 * check reads the file back with a separate QSettings, the way another process would, so only what
 * reached disk counts.
 */
#include "core/CalendarTime.h"
#include "os/RegistrySetting.h"
#include "support/TestMain.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

using namespace os;

class TestRegistrySetting : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;

    // The file that the key path "Software\\Quelvora\\Plimo" lands in, as the write checks below
    // confirm; "Software\\Quelvora" lands in "Quelvora.conf" one level up.
    QString plimoConf() const { return m_config->filePath(QStringLiteral("Quelvora/Plimo.conf")); }

    // What another process would read from the file.
    QVariant stored(const QString &file, const QString &key) const
    {
        // A fresh QSettings on every call reads the file as it stands now, not anything the
        // setting under test holds in memory.
        return QSettings(file, QSettings::IniFormat).value(key);
    }

    // Returns an inactive setting, so nothing is read or written until a test calls
    // setActive(true); the root key is left at its default, which the first test checks is
    // HKEY_CURRENT_USER.
    static TRegistrySetting setting(TKeyType type, const QString &path = QStringLiteral("Software\\Quelvora\\Plimo"),
                                    const QString &name = QStringLiteral("OcultarNotas"))
    {
        TRegistrySetting s;
        s.setPath(path);
        s.setValueName(name);
        s.setValueType(type);
        return s;
    }

private slots:
    void init()
    {
        // A folder of its own for every test: nothing read comes from an earlier one.
        m_config = std::make_unique<QTemporaryDir>();
        // The setting resolves its files under this variable, so it must be set before any setting
        // is built; otherwise the plimoConf() paths would not match where the writes go.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    }

    void activatingMissingIntegerWritesHeldValue()
    {
        TRegistrySetting reg = setting(vtInteger);
        QCOMPARE(reg.rootKey(), rHKEY_CURRENT_USER);
        reg.setActive(true);
        QVERIFY(reg.active());
        // No value was stored, so activation writes the held default of 0 and then reads that same
        // 0 back.
        QCOMPARE(reg.asInteger(), 0);
        QCOMPARE(stored(plimoConf(), QStringLiteral("OcultarNotas")).toString(), QStringLiteral("0"));
    }

    void integerWritesOnlyWhileActive()
    {
        TRegistrySetting reg = setting(vtInteger);
        reg.setAsInteger(5);
        // Setting a value while inactive touches nothing: the file does not even exist yet.
        QVERIFY(!QFile::exists(plimoConf()));
        reg.setActive(true);  // missing: the held 5 is written, then read
        QCOMPARE(reg.asInteger(), 5);
        reg.setAsInteger(7);
        QCOMPARE(stored(plimoConf(), QStringLiteral("OcultarNotas")).toString(), QStringLiteral("7"));
    }

    void assignmentsThatMustNotWrite()
    {
        TRegistrySetting reg = setting(vtInteger);
        reg.setActive(true);
        // A setter of another kind changes what is held (asString gives "1") but never writes to
        // an integer setting.
        reg.setAsString(QStringLiteral("1"));  // another kind
        reg.setAsFloat(1.5);
        QCOMPARE(reg.asString(), QStringLiteral("1"));
        reg.setActive(false);                  // deactivating
        reg.setAsInteger(2);
        reg.setActive(false);                  // not even when inactive with a new value
        reg.setActive(true);                   // reads 0 back over the held 2
        QCOMPARE(reg.asInteger(), 0);
        reg.setValueType(vtString);            // a new kind deactivates
        QVERIFY(!reg.active());
        reg.setAsString(QStringLiteral("x"));
        // Every assignment above was one that must not write, so the file still holds the 0
        // written by the first activation.
        QCOMPARE(stored(plimoConf(), QStringLiteral("OcultarNotas")).toString(), QStringLiteral("0"));
    }

    void existingValueIsReadNotOverwritten()
    {
        {
            QSettings other(m_config->filePath(QStringLiteral("Quelvora.conf")), QSettings::IniFormat);
            other.setValue(QStringLiteral("Usuario"), QStringLiteral("bredux"));
        }
        TRegistrySetting reg = setting(vtString, QStringLiteral("Software\\Quelvora"), QStringLiteral("Usuario"));
        // The held "outro" loses to the stored "bredux" at activation, and the stored value is not
        // overwritten.
        reg.setAsString(QStringLiteral("outro"));
        reg.setActive(true);
        QCOMPARE(reg.asString(), QStringLiteral("bredux"));
        // Written while active, and then read through a second, separate setting; the comma and
        // the accent must survive the file intact.
        reg.setAsString(QStringLiteral("Silva, João"));
        TRegistrySetting again = setting(vtString, QStringLiteral("Software\\Quelvora"), QStringLiteral("Usuario"));
        again.setActive(true);
        QCOMPARE(again.asString(), QStringLiteral("Silva, João"));
    }

    void kindsRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit
        // in an int.
        QTest::newRow("integer") << int(vtInteger) << u"Software\\Quelvora\\Plimo"_qs << QVariant(-2147483647 - 1);
        QTest::newRow("text") << int(vtString) << u"Software\\Quelvora"_qs << QVariant(u"@ação"_qs);
        // 0.1 has no exact binary form, and the QVariant comparison demands the very same double
        // back, so storing floats must lose no bits.
        QTest::newRow("float") << int(vtFloat) << u"Software\\Quelvora\\Plimo"_qs << QVariant(0.1);
        QTest::newRow("date-time, deeper key") << int(vtDateTime) << u"Software\\Quelvora\\Plimo\\Janelas\\Login"_qs
                                               << QVariant(core::calendarDateTime(QDate(2024, 3, 15), QTime(13, 45, 30, 500)));
        QTest::newRow("date-time before 1899") << int(vtDateTime) << u"Software\\Quelvora"_qs
                                               << QVariant(core::calendarDateTime(QDate(1850, 7, 1), QTime(18, 0)));
    }

    void kindsRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        // Dispatches on the row's kind to the matching setter; a setter of another kind would not
        // write at all.
        const auto assign = [&](TRegistrySetting &reg) {
            switch (type) {
            case vtInteger: reg.setAsInteger(value.toInt()); break;
            case vtString: reg.setAsString(value.toString()); break;
            case vtFloat: reg.setAsFloat(value.toDouble()); break;
            case vtDateTime: reg.setAsDateTime(value.toDateTime()); break;
            }
        };
        const auto held = [&](const TRegistrySetting &reg) {
            switch (type) {
            case vtInteger: return QVariant(reg.asInteger());
            case vtString: return QVariant(reg.asString());
            case vtFloat: return QVariant(reg.asFloat());
            // The default branch covers vtDateTime, the only kind left among the rows.
            default: return QVariant(reg.asDateTime());
            }
        };
        TRegistrySetting writer = setting(TKeyType(type), path, QStringLiteral("Valor"));
        // Activated before assigning: the first activation finds nothing stored and writes the
        // default, then the assignment writes the row's value because the setting is active.
        writer.setActive(true);
        assign(writer);
        // A second object with the same path and name, so the value can only come from the file.
        TRegistrySetting reader = setting(TKeyType(type), path, QStringLiteral("Valor"));
        reader.setActive(true);
        QCOMPARE(held(reader), value);
    }

    // Date-times are stored as the Windows programs keep them: days since 30/12/1899.
    void dateTimeIsStoredAsDays_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<double>("days");
        // 2024-01-01 is 45292 days after 1899-12-30, and noon adds half a day, giving 45292.5.
        QTest::newRow("noon") << QDateTime(QDate(2024, 1, 1), QTime(12, 0)) << 45292.5;
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        // One day and six hours before day zero gives -1.25, not -1 + 0.25 = -0.75: the fraction
        // of the day runs away from zero, just like the whole days.
        QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    }

    void dateTimeIsStoredAsDays()
    {
        QFETCH(QDateTime, value);
        QFETCH(double, days);
        TRegistrySetting reg = setting(vtDateTime, QStringLiteral("Software\\Quelvora"), QStringLiteral("Quando"));
        // Held before activation; nothing is stored yet, so activation writes this value.
        reg.setAsDateTime(value);
        reg.setActive(true);
        const QVariant raw = stored(m_config->filePath(QStringLiteral("Quelvora.conf")), QStringLiteral("Quando"));
        // Stored as raw bytes, not as text: the file holds a byte array exactly one double long.
        QCOMPARE(raw.typeId(), int(QMetaType::QByteArray));
        QCOMPARE(raw.toByteArray().size(), qsizetype(sizeof(double)));
        double onDisk;
        // The bytes are taken in the host's byte order and compared with no tolerance.
        std::memcpy(&onDisk, raw.toByteArray().constData(), sizeof onDisk);
        QCOMPARE(onDisk, days);
    }

    void valueOfAnotherKindIsAnError_data()
    {
        QTest::addColumn<QVariant>("onDisk");
        QTest::addColumn<int>("type");
        QTest::newRow("text read as integer") << QVariant(u"abc"_qs) << int(vtInteger);
        // Even text that parses as a number is refused when the setting expects a float.
        QTest::newRow("integer read as float") << QVariant(u"12"_qs) << int(vtFloat);
        // Eight zero bytes are exactly the size of a stored double, yet a text setting still
        // rejects them.
        QTest::newRow("float read as text") << QVariant(QByteArray(8, '\0')) << int(vtString);
        // Four bytes are too short to hold the double a date-time needs.
        QTest::newRow("short binary read as date-time") << QVariant(QByteArray(4, '\0')) << int(vtDateTime);
    }

    void valueOfAnotherKindIsAnError()
    {
        QFETCH(QVariant, onDisk);
        QFETCH(int, type);
        {
            QSettings other(plimoConf(), QSettings::IniFormat);
            other.setValue(QStringLiteral("Valor"), onDisk);
        }
        TRegistrySetting reg = setting(TKeyType(type), QStringLiteral("Software\\Quelvora\\Plimo"), QStringLiteral("Valor"));
        // Activation throws on a mismatched kind and leaves the setting inactive; the stored value
        // must be left unchanged, not replaced by the held default.
        QVERIFY_THROWS_EXCEPTION(RegistryError, reg.setActive(true));
        QVERIFY(!reg.active());
        QCOMPARE(stored(plimoConf(), QStringLiteral("Valor")), onDisk);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestRegistrySetting)
#include "tst_registrysetting.moc"
