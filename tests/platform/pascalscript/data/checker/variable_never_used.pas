procedure Report;
var
  Unused: Integer;
  Used: string;
begin
  Used := 'x';
  writeln(Used);
end;

begin
  Report;
end.
