-- Orvena SQL Dump
-- Version 6.1.2.345
-- Tables of an Orvena catalogue
--
-- 16.12.2026 03:15:00

-- --------------------------------------------------------

--
-- Structure for table `laender`
--

drop table laender;
create table laender (
  ukey varchar(32) not null,
  caption varchar(50),
  updated varchar(14) default '00000000000000' not null,
  created varchar(14) default '00000000000000' not null,
  creator varchar(12),
  editor varchar(12),
  laenderkennzeichen varchar(3),
  primary key (ukey)
) ;


--
-- Data for table `laender`
--

insert into laender (ukey,caption,updated,created,creator,editor,laenderkennzeichen) values ('0A1B2C3D4E5F60718293A4B5C6D7E8F9','Österreich "Alpen" l''Est','20261216031500','20261215120000','AB','CD','A\');
insert into laender (ukey,caption,updated,created,creator,editor,laenderkennzeichen) values ('1A1B2C3D4E5F60718293A4B5C6D7E8F9','Straße nach C:\','20261216031500','20261215120000','AB','CD',NULL);


-- --------------------------------------------------------

--
-- Structure for table `stichworte`
--

drop table stichworte;
create table stichworte (
  ukey varchar(32) not null,
  caption varchar(50),
  updated varchar(14) default '00000000000000' not null,
  created varchar(14) default '00000000000000' not null,
  creator varchar(12),
  editor varchar(12),
  primary key (ukey)
) ;


--
-- Data for table `stichworte`
--

insert into stichworte (ukey,caption,updated,created,creator,editor) values ('2A1B2C3D4E5F60718293A4B5C6D7E8F\','Größe ä ö ü','20261216031500','20261215120000','AB','CD');

