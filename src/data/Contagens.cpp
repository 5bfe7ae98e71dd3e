#include "data/Contagens.h"

#include "data/Conflitos.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Statement.h"
#include "os/Clock.h"

namespace contagens {

namespace {

const QString tabela = QStringLiteral("DWQ_INVENTARIO_PRODUTOS");

// The ID of the product's first line in the count. Ordered by "ID_ITEM + 0": the product's
// few lines are found by their index and sorted, instead of the key's index being walked from
// the lines of every earlier count up to this one's.
const QString primeiraLinha = QStringLiteral("SELECT FIRST 1 ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS "
                                             "WHERE ID_INVENTARIO = :INV AND ID_PRODUTO = :P ORDER BY ID_ITEM + 0");

// Each read of a scanner runs these: prepared once.
const QString somarNaPrimeiraLinha = QStringLiteral(
    "UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + :Q, TX_UNIDADE = :UN, ID_USUARIO = :U, "
    "DT_ATUALIZACAO = :T WHERE ID_ITEM = (%1) RETURNING ID_ITEM").arg(primeiraLinha);

// One statement that adds to a line's count, run so that another workstation adding to the
// same line at the same moment is waited for, and a clash with it is tried again: neither
// quantity is lost. The value of its first column returned; null when no line was written.
QVariant adicionar(db::Connection &conexao, const QString &sql, const QVariantMap &params)
{
    return data::semConflito(conexao, QStringLiteral("CONTAGEM"), [&](db::Transaction &tr) {
        db::Statement &somar = conexao.kept(sql, &tr);
        somar.setParams(params);
        somar.execute();
        return somar.rowsAffected() > 0 ? somar.value(0) : QVariant();
    });
}

} // namespace

int linhaDoProduto(db::Connection &conexao, int inventario, int produto)
{
    return conexao.kept(primeiraLinha).firstValue({{QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto}}).toInt();
}

int somarNaLinha(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade)
{
    return adicionar(conexao, somarNaPrimeiraLinha,
                     {{QStringLiteral("Q"), quantidade}, {QStringLiteral("UN"), unidade.left(6)},
                      {QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()},
                      {QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto}})
        .toInt();
}

int somar(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade)
{
    if (const int item = somarNaLinha(conexao, inventario, produto, quantidade, unidade))
        return item;
    const int item = dtmSistema->ProximoCodigo(tabela);
    db::Statement::exec(conexao,
                        QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, TX_UNIDADE, "
                                       "NR_CONTAGEM, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID, :INV, :P, :UN, :Q, :U, :T)"),
                        {{QStringLiteral("ID"), item}, {QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto},
                         {QStringLiteral("UN"), unidade.left(6)}, {QStringLiteral("Q"), quantidade},
                         {QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()}});
    return item;
}

bool acrescentarNaLinha(db::Connection &conexao, int item, double quantidade, const QList<std::pair<QString, QVariant>> &colunas)
{
    QString sql = QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + :Q");
    QVariantMap params{{QStringLiteral("Q"), quantidade}, {QStringLiteral("ID"), item}};
    for (const auto &[coluna, valor] : colunas) {
        const QString p = QStringLiteral("C%1").arg(params.size());
        sql += QStringLiteral(", %1 = :%2").arg(coluna, p);
        params.insert(p, valor);
    }
    sql += QStringLiteral(" WHERE ID_ITEM = :ID RETURNING ID_ITEM");
    return !adicionar(conexao, sql, params).isNull();
}

LeiturasPendentes::LeiturasPendentes(ds::Query &linhas) : m_linhas(&linhas)
{
    m_antesDeEditar = std::exchange(linhas.beforeEdit, [this](ds::Dataset &d) {
        // An edit begun afresh holds no reading yet.
        m_item.clear();
        if (m_antesDeEditar)
            m_antesDeEditar(d);
    });
    m_antesDeGravar = std::exchange(linhas.beforePost, [this](ds::Dataset &d) { antesDeGravar(d); });
}

LeiturasPendentes::~LeiturasPendentes()
{
    if (m_linhas) {
        m_linhas->beforeEdit = m_antesDeEditar;
        m_linhas->beforePost = m_antesDeGravar;
    }
}

void LeiturasPendentes::marcar()
{
    if (m_linhas && m_linhas->state() == ds::DataSetState::Edit)
        m_item = (*m_linhas)[QStringLiteral("ID_ITEM")].value();
}

void LeiturasPendentes::antesDeGravar(ds::Dataset &linhas)
{
    // The record rules first: the stamp is among the line's changes.
    if (m_antesDeGravar)
        m_antesDeGravar(linhas);
    if (m_item.isNull() || linhas.state() != ds::DataSetState::Edit || linhas[QStringLiteral("ID_ITEM")].value() != m_item)
        return;
    const ds::Field &contagem = linhas[QStringLiteral("NR_CONTAGEM")];
    const double lido = contagem.asFloat() - contagem.oldValue().toDouble();
    QList<std::pair<QString, QVariant>> colunas;
    for (const ds::Field *f : linhas.fields()) {
        if (!f->isData() || !f->bound() || f->originColumn().isEmpty()
            || f->originRelation().compare(tabela, Qt::CaseInsensitive) != 0 || f == &contagem
            || f->fieldName() == QLatin1String("ID_ITEM") || f->value() == f->oldValue())
            continue;
        colunas.append({f->originColumn(), f->value()});
    }
    // A line another workstation deleted meanwhile: the ordinary save says so.
    if (!acrescentarNaLinha(*m_linhas->connection(), m_item.toInt(), lido, colunas))
        return;
    m_item.clear();
    // Written: the edit is over, and the line shows what the database holds now.
    linhas.cancel();
    linhas.refreshCurrentRow();
}

} // namespace contagens
