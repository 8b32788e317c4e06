-- The rights a Quillbox workstation needs on DATA.gdb, granted to the database user QUILLBOX.
-- Run by SYSDBA (or the database's owner) with isql-fb after a first start of Quillbox as that
-- owner has completed the schema (README, "Several workstations on one Firebird server"):
--   isql-fb -user SYSDBA -password <password> -i workstation-user.sql dbserver:/path/DATA.gdb
-- Quillbox itself grants its own tables SERIESAGGREGATES and SERIESKEYS to every user; the
-- change event needs no right.
grant select, insert, update, delete on MEASUREMENT to user QUILLBOX;
grant select, insert, update, delete on MEASUREMENTVALUE to user QUILLBOX;
grant select, insert, update, delete on CUSTOMER to user QUILLBOX;
grant usage on generator GEN_MEASUREMENT_ID to user QUILLBOX;
commit;
