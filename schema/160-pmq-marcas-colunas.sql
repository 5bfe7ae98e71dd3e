/*
  The change marks of the program's tables by column: whether a write since a list last
  counted its rows could have changed those counts, told without reading the table.

  A list's counts (its rows, the rows before a value, its lowest and highest values) depend
  on which rows its tables hold and on the columns its text names outside what it shows: the
  joins, the condition, the order. Most writes of a shop's day (a price, a stock figure, a
  remark) change none of those, yet the table's mark (150-pmq-marcas.sql) moves for them and
  every list over the table counts again. So each watched table also gets a mark per column,
  and one for its rows coming and going ('*'):
  - an insert or a delete marks the table's '*';
  - an update marks each column whose value it changed (OLD IS DISTINCT FROM NEW), and no
    other: an update writing a value back as it was marks nothing.
  The mark of a column is how many committed transactions marked it, read in the reader's
  snapshot, as for the tables' marks, so the same proof holds: two snapshots that see the same
  number for '*' and for a column saw the same committed writers of it.

  Where it is kept:
  - PMQ_MARCAS_ESCRITAS: a row per transaction and table, made by its first write there,
    holding the columns it marked (',A,B,'). Each row written reads it once (an indexed
    look-up of the transaction's own key) and adds what it marked that the row lacks, so a
    statement writing many rows costs one look-up a row whatever it changed. A statement that
    fails undoes its change of the row with its savepoint, as for the tables' marks. Two
    writers keep rows of their own keys: neither waits on the other, nor on a reader.
  - PMQ_MARCAS_COLUNAS: weights per column. The program's compaction (apart from any writer,
    as for the tables' marks) moves there the committed rows of a table that its snapshot
    sees: they are deleted, and a row per column, keyed by the compaction's own transaction,
    gets how many of them held it. A snapshot sees all of that or none of it.
  A column's mark is its weights plus the rows of the first table that hold it.

  The trigger <TABLE>_MK is made from the table's columns by PMQ_GERAR_MARCAS_COLUNAS: blobs
  and computed columns are left out (a comparison of two blobs reads them both), and so are
  the last columns of a table whose names would not fit in one row's list. A list whose text
  names a column its table's trigger does not compare (one of those, or a column added later)
  is proven by the table's own mark instead: the program reads which columns each trigger
  compares from the trigger's text. A later file that adds columns to a table runs the
  procedure for it again.

  A database in use gets it by running this file on it once.
*/

COMMIT;

CREATE TABLE PMQ_MARCAS_ESCRITAS (
  TX_TABELA VARCHAR(31) NOT NULL,
  ID_TRANSACAO DOUBLE PRECISION NOT NULL, /* (dialect 1 has no BIGINT: exact up to 2^53) */
  TX_COLUNAS VARCHAR(16000) NOT NULL,
  CONSTRAINT PK_PMQ_MARCAS_ESCRITAS PRIMARY KEY (TX_TABELA, ID_TRANSACAO)
);

CREATE TABLE PMQ_MARCAS_COLUNAS (
  TX_TABELA VARCHAR(31) NOT NULL,
  TX_COLUNA VARCHAR(31) NOT NULL,
  ID_TRANSACAO DOUBLE PRECISION NOT NULL,
  NR_PESO DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_PMQ_MARCAS_COLUNAS PRIMARY KEY (TX_TABELA, TX_COLUNA, ID_TRANSACAO)
);

COMMIT;

SET TERM ^ ;

/* The marks of the transaction running on some columns of a table (',A,B,'; '*' for its rows
   coming and going): its row, made once, and the columns it lacks added. */
CREATE PROCEDURE PMQ_MARCAR_COLUNAS (TABELA VARCHAR(31), COLUNAS VARCHAR(16000))
AS
  DECLARE FEITAS VARCHAR(16000);
  DECLARE FALTAM VARCHAR(16000) = '';
  DECLARE C VARCHAR(40);
  DECLARE I INTEGER;
  DECLARE J INTEGER;
BEGIN
  SELECT TX_COLUNAS FROM PMQ_MARCAS_ESCRITAS
  WHERE TX_TABELA = :TABELA AND ID_TRANSACAO = CURRENT_TRANSACTION
  INTO :FEITAS;
  IF (FEITAS IS NULL) THEN
    INSERT INTO PMQ_MARCAS_ESCRITAS (TX_TABELA, ID_TRANSACAO, TX_COLUNAS) VALUES (:TABELA, CURRENT_TRANSACTION, :COLUNAS);
  /* Most rows of a statement mark what the first one did: all of it already there. */
  ELSE IF (POSITION(COLUNAS IN FEITAS) = 0) THEN
  BEGIN
    I = 1;
    WHILE (I < CHAR_LENGTH(COLUNAS)) DO
    BEGIN
      J = POSITION(',', COLUNAS, I + 1);
      C = SUBSTRING(COLUNAS FROM I FOR J - I + 1);
      IF (POSITION(C IN FEITAS) = 0) THEN
        FALTAM = FALTAM || SUBSTRING(C FROM 2);
      I = J;
    END
    IF (FALTAM <> '') THEN
      UPDATE PMQ_MARCAS_ESCRITAS SET TX_COLUNAS = TX_COLUNAS || :FALTAM
      WHERE TX_TABELA = :TABELA AND ID_TRANSACAO = CURRENT_TRANSACTION;
  END
END^

/* Makes (or makes again) the trigger <TABLE>_MK of a table from its columns as they are now.
   A row's write reads the transaction's row of marks once, and calls PMQ_MARCAR_COLUNAS only
   where it marked what the row does not hold yet; its lists are as long as the table's. */
CREATE PROCEDURE PMQ_GERAR_MARCAS_COLUNAS (TABELA VARCHAR(31))
AS
  DECLARE T VARCHAR(31);
  DECLARE C VARCHAR(31);
  DECLARE LISTA INTEGER = 3;
  /* A text as long as the table is wide: a string would stop at 32 KB, less in UTF-8. */
  DECLARE CORPO BLOB SUB_TYPE TEXT CHARACTER SET WIN1252 = '';
  DECLARE TEXTO BLOB SUB_TYPE TEXT CHARACTER SET WIN1252;
BEGIN
  T = TRIM(TABELA);
  FOR SELECT TRIM(R.RDB$FIELD_NAME)
      FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE
      WHERE R.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE <> 261 AND F.RDB$COMPUTED_BLR IS NULL
      ORDER BY R.RDB$FIELD_POSITION
      INTO :C
  DO
  BEGIN
    /* (the list of every column marked, '*' among them, must fit in one row's TX_COLUNAS) */
    IF (C SIMILAR TO '[A-Z][A-Z0-9_$]*' AND LISTA + CHAR_LENGTH(C) + 1 <= 15990) THEN
    BEGIN
      LISTA = LISTA + CHAR_LENGTH(C) + 1;
      CORPO = CORPO || '    IF (OLD.' || C || ' IS DISTINCT FROM NEW.' || C || ') THEN L = L || ''' || C || ','';' || ASCII_CHAR(10);
    END
  END
  TEXTO = 'CREATE OR ALTER TRIGGER ' || T || '_MK FOR ' || T || ' ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32001' || ASCII_CHAR(10) ||
          'AS' || ASCII_CHAR(10) ||
          '  DECLARE L VARCHAR(' || LISTA || ') = '','';' || ASCII_CHAR(10) ||
          '  DECLARE FEITAS VARCHAR(' || LISTA || ');' || ASCII_CHAR(10) ||
          'BEGIN' || ASCII_CHAR(10) ||
          '  IF (NOT UPDATING) THEN L = '',*,'';' || ASCII_CHAR(10) ||
          '  ELSE BEGIN' || ASCII_CHAR(10);
  TEXTO = TEXTO || CORPO;
  TEXTO = TEXTO || '  END' || ASCII_CHAR(10) ||
          '  IF (L <> '','') THEN' || ASCII_CHAR(10) ||
          '  BEGIN' || ASCII_CHAR(10) ||
          '    SELECT TX_COLUNAS FROM PMQ_MARCAS_ESCRITAS WHERE TX_TABELA = ''' || T || ''' AND ID_TRANSACAO = CURRENT_TRANSACTION INTO :FEITAS;' || ASCII_CHAR(10) ||
          '    IF (FEITAS IS NULL OR POSITION(L IN FEITAS) = 0) THEN EXECUTE PROCEDURE PMQ_MARCAR_COLUNAS(''' || T || ''', L);' || ASCII_CHAR(10) ||
          '  END' || ASCII_CHAR(10) ||
          'END';
  EXECUTE STATEMENT TEXTO;
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

/* Every table that carries the table's mark gets the columns' marks too. */
EXECUTE BLOCK
AS
  DECLARE T VARCHAR(31);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS
      WHERE RDB$TRIGGER_NAME = TRIM(RDB$RELATION_NAME) || '_MC'
      INTO :T
  DO
    EXECUTE PROCEDURE PMQ_GERAR_MARCAS_COLUNAS(:T);
END^

SET TERM ; ^

COMMIT;
