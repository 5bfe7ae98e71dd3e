#include "data/Contagens.h"

#include "data/Conflitos.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "db/Statement.h"
#include "os/Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace contagens {

namespace {

const QString tabela = QStringLiteral("DWQ_INVENTARIO_PRODUTOS");

// The ID of the product's first line in the count. Ordered by "ID_ITEM + 0": the product's
// few lines are found by their index and sorted, instead of the key's index being walked from
// the lines of every earlier count up to this one's.
const QString primeiraLinha = QStringLiteral("SELECT FIRST 1 ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS "
                                             "WHERE ID_INVENTARIO = :INV AND ID_PRODUTO = :P ORDER BY ID_ITEM + 0");

// Run by every reading of a scanner: prepared once.
const QString lerCabecalho =
    QStringLiteral("SELECT TP_SITUACAO, ID_ESTOQUE, DT_INVENTARIO FROM DWQ_INVENTARIO WHERE ID_INVENTARIO = :ID");
const QString segurarCabecalho = lerCabecalho + QStringLiteral(" WITH LOCK");

// How long a command waits, at most, for another workstation's command on the same count.
constexpr qint64 kEsperaMaximaMs = 6000;

// The header a statement of the columns of segurarCabecalho finds, run and closed.
Cabecalho cabecalhoLido(db::Statement &ler)
{
    ler.execute();
    Cabecalho c;
    if (ler.fetch()) {
        c.situacao = ler.value(0).toString();
        c.estoque = ler.value(1).toInt();
        c.data = ler.value(2).toDateTime();
    } else {
        c.apagado = true;
    }
    ler.close();
    return c;
}

bool esperouDemais(const db::Error &e)
{
    return e.codes().contains(db::isc::lock_timeout);
}

// Runs the step that takes what another workstation may hold, waiting for it a few seconds
// at most: then Recusada (busy).
template <typename Passo>
auto esperandoAVez(db::Connection &conexao, Passo passo) -> decltype(passo())
{
    QElapsedTimer esperado;
    esperado.start();
    for (int tentativa = 1;; ++tentativa) {
        try {
            // A clash is an answer here, not a failure for the connection's handler.
            const db::QuietErrors quieto(conexao);
            return passo();
        } catch (const db::Error &e) {
            if (!data::emConflito(e) && !esperouDemais(e))
                conexao.fail(e);
            // Held all the while: another command is still at work on the count. Taken and let
            // go meanwhile (another reading, done): tried again.
            if (esperouDemais(e) || esperado.elapsed() >= kEsperaMaximaMs)
                throw Recusada(QStringLiteral("Este inventário está sendo alterado em outra estação de trabalho. "
                                              "Tente novamente em instantes."),
                               Recusada::Motivo::Ocupado);
            QThread::msleep(5 * std::min(tentativa, 20));
        }
    }
}

} // namespace

Cabecalho segurar(db::Connection &conexao, db::Transaction &transacao, int inventario)
{
    return esperandoAVez(conexao, [&] {
        db::Statement &ler = conexao.kept(segurarCabecalho, &transacao);
        ler.setParams({{QStringLiteral("ID"), inventario}});
        return cabecalhoLido(ler);
    });
}

void segurarParaImportar(db::Connection &conexao, db::Transaction &transacao, int inventario)
{
    // The count's row, made the first time in a transaction of its own and kept: holding it
    // then waits for whoever holds it, as holding any row does.
    try {
        const db::QuietErrors quieto(conexao);
        db::Transaction propria(conexao, db::Transaction::Isolation::ReadCommitted, true);
        propria.start();
        db::Statement::exec(conexao,
                            QStringLiteral("INSERT INTO DWQ_INVENTARIO_IMPORTACAO (ID_INVENTARIO) SELECT :ID FROM RDB$DATABASE "
                                           "WHERE NOT EXISTS (SELECT 1 FROM DWQ_INVENTARIO_IMPORTACAO WHERE ID_INVENTARIO = :TEM)"),
                            {{QStringLiteral("ID"), inventario}, {QStringLiteral("TEM"), inventario}}, &propria);
        propria.commit();
    } catch (const db::Error &e) {
        // Made by another workstation at the same moment: there now.
        if (!data::emConflito(e))
            conexao.fail(e);
    }
    esperandoAVez(conexao, [&] {
        db::Statement &segurar = conexao.kept(
            QStringLiteral("SELECT ID_INVENTARIO FROM DWQ_INVENTARIO_IMPORTACAO WHERE ID_INVENTARIO = :ID WITH LOCK"), &transacao);
        segurar.setParams({{QStringLiteral("ID"), inventario}});
        segurar.execute();
        segurar.fetch();
        segurar.close();
    });
}

void exigir(const Cabecalho &cabecalho, Exige exige)
{
    if (cabecalho.apagado)
        throw Recusada(QStringLiteral("Este inventário não existe mais: foi apagado em outra estação de trabalho."),
                       Recusada::Motivo::Apagado);
    if (exige == Exige::Existir)
        return;
    if (cabecalho.situacao == QLatin1String("P"))
        throw Recusada(QStringLiteral("Este inventário foi PROCESSADO em outra estação de trabalho. O comando não foi feito."), Recusada::Motivo::Mudou);
    if (exige == Exige::Aberto && cabecalho.situacao == QLatin1String("X"))
        throw Recusada(QStringLiteral("Este inventário foi CANCELADO em outra estação de trabalho. O comando não foi feito."), Recusada::Motivo::Mudou);
}

Cabecalho segurarExigindo(db::Connection &conexao, db::Transaction &transacao, int inventario, Exige exige)
{
    const Cabecalho c = segurar(conexao, transacao, inventario);
    exigir(c, exige);
    return c;
}

Cabecalho ler(db::Connection &conexao, int inventario)
{
    db::Statement &ler = conexao.kept(lerCabecalho);
    ler.setParams({{QStringLiteral("ID"), inventario}});
    return cabecalhoLido(ler);
}

Cabecalho agora(db::Connection &conexao, int inventario)
{
    if (db::Transaction *unidade = conexao.workTransaction())
        return segurar(conexao, *unidade, inventario);
    db::Transaction leitura(conexao, db::Transaction::Isolation::ReadCommitted, true);
    leitura.start();
    const Cabecalho c = segurar(conexao, leitura, inventario);
    leitura.rollback();
    return c;
}

int linhaDoProduto(db::Connection &conexao, int inventario, int produto)
{
    return conexao.kept(primeiraLinha).firstValue({{QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto}}).toInt();
}

bool acrescentarNaLinha(db::Connection &conexao, int inventario, int item, double quantidade, const QList<Coluna> &colunas)
{
    QString sql = QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + :Q");
    QString onde = QStringLiteral(" WHERE ID_ITEM = :ID");
    QVariantMap params{{QStringLiteral("Q"), quantidade}, {QStringLiteral("ID"), item}};
    for (const Coluna &c : colunas) {
        const QString p = QStringLiteral("C%1").arg(params.size());
        sql += QStringLiteral(", %1 = :%2").arg(c.nome, p);
        params.insert(p, c.valor);
        // The stamp is this workstation's whatever the row held.
        if (c.nome == QLatin1String("ID_USUARIO") || c.nome == QLatin1String("DT_ATUALIZACAO"))
            continue;
        const QString l = QStringLiteral("L%1").arg(params.size());
        onde += QStringLiteral(" AND %1 IS NOT DISTINCT FROM :%2").arg(c.nome, l);
        params.insert(l, c.lido);
    }
    sql += onde + QStringLiteral(" RETURNING ID_ITEM");
    // Another workstation adding to the same line at the same moment is waited for, and a
    // clash with it is tried again: neither quantity is lost.
    return data::semConflito(conexao, QStringLiteral("CONTAGEM"), [&](db::Transaction &tr) {
        segurarExigindo(conexao, tr, inventario, Exige::Aberto);
        db::Statement &somar = conexao.kept(sql, &tr);
        somar.setParams(params);
        somar.execute();
        return somar.rowsAffected() > 0;
    });
}

LeiturasPendentes::LeiturasPendentes(ds::Query &linhas) : m_linhas(&linhas)
{
    m_antesDeEditar = std::exchange(linhas.beforeEdit, [this](ds::Dataset &d) {
        // An edit begun afresh holds no reading yet.
        m_item.clear();
        if (m_antesDeEditar)
            m_antesDeEditar(d);
    });
    m_antesDeIncluir = std::exchange(linhas.beforeInsert, [this](ds::Dataset &d) {
        m_novaComLeitura = false;
        if (m_antesDeIncluir)
            m_antesDeIncluir(d);
    });
    m_antesDeGravar = std::exchange(linhas.beforePost, [this](ds::Dataset &d) { antesDeGravar(d); });
    m_antesDeApagar = std::exchange(linhas.beforeDelete, [this](ds::Dataset &d) {
        if (m_antesDeApagar)
            m_antesDeApagar(d);
        exigir(agora(*m_linhas->connection(), d[QStringLiteral("ID_INVENTARIO")].asInteger()), Exige::Aberto);
    });
    m_emVoltaDaEscrita = std::exchange(linhas.aroundWrite, [this](const std::function<void()> &escrita) { escrever(escrita); });
}

LeiturasPendentes::~LeiturasPendentes()
{
    if (m_linhas) {
        m_linhas->beforeEdit = m_antesDeEditar;
        m_linhas->beforeInsert = m_antesDeIncluir;
        m_linhas->beforePost = m_antesDeGravar;
        m_linhas->beforeDelete = m_antesDeApagar;
        m_linhas->aroundWrite = m_emVoltaDaEscrita;
    }
}

void LeiturasPendentes::marcar()
{
    if (m_linhas && m_linhas->state() == ds::DataSetState::Edit)
        m_item = (*m_linhas)[QStringLiteral("ID_ITEM")].value();
    if (m_linhas && m_linhas->state() == ds::DataSetState::Insert)
        m_novaComLeitura = true;
}

void LeiturasPendentes::escrever(const std::function<void()> &escrita)
{
    // A line saved with a product it did not have shows that product's code and description
    // from the products joined to it: a post writes the line's own columns only, so the line
    // is read again, inside the unit of work that wrote it (it sees the write). The product
    // list the code is looked up in may not hold the product (one kept only in another
    // location), and the line's joined columns would still name the old one.
    ds::Query &linhas = *m_linhas;
    const ds::Field *produto = linhas.findField(QStringLiteral("ID_PRODUTO"));
    const QVariant produtoNovo = produto && (linhas.state() == ds::DataSetState::Insert
                                             || (linhas.state() == ds::DataSetState::Edit && produto->value() != produto->oldValue()))
                                     ? produto->value()
                                     : QVariant();
    const auto emVolta = [&] {
        if (m_emVoltaDaEscrita)
            m_emVoltaDaEscrita(escrita);
        else
            escrita();
        if (!produtoNovo.isNull() && m_linhas && linhas.active() && linhas.state() == ds::DataSetState::Browse
            && produto->value() == produtoNovo)
            linhas.refreshCurrentRow();
    };
    db::Connection &conexao = *m_linhas->connection();
    if (conexao.workTransaction()) {
        emVolta();
        return;
    }
    try {
        ds::UnitOfWork unidade(conexao);
        emVolta();
        unidade.commit();
    } catch (const ds::RowChanged &mudou) {
        // Undone: the line shows what the database holds now, or the lines are read again
        // where it is gone.
        if (m_linhas && m_linhas->active() && !m_linhas->editing() && (mudou.gone() || !m_linhas->refreshCurrentRow()))
            m_linhas->refresh();
        throw;
    }
}

bool LeiturasPendentes::somarNaLinhaDeOutra(ds::Dataset &linhas, int inventario)
{
    // A line given a lot or a note of its own is a line of its own.
    const auto vazio = [&](const char *coluna) {
        const ds::Field *f = linhas.findField(QLatin1String(coluna));
        return !f || f->asString().trimmed().isEmpty();
    };
    if (!vazio("CD_LOTE") || !vazio("TX_OBSERVACAO"))
        return false;
    db::Connection &conexao = *m_linhas->connection();
    const int linha = linhaDoProduto(conexao, inventario, linhas[QStringLiteral("ID_PRODUTO")].asInteger());
    if (linha == 0)
        return false;
    if (!acrescentarNaLinha(conexao, inventario, linha, linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), {}))
        return false;  // gone again meanwhile: the line is made after all
    linhas.cancel();
    if (!linhas.locate(QStringLiteral("ID_ITEM"), linha) || !linhas.refreshCurrentRow()) {
        linhas.refresh();
        linhas.locate(QStringLiteral("ID_ITEM"), linha);
    }
    return true;
}

void LeiturasPendentes::antesDeGravar(ds::Dataset &linhas)
{
    // The record rules first: the stamp is among the line's changes.
    if (m_antesDeGravar)
        m_antesDeGravar(linhas);
    const int inventario = linhas[QStringLiteral("ID_INVENTARIO")].asInteger();
    if (linhas.state() == ds::DataSetState::Insert && std::exchange(m_novaComLeitura, false)) {
        // Held first: whoever makes the product's line now waits, and is seen.
        exigir(agora(*m_linhas->connection(), inventario), Exige::Aberto);
        somarNaLinhaDeOutra(linhas, inventario);
        return;
    }
    if (m_item.isNull() || linhas.state() != ds::DataSetState::Edit || linhas[QStringLiteral("ID_ITEM")].value() != m_item) {
        exigir(agora(*m_linhas->connection(), inventario), Exige::Aberto);
        return;
    }
    const ds::Field &contagem = linhas[QStringLiteral("NR_CONTAGEM")];
    const double lido = contagem.asFloat() - contagem.oldValue().toDouble();
    QList<Coluna> colunas;
    for (const ds::Field *f : linhas.fields()) {
        if (!f->isData() || !f->bound() || f->originColumn().isEmpty()
            || f->originRelation().compare(tabela, Qt::CaseInsensitive) != 0 || f == &contagem
            || f->fieldName() == QLatin1String("ID_ITEM") || f->value() == f->oldValue())
            continue;
        colunas.append({f->originColumn(), f->value(), f->oldValue()});
    }
    // A line another workstation deleted, or whose other columns it changed meanwhile: the
    // ordinary save says so.
    if (!acrescentarNaLinha(*m_linhas->connection(), inventario, m_item.toInt(), lido, colunas))
        return;
    m_item.clear();
    // Written: the edit is over, and the line shows what the database holds now.
    linhas.cancel();
    linhas.refreshCurrentRow();
}

} // namespace contagens
