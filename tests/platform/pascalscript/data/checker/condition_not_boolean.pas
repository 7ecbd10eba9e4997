var
  N: Integer;
begin
  N := 3;
  if N then
    writeln('yes');
end.
