// The forms the product form opens beside it: the size grid, the serial numbers of a lot, the
// photo gallery and the batch changes of class or group; and how a photograph is taken in.
#include "inventory/Fotos.h"
#include "inventory/ucadProdutosGaleria.h"
#include "inventory/ucadProdutosGrades.h"
#include "inventory/ucadProdutosSeries.h"
#include "inventory/ufrmAcoesEmLote.h"
#include "support/Larguras.h"
#include "support/Fifo.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"
#include "dataset/Field.h"
#include "ui/DbCurrencyEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbImage.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using testsupport::entrar;
using testsupport::escolher;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

// A form made as the product form makes it, shown non-modally; freed at the end of the test
// unless it freed itself on closing.
template <typename Form>
struct Aberto {
    QPointer<Form> form;
    Aberto() : form(TmstMaster::Criar<Form>()) { form->show(); }
    ~Aberto() { delete form.data(); }
    Form *operator->() const { return form.data(); }
};

QStringList coluna(const ui::DbGrid *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

void foto(const QString &caminho, const char *formato, Qt::GlobalColor cor = Qt::red)
{
    QImage imagem(12, 8, QImage::Format_RGB32);
    imagem.fill(cor);
    QVERIFY(imagem.save(caminho, formato));
}

// A black picture of one bit a pixel, as a PNG written without ever holding its pixels: its rows
// are a filter byte and zeros, which the compressed stream gives as one zero and then copies of
// 258 bytes from one byte back (fixed codes). Huge sizes make small files.
class PngMonocromatico {
public:
    static bool gravar(const QString &caminho, quint32 largura, quint32 altura)
    {
        const quint64 bytes = quint64(altura) * (1 + (largura + 7) / 8);
        PngMonocromatico fluxo;
        fluxo.bits(1, 1);  // the last block, of fixed codes
        fluxo.bits(1, 2);
        fluxo.codigo(0x30, 8);  // a zero
        for (quint64 resto = bytes - 1; resto > 0;) {
            if (resto >= 258) {
                fluxo.codigo(0xC5, 8);  // 258 bytes ...
                fluxo.codigo(0, 5);     // ... from one byte back
                resto -= 258;
            } else {
                fluxo.codigo(0x30, 8);
                --resto;
            }
        }
        fluxo.codigo(0, 7);  // end of the block
        if (fluxo.m_quantos > 0)
            fluxo.m_saida.append(char(fluxo.m_acumulado));
        QByteArray idat("\x78\x01", 2);
        idat += fluxo.m_saida;
        numero(idat, quint32(bytes % 65521) << 16 | 1);  // the checksum of so many zeros

        QByteArray ihdr;
        numero(ihdr, largura);
        numero(ihdr, altura);
        ihdr.append("\x01\x00\x00\x00\x00", 5);  // one bit of grey, no interlacing
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly))
            return false;
        arquivo.write("\x89PNG\r\n\x1a\n", 8);
        return pedaco(arquivo, "IHDR", ihdr) && pedaco(arquivo, "IDAT", idat) && pedaco(arquivo, "IEND", {});
    }

private:
    void bits(quint32 valor, int quantos)
    {
        for (int i = 0; i < quantos; ++i) {
            m_acumulado |= ((valor >> i) & 1) << m_quantos;
            if (++m_quantos == 8) {
                m_saida.append(char(m_acumulado));
                m_acumulado = 0;
                m_quantos = 0;
            }
        }
    }
    // A code goes in from its highest bit.
    void codigo(quint32 valor, int quantos)
    {
        for (int i = quantos - 1; i >= 0; --i)
            bits(valor >> i, 1);
    }
    static void numero(QByteArray &em, quint32 valor)
    {
        for (int deslocamento = 24; deslocamento >= 0; deslocamento -= 8)
            em.append(char(valor >> deslocamento));
    }
    static bool pedaco(QFile &arquivo, const char *tipo, const QByteArray &dados)
    {
        QByteArray tudo(tipo, 4);
        tudo += dados;
        quint32 crc = 0xFFFFFFFF;
        for (const char c : std::as_const(tudo)) {
            crc ^= quint8(c);
            for (int i = 0; i < 8; ++i)
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        QByteArray pedaco;
        numero(pedaco, quint32(dados.size()));
        pedaco += tudo;
        numero(pedaco, ~crc);
        return arquivo.write(pedaco) == pedaco.size();
    }

    QByteArray m_saida;
    quint32 m_acumulado = 0;
    int m_quantos = 0;
};

QStringList arquivos(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProdutosLaterais : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
    }

    void cleanup()
    {
        dtmDarvo->tblProdutos->setFiltered(false);
        dtmDarvo->tblProdutos->onFilterRecord = nullptr;
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box and drop-down of the side forms shows its longest value whole, on a 1280-pixel
    // screen.
    void larguras()
    {
        testsupport::caixasMostramValores(Aberto<TcadProdutosGrades>().form);
        testsupport::caixasMostramValores(Aberto<TcadProdutosSeries>().form);
        testsupport::caixasMostramValores(Aberto<TcadProdutosGaleria>().form);
        testsupport::caixasMostramValores(Aberto<TfrmAcoesEmLote>().form);
    }

    // ------------------------------------------------------------------ size grid

    // One product per size of the grid, in its slot's number; the values as typed, none
    // derived from another.
    void gradeGeraUmProdutoPorTamanho()
    {
        numeracaoManual();
        gradeCamisas();
        Aberto<TcadProdutosGrades> form;
        preencherGrade(*form.form, QStringLiteral("CAM"), QStringLiteral("CAMISA"));
        form->btnConfirmar->click();

        QVERIFY(m_dialogs->calls().isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(produtos(), 3);
        const auto linhas = [&](const QString &coluna) {
            QStringList out;
            for (const char *codigo : {"CAM01", "CAM02", "CAM05"})
                out << m_inventory->scalar(QStringLiteral("SELECT %1 FROM DWQ_PRODUTOS WHERE CD_PRODUTO = :c").arg(coluna),
                                           {{"c", QString::fromLatin1(codigo)}})
                           .toString().trimmed();
            return out;
        };
        QCOMPARE(linhas(QStringLiteral("CD_PRODUTO")), (QStringList{"CAM01", "CAM02", "CAM05"}));
        QCOMPARE(linhas(QStringLiteral("TX_DESCRICAO")), (QStringList{"CAMISA P", "CAMISA M", "CAMISA GG"}));
        QCOMPARE(linhas(QStringLiteral("TX_TAMANHO")), (QStringList{"P", "M", "GG"}));
        QCOMPARE(linhas(QStringLiteral("CD_GRADE")), (QStringList{"P", "M", "GG"}));
        QCOMPARE(linhas(QStringLiteral("ID_TAMANHO")), (QStringList{"7", "7", "7"}));
        QCOMPARE(linhas(QStringLiteral("CAST(VL_CUSTO * 10000 AS INTEGER)")), (QStringList{"105000", "105000", "105000"}));
        QCOMPARE(linhas(QStringLiteral("CAST(PR_MARGEM_A * 100 AS INTEGER)")), (QStringList{"3500", "3500", "3500"}));
        QCOMPARE(linhas(QStringLiteral("CAST(VL_VENDA_A * 10000 AS INTEGER)")), (QStringList{"999900", "999900", "999900"}));
        QCOMPARE(linhas(QStringLiteral("TP_SITUACAO")), (QStringList{"A", "A", "A"}));
    }

    // Each missing value is refused with its warning; the form stays open with what was typed.
    void gradeRecusa_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<bool>("tamanho");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem código") << "" << "CAMISA" << true << "Insira o CÓDIGO do produto" << "edtCodigo";
        QTest::newRow("sem descrição") << "CAM" << "" << true << "Insira a DESCRIÇÃO do produto" << "edtDescricao";
        QTest::newRow("sem tamanho") << "CAM" << "CAMISA" << false << "Selecione um TAMANHO" << "edtTamanho";
    }

    void gradeRecusa()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, descricao);
        QFETCH(bool, tamanho);
        QFETCH(QString, aviso);
        QFETCH(QString, foco);
        numeracaoManual();
        gradeCamisas();
        Aberto<TcadProdutosGrades> form;
        form->activateWindow();
        preencherGrade(*form.form, codigo, descricao, tamanho);
        form->btnConfirmar->click();

        QCOMPARE(m_dialogs->texts(), QStringList{aviso});
        QCOMPARE(m_dialogs->calls().first().kind, Dlg::Warning);
        QVERIFY(form->isVisible());
        QCOMPARE(form->edtCodigo->text(), codigo);
        QCOMPARE(form->edtDescricao->text(), descricao);
        QCOMPARE(form->edtCusto->value(), core::Money::fromDouble(10.5));
        if (QWidget *focado = form->focusWidget())
            QCOMPARE(focado->objectName(), foco);
        QCOMPARE(produtos(), 0);
    }

    // Closed any other way than "Confirmar", nothing is generated and nothing is asked.
    void gradeFechadaSemConfirmar_data()
    {
        QTest::addColumn<int>("como");
        QTest::newRow("Cancelar") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("fechar a janela") << 2;
    }

    void gradeFechadaSemConfirmar()
    {
        QFETCH(int, como);
        numeracaoManual();
        gradeCamisas();
        Aberto<TcadProdutosGrades> form;
        preencherGrade(*form.form, QStringLiteral("CAM"), QStringLiteral("CAMISA"));
        if (como == 0)
            form->btnCancelar->click();
        else if (como == 1)
            QTest::keyClick(form->edtCodigo, Qt::Key_Escape);
        else
            form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(produtos(), 0);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A size the database refuses leaves none of the grid behind, in the database or in the
    // list, and the form open to put it right.
    void gradeTudoOuNada()
    {
        numeracaoManual();
        gradeCamisas();
        m_inventory->exec(QStringLiteral("ALTER TABLE DWQ_PRODUTOS ADD CONSTRAINT UQ_TESTE_CODIGO UNIQUE (CD_PRODUTO)"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                         "VALUES (900, 'CAM05', 'OUTRA CAMISA', 'A')"));
        dtmDarvo->tblProdutos->refresh();
        Aberto<TcadProdutosGrades> form;
        preencherGrade(*form.form, QStringLiteral("CAM"), QStringLiteral("CAMISA"));
        form->btnConfirmar->click();

        QCOMPARE(m_dialogs->texts(),
                 (QStringList{"Não é possível confirmar um registro duplicado. Clique OK para continuar",
                              "Nenhum produto da grade foi gerado."}));
        QVERIFY(form->isVisible());
        QCOMPARE(produtos(), 1);
        QCOMPARE(dtmDarvo->tblProdutos->recordCount(), 1);
        QCOMPARE(dtmDarvo->tblProdutos->state(), ds::DataSetState::Browse);
    }

    // ------------------------------------------------------------------ serial numbers

    // The grid lists the serials of the current lot; a serial added there belongs to that lot
    // and that product.
    void seriesDoLoteAtual()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                         "VALUES (5, 'TV', 'TELEVISOR', 'A')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (11, 5, 'L1')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (12, 5, 'L2')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_SERIES (ID_SERIE, ID_PRODUTO, ID_LOTE, CD_SERIE) "
                                         "VALUES (901, 5, 11, 'S-DO-L1')"));
        for (ds::Dataset *d : {static_cast<ds::Dataset *>(dtmDarvo->tblProdutos), static_cast<ds::Dataset *>(dtmDarvo->tblProdutosLotes),
                               static_cast<ds::Dataset *>(dtmDarvo->tblProdutosSeries)})
            d->open();
        QVERIFY(dtmDarvo->tblProdutosLotes->locate(QStringLiteral("CD_LOTE"), QStringLiteral("L2")));

        Aberto<TcadProdutosSeries> form;
        QCOMPARE(form->grdSeries->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Número de Série"));
        QCOMPARE(form->grdSeries->model()->rowCount(), 0);
        QVERIFY(form->navSeries->button(Nav::Post));
        QVERIFY(form->navSeries->button(Nav::Cancel));
        QVERIFY(!form->navSeries->button(Nav::Insert));

        dtmDarvo->tblProdutosSeries->append();
        (*dtmDarvo->tblProdutosSeries)[QStringLiteral("CD_SERIE")].setValue(QStringLiteral("SN-2024-001"));
        QVERIFY(form->navSeries->click(Nav::Post));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_LOTE FROM DWQ_PRODUTOS_SERIES WHERE CD_SERIE = 'SN-2024-001'")).toInt(), 12);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_PRODUTO FROM DWQ_PRODUTOS_SERIES WHERE CD_SERIE = 'SN-2024-001'")).toInt(), 5);
        QCOMPARE(coluna(form->grdSeries, 0), QStringList{"SN-2024-001"});

        QVERIFY(dtmDarvo->tblProdutosLotes->locate(QStringLiteral("CD_LOTE"), QStringLiteral("L1")));
        QCOMPARE(coluna(form->grdSeries, 0), QStringList{"S-DO-L1"});
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // ------------------------------------------------------------------ photographs

    // How a chosen picture ends up in the products folder and in the photo row.
    void inserirFoto_data()
    {
        QTest::addColumn<QString>("escolhido");    // "fora/x" outside the folder, "dentro/x" in it
        QTest::addColumn<QStringList>("antes");    // files of the folder beforehand ("nome=cor")
        QTest::addColumn<QString>("gravado");      // TX_IMAGEM afterwards
        QTest::addColumn<QStringList>("depois");   // files of the folder afterwards
        QTest::newRow("jpeg de fora: copiado") << "fora/camisa.jpg" << QStringList{}
                                               << "camisa.jpg" << QStringList{"camisa.jpg"};
        QTest::newRow("png já na pasta: não copiado") << "dentro/calca.png" << QStringList{"calca.png=red"}
                                                      << "calca.png" << QStringList{"calca.png"};
        QTest::newRow("nome de outra foto noutra caixa: numerado")
            << "fora/camisa.jpg" << QStringList{"CAMISA.JPG=blue"} << "camisa (2).jpg"
            << QStringList{"CAMISA.JPG", "camisa (2).jpg"};
        QTest::newRow("a mesma foto noutra caixa: a da pasta")
            << "fora/camisa.jpg" << QStringList{"CAMISA.JPG=red"} << "CAMISA.JPG" << QStringList{"CAMISA.JPG"};
        QTest::newRow("nome longo demais: encurtado")
            << QStringLiteral("fora/%1.jpg").arg(QString(70, u'a')) << QStringList{}
            << QStringLiteral("%1.jpg").arg(QString(56, u'a')) << QStringList{QStringLiteral("%1.jpg").arg(QString(56, u'a'))};
    }

    void inserirFoto()
    {
        QFETCH(QString, escolhido);
        QFETCH(QStringList, antes);
        QFETCH(QString, gravado);
        QFETCH(QStringList, depois);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));
        const QString fora = raiz.filePath(QStringLiteral("fora/"));
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(QDir().mkpath(fora));
        for (const QString &f : antes) {
            const QStringList partes = f.split(u'=');
            foto(pasta + partes[0], partes[0].endsWith(QLatin1String("png"), Qt::CaseInsensitive) ? "PNG" : "JPG",
                 partes[1] == QLatin1String("red") ? Qt::red : Qt::blue);
        }
        const QString caminho = escolhido.startsWith(QLatin1String("fora/")) ? fora + escolhido.mid(5) : pasta + escolhido.mid(7);
        if (!QFileInfo::exists(caminho))
            foto(caminho, caminho.endsWith(QLatin1String("png")) ? "PNG" : "JPG", Qt::red);
        const QByteArray original = conteudo(caminho);
        produtoComFotos(0);

        m_dialogs->answerFile(caminho);
        QVERIFY(inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta));

        const auto &pergunta = m_dialogs->calls().first();
        QCOMPARE(pergunta.type, ScriptedDialogs::Call::OpenFile);
        QCOMPARE(pergunta.text, QStringLiteral("Selecione a Foto"));
        QCOMPARE(pergunta.folder, pasta);
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(arquivos(pasta), depois);
        QCOMPARE(conteudo(pasta + gravado), original);
        for (const QString &f : antes)  // no picture of the folder was overwritten
            QCOMPARE(conteudo(pasta + f.section(u'=', 0, 0)).isEmpty(), false);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 5")).toInt(), 1);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 5")).toString(), gravado);
        QCOMPARE(dtmDarvo->tblProdutosFotos->state(), ds::DataSetState::Browse);
    }

    // A product's current photo row gets the new picture; no row is added.
    void inserirFotoTrocaADaLinhaAtual()
    {
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));  // not made yet
        foto(raiz.filePath(QStringLiteral("nova.png")), "PNG");
        produtoComFotos(2);
        QVERIFY(dtmDarvo->tblProdutosFotos->locate(QStringLiteral("ID_FOTO"), 32));

        m_dialogs->answerFile(raiz.filePath(QStringLiteral("nova.png")));
        QVERIFY(inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta));
        QCOMPARE(arquivos(pasta), QStringList{"nova.png"});
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_FOTOS")).toInt(), 2);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_FOTO = 32")).toString(),
                 QStringLiteral("nova.png"));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_FOTO = 31")).toString(),
                 QStringLiteral("velha1.jpg"));
    }

    // Nothing is recorded or copied when the user gives up, the file is no JPEG or PNG
    // picture, or its name holds characters the database has no place for; the latter two say
    // so.
    void inserirFotoRecusada_data()
    {
        QTest::addColumn<QString>("arquivo");  // empty: the dialog is cancelled
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("cancelado") << "" << QByteArray() << "";
        QTest::newRow("texto com nome de jpeg") << "falsa.jpg" << QByteArray("isto não é uma foto")
                                                << "O arquivo \"falsa.jpg\" não é uma imagem JPEG ou PNG.";
        QTest::newRow("bitmap") << "foto.bmp" << QByteArray() << "O arquivo \"foto.bmp\" não é uma imagem JPEG ou PNG.";
        const QString renomeie = QStringLiteral(" Dê ao arquivo um nome sem eles e escolha-o de novo.");
        QTest::newRow("nome chinês") << QStringLiteral("camisa 中.jpg") << QByteArray()
                                     << QStringLiteral("\"camisa 中.jpg\" tem caracteres que o banco de dados não aceita: 中.") + renomeie;
        QTest::newRow("nome com emoji") << QStringLiteral("camisa 📦.png") << QByteArray()
                                        << QStringLiteral("\"camisa 📦.png\" tem caracteres que o banco de dados não aceita: 📦.") + renomeie;
        QTest::newRow("nome com U+0081") << QStringLiteral("camisa\u0081.jpg") << QByteArray()
                                         << QStringLiteral("\"camisa\u0081.jpg\" tem caracteres que o banco de dados não aceita: \u0081.")
                                                + renomeie;
    }

    void inserirFotoRecusada()
    {
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mensagem);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));
        QVERIFY(QDir().mkpath(pasta));
        produtoComFotos(0);
        if (arquivo.isEmpty()) {
            m_dialogs->cancelFile();
        } else {
            const QString caminho = raiz.filePath(arquivo);
            if (bytes.isEmpty()) {
                foto(caminho, arquivo.endsWith(QLatin1String(".jpg")) ? "JPG" : arquivo.endsWith(QLatin1String(".png")) ? "PNG" : "BMP");
                QVERIFY(QFileInfo(caminho).size() > 0);
            } else {
                QFile f(caminho);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            m_dialogs->answerFile(caminho);
        }
        QVERIFY(!inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta));
        QStringList esperado{"Selecione a Foto"};
        if (!mensagem.isEmpty())
            esperado << mensagem;
        QCOMPARE(m_dialogs->texts(), esperado);
        if (!mensagem.isEmpty())
            QCOMPARE(m_dialogs->calls().last().kind, Dlg::Error);
        QVERIFY(arquivos(pasta).isEmpty());
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_FOTOS")).toInt(), 0);
        QCOMPARE(dtmDarvo->tblProdutosFotos->state(), ds::DataSetState::Browse);
    }

    // A camera's photo of some fifty megapixels is taken, though the image library would not
    // hold it whole (past its allocation limit), and a view shows it.
    void fotoGrande_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("jpeg 8000x6000") << "grande.jpg" << QSize(8000, 6000);
        QTest::newRow("png 7000x7000") << "grande.png" << QSize(7000, 7000);
    }

    void fotoGrande()
    {
        QFETCH(QString, nome);
        QFETCH(QSize, tamanho);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));
        const QString caminho = raiz.filePath(nome);
        {
            QImage imagem(tamanho, QImage::Format_RGB32);
            imagem.fill(Qt::darkGreen);
            QVERIFY(imagem.save(caminho, nome.endsWith(QLatin1String("png")) ? "PNG" : "JPG"));
        }
        produtoComFotos(0);
        m_dialogs->answerFile(caminho);
        QVERIFY(inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta));
        QCOMPARE(m_dialogs->texts(), QStringList{"Selecione a Foto"});
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 5")).toString(), nome);
        QCOMPARE(conteudo(pasta + nome), conteudo(caminho));

        ui::DbImage vista;
        vista.setFolder(pasta);
        vista.setFileName(nome);
        QCOMPARE(vista.imagePath(), pasta + nome);
    }

    // A picture of one bit a pixel is small on disk whatever its size. One a view can show is
    // taken and shown, read once, scaled down; one too large to show is refused from its header,
    // saying so, without the screen held still while it is decoded.
    void fotoMonocromatica_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QString>("mensagem");  // empty: taken
        QTest::newRow("5000x5000") << "preta.png" << QSize(5000, 5000) << "";
        QTest::newRow("8193x8192: passa do limite")
            << "preta.png" << QSize(8193, 8192)
            << "A imagem do arquivo \"preta.png\" é grande demais para ser mostrada (8193 x 8192 pixels). "
               "Reduza a imagem e escolha-a de novo.";
        QTest::newRow("30000x30000")
            << "enorme.png" << QSize(30000, 30000)
            << "A imagem do arquivo \"enorme.png\" é grande demais para ser mostrada (30000 x 30000 pixels). "
               "Reduza a imagem e escolha-a de novo.";
    }

    void fotoMonocromatica()
    {
        QFETCH(QString, nome);
        QFETCH(QSize, tamanho);
        QFETCH(QString, mensagem);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));
        QVERIFY(QDir().mkpath(pasta));
        const QString caminho = raiz.filePath(nome);
        QVERIFY(PngMonocromatico::gravar(caminho, tamanho.width(), tamanho.height()));
        QVERIFY(QFileInfo(caminho).size() < 2 << 20);
        produtoComFotos(1);
        QElapsedTimer relogio;
        relogio.start();

        m_dialogs->answerFile(caminho);
        QCOMPARE(inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta), mensagem.isEmpty());
        QStringList esperado{"Selecione a Foto"};
        if (!mensagem.isEmpty())
            esperado << mensagem;
        QCOMPARE(m_dialogs->texts(), esperado);
        if (!mensagem.isEmpty())
            QCOMPARE(m_dialogs->calls().last().kind, Dlg::Error);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 5")).toString(),
                 mensagem.isEmpty() ? nome : QStringLiteral("velha1.jpg"));
        QCOMPARE(arquivos(pasta), mensagem.isEmpty() ? QStringList{nome} : QStringList{});

        // A view over the file in the products folder, put there by hand or before.
        if (!mensagem.isEmpty())
            QVERIFY(QFile::copy(caminho, pasta + nome));
        ui::DbImage vista;
        vista.setFolder(pasta);
        vista.setFileName(nome);
        if (mensagem.isEmpty()) {
            QCOMPARE(vista.imagePath(), pasta + nome);
            QCOMPARE(vista.pixmap().size(), QSize(2048, 2048));
            QCOMPARE(vista.pixmap().toImage().pixelColor(1024, 1024), QColor(Qt::black));
        } else {
            QVERIFY(vista.imagePath().isEmpty());
            QVERIFY(vista.pixmap().isNull());
        }
        // Only a gross fault shows in time (the 900-megapixel picture decoded whole): the
        // refusal from the header is shown by the message, the scaled read by the size.
        QVERIFY2(relogio.elapsed() < 30000, qPrintable(QString::number(relogio.elapsed())));
    }

    // A view reads its picture once while the file stays as it was, however often its row is
    // shown again; a file written anew is read again.
    void vistaLeUmaVez()
    {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("foto.png"));
        foto(caminho, "PNG", Qt::red);
        ui::DbImage vista;
        vista.setFolder(pasta.path());
        vista.setFileName(QStringLiteral("foto.png"));
        const qint64 lida = vista.pixmap().cacheKey();
        QVERIFY(!vista.pixmap().isNull());
        vista.setFileName(QStringLiteral("foto.png"));
        vista.setFolder(pasta.path());
        QCOMPARE(vista.pixmap().cacheKey(), lida);

        QImage outra(30, 20, QImage::Format_RGB32);
        outra.fill(Qt::blue);
        QVERIFY(outra.save(caminho, "PNG"));
        vista.setFileName(QStringLiteral("foto.png"));
        QCOMPARE(vista.pixmap().size(), QSize(30, 20));
        QCOMPARE(vista.pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    }

    // A FIFO where a photo is expected, chosen or named by a photo row, is refused at once:
    // reading it would wait for a writer for ever.
    void fotoQueEhFifo()
    {
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(QStringLiteral("produtos/"));
        QVERIFY(QDir().mkpath(pasta));
        testsupport::Fifo escolhida(raiz.filePath(QStringLiteral("foto.jpg")));
        testsupport::Fifo naPasta(pasta + QStringLiteral("velha1.jpg"));
        QVERIFY(escolhida.made() && naPasta.made());
        QElapsedTimer relogio;
        relogio.start();

        produtoComFotos(1);
        m_dialogs->answerFile(raiz.filePath(QStringLiteral("foto.jpg")));
        QVERIFY(!inventory::inserirFoto(nullptr, *dtmDarvo->tblProdutosFotos, pasta));
        QCOMPARE(m_dialogs->texts(), (QStringList{"Selecione a Foto", "O arquivo \"foto.jpg\" não é uma imagem JPEG ou PNG."}));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 5")).toString(),
                 QStringLiteral("velha1.jpg"));

        ui::DbImage vista;
        vista.setFolder(pasta);
        vista.setFileName(QStringLiteral("velha1.jpg"));
        QVERIFY(vista.imagePath().isEmpty());
        // A read that waited on either FIFO was let go by its watchdog: that, not the time
        // taken, tells.
        QVERIFY(!escolhida.rescued() && !naPasta.rescued());
        QVERIFY2(relogio.elapsed() < 30000, qPrintable(QString::number(relogio.elapsed())));
    }

    // The gallery lists the product's photos and shows the current one's picture from the
    // products folder; "Inserir Imagem" there takes a picture in as the product form does.
    void galeria()
    {
        const QString pasta = dtmSistema->PastaProdutos;
        QVERIFY(QDir().mkpath(pasta));
        foto(pasta + QStringLiteral("velha1.jpg"), "JPG");
        produtoComFotos(2);
        QTemporaryDir fora;
        foto(fora.filePath(QStringLiteral("Nova.PNG")), "PNG", Qt::green);

        Aberto<TcadProdutosGaleria> form;
        QCOMPARE(form->imgFoto->folder(), pasta);
        QCOMPARE(form->imgFoto->toolTip(), QStringLiteral("Foto do Produto"));
        QCOMPARE(coluna(form->grdFotos, 0), (QStringList{"FRENTE", "COSTAS"}));
        QVERIFY(dtmDarvo->tblProdutosFotos->locate(QStringLiteral("ID_FOTO"), 31));
        QCOMPARE(form->edtDescricao->text(), QStringLiteral("FRENTE"));
        QCOMPARE(QFileInfo(form->imgFoto->imagePath()).fileName(), QStringLiteral("velha1.jpg"));
        QVERIFY(form->navFotos->button(Nav::Insert) && form->navFotos->button(Nav::Delete));

        m_dialogs->answerFile(fora.filePath(QStringLiteral("Nova.PNG")));
        form->RxSpeedButton1->click();
        QCOMPARE(m_dialogs->texts(), QStringList{"Selecione a Foto"});
        QCOMPARE(QFileInfo(form->imgFoto->imagePath()).fileName(), QStringLiteral("Nova.PNG"));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_IMAGEM FROM DWQ_PRODUTOS_FOTOS WHERE ID_FOTO = 31")).toString(),
                 QStringLiteral("Nova.PNG"));
        form->btnPrincipal->click();  // does nothing
        QCOMPARE(m_dialogs->calls().size(), 1);
    }

    // ------------------------------------------------------------------ batch changes

    // The list holds the products whose code or description holds the text as typed: a quote,
    // a percent sign or an underscore is looked for like any other character.
    void loteFiltro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("codigo");
        QTest::addColumn<QStringList>("listados");  // codes, in the list's order
        QTest::newRow("descrição") << "PARAF" << false << QStringList{"P1", "P4"};
        QTest::newRow("no meio") << "SEXTA" << false << QStringList{"P4"};
        QTest::newRow("aspas") << "D'AG" << false << QStringList{"P2"};
        QTest::newRow("só aspas") << "'" << false << QStringList{"P2"};
        QTest::newRow("por cento") << "5%" << false << QStringList{"P1"};
        QTest::newRow("só por cento") << "%" << false << QStringList{"P1"};
        QTest::newRow("sublinhado") << "_" << false << QStringList{};
        QTest::newRow("letras de outra caixa") << "paraf" << false << QStringList{};
        QTest::newRow("código") << "P3" << true << QStringList{"P3"};
        QTest::newRow("código não olha a descrição") << "PARAF" << true << QStringList{};
        QTest::newRow("vazio: todos") << "" << false << QStringList{"P3", "P1", "P4", "P2"};
    }

    void loteFiltro()
    {
        QFETCH(QString, texto);
        QFETCH(bool, codigo);
        QFETCH(QStringList, listados);
        produtosDoLote();
        Aberto<TfrmAcoesEmLote> form;
        QVERIFY(form->rdoDescricao->isChecked());
        form->edtFiltro->setText(QStringLiteral("x"));
        if (codigo)
            form->rdoCodigo->click();
        form->edtFiltro->setText(texto);
        QCOMPARE(coluna(form->grdProdutos, 0), listados);
        QCOMPARE(dtmDarvo->tblProdutos->filtered(), !texto.isEmpty());
        QVERIFY(m_dialogs->calls().isEmpty());

        // Choosing the other field filters again with the same text.
        (codigo ? form->rdoDescricao : form->rdoCodigo)->click();
        if (texto == QLatin1String("P3"))
            QCOMPARE(coluna(form->grdProdutos, 0), QStringList{});
    }

    // "Executar" changes the class (or the group) of exactly the products listed, leaves the
    // other column alone, and says it ended; an empty choice empties the column. Closing the
    // form lifts the filter.
    void loteExecutar_data()
    {
        QTest::addColumn<bool>("classe");
        QTest::addColumn<QString>("escolha");  // empty: nothing chosen
        QTest::newRow("classe") << true << "FIXADORES";
        QTest::newRow("grupo") << false << "METAIS";
        QTest::newRow("classe vazia") << true << "";
        QTest::newRow("grupo vazio") << false << "";
    }

    void loteExecutar()
    {
        QFETCH(bool, classe);
        QFETCH(QString, escolha);
        produtosDoLote();
        Aberto<TfrmAcoesEmLote> form;
        form->edtFiltro->setText(QStringLiteral("PARAF"));
        if (!escolha.isEmpty())
            escolher(classe ? form->edtClasse : form->edtGrupo, escolha);
        (classe ? form->btnClasse : form->btnGrupo)->click();

        QCOMPARE(m_dialogs->texts(), QStringList{"Fim da execução"});
        QCOMPARE(m_dialogs->calls().first().kind, Dlg::Information);
        const QString mudou = classe ? QStringLiteral("ID_CLASSE") : QStringLiteral("ID_GRUPO");
        const QString ficou = classe ? QStringLiteral("ID_GRUPO") : QStringLiteral("ID_CLASSE");
        const QString novo = escolha.isEmpty() ? QString() : classe ? QStringLiteral("70") : QStringLiteral("80");
        QCOMPARE(valores(mudou), (QStringList{"P1=" + novo, "P2=1", "P3=1", "P4=" + novo}));
        QCOMPARE(valores(ficou), (QStringList{"P1=1", "P2=1", "P3=1", "P4=1"}));

        form->close();
        QVERIFY(!dtmDarvo->tblProdutos->filtered());
        QCOMPARE(dtmDarvo->tblProdutos->recordCount(), 4);
    }

    // A product the database refuses stops the run: no product keeps the change, in the
    // database or in the list, and the user is told.
    void loteTudoOuNada()
    {
        produtosDoLote();
        // P4 takes P1's code, and a code may hold a class once: P1 changes, P4 is refused.
        for (int id = 2; id <= 4; ++id)
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (%1, 'C%1')").arg(id));
        m_inventory->exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET ID_CLASSE = ID_PRODUTO"));
        m_inventory->exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'P1' WHERE ID_PRODUTO = 4"));
        m_inventory->exec(QStringLiteral("ALTER TABLE DWQ_PRODUTOS ADD CONSTRAINT UQ_TESTE_CLASSE UNIQUE (CD_PRODUTO, ID_CLASSE)"));
        dtmDarvo->tblProdutos->refresh();
        dtmDarvo->tblClasses->refresh();
        Aberto<TfrmAcoesEmLote> form;
        form->edtFiltro->setText(QStringLiteral("PARAF"));
        escolher(form->edtClasse, QStringLiteral("FIXADORES"));
        form->btnClasse->click();

        QCOMPARE(m_dialogs->texts(),
                 (QStringList{"Não é possível confirmar um registro duplicado. Clique OK para continuar",
                              "A execução foi interrompida: nenhum produto foi alterado."}));
        QCOMPARE(valores(QStringLiteral("ID_CLASSE")), (QStringList{"P1=1", "P2=2", "P3=3", "P4=4"}));
        ds::Dataset &lista = *dtmDarvo->tblProdutos;
        QCOMPARE(lista.state(), ds::DataSetState::Browse);
        QCOMPARE(lista.recordCount(), 2);
        for (lista.first(); !lista.eof(); lista.next())
            QCOMPARE(lista[QStringLiteral("ID_CLASSE")].asInteger(), lista[QStringLiteral("ID_PRODUTO")].asInteger());
        QVERIFY(form->isVisible());
        QVERIFY(form->btnClasse->isEnabled());
    }

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    int produtos() const { return m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(); }

    // Typed codes are kept: the product numbering is manual.
    void numeracaoManual()
    {
        m_inventory->exec(QStringLiteral("UPDATE OR INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                         "VALUES ('DWQ_PRODUTOS', '00000', 'N') MATCHING (TX_TABELA)"));
    }

    // A grid with sizes in slots 1, 2 and 5 only.
    void gradeCamisas()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_TAMANHOS (ID_TAMANHO, TX_DESCRICAO, CD_TAMANHO_01, CD_TAMANHO_02, "
                                         "CD_TAMANHO_05) VALUES (7, 'CAMISAS', 'P', 'M', 'GG')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_TAMANHOS (ID_TAMANHO, TX_DESCRICAO, CD_TAMANHO_03) "
                                         "VALUES (8, 'CALÇAS', '42')"));
        dtmDarvo->tblProdutos->open();
    }

    void preencherGrade(TcadProdutosGrades &form, const QString &codigo, const QString &descricao, bool tamanho = true)
    {
        form.edtCodigo->setText(codigo);
        form.edtDescricao->setText(descricao);
        if (tamanho)
            escolher(form.edtTamanho, QStringLiteral("CAMISAS"));
        QTest::keyClicks(form.edtCusto, QStringLiteral("10,50"));
        QTest::keyClicks(form.edtMargem, QStringLiteral("35"));
        QTest::keyClicks(form.edtVenda, QStringLiteral("99,99"));
    }

    // Product 5 with n photo rows (IDs 31 ...), the product's photos open as the product form
    // has them.
    void produtoComFotos(int n)
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                         "VALUES (5, 'CAM', 'CAMISA', 'A')"));
        const char *const descricoes[] = {"FRENTE", "COSTAS"};
        for (int i = 0; i < n; ++i)
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_FOTOS (ID_FOTO, ID_PRODUTO, TX_IMAGEM, TX_DESCRICAO) "
                                             "VALUES (:id, 5, :imagem, :descricao)"),
                              {{"id", 31 + i}, {"imagem", QStringLiteral("velha%1.jpg").arg(i + 1)},
                               {"descricao", QString::fromLatin1(descricoes[i])}});
        dtmDarvo->tblProdutos->open();
        dtmDarvo->tblProdutosFotos->open();
    }

    // Four products in class 1 and group 1; class 70 "FIXADORES" and group 80 "METAIS" to
    // choose.
    void produtosDoLote()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'GERAL')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (70, 'FIXADORES')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_GRUPOS (ID_GRUPO, TX_DESCRICAO) VALUES (1, 'DIVERSOS')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_GRUPOS (ID_GRUPO, TX_DESCRICAO) VALUES (80, 'METAIS')"));
        const struct { int id; const char *codigo; const char *descricao; } lista[] = {
            {1, "P1", "PARAFUSO 5% MAIOR"}, {2, "P2", "TORNEIRA D'AGUA"}, {3, "P3", "ARRUELA"}, {4, "P4", "PARAFUSO SEXTAVADO"}};
        for (const auto &p : lista)
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                             "ID_CLASSE, ID_GRUPO) VALUES (:id, :codigo, :descricao, 'A', 1, 1)"),
                              {{"id", p.id}, {"codigo", QString::fromLatin1(p.codigo)}, {"descricao", QString::fromLatin1(p.descricao)}});
        for (ds::Dataset *d : {static_cast<ds::Dataset *>(dtmDarvo->tblProdutos), static_cast<ds::Dataset *>(dtmDarvo->tblClasses),
                               static_cast<ds::Dataset *>(dtmDarvo->tblGrupos)})
            d->open();
    }

    // "code=value" of a column for each product, by code.
    QStringList valores(const QString &coluna) const
    {
        QStringList out;
        for (int id = 1; id <= 4; ++id)
            out << QStringLiteral("P%1=%2").arg(id).arg(
                m_inventory->scalar(QStringLiteral("SELECT %1 FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %2").arg(coluna).arg(id)).toString());
        return out;
    }
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestProdutosLaterais>(argc, argv);
}

#include "tst_produtos_laterais.moc"
