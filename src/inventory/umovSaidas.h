#pragma once
#include "inventory/umovDocumento.h"
#include "xls/Planilha.h"

// Exits: goods leaving one location. Beyond the movement document: the lines re-priced to the
// price table chosen, and the spreadsheet models (the lines exported; a model imported as a
// new exit whose reason is the file's name).
class TmovSaidas : public TmovDocumento {
    Q_OBJECT
public:
    explicit TmovSaidas(QWidget *owner = nullptr);

    QWidget *edtEstoque = nullptr;
    QMenu *Modelo1 = nullptr;
    QAction *ImportarModelo1 = nullptr;
    QAction *ExportarModelo1 = nullptr;

    void FormCreate() override;
    void btnNovoClick() override;
    void edtTabelaExit();
    void ExportarModelo1Click();
    void ImportarModelo1Click();

    // The model of the exit's lines: the title row, then each line's product and whole quantity.
    xls::Linhas linhasModelo();
    // A model file as a new exit (importarModelo), read within the limits of every import.
    void importarArquivo(const QString &arquivo);
    // A new exit from a model's rows; its reason is the file's name.
    void importarModelo(const QString &arquivo, const xls::Linhas &linhas);
    // The folder the model files live in.
    static QString pastaModelos();
};

extern TmovSaidas *movSaidas;
