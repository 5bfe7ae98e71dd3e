// The exit's "Importar Modelo" on models of 5 000 and 65 535 lines (the format's most), over a
// catalogue of 70 000 products; one line in a hundred names a product that does not exist. Times
// the reading of the file, the import up to the new exit on screen, and "Confirmar"; beside them
// the records the program's connection read and wrote (MON$RECORD_STATS), the boxes shown and the
// size of the longest. Then a file above the import's size limit: how long its refusal takes and
// how much memory the program holds after it.
// Run by hand: bench_importacao [lines...] (default 5000 65535).
#include "Registros.h"

#include "frame/Application.h"
#include "frame/umstMaster.h"
#include "inventory/Importacao.h"
#include "inventory/umovSaidas.h"
#include "support/Inventory.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "xls/Planilha.h"

#include "db/Statement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kProdutos = 70000;

struct SemCaixas : ui::Dialogs {
    int caixas = 0;
    qsizetype maior = 0;
    Button message(const QString &text, Kind, Buttons, Button) override
    {
        ++caixas;
        maior = std::max(maior, text.size());
        return Ok;
    }
    bool inputQuery(const QString &, const QString &, QString &, bool) override { return false; }
};

long maxRssMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024;
}

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %12.2f %s\n", o_que, valor, unidade);
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    QList<int> tamanhos;
    for (int i = 1; i < argc; ++i)
        tamanhos << QString::fromLocal8Bit(argv[i]).toInt();
    if (tamanhos.isEmpty())
        tamanhos = {5000, 65535};

    testsupport::Inventory inventario;
    db::Connection &c = *dtmSistema->IBODatabase;
    db::Statement::exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                          "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                          "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (:I, :I, 'Produto ' || :I, 'A', 'UN', 1.25); "
                                          "I = I + 1; END END")
                                   .arg(kProdutos));
    SemCaixas caixas;
    ui::Dialogs::install(&caixas);
    QTemporaryDir dir;
    std::printf("catalogue: %d products; memory before: %ld MB\n", kProdutos, maxRssMb());

    for (const int n : std::as_const(tamanhos)) {
        xls::Linhas modelo{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")}};
        for (int i = 1; i <= n; ++i)
            modelo.append({double(i % 100 == 0 ? 1000000 + i : (i * 7) % kProdutos + 1), QStringLiteral("2")});
        const QString arquivo = dir.filePath(QStringLiteral("Modelo %1.xls").arg(n));
        xls::gravar(arquivo, modelo);
        std::printf("\nmodel of %d lines: %lld bytes\n", n, qlonglong(QFileInfo(arquivo).size()));

        std::unique_ptr<TmovSaidas> form(TmstMaster::Criar<TmovSaidas>());
        form->show();
        caixas.caixas = 0;
        caixas.maior = 0;
        QElapsedTimer t;
        t.start();
        const xls::Linhas lido = inventory::lerPlanilhaImportada(arquivo);
        linha("  read the file", ms(t));
        const benchshop::Registros antes = benchshop::registrosDaConexao(c);
        t.restart();
        form->importarModelo(arquivo, lido);
        const double importar = ms(t);
        const benchshop::Registros depois = benchshop::registrosDaConexao(c);
        linha("  import, up to the new exit on screen", importar);
        linha("    records read", double(depois.lidos() - antes.lidos()), "");
        linha("    records written", double((depois.incluidos + depois.alterados) - (antes.incluidos + antes.alterados)), "");
        std::printf("    boxes: %d, the longest %lld characters\n", caixas.caixas, qlonglong(caixas.maior));
        t.restart();
        form->navPrincipal->click(ui::DbNavigator::Post);
        linha("  Confirmar", ms(t));
        const int gravadas = db::Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM DWQ_SAIDAS_PRODUTOS P JOIN DWQ_SAIDAS S "
                                                                     "ON S.ID_SAIDA = P.ID_SAIDA WHERE S.ID_SAIDA = (SELECT MAX(ID_SAIDA) FROM DWQ_SAIDAS)"))
                                 .toInt();
        std::printf("    lines saved: %d of %d (%d unknown products)\n", gravadas, n, n / 100);
        std::printf("    memory, peak so far: %ld MB\n", maxRssMb());
    }

    // A file above the limit: refused before it is read.
    const QString grande = dir.filePath(QStringLiteral("grande.xls"));
    {
        QFile f(grande);
        f.open(QIODevice::WriteOnly);
        f.resize(qint64(235) * 1024 * 1024);
    }
    QElapsedTimer t;
    t.start();
    try {
        inventory::lerPlanilhaImportada(grande);
        std::printf("\nthe 235 MB file was read!\n");
    } catch (const std::exception &e) {
        linha("\n235 MB file refused in", ms(t));
        std::printf("  %s\n", e.what());
    }
    std::printf("  memory, peak: %ld MB\n", maxRssMb());
    ui::Dialogs::uninstall(&caixas);
    return 0;
}
