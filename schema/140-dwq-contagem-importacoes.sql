/*
  The imports of a spreadsheet into a count, one after another.

  An import writes the lines of the products new to the count before it holds the
  count's row, so that the readings of other workstations go on meanwhile. Two
  imports into one count must still follow one another (written at the same time,
  the lines of both would clash page by page), and deleting a count must wait for
  an import still writing lines into it. Each of them holds the count's row here
  while it lasts; the program makes the row the first time, and nothing else
  touches this table.

  A database in use gets it by running this file on it once.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

CREATE TABLE DWQ_INVENTARIO_IMPORTACAO (
  ID_INVENTARIO INTEGER NOT NULL,
  CONSTRAINT PK_DWQ_INVENTARIO_IMPORTACAO PRIMARY KEY (ID_INVENTARIO)
);

COMMIT;
