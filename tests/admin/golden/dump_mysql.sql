# Orvena SQL Dump
# Version 6.1.2.345
# Tables of an Orvena catalogue
#
# 16.12.2026 03:15:00
SET NAMES utf8mb4;

# --------------------------------------------------------

#
# Structure for table `laender`
#

drop table if exists `laender`;
create table `laender` (
  `ukey` varchar(32) character set utf8mb4 not null,
  `caption` varchar(50) character set utf8mb4,
  `updated` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `created` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `creator` varchar(12) character set utf8mb4,
  `editor` varchar(12) character set utf8mb4,
  `laenderkennzeichen` varchar(3) character set utf8mb4,
  primary key (`ukey`)
) engine=innodb default charset=utf8mb4;


#
# Data for table `laender`
#

insert into `laender` (`ukey`,`caption`,`updated`,`created`,`creator`,`editor`,`laenderkennzeichen`) values ("0A1B2C3D4E5F60718293A4B5C6D7E8F9","Österreich \"Alpen\" l'Est","20261216031500","20261215120000","AB","CD","A\\");
insert into `laender` (`ukey`,`caption`,`updated`,`created`,`creator`,`editor`,`laenderkennzeichen`) values ("1A1B2C3D4E5F60718293A4B5C6D7E8F9","Straße nach C:\\","20261216031500","20261215120000","AB","CD",NULL);


# --------------------------------------------------------

#
# Structure for table `stichworte`
#

drop table if exists `stichworte`;
create table `stichworte` (
  `ukey` varchar(32) character set utf8mb4 not null,
  `caption` varchar(50) character set utf8mb4,
  `updated` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `created` varchar(14) character set utf8mb4 default '00000000000000' not null,
  `creator` varchar(12) character set utf8mb4,
  `editor` varchar(12) character set utf8mb4,
  primary key (`ukey`)
) engine=innodb default charset=utf8mb4;


#
# Data for table `stichworte`
#

insert into `stichworte` (`ukey`,`caption`,`updated`,`created`,`creator`,`editor`) values ("2A1B2C3D4E5F60718293A4B5C6D7E8F\\","Größe ä ö ü","20261216031500","20261215120000","AB","CD");

