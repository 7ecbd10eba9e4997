var
  Name: string;
begin
  Name := ExtractFileName('c:\data\report.txt', True);
end.
