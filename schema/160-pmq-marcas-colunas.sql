/*
  The change marks of the program's tables by column: whether a write since a list last
  counted its rows could have changed those counts, told without reading the table.

  A list's counts (its rows, the rows before a value, its lowest and highest values) depend
  on which rows its tables hold and on the columns its text names outside what it shows: the
  joins, the condition, the order. Most writes of a shop's day (a price, a stock figure, a
  remark) change none of those, yet the table's mark (150-pmq-marcas.sql) moves for them and
  every list over the table counts again. So each watched table also gets a mark per column,
  and one for its rows coming and going:
  - an insert or a delete marks the table's column '*';
  - an update marks each column whose value it changed (OLD IS DISTINCT FROM NEW), and no
    other: an update writing a value back as it was marks nothing.
  The marks are kept exactly as the table's marks are (one row per transaction and column,
  weight 1, made once by the row itself; compacted by the program apart from any writer), so
  the same proof holds: two snapshots that see the same sums for '*' and for a column saw the
  same committed writers of it.

  The trigger <TABLE>_MK is made from the table's columns by PMQ_GERAR_MARCAS_COLUNAS: blobs
  and computed columns are left out (a comparison of two blobs reads them both). A list whose
  text names a column its table's trigger does not compare (one of those, or a column added
  later) is proven by the table's own mark instead: the program reads which columns each
  trigger compares from the trigger's text. A later file that adds columns to a table runs
  the procedure for it again.

  A database in use gets it by running this file on it once.
*/

COMMIT;

CREATE TABLE PMQ_MARCAS_COLUNAS (
  TX_TABELA VARCHAR(31) NOT NULL,
  TX_COLUNA VARCHAR(31) NOT NULL,
  ID_TRANSACAO DOUBLE PRECISION NOT NULL, /* (dialect 1 has no BIGINT: exact up to 2^53) */
  NR_PESO DOUBLE PRECISION NOT NULL,
  CONSTRAINT PK_PMQ_MARCAS_COLUNAS PRIMARY KEY (TX_TABELA, TX_COLUNA, ID_TRANSACAO)
);

COMMIT;

SET TERM ^ ;

/* The mark of one column of a table for the transaction running: its row, made once. */
CREATE PROCEDURE PMQ_MARCAR_COLUNA (TABELA VARCHAR(31), COLUNA VARCHAR(31))
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM PMQ_MARCAS_COLUNAS
                  WHERE TX_TABELA = :TABELA AND TX_COLUNA = :COLUNA AND ID_TRANSACAO = CURRENT_TRANSACTION)) THEN
    INSERT INTO PMQ_MARCAS_COLUNAS (TX_TABELA, TX_COLUNA, ID_TRANSACAO, NR_PESO)
    VALUES (:TABELA, :COLUNA, CURRENT_TRANSACTION, 1);
END^

/* Makes (or makes again) the trigger <TABLE>_MK of a table from its columns as they are now. */
CREATE PROCEDURE PMQ_GERAR_MARCAS_COLUNAS (TABELA VARCHAR(31))
AS
  DECLARE T VARCHAR(31);
  DECLARE C VARCHAR(31);
  /* A text as long as the table is wide: a string would stop at 32 KB, less in UTF-8. */
  DECLARE TEXTO BLOB SUB_TYPE TEXT CHARACTER SET WIN1252;
BEGIN
  T = TRIM(TABELA);
  TEXTO = 'CREATE OR ALTER TRIGGER ' || T || '_MK FOR ' || T || ' ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32001' || ASCII_CHAR(10) ||
          'AS BEGIN' || ASCII_CHAR(10) ||
          '  IF (NOT UPDATING) THEN EXECUTE PROCEDURE PMQ_MARCAR_COLUNA(''' || T || ''', ''*'');' || ASCII_CHAR(10) ||
          '  ELSE BEGIN' || ASCII_CHAR(10);
  FOR SELECT TRIM(R.RDB$FIELD_NAME)
      FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE
      WHERE R.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE <> 261 AND F.RDB$COMPUTED_BLR IS NULL
      ORDER BY R.RDB$FIELD_POSITION
      INTO :C
  DO
  BEGIN
    IF (C SIMILAR TO '[A-Z][A-Z0-9_$]*') THEN
      TEXTO = TEXTO || '    IF (OLD.' || C || ' IS DISTINCT FROM NEW.' || C || ') THEN EXECUTE PROCEDURE PMQ_MARCAR_COLUNA(''' || T || ''', ''' || C || ''');' || ASCII_CHAR(10);
  END
  TEXTO = TEXTO || '  END' || ASCII_CHAR(10) || 'END';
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
