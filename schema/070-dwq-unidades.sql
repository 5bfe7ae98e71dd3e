/*
  The unit of entry, transfer and purchase lines as wide as a product's units.

  A line takes its product's unit (TX_UNIDADE_ESTOQUE, six characters); a
  three-character column kept only the start of it ("CAIXA" became "CAI" on
  the line and on every print of it). Widening a column changes nothing for
  the programs that read these tables.

  A new database gets the wide columns here. A database in use gets them by
  running this file on it as well (isql-fb -i 070-dwq-unidades.sql DATABASE):
  widening a column keeps every row, and running the file again changes
  nothing.
*/

ALTER TABLE DWQ_ENTRADAS_PRODUTOS ALTER COLUMN TX_UNIDADE TYPE VARCHAR(6);
ALTER TABLE DWQ_TRANSFERENCIAS_PRODUTOS ALTER COLUMN TX_UNIDADE TYPE VARCHAR(6);
ALTER TABLE DWQ_COMPRAS_PRODUTOS ALTER COLUMN TX_UNIDADE TYPE VARCHAR(6);
