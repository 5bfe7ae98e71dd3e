// The inventory position and the movement and profitability reports on the benchmark shop
// (20 000 products, 5 locations, 2 000 000 movement lines): the position of every product over
// every location at a past date until its first preview page is laid out, the same written to a
// PDF file, and the profitability report over the shop's last year, with the process's resident
// memory before and after each.
// Run by hand: bench_relatorios [shop.fdb]. The shop file (default: the one SALDOS_FDB names,
// else /tmp/h-bench-rel.fdb) is written to (products made active, with codes and prices): give
// it a copy of a filled shop, never the original.
#include "Programa.h"
#include "ShopGenerator.h"

#include "frame/Application.h"
#include "report/Document.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "reports/urelEstoque.h"
#include "reports/urelMovimentacaoProdutos.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace {

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-66s %10.2f %s\n", o_que, valor, unidade);
}

// What the preview stand-in saw of a run.
struct Visto {
    int registros = 0;
    int paginas = 0;
    double primeiraPagina = -1;  // ms from the click
    double todasPaginas = -1;
    double pdf = -1;
    qint64 bytesPdf = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    const QString path = argc > 1                                  ? QString::fromLocal8Bit(argv[1])
                         : qEnvironmentVariableIsSet("SALDOS_FDB") ? qEnvironmentVariable("SALDOS_FDB")
                                                                   : QStringLiteral("/tmp/h-bench-rel.fdb");
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no shop at %s\n", qPrintable(path));
        return 1;
    }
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
        // The catalogue as a shop keeps it: active, with codes, units, cost and prices.
        db::Transaction tr(c);
        tr.start();
        db::Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TP_SITUACAO = 'A', TX_UNIDADE_ESTOQUE = 'UN', "
                                              "CD_PRODUTO = LPAD(ID_PRODUTO, 6, '0'), VL_CUSTO = 0.75 + MOD(ID_PRODUTO, 30), "
                                              "VL_VENDA_A = 1.25 + MOD(ID_PRODUTO, 40)"),
                            {}, &tr);
        tr.commit();
        c.disconnect();
    }

    QTemporaryDir dir;
    benchshop::Modulos modulos(dir.path(), path);

    // The preview stand-in: lays the pages out as the preview does and stops after the first
    // one (what the user sees first), or lays every page out and writes the PDF.
    QElapsedTimer t;
    Visto visto;
    bool paraPdf = false;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    TdtmSistema::setVisualizador([&](report::Report *r) {
        visto = Visto{};
        for (const QString &nome : {QStringLiteral("pplEstoque"), QStringLiteral("pplMovimento")})
            if (report::Pipeline *p = r->pipeline(nome))
                visto.registros = p->recordCount();
        report::Document documento;
        report::paginate(*r, documento, [&](const report::Document &d) {
            if (visto.primeiraPagina < 0)
                visto.primeiraPagina = ms(t);
            return paraPdf || d.pageCount() < 1;
        });
        visto.paginas = documento.pageCount();
        if (paraPdf) {
            visto.todasPaginas = ms(t);
            if (!report::writePdf(documento, pdf))
                std::fprintf(stderr, "the PDF could not be written\n");
            visto.pdf = ms(t);
            visto.bytesPdf = QFileInfo(pdf).size();
        }
    });

    const QDate passado(2025, 11, 20);
    const double inicial = residentMb();
    linha("resident memory with the data modules open", inicial, "MB");

    // ---- (1) and (2) the inventory position, every product over every location
    for (const bool comPdf : {false, true}) {
        paraPdf = comPdf;
        std::unique_ptr<TrelEstoque> form(TmstMaster::Criar<TrelEstoque>());
        form->show();
        QCoreApplication::processEvents();
        form->edtDataLimite->setDate(passado);
        const double antes = residentMb();
        t.restart();
        form->btnVisualizar->click();
        const double total = ms(t);
        const double depois = residentMb();
        std::printf("inventory position at %s, every location (%s): %d rows, %d page(s)%s\n",
                    qPrintable(passado.toString(Qt::ISODate)), comPdf ? "PDF" : "preview", visto.registros, visto.paginas,
                    comPdf ? "" : " laid out before stopping");
        if (!comPdf) {
            linha("(1) inventory position to the first preview page", visto.primeiraPagina / 1000, "s");
        } else {
            linha("  every page laid out", visto.todasPaginas / 1000, "s");
            linha("(2) inventory position to a PDF file (written)", visto.pdf / 1000, "s");
            std::printf("  PDF: %lld bytes\n", visto.bytesPdf);
        }
        linha("  the whole click", total / 1000, "s");
        std::printf("  status: %s\n", qPrintable(form->status()));
        linha("  resident memory before", antes, "MB");
        linha("  resident memory after", depois, "MB");
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        linha("  resident memory once the form is closed", residentMb(), "MB");
    }

    // ---- (3) movement and profitability over the last year, balance at its end
    {
        paraPdf = false;
        std::unique_ptr<TrelMovimentacaoProdutos> form(TmstMaster::Criar<TrelMovimentacaoProdutos>());
        form->show();
        QCoreApplication::processEvents();
        const QDate inicio = fim.addYears(-1).addDays(1);
        form->edtDataInicial->setDate(inicio);
        form->edtDataFinal->setDate(fim);
        form->edtDataEstoque->setDate(fim);
        form->rdgFormato->button(TrelMovimentacaoProdutos::Lucratividade)->click();
        const double antes = residentMb();
        t.restart();
        form->btnVisualizar->click();
        const double total = ms(t);
        const double depois = residentMb();
        std::printf("movement and profitability %s to %s, every point of sale, balance at %s: %d rows, %d page(s) laid out "
                    "before stopping\n",
                    qPrintable(inicio.toString(Qt::ISODate)), qPrintable(fim.toString(Qt::ISODate)),
                    qPrintable(fim.toString(Qt::ISODate)), visto.registros, visto.paginas);
        linha("(3) movement and profitability, one year, to the first preview page", visto.primeiraPagina / 1000, "s");
        linha("  the whole click", total / 1000, "s");
        std::printf("  status: %s\n", qPrintable(form->status()));
        linha("  resident memory before", antes, "MB");
        linha("  resident memory after", depois, "MB");
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        linha("  resident memory once the form is closed", residentMb(), "MB");
    }
    TdtmSistema::setVisualizador({});
    std::printf("goals: (1) <= 5 s, (2) <= 8 s, (3) <= 10 s, memory bounded by products, not lines\n");
    return 0;
}
