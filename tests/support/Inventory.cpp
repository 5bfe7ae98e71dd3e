#include "support/Inventory.h"

#include "data/DataModule.h"
#include "support/Login.h"

namespace testsupport {

DataModules::DataModules(const TdtmSistema::Environment &environment, const std::function<void()> &afterSystem)
{
    m_sistema = std::make_unique<TdtmSistema>(environment);
    if (afterSystem)
        afterSystem();
    m_temp = std::make_unique<TdtmTemp>();
    m_yorvesta = std::make_unique<TdtmYorvesta>();
    m_bresmoltra = std::make_unique<TdtmBresmoltra>();
    m_darvo = std::make_unique<TdtmDarvo>();
    m_grelmon = std::make_unique<TdtmGrelmon>();
    data::DataModule::linkModules();
}

DataModules::~DataModules()
{
    m_grelmon.reset();
    m_darvo.reset();
    m_bresmoltra.reset();
    m_yorvesta.reset();
    m_temp.reset();
    m_sistema.reset();
}

Inventory::Inventory() : Inventory(QStringList{}, {})
{
}

Inventory::Inventory(const QStringList &schemaFiles, const std::function<void()> &afterSystem)
    : installation(schemaFiles), m_modules(installation.environment(), afterSystem)
{
    addUser(userId, QStringLiteral("ANA"), QStringLiteral("senha"));
    m_modules.sistema().IdUsuario = userId;
    m_modules.sistema().NomeUsuario = QStringLiteral("NOME DE ANA");
}

Inventory::~Inventory() = default;

} // namespace testsupport
