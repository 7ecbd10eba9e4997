begin
  try
    writeln('work');
  except
    on E: Integer do
      writeln('never');
  end;
end.
