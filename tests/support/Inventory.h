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

} // namespace testsupport
