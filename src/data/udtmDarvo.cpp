#include "data/udtmDarvo.h"

#include "data/udtmSistema.h"

TdtmDarvo *dtmDarvo = nullptr;

TdtmDarvo::TdtmDarvo(QObject *parent) : data::DataModule(QStringLiteral("dtmDarvo"), dtmSistema->IBODatabase, parent)
{
    dtmDarvo = this;
    declareRegisters();
    declareCommercial();
}

TdtmDarvo::~TdtmDarvo()
{
    if (dtmDarvo == this)
        dtmDarvo = nullptr;
}

void TdtmDarvo::declareRegisters()
{
}
