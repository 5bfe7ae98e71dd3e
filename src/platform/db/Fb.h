#pragma once
// Internal to db/: the Firebird OO API entry points and the turning of a failed
// call's status into our Error.
#include "db/Connection.h"
#include "db/Error.h"

#include <firebird/Interface.h>
#include <utility>

namespace db::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();

// One status for one call site; failures throw Firebird::FbException.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};

Error toError(const Firebird::IStatus *status);
inline Error toError(const Firebird::FbException &e) { return toError(e.getStatus()); }

// Codes that mean the attachment is gone (network, shutdown): whatever is still
// open on it can only be forgotten.
bool isLostConnection(long code);

// Runs f(status); a failure goes through the connection's error routing.
template <class F>
auto call(Connection &connection, F &&f) -> decltype(f(std::declval<Status *>()))
{
    try {
        Status status;
        return f(&status);
    } catch (const Firebird::FbException &e) {
        connection.fail(toError(e));
    }
}

} // namespace db::fb
