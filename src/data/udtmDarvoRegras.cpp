#include "data/udtmDarvo.h"

void TdtmDarvo::bindRecordRules()
{
}
