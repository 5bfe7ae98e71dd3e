#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {

// A failure reported by the database: the first ISC code of the status vector
// (335544665 for a duplicate key ...), the SQLCODE, and the server's message lines.
class Error : public std::runtime_error {
public:
    Error(long code, int sqlCode, QStringList lines, QList<long> codes = {});

    long code() const { return m_code; }
    int sqlCode() const { return m_sqlCode; }
    const QStringList &lines() const { return m_lines; }
    QString message() const { return m_lines.join(QLatin1Char('\n')); }
    // Every ISC code of the status vector, the first one included: the later ones tell
    // more (a network error whose host name did not resolve ...).
    const QList<long> &codes() const { return m_codes; }

private:
    long m_code;
    int m_sqlCode;
    QStringList m_lines;
    QList<long> m_codes;
};

// Well-known status codes the program answers by.
namespace isc {
inline constexpr long lock_conflict = 335544345;    // lock conflict on no wait transaction
inline constexpr long deadlock = 335544336;         // deadlock / update conflict
inline constexpr long update_conflict = 335544451;  // update conflicts with concurrent update
inline constexpr long random = 335544382;           // a text of its own, e.g. "cannot update erased record"
inline constexpr long lock_timeout = 335544510;     // lock time-out on wait transaction
inline constexpr long unique_key_violation = 335544665;
inline constexpr long foreign_key = 335544466;
inline constexpr long check_constraint = 335544558; // Operation violates CHECK constraint ... on view or table ...
inline constexpr long except = 335544517;           // exception N (raised by a trigger or procedure)
inline constexpr long no_dup = 335544349;           // attempt to store duplicate value
inline constexpr long network_error = 335544721;
inline constexpr long io_error = 335544344;
inline constexpr long shutdown = 335544528;
inline constexpr long conn_lost = 335544741;        // connection lost to database
inline constexpr long net_lookup_err = 335544704;   // failed to locate host machine
inline constexpr long net_read_err = 335544726;
inline constexpr long net_write_err = 335544727;
inline constexpr long att_shutdown = 335544856;
inline constexpr long string_truncation = 335544914; // string right truncation (a value too long for its column)
inline constexpr long arith_except = 335544321;      // arithmetic exception, numeric overflow, or string truncation
inline constexpr long numeric_out_of_range = 335544916; // numeric value is out of range (a number too large for its column)
inline constexpr long integer_overflow = 335544779;  // integer overflow (a scaled number beyond its type)
inline constexpr long float_overflow = 335544775;    // floating-point overflow
} // namespace isc

} // namespace db
