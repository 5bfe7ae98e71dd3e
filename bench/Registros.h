#pragma once
// What the engine's monitoring tables tell of a connection's own attachment so far: the
// records it read and wrote and the pages behind them. Record reads do not depend on the
// machine's load: the benchmarks print them beside their times.
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace benchshop {

struct Registros {
    qint64 sequenciais = 0, indexados = 0, versoesAntigas = 0;  // reads; back versions walked past
    qint64 incluidos = 0, alterados = 0, apagados = 0;
    qint64 limpos = 0;  // old versions cleared: purges, expunges and backouts
    qint64 esperas = 0, conflitos = 0;
    qint64 paginasBuscadas = 0, paginasLidas = 0, paginasGravadas = 0;

    qint64 lidos() const { return sequenciais + indexados; }
    Registros operator-(const Registros &o) const
    {
        return {sequenciais - o.sequenciais,         indexados - o.indexados,       versoesAntigas - o.versoesAntigas,
                incluidos - o.incluidos,             alterados - o.alterados,       apagados - o.apagados,
                limpos - o.limpos,                   esperas - o.esperas,           conflitos - o.conflitos,
                paginasBuscadas - o.paginasBuscadas, paginasLidas - o.paginasLidas, paginasGravadas - o.paginasGravadas};
    }
};

// Read in a transaction of its own: the monitoring tables are a snapshot taken at a
// transaction's first look at them.
inline Registros registrosDaConexao(db::Connection &c)
{
    db::Transaction t(c);
    db::Statement s(c, &t);
    s.prepare(QStringLiteral(
        "SELECT R.MON$RECORD_SEQ_READS, R.MON$RECORD_IDX_READS, R.MON$BACKVERSION_READS, R.MON$RECORD_INSERTS,"
        " R.MON$RECORD_UPDATES, R.MON$RECORD_DELETES, R.MON$RECORD_PURGES + R.MON$RECORD_EXPUNGES + R.MON$RECORD_BACKOUTS,"
        " R.MON$RECORD_WAITS, R.MON$RECORD_CONFLICTS, I.MON$PAGE_FETCHES, I.MON$PAGE_READS, I.MON$PAGE_WRITES"
        " FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID"
        " JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    s.execute();
    Registros r;
    if (s.fetch()) {
        qint64 *campos[] = {&r.sequenciais, &r.indexados, &r.versoesAntigas, &r.incluidos,      &r.alterados,    &r.apagados,
                            &r.limpos,      &r.esperas,   &r.conflitos,      &r.paginasBuscadas, &r.paginasLidas, &r.paginasGravadas};
        for (int i = 0; i < int(std::size(campos)); ++i)
            *campos[i] = s.value(i).toLongLong();
    }
    s.close();
    t.commit();
    return r;
}

} // namespace benchshop
