/*
 * Builds the program's data modules for screen tests in start-up order and frees them in reverse.
 * Inventory adds a throwaway installation and a logged-in user. startScreens and endScreens pair
 * that with scripted dialogs.
 */
#include "support/Inventory.h"

#include "data/DataModule.h"
#include "frame/Comandos.h"
#include "os/Clock.h"
#include "support/Login.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>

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
    // Linking runs only once every module above exists.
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

// installation is declared before m_modules, so it is built first and its environment() is ready
// when the modules are made; reordering the declarations would break this.
Inventory::Inventory(const QStringList &schemaFiles, const std::function<void()> &afterSystem)
    : installation(schemaFiles), m_modules(installation.environment(), afterSystem)
{
    addUser(userId, QStringLiteral("ANA"), QStringLiteral("senha"));
    m_modules.sistema().IdUsuario = userId;
    m_modules.sistema().NomeUsuario = QStringLiteral("NOME DE ANA");
}

Inventory::~Inventory() = default;

void startScreens(std::unique_ptr<Inventory> &inventory, std::unique_ptr<ScriptedDialogs> &dialogs)
{
    inventory = std::make_unique<Inventory>();
    dialogs = std::make_unique<ScriptedDialogs>();
}

void endScreens(std::unique_ptr<Inventory> &inventory, std::unique_ptr<ScriptedDialogs> &dialogs)
{
    TdtmSistema::setVisualizador({});
    os::Clock::reset();
    dialogs.reset();
    // Windows closed with deleteLater are deleted now, since no event loop runs before
    // inventory.reset() frees the data modules they show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    inventory.reset();
    frame::esquecerComandos();
}

} // namespace testsupport
