/*
  A trace of the transactions that changed which lines a count has, or their order.

  Finding a line's place in a count of a whole location means counting the lines
  before it: the server visits each of them, tens of thousands on a big count.
  Places counted once still hold while no line was added to the count, deleted
  from it, moved to another count, or moved in its order (its product's code).
  Such a change writes one row here per count and transaction, committed with
  it: the rows of a count tell a reader whether the places it counted still
  hold, by reading a handful of rows instead of counting the lines again. A
  count's quantities being summed changes none of this, and writes nothing here.

  A database in use gets it by running this file on it once.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

CREATE TABLE DWQ_INVENTARIO_LUGARES (
  ID_INVENTARIO INTEGER NOT NULL,
  ID_TRANSACAO DOUBLE PRECISION NOT NULL, /* (dialect 1 has no BIGINT: exact up to 2^53) */
  CONSTRAINT PK_DWQ_INVENTARIO_LUGARES PRIMARY KEY (ID_INVENTARIO, ID_TRANSACAO)
);

COMMIT;

SET TERM ^ ;

CREATE TRIGGER DWQ_INVENTARIO_PRODUTOS_LUGARES FOR DWQ_INVENTARIO_PRODUTOS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE CONTAGEM INTEGER;
DECLARE VARIABLE VEZ INTEGER;
BEGIN
  IF (UPDATING) THEN
    IF (NEW.ID_INVENTARIO IS NOT DISTINCT FROM OLD.ID_INVENTARIO
        AND NEW.CD_PRODUTO_ORDEM IS NOT DISTINCT FROM OLD.CD_PRODUTO_ORDEM) THEN
      EXIT;
  /* The count left (a line deleted or moved away), then the count reached. */
  VEZ = 0;
  WHILE (VEZ < 2) DO
  BEGIN
    CONTAGEM = NULL;
    IF (VEZ = 0 AND NOT INSERTING) THEN CONTAGEM = OLD.ID_INVENTARIO;
    IF (VEZ = 1 AND NOT DELETING) THEN CONTAGEM = NEW.ID_INVENTARIO;
    /* Once per transaction: the row is the transaction's own, so no other waits on it. */
    IF (CONTAGEM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DWQ_INVENTARIO_LUGARES
          WHERE ID_INVENTARIO = :CONTAGEM AND ID_TRANSACAO = CURRENT_TRANSACTION)) THEN
      INSERT INTO DWQ_INVENTARIO_LUGARES (ID_INVENTARIO, ID_TRANSACAO) VALUES (:CONTAGEM, CURRENT_TRANSACTION);
    VEZ = VEZ + 1;
  END
END^

SET TERM ; ^

COMMIT;
