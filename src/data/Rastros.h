#pragma once
#include <QString>

// The traces the database keeps of writes (see schema/110 and 120): statements the lists read
// to tell whether what they counted still holds. Each gives no row while its trigger is missing
// or inactive: a trace nothing writes would tell that nothing changed.
namespace rastros {

// The trace's count, newest transaction and the sum of their numbers, given only while the
// trigger that writes it works. A list that adds a row alone in a transaction of its own tells
// by them that its trace row is the only new one.
inline QString enquantoGravado(const QString &tabela, const QString &condicao, const QString &gatilho)
{
    return QStringLiteral("SELECT COUNT(*), MAX(ID_TRANSACAO), SUM(ID_TRANSACAO) FROM %1 %2 HAVING EXISTS (SELECT 1 FROM RDB$TRIGGERS "
                          "WHERE RDB$TRIGGER_NAME = '%3' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0)")
        .arg(tabela, condicao, gatilho);
}

// The products' trace: one row per transaction that wrote products.
inline QString produtos()
{
    return enquantoGravado(QStringLiteral("DWQ_PRODUTOS_RASTRO"), QString(), QStringLiteral("DWQ_PRODUTOS_RASTRO"));
}

// A count's lines' trace (its ID as :ID_INVENTARIO): one row per transaction that added lines
// to it, deleted or moved them.
inline QString lugaresDaContagem()
{
    return enquantoGravado(QStringLiteral("DWQ_INVENTARIO_LUGARES"), QStringLiteral("WHERE ID_INVENTARIO = :ID_INVENTARIO"),
                           QStringLiteral("DWQ_INVENTARIO_PRODUTOS_LUGARES"));
}

} // namespace rastros
