#include "support/Inventory.h"

#include "data/DataModule.h"
#include "support/Login.h"

namespace testsupport {

Inventory::Inventory() : Inventory(QStringList{}, {})
{
}

Inventory::Inventory(const QStringList &schemaFiles, const std::function<void()> &afterSystem) : installation(schemaFiles)
{
    m_sistema = std::make_unique<TdtmSistema>(installation.environment());
    if (afterSystem)
        afterSystem();
    m_temp = std::make_unique<TdtmTemp>();
    m_yorvesta = std::make_unique<TdtmYorvesta>();
    m_bresmoltra = std::make_unique<TdtmBresmoltra>();
    m_darvo = std::make_unique<TdtmDarvo>();
    m_grelmon = std::make_unique<TdtmGrelmon>();
    data::DataModule::linkModules();
    addUser(userId, QStringLiteral("ANA"), QStringLiteral("senha"));
    m_sistema->IdUsuario = userId;
    m_sistema->NomeUsuario = QStringLiteral("NOME DE ANA");
}

// Made in the start-up's order, freed the other way round.
Inventory::~Inventory()
{
    m_grelmon.reset();
    m_darvo.reset();
    m_bresmoltra.reset();
    m_yorvesta.reset();
    m_temp.reset();
    m_sistema.reset();
}

} // namespace testsupport
