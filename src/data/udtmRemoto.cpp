#include "data/udtmRemoto.h"

TdtmRemoto *dtmRemoto = nullptr;

TdtmRemoto::TdtmRemoto(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmRemoto"));
}
