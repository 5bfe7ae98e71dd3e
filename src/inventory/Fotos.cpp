#include "inventory/Fotos.h"

namespace inventory {

bool inserirFoto(QWidget *, ds::Dataset &, const QString &)
{
    return false;
}

} // namespace inventory
