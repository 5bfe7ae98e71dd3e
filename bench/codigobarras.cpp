// Bar codes read into an entry as a scanner sends them, on a catalogue of 50 000 products:
// each read is the code's characters, Enter, Enter (code box, then quantity box), typed without
// a pause. Times each read from its first character to the line saved, and checks that none
// is lost. Run by hand: bench_codigobarras [reads]; CATALOGO_DIR keeps the catalogue between runs.
#include "Catalogo.h"
#include "Programa.h"

#include "dataset/Query.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "inventory/umovEntradas.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// A benchmark has nobody to answer a box: it says what it was and counts it.
struct SemCaixas : ui::Dialogs {
    int caixas = 0;
    Button message(const QString &text, Kind, Buttons, Button) override
    {
        ++caixas;
        std::printf("message: %s\n", qPrintable(text));
        return Ok;
    }
    bool inputQuery(const QString &, const QString &, QString &, bool) override { return false; }
};

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %10.2f %s\n", o_que, valor, unidade);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    const int leituras = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    benchshop::Config cfg;
    cfg.produtos = 50000;
    cfg.estoques = 2;
    cfg.linhas = 20000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados/plimo.fdb"));
    if (!benchshop::prepararCatalogo(path, cfg))
        return 1;
    {
        db::prepareEmbeddedEngine();
        db::Connection c;
        c.setDatabaseName(path);
        c.connect();
        db::Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET VL_VENDA_A = 10, VL_CUSTO = 5"));
    }

    const benchshop::Banco banco(path);
    benchshop::Modulos modulos(dir.path(), banco);
    TdtmSistema &sistema = modulos.sistema;
    TdtmDarvo &darvo = modulos.darvo;

    SemCaixas caixas;
    ui::Dialogs::install(&caixas);
    std::unique_ptr<TmovEntradas> form(TmstMaster::Criar<TmovEntradas>());
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        std::printf("the form did not become the active window\n");
    form->navPrincipal->click(ui::DbNavigator::Insert);
    (*darvo.tblEntradas)[QStringLiteral("ID_ESTOQUE")].setAsInteger(1);
    QElapsedTimer t;
    t.start();
    form->pcClientes->setCurrentWidget(form->TabSheet1);
    form->edtLeituraCodigo->setFocus();
    QCoreApplication::processEvents();
    linha("enter the items page (product list read)", double(t.nsecsElapsed()) / 1e6);

    // Codes, EANs and makers' codes of products all over the catalogue; some read twice.
    QRandomGenerator rnd(3);
    QStringList codigos;
    QSet<int> distintos;
    for (int i = 0; i < leituras; ++i) {
        const int p = i % 10 == 9 && !distintos.isEmpty() ? *distintos.begin() : 1 + int(rnd.bounded(cfg.produtos));
        distintos.insert(p);
        codigos << (i % 3 == 0 ? benchshop::codigo(p) : i % 3 == 1 ? benchshop::ean(p) : QStringLiteral("F-%1").arg(p * 7));
    }
    QList<double> tempos;
    QElapsedTimer total;
    total.start();
    for (const QString &codigo : codigos) {
        t.restart();
        QTest::keyClicks(QApplication::focusWidget(), codigo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        tempos << double(t.nsecsElapsed()) / 1e6;
    }
    QCoreApplication::processEvents();
    const double decorrido = double(total.nsecsElapsed()) / 1e6;
    form->navPrincipal->click(ui::DbNavigator::Post);

    const QVariantMap entrada{{QStringLiteral("ID"), (*darvo.tblEntradas)[QStringLiteral("ID_ENTRADA")].asInteger()}};
    const int linhas = db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS "
                                                                                  "WHERE ID_ENTRADA = :ID"), entrada).toInt();
    const double soma = db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT SUM(NR_QUANTIDADE) FROM "
                                                                                   "DWQ_ENTRADAS_PRODUTOS WHERE ID_ENTRADA = :ID"), entrada).toDouble();
    std::printf("catalogue: %d products; %d reads of %d distinct products\n", cfg.produtos, leituras, int(distintos.size()));
    linha("first read (the product list read once)", tempos.first());
    tempos.removeFirst();
    linha("one read after it, median (characters, Enter, Enter, line saved)", mediana(tempos));
    linha("one read after it, slowest", *std::max_element(tempos.begin(), tempos.end()));
    linha("every read", decorrido);
    const bool inteiro = linhas == distintos.size() && int(soma) == leituras && caixas.caixas == 0;
    std::printf("lines saved: %d (expected %d), quantity %.0f (expected %d), messages %d%s\n", linhas, int(distintos.size()), soma,
                leituras, caixas.caixas, inteiro ? "" : "  <-- READS LOST");
    ui::Dialogs::uninstall(&caixas);
    return inteiro ? 0 : 2;
}
