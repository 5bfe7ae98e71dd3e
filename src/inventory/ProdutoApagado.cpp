/*
 * Counts the DWQ_PRODUTOS rows with the given ID_PRODUTO to tell whether a product still exists,
 * and builds the message shown when it does not.
 */
#include "inventory/ProdutoApagado.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"

namespace inventory {

bool produtoExiste(int produto)
{
    // The ID is bound as parameter P; any count above zero means the product is still there.
    return db::Statement::scalar(*dtmSistema->IBODatabase, QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :P"),
                                 {{QStringLiteral("P"), produto}})
               .toInt()
           > 0;
}

QString produtoNaoExisteMais(const QString &codigo)
{
    return QStringLiteral("O produto \"%1\" não existe mais: foi apagado em outra estação de trabalho.").arg(codigo);
}

} // namespace inventory
