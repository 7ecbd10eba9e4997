var
  A: Integer;
begin
  A := 1
  A := 2;
end.
