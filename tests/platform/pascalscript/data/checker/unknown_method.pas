var
  Db: TSQLiteDatabase;
begin
  Db := TSQLiteDatabase.Create(nil);
  Db.FileName := 'test.db';
  Db.Open;
  Db.Free;
end.
