function Greeting(const Who: string): string; forward;

procedure Hello;
begin
  writeln(Greeting('world'));
end;

begin
  Hello;
end.
