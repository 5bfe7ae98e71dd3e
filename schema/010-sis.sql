/*
  System tables shared by every module of the suite (SIS_).

  Conventions of the whole schema: dialect 1 (DATE holds date and time),
  character set WIN1252, text columns VARCHAR, one-letter flags VARCHAR(1).
  Keys are plain integers handed out by the program from SIS_CODIGOS, so no
  generators are needed. Foreign keys have no cascades: deleting a row that
  other rows still point at is refused by the database.

  Files run in name order: this one first, since the other modules' tables
  point at it.
*/

/* The company using the program: a single row, ID_EMPRESA 1. */
CREATE TABLE SIS_EMPRESA (
  ID_EMPRESA           INTEGER NOT NULL,
  TX_NOME              VARCHAR(100),
  TX_FANTASIA          VARCHAR(40),
  TX_ENDERECO          VARCHAR(100),
  NR_NUMERO            INTEGER,
  TX_COMPLEMENTO       VARCHAR(20),
  TX_BAIRRO            VARCHAR(60),
  TX_CIDADE            VARCHAR(60),
  CD_CIDADE            VARCHAR(10),
  TX_ESTADO            VARCHAR(2),
  TX_CEP               VARCHAR(9),
  TX_TELEFONE          VARCHAR(20),
  TX_EMAIL             VARCHAR(60),
  TX_WEBSITE           VARCHAR(60),
  TX_CNPJ              VARCHAR(18),
  TX_IE                VARCHAR(20),
  TX_IM                VARCHAR(20),
  BL_LOGOMARCA         BLOB SUB_TYPE 0,     /* the logo, a bitmap */
  TX_EMAIL_CONTA       VARCHAR(40),
  TX_EMAIL_USUARIO     VARCHAR(40),
  TX_EMAIL_SENHA       VARCHAR(40),
  TX_EMAIL_SMTP        VARCHAR(40),
  TX_EMAIL_POP         VARCHAR(40),
  TX_LOGOMARCA         VARCHAR(40),
  ID_USUARIO           INTEGER,
  DT_ATUALIZACAO       DATE,
  TX_EMAIL_SMTP_PORTA  INTEGER,
  TX_EMAIL_POP_PORTA   INTEGER,
  TL_EMAIL_ASSINATURA  BLOB SUB_TYPE 1,
  CONSTRAINT PK_SIS_EMPRESA PRIMARY KEY (ID_EMPRESA)
);

/* One counter per table name: the last record ID handed out. The name is
   the key, so renaming a counter can never leave two of the same name. */
CREATE TABLE SIS_CODIGOS (
  TX_TABELA       VARCHAR(60) NOT NULL,
  ID_CODIGO       INTEGER,
  DT_ATUALIZACAO  DATE,
  CONSTRAINT PK_SIS_CODIGOS PRIMARY KEY (TX_TABELA)
);

/* User groups; the rights of a group are in SIS_GRUPOS_ACESSOS.
   ID_USUARIO is who changed the row last (0 for the group seeded before
   anybody logged in). */
CREATE TABLE SIS_GRUPOS (
  TX_DESCRICAO    VARCHAR(60),
  ID_GRUPO        INTEGER NOT NULL,
  ID_USUARIO      INTEGER NOT NULL,
  DT_ATUALIZACAO  DATE,
  CONSTRAINT PK_SIS_GRUPOS PRIMARY KEY (ID_GRUPO)
);

/* Users of the program. Names and passwords are VARCHAR: the login compares
   them exactly, and CHAR padding would get in the way. No unique login name:
   with duplicates the first by TX_NOME wins. */
CREATE TABLE SIS_USUARIOS (
  TX_NOME               VARCHAR(60),
  ID_USUARIO            INTEGER NOT NULL,
  TX_USUARIO            VARCHAR(20),
  TX_DESCRICAO          VARCHAR(100),
  TX_SENHA              VARCHAR(20),
  TX_SENHA2             VARCHAR(20),
  ID_GRUPO              INTEGER,
  ID_FUNCIONARIO        INTEGER,
  TP_DESATIVADA         VARCHAR(1),
  TP_BLOQUEADA          VARCHAR(1),
  TP_ALTERAR_LOGON      VARCHAR(1),
  TP_ALTERAR_SENHA      VARCHAR(1),
  TP_AVISO_BACKUP       VARCHAR(1),
  TP_AVISO_ATUALIZACAO  VARCHAR(1),
  TP_VALIDADE           VARCHAR(1),
  TP_CENTROSCUSTO       VARCHAR(1),
  TX_EMAIL_NOME         VARCHAR(60),
  TX_EMAIL_CONTA        VARCHAR(60),
  TX_EMAIL_POP          VARCHAR(60),
  TX_EMAIL_SMTP         VARCHAR(60),
  TX_EMAIL_USUARIO      VARCHAR(40),
  TX_EMAIL_SENHA        VARCHAR(40),
  TX_EMAIL_COPIA        VARCHAR(60),
  TX_EMAIL_POP_PORTA    VARCHAR(10),
  TX_EMAIL_SMTP_PORTA   VARCHAR(10),
  TP_EMAIL_SSL          VARCHAR(1),
  DT_SENHA              DATE,
  DT_ATUALIZACAO        DATE,
  TP_USUARIO            VARCHAR(1),
  CONSTRAINT PK_SIS_USUARIOS PRIMARY KEY (ID_USUARIO),
  /* a group with users cannot be deleted */
  CONSTRAINT FK_SIS_USUARIOS_GRUPO FOREIGN KEY (ID_GRUPO)
    REFERENCES SIS_GRUPOS (ID_GRUPO)
);

/* Access codes ("PMQ.02.15"), one row per code, in a tree by ID_PARENT. */
CREATE TABLE SIS_ACESSOS (
  ID_ACESSO     INTEGER NOT NULL,
  ID_PARENT     INTEGER,
  CD_ACESSO     VARCHAR(20),
  TP_DESCRICAO  VARCHAR(1),
  TX_DESCRICAO  VARCHAR(100),
  TP_ACESSO     VARCHAR(1),
  CONSTRAINT PK_SIS_ACESSOS PRIMARY KEY (ID_ACESSO)
);

/* The rights check looks a code up by its text: keep it to one row. */
CREATE UNIQUE INDEX UX_SIS_ACESSOS_CD_ACESSO ON SIS_ACESSOS (CD_ACESSO);

/* The right of a group to an access code: TP_ACESSO "S" allowed, "N"
   refused, "C" refused and shown apart by the rights screens. */
CREATE TABLE SIS_GRUPOS_ACESSOS (
  ID_GRUPO        INTEGER NOT NULL,
  TP_ACESSO       VARCHAR(1),
  ID_USUARIO      INTEGER NOT NULL,
  DT_ATUALIZACAO  DATE,
  ID_ACESSO       INTEGER NOT NULL,
  TP_SENHA        VARCHAR(1),
  CONSTRAINT PK_SIS_GRUPOS_ACESSOS PRIMARY KEY (ID_GRUPO, ID_ACESSO),
  /* neither a group nor a code that still has rights can be deleted */
  CONSTRAINT FK_SIS_GRUPOS_ACESSOS_GRUPO FOREIGN KEY (ID_GRUPO)
    REFERENCES SIS_GRUPOS (ID_GRUPO),
  CONSTRAINT FK_SIS_GRUPOS_ACESSOS_ACESSO FOREIGN KEY (ID_ACESSO)
    REFERENCES SIS_ACESSOS (ID_ACESSO)
);

/* Version of the database, compared with the program's at every connection.
   No key: the table holds one row at most. A new database gets a row with
   no column set; the default and the trigger below turn its missing version
   into an empty one (which every program version accepts) whether the
   insert leaves the column out or sends it as null. */
CREATE TABLE SIS_VERSAO (
  CD_VERSAO     VARCHAR(10) DEFAULT '' NOT NULL,
  CD_ANTERIOR   VARCHAR(10),
  CD_ATUALIZAR  VARCHAR(10)
);

SET TERM ^ ;
CREATE TRIGGER SIS_VERSAO_BIU FOR SIS_VERSAO
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
  IF (NEW.CD_VERSAO IS NULL) THEN
    NEW.CD_VERSAO = '';
END^
SET TERM ; ^

/* Document numbering per table: the last number issued, as zero-padded text
   ("00042"), and whether it is automatic (TP_AUTOMATICO "S"). */
CREATE TABLE SIS_NUMERACAO (
  TX_TABELA       VARCHAR(60) NOT NULL,
  TX_DESCRICAO    VARCHAR(60),
  CD_NUMERACAO    VARCHAR(10),
  TP_AUTOMATICO   VARCHAR(1),
  ID_USUARIO      INTEGER,
  DT_ATUALIZACAO  DATE,
  CONSTRAINT PK_SIS_NUMERACAO PRIMARY KEY (TX_TABELA)
);

/* Report layouts, found by their name TX_RELATORIO. The name is not made
   unique: the database ignores trailing blanks when comparing, and two
   reports may differ only by one. The layout is kept as bytes. */
CREATE TABLE SIS_RELATORIOS (
  ID_RELATORIO    INTEGER NOT NULL,
  CD_RELATORIO    VARCHAR(100),
  TX_RELATORIO    VARCHAR(100),
  TL_RELATORIO    BLOB SUB_TYPE 0,
  TP_PADRAO       VARCHAR(1),
  ID_USUARIO      INTEGER,
  DT_ATUALIZACAO  DATE,
  CONSTRAINT PK_SIS_RELATORIOS PRIMARY KEY (ID_RELATORIO)
);

/* Backup settings of the suite's backup tool: a single row, ID_BACKUP 1. */
CREATE TABLE SIS_BACKUP (
  ID_BACKUP         INTEGER NOT NULL,
  HR_BACKUP_1       VARCHAR(5),
  HR_BACKUP_2       VARCHAR(5),
  HR_BACKUP_3       VARCHAR(5),
  HR_BACKUP_4       VARCHAR(5),
  TX_DIR_HDD        VARCHAR(200),
  TX_DIR_CDR        VARCHAR(200),
  TP_COMPACTAR      VARCHAR(1),
  TX_SENHA          VARCHAR(20),
  TX_FTP_SERVIDOR   VARCHAR(60),
  TX_FTP_PORTA      VARCHAR(10),
  TX_FTP_USUARIO    VARCHAR(40),
  TX_FTP_SENHA      VARCHAR(40),
  TX_FTP_DIRETORIO  VARCHAR(200),
  ID_USUARIO        INTEGER,
  DT_ATUALIZACAO    DATE,
  CONSTRAINT PK_SIS_BACKUP PRIMARY KEY (ID_BACKUP)
);

/* Proxy and mail settings: a single row, ID_INTERNET 1. */
CREATE TABLE SIS_INTERNET (
  ID_INTERNET        INTEGER NOT NULL,
  TP_PROXY           VARCHAR(1),
  TX_PROXY_SERVIDOR  VARCHAR(40),
  TX_PROXY_PORTA     VARCHAR(10),
  TX_PROXY_USUARIO   VARCHAR(40),
  TX_PROXY_SENHA     VARCHAR(40),
  TX_EMAIL_CONTA     VARCHAR(40),
  TX_EMAIL_USUARIO   VARCHAR(40),
  TX_EMAIL_SENHA     VARCHAR(40),
  TX_EMAIL_SMTP      VARCHAR(40),
  TX_EMAIL_POP       VARCHAR(40),
  ID_USUARIO         INTEGER,
  DT_ATUALIZACAO     DATE,
  CONSTRAINT PK_SIS_INTERNET PRIMARY KEY (ID_INTERNET)
);

CREATE TABLE SIS_IMPRESSORAS (
  TX_DESCRICAO    VARCHAR(60),
  TX_PORTA        VARCHAR(60),
  ID_IMPRESSORA   INTEGER NOT NULL,
  ID_USUARIO      INTEGER,
  DT_ATUALIZACAO  DATE,
  CONSTRAINT PK_SIS_IMPRESSORAS PRIMARY KEY (ID_IMPRESSORA)
);

/* Database migrations applied, one row each. */
CREATE TABLE SIS_MIGRACOES (
  ID_MIGRACAO   INTEGER NOT NULL,
  TX_DESCRICAO  VARCHAR(40),
  DT_MIGRACAO   DATE,
  CONSTRAINT PK_SIS_MIGRACOES PRIMARY KEY (ID_MIGRACAO)
);
