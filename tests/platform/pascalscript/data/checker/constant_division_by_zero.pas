const
  Size = 10;
  Half = Size div (Size - 10);
begin
end.
