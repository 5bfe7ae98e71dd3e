#pragma once
#include "dataset/Dataset.h"
#include "dataset/Types.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

namespace db { class Connection; class Transaction; }
namespace ds { class Query; }

// Quantities read into a count (by bar code, from a spreadsheet) add to what the database
// holds when they are written, never to a copy read earlier: two workstations counting the
// same product of one count both count.
namespace contagens {

// A count's header as the database holds it now.
struct Cabecalho {
    bool apagado = false;  // another workstation deleted it
    QString situacao;      // "A" open, "P" processed, "X" cancelled
    int estoque = 0;
    QDateTime data;
};

// Holds the count's header in the transaction until the transaction ends: every command that
// writes a count holds it first, so that two workstations' commands on one count follow one
// another instead of mixing. Waits a few seconds at most for another workstation that holds
// it; refuses (Recusada) when it is still held then.
Cabecalho segurar(db::Connection &conexao, db::Transaction &transacao, int inventario);

// Holds the count for an import until the transaction ends: two imports into one count follow
// one another, while the count's header stays free for the readings and the other commands
// (the import holds it too, but only for its short end). Deleting a count holds it too, so
// that it waits for an import still writing lines. Waits a few seconds at most for another
// workstation (else Recusada, busy).
void segurarParaImportar(db::Connection &conexao, db::Transaction &transacao, int inventario);

// What a command needs of the count it writes.
enum class Exige {
    Existir,  // any state (deleting, the current balances)
    Aberto,   // open ("A"): what changes the counted quantities or the state
    // Open or cancelled, not processed: a spreadsheet's quantities change no balance in a
    // cancelled count, but in a processed one they would change balances the user was told are
    // final.
    NaoProcessado,
};

// A count the command cannot write as the screen had it, the reason in the message: another
// workstation changed or deleted it, or is at work on it still (busy: nothing to show anew).
class Recusada : public ds::Error {
public:
    enum class Motivo { Mudou, Apagado, Ocupado };
    Recusada(const QString &texto, Motivo motivo) : ds::Error(texto), m_motivo(motivo) {}
    Motivo motivo() const { return m_motivo; }

private:
    Motivo m_motivo;
};

// Refuses (Recusada) a count that is gone, or that is no longer open when the command needs it
// open: the message names what another workstation did.
void exigir(const Cabecalho &cabecalho, Exige exige);

// The header held and checked in the transaction (segurar, then exigir).
Cabecalho segurarExigindo(db::Connection &conexao, db::Transaction &transacao, int inventario, Exige exige);

// The header as the database holds it now: held in the unit of work in progress on the
// connection, if any (until it ends); else only read, through a hold let go at once.
Cabecalho agora(db::Connection &conexao, int inventario);

// The header as the database holds it now, only read: nothing held, nobody waited for.
Cabecalho ler(db::Connection &conexao, int inventario);

// The line of the count a quantity of the product goes to: the product's first line (the
// lowest ID_ITEM); 0 when the count has none.
int linhaDoProduto(db::Connection &conexao, int inventario, int produto);

// A column a write sets, with the value the screen read there: the write finds it unchanged,
// or writes nothing.
struct Coluna {
    QString nome;
    QVariant valor;
    QVariant lido;
};

// Adds the quantity to the count of the line (by its ID) as the database holds it now and
// writes the other columns given, in one statement, the count held and open (Recusada). False
// when the database no longer has the line, or another workstation changed one of those
// columns since it was read (nothing written). The stamp columns are written as they are.
bool acrescentarNaLinha(db::Connection &conexao, int inventario, int item, double quantidade, const QList<Coluna> &colunas);

// Readings onto a line the database already holds wait on screen, in the line's edit, until
// the line is saved (by the reading that moves to another line, or by the user): until then
// a wrong one is taken back by cancelling the edit. Saving such a line adds to its count in
// the database what this workstation added to it since it was read, on top of what other
// workstations counted meanwhile, instead of writing the screen's total over theirs; its
// other changes are written as they are, and the line then shows what the database holds.
// Every line is saved and deleted in a unit of work (its own, when no other is in progress)
// that holds the count until the write is in: no command of another workstation on the count
// slips in between the check and the write.
// A reading that made a new line of a product, the line still in insert, is saved the same
// way onto the product's first line when another workstation gave the product a line since
// the reading looked (an import, a reading of its own): a product read never gets two lines.
// Every line saved or deleted is of a count that is open in the database (else Recusada). While it
// lives it takes part in the lines' events, after the record rules.
class LeiturasPendentes {
public:
    explicit LeiturasPendentes(ds::Query &linhas);
    ~LeiturasPendentes();
    LeiturasPendentes(const LeiturasPendentes &) = delete;
    LeiturasPendentes &operator=(const LeiturasPendentes &) = delete;

    // The current line, in edit or in insert, took a reading.
    void marcar();

private:
    void antesDeGravar(ds::Dataset &linhas);
    void escrever(const std::function<void()> &escrita);
    // The new line's reading added to the product's line another workstation made meanwhile,
    // if there is one now: true when it was (the insert is then over).
    bool somarNaLinhaDeOutra(ds::Dataset &linhas, int inventario);

    QPointer<ds::Query> m_linhas;
    ds::Dataset::Event m_antesDeEditar, m_antesDeIncluir, m_antesDeGravar, m_antesDeApagar;
    std::function<void(const std::function<void()> &)> m_emVoltaDaEscrita;
    QVariant m_item;                 // the line in edit that took readings
    bool m_novaComLeitura = false;  // the line in insert took readings
};

} // namespace contagens
