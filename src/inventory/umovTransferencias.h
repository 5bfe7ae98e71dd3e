#pragma once
#include "inventory/umovDocumento.h"

class QComboBox;

// Transfers: goods leaving one location on the transfer's date and arriving at another on the
// receipt date recorded later; in between they count at neither. Cancelling keeps the lines.
// In the point-of-sale module the date and the origin are fixed and the toolbar prints the
// receipt.
class TmovTransferencias : public TmovDocumento {
    Q_OBJECT
public:
    explicit TmovTransferencias(QWidget *owner = nullptr);

    QWidget *edtEstoqueSaida = nullptr;
    QWidget *edtEstoqueEntrada = nullptr;
    QWidget *edtDataEntrada = nullptr;
    QComboBox *edtSelecionarSaida = nullptr;
    QComboBox *edtSelecionarEntrada = nullptr;
    QPushButton *btnSemEntrada = nullptr;  // "Sem Entrada"
    QAction *DatadeEntrada1 = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void btnNovoClick() override;
    void btnModificarClick() override;
    void btnConfirmarClick() override;
    void btnCancelarClick() override;
    void TabSheet1Exit() override;
    void grdProdutosEnter() override;
    void edtProdutosCodigoEnter() override;
    void edtDescricaoEnter() override;
    void wwNavButton2Click() override;
    void RxSpeedButton1Click() override;
    void SpeedButton2Click() override;  // "Sem Entrada"
    void DatadeEntrada1Click();
    void btnImprimirClick() override;
    QString filtroSelecao() const override;

    // The point-of-sale module is running.
    static bool pontoDeVenda();

protected:
    void editando(bool sim) override;
    int estoqueDaLista() const override;

private:
    void filtroAtivos(bool ligado);
};

extern TmovTransferencias *movTransferencias;
