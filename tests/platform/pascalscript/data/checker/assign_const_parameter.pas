procedure Show(const Caption: string);
begin
  Caption := Caption + ':';
  writeln(Caption);
end;

begin
  Show('x');
end.
