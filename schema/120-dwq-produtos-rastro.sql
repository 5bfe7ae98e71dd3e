/*
  A trace of the transactions that wrote the products.

  A list of every product is kept as it is at a refresh while the products are
  as they were: the program tells by counting the products with their record
  versions, which visits every product (tens of thousands of wide rows) at each
  window activation. Each transaction that inserts, changes or deletes a product
  writes one row here, committed with it: the program counts these few rows
  instead, and counts the products again only once they moved.

  A database in use gets it by running this file on it once.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

CREATE TABLE DWQ_PRODUTOS_RASTRO (
  ID_TRANSACAO DOUBLE PRECISION NOT NULL, /* (dialect 1 has no BIGINT: exact up to 2^53) */
  CONSTRAINT PK_DWQ_PRODUTOS_RASTRO PRIMARY KEY (ID_TRANSACAO)
);

COMMIT;

SET TERM ^ ;

CREATE TRIGGER DWQ_PRODUTOS_RASTRO FOR DWQ_PRODUTOS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  /* Once per transaction: the row is the transaction's own, so no other waits on it. */
  IF (NOT EXISTS (SELECT 1 FROM DWQ_PRODUTOS_RASTRO WHERE ID_TRANSACAO = CURRENT_TRANSACTION)) THEN
    INSERT INTO DWQ_PRODUTOS_RASTRO (ID_TRANSACAO) VALUES (CURRENT_TRANSACTION);
END^

SET TERM ; ^

COMMIT;
