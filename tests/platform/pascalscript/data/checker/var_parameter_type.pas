var
  Year, Month: Word;
  Day: Integer;
begin
  DecodeDate(Now, Year, Month, Day);
end.
