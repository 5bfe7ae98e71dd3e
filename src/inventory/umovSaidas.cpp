#include "inventory/umovSaidas.h"

#include "core/Abort.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/BlockWriter.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "inventory/Importacao.h"
#include "inventory/Registros.h"
#include "os/Clock.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/Dialogs.h"
#include "ui/Focus.h"
#include "ui/Screen.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLocale>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace ui::screen;

TmovSaidas *movSaidas = nullptr;

namespace {

TmovConfig configuracao()
{
    TmovConfig c;
    c.movimento = inventory::Movimento::Saida;
    c.cabecalho = dtmDarvo->tblSaidas;
    c.linhas = dtmDarvo->tblSaidasProdutos;
    c.tabela = QStringLiteral("DWQ_SAIDAS");
    c.campoId = QStringLiteral("ID_SAIDA");
    c.campoNumero = QStringLiteral("CD_SAIDA");
    c.campoData = QStringLiteral("DT_SAIDA");
    c.nome = QStringLiteral("SAÍDA DE PRODUTOS");
    c.nomeImpressao = QStringLiteral("SAÍDA");
    c.artigo = QStringLiteral("A");
    c.apagarCancelada = QStringLiteral("Esta SAÍDA DE PRODUTOS foi CANCELADA e não pode ser APAGADA");
    c.apagarSemNumero = QStringLiteral("Esta SAÍDA DE PRODUTOS não pode mais ser apagada, somente CANCELADA");
    c.apagarFalhou = QStringLiteral("Não foi possível APAGAR completamente esta SAÍDA DE PRODUTOS.");
    c.cancelarPergunta = QStringLiteral("Deseja CANCELAR essa SAÍDA DE PRODUTOS?");
    c.codigoPelaTabela = true;
    return c;
}

// A whole number of a model's cell, written as a number or as a text, within the usual
// 32-bit range of the model's columns: an ID or a quantity beyond it is no ID or quantity
// at all (never one wrapped around to a small one).
std::optional<int> inteiro(const QVariant &celula)
{
    constexpr double menor = std::numeric_limits<int>::min();
    constexpr double maior = std::numeric_limits<int>::max();
    if (celula.typeId() == QMetaType::Double || celula.typeId() == QMetaType::Int || celula.typeId() == QMetaType::LongLong) {
        const double v = celula.toDouble();
        if (std::isfinite(v) && v == std::floor(v) && v >= menor && v <= maior)
            return int(v);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 v = celula.toString().trimmed().toLongLong(&ok);
    return ok && v >= menor && v <= maior ? std::optional<int>(int(v)) : std::nullopt;
}

} // namespace

TmovSaidas::TmovSaidas(QWidget *owner) : TmovDocumento(configuracao(), owner)
{
    inventory::declarar(*this, {QStringLiteral("movSaidas"), QStringLiteral("Saídas de Produtos"), dtmDarvo->tblSaidas,
                                QStringLiteral("CD_SAIDA"), {
        {QStringLiteral("CD_SAIDA"), QStringLiteral("Nº Saida"), 10},
        {QStringLiteral("DT_SAIDA"), QStringLiteral("Data Saída"), 12},
        {QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 30},
        {QStringLiteral("TX_HISTORICO"), QStringLiteral("Histórico"), 30},
    }});

    cabecalhoDeUmEstoque(QStringLiteral("Nº Documento"), edtEstoque);
    concluirCabecalho();
    ui::focusHooks(edtTabela).onExit = [this] { edtTabelaExit(); };

    // The menu sits between the operations and the printing.
    Modelo1 = new QMenu(QStringLiteral("Modelo"), mnuPrincipal);
    Modelo1->setObjectName(QStringLiteral("Modelo1"));
    mnuPrincipal->insertMenu(Impressao1->menuAction(), Modelo1);
    ImportarModelo1 = Modelo1->addAction(QStringLiteral("Importar Modelo"));
    ImportarModelo1->setObjectName(QStringLiteral("ImportarModelo1"));
    ExportarModelo1 = Modelo1->addAction(QStringLiteral("Exportar Modelo"));
    ExportarModelo1->setObjectName(QStringLiteral("ExportarModelo1"));
    connect(ImportarModelo1, &QAction::triggered, this, [this] { frame::guarded([this] { ImportarModelo1Click(); }); });
    connect(ExportarModelo1, &QAction::triggered, this, [this] { frame::guarded([this] { ExportarModelo1Click(); }); });
}

QString TmovSaidas::pastaModelos()
{
    return dtmSistema->PastaSistema + QStringLiteral("modelos");
}

void TmovSaidas::FormCreate()
{
    TmovDocumento::FormCreate();
    QDir().mkpath(pastaModelos());
}

void TmovSaidas::btnNovoClick()
{
    TmovDocumento::btnNovoClick();
    edtDocumento->setFocus();
}

// Every line takes its product's price in the table chosen; the header's totals follow at once.
void TmovSaidas::edtTabelaExit()
{
    ds::Query &itens = linhas();
    if (!itens.active() || itens.isEmpty())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Todos os valores dos produtos serão alterados para a tabela selecionada. Confirma?")))
        return;
    const QString tabela = tabelaAtual();
    {
        ds::ControlsDisabled parado(itens);
        descartarLinhaSemProduto();
        itens.checkBrowseMode();
        for (itens.first(); !itens.eof(); itens.next()) {
            // A line whose product is gone keeps its price.
            const auto preco = precoProduto(itens[QStringLiteral("ID_PRODUTO")].asInteger(), tabela);
            if (!preco)
                continue;
            itens.edit();
            itens[QStringLiteral("VL_UNITARIO")].setAsMoney(*preco);
            itens[QStringLiteral("VL_TOTAL")].setAsMoney(*preco * itens[QStringLiteral("NR_QUANTIDADE")].asFloat());
            itens.post();
        }
        itens.first();
    }
    CalcularTotais();
}

xls::Linhas TmovSaidas::linhasModelo()
{
    xls::Linhas modelo{{QStringLiteral("ID_PRODUTO"), QStringLiteral("NR_QUANTIDADE")}};
    ds::Query &itens = linhas();
    ds::ControlsDisabled parado(itens);
    const ds::Bookmark marca = itens.bookmark();
    for (itens.first(); !itens.eof(); itens.next())
        modelo.append({double(itens[QStringLiteral("ID_PRODUTO")].asInteger()),
                       QString::number(arredondarPar(itens[QStringLiteral("NR_QUANTIDADE")].asFloat()))});
    if (itens.bookmarkValid(marca))
        itens.gotoBookmark(marca);
    return modelo;
}

void TmovSaidas::ExportarModelo1Click()
{
    QFileDialog dialogo(this, QString(), pastaModelos(), QStringLiteral("XLS (*.xls)"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("xls"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    xls::gravar(dialogo.selectedFiles().constFirst(), linhasModelo());
}

void TmovSaidas::ImportarModelo1Click()
{
    QFileDialog dialogo(this, QString(), pastaModelos(), QStringLiteral("XLS (*.xls)"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    importarArquivo(dialogo.selectedFiles().constFirst());
}

void TmovSaidas::importarArquivo(const QString &arquivo)
{
    // A file that cannot be read, or too large to be a model, stops here, before any exit is
    // made.
    const xls::Linhas modelo = inventory::lerPlanilhaImportada(arquivo);
    importarModelo(arquivo, modelo);
}

namespace {

// A model's product cell as the user typed it: an ID as a whole number (never "1e+05").
QString textoDoProduto(const QVariant &celula, const std::optional<int> &produto)
{
    if (produto)
        return QString::number(*produto);
    if (celula.typeId() == QMetaType::Double)
        return QString::number(celula.toDouble(), 'f', QLocale::FloatingPointShortest);
    return celula.toString();
}

struct ProdutoDoModelo {
    core::Money preco;
    QString unidade;
};

// The unit and the price in the price table's column of every product of the list that
// exists, in a few readings however long the list.
QHash<int, ProdutoDoModelo> lerProdutos(const QList<int> &produtos, const QString &campoPreco)
{
    // Firebird takes at most 1,500 values in a list; the IDs are whole numbers, written as such.
    constexpr qsizetype porLeitura = 1000;
    QHash<int, ProdutoDoModelo> lidos;
    db::Connection &conexao = *dtmSistema->IBODatabase;
    for (qsizetype i = 0; i < produtos.size(); i += porLeitura) {
        QStringList ids;
        for (const int id : produtos.mid(i, porLeitura))
            ids << QString::number(id);
        db::Statement st(conexao);
        st.prepare(QStringLiteral("SELECT ID_PRODUTO, TX_UNIDADE_ESTOQUE, %1 FROM DWQ_PRODUTOS WHERE ID_PRODUTO IN (%2)")
                       .arg(campoPreco.isEmpty() ? QStringLiteral("NULL") : campoPreco, ids.join(QLatin1Char(','))));
        st.execute();
        while (st.fetch())
            lidos.insert(st.value(0).toInt(), {core::Money::fromDouble(st.value(2).toDouble()), st.value(1).toString()});
        st.close();
    }
    return lidos;
}

// A line of the model as it is written.
struct LinhaDoModelo {
    int produto;
    int quantidade;
    const ProdutoDoModelo *dados;
    core::Money total;
};

QString colunaDasLinhas(const char *nome)
{
    return QStringLiteral("TYPE OF COLUMN DWQ_SAIDAS_PRODUTOS.") + QLatin1String(nome);
}

// The lines of the exit, written in blocks of statements in the exit's transaction rather than
// one by one through the list: a model may hold tens of thousands of lines, and every line
// appended to the list would read its product again for its code and description. Their IDs
// are taken in one step, as a count's new lines take theirs; each line holds what a line
// appended to the list holds: its ID, its exit, its values and the stamp.
void escreverLinhas(int saida, const QList<LinhaDoModelo> &linhas, db::Transaction *transacao)
{
    db::BlockWriter incluir(*dtmSistema->IBODatabase, transacao,
                            QStringLiteral("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, TX_UNIDADE, NR_QUANTIDADE, "
                                           "VL_UNITARIO, VL_TOTAL, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID, :S, :P, :UN, :Q, :VU, :VT, :U, :T)"),
                            {{QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")},
                             {QStringLiteral("P"), colunaDasLinhas("ID_PRODUTO")},
                             {QStringLiteral("UN"), colunaDasLinhas("TX_UNIDADE")},
                             {QStringLiteral("Q"), colunaDasLinhas("NR_QUANTIDADE")},
                             {QStringLiteral("VU"), colunaDasLinhas("VL_UNITARIO")},
                             {QStringLiteral("VT"), colunaDasLinhas("VL_TOTAL")}},
                            {{QStringLiteral("S"), colunaDasLinhas("ID_SAIDA")},
                             {QStringLiteral("U"), colunaDasLinhas("ID_USUARIO")},
                             {QStringLiteral("T"), colunaDasLinhas("DT_ATUALIZACAO")}});
    incluir.setShared({{QStringLiteral("S"), saida}, {QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()}});
    int chave = dtmSistema->ReservarCodigos(QStringLiteral("DWQ_SAIDAS_PRODUTOS"), int(linhas.size()));
    for (const LinhaDoModelo &l : linhas)
        incluir.add({{QStringLiteral("ID"), chave++},
                     {QStringLiteral("P"), l.produto},
                     {QStringLiteral("UN"), l.dados->unidade.left(6)},
                     {QStringLiteral("Q"), double(l.quantidade)},
                     {QStringLiteral("VU"), QVariant::fromValue(l.dados->preco)},
                     {QStringLiteral("VT"), QVariant::fromValue(l.total)}});
    incluir.flush();
}

} // namespace

void TmovSaidas::importarModelo(const QString &arquivo, const xls::Linhas &modelo)
{
    btnNovoClick();
    ds::Query &saida = cabecalho();
    saida.append();

    // The reason is the file's name, as the reason's column holds it, so that the next import
    // of the same file finds it.
    const QString motivo = QFileInfo(arquivo).completeBaseName().left(60);
    ds::Query historico(dtmSistema->IBODatabase);
    historico.setSql(QStringLiteral("SELECT ID_HISTORICO FROM DWQ_HISTORICO WHERE TX_DESCRICAO = :D ORDER BY ID_HISTORICO"));
    historico.setReadOnlyQuery(true);
    historico.setParam(QStringLiteral("D"), motivo);
    historico.open();
    int idHistorico = 0;
    if (!historico.isEmpty()) {
        idHistorico = historico[QStringLiteral("ID_HISTORICO")].asInteger();
    } else {
        ds::Query &motivos = *dtmDarvo->tblHistorico;
        motivos.append();
        motivos[QStringLiteral("TX_DESCRICAO")].setAsString(motivo);
        motivos[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("A"));
        motivos.post();
        idHistorico = motivos[QStringLiteral("ID_HISTORICO")].asInteger();
    }
    saida[QStringLiteral("ID_HISTORICO")].setAsInteger(idHistorico);

    // The products the rows name are read all at once, not one per row: a model may hold
    // tens of thousands of rows.
    const QString tabela = tabelaAtual();
    QList<int> ids;
    {
        QSet<int> vistos;
        for (int r = 1; r < modelo.size(); ++r) {
            const QList<QVariant> &linha = modelo[r];
            if (!linha.value(0).isValid() && !linha.value(1).isValid())
                continue;
            if (!inteiro(linha.value(1)))
                break;  // the import ends there
            if (const auto produto = inteiro(linha.value(0)); produto && !vistos.contains(*produto)) {
                vistos.insert(*produto);
                ids.append(*produto);
            }
        }
    }
    const QHash<int, ProdutoDoModelo> produtos = lerProdutos(ids, campoPreco(tabela));

    // Every value of every line is known before the first is written, so that none is left
    // half made.
    QList<LinhaDoModelo> novas;
    QStringList ignorados;
    QString erro;
    for (int r = 1; r < modelo.size(); ++r) {
        const QList<QVariant> &linha = modelo[r];
        const QVariant celulaProduto = linha.value(0);
        const QVariant celulaQuantidade = linha.value(1);
        if (!celulaProduto.isValid() && !celulaQuantidade.isValid())
            continue;
        const auto quantidade = inteiro(celulaQuantidade);
        if (!quantidade) {
            erro = QStringLiteral("'%1' não é uma quantidade válida (linha %2 do modelo).")
                       .arg(celulaQuantidade.toString())
                       .arg(r + 1);
            break;
        }
        const auto produto = inteiro(celulaProduto);
        const auto dados = produto ? produtos.constFind(*produto) : produtos.constEnd();
        if (dados == produtos.constEnd()) {
            ignorados << QStringLiteral("linha %1 (produto %2)").arg(r + 1).arg(textoDoProduto(celulaProduto, produto));
            continue;
        }
        std::optional<core::Money> total;
        try {
            total = dados->preco * double(*quantidade);
        } catch (const std::out_of_range &) {
        }
        if (!total) {
            erro = QStringLiteral("O valor total da linha %1 do modelo não cabe no campo.").arg(r + 1);
            break;
        }
        novas.append({*produto, *quantidade, &*dados, *total});
    }

    ds::Query &itens = linhas();
    if (!novas.isEmpty()) {
        ds::ControlsDisabled parado(itens);
        // The exit is saved first, as its first line would save it: the lines refer to it.
        dtmDarvo->tblEntradasProdutosBeforeInsert(itens);
        escreverLinhas(saida[QStringLiteral("ID_SAIDA")].asInteger(), novas, itens.transaction());
        // The list reads the lines once, with their products' codes and descriptions.
        itens.refresh();
    }
    CalcularTotais();
    inventory::avisarNaoImportadas(objectName(), arquivo, QStringLiteral("Produtos não encontrados, não importados:"), ignorados);
    if (!erro.isEmpty())
        ui::dialogs().message(erro, ui::Dialogs::Error, ui::Dialogs::Ok);
}
