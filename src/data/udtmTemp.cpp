/*
 * Opens the second connection, to the temporary database whose name and password come from the
 * system module. An auto-committing transaction, a script runner and a query are built over it.
 * The constructor builds these parts, then connects at once. conTempError turns any database error
 * into a quiet disconnect.
 */
#include "data/udtmTemp.h"

#include "core/Abort.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/ScriptRunner.h"
#include "db/Connection.h"
#include "db/Transaction.h"

TdtmTemp *dtmTemp = nullptr;

TdtmTemp::TdtmTemp(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmTemp"));
    // The destructor clears this global only when it still points here.
    dtmTemp = this;
    conTemp = new db::Connection(this);
    conTemp->setObjectName(QStringLiteral("conTemp"));
    conTemp->onError = [this](const db::Error &e, bool &raise) { conTempError(e, raise); };
    IBOTransaction = new db::Transaction(*conTemp, db::Transaction::Isolation::Concurrency);
    IBOTransaction->setAutoCommit(true);
    IB_Script = new ds::ScriptRunner(*conTemp);
    qryCons = new ds::Query(conTemp, this);
    qryCons->setObjectName(QStringLiteral("qryCons"));
    DataModuleCreate();
}

TdtmTemp::~TdtmTemp()
{
    if (dtmTemp == this)
        dtmTemp = nullptr;
    // The script runner and transaction have no QObject parent, so they are deleted by hand. This
    // happens before conTemp, a child, goes with the QObject.
    delete IB_Script;
    delete IBOTransaction;
}

void TdtmTemp::DataModuleCreate()
{
    // Without dtmSistema the name is empty and no password is set, so the connect attempt fails
    // into the catch below.
    conTemp->setDatabaseName(dtmSistema ? dtmSistema->BancoTemp : QString());
    if (dtmSistema)
        conTemp->setPassword(dtmSistema->IBODatabase->password());
    try {
        conTemp->connect();
    } catch (const core::Abort &) {
        // conTempError closed it: the program goes on without the temporary database.
    }
}

void TdtmTemp::conTempError(const db::Error &, bool &raise)
{
    // Clearing raise keeps the error from the user, and failures of the disconnect itself are
    // swallowed as well.
    raise = false;
    try {
        conTemp->disconnect();
    } catch (...) {
    }
}
