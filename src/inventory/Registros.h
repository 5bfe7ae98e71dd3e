#pragma once
#include "ui/DatasetModel.h"

#include <QList>
#include <QString>
#include <initializer_list>

class TmstCadastro;
class TmstLista;
namespace ds {
class DataSource;
class Dataset;
} // namespace ds

namespace inventory {

// Opens the datasets in this order; those open already stay as they are.
void abrir(std::initializer_list<ds::Dataset *> datasets);

// A list form: its name, caption, the data source its grid and navigator edit (dtsDB follows
// the same dataset) and the grid's columns.
struct Lista {
    QString nome;
    QString titulo;
    ds::DataSource *fonte = nullptr;
    QList<ui::GridColumn> colunas;
};
void declarar(TmstLista &form, const Lista &lista);

// A record form: its name, caption, the dataset it edits (dtsDB, the navigator and the search
// page follow it), the field searched and the search grid's columns.
struct Cadastro {
    QString nome;
    QString titulo;
    ds::Dataset *dados = nullptr;
    QString campoProcura;
    QList<ui::GridColumn> colunasProcura;
};
void declarar(TmstCadastro &form, const Cadastro &cadastro);

// The "Situação" column of the registers: "Ativo" is "A", "Inativo" is "I".
ui::GridColumn colunaSituacao(int largura);
inline const QStringList situacoes{QStringLiteral("Ativo\tA"), QStringLiteral("Inativo\tI")};

} // namespace inventory
