#pragma once
#include "frame/umstMaster.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
namespace db { class Connection; class Statement; }
namespace ds { class DataSource; }
namespace ui { class DbEdit; class DbLookupCombo; }

namespace inventory {

// One row of a product's movement card.
struct LinhaCartao {
    int item = 0;
    QDate data;
    int sequencia = 0;   // the source, 1 (counts) to 12 (exits)
    QString tipo;        // "IN", "CP", "RT", the order type's code, "VD", "EN", "DV", "VC", "TE", "TS", "SD"
    QString documento;
    QString descricao;
    QString lote;
    double quantidade = 0;  // signed
    double estoque = 0;     // running balance after the row
    int pedido = 0;
};

struct PedidoCartao {
    QDate data;
    QString documento;
    QString descricao;
    QString lote;
    double reservado = 0;
};

struct Cartao {
    QList<LinhaCartao> linhas;      // in date order, ties in the order of their sources
    QList<PedidoCartao> pedidos;    // latest first
    QList<std::pair<QString, QVariant>> lotes;  // by lot; the empty lot first, null until moved
    double estoque = 0;
    double reservado = 0;
};

// The card's statements, each prepared on its first use and kept: the next card, of this
// product or another, runs them again without preparing them anew. The connection outlives it.
class ConsultasCartao {
public:
    explicit ConsultasCartao(db::Connection &conexao);
    ~ConsultasCartao();
    ConsultasCartao(const ConsultasCartao &) = delete;
    ConsultasCartao &operator=(const ConsultasCartao &) = delete;
    db::Connection &conexao() const { return m_conexao; }
    // The statement of this text, prepared.
    db::Statement &consulta(const QString &sql);

private:
    db::Connection &m_conexao;
    std::map<QString, std::unique_ptr<db::Statement>> m_consultas;
};

// The card of a product in a location up to a day: from the latest processed count on or
// before it (modo 'P') or from the first one, starting again at each later one (modo 'T'),
// and the movements since. An empty lot is every lot; any other text is that lot as typed.
// passo is told after the counts and after each source of movements (13 steps).
Cartao montarCartao(db::Connection &conexao, int produto, int estoque, const QDate &data, const QString &lote, char modo,
                    const std::function<void()> &passo = {});
Cartao montarCartao(ConsultasCartao &consultas, int produto, int estoque, const QDate &data, const QString &lote, char modo,
                    const std::function<void()> &passo = {});

} // namespace inventory

class TfrmMovimentoEstoque : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmMovimentoEstoque(QWidget *owner = nullptr);
    ~TfrmMovimentoEstoque() override;

    // The choosers move the current rows of dtmDarvo->tblEstoques and tblProdutos; the card is
    // computed for those rows.
    ui::DbLookupCombo *edtSelecionarEstoque = nullptr;
    ui::DbLookupCombo *edtSelecionarCodigo = nullptr;
    ui::DbLookupCombo *edtSelecionarProduto = nullptr;
    ui::DbEdit *wwDBEdit24 = nullptr;
    QDateEdit *edtData = nullptr;
    QLineEdit *edtLote = nullptr;
    QPushButton *btnVisualizar = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnVerTodo = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *Button2 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTableView *grdProcurar = nullptr;
    QTableView *wwDBGrid1 = nullptr;
    QTableView *wwDBGrid2 = nullptr;
    QLineEdit *edtEstoque = nullptr;
    QLineEdit *edtReservado = nullptr;
    QProgressBar *ProgressBar = nullptr;
    ds::DataSource *dtsProdutos = nullptr;

    char Modo = 'P';
    const inventory::Cartao &cartao() const { return m_cartao; }
    // The quantities' display format, by the product's number of decimals (empty: general).
    QString formatoQuantidade() const { return m_formato; }
    // The printed card's title, kept from one use of the card to the next.
    static QString &tituloRelatorio();

    void FormCreate() override;
    void FormShow() override;
    void edtSelecionarEstoqueExit();
    void edtSelecionarCodigoEnter();
    void edtSelecionarProdutoEnter();
    void dtsProdutosDataChange();
    void btnVisualizarClick();
    void Button1Click();
    void btnVerTodoClick();
    void btnImprimirClick();
    void MontarMovimento();

    // The product and location chosen (0 none).
    int produtoAtual() const;
    int estoqueAtual() const;
    // Chooses the location and the product as the user would.
    void escolher(int estoque, int produto);

private:
    void mostrar();
    QString quantidade(double v) const;
    inventory::Cartao m_cartao;
    std::unique_ptr<inventory::ConsultasCartao> m_consultas;
    QString m_formato;
    bool m_calculando = false;
    class Modelo;
    Modelo *m_movimento = nullptr;
    Modelo *m_pedidos = nullptr;
    Modelo *m_lotes = nullptr;
};

extern TfrmMovimentoEstoque *frmMovimentoEstoque;
