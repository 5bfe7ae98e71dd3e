#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace db { class Connection; }
namespace ds { class ScriptRunner; }

// The program's own additions to the database (the schema files from 070 on: columns,
// tables, indexes and triggers of its own). A database made before one of them was
// written lacks it; the program applies at start the ones a database lacks, once each,
// and records them in PMQ_ESQUEMA.
namespace frame {

// One schema file, as built into the program.
struct ArquivoEsquema {
    QString nome;  // "100-dwq-contagem-ordem.sql"
    QString sql;
};

// The files built into the program, in the order of their names.
QList<ArquivoEsquema> ArquivosEsquema();

struct ResultadoEsquema {
    QStringList aplicados;     // run now and recorded (those found made by hand included)
    QString arquivoComFalha;   // the one that could not be applied; empty when none
    QString motivo;            // why, for the user; empty when all went well
    QString detalhes;          // the server's own text, when it said something
    QStringList naoAplicados;  // it and the ones after it, left for the next start
    bool ok() const { return motivo.isEmpty(); }
};

// Applies to the database, in order, the files it has not recorded, each statement in a
// transaction of its own with the suite's script runner. A statement that fails while
// what it makes is already there (a file run by hand), or held in a wider or equal form (a
// column already as wide), counts as done; an ALTER TABLE that finds part of it there gets
// the rest on its own. Any other failure
// stops at that file, unrecorded, and leaves it and the later ones (which may build on
// it) for the next start. Programs starting at once take turns: one applies, the others
// wait for it and then find the files recorded. Never throws a database error.
ResultadoEsquema AtualizarEsquema(db::Connection &conexao, ds::ScriptRunner &runner,
                                  const QList<ArquivoEsquema> &arquivos);

// The longest a start waits for another one that is applying the files.
inline std::chrono::seconds EsperaEsquema{120};

// What the start does once connected: the files on dtmSistema's connection, a failure
// written to the error log.
ResultadoEsquema AtualizarEsquemaNaPartida(const QList<ArquivoEsquema> &arquivos = ArquivosEsquema());

// Tells the user which file could not be applied and why, then ends the process: the
// screens that use what it adds would otherwise end it in the middle of the work.
void RecusarPartida(const ResultadoEsquema &resultado);

} // namespace frame
