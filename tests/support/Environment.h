#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// An environment variable set (or, with a null value, unset) while it lives. Its value from
// before, or its absence, comes back when it goes, whether the test got to its end or not.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace testsupport

// In a test function: something the test needs and cannot have here (why: what is missing,
// empty when nothing is). Under CI the set-up installs it, so its absence fails the test;
// elsewhere the test is skipped.
#define TESTSUPPORT_REQUIRE(why)                                                                                 \
    do {                                                                                                         \
        if (const QString missing = (why); !missing.isEmpty()) {                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                                 \
                QFAIL(qPrintable(missing));                                                                      \
            QSKIP(qPrintable(missing));                                                                          \
        }                                                                                                        \
    } while (false)
