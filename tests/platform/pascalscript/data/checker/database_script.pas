program ListTables;

var
  Db: TSQLiteDatabase;
  Query: TSQLiteQuery;
  Names: string;
  Count: Integer;
begin
  Db := GetCurrentDatabase;
  if Db = nil then
  begin
    writeln('No database is open.');
    Exit;
  end;
  Query := TSQLiteQuery.Create(nil);
  try
    Query.Database := Db;
    Query.SQL := 'SELECT name FROM sqlite_master WHERE type = ''table'' ORDER BY name';
    Query.Open;
    Count := 0;
    while not Query.Eof do
    begin
      if Names <> '' then
        Names := Names + ', ';
      Names := Names + Query.FieldByName('name').AsString;
      Inc(Count);
      Query.Next;
    end;
    writeln(Format('%d tables: %s', [Count, Names]));
    DisplayData(Query);
  finally
    Query.Free;
  end;
end.
