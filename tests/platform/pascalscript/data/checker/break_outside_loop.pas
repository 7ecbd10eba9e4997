var
  Done: Boolean;
begin
  Done := True;
  if Done then
    Break;
end.
