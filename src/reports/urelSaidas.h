#pragma once
#include "reports/urelMovimentos.h"

// The listing of the exits' lines of a period, by location and reason: every line, or one
// line per product with its sums.
class TrelSaidas : public TrelMovimentos {
    Q_OBJECT
public:
    explicit TrelSaidas(QWidget *owner = nullptr);

    QComboBox *edtEstoque = nullptr;
    QCheckBox *chkEstoque = nullptr;
    QComboBox *edtHistorico = nullptr;
    QCheckBox *chkHistorico = nullptr;
    reports::Filtro *filtroEstoque = nullptr;
    reports::Filtro *filtroHistorico = nullptr;
    QButtonGroup *rdgFormato = nullptr;  // 0 "Detalhado", 1 "Resumido"
    report::Report *repDetalhado = nullptr;
    report::Report *repResumido = nullptr;

    report::Report *relatorio() const override;
};

extern TrelSaidas *relSaidas;
