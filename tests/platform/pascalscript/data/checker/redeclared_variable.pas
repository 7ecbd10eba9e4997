var
  Count: Integer;
  Name: string;
  count: Integer;
begin
end.
