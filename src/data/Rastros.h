#pragma once
#include <QString>

// The traces the database keeps of writes (see schema/110 and 120): statements the lists read
// to tell whether what they counted still holds. Each gives no row while its trigger is missing
// or inactive: a trace nothing writes would tell that nothing changed.
namespace rastros {

// The products' trace: one row per transaction that wrote products.
inline QString produtos()
{
    return QStringLiteral("SELECT COUNT(*), MAX(ID_TRANSACAO) FROM DWQ_PRODUTOS_RASTRO "
                          "HAVING EXISTS (SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DWQ_PRODUTOS_RASTRO' "
                          "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0)");
}

// A count's lines' trace (its ID as :ID_INVENTARIO): one row per transaction that added lines
// to it, deleted or moved them.
inline QString lugaresDaContagem()
{
    return QStringLiteral("SELECT COUNT(*), MAX(ID_TRANSACAO) FROM DWQ_INVENTARIO_LUGARES WHERE ID_INVENTARIO = :ID_INVENTARIO "
                          "HAVING EXISTS (SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DWQ_INVENTARIO_PRODUTOS_LUGARES' "
                          "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0)");
}

} // namespace rastros
