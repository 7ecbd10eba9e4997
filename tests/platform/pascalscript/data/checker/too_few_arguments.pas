var
  Name: string;
begin
  Name := ChangeFileExt('report.txt');
end.
