/*
  The traces of product writes and of a count's lines are taken out: no list reads
  them any more (a list counts its rows again at each refresh, in the reading's own
  snapshot), and each wrote a row per transaction that nothing ever removed.

  A database in use gets it by running this file on it once, after 110 and 120.
*/

COMMIT;

DROP TRIGGER DWQ_PRODUTOS_RASTRO;
DROP TRIGGER DWQ_INVENTARIO_PRODUTOS_LUGARES;

COMMIT;

DROP TABLE DWQ_PRODUTOS_RASTRO;
DROP TABLE DWQ_INVENTARIO_LUGARES;

COMMIT;
