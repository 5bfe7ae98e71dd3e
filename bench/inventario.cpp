// A count of a whole location and the movement card, on a copy of the benchmark shop (20 000
// products, 5 locations, 2 000 000 movement lines): "Registrar Estoque Atual" on a new count
// (every product of the location becomes a line), again on the count now full, "Conciliar" of
// all its lines, and the card of one product with some 10 000 rows computed and shown. Then
// the entry, exit and transfer forms over the shop's tens of thousands of documents: opened,
// "Último", and the window activated with the last document current; exits again once the card
// has been used.
// Run by hand: bench_inventario [shop.fdb]. The shop file (default: the one SALDOS_FDB names,
// else /tmp/h-saldos2-final.fdb) is copied first and never written to.
#include "Programa.h"
#include "ShopGenerator.h"

#include "dataset/Query.h"
#include "frame/Application.h"
#include "inventory/ufrmMovimentoEstoque.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovInventarios.h"
#include "inventory/umovSaidas.h"
#include "inventory/umovTransferencias.h"
#include "ui/DbNavigator.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <tuple>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %10.2f %s\n", o_que, valor, unidade);
}

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    const QString origem = argc > 1                                ? QString::fromLocal8Bit(argv[1])
                           : qEnvironmentVariableIsSet("SALDOS_FDB") ? qEnvironmentVariable("SALDOS_FDB")
                                                                     : QStringLiteral("/tmp/h-saldos2-final.fdb");
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("dados")));
    const QString path = dir.filePath(QStringLiteral("dados/plimo.fdb"));
    QElapsedTimer t;
    t.start();
    if (!QFile::copy(origem, path)) {
        std::fprintf(stderr, "cannot copy the shop %s\n", qPrintable(origem));
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    linha("copy the shop", ms(t) / 1000, "s");

    const int produtoCartao = 7;   // a popular product, given extra rows below
    const int local = 1;
    QDate fim;
    {
        db::prepareEmbeddedEngine();
        db::Connection c;
        const std::optional<benchshop::Shop> shop = benchshop::openShop(c, path);
        if (!shop)
            return 1;
        fim = shop->fim;
        std::printf("shop: %d products, %d locations, %lld movement lines, up to %s\n", shop->config.produtos,
                    shop->config.estoques, shop->linhas, qPrintable(fim.toString(Qt::ISODate)));
        // The catalogue as a shop keeps it: active, with units and prices; the counters past the
        // rows the generator wrote with its own IDs.
        db::Transaction tr(c);
        tr.start();
        db::Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TP_SITUACAO = 'A', TX_UNIDADE_ESTOQUE = 'UN', "
                                              "CD_PRODUTO = LPAD(ID_PRODUTO, 6, '0'), VL_VENDA_A = 1.25 + MOD(ID_PRODUTO, 40)"),
                            {}, &tr);
        // Documents numbered as the program numbers them (five digits at least), in the order
        // they were written.
        for (const auto &[tabela, id, numero] : {std::tuple{"DWQ_ENTRADAS", "ID_ENTRADA", "CD_ENTRADA"},
                                                 std::tuple{"DWQ_SAIDAS", "ID_SAIDA", "CD_SAIDA"},
                                                 std::tuple{"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", "CD_TRANSFERENCIA"}})
            db::Statement::exec(c, QStringLiteral("UPDATE %1 SET %3 = CASE WHEN %2 < 100000 THEN LPAD(%2, 5, '0') "
                                                  "ELSE CAST(%2 AS VARCHAR(10)) END WHERE %3 IS NULL")
                                       .arg(QLatin1String(tabela), QLatin1String(id), QLatin1String(numero)),
                                {}, &tr);
        for (const auto &[tabela, coluna] : {std::pair{"DWQ_INVENTARIO", "ID_INVENTARIO"},
                                             std::pair{"DWQ_INVENTARIO_PRODUTOS", "ID_ITEM"},
                                             std::pair{"DWQ_ENTRADAS", "ID_ENTRADA"},
                                             std::pair{"DWQ_ENTRADAS_PRODUTOS", "ID_ITEM"}}) {
            db::Statement::exec(c, QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(QLatin1String(tabela)), {}, &tr);
            db::Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) SELECT '%1', COALESCE(MAX(%2), 0) FROM %1")
                                       .arg(QLatin1String(tabela), QLatin1String(coluna)),
                                {}, &tr);
        }
        // The card's product gets 10 000 entry lines in the last quarter, on top of its own
        // movements, so that the card lists about ten thousand rows.
        const int base = db::Statement::scalar(c, QStringLiteral("SELECT MAX(ID_CODIGO) FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ENTRADAS'"),
                                               {}, &tr).toInt();
        const int baseItem = db::Statement::scalar(c, QStringLiteral("SELECT MAX(ID_CODIGO) FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ENTRADAS_PRODUTOS'"),
                                                   {}, &tr).toInt();
        benchshop::detail::Gravador g(c, tr);
        const QDate inicioTrimestre(fim.year(), ((fim.month() - 1) / 3) * 3 + 1, 1);
        const int dias = int(inicioTrimestre.daysTo(fim)) + 1;
        for (int i = 1; i <= 10000; ++i) {
            g.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, ID_ESTOQUE, TP_SITUACAO) "
                                  "VALUES (:ID, :CD, :D, :L, 'A')"),
                   {base + i, QStringLiteral("B%1").arg(i), QDateTime(inicioTrimestre.addDays(i % dias), QTime(0, 0), Qt::UTC), local});
            g.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (:I, :E, :P, :Q)"),
                   {baseItem + i, base + i, produtoCartao, double(1 + i % 7)});
        }
        g.flush();
        tr.commit();
        c.disconnect();
    }

    benchshop::Modulos modulos(dir.path(), path);
    TdtmSistema &sistema = modulos.sistema;
    TdtmDarvo &darvo = modulos.darvo;
    db::Connection &c = *sistema.IBODatabase;

    // ---- the movement documents
    const auto documentos = [&](auto *criado, ds::Query &lista, const char *nome) {
        std::unique_ptr<std::remove_pointer_t<decltype(criado)>> form(criado);
        t.restart();
        form->show();
        QCoreApplication::processEvents();
        const double abrir = ms(t);
        t.restart();
        form->navPrincipal->click(ui::DbNavigator::Last);
        QCoreApplication::processEvents();
        const double ultimo = ms(t);
        QList<double> ativacoes;
        for (int i = 0; i < 5; ++i) {
            t.restart();
            form->FormActivate();
            QCoreApplication::processEvents();
            ativacoes << ms(t);
        }
        std::printf("%s: %d documents, the last one current: %s\n", nome, lista.recordCount(),
                    lista.recNo() == lista.recordCount() ? "yes" : "NO");
        linha("  form opened (first documents shown)", abrir);
        linha("  \"Último\"", ultimo);
        linha("  window activated, the last document current (median of 5)", mediana(ativacoes));
    };
    documentos(TmstMaster::Criar<TmovEntradas>(), *darvo.tblEntradas, "entries");
    documentos(TmstMaster::Criar<TmovSaidas>(), *darvo.tblSaidas, "exits");
    documentos(TmstMaster::Criar<TmovTransferencias>(), *darvo.tblTransferencias, "transfers");

    // ---- the count
    {
        std::unique_ptr<TmovInventarios> form(TmstMaster::Criar<TmovInventarios>());
        form->show();
        QCoreApplication::processEvents();
        form->navPrincipal->click(ui::DbNavigator::Insert);
        ds::Query &cab = *darvo.tblInventario;
        cab[QStringLiteral("DT_INVENTARIO")].setAsDateTime(QDateTime(fim, QTime(0, 0), Qt::UTC));
        cab[QStringLiteral("ID_ESTOQUE")].setAsInteger(local);
        form->TabSheet1Enter();

        t.restart();
        form->RegistrarEstoqueAtual1Click();
        QCoreApplication::processEvents();
        const int id = cab[QStringLiteral("ID_INVENTARIO")].asInteger();
        const int linhas = db::Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = %1").arg(id)).toInt();
        std::printf("count of location %d at %s: %d lines\n", local, qPrintable(fim.toString(Qt::ISODate)), linhas);
        linha("\"Registrar Estoque Atual\", new count (every line inserted)", ms(t) / 1000, "s");

        // Counted quantities typed for every line, as the shop would have them.
        db::Statement::exec(c, QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = MOD(ID_PRODUTO, 13) WHERE ID_INVENTARIO = %1").arg(id));
        darvo.tblInventarioProdutos->refresh();

        t.restart();
        form->RegistrarEstoqueAtual1Click();
        QCoreApplication::processEvents();
        linha("\"Registrar Estoque Atual\" again (every line updated)", ms(t) / 1000, "s");

        t.restart();
        form->ConciliarInventario1Click();
        QCoreApplication::processEvents();
        linha("\"Conciliar Inventário com Estoque\" (every line)", ms(t) / 1000, "s");
        std::printf("  status bar: %s\n", qPrintable(form->textoStatus()));
        form->navPrincipal->click(ui::DbNavigator::Post);
    }

    // ---- the card
    {
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        QCoreApplication::processEvents();
        form->edtData->setDate(fim);
        form->escolher(local, produtoCartao);
        QList<double> vezes;
        for (int i = 0; i < 7; ++i) {
            t.restart();
            form->btnVisualizar->click();
            form->grdProcurar->viewport()->repaint();
            QCoreApplication::processEvents();
            vezes << ms(t);
        }
        // As the form computes it: the statements prepared once and kept between computations.
        inventory::ConsultasCartao consultas(c);
        QList<double> calculo;
        for (int i = 0; i < 7; ++i) {
            t.restart();
            const inventory::Cartao cartao = inventory::montarCartao(consultas, produtoCartao, local, fim, QString(), 'P');
            calculo << ms(t);
        }
        linha("  of which the computation alone (13 queries, rows, balance)", mediana(calculo));
        calculo.clear();
        for (int i = 0; i < 7; ++i) {
            t.restart();
            const inventory::Cartao cartao = inventory::montarCartao(c, produtoCartao, local, fim, QString(), 'P');
            calculo << ms(t);
        }
        linha("  the computation preparing its statements anew", mediana(calculo));
        std::printf("card of product %d at location %d: %lld rows, balance %s\n", produtoCartao, local,
                    qlonglong(form->cartao().linhas.size()), qPrintable(form->edtEstoque->text()));
        linha("movement card computed and shown (\"Visualizar\", median of 7)", mediana(vezes));
        vezes.clear();
        for (int i = 0; i < 3; ++i) {
            t.restart();
            form->btnVerTodo->click();
            form->grdProcurar->viewport()->repaint();
            QCoreApplication::processEvents();
            vezes << ms(t);
        }
        std::printf("card from the first count: %lld rows\n", qlonglong(form->cartao().linhas.size()));
        linha("movement card from the first count (\"Ver Todo Movimento\", median of 3)", mediana(vezes));
    }

    // The card leaves the product list filtered on active products and on its own text (as it
    // is meant to): the forms opened after it are timed again.
    documentos(TmstMaster::Criar<TmovSaidas>(), *darvo.tblSaidas, "exits, after the movement card");
    return 0;
}
