#pragma once
#include "frame/umstMaster.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The release notes of the running version: the program, its version and the notes the
// update check brought. "Não mostrar novamente" hides them from the next start on; the
// choice is kept when the form closes. It frees itself once closed.
class TfrmNotas : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmNotas(QWidget *parent = nullptr);

    QPlainTextEdit *memNotas = nullptr;
    QPushButton *btnFechar = nullptr;
    QCheckBox *chkOcultarNotas = nullptr;

    // Not the base form's: the notes are no form the error log should name.
    void FormCreate() override;
    void FormKeyDown(QKeyEvent *event) override;
    void FormClose(TCloseAction &action) override;
};

// Whether the user asked not to see the release notes (the registry value OcultarNotas of
// dtmSistema, 1 hiding them), and writing that choice at once.
bool LerOcultarNotas();
void GravarOcultarNotas(bool ocultar);
