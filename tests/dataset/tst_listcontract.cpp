// What a list read as it is needed must show whatever is done to it: the rows of its last
// reading once each, in order, plus its own writes, with the record numbers and the count
// of those rows. Each step is compared with the same statement read whole on another
// connection and with the list's own writes kept aside; rows of equal order values may come
// in any order, so they are compared as sets. Fixed steps that once went wrong, then random
// ones from fixed seeds (PLIMO_CONTRATO_SEED=<n> replays one, PLIMO_CONTRATO_SOAK=<minutes>
// runs new seeds until the time is over).
#include "DatasetFixture.h"

#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <random>

namespace {

constexpr int kProducts = 3000;
constexpr int kLines = 2500;        // of count 1; count 2 has 300 more
constexpr int kLinedProducts = 60;  // products 1..60 have lines (never deleted here)
constexpr int kWindow = 3;          // rows compared on each side of the current one

// ---------------------------------------------------------------- the data

QString padded(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// Product i's values: long runs of equal values and of nulls in every order column. Plain
// ASCII, so that the database's order of them is this side's.
QVariant productCode(int i) { return i % 97 == 0 ? QVariant() : QVariant(QStringLiteral("P") + padded((i * 7919) % kProducts / 10, 4)); }
QVariant productDescription(int i)
{
    if (i % 19 == 0)
        return {};
    return QString(QChar(u'A' + (i * 31) % 20)) + QStringLiteral(" PRODUTO ") + QString::number((i * 7) % 2);
}
QVariant productEan(int i) { return i % 2 == 0 ? QVariant() : QVariant(QStringLiteral("789") + padded((i * 13) % 100, 10)); }
QVariant makerCode(int i) { return i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("F") + padded((i * 11) % 60, 3)); }

QString literal(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    return v.typeId() == QMetaType::QString ? db::quoted(v.toString()) : v.toString();
}

// Inserts as few statements: over a network each statement is a round trip.
class Inserts {
public:
    Inserts(db::Connection &c, db::Transaction &t) : m_c(c), m_t(t) {}
    ~Inserts() { flush(); }
    void add(const QString &table, const QVariantMap &row)
    {
        QStringList values;
        for (const QVariant &v : row)
            values << literal(v);
        const QString line = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n").arg(table, row.keys().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        if (m_block.size() + line.size() > 30000)
            flush();
        m_block += line;
    }
    void flush()
    {
        if (!m_block.isEmpty())
            db::Statement::exec(m_c, QStringLiteral("EXECUTE BLOCK AS BEGIN\n") + m_block + QStringLiteral("END"), {}, &m_t);
        m_block.clear();
    }

private:
    db::Connection &m_c;
    db::Transaction &m_t;
    QString m_block;
};

void seed(db::Connection &c)
{
    db::Transaction t(c);
    t.start();
    {
        Inserts inserts(c, t);
        for (int i = 1; i <= 20; ++i)
            inserts.add(QStringLiteral("DWQ_FABRICANTES"), {{QStringLiteral("ID_FABRICANTE"), i}, {QStringLiteral("TX_NOME"), QStringLiteral("FABRICANTE %1").arg(i % 7)}});
        for (int i = 1; i <= kProducts; ++i)
            inserts.add(QStringLiteral("DWQ_PRODUTOS"), {{QStringLiteral("ID_PRODUTO"), i},
                                                         {QStringLiteral("CD_PRODUTO"), productCode(i)},
                                                         {QStringLiteral("TX_DESCRICAO"), productDescription(i)},
                                                         {QStringLiteral("CD_EAN"), productEan(i)},
                                                         {QStringLiteral("CD_PRODUTO_FABRICANTE"), makerCode(i)},
                                                         {QStringLiteral("TP_SITUACAO"), i % 6 == 0 ? QStringLiteral("I") : QStringLiteral("A")},
                                                         {QStringLiteral("ID_FABRICANTE"), i % 9 == 0 ? QVariant() : QVariant(i % 20 + 1)},
                                                         {QStringLiteral("TX_LOCALIZACAO"), QStringLiteral("L%1").arg(i % 50)}});
        for (int count : {1, 2})
            inserts.add(QStringLiteral("DWQ_INVENTARIO"), {{QStringLiteral("ID_INVENTARIO"), count},
                                                           {QStringLiteral("CD_INVENTARIO"), QStringLiteral("C%1").arg(count)},
                                                           {QStringLiteral("TP_SITUACAO"), QStringLiteral("A")}});
        for (int j = 1; j <= kLines + 300; ++j)
            inserts.add(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"),
                        {{QStringLiteral("ID_ITEM"), j},
                         {QStringLiteral("ID_INVENTARIO"), j <= kLines ? 1 : 2},
                         {QStringLiteral("ID_PRODUTO"), j % 50 == 0 ? QVariant() : QVariant((j * 7) % kLinedProducts + 1)},
                         {QStringLiteral("NR_CONTAGEM"), j % 13},
                         {QStringLiteral("TX_OBSERVACAO"), QStringLiteral("O%1").arg(j % 10)}});
    }
    t.commit();
}

// ---------------------------------------------------------------- the lists

struct ListShape {
    QString name;
    QString sql;
    QStringList orderingItems;
    int orderingItem = 0;
    QString key;
    QString table;
    QVariantMap params;
    QStringList columns;  // compared; the key first, every order column among them
    QStringList joined;   // of those, the ones another table gives (a write does not read them back)
    QString plainColumn;  // a column of its own in no order
    bool lines = false;   // a count's lines, else products
};

const QStringList productOrders{QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_DESCRICAO"), QStringLiteral("CD_EAN"),
                                QStringLiteral("CD_PRODUTO_FABRICANTE")};
const QStringList productColumns{QStringLiteral("ID_PRODUTO"),   QStringLiteral("CD_PRODUTO"),
                                 QStringLiteral("TX_DESCRICAO"), QStringLiteral("CD_EAN"),
                                 QStringLiteral("CD_PRODUTO_FABRICANTE"), QStringLiteral("TP_SITUACAO"),
                                 QStringLiteral("TX_LOCALIZACAO")};

ListShape products(const QString &name, const QString &sql, const QStringList &orders = productOrders, int item = 2)
{
    ListShape s;
    s.name = name;
    s.sql = sql;
    s.orderingItems = orders;
    s.orderingItem = item;
    s.key = QStringLiteral("ID_PRODUTO");
    s.table = QStringLiteral("DWQ_PRODUTOS");
    s.columns = productColumns;
    s.plainColumn = QStringLiteral("TX_LOCALIZACAO");
    return s;
}

// The product form's list, in its four orders (description first, as the form opens it).
ListShape productList() { return products(QStringLiteral("produtos"), QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO")); }
// The form's "Ativos" selection.
ListShape activeList() { return products(QStringLiteral("ativos"), QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A'")); }
// Products with their maker's name joined from its register.
ListShape makerList()
{
    ListShape s = products(QStringLiteral("fabricantes"),
                          QStringLiteral("SELECT DWQ_PRODUTOS.*, DWQ_FABRICANTES.TX_NOME AS TX_FABRICANTE FROM DWQ_PRODUTOS "
                                         "LEFT JOIN DWQ_FABRICANTES ON DWQ_FABRICANTES.ID_FABRICANTE = DWQ_PRODUTOS.ID_FABRICANTE"));
    s.columns << QStringLiteral("TX_FABRICANTE");
    s.joined << QStringLiteral("TX_FABRICANTE");
    return s;
}
// Products from the highest value down, rows without one last.
ListShape descendingList()
{
    return products(QStringLiteral("descendente"), QStringLiteral("SELECT * FROM DWQ_PRODUTOS"),
                    {QStringLiteral("CD_EAN DESC"), QStringLiteral("TX_DESCRICAO DESC")}, 1);
}
// Products by maker's code going up (rows without one first), then by description going down
// (rows without one last): runs of one maker split by description; two more orders of two
// columns and one with the rows without a value put last.
ListShape twoColumnList()
{
    return products(QStringLiteral("duas colunas"), QStringLiteral("SELECT * FROM DWQ_PRODUTOS"),
                    {QStringLiteral("CD_PRODUTO_FABRICANTE, TX_DESCRICAO DESC"), QStringLiteral("TX_DESCRICAO DESC, CD_EAN"),
                     QStringLiteral("CD_EAN NULLS LAST")},
                    1);
}
// A count's lines as the data module declares them, with the places' mark of the count.
ListShape countLines()
{
    ListShape s;
    s.name = QStringLiteral("contagem");
    s.sql = QStringLiteral("SELECT DWQ_INVENTARIO_PRODUTOS.*, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO "
                           "FROM DWQ_INVENTARIO_PRODUTOS LEFT JOIN DWQ_PRODUTOS "
                           "ON DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO "
                           "WHERE ID_INVENTARIO = :ID_INVENTARIO ORDER BY CD_PRODUTO_ORDEM");
    s.key = QStringLiteral("ID_ITEM");
    s.table = QStringLiteral("DWQ_INVENTARIO_PRODUTOS");
    s.params = {{QStringLiteral("ID_INVENTARIO"), 1}};
    s.columns = QStringList{QStringLiteral("ID_ITEM"),      QStringLiteral("CD_PRODUTO_ORDEM"), QStringLiteral("ID_PRODUTO"),
                            QStringLiteral("NR_CONTAGEM"),  QStringLiteral("TX_OBSERVACAO"),    QStringLiteral("CD_PRODUTO"),
                            QStringLiteral("TX_DESCRICAO")};
    s.joined = QStringList{QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_DESCRICAO")};
    s.plainColumn = QStringLiteral("TX_OBSERVACAO");
    s.lines = true;
    return s;
}

ListShape listNamed(const QString &name)
{
    for (const ListShape &s : {productList(), activeList(), makerList(), countLines(), descendingList(), twoColumnList()})
        if (s.name == name)
            return s;
    return {};
}

// ---------------------------------------------------------------- comparing

const QString kNull = QStringLiteral("∅");

// A value as text, whatever type each side reads it in.
QString shown(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return kNull;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QVariant stored(const QString &shownValue) { return shownValue == kNull ? QVariant() : QVariant(shownValue); }

// One column of a list's order as its text says it.
struct OrderItem {
    QString column;
    bool descending = false;
    bool nullsFirst = true;  // the database's own: first going up, last going down
};

// The order of two rows (values as shown) by the items, then by their keys going up: the place
// a row without equals has, and which row of a run comes next by key.
int compareRows(const QStringList &a, int keyA, const QStringList &b, int keyB, const QList<std::pair<int, OrderItem>> &items)
{
    for (const auto &[c, item] : items) {
        const QString &x = a.value(c, kNull), &y = b.value(c, kNull);
        int order;
        if (x == kNull || y == kNull)
            order = x == y ? 0 : ((x == kNull) == item.nullsFirst ? -1 : 1);
        else
            order = item.descending ? -x.compare(y) : x.compare(y);
        if (order != 0)
            return order;
    }
    return keyA < keyB ? -1 : keyA > keyB ? 1 : 0;
}

struct Mismatch {
    QString what;
};

// The rows the list must show: the statement's rows of its last reading, in its order, with
// the list's own writes since. Rows of one run (equal order values) may be in any order.
struct Model {
    QList<int> keys;
    QList<int> runs;  // the run of each place
    QHash<int, QStringList> values;
    QHash<int, int> at;  // the place of each key
    int cur = -1;
    int curKey = 0;  // 0 until the row at cur is seen (rows of a run are the list's to order)
    bool bof = true, eof = true;
    int nextRun = 0;

    int size() const { return int(keys.size()); }
    void reindex()
    {
        at.clear();
        for (int i = 0; i < keys.size(); ++i)
            at.insert(keys[i], i);
    }
    std::pair<int, int> runRange(int pos) const
    {
        int lo = pos, hi = pos + 1;
        while (lo > 0 && runs[lo - 1] == runs[pos])
            --lo;
        while (hi < runs.size() && runs[hi] == runs[pos])
            ++hi;
        return {lo, hi};
    }
    bool inRunAt(int key, int pos) const
    {
        const auto it = at.constFind(key);
        return it != at.constEnd() && pos >= 0 && pos < runs.size() && runs[*it] == runs[pos];
    }
};

// ---------------------------------------------------------------- the list and its model

class Contract {
public:
    Contract(dstest::Database &database, const ListShape &shape) : m_db(database), m_shape(shape), m_other(database.otherConnection()) {}

    ds::Query &list() { return *m_q; }
    const Model &model() const { return m_m; }
    const ListShape &shape() const { return m_shape; }
    int step() const { return m_step; }
    QString lastSteps() const { return m_history.join(QLatin1Char('\n')); }

    // ---- the list's own operations

    void open()
    {
        note(QStringLiteral("open"));
        m_q = std::make_unique<ds::Query>(&m_db.connection);
        m_q->setObjectName(QStringLiteral("lista_") + m_shape.name);
        m_q->setSql(m_shape.sql);
        m_q->setKeyFields(m_shape.key);
        m_q->setUpdateTable(m_shape.table);
        m_q->setOrderingItems(m_shape.orderingItems);
        m_q->setOrderingItemNo(m_shape.orderingItem);
        for (auto it = m_shape.params.cbegin(); it != m_shape.params.cend(); ++it)
            m_q->setParam(it.key(), it.value());
        m_q->open();
        opened();
    }

    void reopen()
    {
        note(QStringLiteral("close/open"));
        m_q->close();
        m_q->open();
        opened();
    }

    void first()
    {
        note(QStringLiteral("first()"));
        m_q->first();
        m_m.cur = m_m.size() > 0 ? 0 : -1;
        m_m.curKey = 0;
        m_m.bof = true;
        m_m.eof = m_m.size() == 0;
        checkFlags();
        check();
    }

    void last()
    {
        note(QStringLiteral("last()"));
        m_q->last();
        m_m.cur = m_m.size() - 1;
        m_m.curKey = 0;
        m_m.bof = m_m.size() == 0;
        m_m.eof = true;
        checkFlags();
        check();
    }

    // next() (or prior()) so many times.
    void step(int times)
    {
        note(times > 0 ? QStringLiteral("next() x%1").arg(times) : QStringLiteral("prior() x%1").arg(-times));
        takeFlags();
        const int n = m_m.size();
        for (int i = 0; i < qAbs(times); ++i) {
            if (times > 0) {
                m_q->next();
                if (!m_m.eof) {
                    m_m.bof = false;
                    if (m_m.cur + 1 >= n)
                        m_m.eof = true;
                    else
                        ++m_m.cur;
                }
            } else {
                m_q->prior();
                if (!m_m.bof) {
                    m_m.eof = false;
                    if (m_m.cur - 1 < 0)
                        m_m.bof = true;
                    else
                        --m_m.cur;
                }
            }
            if (n == 0)
                m_m.bof = m_m.eof = true;
        }
        m_m.curKey = 0;
        checkFlags();
        check();
    }

    void moveBy(int distance)
    {
        note(QStringLiteral("moveBy(%1)").arg(distance));
        takeFlags();
        const int n = m_m.size();
        const int from = m_m.cur;
        const int moved = m_q->moveBy(distance);
        int expected = 0;
        if (distance != 0 && ((distance > 0 && !m_m.eof) || (distance < 0 && !m_m.bof))) {
            m_m.bof = m_m.eof = false;
            const int target = from + distance;
            if (n == 0) {
                m_m.bof = m_m.eof = true;
            } else if (target >= n) {
                m_m.cur = n - 1;
                m_m.eof = true;
            } else if (target < 0) {
                m_m.cur = 0;
                m_m.bof = true;
            } else {
                m_m.cur = target;
            }
            expected = m_m.cur - from;
        }
        m_m.curKey = 0;
        if (moved != expected)
            fail(QStringLiteral("moveBy(%1) from row %2 moved %3 rows, expected %4").arg(distance).arg(from + 1).arg(moved).arg(expected));
        checkFlags();
        check();
    }

    void setRecNo(int recNo)
    {
        note(QStringLiteral("setRecNo(%1)").arg(recNo));
        m_q->setRecNo(recNo);
        if (recNo - 1 != m_m.cur) {
            m_m.cur = recNo - 1;
            m_m.curKey = 0;
            m_m.bof = m_m.eof = false;
        }
        check();
    }

    // A locate by the key: the row of the list's reading, whatever the database holds now.
    void locateKey(int key)
    {
        note(QStringLiteral("locate(%1, %2)").arg(m_shape.key).arg(key));
        const bool expected = m_m.at.contains(key);
        const int before = m_m.cur, beforeKey = m_m.curKey;
        const bool found = m_q->locate(m_shape.key, key);
        if (found != expected)
            fail(QStringLiteral("locate of key %1 gave %2: the list's rows %3 it").arg(key).arg(found).arg(expected ? "have" : "do not have"));
        if (!found) {
            expectUnmoved(before, beforeKey, QStringLiteral("a locate that found nothing"));
            return;
        }
        const auto [lo, hi] = m_m.runRange(m_m.at[key]);
        adoptPosition(lo, hi - 1, QStringLiteral("the row of key %1").arg(key));
        m_m.curKey = key;
        m_m.bof = m_m.eof = false;
        check();
    }

    // A locate by a value many rows share (null too), or by the start of one (an incremental
    // search): it lands on the first row of the list having it.
    void locateValue(const QString &column, const QVariant &value, ds::LocateOptions options = {})
    {
        note(QStringLiteral("locate(%1, %2%3)").arg(column, shown(value), options ? QStringLiteral(", partial, any case") : QString()));
        const int c = columnIndex(column);
        const auto matches = [&](const QString &v) {
            if (!value.isValid())
                return v == kNull;
            if (v == kNull)
                return false;
            return options ? v.startsWith(value.toString(), Qt::CaseInsensitive) : v == value.toString();
        };
        // The first run holding it: the row is there, after those of the run without it.
        int lo = -1, hi = -1;
        for (int i = 0; i < m_m.size() && lo < 0;) {
            const auto [a, b] = m_m.runRange(i);
            int holding = 0;
            for (int j = a; j < b; ++j)
                holding += matches(m_m.values[m_m.keys[j]][c]) ? 1 : 0;
            if (holding > 0) {
                lo = a;
                hi = b - holding;
            }
            i = b;
        }
        const int before = m_m.cur, beforeKey = m_m.curKey;
        const bool found = m_q->locate(column, value, options);
        if (found != (lo >= 0))
            fail(QStringLiteral("locate of %1 = %2 gave %3: the list's rows %4 it").arg(column, shown(value)).arg(found).arg(lo >= 0 ? "have" : "do not have"));
        if (!found) {
            expectUnmoved(before, beforeKey, QStringLiteral("a locate that found nothing"));
            return;
        }
        const int rec = m_q->recNo();
        const QString here = shown(m_q->fieldByName(column)->value());
        if (!matches(here))
            fail(QStringLiteral("locate of %1 = %2 landed on row %3, whose %1 is %4").arg(column, shown(value)).arg(rec).arg(here));
        // No row before it has it (the list against itself).
        const int index = m_q->fieldByName(column)->index();
        for (int i = 0; i < rec - 1; ++i)
            if (matches(shown(m_q->rowValue(i, index))))
                fail(QStringLiteral("locate of %1 = %2 landed on row %3, but row %4 has it before").arg(column, shown(value)).arg(rec).arg(i + 1));
        if (m_q->recNo() != rec)
            fail(QStringLiteral("reading the rows before row %1 made row %2 current").arg(rec).arg(m_q->recNo()));
        adoptPosition(lo, hi, QStringLiteral("the first row with %1 = %2").arg(column, shown(value)));
        m_m.curKey = 0;
        m_m.bof = m_m.eof = false;
        check();
    }

    void refresh()
    {
        note(QStringLiteral("refresh()"));
        keepingCurrent([&] { m_q->refresh(); });
    }

    // A window activated again, then another workstation writes before anything asks the list
    // for places. The refresh may read only its current row (as the database holds it then)
    // and leave the others to the next operation that reckons places, which reads them as the
    // database holds them then: the list shows one moment either way, the row current before.
    void refreshThenOthers(const std::function<void()> &othersWrite)
    {
        note(QStringLiteral("refresh(), then another workstation writes before the list is asked for places"));
        const int key = m_m.curKey != 0 ? m_m.curKey : (m_m.size() > 0 ? currentKey() : 0);
        const QStringList was = m_m.values.value(key);
        m_q->refresh();
        if (!m_q->readingLost()) {
            readAgain(key, was);  // read whole: the writes show at the next refresh
            othersWrite();
            return;
        }
        if (currentKey() != key)
            fail(QStringLiteral("a refresh reading only its current row made key %1 current, not key %2").arg(currentKey()).arg(key));
        snapshot();
        if (currentValues() != m_m.values.value(key))
            fail(QStringLiteral("a refresh reading only its current row shows key %1 as %2; the database holds %3")
                     .arg(key).arg(currentValues().join(QLatin1Char('|')), m_m.values.value(key).join(QLatin1Char('|'))));
        const QStringList shown = currentValues();
        {
            const QScopedValueRollback unchecked(m_unchecked, true);
            othersWrite();
        }
        note(QStringLiteral("recordCount(): the rows read as the database holds them now"));
        m_q->recordCount();
        readAgain(key, shown);
    }

    void order(int item)
    {
        note(QStringLiteral("setOrderingItemNo(%1) (%2)").arg(item).arg(m_shape.orderingItems.value(item - 1)));
        if (item == m_q->orderingItemNo()) {
            m_q->setOrderingItemNo(item);  // the order in force: nothing is read again
            check();
            return;
        }
        keepingCurrent([&] { m_q->setOrderingItemNo(item); });
    }

    // An edit of the current row, posted: it stays at its place whatever it changed.
    void edit(const QString &column, const QVariant &value)
    {
        const int key = currentKey();
        note(QStringLiteral("edit %1 of key %2 to %3, post").arg(column).arg(key).arg(shown(value)));
        // The value it has already: nothing is written, nothing read back.
        const bool same = shown(m_q->fieldByName(column)->value()) == shown(value);
        const bool there = same || inDatabase(key);
        // Another workstation changed the column since the list read it: not written over.
        const int c = int(m_shape.columns.indexOf(column));
        const bool changed = !same && there && ownValues(key).value(c) != m_m.values[key].value(c);
        m_q->edit();
        m_q->fieldByName(column)->setValue(value);
        try {
            m_q->post();
        } catch (const ds::RowChanged &e) {
            if (there ? !changed || e.gone() : !e.gone())
                fail(QStringLiteral("post of key %1 refused: %2").arg(key).arg(e.message()));
            afterRefusal(key, e.gone());
            return;
        } catch (const std::exception &e) {
            m_q->cancel();
            if (there)
                fail(QStringLiteral("post of key %1 failed: %2").arg(key).arg(QString::fromLocal8Bit(e.what())));
            check();
            return;
        }
        if (!there)
            fail(QStringLiteral("post of key %1, deleted meanwhile, went through").arg(key));
        if (changed)
            fail(QStringLiteral("post of key %1 wrote over another workstation's %2").arg(key).arg(column));
        if (same) {
            check();
            return;
        }
        QStringList values = m_m.values[key];
        const QStringList own = ownValues(key);
        for (int c = 0; c < m_shape.columns.size(); ++c)
            if (!m_shape.joined.contains(m_shape.columns[c]))
                values[c] = own[c];
        m_m.values[key] = values;
        m_m.bof = m_m.eof = false;
        check();
    }

    // A new row, posted: inserted before the current row, or appended after the last.
    void add(bool append, const QVariantMap &values)
    {
        const int key = m_nextOwnKey++;
        note(QStringLiteral("%1 key %2 (%3), post").arg(append ? "append" : "insert").arg(key).arg(describe(values)));
        const int n = m_m.size();
        const int at = append ? n : qMax(m_m.cur, 0);
        append ? m_q->append() : m_q->insert();
        m_q->fieldByName(m_shape.key)->setValue(key);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_q->fieldByName(it.key())->setValue(it.value());
        m_q->post();
        // A row put inside a run is one of its rows; elsewhere, a run of its own.
        int run;
        if (at > 0 && at < n && m_m.runs[at - 1] == m_m.runs[at])
            run = m_m.runs[at];
        else
            run = m_m.nextRun++;
        m_m.keys.insert(at, key);
        m_m.runs.insert(at, run);
        QStringList row = ownValues(key);
        for (int c = 0; c < m_shape.columns.size(); ++c)
            if (m_shape.joined.contains(m_shape.columns[c]))
                row[c] = kNull;
        m_m.values.insert(key, row);
        m_m.reindex();
        m_m.cur = at;
        m_m.curKey = key;
        m_m.bof = m_m.eof = false;
        check();
    }

    void remove()
    {
        const int key = currentKey();
        note(QStringLiteral("delete key %1").arg(key));
        const bool there = inDatabase(key);
        try {
            m_q->remove();
        } catch (const ds::RowChanged &e) {
            if (there || !e.gone())
                fail(QStringLiteral("delete of key %1 refused: %2").arg(key).arg(e.message()));
            afterRefusal(key, true);
            return;
        } catch (const std::exception &e) {
            if (there)
                fail(QStringLiteral("delete of key %1 failed: %2").arg(key).arg(QString::fromLocal8Bit(e.what())));
            check();
            return;
        }
        if (!there)
            fail(QStringLiteral("delete of key %1, deleted meanwhile, went through").arg(key));
        // (the model's place of the key is one of its run's: the list's place is m_m.cur)
        const int at = m_m.at[key];
        m_m.keys.removeAt(at);
        m_m.runs.removeAt(at);
        m_m.values.remove(key);
        m_m.reindex();
        m_m.cur = qMin(m_m.cur, m_m.size() - 1);
        m_m.curKey = 0;
        check();
    }

    // A write refused for another workstation's: the row read again in place, or the list
    // read again where the row is gone.
    void afterRefusal(int key, bool gone)
    {
        if (gone) {
            keepingCurrent([] {});
            return;
        }
        bool there = false;
        const QStringList now = statementRow(key, there);
        if (there)
            m_m.values[key] = now;
        check();
    }

    // The row of the key as the list's statement gives it now; there says whether it does.
    QStringList statementRow(int key, bool &there)
    {
        db::Statement st(*m_other);
        st.prepare(QStringLiteral("SELECT * FROM (%1) D WHERE D.%2 = :CHAVE_DO_TESTE").arg(m_q->effectiveSql(), m_shape.key));
        bindParams(st);
        st.setParam(QStringLiteral("CHAVE_DO_TESTE"), key);
        st.execute();
        QStringList now;
        there = st.fetch();
        if (there)
            for (const QString &c : m_shape.columns)
                now << shown(st.value(c));
        st.close();
        return now;
    }

    // The current row read again: what the database holds for it now, in place.
    void refreshCurrentRow()
    {
        const int key = currentKey();
        note(QStringLiteral("refreshCurrentRow() of key %1").arg(key));
        bool there = false;
        const QStringList now = statementRow(key, there);
        const bool read = m_q->refreshCurrentRow();
        if (read != there)
            fail(QStringLiteral("refreshCurrentRow() of key %1 gave %2, the database %3 it").arg(key).arg(read).arg(there ? "has" : "does not have"));
        if (there)
            m_m.values[key] = now;
        check();
    }

    // Every row from the first to the last. Goes on past a wrong row, to tell how many are.
    void walk()
    {
        note(QStringLiteral("walk"));
        const int n = m_m.size();
        QSet<int> seen;
        QString first;
        int wrong = 0, twice = 0, numbers = 0;
        const auto problem = [&](const QString &what) {
            if (first.isEmpty())
                first = what;
        };
        int i = 0;
        for (m_q->first(); !m_q->eof(); m_q->next(), ++i) {
            if (i >= 2 * n + 10)
                fail(QStringLiteral("the walk goes on past row %1 (the list's rows are %2)").arg(i).arg(n));
            if (m_q->recNo() != i + 1) {
                ++numbers;
                problem(QStringLiteral("row %1 says recNo() %2").arg(i + 1).arg(m_q->recNo()));
            }
            const int key = currentKey();
            if (seen.contains(key)) {
                ++twice;
                problem(QStringLiteral("key %1 comes again at row %2").arg(key).arg(i + 1));
            }
            seen.insert(key);
            try {
                if (i >= n)
                    fail(QStringLiteral("row %1 is key %2, past the last row").arg(i + 1).arg(key));
                expectRow(i, key, currentValues(), QStringLiteral("row"));
            } catch (const Mismatch &m) {
                ++wrong;
                problem(m.what);
            }
        }
        if (i != n || !first.isEmpty()) {
            int missing = 0;
            for (int k : std::as_const(m_m.keys))
                missing += seen.contains(k) ? 0 : 1;
            fail(QStringLiteral("the walk gave %1 rows, the list's rows are %2 (%3 not there, %4 twice, %5 out of place, "
                                "%6 with a wrong recNo()); first: %7%8")
                     .arg(i).arg(n).arg(missing).arg(twice).arg(wrong).arg(numbers).arg(first, missingKeys(seen)));
        }
        m_m.cur = n - 1;
        m_m.curKey = 0;
        m_m.bof = n == 0;
        m_m.eof = true;
        check();
    }

    // ---- another workstation: nothing of it shows before the list's next refresh or open

    void otherExec(const QString &what, const QString &sql, const QVariantMap &params = {})
    {
        note(QStringLiteral("other workstation: ") + what);
        db::Statement::exec(*m_other, sql, params);
        if (!m_unchecked)
            check();
    }

    // Writes of another workstation rolled back: nothing of them anywhere.
    void otherRolledBack(const QStringList &statements)
    {
        note(QStringLiteral("other workstation, rolled back: ") + statements.join(QStringLiteral("; ")));
        db::Transaction t(*m_other);
        t.start();
        for (const QString &sql : statements)
            db::Statement::exec(*m_other, sql, {}, &t);
        t.rollback();
        if (!m_unchecked)
            check();
    }


    // ---- a list left alone; units of work around its moves

    // The list left alone until it holds no snapshot: the database may clear every row version
    // older than now. Where rows were still to be read, the next operation reads the list
    // again as a refresh does, the same row current; where every row was read, nothing changes.
    void idle(bool inEdit = false)
    {
        note(inEdit ? QStringLiteral("left alone in edit until it holds no snapshot, then cancelled")
                    : QStringLiteral("left alone until it holds no snapshot"));
        const int oldest = nextTransaction();
        if (inEdit) {
            m_q->edit();
            m_q->fieldByName(m_shape.plainColumn)->setAsString(QStringLiteral("E"));
        }
        QElapsedTimer waited;
        waited.start();
        while (snapshotsHeld() > 0) {
            if (waited.elapsed() > 10000)
                fail(QStringLiteral("the list still holds a snapshot after 10 s idle (%1 ms set)").arg(ds::snapshotIdleTime()));
            QTest::qWait(qMax(10, ds::snapshotIdleTime() / 4));
        }
        if (inEdit)
            m_q->cancel();
        // Nothing of this program holds the versions back: not the list, not its connection's
        // reading of single rows, not its default transaction.
        db::Statement::exec(*m_other, QStringLiteral("UPDATE DWQ_FABRICANTES SET TX_NOME = TX_NOME WHERE ID_FABRICANTE = 1"));
        const int snapshotNow = oldestSnapshot();
        if (snapshotNow < oldest)
            fail(QStringLiteral("the database's oldest snapshot is %1, older than transaction %2 begun when the list was left alone")
                     .arg(snapshotNow).arg(oldest));
        if (m_q->allFetched())
            check();
        else
            keepingCurrent([&] { m_q->recordCount(); });
    }

    // Steps inside a unit of work of the list's connection, committed or rolled back; the unit
    // also writes a row of the list's table of its own (neither that nor another workstation's
    // writes show before the list's next refresh).
    void inUnitOfWork(bool commit, int ownWriteKey, const std::function<void()> &steps)
    {
        note(QStringLiteral("unit of work begins"));
        ds::UnitOfWork unit(m_db.connection);
        if (ownWriteKey != 0)
            db::Statement::exec(m_db.connection, QStringLiteral("UPDATE %1 SET %2 = 'U' WHERE %3 = %4")
                                                      .arg(m_shape.table, m_shape.plainColumn, m_shape.key)
                                                      .arg(ownWriteKey));
        steps();
        note(commit ? QStringLiteral("unit of work committed") : QStringLiteral("unit of work rolled back"));
        if (commit)
            unit.commit();
        else
            unit.rollback();
        check();
    }

    // Snapshots (concurrency transactions) the list's connection holds now.
    int snapshotsHeld()
    {
        if (m_attachment == 0)
            m_attachment = db::Statement::scalar(m_db.connection, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
        return db::Statement::scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :A "
                                                               "AND MON$ISOLATION_MODE = 1"),
                                     {{QStringLiteral("A"), m_attachment}})
            .toInt();
    }
    int nextTransaction() { return databaseNumber(QStringLiteral("MON$NEXT_TRANSACTION")); }
    int oldestSnapshot() { return databaseNumber(QStringLiteral("MON$OLDEST_SNAPSHOT")); }

    int nextOtherKey() { return m_nextOtherKey++; }
    int lastOtherKey() const { return m_nextOtherKey - 1; }
    db::Connection &other() { return *m_other; }

    // ---- checks

    // The list against the model: the count, the current row, the rows around it.
    void check()
    {
        const int n = m_m.size();
        const int count = m_q->recordCount();
        if (count != n)
            fail(QStringLiteral("recordCount() is %1, the list's rows are %2").arg(count).arg(n));
        if (n == 0) {
            if (m_q->recNo() != 0)
                fail(QStringLiteral("recNo() is %1 in an empty list").arg(m_q->recNo()));
            return;
        }
        const int rec = m_q->recNo();
        if (rec != m_m.cur + 1)
            fail(QStringLiteral("recNo() is %1, the current row is row %2%3").arg(rec).arg(m_m.cur + 1).arg(whereIs(currentKey())));
        const int key = currentKey();
        const QStringList values = currentValues();
        if (std::all_of(m_q->fields().begin(), m_q->fields().end(), [](ds::Field *f) { return !f->isData() || f->isNull(); }))
            fail(QStringLiteral("row %1 is current with every field null: a row never read").arg(rec));
        if (m_m.curKey != 0 && key != m_m.curKey)
            fail(QStringLiteral("the current row (recNo %1) is key %2, expected key %3%4").arg(rec).arg(key).arg(m_m.curKey).arg(whereIs(key)));
        expectRow(m_m.cur, key, values, QStringLiteral("the current row,"));
        m_m.curKey = key;
        QHash<int, int> window;
        for (int i = qMax(0, m_m.cur - kWindow); i <= qMin(n - 1, m_m.cur + kWindow); ++i) {
            QStringList row;
            for (const QString &c : m_shape.columns)
                row << shown(m_q->rowValue(i, m_q->fieldByName(c)->index()));
            const int k = row.first() == kNull ? 0 : row.first().toInt();
            if (k == 0)
                fail(QStringLiteral("row %1 (current: %2) shows no row: a row never read").arg(i + 1).arg(rec));
            if (window.contains(k))
                fail(QStringLiteral("key %1 is both row %2 and row %3").arg(k).arg(window[k] + 1).arg(i + 1));
            window.insert(k, i);
            expectRow(i, k, row, QStringLiteral("row"));
        }
        if (m_q->recNo() != rec || currentKey() != key)
            fail(QStringLiteral("reading rows %1-%2 moved the current row from %3 (key %4) to %5 (key %6)")
                     .arg(qMax(1, rec - kWindow)).arg(qMin(n, rec + kWindow)).arg(rec).arg(key).arg(m_q->recNo()).arg(currentKey()));
    }

    [[noreturn]] void fail(const QString &what) { throw Mismatch{what}; }

    void note(const QString &what)
    {
        ++m_step;
        m_history << QStringLiteral("  %1: %2").arg(m_step).arg(what);
        if (qEnvironmentVariableIsSet("PLIMO_CONTRATO_FILHO"))
            qInfo("step %s", qPrintable(m_history.last().trimmed()));  // the parent shows them should this process crash
        if (m_history.size() > 12)
            m_history.removeFirst();
    }

    int currentKey() const
    {
        const QVariant v = m_q->fieldByName(m_shape.key)->value();
        return v.isValid() ? v.toInt() : 0;
    }
    int columnIndex(const QString &column) const { return int(m_shape.columns.indexOf(column)); }
    // The column the list is ordered by now, and whether from the highest value down.
    QString orderColumn(bool *descending = nullptr) const
    {
        const OrderItem first = orderItems().value(0);
        if (descending)
            *descending = first.descending;
        return first.column;
    }

    // Every column the list is ordered by now, as its text says.
    QList<OrderItem> orderItems() const
    {
        const QString sql = m_q->effectiveSql();
        const qsizetype at = sql.lastIndexOf(QLatin1String("ORDER BY"), -1, Qt::CaseInsensitive);
        QList<OrderItem> items;
        for (const QString &text : sql.mid(at + 8).split(QLatin1Char(','))) {
            const QStringList words = text.simplified().toUpper().split(QLatin1Char(' '));
            OrderItem item;
            item.column = words.first();
            item.descending = words.value(1).startsWith(QLatin1String("DESC"));
            const qsizetype nulls = words.indexOf(QStringLiteral("NULLS"));
            item.nullsFirst = nulls > 0 ? words.value(nulls + 1) == QLatin1String("FIRST") : !item.descending;
            items << item;
        }
        return items;
    }
    // The same with each column's place among the compared ones.
    QList<std::pair<int, OrderItem>> placedOrderItems() const
    {
        QList<std::pair<int, OrderItem>> placed;
        for (const OrderItem &item : orderItems())
            placed << std::pair{columnIndex(item.column), item};
        return placed;
    }

    // Keys near the current row of the model (another workstation writes where the user is).
    int keyNear(std::mt19937 &rng, int spread)
    {
        if (m_m.size() == 0)
            return 0;
        const int at = qBound(0, qMax(m_m.cur, 0) + int(rng() % (2 * spread + 1)) - spread, m_m.size() - 1);
        return m_m.keys[at];
    }

private:
    int databaseNumber(const QString &column)
    {
        return db::Statement::scalar(*m_other, QStringLiteral("SELECT %1 FROM MON$DATABASE").arg(column)).toInt();
    }
    int m_attachment = 0;

    void opened()
    {
        snapshot();
        m_m.cur = m_m.size() > 0 ? 0 : -1;
        m_m.curKey = 0;
        m_m.bof = true;
        m_m.eof = m_m.size() == 0;
        checkFlags();
        check();
    }

    // The statement read whole on the other connection: what the list reads now.
    void snapshot()
    {
        const QList<std::pair<int, OrderItem>> items = placedOrderItems();
        QStringList order;
        for (const auto &[c, item] : items)
            order << QStringLiteral("D.%1%2 NULLS %3").arg(item.column, item.descending ? QStringLiteral(" DESC") : QString(),
                                                           item.nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        // Only the compared columns come over (a few of a wide table), in the list's order.
        QStringList columns;
        for (const QString &c : m_shape.columns)
            columns << QStringLiteral("D.") + c;
        db::Statement st(*m_other);
        st.prepare(QStringLiteral("SELECT %1 FROM (%2\n) D ORDER BY %3")
                       .arg(columns.join(QStringLiteral(", ")), m_q->effectiveSql(), order.join(QStringLiteral(", "))));
        bindParams(st);
        st.execute();
        Model fresh;
        fresh.nextRun = m_m.nextRun;
        QStringList previous;
        while (st.fetch()) {
            QStringList row;
            for (const QString &c : m_shape.columns)
                row << shown(st.value(c));
            const int key = row.first().toInt();
            if (fresh.keys.isEmpty() || compareRows(row, 0, previous, 0, items) != 0)
                ++fresh.nextRun;
            previous = row;
            fresh.keys << key;
            fresh.runs << fresh.nextRun;
            fresh.values.insert(key, row);
        }
        fresh.reindex();
        m_m = std::move(fresh);
    }

    void bindParams(db::Statement &st)
    {
        for (const QString &p : st.paramNames())
            if (m_shape.params.contains(p))
                st.setParam(p, m_shape.params.value(p));
    }

    // A refresh or a change of order: read again, with the same row current where it still
    // is; where it is gone, a row next to where it was.
    void keepingCurrent(const std::function<void()> &operation)
    {
        const int key = m_m.curKey != 0 ? m_m.curKey : (m_m.size() > 0 ? currentKey() : 0);
        const QStringList was = m_m.values.value(key);
        operation();
        readAgain(key, was);
    }

    // The list read again now: key (its values were) current where it still is.
    void readAgain(int key, const QStringList &was)
    {
        snapshot();
        const int n = m_m.size();
        m_m.curKey = 0;
        if (n == 0) {
            m_m.cur = -1;
            check();
            return;
        }
        if (key == 0) {
            m_m.cur = 0;
        } else if (m_m.at.contains(key)) {
            const auto [lo, hi] = m_m.runRange(m_m.at[key]);
            adoptPosition(lo, hi - 1, QStringLiteral("key %1, current before").arg(key));
            m_m.curKey = key;
        } else {
            // Gone: the row that followed it in the list's order, keys ordering the rows of one
            // run; the last row where none did.
            const QList<std::pair<int, OrderItem>> items = placedOrderItems();
            int next = 0;
            for (int k : std::as_const(m_m.keys))
                if (compareRows(m_m.values[k], k, was, key, items) > 0
                    && (next == 0 || compareRows(m_m.values[k], k, m_m.values[next], next, items) < 0))
                    next = k;
            QStringList order;
            for (const auto &[c, item] : items)
                order << QStringLiteral("%1 = %2").arg(item.column, was.value(c, kNull));
            const QString what = QStringLiteral("after key %1, gone (%2)").arg(key).arg(order.join(QStringLiteral(", ")));
            if (next == 0) {
                adoptPosition(n - 1, n - 1, QStringLiteral("the last row, none comes ") + what);
            } else {
                const auto [lo, hi] = m_m.runRange(m_m.at[next]);
                adoptPosition(lo, hi - 1, QStringLiteral("key %1, the row that comes ").arg(next) + what);
                m_m.curKey = next;
            }
        }
        check();
    }

    // The list's current place, which may be any of lo..hi (0-based).
    void adoptPosition(int lo, int hi, const QString &what)
    {
        const int rec = m_q->recNo();
        if (rec - 1 < lo || rec - 1 > hi)
            fail(QStringLiteral("recNo() is %1, expected %2 (%3)%4")
                     .arg(rec)
                     .arg(lo == hi ? QString::number(lo + 1) : QStringLiteral("%1..%2").arg(lo + 1).arg(hi + 1), what, whereIs(currentKey())));
        m_m.cur = rec - 1;
    }

    void expectUnmoved(int before, int beforeKey, const QString &what)
    {
        if (m_q->recNo() != before + 1 || (beforeKey != 0 && currentKey() != beforeKey))
            fail(QStringLiteral("%1 moved the current row from %2 (key %3) to %4 (key %5)").arg(what).arg(before + 1).arg(beforeKey).arg(m_q->recNo()).arg(currentKey()));
        check();
    }

    // Row i of the list is key, with those values: one of the rows of its run.
    void expectRow(int i, int key, const QStringList &values, const QString &what)
    {
        if (!m_m.inRunAt(key, i)) {
            const auto [lo, hi] = m_m.runRange(i);
            QStringList expected;
            for (int j = lo; j < hi && expected.size() < 8; ++j)
                expected << QString::number(m_m.keys[j]);
            fail(QStringLiteral("%1 %2 is key %3, expected %4 (%5 = %6)%7")
                     .arg(what)
                     .arg(i + 1)
                     .arg(key)
                     .arg(hi - lo == 1 ? QStringLiteral("key ") + expected.first()
                                       : QStringLiteral("one of the %1 rows %2..%3 (keys %4%5)").arg(hi - lo).arg(lo + 1).arg(hi).arg(expected.join(QLatin1Char(','))).arg(hi - lo > 8 ? QStringLiteral(",...") : QString()),
                          orderColumn(), m_m.values[m_m.keys[i]].value(columnIndex(orderColumn())))
                     .arg(whereIs(key)));
        }
        const QStringList &want = m_m.values[key];
        for (int c = 0; c < m_shape.columns.size(); ++c)
            if (values.value(c) != want.value(c))
                fail(QStringLiteral("%1 %2 (key %3): %4 is '%5', expected '%6'").arg(what).arg(i + 1).arg(key).arg(m_shape.columns[c], values.value(c), want.value(c)));
    }

    // Where the model has a key, for messages.
    QString whereIs(int key) const
    {
        if (key == 0)
            return {};
        const auto it = m_m.at.constFind(key);
        if (it == m_m.at.constEnd())
            return QStringLiteral(" [key %1 is not among the list's rows]").arg(key);
        const auto [lo, hi] = m_m.runRange(*it);
        return hi - lo == 1 ? QStringLiteral(" [key %1 is row %2]").arg(key).arg(lo + 1)
                            : QStringLiteral(" [key %1 is one of rows %2..%3]").arg(key).arg(lo + 1).arg(hi);
    }

    QString missingKeys(const QSet<int> &seen) const
    {
        QStringList missing;
        for (int i = 0; i < m_m.size() && missing.size() < 10; ++i)
            if (!seen.contains(m_m.keys[i]))
                missing << QStringLiteral("%1 (row %2)").arg(m_m.keys[i]).arg(i + 1);
        return missing.isEmpty() ? QString() : QStringLiteral("; missing: ") + missing.join(QStringLiteral(", "));
    }

    QStringList currentValues() const
    {
        QStringList values;
        for (const QString &c : m_shape.columns)
            values << shown(m_q->fieldByName(c)->value());
        return values;
    }

    void takeFlags()
    {
        m_m.bof = m_q->bof();
        m_m.eof = m_q->eof();
    }
    void checkFlags()
    {
        if (m_q->bof() != m_m.bof || m_q->eof() != m_m.eof)
            fail(QStringLiteral("bof() %1, eof() %2; expected %3, %4").arg(m_q->bof()).arg(m_q->eof()).arg(m_m.bof).arg(m_m.eof));
    }

    bool inDatabase(int key)
    {
        return db::Statement::scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :K").arg(m_shape.table, m_shape.key),
                                     {{QStringLiteral("K"), key}})
                   .toInt()
               > 0;
    }

    // The row's own columns as the database holds them (the joined ones null).
    QStringList ownValues(int key)
    {
        QStringList own;
        for (const QString &c : m_shape.columns)
            own << (m_shape.joined.contains(c) ? QStringLiteral("NULL AS %1").arg(c) : c);
        db::Statement st(*m_other);
        st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :K").arg(own.join(QStringLiteral(", ")), m_shape.table, m_shape.key));
        st.setParam(QStringLiteral("K"), key);
        st.execute();
        QStringList values;
        if (st.fetch())
            for (int c = 0; c < m_shape.columns.size(); ++c)
                values << shown(st.value(c));
        st.close();
        if (values.isEmpty())
            fail(QStringLiteral("key %1 is not in the database after its post").arg(key));
        return values;
    }

    static QString describe(const QVariantMap &values)
    {
        QStringList pairs;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            pairs << it.key() + QLatin1Char('=') + shown(it.value());
        return pairs.join(QStringLiteral(", "));
    }

    dstest::Database &m_db;
    ListShape m_shape;
    std::unique_ptr<db::Connection> m_other;
    std::unique_ptr<ds::Query> m_q;
    Model m_m;
    QStringList m_history;
    int m_step = 0;
    bool m_unchecked = false;  // another workstation's writes not followed by a check
    int m_nextOwnKey = 100000;
    int m_nextOtherKey = 200000;
};

// ---------------------------------------------------------------- random steps

// Order values to write: the ones the rows have (long runs get longer), new ones, null.
QVariant orderValue(std::mt19937 &rng, const QString &column)
{
    const int i = int(rng() % kProducts) + 1;
    const int pick = int(rng() % 10);
    if (pick == 0)
        return {};
    if (pick == 1)
        return QStringLiteral("%1 NOVO %2").arg(QChar(u'A' + int(rng() % 26))).arg(rng() % 100);
    if (column == QLatin1String("CD_PRODUTO"))
        return productCode(i).isValid() ? productCode(i) : QVariant(QStringLiteral("P0001"));
    if (column == QLatin1String("CD_EAN"))
        return productEan(i | 1);
    if (column == QLatin1String("CD_PRODUTO_FABRICANTE"))
        return makerCode(i).isValid() ? makerCode(i) : QVariant(QStringLiteral("F001"));
    return productDescription(i).isValid() ? productDescription(i) : QVariant(QStringLiteral("B PRODUTO 1"));
}

QVariantMap newRow(std::mt19937 &rng, const ListShape &shape)
{
    if (shape.lines)
        return {{QStringLiteral("ID_INVENTARIO"), 1},
                {QStringLiteral("ID_PRODUTO"), rng() % 8 == 0 ? QVariant() : QVariant(int(rng() % kLinedProducts) + 1)},
                {QStringLiteral("NR_CONTAGEM"), int(rng() % 20)},
                {QStringLiteral("TX_OBSERVACAO"), QStringLiteral("NOVA")}};
    QVariantMap row;
    for (const QString &c : productOrders)
        row.insert(c, orderValue(rng, c));
    row.insert(QStringLiteral("TP_SITUACAO"), QStringLiteral("A"));
    row.insert(QStringLiteral("TX_LOCALIZACAO"), QStringLiteral("NOVO"));
    return row;
}

// A product another workstation may delete: one without lines.
bool deletableProduct(int key) { return key > kLinedProducts; }

void randomStep(Contract &c, std::mt19937 &rng, bool others)
{
    const ListShape &shape = c.shape();
    const Model &m = c.model();
    const int n = m.size();
    const auto any = [&] { return n > 0 ? m.keys[rng() % n] : 0; };
    const QString orderColumn = c.orderColumn();
    struct Choice {
        int weight;
        std::function<void()> run;
    };
    std::vector<Choice> choices{
        {4, [&] { c.first(); }},
        {5, [&] { c.last(); }},
        {8, [&] { c.step(int(rng() % 50) + 1); }},
        {6, [&] { c.step(-int(rng() % 50) - 1); }},
        {6, [&] {
             const int far = int(rng() % 3) == 0 ? n + int(rng() % 100) : int(rng() % qMax(n, 1)) + 1;
             c.moveBy(rng() % 2 ? far : -far);
         }},
        {5, [&] { if (n > 0) c.setRecNo(int(rng() % n) + 1); }},
        {8, [&] { if (n > 0) c.locateKey(any()); }},
        // A key the list does not have: one another workstation added since, or none at all.
        {1, [&] { c.locateKey(others && rng() % 2 ? c.lastOtherKey() : 999999); }},
        {5, [&] {
             // A value many rows share: the order column's or another's, null now and then.
             const QString column = rng() % 2 ? orderColumn : shape.columns[1 + rng() % (shape.columns.size() - 1)];
             const QVariant value = rng() % 4 == 0 || n == 0 ? QVariant() : stored(m.values[any()][c.columnIndex(column)]);
             c.locateValue(column, value);
         }},
        {3, [&] {
             if (n == 0)
                 return;
             const QString v = m.values[any()][c.columnIndex(orderColumn)];
             if (v != kNull)
                 c.locateValue(orderColumn, v.left(1 + int(rng() % 3)).toLower(),
                               ds::LocateOption::CaseInsensitive | ds::LocateOption::PartialKey);
         }},
        {8, [&] { c.refresh(); }},
        {shape.orderingItems.size() > 1 ? 4 : 0, [&] { c.order(int(rng() % shape.orderingItems.size()) + 1); }},
        {2, [&] { c.reopen(); }},
        {4, [&] { if (n > 0) c.edit(shape.plainColumn, QStringLiteral("E%1").arg(rng() % 1000)); }},
        {5, [&] {
             if (n == 0)
                 return;
             if (shape.lines)
                 c.edit(QStringLiteral("ID_PRODUTO"), rng() % 8 == 0 ? QVariant() : QVariant(int(rng() % kLinedProducts) + 1));
             else
                 c.edit(orderColumn, orderValue(rng, orderColumn));
         }},
        {3, [&] { c.add(false, newRow(rng, shape)); }},
        {2, [&] { c.add(true, newRow(rng, shape)); }},
        {3, [&] {
             if (n > 0 && (shape.lines || deletableProduct(c.currentKey())))
                 c.remove();
         }},
        {4, [&] { if (n > 0) c.refreshCurrentRow(); }},
        {1, [&] { c.walk(); }},
    };
    const size_t firstOther = choices.size();
    if (others) {
        const QString table = shape.table, key = shape.key;
        choices.push_back({3, [&] {
                               const int k = c.nextOtherKey();
                               if (shape.lines)
                                   c.otherExec(QStringLiteral("insert line %1").arg(k),
                                               QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) "
                                                              "VALUES (:K, 1, :P, 1)"),
                                               {{QStringLiteral("K"), k}, {QStringLiteral("P"), int(rng() % kLinedProducts) + 1}});
                               else
                                   c.otherExec(QStringLiteral("insert product %1").arg(k),
                                               QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, %1, TP_SITUACAO) VALUES (:K, :V, 'A')").arg(orderColumn),
                                               {{QStringLiteral("K"), k}, {QStringLiteral("V"), orderValue(rng, orderColumn)}});
                           }});
        choices.push_back({3, [&] {
                               const int k = c.keyNear(rng, 80);
                               if (shape.lines || deletableProduct(k))
                                   c.otherExec(QStringLiteral("delete key %1").arg(k), QStringLiteral("DELETE FROM %1 WHERE %2 = :K").arg(table, key),
                                               {{QStringLiteral("K"), k}});
                           }});
        choices.push_back({4, [&] {
                               const int k = c.keyNear(rng, 80);
                               if (shape.lines)
                                   c.otherExec(QStringLiteral("line %1 to another product").arg(k),
                                               QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET ID_PRODUTO = :P WHERE ID_ITEM = :K"),
                                               {{QStringLiteral("K"), k}, {QStringLiteral("P"), int(rng() % kLinedProducts) + 1}});
                               else
                                   c.otherExec(QStringLiteral("key %1 moved in %2").arg(k).arg(orderColumn),
                                               QStringLiteral("UPDATE DWQ_PRODUTOS SET %1 = :V WHERE ID_PRODUTO = :K").arg(orderColumn),
                                               {{QStringLiteral("K"), k}, {QStringLiteral("V"), orderValue(rng, orderColumn)}});
                           }});
        choices.push_back({2, [&] {
                               // Names another table gives: a product's code and description
                               // for the lines, a maker's name, a product's state.
                               if (shape.lines) {
                                   const int p = int(rng() % kLinedProducts) + 1;
                                   c.otherExec(QStringLiteral("product %1 recoded").arg(p),
                                               QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = :C, TX_DESCRICAO = :D WHERE ID_PRODUTO = :P"),
                                               {{QStringLiteral("P"), p}, {QStringLiteral("C"), orderValue(rng, QStringLiteral("CD_PRODUTO"))},
                                                {QStringLiteral("D"), orderValue(rng, QStringLiteral("TX_DESCRICAO"))}});
                               } else if (!shape.joined.isEmpty()) {
                                   c.otherExec(QStringLiteral("maker renamed"), QStringLiteral("UPDATE DWQ_FABRICANTES SET TX_NOME = :N WHERE ID_FABRICANTE = :F"),
                                               {{QStringLiteral("F"), int(rng() % 20) + 1}, {QStringLiteral("N"), QStringLiteral("RENOMEADO %1").arg(rng() % 100)}});
                               } else {
                                   const int k = c.keyNear(rng, 80);
                                   c.otherExec(QStringLiteral("key %1 active/inactive").arg(k),
                                               QStringLiteral("UPDATE DWQ_PRODUTOS SET TP_SITUACAO = IIF(TP_SITUACAO = 'A', 'I', 'A') WHERE ID_PRODUTO = :K"),
                                               {{QStringLiteral("K"), k}});
                               }
                           }});
        choices.push_back({3, [&] {
                               // What the list shows or does not name, and an order value
                               // written as it was: nothing it counts by changes.
                               const int k = c.keyNear(rng, 80);
                               switch (rng() % 3) {
                               case 0:
                                   c.otherExec(QStringLiteral("key %1: %2 written").arg(k).arg(shape.plainColumn),
                                               QStringLiteral("UPDATE %1 SET %2 = :V WHERE %3 = :K").arg(table, shape.plainColumn, key),
                                               {{QStringLiteral("K"), k}, {QStringLiteral("V"), QStringLiteral("W%1").arg(rng() % 100)}});
                                   break;
                               case 1:
                                   if (shape.lines)
                                       c.otherExec(QStringLiteral("line %1 counted again").arg(k),
                                                   QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + 1 WHERE ID_ITEM = :K"),
                                                   {{QStringLiteral("K"), k}});
                                   else
                                       c.otherExec(QStringLiteral("key %1: %2 written as it was").arg(k).arg(orderColumn),
                                                   QStringLiteral("UPDATE DWQ_PRODUTOS SET %1 = %1, TX_LOCALIZACAO = 'Z' WHERE ID_PRODUTO = :K").arg(orderColumn),
                                                   {{QStringLiteral("K"), k}});
                                   break;
                               default: {
                                   const int p = int(rng() % kLinedProducts) + 1;
                                   c.otherExec(QStringLiteral("product %1 described anew").arg(p),
                                               QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = :D WHERE ID_PRODUTO = :P"),
                                               {{QStringLiteral("P"), p}, {QStringLiteral("D"), orderValue(rng, QStringLiteral("TX_DESCRICAO"))}});
                                   break;
                               }
                               }
                           }});
        choices.push_back({1, [&] {
                               const int k = c.keyNear(rng, 50);
                               c.otherRolledBack({QStringLiteral("UPDATE %1 SET %2 = %2 + 0 WHERE %2 <= 500").arg(table, key),
                                                  QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, key).arg(shape.lines || deletableProduct(k) ? k : 0)});
                           }});
    }
    if (others) {
        const size_t otherChoices = choices.size() - firstOther;
        choices.push_back({4, [&, otherChoices] {
                               c.refreshThenOthers([&] {
                                   for (int w = int(rng() % 3) + 1; w > 0; --w)
                                       choices[firstOther + rng() % otherChoices].run();
                               });
                           }});
    }
    int total = 0;
    for (const Choice &ch : choices)
        total += ch.weight;
    int pick = int(rng() % total);
    for (const Choice &ch : choices) {
        if (pick < ch.weight) {
            ch.run();
            return;
        }
        pick -= ch.weight;
    }
}

// Runs steps on a list; a mismatch, an exception or a crash of the list comes back as why
// (empty when every step held).
QString checked(Contract &c, const QString &context, const std::function<void()> &steps)
{
    QString why;
    try {
        steps();
        return {};
    } catch (const Mismatch &m) {
        why = m.what;
    } catch (const std::exception &e) {
        why = QStringLiteral("the list threw: ") + QString::fromLocal8Bit(e.what());
    }
    return QStringLiteral("%1, step %2: %3\nlast steps:\n%4").arg(context).arg(c.step()).arg(why, c.lastSteps());
}

// Fixed steps on a list: the test function fails where one does not hold.
#define HOLDS(c, context, ...)                                \
    do {                                                      \
        const QString why = checked(c, context, __VA_ARGS__); \
        if (!why.isEmpty())                                   \
            QFAIL(qPrintable(why));                           \
    } while (false)

int environmentNumber(const char *name, int otherwise)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : otherwise;
}

} // namespace

static int attachmentOf(db::Connection &c)
{
    return db::Statement::scalar(c, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
}

class TestListContract : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> m_db;
    const int m_idleTime = ds::snapshotIdleTime();  // as the program has it; a test may shorten it

    void freshDatabase()
    {
        m_db = std::make_unique<dstest::Database>();
        seed(m_db->connection);
    }

    // One random sequence on a fresh database; why it failed, empty when it held.
    QString randomSequence(const ListShape &shape, bool others, quint32 seedNo, int steps)
    {
        freshDatabase();
        std::mt19937 rng(seedNo);
        Contract c(*m_db, shape);
        const QString context = QStringLiteral("list %1%2, seed %3 (PLIMO_CONTRATO_SEED=%3 replays it)")
                                    .arg(shape.name, others ? QStringLiteral(" with another workstation") : QString())
                                    .arg(seedNo);
        const QString why = checked(c, context, [&] {
            c.open();
            for (int i = 0; i < steps; ++i)
                randomStep(c, rng, others);
            c.walk();
            c.refresh();
            c.walk();
        });
        m_db.reset();
        return why;
    }

    // Runs this test function again in a process of its own, where a crash of the list only
    // ends that process.
    void inChildProcess(const char *function)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLIMO_CONTRATO_FILHO"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the sequence did not end in 2 minutes");
        }
        const QString out = QString::fromLocal8Bit(child.readAll());
        if (child.exitStatus() != QProcess::NormalExit || out.contains(QLatin1String("Received signal"))) {
            // Its last steps, and where it crashed (the top of the stack QtTest prints).
            QStringList steps;
            for (const QString &line : out.split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("QINFO")) && line.contains(QLatin1String("step ")))
                    steps << QStringLiteral("  ") + line.section(QStringLiteral("step "), 1);
            const qsizetype signal = out.indexOf(QLatin1String("Received signal"));
            QStringList frames;
            for (const QString &line : out.mid(signal).split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1Char('#')) && line.contains(QLatin1String("ds::")) && frames.size() < 8)
                    frames << QStringLiteral("  ") + line.left(220);
            QFAIL(qPrintable(QStringLiteral("the list crashed: %1\nlast steps:\n%2\nstack:\n%3")
                                 .arg(signal >= 0 ? out.mid(signal).section(QLatin1Char('\n'), 0, 0) : QStringLiteral("ended by a signal"),
                                      steps.mid(qMax(0, int(steps.size()) - 12)).join(QLatin1Char('\n')), frames.join(QLatin1Char('\n')))));
        }
        if (child.exitCode() != 0) {
            const qsizetype failed = out.indexOf(QLatin1String("FAIL!"));
            QFAIL(qPrintable(QStringLiteral("in its own process: ") + (failed >= 0 ? out.mid(failed, 3000) : out.right(3000))));
        }
    }

    static bool inChild() { return qEnvironmentVariableIsSet("PLIMO_CONTRATO_FILHO"); }

private slots:

    void init() { DSTEST_REQUIRE_DATABASE(); }
    void cleanup()
    {
        m_db.reset();
        ds::setSnapshotIdleTime(m_idleTime);
    }

    // ---- fixed sequences

    // "Last", then the last product changes so that it sorts elsewhere (written by the list or
    // by another workstation), then a refresh: the same product stays current, at its new row.
    void refreshKeepsTheRowThatMoved_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("byOther");
        QTest::newRow("produtos, own edit") << QStringLiteral("produtos") << false;
        QTest::newRow("produtos, other workstation") << QStringLiteral("produtos") << true;
        QTest::newRow("contagem, own edit") << QStringLiteral("contagem") << false;
        QTest::newRow("contagem, other workstation") << QStringLiteral("contagem") << true;
    }
    void refreshKeepsTheRowThatMoved()
    {
        QFETCH(QString, list);
        QFETCH(bool, byOther);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        HOLDS(c, list, [&] {
            c.open();
            c.last();
            const int key = c.currentKey();
            if (list == QLatin1String("contagem")) {
                // The line's product changes to one near the start of the count.
                if (byOther)
                    c.otherExec(QStringLiteral("line %1 to product 7").arg(key),
                                QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET ID_PRODUTO = 7 WHERE ID_ITEM = :K"), {{QStringLiteral("K"), key}});
                else
                    c.edit(QStringLiteral("ID_PRODUTO"), 7);
            } else if (byOther) {
                c.otherExec(QStringLiteral("product %1 renamed").arg(key),
                            QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'B PRODUTO 0' WHERE ID_PRODUTO = :K"), {{QStringLiteral("K"), key}});
            } else {
                c.edit(QStringLiteral("TX_DESCRICAO"), QStringLiteral("B PRODUTO 0"));
            }
            c.refresh();
            c.refresh();
        });
    }

    // A jump far down, then a row after it moves to an earlier place: until the next refresh
    // the list is the rows it read, every one of them once.
    void rowsStayAfterAJump_data()
    {
        QTest::addColumn<bool>("byOther");
        QTest::newRow("other workstation moves a row") << true;
        QTest::newRow("own edit of the order") << false;
    }
    void rowsStayAfterAJump()
    {
        QFETCH(bool, byOther);
        freshDatabase();
        Contract c(*m_db, byOther ? activeList() : productList());
        HOLDS(c, c.shape().name, [&] {
            c.open();
            const int far = c.model().keys[c.model().size() * 3 / 4];
            c.locateKey(far);
            // The row after it, as the list shows it (rows of a run are in the list's order).
            ds::Query &q = c.list();
            const int after = q.rowValue(q.recNo(), q.fieldByName(QStringLiteral("ID_PRODUTO"))->index()).toInt();
            if (byOther) {
                c.otherExec(QStringLiteral("product %1 moved up").arg(after),
                            QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'A PRODUTO 0' WHERE ID_PRODUTO = :K"),
                            {{QStringLiteral("K"), after}});
            } else {
                c.edit(QStringLiteral("TX_DESCRICAO"), QStringLiteral("A PRODUTO 0"));
                c.step(40);
            }
            c.first();
            c.walk();
        });
    }

    // Order 4, a refresh, a jump far down, order 2 and more jumps: nothing crashes, every
    // step exact (the statements of one order are never used for another).
    void orderChangeAfterAJumpDoesNotCrash()
    {
        if (!inChild()) {
            inChildProcess("orderChangeAfterAJumpDoesNotCrash");
            return;
        }
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            c.order(4);
            c.refresh();
            c.locateKey(c.model().keys[c.model().size() * 2 / 3]);
            c.order(2);
            c.locateKey(c.model().keys[c.model().size() / 2]);
            c.setRecNo(c.model().size() * 9 / 10);
            c.moveBy(-700);
            c.walk();
        });
    }

    // Two refreshes with the current row inside a run of equal values (not its first row):
    // its record number stays exact, and so do those of the rows after it.
    void recordNumbersAfterRefreshesInARun_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("produtos") << QStringLiteral("produtos");
        QTest::newRow("ativos") << QStringLiteral("ativos");
        QTest::newRow("contagem") << QStringLiteral("contagem");
    }
    void recordNumbersAfterRefreshesInARun()
    {
        QFETCH(QString, list);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        HOLDS(c, list, [&] {
            c.open();
            const Model &m = c.model();
            // A row far down, then a few rows into its run (as the list orders the run).
            const auto [start, end] = m.runRange(m.size() * 2 / 3);
            c.locateKey(m.keys[(start + end) / 2]);
            if (m.cur - start < 3)
                c.step(3);
            c.refresh();
            c.refresh();
            c.step(25);
            c.step(-60);
            c.walk();
        });
    }

    // A jump far down and a refresh there (which reads no first rows), then moveBy back past
    // the first row: the first row becomes current, read.
    void moveByPastTheStartAfterAJump()
    {
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            c.locateKey(c.model().keys[c.model().size() * 4 / 5]);
            c.refresh();
            c.moveBy(-100000);
            c.step(3);
            c.locateKey(c.model().keys[c.model().size() / 2]);
            c.moveBy(-(c.model().cur + 1));
        });
    }

    // The row the list added, current, deleted by another workstation, then the list read
    // again (its order changed, or refreshed): the row now next to where it was is current,
    // not the first or the last. Without a code it was among the rows without one, first.
    void currentRowGoneElsewhere_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("orderChanged");
        QTest::addColumn<bool>("nearTheStart");  // added past the first rows read, else mid-list
        QTest::newRow("a code, order changed") << QVariant(QStringLiteral("P0066")) << true << false;
        QTest::newRow("no code, order changed") << QVariant() << true << false;
        QTest::newRow("no code, refreshed") << QVariant() << false << false;
        QTest::newRow("a code among the first rows, refreshed") << QVariant(QStringLiteral("P0001A")) << false << true;
        QTest::newRow("a code after the last, order changed") << QVariant(QStringLiteral("Z NOVO")) << true << true;
    }

    void currentRowGoneElsewhere()
    {
        QFETCH(QVariant, code);
        QFETCH(bool, orderChanged);
        QFETCH(bool, nearTheStart);
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            if (!orderChanged)
                c.order(1);
            if (nearTheStart) {
                c.first();
                c.step(64);
            }
            else
                c.locateKey(c.model().keys[c.model().size() / 2]);
            c.add(false, {{QStringLiteral("CD_PRODUTO"), code}, {QStringLiteral("TX_DESCRICAO"), QStringLiteral("S NOVO")},
                          {QStringLiteral("TP_SITUACAO"), QStringLiteral("A")}});
            const int added = c.model().curKey;
            c.otherExec(QStringLiteral("delete the row added"), QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(added));
            orderChanged ? c.order(1) : c.refresh();
        });
    }

    // Another workstation deletes the current row (and, far down, every row before it), then a
    // refresh: the row that followed it in the list's order is current, the rows of one run
    // taken by their keys; the last row where none followed. For every order the lists use:
    // one column, descending, two columns in opposite directions, rows without a value last.
    void goneRowLeavesTheRowAfterIt_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("place");
        const QStringList places{QStringLiteral("inside a run"), QStringLiteral("inside the rows without a value"),
                                 QStringLiteral("last of its run"), QStringLiteral("last row"), QStringLiteral("far, the rows before gone")};
        const QList<std::pair<QString, int>> orders{{QStringLiteral("produtos"), 2}, {QStringLiteral("descendente"), 1},
                                                    {QStringLiteral("duas colunas"), 1}, {QStringLiteral("duas colunas"), 2},
                                                    {QStringLiteral("duas colunas"), 3}};
        for (const auto &[list, order] : orders)
            for (const QString &place : places)
                QTest::addRow("%s %d, %s", qPrintable(list), order, qPrintable(place)) << list << order << place;
        QTest::addRow("contagem, inside a run") << QStringLiteral("contagem") << 1 << QStringLiteral("inside a run");
    }
    void goneRowLeavesTheRowAfterIt()
    {
        QFETCH(QString, list);
        QFETCH(int, order);
        QFETCH(QString, place);
        freshDatabase();
        const ListShape shape = listNamed(list);
        Contract c(*m_db, shape);
        HOLDS(c, list, [&] {
            c.open();
            if (shape.orderingItems.size() > 1)
                c.order(order);
            const Model &m = c.model();
            const int firstColumn = c.columnIndex(c.orderColumn());
            const auto deletable = [&](int key) { return shape.lines || deletableProduct(key); };
            // The keys of a run of at least 5 rows (the rows without a value in the first column,
            // or not), the one nearest two thirds down.
            const auto runKeys = [&](bool withoutValue) {
                QList<int> best;
                for (int i = 0; i < m.size();) {
                    const auto [lo, hi] = m.runRange(i);
                    if (hi - lo >= 5 && (m.values[m.keys[lo]][firstColumn] == kNull) == withoutValue
                        && (best.isEmpty() || qAbs(lo - m.size() * 2 / 3) < qAbs(m.at[best.first()] - m.size() * 2 / 3))) {
                        best.clear();
                        for (int j = lo; j < hi; ++j)
                            best << m.keys[j];
                    }
                    i = hi;
                }
                std::sort(best.begin(), best.end());
                return best;
            };
            int gone = 0;
            QList<int> before;  // also deleted
            if (place == QLatin1String("last row")) {
                // The highest key of the last run: no row follows it.
                const auto [lo, hi] = m.runRange(m.size() - 1);
                gone = *std::max_element(m.keys.begin() + lo, m.keys.begin() + hi);
            } else {
                QList<int> keys = runKeys(place == QLatin1String("inside the rows without a value"));
                QVERIFY2(keys.size() >= 5, "the data have no such run");
                while (!deletable(keys.last()))
                    keys.removeLast();
                if (place == QLatin1String("last of its run"))
                    gone = keys.last();
                else
                    gone = keys[keys.size() / 2];
                if (place == QLatin1String("far, the rows before gone")) {
                    const int lo = m.runRange(m.at[gone]).first;
                    for (int i = 0; i < lo; ++i)
                        if (deletable(m.keys[i]))
                            before << m.keys[i];
                }
            }
            QVERIFY2(deletable(gone), "the row chosen cannot be deleted");
            c.locateKey(gone);
            for (qsizetype i = 0; i < before.size(); i += 400) {
                QStringList chunk;
                for (int k : before.mid(i, 400))
                    chunk << QString::number(k);
                c.otherExec(QStringLiteral("delete %1 rows before it").arg(chunk.size()),
                            QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(shape.table, shape.key, chunk.join(QLatin1Char(','))));
            }
            c.otherExec(QStringLiteral("delete key %1").arg(gone), QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(shape.table, shape.key).arg(gone));
            c.refresh();
            c.step(-3);
            c.step(6);
        });
    }

    // The list's own edit of its order column, then a jump: the jump's record number counts
    // the rows the list shows, the edited row where the list keeps it. Moving to the row before
    // the jump's run shows it: inside a run any place would do.
    void jumpAfterOwnOrderEdit()
    {
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            c.step(5);
            c.edit(QStringLiteral("TX_DESCRICAO"), QStringLiteral("T PRODUTO 1"));
            c.locateKey(c.model().keys[c.model().size() * 3 / 4]);
            c.moveBy(c.model().runRange(c.model().cur).first - c.model().cur - 1);
            c.locateKey(c.model().keys[c.model().size() / 2]);
            c.moveBy(c.model().runRange(c.model().cur).first - c.model().cur - 1);
            c.walk();
        });
    }

    // Another workstation adds a product after a refresh: the count after the next refresh is
    // the database's, and so is a jump's record number.
    void countAfterAnotherWorkstationAdds()
    {
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            c.last();
            c.refresh();
            c.otherExec(QStringLiteral("insert product 200000"),
                        QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (200000, 'C PRODUTO 1', 'A')"));
            c.refresh();
            c.locateKey(c.model().keys[c.model().size() / 2]);
            c.locateKey(200000);
            c.walk();
        });
    }

    // Another workstation changes the description of the row the list is about to change,
    // or deletes it: the list's write is refused, and the row, or the list, shows what the
    // database holds; moving on afterwards finds every row in its place.
    void writeRefusedForAnotherWorkstations()
    {
        freshDatabase();
        Contract c(*m_db, productList());
        HOLDS(c, QStringLiteral("produtos"), [&] {
            c.open();
            QList<int> keys;
            for (int i = 0; i < 3; ++i) {
                keys << c.nextOtherKey();
                c.otherExec(QStringLiteral("insert product %1").arg(keys.last()),
                            QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (%1, 'M PRODUTO %2', 'A')")
                                .arg(keys.last())
                                .arg(i));
            }
            c.refresh();
            c.locateKey(keys[0]);
            c.otherExec(QStringLiteral("describe %1 anew").arg(keys[0]),
                        QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'B OUTRA' WHERE ID_PRODUTO = %1").arg(keys[0]));
            c.edit(QStringLiteral("TX_DESCRICAO"), QStringLiteral("A DESTA"));
            c.locateKey(keys[1]);
            c.otherExec(QStringLiteral("delete %1").arg(keys[1]), QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(keys[1]));
            c.edit(QStringLiteral("TX_DESCRICAO"), QStringLiteral("A DESTA"));
            c.locateKey(keys[2]);
            c.otherExec(QStringLiteral("delete %1").arg(keys[2]), QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(keys[2]));
            c.remove();
            c.step(-1);
            c.walk();
        });
    }

    // A locate by a value many rows share lands on the first row having it.
    void locateSharedValueLandsOnTheFirst_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("column");
        QTest::newRow("null EAN, descending") << QStringLiteral("descendente") << QStringLiteral("CD_EAN");
        QTest::newRow("null description, by description") << QStringLiteral("produtos") << QStringLiteral("TX_DESCRICAO");
        QTest::newRow("null description, descending") << QStringLiteral("descendente") << QStringLiteral("TX_DESCRICAO");
    }
    void locateSharedValueLandsOnTheFirst()
    {
        QFETCH(QString, list);
        QFETCH(QString, column);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        HOLDS(c, list, [&] {
            c.open();
            c.last();
            c.locateValue(column, QVariant());
            c.first();
            c.locateValue(column, QVariant());
            c.locateKey(c.model().keys[c.model().size() / 2]);
            c.locateValue(column, QVariant());
        });
    }

    // next() after "last" and an edit of the last row stays on the last row, at the end.
    void nextAfterEditingTheLastRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refreshFirst");
        QTest::newRow("produtos, description") << QStringLiteral("produtos") << QStringLiteral("TX_DESCRICAO") << QStringLiteral("A PRODUTO 0") << false;
        QTest::newRow("produtos, description, refreshed") << QStringLiteral("produtos") << QStringLiteral("TX_DESCRICAO") << QStringLiteral("A PRODUTO 0") << true;
        QTest::newRow("produtos, location") << QStringLiteral("produtos") << QStringLiteral("TX_LOCALIZACAO") << QStringLiteral("X") << false;
        QTest::newRow("ativos, made inactive") << QStringLiteral("ativos") << QStringLiteral("TP_SITUACAO") << QStringLiteral("I") << false;
        QTest::newRow("contagem, observation") << QStringLiteral("contagem") << QStringLiteral("TX_OBSERVACAO") << QStringLiteral("X") << false;
        QTest::newRow("contagem, product") << QStringLiteral("contagem") << QStringLiteral("ID_PRODUTO") << QStringLiteral("7") << false;
        QTest::newRow("contagem, product, refreshed") << QStringLiteral("contagem") << QStringLiteral("ID_PRODUTO") << QStringLiteral("7") << true;
    }
    void nextAfterEditingTheLastRow()
    {
        QFETCH(QString, list);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, refreshFirst);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        HOLDS(c, list, [&] {
            c.open();
            c.last();
            if (refreshFirst)
                c.refresh();
            c.edit(column, value.isEmpty() ? QVariant() : QVariant(value));
            c.step(1);
            c.step(1);
            c.walk();
        });
    }

    // ---- a list left alone; units of work around its moves

    // A list left alone holds no snapshot once its idle time is over, wherever it stood (its
    // first rows, the end, the middle after a jump, every row read). The rows it had still to
    // read come from a reading as a refresh's, the same row current; another workstation's
    // writes of the meantime show then, and only then.
    void idleListHoldsNoSnapshot_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("others");
        for (const QString &list : {QStringLiteral("produtos"), QStringLiteral("contagem")})
            for (const QString &at : {QStringLiteral("first rows"), QStringLiteral("last"), QStringLiteral("middle"), QStringLiteral("whole")}) {
                QTest::addRow("%s, %s", qPrintable(list), qPrintable(at)) << list << at << false;
                QTest::addRow("%s, %s, other workstation", qPrintable(list), qPrintable(at)) << list << at << true;
            }
    }
    void idleListHoldsNoSnapshot()
    {
        QFETCH(QString, list);
        QFETCH(QString, at);
        QFETCH(bool, others);
        ds::setSnapshotIdleTime(40);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        // Another workstation deletes a row near the current one (one a count line does not
        // name, for products) and adds one.
        const auto otherWrites = [&](int offset) {
            if (!others)
                return;
            const Model &m = c.model();
            int i = qBound(0, qMax(m.cur, 0) + offset, m.size() - 1);
            while (i < m.size() - 1 && !c.shape().lines && !deletableProduct(m.keys[i]))
                ++i;
            c.otherExec(QStringLiteral("delete key %1").arg(m.keys[i]),
                        QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(c.shape().table, c.shape().key).arg(m.keys[i]));
            const int k = c.nextOtherKey();
            c.otherExec(QStringLiteral("add key %1").arg(k),
                        c.shape().lines ? QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) "
                                                         "VALUES (%1, 1, 7, 3)").arg(k)
                                        : QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                                         "VALUES (%1, 'P0100', 'C PRODUTO 1', 'A')").arg(k));
        };
        HOLDS(c, list + QStringLiteral(", ") + at, [&] {
            c.open();
            if (at == QLatin1String("last"))
                c.last();
            else if (at == QLatin1String("middle"))
                c.locateKey(c.model().keys[c.model().size() / 2]);
            else if (at == QLatin1String("whole"))
                c.walk();
            c.refreshCurrentRow();  // (a row read as the database holds it now)
            otherWrites(-3);
            c.idle();
            c.step(30);
            c.step(-70);
            otherWrites(5);
            c.idle();
            c.setRecNo(c.model().size() / 3);
            c.last();
            c.idle();
            c.step(-100);
            c.walk();
            c.idle();
            c.refresh();
            c.last();
            otherWrites(-40);
            c.idle(true);  // a form left in edit keeps nothing either
            c.step(-60);
            c.walk();
        });
    }

    // Moves inside a unit of work of the list's connection, committed or rolled back, with
    // another workstation deleting rows the list has still to read: the list opened before the
    // unit reads in its own snapshot (its gaps filled and its counts taken there, never in the
    // unit's transaction), and moves on after the unit as before it. A list opened inside the
    // unit reads what the unit sees, and moves on after it.
    void unitOfWorkAroundMoves_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("others");
        QTest::addColumn<bool>("openInside");
        for (const QString &list : {QStringLiteral("produtos"), QStringLiteral("contagem"), QStringLiteral("por chave")})
            for (const bool commit : {true, false}) {
                const char *how = commit ? "commit" : "rollback";
                QTest::addRow("%s, %s", qPrintable(list), how) << list << commit << false << false;
                QTest::addRow("%s, %s, other workstation", qPrintable(list), how) << list << commit << true << false;
                QTest::addRow("%s, %s, opened inside", qPrintable(list), how) << list << commit << false << true;
            }
    }
    void unitOfWorkAroundMoves()
    {
        QFETCH(QString, list);
        QFETCH(bool, commit);
        QFETCH(bool, others);
        QFETCH(bool, openInside);
        freshDatabase();
        // (in an order of one row per value, a row out of its place shows)
        Contract c(*m_db, list == QLatin1String("por chave")
                              ? products(list, QStringLiteral("SELECT * FROM DWQ_PRODUTOS"), {QStringLiteral("ID_PRODUTO")}, 1)
                              : listNamed(list));
        // Another workstation deletes three rows around a place the list has not read.
        const auto otherDeletes = [&](int place) {
            if (!others)
                return;
            const Model &m = c.model();
            QStringList keys;
            for (int i = place; i < m.size() && keys.size() < 3; i += 7)
                if (c.shape().lines || deletableProduct(m.keys[i]))
                    keys << QString::number(m.keys[i]);
            c.otherExec(QStringLiteral("delete keys ") + keys.join(QLatin1Char(',')),
                        QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(c.shape().table, c.shape().key, keys.join(QLatin1Char(','))));
        };
        HOLDS(c, list, [&] {
            if (!openInside) {
                c.open();
                c.locateKey(c.model().keys[c.model().size() / 2]);  // (a jump: the rows between not read)
                // (rows the list has not read: it meets them going back from the end)
                otherDeletes(c.model().size() - c.model().size() / 8);
            }
            const int ownWrite = openInside ? 0 : c.model().keys[c.model().size() - 5];
            c.inUnitOfWork(commit, ownWrite, [&] {
                if (openInside)
                    c.open();
                const int n = c.model().size();
                c.last();
                c.step(-(n / 8 + 30));  // past the rows deleted
                otherDeletes(n / 8);
                c.setRecNo(n / 4 + 2);
                c.locateKey(c.model().keys[n / 8 + 3]);
                c.step(15);
                c.last();
                c.step(-20);
            });
            // Back from the end further than the unit read: the readings begun inside it.
            const int n = c.model().size();
            c.step(-(n / 4));
            c.step(60);
            c.setRecNo(n / 3);
            c.first();
            c.step(n / 6);
            c.refresh();
            c.walk();
        });
    }

    // A refresh (a window activated again) of a list far from its start reads its current row
    // again, as the database holds it then, and nothing else: the rows around it are read at
    // the next operation that reckons places. That one takes the last reading's counts over
    // where nobody wrote since what the list counts by (its tables' rows, the columns its text
    // joins, filters and orders by); where another workstation wrote that, it counts, and the
    // rows and the count are the database's. Which writes count is said here, by hand.
    void refreshCountsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("write");   // another workstation's, if any ("current": its current row's plain column)
        QTest::addColumn<bool>("counted");    // the rows are counted again after it
        const QString location = QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_LOCALIZACAO = 'X' WHERE ID_PRODUTO = 2999");
        const QString description = QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'ZZ' WHERE ID_PRODUTO = 5");
        // (product 5 has lines: its code moves their order column too)
        const QString code = QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'ZZ' WHERE ID_PRODUTO = 5");
        const QString sameCode = QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = CD_PRODUTO, TX_LOCALIZACAO = 'Y' WHERE ID_PRODUTO = 5");
        const QString newProduct = QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_LOCALIZACAO) VALUES (9001, 'N')");
        const QString lineCount = QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = 99 WHERE ID_ITEM = 7");
        const QString lineGone = QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = 7");
        const QString current = QStringLiteral("current");
        struct Case {
            const char *name;
            QString write;
            bool productsCounted, linesCounted;
        };
        const QList<Case> cases{
            {"nothing written", QString(), false, false},
            {"a product's location (in no text)", location, false, false},
            {"a product's description (the products' order; shown beside the lines)", description, true, false},
            {"a product's code (the lines' order, through their trigger)", code, false, true},
            {"a product's code written as it was", sameCode, false, false},
            {"a product added", newProduct, true, true},
            {"a line's count (shown only)", lineCount, false, false},
            {"a line deleted", lineGone, false, true},
            {"its current row's plain column", current, false, false},
        };
        for (const QString &list : {QStringLiteral("produtos"), QStringLiteral("contagem")})
            for (const Case &k : cases)
                QTest::addRow("%s, %s", qPrintable(list), k.name) << list << k.write
                                                                  << (list == QLatin1String("produtos") ? k.productsCounted : k.linesCounted);
    }
    void refreshCountsOnlyWhatChanged()
    {
        QFETCH(QString, list);
        QFETCH(QString, write);
        QFETCH(bool, counted);
        freshDatabase();
        Contract c(*m_db, listNamed(list));
        const int attachment = attachmentOf(m_db->connection);
        const auto reads = [&] {
            return db::Statement::scalar(*m_db->otherConnection(),
                                         QStringLiteral("SELECT R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS A "
                                                        "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
                                                        "WHERE A.MON$ATTACHMENT_ID = :A"),
                                         {{QStringLiteral("A"), attachment}})
                .toLongLong();
        };
        qint64 refreshReads = -1, placesReads = 0;
        HOLDS(c, list, [&] {
            c.open();
            c.last();
            const int current = c.model().keys[c.model().size() * 3 / 4];
            c.locateKey(current);  // (far from the start)
            c.refresh();
            if (write == QLatin1String("current"))
                c.otherExec(QStringLiteral("the current row changed"),
                            QStringLiteral("UPDATE %1 SET %2 = 'OUTRA' WHERE %3 = %4").arg(c.shape().table, c.shape().plainColumn, c.shape().key).arg(current));
            else if (!write.isEmpty())
                c.otherExec(QStringLiteral("another workstation's write"), write);
            const qint64 before = reads();
            c.refreshThenOthers([&] { refreshReads = reads() - before; });
            placesReads = reads() - before - refreshReads;
            c.step(-50);
            c.last();
            c.walk();
        });
        const int rows = c.model().size();
        QVERIFY2(refreshReads >= 0 && refreshReads < rows / 2,
                 qPrintable(QStringLiteral("a refresh far from the start read %1 records of a list of %2 rows").arg(refreshReads).arg(rows)));
        if (!counted)
            QVERIFY2(placesReads < rows / 2, qPrintable(QStringLiteral("the rows read again with what they are counted by unchanged read %1 records of a list of %2 rows").arg(placesReads).arg(rows)));
        else
            QVERIFY2(placesReads >= rows, qPrintable(QStringLiteral("the rows read again after a write to what they are counted by read %1 records of a list of %2 rows: they were not counted").arg(placesReads).arg(rows)));
    }

    // ---- random steps

    // A row per seed: a row's run is bounded by its steps, not by the machine's speed, and a
    // loaded machine takes one seed's time per row, far within the program's limit per row.
    void randomSteps_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("others");
        QTest::addColumn<quint32>("seed");
        for (const QString &list : {QStringLiteral("produtos"), QStringLiteral("ativos"), QStringLiteral("contagem"), QStringLiteral("fabricantes")}) {
            for (const quint32 seed : {1u, 2u, 3u}) {
                QTest::addRow("%s, seed %u", qPrintable(list), seed) << list << false << seed;
                QTest::addRow("%s, other workstation, seed %u", qPrintable(list), seed) << list << true << seed;
            }
        }
        // Orders from the highest value down and of two columns, where rows go and come.
        for (const QString &list : {QStringLiteral("descendente"), QStringLiteral("duas colunas")})
            QTest::addRow("%s, other workstation", qPrintable(list)) << list << true << 1u;
    }
    void randomSteps()
    {
        QFETCH(QString, list);
        QFETCH(bool, others);
        QFETCH(quint32, seed);
        // A replay or a soak runs once per list, in the row of the first seed.
        if ((qEnvironmentVariableIsSet("PLIMO_CONTRATO_SEED") || environmentNumber("PLIMO_CONTRATO_SOAK", 0) > 0) && seed != 1u)
            QSKIP("replays and soaks run in the first seed's row");
        const ListShape shape = listNamed(list);
        const int steps = environmentNumber("PLIMO_CONTRATO_PASSOS", 120);
        if (qEnvironmentVariableIsSet("PLIMO_CONTRATO_SEED")) {
            const quint32 seedNo = quint32(environmentNumber("PLIMO_CONTRATO_SEED", 1));
            const QString why = randomSequence(shape, others, seedNo, steps);
            if (!why.isEmpty())
                QFAIL(qPrintable(why));
            return;
        }
        if (const int minutes = environmentNumber("PLIMO_CONTRATO_SOAK", 0); minutes > 0) {
            QElapsedTimer clock;
            clock.start();
            std::random_device device;
            while (clock.elapsed() < qint64(minutes) * 60000) {
                const quint32 seedNo = device() % 1000000000;
                qInfo("list %s%s, seed %u", qPrintable(list), others ? " with another workstation" : "", seedNo);
                const QString why = randomSequence(shape, others, seedNo, steps);
                if (!why.isEmpty())
                    QFAIL(qPrintable(why));
            }
            return;
        }
        // The other zone's run only checks dates: these steps hold none.
        if (qEnvironmentVariableIsSet("TZ"))
            QSKIP("random steps run in the first run only");
        const QString why = randomSequence(shape, others, seed, steps);
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
    }
};

// A soak runs one test function for as long as it was told: longer than QtTest's own bound.
[[maybe_unused]] const bool soakTimeout = [] {
    if (const int minutes = qEnvironmentVariableIntValue("PLIMO_CONTRATO_SOAK"); minutes > 0 && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(minutes + 10) * 60000));
    return true;
}();

PLIMO_TEST_MAIN(TestListContract)
#include "tst_listcontract.moc"
