var
  I: Integer;
begin
  for I := 1 to 10 do
    if I = 5 then
      I := 10;
end.
