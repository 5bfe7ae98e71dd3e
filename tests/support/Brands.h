#pragma once
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "support/Installation.h"

#include <QDateTime>
#include <memory>

namespace testsupport {

// What the tests of the base forms share: a program folder with its system data module,
// the clock fixed at `now`, user 7 ("ADMINISTRADOR DO SISTEMA", logged in), and a test
// table of brands with a table of models that uses them.
class Brands {
public:
    static const QDateTime now;

    // New rows get the IDs after firstNewId.
    explicit Brands(int firstNewId);
    ~Brands();
    Brands(const Brands &) = delete;
    Brands &operator=(const Brands &) = delete;

    // The three brands again, and a new query over them ordered by ID: 1 ALFA changed by
    // user 7, 2 BETA by nobody (a date alone), 3 GAMA by an unknown user and in use by a
    // model. A new row takes the next ID on insert and the user's stamp on post.
    ds::Query &reset();
    // Drops the query of the last reset, once its form is gone.
    void dropQuery();

    int rowsInDatabase() const;

private:
    Installation m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<ds::Query> m_query;
    int m_nextId;
};

} // namespace testsupport
