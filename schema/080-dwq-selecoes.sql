/*
  The rows a user ticked in a report's multiple choice, when there are more of
  them than the database takes in one list of values (IN).

  Each connection sees only its own rows, and they last until it ends: the
  report writes a choice's keys under the choice's name (its rows of before
  deleted first) and its statement reads them back with
  "column IN (SELECT ID_CHAVE FROM DWQ_SELECOES WHERE TX_SELECAO = ...)".
  A table of this kind holds no data of the database: running this file on a
  database in use only adds it.
*/

CREATE GLOBAL TEMPORARY TABLE DWQ_SELECOES (
  TX_SELECAO  VARCHAR(40) NOT NULL,
  ID_CHAVE    INTEGER NOT NULL
) ON COMMIT PRESERVE ROWS;

CREATE INDEX IX_DWQ_SELECOES ON DWQ_SELECOES (TX_SELECAO, ID_CHAVE);
