{=== precedence and integer rules ===}
var
  A, B: Boolean;
  X, Big: Integer;
  L: Int64;
  Small: Byte;
begin
  writeln(IntToStr(2 + 3 * 4));
  A := True;
  B := False;
  if not A and B then writeln('T') else writeln('F');
  writeln(IntToStr(2 * -3));
  writeln(IntToStr(7 div -2));
  writeln(IntToStr(-7 mod 2));
  X := 5;
  writeln(IntToStr(X shl 3) + ' ' + IntToStr(X shr 2));
  Big := 2147483647;
  Big := Big + 1;
  writeln(IntToStr(Big));
  L := 3000000000;
  L := L * 4;
  writeln(IntToStr(L));
  X := 300;
  Small := X;
  writeln(IntToStr(Small));
  X := -1;
  writeln(IntToStr(X shr 28));
end.
{--- output ---}
14
F
-6
-3
-1
40 1
-2147483648
12000000000
44
15
{=== strings ===}
var
  S: string;
begin
  S := 'Hello';
  writeln(S[1] + S[Length(S)]);
  writeln(Copy(S, 4, 100) + '|' + Copy(S, 0, 2) + '|' + Copy(S, 9, 1) + '|');
  writeln(IntToStr(Pos('ll', S)) + IntToStr(Pos('z', S)));
  Delete(S, 2, 2);
  writeln(S);
  Insert('ye', S, 100);
  writeln(S);
  S := 'a' + #13#10 + 'b';
  writeln(IntToStr(Length(S)));
  writeln('it''s');
  case 'view' of
    'table': writeln('T');
  else
    writeln('other');
  end;
end.
{--- output ---}
Ho
lo|He||
30
Hlo
Hloye
4
it's
other
{=== loops with break continue exit ===}
procedure Loop;
var
  I: Integer;
  S: string;
begin
  S := '';
  for I := 1 to 10 do
  begin
    if I = 2 then Continue;
    if I = 5 then Break;
    S := S + IntToStr(I);
  end;
  writeln(S);
  I := 0;
  while True do
  begin
    Inc(I);
    try
      if I = 3 then
        Exit;
    finally
      writeln('finally ' + IntToStr(I));
    end;
  end;
end;

begin
  Loop;
  writeln('after');
end.
{--- output ---}
134
finally 1
finally 2
finally 3
after
{=== records copied and passed ===}
type
  TInner = record
    N: Integer;
  end;
  TOuter = record
    Name: string;
    Inner: TInner;
  end;

procedure ByValue(R: TOuter);
begin
  R.Inner.N := 99;
end;

procedure ByVar(var R: TOuter);
begin
  R.Inner.N := 7;
end;

var
  A, B: TOuter;
begin
  A.Name := 'a';
  A.Inner.N := 1;
  B := A;
  B.Inner.N := 2;
  ByValue(A);
  writeln(IntToStr(A.Inner.N) + IntToStr(B.Inner.N));
  ByVar(A);
  writeln(IntToStr(A.Inner.N));
end.
{--- output ---}
12
7
{=== arrays static dynamic shared ===}
var
  M, C: array[1..2, 1..3] of Integer;
  A, B: array of Integer;
  I, J: Integer;
begin
  for I := 1 to 2 do
    for J := 1 to 3 do
      M[I, J] := I * 10 + J;
  C := M;
  C[2, 3] := 0;
  writeln(IntToStr(M[2, 3]) + ' ' + IntToStr(C[2, 3]));
  SetLength(A, 3);
  A[0] := 5;
  B := A;
  B[1] := 6;
  writeln(IntToStr(A[1]));
  SetLength(B, 4);
  B[0] := 9;
  writeln(IntToStr(A[0]) + IntToStr(B[0]) + IntToStr(B[3]) + IntToStr(Length(B)));
end.
{--- output ---}
23 0
6
5904
{=== var and out parameters ===}
procedure Fill(out S: string; var N: Integer);
begin
  S := S + 'x';
  N := N + 1;
end;

var
  Text: string;
  A: array[0..1] of Integer;
begin
  Text := 'keep';
  A[1] := 41;
  Fill(Text, A[1]);
  writeln(Text + IntToStr(A[1]));
end.
{--- output ---}
x42
{=== sets ===}
type
  TOption = (opA, opB, opC, opD);
  TOptions = set of TOption;
var
  S, T: TOptions;
begin
  S := [opA, opC];
  T := [opC, opD];
  Include(S, opB);
  if opB in S then writeln('in');
  if [opA, opB, opC] = S then writeln('equal');
  if opC in S * T then writeln('both');
  if not (opC in S - T) then writeln('minus');
  if S + T = [opA..opD] then writeln('all');
end.
{--- output ---}
in
equal
both
minus
all
{=== variants ===}
var
  V, W: Variant;
  N: Integer;
  S: string;
begin
  V := 3;
  W := '4';
  N := V + W;
  writeln(IntToStr(N));
  V := 'abc';
  S := V + 'd';
  writeln(S);
  try
    N := V;
  except
    on E: Exception do
      writeln(E.Message);
  end;
end.
{--- output ---}
7
abcd
Could not convert variant of type (UnicodeString) into type (Integer)
{=== currency ===}
var
  C: Currency;
  I: Integer;
begin
  C := 1 / 3;
  writeln(IntToStr(Round(C * 10000)));
  C := 0;
  for I := 1 to 10 do
    C := C + 0.1;
  if C = 1 then writeln('exact');
end.
{--- output ---}
3333
exact
{=== array of const ===}
begin
  ShowArgs([1, 'two', 3.5, True, 'c', nil]);
end.
{--- output ---}
Integer:1
string:two
Extended:3.5
Boolean:1
Char:c
nil:0
{=== exceptions ===}
procedure Inner;
begin
  try
    raise EConvertError.Create('bad');
  finally
    writeln('inner finally');
  end;
end;

begin
  try
    Inner;
  except
    on E: EConvertError do
      writeln('convert ' + E.Message);
  else
    writeln('other');
  end;
  try
    try
      raise Exception.Create('first');
    except
      writeln('handled');
      raise;
    end;
  except
    on E: Exception do
      writeln('again ' + E.Message);
  end;
  try
    try
      writeln('a');
    finally
      writeln('b');
    end;
  finally
    writeln('c');
  end;
  try
    raise Exception.Create('x');
  except
    on E: EConvertError do
      writeln('wrong');
  else
    writeln('else');
  end;
end.
{--- output ---}
inner finally
convert bad
handled
again first
a
b
c
else
{=== recursion ===}
function Depth(N: Integer): Integer;
begin
  if N = 0 then
    Result := 0
  else
    Result := Depth(N - 1) + 1;
end;

function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Fib := N
  else
    Fib := Fib(N - 1) + Fib(N - 2);
end;

begin
  writeln(IntToStr(Depth(500)));
  writeln(IntToStr(Fib(20)));
end.
{--- output ---}
500
6765
{=== objects ===}
var
  O: TObject;
begin
  O := EConvertError.Create('x');
  writeln(O.ClassName);
  if O is Exception then writeln('is');
  writeln((O as Exception).Message);
  O.Free;
  O := nil;
  O.Free;
  writeln('done');
end.
{--- output ---}
EConvertError
is
x
done
{=== arrays resized while in use stay safe ===}
var
  A: array of Integer;

function Grow: Integer;
begin
  SetLength(A, 100000);
  Result := 1;
end;

procedure Bump(var N: Integer);
begin
  SetLength(A, 1000);
  N := N + 1;
end;

begin
  SetLength(A, 1);
  A[0] := 5;
  writeln(IntToStr(A[0] + Grow));
  SetLength(A, 1);
  A[0] := 1;
  { the argument's storage is the array as it was at the call: still valid, no longer the variable's }
  Bump(A[0]);
  writeln(IntToStr(A[0]) + ' ' + IntToStr(Length(A)));
end.
{--- output ---}
6
1 1000
{=== single precision when stored ===}
var
  F: Single;
  D: Double;
begin
  D := 0.1;
  F := D;
  if F <> D then writeln('rounded to float');
  D := F;
  if D = F then writeln('same after widening');
end.
{--- output ---}
rounded to float
same after widening
