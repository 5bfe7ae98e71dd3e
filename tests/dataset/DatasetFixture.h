#pragma once
// A throwaway database with the small tables the dataset tests work on.
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "support/TestDatabase.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace dstest {

struct Database {
    testsupport::TestDatabase file;
    db::Connection connection;

    Database()
    {
        connection.setDatabaseName(file.path());
        connection.connect();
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
