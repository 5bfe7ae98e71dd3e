/*
  Tables of the work-order module (VQX_) that this program reads.
*/

/* Work orders. A sale line names its order in ID_ORDEMSERVICO; the sale's list
   of linked documents shows each order's number, issue date and the status of
   its products. */
CREATE TABLE VQX_ORDENS (
  ID_ORDEMSERVICO       INTEGER NOT NULL,
  CD_ORDEMSERVICO       VARCHAR(10),
  DT_EMISSAO            DATE,
  TP_SITUACAO_PRODUTOS  VARCHAR(1),
  CONSTRAINT PK_VQX_ORDENS PRIMARY KEY (ID_ORDEMSERVICO)
);
