#pragma once
#include <QString>

namespace inventory {

// A product a list read a while ago may have been deleted at another workstation since: a
// line of it could never be saved. The forms that read products into lines (counts, entries,
// exits, transfers) ask the database before taking one, and tell the user the same way.

// Whether the database still has the product.
bool produtoExiste(int produto);
// "O produto "P11" não existe mais: foi apagado em outra estação de trabalho."
QString produtoNaoExisteMais(const QString &codigo);

} // namespace inventory
