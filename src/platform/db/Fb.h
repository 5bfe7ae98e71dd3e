#pragma once
// Internal to db/: the Firebird OO API entry points and the turning of a failed
// call's status into our Error.
#include "db/Connection.h"
#include "db/Error.h"

#include <QByteArray>
#include <QVariant>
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

// The value of a CHAR (SQL_TEXT) or VARCHAR (SQL_VARYING) field of a message whose
// declared size is length bytes: the length word of a VARCHAR is believed only up
// to that size, whatever the server sent; CHAR padding is trimmed. Octets come
// back as QByteArray, any other character set as WIN1252 text.
QVariant decodeText(const char *field, unsigned type, unsigned length, unsigned charSet);

// The whole contents of a blob, read in tra. Failures throw Firebird::FbException.
QByteArray readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *tra, ISC_QUAD id);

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
