begin
  if True then
    writeln('x');
