// Bar codes read as a scanner sends them, on a catalogue of 50 000 products: into an entry, and
// into the count of a whole location (every product of it a line, some left out so that their
// reads make new lines). Each read is the code's characters, Enter, Enter (code box, then
// quantity box), typed without a pause. Times each read from its first character to the line
// saved, checks that none is lost, and tells whether the product list or the count's lines were
// read whole meanwhile.
// Run by hand: bench_codigobarras [entry reads] [count reads]; CATALOGO_DIR keeps the catalogue
// between runs (the one bench_produtos keeps). Under valgrind --tool=callgrind --instr-atstart=no
// only the count's reads are measured.
#include "Catalogo.h"
#include "PausasDaMaquina.h"
#include "Programa.h"

#include "dataset/Query.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovInventarios.h"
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

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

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

// A form shown as the active window, as the user has it when reading codes into it.
void mostrarAtiva(QWidget &janela, const char *nome)
{
    janela.show();
    QApplication::setActiveWindow(&janela);
    if (!QTest::qWaitForWindowActive(&janela))
        std::printf("the %s did not become the active window\n", nome);
}

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %10.2f %s\n", o_que, valor, unidade);
}

// One read as the scanner sends it, into the window's focused box: its time in ms.
double ler(const QString &codigo)
{
    QElapsedTimer t;
    t.start();
    QTest::keyClicks(QApplication::focusWidget(), codigo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return double(t.nsecsElapsed()) / 1e6;
}

// The code a read brings for product p: its own code, its EAN or its maker's code, in turn.
QString codigoLido(int p, int i)
{
    return i % 3 == 0 ? benchshop::codigo(p) : i % 3 == 1 ? benchshop::ean(p) : QStringLiteral("F-%1").arg(p * 7);
}

void tempos(const char *o_que, const QList<double> &v)
{
    if (v.isEmpty())
        return;
    char texto[128];
    std::snprintf(texto, sizeof texto, "  %s (%lld), median", o_que, qlonglong(v.size()));
    linha(texto, mediana(v));
    std::snprintf(texto, sizeof texto, "  %s, slowest", o_que);
    linha(texto, *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    const int leituras = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const int leiturasContagem = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 400;
    // The catalogue bench_produtos measures too: the movement lines do not matter to a read,
    // and one catalogue kept serves both.
    benchshop::Config cfg;
    cfg.produtos = 50000;
    cfg.estoques = 2;
    cfg.linhas = 500000;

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
        // The counters past the counts the generator wrote with its own IDs.
        for (const auto &[tabela, coluna] : {std::pair{"DWQ_INVENTARIO", "ID_INVENTARIO"},
                                             std::pair{"DWQ_INVENTARIO_PRODUTOS", "ID_ITEM"}}) {
            db::Statement::exec(c, QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(QLatin1String(tabela)));
            db::Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) SELECT '%1', COALESCE(MAX(%2), 0) FROM %1")
                                       .arg(QLatin1String(tabela), QLatin1String(coluna)));
        }
    }

    const benchshop::Banco banco(path);
    benchshop::Modulos modulos(dir.path(), banco);
    TdtmSistema &sistema = modulos.sistema;
    TdtmDarvo &darvo = modulos.darvo;

    SemCaixas caixas;
    ui::Dialogs::install(&caixas);
    std::unique_ptr<TmovEntradas> form(TmstMaster::Criar<TmovEntradas>());
    mostrarAtiva(*form, "form");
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
        codigos << codigoLido(p, i);
    }
    QList<double> vezes;
    QElapsedTimer total;
    total.start();
    for (const QString &codigo : codigos)
        vezes << ler(codigo);
    QCoreApplication::processEvents();
    const double decorrido = double(total.nsecsElapsed()) / 1e6;
    form->navPrincipal->click(ui::DbNavigator::Post);

    const QVariantMap entrada{{QStringLiteral("ID"), (*darvo.tblEntradas)[QStringLiteral("ID_ENTRADA")].asInteger()}};
    const int linhas = db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS "
                                                                                  "WHERE ID_ENTRADA = :ID"), entrada).toInt();
    const double soma = db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT SUM(NR_QUANTIDADE) FROM "
                                                                                   "DWQ_ENTRADAS_PRODUTOS WHERE ID_ENTRADA = :ID"), entrada).toDouble();
    std::printf("catalogue: %d products; %d reads of %d distinct products\n", cfg.produtos, leituras, int(distintos.size()));
    linha("first read (the product list read once)", vezes.first());
    vezes.removeFirst();
    linha("one read after it, median (characters, Enter, Enter, line saved)", mediana(vezes));
    linha("one read after it, slowest", *std::max_element(vezes.begin(), vezes.end()));
    linha("every read", decorrido);
    const bool inteiro = linhas == distintos.size() && int(soma) == leituras && caixas.caixas == 0;
    std::printf("lines saved: %d (expected %d), quantity %.0f (expected %d), messages %d%s\n", linhas, int(distintos.size()), soma,
                leituras, caixas.caixas, inteiro ? "" : "  <-- READS LOST");
    form.reset();
    if (leiturasContagem <= 0) {
        ui::Dialogs::uninstall(&caixas);
        return inteiro ? 0 : 2;
    }

    // ---- the count of a whole location
    std::unique_ptr<TmovInventarios> contagem(TmstMaster::Criar<TmovInventarios>());
    mostrarAtiva(*contagem, "count form");
    contagem->navPrincipal->click(ui::DbNavigator::Insert);
    ds::Query &cab = *darvo.tblInventario;
    ds::Query &itens = *darvo.tblInventarioProdutos;
    ds::Query &produtos = *darvo.tblProdutos;
    cab[QStringLiteral("DT_INVENTARIO")].setAsDateTime(QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC));
    cab[QStringLiteral("ID_ESTOQUE")].setAsInteger(1);
    contagem->pcClientes->setCurrentWidget(contagem->TabSheet1);
    contagem->edtLeituraCodigo->setFocus();
    QCoreApplication::processEvents();
    t.restart();
    contagem->RegistrarEstoqueAtual1Click();
    QCoreApplication::processEvents();
    linha("\"Registrar Estoque Atual\" on a new count of location 1", double(t.nsecsElapsed()) / 1e9, "s");
    // Every eighth product left out of the count: its first read makes its line.
    const int inventario = cab[QStringLiteral("ID_INVENTARIO")].asInteger();
    const QVariantMap doInventario{{QStringLiteral("ID"), inventario}};
    db::Connection &c = *sistema.IBODatabase;
    db::Statement::exec(c, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID AND MOD(ID_PRODUTO, 8) = 0"),
                        doInventario);
    itens.refresh();
    const int linhasAntes = db::Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID"),
                                                  doInventario).toInt();
    // The product list moved to a product of its own: a read must leave it there.
    produtos.first();
    produtos.moveBy(5);
    const QVariant produtoNaLista = produtos[QStringLiteral("ID_PRODUTO")].value();
    // Each read counts one, the first too (an empty quantity box counts it as none).
    contagem->edtLeituraQuantidade->setText(QStringLiteral("1"));
    contagem->edtLeituraCodigo->setFocus();
    QCoreApplication::processEvents();

    // Products all over the location; one read in five repeats the product just read, one in
    // five a product read earlier.
    QRandomGenerator sorteio(5);
    QList<int> lidos;
    for (int i = 0; i < leiturasContagem; ++i) {
        const int p = i % 5 == 1 && !lidos.isEmpty()   ? lidos.last()
                      : i % 5 == 3 && !lidos.isEmpty() ? lidos.at(int(sorteio.bounded(lidos.size())))
                                                       : 1 + int(sorteio.bounded(cfg.produtos));
        lidos << p;
    }
    QList<double> primeira, novas, repetidas, gravadas, todas, semPausas;
    QSet<int> comLinha;  // products left out of the count that have a line by now
    const benchshop::PausasDaMaquina pausas;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    total.restart();
    const auto inicioDasLeituras = benchshop::PausasDaMaquina::Relogio::now();
    for (int i = 0; i < lidos.size(); ++i) {
        const int p = lidos.at(i);
        const auto antes = benchshop::PausasDaMaquina::Relogio::now();
        const double ms = ler(codigoLido(p, i));
        todas << ms;
        semPausas << ms - pausas.entre(antes, benchshop::PausasDaMaquina::Relogio::now()).parado;
        if (i == 0)
            primeira << ms;
        else if (lidos.at(i - 1) == p)
            repetidas << ms;
        else if (p % 8 == 0 && !comLinha.contains(p))
            novas << ms;
        else
            gravadas << ms;
        if (p % 8 == 0)
            comLinha.insert(p);
    }
    QCoreApplication::processEvents();
    const double decorridoContagem = double(total.nsecsElapsed()) / 1e6;
    const auto pausasNasLeituras = pausas.entre(inicioDasLeituras, benchshop::PausasDaMaquina::Relogio::now());
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT("count reads");
    const bool listaInteira = produtos.allFetched();
    const bool linhasInteiras = itens.allFetched();
    const QVariant produtoDepois = produtos[QStringLiteral("ID_PRODUTO")].value();
    contagem->navPrincipal->click(ui::DbNavigator::Post);
    // The window switched to and back with the line of the last read current.
    const QVariant linhaAtual = itens[QStringLiteral("ID_ITEM")].value();
    const int posicao = itens.recNo();
    QList<double> ativacoes;
    bool linhaMantida = true;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        contagem->FormActivate();
        QCoreApplication::processEvents();
        ativacoes << double(t.nsecsElapsed()) / 1e6;
        linhaMantida = linhaMantida && itens[QStringLiteral("ID_ITEM")].value() == linhaAtual;
    }

    const int linhasDepois = db::Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID"),
                                                   doInventario).toInt();
    const double contado = db::Statement::scalar(c, QStringLiteral("SELECT SUM(NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID"),
                                                 doInventario).toDouble();
    std::printf("count of location 1: %d lines before the reads; %d reads of %d distinct products\n", linhasAntes,
                leiturasContagem, int(QSet<int>(lidos.begin(), lidos.end()).size()));
    linha("count: first read", primeira.first());
    tempos("count: a read making a new line", novas);
    tempos("count: the product just read, again", repetidas);
    tempos("count: a read onto a saved line", gravadas);
    const auto acima = [](const char *o_que, const QList<double> &v) {
        const auto lentas = std::count_if(v.begin(), v.end(), [](double ms) { return ms > 50; });
        std::printf("count: reads over 50 ms%s: %lld of %lld", o_que, qlonglong(lentas), qlonglong(v.size()));
        for (int i = 0, ditas = 0; i < v.size() && ditas < 12; ++i)
            if (v.at(i) > 50)
                std::printf(++ditas < 12 ? " #%d %.0f ms;" : " ...", i + 1, v.at(i));
        std::printf("\n");
    };
    acima("", todas);
    std::printf("count: the machine stood still %d times over %d ms meanwhile, at most %.0f ms (a thread asking to sleep 1 ms)\n",
                pausasNasLeituras.pausas, benchshop::PausasDaMaquina::limiarMs, pausasNasLeituras.maior);
    acima(" once those stops are taken out", semPausas);
    linha("count: every read", decorridoContagem);
    std::printf("count form activated, line %d of %d current: ", posicao, linhasDepois);
    linha("median of 5", mediana(ativacoes));
    std::printf("  (current line %s)\n", linhaMantida ? "kept" : "LOST");
    std::printf("count: product list read whole: %s; count's lines read whole: %s; list's product %s -> %s\n",
                listaInteira ? "YES" : "no", linhasInteiras ? "YES" : "no", qPrintable(produtoNaLista.toString()),
                qPrintable(produtoDepois.toString()));
    const bool contagemInteira = linhasDepois == linhasAntes + int(comLinha.size()) && int(contado) == leiturasContagem
                                 && caixas.caixas == 0;
    std::printf("count: lines %d (expected %d), counted %.0f (expected %d), messages %d%s\n", linhasDepois,
                linhasAntes + int(comLinha.size()), contado, leiturasContagem, caixas.caixas,
                contagemInteira ? "" : "  <-- READS LOST");
    ui::Dialogs::uninstall(&caixas);
    return inteiro && contagemInteira ? 0 : 2;
}
