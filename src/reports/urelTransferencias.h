#pragma once
#include "reports/urelMovimentos.h"

namespace ds { class Query; }

// The listing of the transfers' lines of a period, by the location they leave, the one they
// reach and the reason; ordered by product code or description.
class TrelTransferencias : public TrelMovimentos {
    Q_OBJECT
public:
    explicit TrelTransferencias(QWidget *owner = nullptr);

    ds::Query *qryEstoqueSaida = nullptr;
    ds::Query *qryEstoqueEntrada = nullptr;
    QComboBox *edtEstoqueSaida = nullptr;
    QCheckBox *chkEstoqueSaida = nullptr;
    QComboBox *edtEstoqueEntrada = nullptr;
    QCheckBox *chkEstoqueEntrada = nullptr;
    QComboBox *edtHistorico = nullptr;
    QCheckBox *chkHistorico = nullptr;
    reports::Filtro *filtroEstoqueSaida = nullptr;
    reports::Filtro *filtroEstoqueEntrada = nullptr;
    reports::Filtro *filtroHistorico = nullptr;
    QButtonGroup *rdgOrdem = nullptr;  // 0 "Código", 1 "Descrição"
    report::Report *repTransferencias = nullptr;

    void FormCreate() override;
    report::Report *relatorio() const override { return repTransferencias; }

protected:
    QString ordem() const override;
};

extern TrelTransferencias *relTransferencias;
