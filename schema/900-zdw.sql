/*
  Tables of the quality module (ZDW_) that this program reads.
*/

/* The quality-system identification shown on each record form, found by
   the form's caption. The ID comes from the counter "SIS_IDENTIFICACAO". */
CREATE TABLE ZDW_IDENTIFICACOES (
  ID_IDENTIFICACAO  INTEGER NOT NULL,
  TX_FORMULARIO     VARCHAR(60),
  TX_IDENTIFICACAO  VARCHAR(100),
  ID_USUARIO        INTEGER,
  DT_ATUALIZACAO    DATE,
  CONSTRAINT PK_ZDW_IDENTIFICACOES PRIMARY KEY (ID_IDENTIFICACAO)
);
