// The product form on a real catalogue: 50 000 products with descriptions, EAN, maker's and
// supplier's codes, two location rows each, and a shop's movements behind the balances of those
// rows. Times the form's opening, the searches by code, description (words in order, whatever
// their case and accents), EAN and supplier code, and the move from one product to the next
// (its detail rows and balances read again), "Último", and the refresh each activation of the
// window makes, with the cursor on the first, the last and the middle product (reached by a jump
// on the list just opened). Medians of repeated runs.
//
// First, what an activation of the window costs: the process's CPU time and the records the
// program's attachment read (MON$RECORD_STATS), with nothing changed and after another
// workstation wrote a product, on the first product, a middle one and the "Ativos" list; and the
// same for the count form on a count of 43 777 lines, at line 14 400. Record reads do not depend
// on the machine's load.
// Run by hand: bench_produtos [movement lines] [products]; PRODUTOS also gives the number of
// products (50 000 unless told); CATALOGO_DIR keeps the catalogue between runs; SO_ATIVACOES=1
// measures the activations only.
#include "Catalogo.h"
#include "Cpu.h"
#include "Registros.h"
#include "Programa.h"

#include "dataset/Query.h"
#include "frame/Application.h"
#include "inventory/ucadProdutos.h"
#include "inventory/umovInventarios.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/IncrementalSearch.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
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

// One activation of a window (or n of them): CPU time and records read, medians.
struct Custo {
    double cpu = 0;
    qint64 leituras = 0;
};

Custo medir(db::Connection &c, int n, const std::function<void(int)> &antes, const std::function<void()> &ativar)
{
    // What asking the monitoring tables costs by itself is taken off.
    const qint64 a = benchshop::registrosDaConexao(c).lidos();
    const qint64 propria = benchshop::registrosDaConexao(c).lidos() - a;
    QList<double> tempos;
    QList<double> leituras;
    for (int i = 0; i < n; ++i) {
        if (antes)
            antes(i);
        QCoreApplication::processEvents();
        const qint64 r0 = benchshop::registrosDaConexao(c).lidos();
        const double c0 = benchshop::cpuDoProcessoMs();
        ativar();
        QCoreApplication::processEvents();
        const double c1 = benchshop::cpuDoProcessoMs();
        const qint64 r1 = benchshop::registrosDaConexao(c).lidos();
        tempos << c1 - c0;
        leituras << double(r1 - r0 - propria);
    }
    return {mediana(tempos), qint64(mediana(leituras))};
}

void custo(const char *o_que, const Custo &k)
{
    std::printf("%-64s %8.1f ms CPU %9lld records read\n", o_que, k.cpu, static_cast<long long>(k.leituras));
}

} // namespace

using benchshop::ean;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    benchshop::Config cfg;
    cfg.produtos = argc > 2                               ? QString::fromLocal8Bit(argv[2]).toInt()
                   : qEnvironmentVariableIsSet("PRODUTOS") ? qEnvironmentVariableIntValue("PRODUTOS")
                                                           : 50000;
    cfg.estoques = 2;
    cfg.linhas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
    const bool soAtivacoes = qEnvironmentVariableIntValue("SO_ATIVACOES") != 0;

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

    db::Connection &conexao = *modulos.sistema.IBODatabase;
    std::unique_ptr<TcadProdutos> form;
    const Custo abrir = medir(
        conexao, 5,
        [&](int) {
            form.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            darvo.tblProdutos->close();
        },
        [&] {
            form.reset(TmstMaster::Criar<TcadProdutos>());
            form->show();
        });
    custo("open the form (all products listed, first shown)", abrir);
    std::printf("  (memory after opening: %.1f MB)\n", memoria());

    ds::Query &p = *darvo.tblProdutos;
    const int meio = db::Statement::scalar(conexao, QStringLiteral("SELECT ID_PRODUTO FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO "
                                                                   "ROWS %1 TO %1").arg(cfg.produtos / 2)).toInt();

    // ---- what an activation of the window costs
    {
        // Another workstation: a connection of its own to the same database.
        db::Connection outra;
        outra.setDatabaseName(banco.caminho);
        if (!banco.senha.isEmpty()) {
            outra.setUserName(QStringLiteral("SYSDBA"));
            outra.setPassword(banco.senha);
        }
        outra.connect();
        int escrito = 0;
        const auto outraEscreveProduto = [&](int) {
            db::Transaction tr(outra);
            tr.start();
            db::Statement::exec(outra, QStringLiteral("UPDATE DWQ_PRODUTOS SET VL_VENDA_A = COALESCE(VL_VENDA_A, 0) + 0.01 "
                                                      "WHERE ID_PRODUTO = :P"),
                                {{QStringLiteral("P"), 1 + (++escrito * 7919) % cfg.produtos}}, &tr);
            tr.commit();
        };
        // A write to what the product list orders by, and to what the count's lines order by
        // (a product's code reaches them through their trigger).
        const auto outraMudaProduto = [&](const char *coluna) {
            return [&, coluna](int) {
                db::Transaction tr(outra);
                tr.start();
                db::Statement::exec(outra, QStringLiteral("UPDATE DWQ_PRODUTOS SET %1 = %1 || '.' WHERE ID_PRODUTO = :P").arg(QLatin1String(coluna)),
                                    {{QStringLiteral("P"), 1 + (++escrito * 7919) % cfg.produtos}}, &tr);
                tr.commit();
            };
        };
        const auto ativar = [&] { form->FormActivate(); };
        const auto ambas = [&](const char *nothing, const char *written) {
            custo(nothing, medir(conexao, 10, {}, ativar));
            custo(written, medir(conexao, 5, outraEscreveProduto, ativar));
        };
        // On each page: "Procurar" (its grid lists the products; the page the form opens on)
        // and "Cadastro" (the product's own boxes and pages, the list's grid hidden).
        const auto naPagina = [&](QWidget *pagina, const char *nome, const std::function<void()> &medidas) {
            if (form->pcClientes && pagina)
                form->pcClientes->setCurrentWidget(pagina);
            QCoreApplication::processEvents();
            std::printf("activation of the product form (%d products), the \"%s\" page shown, medians:\n", cfg.produtos, nome);
            medidas();
        };
        for (const auto &[pagina, nome] : {std::pair{form->TabSheet2, "Procurar"}, std::pair{form->TabSheet1, "Cadastro"}})
            naPagina(pagina, nome, [&] {
                p.first();
                ambas("  first product, nothing changed", "  first product, after another workstation wrote a product");
                p.locate(QStringLiteral("ID_PRODUTO"), meio);
                ambas("  middle product, nothing changed", "  middle product, after another workstation wrote a product");
                custo("  middle product, after another workstation renamed a product (the list's order)",
                      medir(conexao, 5, outraMudaProduto("TX_DESCRICAO"), ativar));
            });
        form->Button3->click();
        QCoreApplication::processEvents();
        for (const auto &[pagina, nome] : {std::pair{form->TabSheet2, "Procurar"}, std::pair{form->TabSheet1, "Cadastro"}})
            naPagina(pagina, nome, [&] {
                p.locate(QStringLiteral("ID_PRODUTO"), meio);
                ambas("  \"Ativos\" list, middle product, nothing changed", "  \"Ativos\" list, middle product, after a write");
            });

        // A count of 43 777 lines (products in code order), open, at line 14 400.
        const int linhas = qMin(43777, cfg.produtos);
        const int contagem = db::Statement::scalar(conexao, QStringLiteral("SELECT COALESCE(MAX(ID_INVENTARIO), 0) + 1 FROM DWQ_INVENTARIO")).toInt();
        {
            db::Transaction tr(conexao);
            tr.start();
            const int item = db::Statement::scalar(conexao, QStringLiteral("SELECT COALESCE(MAX(ID_ITEM), 0) FROM DWQ_INVENTARIO_PRODUTOS"),
                                                   {}, &tr).toInt();
            db::Statement::exec(conexao, QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, ID_ESTOQUE, "
                                                        "DT_INVENTARIO, TP_SITUACAO) VALUES (:ID, :CD, 1, CURRENT_TIMESTAMP, 'A')"),
                                {{QStringLiteral("ID"), contagem}, {QStringLiteral("CD"), QString::number(contagem)}}, &tr);
            db::Statement::exec(conexao, QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, "
                                                        "NR_CONTAGEM, TX_UNIDADE) SELECT FIRST %1 %2 + ID_PRODUTO, %3, ID_PRODUTO, 1, 'UN' "
                                                        "FROM DWQ_PRODUTOS ORDER BY ID_PRODUTO")
                                             .arg(linhas).arg(item).arg(contagem),
                                {}, &tr);
            tr.commit();
        }
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::unique_ptr<TmovInventarios> contar(TmstMaster::Criar<TmovInventarios>());
        contar->show();
        QCoreApplication::processEvents();
        ds::Query &cab = *darvo.tblInventario;
        ds::Query &itens = *darvo.tblInventarioProdutos;
        cab.locate(QStringLiteral("ID_INVENTARIO"), contagem);
        QCoreApplication::processEvents();
        itens.setRecNo(qMin(14400, linhas));
        QCoreApplication::processEvents();
        std::printf("activation of the count form (count of %d lines, line %d of %d current, lines' grid %s), medians:\n", linhas,
                    itens.recNo(), itens.recordCount(), contar->grdProdutos->isVisible() ? "shown" : "hidden");
        const int linhaAtual = itens[QStringLiteral("ID_ITEM")].asInteger();
        const auto outraEscreveLinha = [&](int i) {
            db::Transaction tr(outra);
            tr.start();
            db::Statement::exec(outra, QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + 1 "
                                                      "WHERE ID_ITEM = :I"),
                                {{QStringLiteral("I"), linhaAtual + 1000 + i}}, &tr);
            tr.commit();
        };
        const auto ativarContagem = [&] { contar->FormActivate(); };
        custo("  nothing changed", medir(conexao, 10, {}, ativarContagem));
        custo("  after another workstation wrote a line", medir(conexao, 5, outraEscreveLinha, ativarContagem));
        custo("  after another workstation wrote a product", medir(conexao, 5, outraEscreveProduto, ativarContagem));
        custo("  after another workstation recoded a product (the lines' order)",
              medir(conexao, 5, outraMudaProduto("CD_PRODUTO"), ativarContagem));
        std::printf("  (line kept: %s)\n", itens[QStringLiteral("ID_ITEM")].asInteger() == linhaAtual ? "yes" : "NO");
        contar.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        outra.disconnect();
        if (soAtivacoes)
            return 0;
        form.reset(TmstMaster::Criar<TcadProdutos>());
        form->show();
        QCoreApplication::processEvents();
    }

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
