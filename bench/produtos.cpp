// The product form on a real catalogue: 50 000 products with descriptions, EAN, maker's and
// supplier's codes, two location rows each, and a shop's movements behind the balances of those
// rows. Times the form's opening, the searches by code, description (words in order, whatever
// their case and accents), EAN and supplier code, and the move from one product to the next
// (its detail rows and balances read again), "Último", and the refresh each activation of the
// window makes, with the cursor on the first, the last and the middle product (reached by a jump
// on the list just opened). Medians of repeated runs.
// Run by hand: bench_produtos [movement lines]; CATALOGO_DIR keeps the catalogue between runs.
#include "Catalogo.h"
#include "Programa.h"

#include "dataset/Query.h"
#include "frame/Application.h"
#include "inventory/ucadProdutos.h"
#include "ui/DbNavigator.h"
#include "ui/IncrementalSearch.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The memory the process holds now, in megabytes.
double memoria()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %10.2f %s\n", o_que, valor, unidade);
}

} // namespace

using benchshop::ean;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    benchshop::Config cfg;
    cfg.produtos = 50000;
    cfg.estoques = 2;
    cfg.linhas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados/plimo.fdb"));
    QElapsedTimer t;
    t.start();
    if (!benchshop::prepararCatalogo(path, cfg))
        return 1;
    std::printf("catalogue: %d products, %d locations, %d movement lines\n", cfg.produtos, cfg.estoques, cfg.linhas);
    linha("fill (or copy) the database", ms(t) / 1000, "s");

    const benchshop::Banco banco(path);
    benchshop::Modulos modulos(dir.path(), banco);
    TdtmDarvo &darvo = modulos.darvo;

    QList<double> abrir;
    std::unique_ptr<TcadProdutos> form;
    for (int i = 0; i < 5; ++i) {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        darvo.tblProdutos->close();
        t.restart();
        form.reset(TmstMaster::Criar<TcadProdutos>());
        form->show();
        QCoreApplication::processEvents();
        abrir << ms(t);
    }
    linha("open the form (all products listed, first shown)", mediana(abrir));
    std::printf("  (memory after opening: %.1f MB)\n", memoria());

    ds::Query &p = *darvo.tblProdutos;
    const auto vezes = [&](int n, const std::function<void(int)> &f) {
        QList<double> v;
        for (int i = 0; i < n; ++i) {
            t.restart();
            f(i);
            v << ms(t);
        }
        return mediana(v);
    };
    QRandomGenerator rnd(5);

    // "Último" on the list as the form opened it, then the refresh each activation of the
    // window makes, with the cursor there and on the first product.
    const auto idAtual = [&] { return p[QStringLiteral("ID_PRODUTO")].asInteger(); };
    const int ultimoEsperado = db::Statement::scalar(*modulos.sistema.IBODatabase,
                                                     QStringLiteral("SELECT FIRST 1 ID_PRODUTO FROM DWQ_PRODUTOS "
                                                                    "ORDER BY TX_DESCRICAO DESC")).toInt();
    const double antes = memoria();
    linha("\"Último\" on the list just opened", vezes(5, [&](int) {
              p.close();
              p.open();
              QCoreApplication::processEvents();
              t.restart();
              form->btnUltimo->click();
              QCoreApplication::processEvents();
          }));
    std::printf("  (memory: +%.1f MB; last product %s, record %d of %d)\n", memoria() - antes,
                idAtual() == ultimoEsperado ? "right" : "WRONG", p.recNo(), p.recordCount());
    bool mantido = true;
    linha("window activated, cursor on the last product (list read again)", vezes(10, [&](int) {
              const int antes = idAtual();
              form->FormActivate();
              QCoreApplication::processEvents();
              mantido = mantido && idAtual() == antes;
          }));
    std::printf("  (current product %s)\n", mantido ? "kept" : "LOST");
    p.first();
    linha("window activated, cursor on the first product", vezes(10, [&](int) {
              form->FormActivate();
              QCoreApplication::processEvents();
          }));

    // A jump to the product in the middle of the list just opened, then the refresh of each
    // activation with the cursor there.
    const int meio = db::Statement::scalar(*modulos.sistema.IBODatabase,
                                           QStringLiteral("SELECT ID_PRODUTO FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO "
                                                          "ROWS %1 TO %1").arg(cfg.produtos / 2)).toInt();
    linha("jump to the product in the middle of the list just opened (locate)", vezes(5, [&](int) {
              p.close();
              p.open();
              QCoreApplication::processEvents();
              t.restart();
              p.locate(QStringLiteral("ID_PRODUTO"), meio);
              QCoreApplication::processEvents();
          }));
    std::printf("  (product %s, record %d of %d)\n", idAtual() == meio ? "right" : "WRONG", p.recNo(), p.recordCount());
    mantido = true;
    linha("window activated, cursor on the product in the middle", vezes(10, [&](int) {
              form->FormActivate();
              QCoreApplication::processEvents();
              mantido = mantido && idAtual() == meio;
          }));
    std::printf("  (current product %s)\n", mantido ? "kept" : "LOST");

    // A product made of others: its component rows name products through the list of every
    // product (the component's code and description shown beside each row).
    db::Statement::exec(*modulos.sistema.IBODatabase,
                        QStringLiteral("INSERT INTO DWQ_PRODUTOS_COMPONENTES (ID_ITEM, ID_PRODUTO, ID_COMPONENTE, NR_ITEM, "
                                       "NR_QUANTIDADE) SELECT FIRST 2 ID_PRODUTO, %1, ID_PRODUTO, 1, 1 FROM DWQ_PRODUTOS "
                                       "ORDER BY TX_DESCRICAO DESC").arg(meio));
    modulos.sistema.IBODatabase->defaultTransaction().commit();
    p.first();
    linha("move to a product with components (their codes and descriptions shown)", vezes(5, [&](int) {
              p.first();
              QCoreApplication::processEvents();
              t.restart();
              p.locate(QStringLiteral("ID_PRODUTO"), meio);
              QCoreApplication::processEvents();
          }));
    linha("window activated on it", vezes(5, [&](int) {
              form->FormActivate();
              QCoreApplication::processEvents();
          }));

    // Incremental search by code, EAN and maker's code: the list ordered by it, then typed.
    form->setProcurarPor(1);
    linha("search by code (incremental)", vezes(50, [&](int) {
              form->edtProcurar->search(QStringLiteral("%1").arg(1 + int(rnd.bounded(cfg.produtos)), 6, 10, QLatin1Char('0')));
          }));
    form->setProcurarPor(2);
    linha("search by EAN (incremental)", vezes(50, [&](int) { form->edtProcurar->search(ean(1 + int(rnd.bounded(cfg.produtos)))); }));
    form->setProcurarPor(3);
    linha("search by maker's code (incremental)", vezes(50, [&](int) {
              form->edtProcurar->search(QStringLiteral("F-%1").arg(7 * (1 + int(rnd.bounded(cfg.produtos)))));
          }));
    t.restart();
    form->setProcurarPor(0);
    linha("order the list by description again", ms(t));

    // "Selecionar" by description and by supplier's code: a new query each.
    const QStringList procuras{QStringLiteral("acao inox"), QStringLiteral("VALVULA latao"), QStringLiteral("pe-de-cabra agua"),
                               QStringLiteral("óleo grão 123")};
    int achados = 0;
    linha("select by description, two words any case and accents (all rows read)", vezes(12, [&](int i) {
              form->edtProcurar->setText(procuras.at(i % procuras.size()));
              form->Button2->click();
              p.fetchAll();
              achados = p.recordCount();
          }));
    std::printf("  (last search found %d products)\n", achados);
    form->setProcurarPor(4);
    linha("select by supplier's code", vezes(20, [&](int) {
              form->edtProcurar->setText(QStringLiteral("FX %1").arg(1 + int(rnd.bounded(cfg.produtos))));
              form->Button2->click();
          }));
    t.restart();
    form->Button3->click();
    QCoreApplication::processEvents();
    linha("\"Todos\": every active product again", ms(t));
    // The list of the active products (a condition, so not counted with the table's rows):
    // the refresh of each activation with the cursor on the first product and in the middle.
    p.first();
    linha("  window activated, cursor on the first active product", vezes(10, [&](int) {
              form->FormActivate();
              QCoreApplication::processEvents();
          }));
    p.locate(QStringLiteral("ID_PRODUTO"), meio);
    linha("  window activated, cursor on the active product in the middle", vezes(10, [&](int) {
              form->FormActivate();
              QCoreApplication::processEvents();
          }));

    // Moving on: the product's detail rows (locations with balances, lots, suppliers ...) read.
    p.first();
    linha("next product (details and location balances read)", vezes(200, [&](int) {
              p.next();
              QCoreApplication::processEvents();
          }));
    linha("jump to a product far away (locate by code)", vezes(50, [&](int) {
              p.locate(QStringLiteral("CD_PRODUTO"),
                       QStringLiteral("%1").arg(1 + int(rnd.bounded(cfg.produtos)), 6, 10, QLatin1Char('0')));
              QCoreApplication::processEvents();
          }));
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
