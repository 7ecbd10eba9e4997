function Answer: Integer;
begin
end;

begin
  Answer := 42;
end.
