/*
 * Builds a shared test fixture around the system data module, with the clock fixed at `now`, user
 * 7 as the current user, and two scratch tables where models reference brands. `reset` empties and
 * refills the tables and then builds a fresh query over the brands. The destructor releases the
 * query first, then restores the clock, then frees the module that the query's database belongs
 * to.
 */
#include "support/Brands.h"

#include "os/Clock.h"
#include "support/Sql.h"

namespace testsupport {

const QDateTime Brands::now(QDate(2026, 1, 15), QTime(14, 3, 7));

Brands::Brands(int firstNewId) : m_nextId(firstNewId)
{
    m_sistema = std::make_unique<TdtmSistema>(m_installation.environment());
    os::Clock::setNow([] { return now; });
    exec(QStringLiteral("CREATE TABLE TST_MARCAS (ID_MARCA INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(40), "
                        "ID_USUARIO INTEGER, DT_ATUALIZACAO DATE)"));
    exec(QStringLiteral("CREATE TABLE TST_MODELOS (ID_MODELO INTEGER NOT NULL PRIMARY KEY, "
                        "ID_MARCA INTEGER REFERENCES TST_MARCAS (ID_MARCA))"));
    exec(QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, TX_USUARIO) VALUES (7, 'ADMINISTRADOR DO SISTEMA', 'ADM')"));
    dtmSistema->tblUsuarios->close();
    dtmSistema->IdUsuario = 7;
}

Brands::~Brands()
{
    // The query was built on dtmSistema's database, so it has to go before the module is freed.
    m_query.reset();
    os::Clock::reset();
    m_sistema.reset();
}

ds::Query &Brands::reset()
{
    // Drops the previous query before its rows are deleted underneath it.
    m_query.reset();
    // Models go first because TST_MODELOS.ID_MARCA references TST_MARCAS, so deleting brands first
    // would break that reference.
    exec(QStringLiteral("DELETE FROM TST_MODELOS"));
    exec(QStringLiteral("DELETE FROM TST_MARCAS"));
    exec(QStringLiteral("INSERT INTO TST_MARCAS VALUES (1, 'ALFA', 7, '01/10/2026 09:30:00')"));
    exec(QStringLiteral("INSERT INTO TST_MARCAS VALUES (2, 'BETA', NULL, '01/11/2026')"));
    exec(QStringLiteral("INSERT INTO TST_MARCAS VALUES (3, 'GAMA', 99, '01/12/2026 08:00:00')"));
    exec(QStringLiteral("INSERT INTO TST_MODELOS VALUES (1, 3)"));
    m_query = std::make_unique<ds::Query>(dtmSistema->IBODatabase);
    m_query->setSql(QStringLiteral("SELECT * FROM TST_MARCAS ORDER BY ID_MARCA"));
    // Pre-increment, so with firstNewId 10 the first inserted row gets 11 and the next gets 12.
    // m_nextId is never rewound by reset, so IDs keep climbing across resets.
    m_query->afterInsert = [this](ds::Dataset &d) { d[QStringLiteral("ID_MARCA")].setAsInteger(++m_nextId); };
    m_query->beforePost = [](ds::Dataset &d) { dtmSistema->Carimbar(d); };
    return *m_query;
}

void Brands::dropQuery()
{
    m_query.reset();
}

int Brands::rowsInDatabase() const
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM TST_MARCAS")).toInt();
}

} // namespace testsupport
