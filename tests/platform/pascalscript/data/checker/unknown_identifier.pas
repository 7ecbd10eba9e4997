program UnknownIdentifier;
begin
  Total := 1;
end.
