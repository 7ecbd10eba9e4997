var
  T: TSystemTime;
begin
  with T do
    wYear := 2024;
end.
