#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {

// A failure reported by the database: the first ISC code of the status vector
// (335544665 for a duplicate key ...), the SQLCODE, and the server's message lines.
class Error : public std::runtime_error {
public:
    Error(long code, int sqlCode, QStringList lines);

    long code() const { return m_code; }
    int sqlCode() const { return m_sqlCode; }
    const QStringList &lines() const { return m_lines; }
    QString message() const { return m_lines.join(QLatin1Char('\n')); }

private:
    long m_code;
    int m_sqlCode;
    QStringList m_lines;
};

// Well-known status codes the program answers by.
namespace isc {
inline constexpr long lock_conflict = 335544345;    // lock conflict on no wait transaction
inline constexpr long deadlock = 335544336;         // deadlock / update conflict
inline constexpr long update_conflict = 335544451;  // update conflicts with concurrent update
inline constexpr long unique_key_violation = 335544665;
inline constexpr long foreign_key = 335544466;
inline constexpr long no_dup = 335544349;           // attempt to store duplicate value
inline constexpr long network_error = 335544721;
inline constexpr long io_error = 335544344;
inline constexpr long shutdown = 335544528;
inline constexpr long conn_lost = 335544741;
} // namespace isc

} // namespace db
