/*
  The imports of a spreadsheet into a count, one after another.

  An import writes the lines of the products new to the count before it holds the
  count's row, so that the readings of other workstations go on meanwhile. Two
  imports into one count must still follow one another: written at the same time,
  the lines of both would clash page by page. Each import inserts the count's row
  here as it begins and deletes it before it commits, so the table is empty at
  rest: a second import's insert of the same key waits for the first to end. Nothing
  else touches this table.

  A database in use gets it by running this file on it once.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

CREATE TABLE DWQ_INVENTARIO_IMPORTACAO (
  ID_INVENTARIO INTEGER NOT NULL,
  CONSTRAINT PK_DWQ_INVENTARIO_IMPORTACAO PRIMARY KEY (ID_INVENTARIO)
);

COMMIT;
