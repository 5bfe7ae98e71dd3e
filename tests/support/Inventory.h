#pragma once
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmTemp.h"
#include "data/udtmYorvesta.h"
#include "support/Installation.h"

#include <functional>
#include <memory>

namespace testsupport {

// The program's data modules, made and linked as the start-up makes them (the system module
// over the given environment first; `afterSystem`, where the start runs its own steps, before
// the others) and freed the other way round.
class DataModules {
public:
    explicit DataModules(const TdtmSistema::Environment &environment, const std::function<void()> &afterSystem = {});
    ~DataModules();
    DataModules(const DataModules &) = delete;
    DataModules &operator=(const DataModules &) = delete;

    TdtmSistema &sistema() const { return *m_sistema; }

private:
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmTemp> m_temp;
    std::unique_ptr<TdtmYorvesta> m_yorvesta;
    std::unique_ptr<TdtmBresmoltra> m_bresmoltra;
    std::unique_ptr<TdtmDarvo> m_darvo;
    std::unique_ptr<TdtmGrelmon> m_grelmon;
};

// The program's data modules over a throwaway database, with a user logged in (ID 100,
// "NOME DE ANA"): what every inventory screen expects.
class Inventory {
public:
    Inventory();
    // Over a database made from these schema files only (Installation); `afterSystem` runs
    // once the system module is made, before the others, where the start runs its own steps.
    Inventory(const QStringList &schemaFiles, const std::function<void()> &afterSystem);
    ~Inventory();
    Inventory(const Inventory &) = delete;
    Inventory &operator=(const Inventory &) = delete;

    Installation installation;
    static constexpr int userId = 100;

    void exec(const QString &sql, const QVariantMap &params = {}) const { installation.exec(sql, params); }
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) const { return installation.scalar(sql, params); }

private:
    DataModules m_modules;
};

class ScriptedDialogs;

// The init and cleanup every test of the program's screens shares. startScreens makes the
// program's data modules over a fresh database and the scripted dialogs. endScreens ends
// whatever the test left, however it ended: the dialogs, the windows it closed (deleted now,
// before the data modules they show), the data modules, the commands the screens gave the
// main window, the fake clock and the report preview of the test.
void startScreens(std::unique_ptr<Inventory> &inventory, std::unique_ptr<ScriptedDialogs> &dialogs);
void endScreens(std::unique_ptr<Inventory> &inventory, std::unique_ptr<ScriptedDialogs> &dialogs);

} // namespace testsupport
