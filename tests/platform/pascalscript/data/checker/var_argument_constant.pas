procedure Twice(var Value: Integer);
begin
  Value := Value * 2;
end;

begin
  Twice(21);
end.
