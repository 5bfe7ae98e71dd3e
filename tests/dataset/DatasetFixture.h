#pragma once
// A throwaway database with the small tables the dataset tests work on.
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "support/Environment.h"
#include "support/FirebirdServer.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>
#include <memory>

namespace dstest {

// With PLIMO_TESTE_SERVIDOR set, the tests read their databases through a Firebird server,
// as a shop that outgrew one computer does: rows come over the network a batch at a time.
// One server serves the whole test program and stops when its application ends. Null, with
// why, when no server runs here.
inline bool overServer() { return qEnvironmentVariableIsSet("PLIMO_TESTE_SERVIDOR"); }

inline testsupport::FirebirdServer *server(QString &why)
{
    static testsupport::FirebirdServer *shared = nullptr;
    static QString failure;
    if (!overServer())
        return nullptr;
    if (!shared && failure.isEmpty()) {
        failure = testsupport::FirebirdServer::unavailable();
        if (failure.isEmpty()) {
            shared = new testsupport::FirebirdServer;
            if (shared->start()) {
                qAddPostRoutine([] {
                    delete shared;
                    shared = nullptr;
                });
            } else {
                failure = shared->error();
                delete shared;
                shared = nullptr;
            }
        }
    }
    why = failure;
    return shared;
}

// Where the tests' databases are read from: "" when all is well, else why they cannot be.
inline QString unreachable()
{
    QString why;
    server(why);
    return why;
}

// In a test's init(): the test fails where a server was asked for and cannot run in CI, and
// is skipped elsewhere.
#define DSTEST_REQUIRE_DATABASE() TESTSUPPORT_REQUIRE(dstest::unreachable())

struct Database {
    testsupport::TestDatabase file;
    db::Connection connection;

    Database()
    {
        connectTo(connection);
        connection.connect();
    }

    // A connection of another workstation to the same database, connected.
    std::unique_ptr<db::Connection> otherConnection() const
    {
        auto other = std::make_unique<db::Connection>();
        connectTo(*other);
        other->connect();
        return other;
    }

    // Names the database for a connection: the file itself or its address on the server.
    void connectTo(db::Connection &c) const
    {
        QString why;
        if (testsupport::FirebirdServer *s = server(why)) {
            c.setDatabaseName(s->address(file.path()));
            c.setUserName(QStringLiteral("SYSDBA"));
            c.setPassword(s->password());
        } else {
            c.setDatabaseName(file.path());
        }
    }

    // A closed query on this database, named as the messages the tests read expect.
    std::unique_ptr<ds::Query> query(const QString &sql)
    {
        auto q = std::make_unique<ds::Query>(&connection);
        q->setObjectName(QStringLiteral("qryTeste"));
        q->setSql(sql);
        return q;
    }

    void exec(const QString &sql, const QVariantMap &params = {}) { db::Statement::exec(connection, sql, params); }
    QVariant scalar(const QString &sql, const QVariantMap &params = {})
    {
        return db::Statement::scalar(connection, sql, params);
    }

    // Groups and their items: ITENS.ID_GRUPO points at GRUPOS (no cascade), TP_SIT has a default.
    void createItems()
    {
        exec(QStringLiteral("CREATE TABLE GRUPOS (ID_GRUPO INTEGER NOT NULL PRIMARY KEY, TX_GRUPO VARCHAR(20))"));
        exec(QStringLiteral(
            "CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(10), NR_QTD NUMERIC(15,2), "
            "VL_PRECO NUMERIC(15,2), DT_DATA DATE, TP_SIT VARCHAR(1) DEFAULT 'A', "
            "ID_GRUPO INTEGER REFERENCES GRUPOS (ID_GRUPO))"));
        exec(QStringLiteral("INSERT INTO GRUPOS VALUES (10, 'Ferragens')"));
        exec(QStringLiteral("INSERT INTO GRUPOS VALUES (20, 'Tintas')"));
        exec(QStringLiteral("INSERT INTO GRUPOS VALUES (30, 'Vazio')"));
        addItem(1, QStringLiteral("Ana"), 1, 2.5, QDate(2026, 3, 5), 10);
        addItem(2, QStringLiteral("Bruno"), 2, 10, QDate(2026, 3, 6), 20);
        addItem(3, QStringLiteral("Carla"), 3, 0.1, QDate(2026, 3, 7), 10);
        addItem(4, QStringLiteral("Álvaro"), 4, 1234.5, QDate(2026, 3, 8), 20);
        addItem(5, QStringLiteral("Bruno"), 5, 7, QDate(2026, 3, 9), QVariant());
    }

    void addItem(int id, const QString &name, double qtd, double price, const QDate &date, const QVariant &group)
    {
        exec(QStringLiteral("INSERT INTO ITENS (ID, TX_NOME, NR_QTD, VL_PRECO, DT_DATA, ID_GRUPO) "
                            "VALUES (:ID, :NOME, :QTD, :PRECO, :DATA, :GRUPO)"),
             {{QStringLiteral("ID"), id},
              {QStringLiteral("NOME"), name},
              {QStringLiteral("QTD"), qtd},
              {QStringLiteral("PRECO"), price},
              {QStringLiteral("DATA"), date},
              {QStringLiteral("GRUPO"), group}});
    }

    QVariant itemValue(int id, const QString &column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM ITENS WHERE ID = :ID").arg(column), {{QStringLiteral("ID"), id}});
    }
    int itemCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM ITENS")).toInt(); }
};

} // namespace dstest
