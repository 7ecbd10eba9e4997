var
  Rows: Integer;
begin
  Rows := 'none';
end.
