var
  Code: Integer;
begin
  Code := 3;
  case Code of
    1, 2: writeln('low');
    3..5: writeln('middle');
    4: writeln('four');
  end;
end.
