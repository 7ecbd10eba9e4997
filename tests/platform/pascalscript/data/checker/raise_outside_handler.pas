begin
  writeln('x');
  raise;
end.
