const
  Greeting = 'Hello';
type
  TColorKind = (ckRed, ckGreen);
var
  Kind: TColorKind;

procedure Unused;
begin
  Kind := ckGreen;
end;
