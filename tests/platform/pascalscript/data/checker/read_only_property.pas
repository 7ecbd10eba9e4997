var
  Db: TSQLiteDatabase;
begin
  Db := TSQLiteDatabase.Create(nil);
  Db.InTransaction := True;
end.
