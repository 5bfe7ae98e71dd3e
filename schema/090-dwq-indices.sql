/*
  Indexes that keep the steps a user waits for from growing with the data.

  - Sales without a series are given one at every start: found through an index,
    the fix-up costs nothing once they have one, however many years of sales
    there are.
  - The product list's orders read from their end: the last products of the
    list come without reading the list from its start.
  - The document lists (entries, exits, transfers, counts) follow their order
    through an index both ways: opening one, or refreshing it with the last
    document current, does not sort every document of the years kept.

  A new database gets them here. A database in use gets them by running this
  file on it as well (isql-fb -i 090-dwq-indices.sql DATABASE): an index that
  is already there is left alone, so running the file again changes nothing.
*/

/* A transaction begun before the tables were made does not see their columns. */
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE nome VARCHAR(31);
  DECLARE ddl VARCHAR(200);
BEGIN
  FOR SELECT nome, ddl FROM (
        SELECT 'IX_DWQ_VENDAS_SERIE' AS nome,
               'CREATE INDEX IX_DWQ_VENDAS_SERIE ON DWQ_VENDAS (ID_SERIE)' AS ddl FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_PRODUTOS_CODIGO_D',
               'CREATE DESCENDING INDEX IX_DWQ_PRODUTOS_CODIGO_D ON DWQ_PRODUTOS (CD_PRODUTO)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_PRODUTOS_EAN_D',
               'CREATE DESCENDING INDEX IX_DWQ_PRODUTOS_EAN_D ON DWQ_PRODUTOS (CD_EAN)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_PRODUTOS_FABRICANTE_D',
               'CREATE DESCENDING INDEX IX_DWQ_PRODUTOS_FABRICANTE_D ON DWQ_PRODUTOS (CD_PRODUTO_FABRICANTE)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_PRODUTOS_DESCRICAO_D',
               'CREATE DESCENDING INDEX IX_DWQ_PRODUTOS_DESCRICAO_D ON DWQ_PRODUTOS (TX_DESCRICAO)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_ENTRADAS_CODIGO',
               'CREATE INDEX IX_DWQ_ENTRADAS_CODIGO ON DWQ_ENTRADAS (CD_ENTRADA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_ENTRADAS_CODIGO_D',
               'CREATE DESCENDING INDEX IX_DWQ_ENTRADAS_CODIGO_D ON DWQ_ENTRADAS (CD_ENTRADA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_SAIDAS_CODIGO',
               'CREATE INDEX IX_DWQ_SAIDAS_CODIGO ON DWQ_SAIDAS (CD_SAIDA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_SAIDAS_CODIGO_D',
               'CREATE DESCENDING INDEX IX_DWQ_SAIDAS_CODIGO_D ON DWQ_SAIDAS (CD_SAIDA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_TRANSFERENCIAS_CODIGO',
               'CREATE INDEX IX_DWQ_TRANSFERENCIAS_CODIGO ON DWQ_TRANSFERENCIAS (CD_TRANSFERENCIA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_TRANSFERENCIAS_CODIGO_D',
               'CREATE DESCENDING INDEX IX_DWQ_TRANSFERENCIAS_CODIGO_D ON DWQ_TRANSFERENCIAS (CD_TRANSFERENCIA)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_INVENTARIO_DATA',
               'CREATE INDEX IX_DWQ_INVENTARIO_DATA ON DWQ_INVENTARIO (DT_INVENTARIO)' FROM RDB$DATABASE
        UNION ALL SELECT 'IX_DWQ_INVENTARIO_DATA_D',
               'CREATE DESCENDING INDEX IX_DWQ_INVENTARIO_DATA_D ON DWQ_INVENTARIO (DT_INVENTARIO)' FROM RDB$DATABASE) AS indices
      WHERE NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = indices.nome)
      INTO :nome, :ddl
  DO
    EXECUTE STATEMENT ddl;
END^

SET TERM ; ^
