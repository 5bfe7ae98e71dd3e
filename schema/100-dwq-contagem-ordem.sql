/*
  The product's code, copied onto each line of a count.

  A count's lines are listed in the order of their products' codes. The code is
  the product's, so the order could only be followed by reading every line of
  the count with its product and sorting them: on a count of a whole location
  (tens of thousands of lines) each time a line far down is shown, or its place
  is counted. With the code copied onto the line and an index (count, code)
  both ways, the lines around any one, and the number of lines before it, are
  read from the index.

  Triggers keep the copy, as those of the movement lines keep theirs:
  - before a line is inserted or updated, the code is read again from its
    product, whatever the program sent (a screen's SELECT * posts it back as it
    read it, or empty);
  - after a product's code changes, the lines of that product are updated.

  A database in use gets it by running this file on it once; the lines it
  already has take their products' codes here.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD CD_PRODUTO_ORDEM VARCHAR(20);

COMMIT;

CREATE INDEX IX_DWQ_INVENTARIO_PROD_ORDEM ON DWQ_INVENTARIO_PRODUTOS (ID_INVENTARIO, CD_PRODUTO_ORDEM);
CREATE DESCENDING INDEX IX_DWQ_INVENTARIO_PROD_ORDEM_D ON DWQ_INVENTARIO_PRODUTOS (ID_INVENTARIO, CD_PRODUTO_ORDEM);

SET TERM ^ ;

CREATE TRIGGER DWQ_INVENTARIO_PRODUTOS_ORDEM FOR DWQ_INVENTARIO_PRODUTOS
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  NEW.CD_PRODUTO_ORDEM = NULL;
  SELECT CD_PRODUTO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = NEW.ID_PRODUTO
    INTO NEW.CD_PRODUTO_ORDEM;
END^

CREATE TRIGGER DWQ_PRODUTOS_ORDEM_CONTAGEM FOR DWQ_PRODUTOS
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.CD_PRODUTO IS DISTINCT FROM OLD.CD_PRODUTO) THEN
    UPDATE DWQ_INVENTARIO_PRODUTOS SET CD_PRODUTO_ORDEM = NEW.CD_PRODUTO
      WHERE ID_PRODUTO = NEW.ID_PRODUTO;
END^

SET TERM ; ^

COMMIT;

/* Lines saved before: the trigger reads each one's code. */
UPDATE DWQ_INVENTARIO_PRODUTOS SET CD_PRODUTO_ORDEM = NULL;

COMMIT;
