#pragma once
#include "reports/urelMovimentos.h"

// The listing of the entries' lines of a period, by location and reason.
class TrelEntradas : public TrelMovimentos {
    Q_OBJECT
public:
    explicit TrelEntradas(QWidget *owner = nullptr);

    QComboBox *edtEstoque = nullptr;
    QCheckBox *chkEstoque = nullptr;
    QComboBox *edtHistorico = nullptr;
    QCheckBox *chkHistorico = nullptr;
    reports::Filtro *filtroEstoque = nullptr;
    reports::Filtro *filtroHistorico = nullptr;
    report::Report *repEntradas = nullptr;

    report::Report *relatorio() const override { return repEntradas; }
};

extern TrelEntradas *relEntradas;
