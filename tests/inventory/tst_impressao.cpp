// Printing of the movement documents: the 48-column counter receipts byte for byte, where
// they go (a file, a path in another letter case, a printer queue, a page printer through the preview,
// nowhere), and the printed reports laid out and written as PDF.
#include "core/CalendarTime.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "inventory/ImpressaoMovimentos.h"
#include "inventory/RelatorioMovimentos.h"
#include "os/RawPrinter.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Report.h"
#include "support/ReportFixture.h"
#include "support/Fifo.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "support/TestThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using inventory::Movimento;
using testsupport::Inventory;
using testsupport::ScriptedDialogs;

namespace {

const QByteArray Tracos(48, '-');

// Reads a whole file, or returns the marker "<missing>" when it cannot be opened, so a comparison
// with expected bytes fails showing that marker instead of quietly matching an empty expectation.
QByteArray arquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The receipt as its lines: the 0x0F in front and every line ended by CR LF checked.
QList<QByteArray> linhas(QByteArray bytes)
{
    // Takes the bytes by value so it can strip them. On broken framing it returns a single marker
    // line, so the comparison with the expected list fails naming the rule that broke. For
    // "\x0FA\r\nB\r\n" the 0x0F goes, there are two CR LF, two LF and two CR, and the result is
    // ["A", "B"]. A bare LF or a bare CR makes the counts differ.
    if (!bytes.startsWith('\x0F'))
        return {"<no 0x0F in front>"};
    bytes.remove(0, 1);
    if (!bytes.endsWith("\r\n") || bytes.count("\r\n") != bytes.count('\n') || bytes.count('\r') != bytes.count('\n'))
        return {"<a line not ended by CR LF>"};
    // Only the last CR LF is chopped, so split adds no extra empty element at the end, while blank
    // lines in the middle and the trailing feed lines still come out as empty entries.
    bytes.chop(2);
    return bytes.replace("\r\n", "\n").split('\n');
}

// Swaps PATH for the test's own while it lives.
class Path {
public:
    // Keeps the old value and puts it back in the destructor, so a test's PATH ends with the
    // test's scope.
    explicit Path(const QString &path) : m_old(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(path)); }
    ~Path() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// Writes a /bin/sh script and makes it owner-executable, so a program looking it up through PATH
// runs it. QVERIFY here returns only from this helper on failure: the failure is recorded, but the
// calling test goes on.
void script(const QString &file, const QString &body)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each test function gets fresh screens from init: a temporary directory whose recibo.prn is the
// counter printer, a fixed clock, two stock places and three products. A preview hook records
// every report shown and lays it out into m_documento and m_pdf.
class TestImpressao : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The file named as the counter printer in init; the receipt tests read it back.
    QString m_recibo;
    // QPointer, so a test can tell afterwards whether a previewed report was destroyed once the
    // preview returned.
    QList<QPointer<report::Report>> m_vistos;
    // The pages of the last report shown. The hook overwrites them on each preview, and m_pdf is
    // the file they are written to.
    report::Document m_documento;
    QString m_pdf;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }

    void produto(int id, const QString &codigo, const QString &descricao)
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (:I, :C, :D, 'A')",
             {{"I", id}, {"C", codigo}, {"D", descricao}});
    }

    // Inserts one item line into the item table of any movement. The table and its document key
    // column are placed with arg, and the values are bound. The unit is always 'UN'.
    void linha(const QString &tabela, const QString &chave, int item, int doc, int prod, double qtd, double unit,
               double total)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) "
                            "VALUES (:IT, :D, :P, 'UN', :Q, :U, :T)").arg(tabela, chave),
             {{"IT", item}, {"D", doc}, {"P", prod}, {"Q", qtd}, {"U", unit}, {"T", total}});
    }

    // The printing calls receive only the kind of movement, so the tests choose the document by
    // opening both datasets and locating the header here. The check on the items makes sure there
    // are lines to print.
    void abrir(ds::Dataset *cabecalho, ds::Dataset *itens, const QString &chave, int id)
    {
        cabecalho->open();
        itens->open();
        QVERIFY(cabecalho->locate(chave, id));
        QVERIFY(!itens->isEmpty());
    }

    // Entry "00012" of 03/03/2026 at DEPOSITO: 2 × 123 PARAFUSO SEXTAVADO INOX 10MM at 1,50.
    void entradaSimples()
    {
        // NR_ITENS 2 and VL_TOTAL 3 agree with the single line: 2 × 1,50 = 3,00.
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, TP_SITUACAO, ID_ESTOQUE, NR_ITENS, VL_TOTAL) "
             "VALUES (1, '00012', :D, 'A', 1, 2, 3)",
             {{"D", core::calendarDateTime(QDate(2026, 3, 3))}});
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 1, 1, 1, 2, 1.5, 3);
        abrir(dtmDarvo->tblEntradas, dtmDarvo->tblEntradasProdutos, "ID_ENTRADA", 1);
    }

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        m_dir = std::make_unique<QTemporaryDir>();
        // A new temporary directory per test, so no receipt or PDF is left over from the test
        // before.
        m_recibo = m_dir->filePath("recibo.prn");
        dtmSistema->Impressora40.Nome = m_recibo;
        // A fixed now of 05/03/2026 14:07:31. The receipts show it without seconds, as "14:07".
        os::Clock::setNow([] { return core::calendarDateTime(QDate(2026, 3, 5), QTime(14, 7, 31)); });
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'DEPOSITO', 'A')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'LOJA CENTRO', 'A')");
        produto(1, "123", "PARAFUSO SEXTAVADO INOX 10MM");
        produto(2, "77", "CAFÉ MOÍDO");
        produto(3, "1234567", "ÑANDU AÇÚCAR");
        m_vistos.clear();
        m_pdf = m_dir->filePath("relatorio.pdf");
        // The preview as a test sees it: the pages laid out and written as PDF.
        TdtmSistema::setVisualizador([this](report::Report *relatorio) {
            m_vistos << relatorio;
            QVERIFY(report::paginate(*relatorio, m_documento));
            QVERIFY(report::writePdf(m_documento, m_pdf));
        });
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
        // Deleting the temporary directory removes the receipt, the FIFOs and the PDF made by the
        // test.
        m_dir.reset();
    }

    void reciboDeEntradaByteAByte()
    {
        entradaSimples();
        inventory::imprimirRecibo(Movimento::Entrada);
        const QByteArray bytes = arquivo(m_recibo);
        // The size also pins the bytes that linhas removes, the leading 0x0F and every CR LF pair,
        // which the line comparison cannot see.
        QCOMPARE(bytes.size(), 677);
        // Twenty-eight lines, the last ten blank. The date goes left and the code right in 48
        // columns (10 + 33 + 5). The description is cut to its first 20 characters, "PARAFUSO
        // SEXTAVADO I", to fit its column.
        const QList<QByteArray> esperadas{
            Tracos, "", "", "     E N T R A D A   D E   P R O D U T O S      ", "", "", Tracos,
            "03/03/2026" + QByteArray(33, ' ') + "00012",
            "ESTOQUE: DEPOSITO",
            Tracos,
            "QTD CODIGO DESCRICAO            V.UNIT.  V.TOTAL",
            Tracos,
            "  2    123 PARAFUSO SEXTAVADO I   1,50      3,00",
            Tracos,
            "Itens: 2                  Total:           3,00",
            Tracos,
            "Impresso em 05/03/2026 14:07",
            Tracos,
            "", "", "", "", "", "", "", "", "", ""};
        QCOMPARE(linhas(bytes), esperadas);
        // Printing again replaces the file.
        inventory::imprimirRecibo(Movimento::Entrada);
        // Byte-for-byte equal to the first print, so the second print did not append to the file.
        QCOMPARE(arquivo(m_recibo), bytes);
    }

    // Widths pushed by long values, accents stripped (Ñ kept), the number's last five
    // digits, totals with thousands, and a product outside the shared product list.
    void reciboComValoresLargosEAcentos()
    {
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, TP_SITUACAO, ID_ESTOQUE, NR_ITENS, VL_TOTAL) "
             "VALUES (1, '123456', :D, 'E', 2, 3, 1234.56)",
             {{"D", core::calendarDateTime(QDate(2026, 12, 31))}});
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 1, 1, 2, 2.5, 10.125, 25.31);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 2, 1, 3, 1000, 1.2093, 1209.25);
        // With the product list closed, the descriptions below must still come out, so the receipt
        // does not depend on that dataset being open.
        dtmDarvo->tblProdutos->close();
        abrir(dtmDarvo->tblEntradas, dtmDarvo->tblEntradasProdutos, "ID_ENTRADA", 1);
        inventory::imprimirRecibo(Movimento::Entrada);
        const QList<QByteArray> l = linhas(arquivo(m_recibo));
        // One line more than the entry receipt with one item (28), for the second item line.
        QCOMPARE(l.size(), 29);
        // The code "123456" keeps its last five digits, "23456".
        QCOMPARE(l[7], "31/12/2026" + QByteArray(33, ' ') + "23456");
        QCOMPARE(l[8], QByteArray("ESTOQUE: LOJA CENTRO"));
        // The quantity 2,5 keeps its decimal. The unit price 10.125 prints with two decimals and a
        // comma, rounded up to "10,13". É and Í lose their accents.
        QCOMPARE(l[12], "2,5     77 CAFE MOIDO" + QByteArray(12, ' ') + "10,13" + QByteArray(5, ' ') + "25,31");
        // The seven-digit code fills its column. Ñ stays as a single byte while Ç and Ú become C
        // and U. 1.2093 prints as "1,21" and 1209.25 gets a thousands dot, "1.209,25".
        QCOMPARE(l[13], "1000 1234567 \xD1" "ANDU ACUCAR" + QByteArray(11, ' ') + "1,21  1.209,25");
        // "Itens: 3" is the header's NR_ITENS, not the sum of the quantities (2,5 + 1000). The
        // total 1.234,56 is the header's VL_TOTAL.
        QCOMPARE(l[15], QByteArray("Itens: 3                  Total:       1.234,56"));
    }

    void reciboDeSaidaTerminaComAsLinhasDeCorte_data()
    {
        QTest::addColumn<QVariant>("corte");
        QTest::addColumn<int>("vazias");
        // NR_LINHAS_CORTE gives the blank lines after the exit receipt: 5 gives five, while 0, a
        // negative value and a null value all give none.
        QTest::newRow("5") << QVariant(5) << 5;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("negativo") << QVariant(-2) << 0;
        QTest::newRow("vazio") << QVariant() << 0;
    }

    void reciboDeSaidaTerminaComAsLinhasDeCorte()
    {
        QFETCH(QVariant, corte);
        QFETCH(int, vazias);
        // The configuration table may have no row, so an update that touches nothing is followed
        // by an insert with the same value.
        exec("UPDATE DWQ_CONFIGURACAO SET NR_LINHAS_CORTE = :N", {{"N", corte}});
        if (m_inventory->scalar("SELECT COUNT(*) FROM DWQ_CONFIGURACAO").toInt() == 0)
            exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, NR_LINHAS_CORTE) VALUES (1, :N)", {{"N", corte}});
        // Reopened so the dataset reads the value just written.
        dtmDarvo->tblConfiguracao->close();
        dtmDarvo->tblConfiguracao->open();
        exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, CD_SAIDA, DT_SAIDA, TP_SITUACAO, ID_ESTOQUE, NR_ITENS, VL_TOTAL) "
             "VALUES (4, '00007', :D, 'A', 1, 3, 4.5)",
             {{"D", core::calendarDateTime(QDate(2026, 1, 2))}});
        linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", 1, 4, 1, 3, 1.5, 4.5);
        abrir(dtmDarvo->tblSaidas, dtmDarvo->tblSaidasProdutos, "ID_SAIDA", 4);
        inventory::imprimirRecibo(Movimento::Saida);
        const QList<QByteArray> l = linhas(arquivo(m_recibo));
        // An exit receipt has 16 lines before the blank ones.
        QCOMPARE(l.size(), 16 + vazias);
        QCOMPARE(l[3], QByteArray("        S A I D A   D E   P R O D U T O S       "));
        // The exit receipt prints the clock's now, 05/03/2026 14:07 (16 + 27 + 5 = 48 columns),
        // not the DT_SAIDA of 02/01/2026.
        QCOMPARE(l[7], "05/03/2026 14:07" + QByteArray(27, ' ') + "00007");
        QCOMPARE(l[8], QByteArray("ESTOQUE: DEPOSITO"));
        QCOMPARE(l[12], QByteArray("  3    123 PARAFUSO SEXTAVADO I   1,50      4,50"));
        // Unlike the entry receipt, the exit line holds only the item count, with no total.
        QCOMPARE(l[14], QByteArray("Itens: 3"));
        QCOMPARE(l[15], Tracos);
        for (int i = 16; i < l.size(); ++i)
            QCOMPARE(l[i], QByteArray());
    }

    void reciboDeTransferencia_data()
    {
        QTest::addColumn<bool>("pontoVenda");
        QTest::addColumn<QString>("corte");
        QTest::addColumn<bool>("cortou");
        // With no point of sale there is no cut. TP_CORTE_BALCAO 'S' cuts and 'N' does not.
        QTest::newRow("sem ponto de venda") << false << QString() << false;
        QTest::newRow("corte S") << true << "S" << true;
        QTest::newRow("corte N") << true << "N" << false;
    }

    void reciboDeTransferencia()
    {
        QFETCH(bool, pontoVenda);
        QFETCH(QString, corte);
        QFETCH(bool, cortou);
        if (pontoVenda) {
            // Port 'S' keeps the receipt on the counter printer; the page printer test uses 'W'.
            exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TP_CORTE_BALCAO, TP_PORTA_BALCAO) VALUES (1, :C, 'S')",
                 {{"C", corte}});
            dtmDarvo->tblPontosVenda->open();
        }
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, DT_TRANSFERENCIA, TP_SITUACAO, "
             "ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA, NR_ITENS, VL_TOTAL) VALUES (9, '00031', :D, 'A', 1, 2, 5, 7.5)",
             {{"D", core::calendarDateTime(QDate(2026, 3, 1))}});
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 1, 9, 1, 5, 1.5, 7.5);
        abrir(dtmDarvo->tblTransferencias, dtmDarvo->tblTransferenciasProdutos, "ID_TRANSFERENCIA", 9);
        inventory::imprimirRecibo(Movimento::Transferencia);
        const QByteArray bytes = arquivo(m_recibo);
        // The replace turns ten NUL bytes into ten CR LF. So a cut receipt ends with ten blank
        // lines followed by the bytes "\x1B\x77" and CR LF, and an uncut one does not.
        QCOMPARE(bytes.endsWith(QByteArray(10, '\0').replace('\0', "\r\n") + "\x1B\x77\r\n"), cortou);
        const QList<QByteArray> l = linhas(bytes);
        // The transfer receipt fills its spacing lines with 48 blanks, where the entry receipt
        // leaves them empty.
        const QByteArray branco(48, ' ');
        const QList<QByteArray> topo{Tracos, branco, "            T R A N S F E R E N C I A           ", branco, branco,
                                     " SAIDA: DEPOSITO", branco, " ENTRADA: LOJA CENTRO", branco,
                                     " SITUACAO: Aguardando", branco, Tracos,
                                     "05/03/2026 14:07" + QByteArray(27, ' ') + "00031", Tracos,
                                     "QTD CODIGO DESCRICAO            V.UNIT.  V.TOTAL", Tracos,
                                     "  5    123 PARAFUSO SEXTAVADO I   1,50      7,50", Tracos,
                                     "Itens: 5                  Total:           7,50", Tracos};
        QCOMPARE(l.mid(0, topo.size()), topo);
        // After the top come ten blank lines, plus the line holding the cut bytes when there is a
        // cut.
        QCOMPARE(l.size(), topo.size() + 10 + (cortou ? 1 : 0));
        // A counter printer receipt never reaches the preview.
        QVERIFY(m_vistos.isEmpty());
    }

    // A point of sale printing through the page printer: the receipt's text goes to the
    // preview in a fixed-pitch memo, and nothing to the counter printer.
    void transferenciaPelaImpressoraDePagina()
    {
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TP_CORTE_BALCAO, TP_PORTA_BALCAO) VALUES (1, 'S', 'W')");
        dtmDarvo->tblPontosVenda->open();
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, DT_TRANSFERENCIA, TP_SITUACAO, "
             "ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA, NR_ITENS, VL_TOTAL) VALUES (9, '00031', :D, 'E', 1, 2, 5, 7.5)",
             {{"D", core::calendarDateTime(QDate(2026, 3, 1))}});
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 1, 9, 1, 5, 1.5, 7.5);
        abrir(dtmDarvo->tblTransferencias, dtmDarvo->tblTransferenciasProdutos, "ID_TRANSFERENCIA", 9);
        inventory::imprimirRecibo(Movimento::Transferencia);
        // With port 'W' the counter printer file is not even created.
        QVERIFY(!QFile::exists(m_recibo));
        QCOMPARE(m_vistos.size(), 1);
        QCOMPARE(m_documento.pageCount(), 1);
        const QString texto = fixture::pdfText(m_pdf);
        QVERIFY2(texto.contains("T R A N S F E R E N C I A"), qPrintable(texto));
        QVERIFY(texto.contains("SITUACAO: Emitida"));
        // The PDF's text tool spaces words by their place, not by the blanks typed.
        QVERIFY(texto.contains(QRegularExpression("5 +123 +PARAFUSO SEXTAVADO I +1,50 +7,50\n")));
        QVERIFY(texto.contains(QRegularExpression("Itens: 5 +Total: +7,50\n")));
    }

    // A path written in another letter case than the one on disk (settings brought from a system
    // that ignores case) still finds its file.
    void caminhoEmMaiusculasAchaOArquivo()
    {
        // A file with the on-disk, lowercase name already exists holding "antigo", so finding it
        // can be told apart from making a new file.
        QFile existente(m_recibo);
        QVERIFY(existente.open(QIODevice::WriteOnly));
        existente.write("antigo");
        existente.close();
        dtmSistema->Impressora40.Nome = m_recibo.toUpper();
        // Makes sure the printer name really differs in case from the path on disk, or the test
        // would prove nothing.
        QVERIFY(m_recibo.toUpper() != m_recibo);
        entradaSimples();
        inventory::imprimirRecibo(Movimento::Entrada);
        // 677 bytes, the size of the whole receipt, are in the lowercase file, so the old content
        // was replaced and not appended to.
        QCOMPARE(arquivo(m_recibo).size(), 677);
    }

    void impressoraQueNaoExisteEhErro_data()
    {
        QTest::addColumn<QString>("nome");
        // A missing folder, an unknown queue, an absent port and an empty name must each end in an
        // exception.
        QTest::newRow("pasta que não existe") << "/nao/existe/recibo.prn";
        QTest::newRow("fila desconhecida") << "BALCAO_XYZ";
        QTest::newRow("porta ausente") << "LPT9";
        QTest::newRow("vazio") << "";
    }

    void impressoraQueNaoExisteEhErro()
    {
        QFETCH(QString, nome);
        entradaSimples();
        QTemporaryDir vazio;
        // PATH points at an empty directory, so no printing command can be found and no name can
        // pass as a queue.
        Path path(vazio.path());  // no printing system: no queue anywhere
        dtmSistema->Impressora40.Nome = nome;
        try {
            inventory::imprimirRecibo(Movimento::Entrada);
            QFAIL("printed to nothing");
        } catch (const std::runtime_error &e) {
            const QString mensagem = QString::fromUtf8(e.what());
            // The message names the printer, which cannot be checked when the name is empty.
            QVERIFY2(nome.isEmpty() || mensagem.contains(nome), e.what());
        }
    }

    // A printer queue of the system gets the bytes raw.
    void filaDeImpressaoRecebeOsBytesCrus()
    {
        entradaSimples();
        QTemporaryDir bin;
        const QString recebido = bin.filePath("recebido"), args = bin.filePath("args");
        // This lpstat succeeds only when called as "lpstat -p BALCAO", through the exit status of
        // the && chain.
        script(bin.filePath("lpstat"), R"([ "$1" = "-p" ] && [ "$2" = "BALCAO" ])");
        // This lp records its arguments and stores everything it reads on stdin.
        script(bin.filePath("lp"), QStringLiteral("echo \"$@\" > '%1'; cat > '%2'").arg(args, recebido));
        Path path(bin.path() + ":/usr/bin:/bin");
        dtmSistema->Impressora40.Nome = "BALCAO";
        inventory::imprimirRecibo(Movimento::Entrada);
        // The queue is given with -d and the job sent raw.
        QCOMPARE(arquivo(args), QByteArray("-d BALCAO -o raw\n"));
        QCOMPARE(arquivo(recebido).size(), 677);
        QVERIFY(arquivo(recebido).startsWith("\x0F------"));

        // An lp that fails with exit 1 must make the printing throw.
        script(bin.filePath("lp"), "echo 'lp: Unable to print' >&2; exit 1");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, inventory::imprimirRecibo(Movimento::Entrada));
    }

    // The document's values reach the printer without control characters: an ESC p in a
    // description would open the cash drawer, a CR LF break the lines; the columns stay put.
    void reciboSemCaracteresDeControle()
    {
        // A tab in the stock name must disappear: "DEPOSITO".
        exec("UPDATE DWQ_ESTOQUES SET TX_DESCRICAO = :D WHERE ID_ESTOQUE = 1", {{"D", QStringLiteral("DEP\tOSITO")}});
        // The code loses its ESC ("123"). In the description the ESC, the BEL and the CR LF go,
        // while the letter p stays and É becomes E.
        exec("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = :C, TX_DESCRICAO = :D WHERE ID_PRODUTO = 1",
             {{"C", QStringLiteral("1\x1B" "23")}, {"D", QStringLiteral("CAF\u00C9\x1Bp\x07 FORTE\r\nEXTRA")}});
        entradaSimples();
        inventory::imprimirRecibo(Movimento::Entrada);
        const QByteArray bytes = arquivo(m_recibo);
        const QList<QByteArray> l = linhas(bytes);
        QCOMPARE(l.size(), 28);
        QCOMPARE(l[8], QByteArray("ESTOQUE: DEPOSITO"));
        // The 16 cleaned characters plus 4 blanks fill the 20-column description, so the price
        // columns stay where they were.
        QCOMPARE(l[12], "  2    123 CAFEp FORTEEXTRA" + QByteArray(4, ' ') + "   1,50      3,00");
        // Every byte after the leading 0x0F is printable, CR or LF.
        for (const char c : bytes.mid(1))
            QVERIFY2(uchar(c) >= 0x20 || c == '\r' || c == '\n', qPrintable(QString::number(uchar(c), 16)));
    }

    // A device that takes no byte is given up within seconds, with the failure the printing
    // reports: a FIFO nobody reads, a terminal whose output is held (a serial port under flow
    // control). Neither is ever waited on for good.
    void impressoraQueNaoRecebe_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("fifo sem leitor") << false;
        QTest::newRow("porta serial parada") << true;
    }

    void impressoraQueNaoRecebe()
    {
        QFETCH(bool, terminal);
        entradaSimples();
        std::unique_ptr<testsupport::Fifo> fifo;
        int mestre = -1, escravo = -1;
        if (terminal) {
            // A pseudoterminal whose slave side is the printer and whose master is never read.
            mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(mestre >= 0 && ::grantpt(mestre) == 0 && ::unlockpt(mestre) == 0);
            dtmSistema->Impressora40.Nome = QString::fromLocal8Bit(::ptsname(mestre));
            escravo = ::open(::ptsname(mestre), O_RDWR | O_NOCTTY);
            QVERIFY(escravo >= 0);
            // Suspends output on the slave, so a write to it cannot drain.
            QCOMPARE(::tcflow(escravo, TCOOFF), 0);
        } else {
            // A FIFO that no process opens for reading.
            fifo = std::make_unique<testsupport::Fifo>(m_dir->filePath("fila"));
            QVERIFY(fifo->made());
            dtmSistema->Impressora40.Nome = m_dir->filePath("fila");
        }
        QElapsedTimer relogio;
        relogio.start();
        QString erro;
        try {
            inventory::imprimirRecibo(Movimento::Entrada);
        } catch (const std::runtime_error &e) {
            erro = QString::fromUtf8(e.what());
        }
        const qint64 levou = relogio.elapsed();
        // Output is resumed and both ends closed only after the time is taken, so the cleanup
        // cannot shorten the measured wait.
        if (escravo >= 0) {
            ::tcflow(escravo, TCOON);
            ::close(escravo);
        }
        if (mestre >= 0)
            ::close(mestre);
        QVERIFY(!fifo || !fifo->rescued());
        // The printer's own patience is three seconds without progress; ten times that is a
        // wait that never ends, which load cannot reach.
        QVERIFY2(levou < 30000, qPrintable(QString::number(levou)));
        // Both kinds of device must end with the same message, naming the printer.
        QCOMPARE(erro, QStringLiteral("Não foi possível imprimir em %1: a impressora não respondeu.").arg(dtmSistema->Impressora40.Nome));
    }

    // A FIFO read by a program that opens it a moment later gets the whole receipt.
    void fifoComLeitorRecebeORecibo()
    {
        entradaSimples();
        const QString caminho = m_dir->filePath("fila");
        testsupport::Fifo fifo(caminho);
        QVERIFY(fifo.made());
        dtmSistema->Impressora40.Nome = caminho;
        QByteArray recebido;
        // The reader opens the FIFO 300 ms late and reads 256-byte blocks with 5 ms pauses, so the
        // printing has to wait for a late reader and keep up with a slow one. read returns 0 once
        // the writer closes, which ends the loop.
        testsupport::TestThread leitor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY);
            char bloco[256];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, bloco, sizeof bloco)) > 0;) {
                recebido.append(bloco, n);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd >= 0)
                ::close(fd);
        });
        inventory::imprimirRecibo(Movimento::Entrada);
        // Joined before recebido is read, since the thread fills it through a reference.
        leitor.join();
        QVERIFY(!fifo.rescued());
        QCOMPARE(recebido.size(), 677);
        QVERIFY(recebido.startsWith("\x0F------"));
    }

    // A reader that goes away in the middle of the bytes ends the printing with an error; the
    // program goes on.
    void leitorQueDesisteEhErro()
    {
        const QString caminho = m_dir->filePath("fila");
        testsupport::Fifo fifo(caminho);
        QVERIFY(fifo.made());
        // Non-blocking, so opening for reading does not wait for a writer. The open reader lets
        // the printing's open of the FIFO succeed.
        const int leitor = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(leitor >= 0);
        testsupport::TestThread desiste([leitor] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            char bloco[100];
            (void)::read(leitor, bloco, sizeof bloco);
            ::close(leitor);
        });
        QString erro;
        try {
            // A 1 MiB buffer is more than the reader's single 100-byte read takes, so writing is
            // still going on when the reader closes.
            os::imprimirDireto(caminho, QByteArray(1 << 20, 'x'));
        } catch (const std::runtime_error &e) {
            erro = QString::fromUtf8(e.what());
        }
        desiste.join();
        QVERIFY(!fifo.rescued());
        // Only the prefix is fixed; the reason after it is not checked.
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível imprimir em %1: ").arg(caminho)), qPrintable(erro));
    }

    // A queue name that reads as an option is no queue: the printing commands never see it.
    void filaComHifenEhRecusada()
    {
        entradaSimples();
        QTemporaryDir bin;
        const QString args = bin.filePath("args");
        // Both scripts append their arguments to args, so the file's absence proves neither
        // command ran.
        script(bin.filePath("lpstat"), QStringLiteral("echo \"$@\" >> '%1'").arg(args));
        script(bin.filePath("lp"), QStringLiteral("echo \"$@\" >> '%1'; cat > /dev/null").arg(args));
        Path path(bin.path() + ":/usr/bin:/bin");
        // A name starting with a hyphen, which a command would read as an option.
        dtmSistema->Impressora40.Nome = "-dBALCAO";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, inventory::imprimirRecibo(Movimento::Entrada));
        QVERIFY(!QFile::exists(args));
    }

    // The report of each kind of document: pages laid out, saved as PDF and read back.
    void relatorioDoDocumento_data()
    {
        QTest::addColumn<int>("movimento");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QStringList>("textos");
        // Each row gives the kind, the expected layout name and texts that must appear in the PDF.
        QTest::newRow("entrada") << int(Movimento::Entrada) << "Entradas de Produtos"
                                 << QStringList{"ENTRADA DE PRODUTOS", "00012", "03/03/2026", "DEPOSITO",
                                                "PARAFUSO SEXTAVADO INOX 10MM", "TOTAL:", "3,00"};
        QTest::newRow("saida") << int(Movimento::Saida) << "Saídas de Produtos"
                               << QStringList{"SAIDA DE PRODUTOS", "SAIDA Nº", "00007", "DEPOSITO", "CAFÉ MOÍDO",
                                              "VALOR TOTAL:", "1.234,56"};
        QTest::newRow("transferencia") << int(Movimento::Transferencia) << "Transferências de Produtos"
                                       << QStringList{"TRANFERÊNCIA DE PRODUTOS", "TRANSFRÊNCIA Nº", "00031",
                                                      "DEPOSITO", "LOJA CENTRO", "PARAFUSO SEXTAVADO INOX 10MM",
                                                      "7,50"};
    }

    void relatorioDoDocumento()
    {
        QFETCH(int, movimento);
        QFETCH(QString, modelo);
        QFETCH(QStringList, textos);
        const auto m = Movimento(movimento);
        // Opens the stock place list before the report is printed.
        dtmDarvo->tblEstoques->open();
        if (m == Movimento::Entrada) {
            entradaSimples();
        } else if (m == Movimento::Saida) {
            exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, CD_SAIDA, DT_SAIDA, TP_SITUACAO, ID_ESTOQUE, NR_ITENS, VL_TOTAL) "
                 "VALUES (4, '00007', :D, 'A', 1, 1, 1234.56)",
                 {{"D", core::calendarDateTime(QDate(2026, 1, 2))}});
            // Eighty lines of the same product at 15,43 push the report past one page.
            for (int i = 1; i <= 80; ++i)  // more lines than a page holds
                linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", i, 4, 2, 1, 15.432, 15.43);
            abrir(dtmDarvo->tblSaidas, dtmDarvo->tblSaidasProdutos, "ID_SAIDA", 4);
        } else {
            exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, DT_TRANSFERENCIA, TP_SITUACAO, "
                 "ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA, NR_ITENS, VL_TOTAL) VALUES (9, '00031', :D, 'A', 1, 2, 5, 7.5)",
                 {{"D", core::calendarDateTime(QDate(2026, 3, 1))}});
            linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 1, 9, 1, 5, 1.5, 7.5);
            abrir(dtmDarvo->tblTransferencias, dtmDarvo->tblTransferenciasProdutos, "ID_TRANSFERENCIA", 9);
        }
        // The items dataset of the chosen kind, checked after printing.
        ds::Dataset *itens = m == Movimento::Entrada ? dtmDarvo->tblEntradasProdutos
                             : m == Movimento::Saida ? dtmDarvo->tblSaidasProdutos
                                                     : dtmDarvo->tblTransferenciasProdutos;
        inventory::imprimirRelatorio(m, nullptr);
        QCOMPARE(m_vistos.size(), 1);
        // The pointer is null, so the report was destroyed once the preview returned.
        QVERIFY(m_vistos.first().isNull());  // the report lives only while it is shown
        // The printing must leave the items dataset with its controls enabled.
        QVERIFY(!itens->controlsDisabled());
        // The layout name must equal the row's template name.
        QCOMPARE(m_documento.layout->documentName, modelo);
        QVERIFY(m_documento.complete);
        const QString texto = fixture::pdfText(m_pdf);
        for (const QString &t : textos)
            QVERIFY2(texto.contains(t), qPrintable(t + " not in:\n" + texto));
        if (m == Movimento::Saida) {
            QVERIFY(m_documento.pageCount() >= 2);
            // Every one of the 80 lines is printed, across all pages.
            QCOMPARE(texto.count("CAFÉ MOÍDO"), 80);
            // The total comes once, after the last line.
            QCOMPARE(fixture::pdfText(m_pdf, 1).count("VALOR TOTAL:"), 0);
        } else {
            QCOMPARE(m_documento.pageCount(), 1);
        }
    }

    // The template saved by a first preview holds a layout of ours that loads back.
    void modeloDoRelatorioVoltaDoJson()
    {
        // For each kind, the layout written to JSON and loaded back must write the same JSON
        // again.
        for (Movimento m : {Movimento::Entrada, Movimento::Saida, Movimento::Transferencia}) {
            const report::Layout l = inventory::RelatorioMovimento::layout(m);
            const auto lido = report::layoutFromJson(report::toJson(l));
            QVERIFY(lido.has_value());
            QCOMPARE(report::toJson(*lido), report::toJson(l));
        }
    }
};

PLIMO_TEST_MAIN(TestImpressao)
#include "tst_impressao.moc"
