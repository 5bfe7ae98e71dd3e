#include "data/udtmDarvo.h"

void TdtmDarvo::declareCommercial()
{
}
