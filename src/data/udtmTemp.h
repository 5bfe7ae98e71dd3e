#pragma once
#include <QObject>

namespace db { class Connection; class Error; class Transaction; }
namespace ds { class Query; class ScriptRunner; }

// The second connection, to the temporary database. Nothing of it ever reaches the user:
// when the temporary database cannot be reached, the connection stays closed and the
// program works on without it.
class TdtmTemp : public QObject {
    Q_OBJECT
public:
    explicit TdtmTemp(QObject *parent = nullptr);
    ~TdtmTemp() override;

    db::Connection *conTemp = nullptr;
    db::Transaction *IBOTransaction = nullptr;
    ds::ScriptRunner *IB_Script = nullptr;
    ds::Query *qryCons = nullptr;

    void DataModuleCreate();
    void conTempError(const db::Error &error, bool &raise);
};

extern TdtmTemp *dtmTemp;
