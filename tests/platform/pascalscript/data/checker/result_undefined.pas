function Twice(Value: Integer): Integer;
begin
  writeln(IntToHex(Value * 2, 4));
end;

begin
  Twice(2);
end.
