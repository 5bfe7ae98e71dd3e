/*
 * Runs test statements through db::Statement on the connection of dtmSistema. connection() looks
 * that module up on each call and throws logic_error when it does not exist.
 */
#include "support/Sql.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"

#include <stdexcept>

namespace testsupport {
namespace {

db::Connection &connection()
{
    if (!dtmSistema)
        throw std::logic_error("testsupport::exec/scalar need the system data module");
    return *dtmSistema->IBODatabase;
}

} // namespace

void exec(const QString &sql, const QVariantMap &params)
{
    db::Statement::exec(connection(), sql, params);
}

QVariant scalar(const QString &sql, const QVariantMap &params)
{
    return db::Statement::scalar(connection(), sql, params);
}

} // namespace testsupport
