{=== unknown identifier ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F01;
uses SysUtils;
begin
  Count := 1;
end.
{=== string assigned to integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F02;
uses SysUtils;
var
  N: Integer;
begin
  N := 'ten';
end.
{=== integer assigned to string ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F03;
uses SysUtils;
var
  S: string;
begin
  S := 10;
end.
{=== real assigned to integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F04;
uses SysUtils;
var
  N: Integer;
begin
  N := 1.5;
end.
{=== redeclared variable ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F05;
uses SysUtils;
var
  A: Integer;
  A: string;
begin
end.
{=== redeclared parameter ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F06;
uses SysUtils;
procedure P(A: Integer; A: string);
begin
end;

begin
end.
{=== missing semicolon between statements ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F07;
uses SysUtils;
var
  A: Integer;
begin
  A := 1
  A := 2;
end.
{=== missing end ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F08;
uses SysUtils;
begin
  writeln('x');
{=== missing then ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F09;
uses SysUtils;
var
  A: Integer;
begin
  A := 1;
  if A = 1 writeln('one');
end.
{=== missing do ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F10;
uses SysUtils;
var
  I: Integer;
begin
  for I := 1 to 3 writeln('x');
end.
{=== var argument given a constant ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F11;
uses SysUtils;
procedure Twice(var N: Integer);
begin
  N := N * 2;
end;

begin
  Twice(4);
end.
{=== var argument of another type ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F12;
uses SysUtils;
procedure Twice(var N: Integer);
begin
  N := N * 2;
end;

var
  B: Int64;
begin
  Twice(B);
end.
{=== assignment to a const parameter ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F13;
uses SysUtils;
procedure Show(const S: string);
begin
  S := 'x';
end;

begin
  Show('a');
end.
{=== assignment to the for variable ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F14;
uses SysUtils;
var
  I: Integer;
begin
  for I := 1 to 3 do
    I := 5;
end.
{=== break outside a loop ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F15;
uses SysUtils;
begin
  Break;
end.
{=== continue outside a loop ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F16;
uses SysUtils;
begin
  if True then
    Continue;
end.
{=== unsatisfied forward declaration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F17;
uses SysUtils;
procedure Later; forward;

begin
  Later;
end.
{=== duplicate case label ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F18;
uses SysUtils;
var
  N: Integer;
begin
  N := 1;
  case N of
    1: writeln('a');
    1: writeln('b');
  end;
end.
{=== overlapping case ranges ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F19;
uses SysUtils;
var
  N: Integer;
begin
  N := 1;
  case N of
    1..5: writeln('a');
    3..8: writeln('b');
  end;
end.
{=== too few arguments ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F20;
uses SysUtils;
function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;

begin
  writeln(IntToStr(Add(1)));
end.
{=== too many arguments ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F21;
uses SysUtils;
function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;

begin
  writeln(IntToStr(Add(1, 2, 3)));
end.
{=== argument of the wrong type ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F22;
uses SysUtils;
procedure Say(const S: string);
begin
  writeln(S);
end;

begin
  Say(12);
end.
{=== handler for a non class ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F23;
uses SysUtils;
begin
  try
    writeln('x');
  except
    on E: Integer do
      writeln('y');
  end;
end.
{=== condition not boolean ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F24;
uses SysUtils;
var
  N: Integer;
begin
  N := 1;
  if N then
    writeln('x');
end.
{=== while condition not boolean ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F25;
uses SysUtils;
var
  S: string;
begin
  S := 'x';
  while S do
    S := '';
end.
{=== string plus integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F26;
uses SysUtils;
var
  S: string;
begin
  S := 'n' + 1;
end.
{=== div on reals ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F27;
uses SysUtils;
var
  D: Double;
begin
  D := 7.5 div 2;
end.
{=== mod on reals ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F28;
uses SysUtils;
var
  D: Double;
begin
  D := 7.5;
  D := D mod 2;
end.
{=== not on a string ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F29;
uses SysUtils;
var
  S: string;
begin
  S := 'a';
  S := not S;
end.
{=== unknown record field ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F30;
uses SysUtils;
type
  TPoint = record
    X, Y: Integer;
  end;
var
  P: TPoint;
begin
  P.Z := 1;
end.
{=== field of an integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F31;
uses SysUtils;
var
  N: Integer;
begin
  N.X := 1;
end.
{=== index of an integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F32;
uses SysUtils;
var
  N: Integer;
begin
  N[1] := 1;
end.
{=== integer to enumeration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F33;
uses SysUtils;
type
  TState = (stA, stB);
var
  S: TState;
begin
  S := 1;
end.
{=== unrelated enumerations ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F34;
uses SysUtils;
type
  TA = (aOne, aTwo);
  TB = (bOne, bTwo);
var
  A: TA;
begin
  A := bOne;
end.
{=== set element of another type ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F35;
uses SysUtils;
type
  TOption = (opA, opB);
  TOptions = set of TOption;
var
  O: TOptions;
begin
  O := [opA, 5];
end.
{=== case on a real ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F36;
uses SysUtils;
var
  D: Double;
begin
  D := 1;
  case D of
    1: writeln('x');
  end;
end.
{=== case label not constant ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F37;
uses SysUtils;
var
  N, M: Integer;
begin
  N := 1;
  M := 1;
  case N of
    M: writeln('x');
  end;
end.
{=== raise an integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F38;
uses SysUtils;
begin
  raise 5;
end.
{=== result in a procedure ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F39;
uses SysUtils;
procedure P;
begin
  Result := 1;
end;

begin
  P;
end.
{=== procedure used as a value ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F40;
uses SysUtils;
procedure P;
begin
end;

var
  N: Integer;
begin
  N := P;
end.
{=== ord of a real ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F41;
uses SysUtils;
var
  N: Integer;
begin
  N := Ord(1.5);
end.
{=== chr of a string ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F42;
uses SysUtils;
var
  C: Char;
begin
  C := Chr('a');
end.
{=== length of an integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F43;
uses SysUtils;
var
  N: Integer;
begin
  N := Length(5);
end.
{=== inc of a constant ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F44;
uses SysUtils;
begin
  Inc(5);
end.
{=== setlength of an integer ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F45;
uses SysUtils;
var
  N: Integer;
begin
  SetLength(N, 3);
end.
{=== constant division by zero ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F46;
uses SysUtils;
const
  Zero = 0;
  Bad = 10 div Zero;
begin
end.
{=== unterminated string ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F47;
uses SysUtils;
begin
  writeln('open);
end.
{=== assignment to a constant ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F48;
uses SysUtils;
const
  Limit = 10;
begin
  Limit := 5;
end.
{=== unknown type ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F49;
uses SysUtils;
var
  X: TNoSuchType;
begin
end.
{=== string to char ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F50;
uses SysUtils;
var
  C: Char;
begin
  C := 'ab';
end.
{=== call of an unknown method ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F51;
uses SysUtils;
var
  O: TObject;
begin
  O := TObject.Create;
  O.Launch;
end.
{=== missing begin ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program F52;
uses SysUtils;
var
  N: Integer;
  N := 1;
end.
