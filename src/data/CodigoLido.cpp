/*
 * Looks the read code up in the product list's EAN, product code and maker's code columns in turn,
 * returning the first product ID found.
 */
#include "data/CodigoLido.h"

#include "dataset/Dataset.h"

namespace codigos {

int produtoLido(ds::Dataset &produtos, const QString &codigo)
{
    for (const char *campo : {"CD_EAN", "CD_PRODUTO", "CD_PRODUTO_FABRICANTE"}) {
        const QVariant id = produtos.lookup(QLatin1String(campo), {codigo}, QStringLiteral("ID_PRODUTO"));
        if (!id.isNull())
            return id.toInt();
    }
    return 0;
}

} // namespace codigos
