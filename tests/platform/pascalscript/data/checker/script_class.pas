type
  TCounter = class
    Count: Integer;
  end;
begin
end.
