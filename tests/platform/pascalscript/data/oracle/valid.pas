{=== arithmetic precedence ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P01;
uses SysUtils;
begin
  writeln(IntToStr(2 + 3 * 4));
  writeln(IntToStr((2 + 3) * 4));
  writeln(IntToStr(2 * -3));
end.
{=== integer division and modulo ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P02;
uses SysUtils;
begin
  writeln(IntToStr(7 div -2));
  writeln(IntToStr(-7 mod 2));
  writeln(IntToStr(17 mod 5));
end.
{=== shifts on a variable ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P03;
uses SysUtils;
var
  X: Integer;
begin
  X := 5;
  writeln(IntToStr(X shl 3));
  writeln(IntToStr(X shr 2));
end.
{=== boolean logic ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P04;
uses SysUtils;
var
  A, B: Boolean;
begin
  A := True;
  B := False;
  if not A and B then writeln('yes') else writeln('no');
  if A or B then writeln('or');
  if A xor B then writeln('xor');
end.
{=== bitwise integers ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P05;
uses SysUtils;
var
  Flags: Integer;
begin
  Flags := 12;
  writeln(IntToStr(Flags and 4));
  writeln(IntToStr(Flags or 3));
  writeln(IntToStr(Flags xor 8));
  writeln(IntToStr(not Flags));
end.
{=== int64 beyond 32 bits ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P06;
uses SysUtils;
var
  Big: Int64;
begin
  Big := 3000000000;
  Big := Big * 3;
  writeln(IntToStr(Big));
end.
{=== byte arithmetic ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P07;
uses SysUtils;
var
  B: Byte;
  I: Integer;
begin
  B := 200;
  I := B + B;
  writeln(IntToStr(I));
end.
{=== string indexes ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P08;
uses SysUtils;
var
  S: string;
begin
  S := 'Hello';
  writeln(S[1] + S[5]);
  S[1] := 'J';
  writeln(S);
end.
{=== string length and copy ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P09;
uses SysUtils;
var
  S: string;
begin
  S := 'database';
  writeln(IntToStr(Length(S)));
  writeln(Copy(S, 5, 4));
  writeln(Copy(S, 1, 4));
end.
{=== pos delete insert ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P10;
uses SysUtils;
var
  S: string;
begin
  S := 'table_name';
  writeln(IntToStr(Pos('_', S)));
  Delete(S, 6, 1);
  writeln(S);
  Insert(' ', S, 6);
  writeln(S);
end.
{=== doubled quotes and characters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P11;
uses SysUtils;
var
  S: string;
begin
  S := 'it''s';
  writeln(S);
  S := 'a' + #65 + #$42 + 'c';
  writeln(S);
end.
{=== string case with else ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P12;
uses SysUtils;
var
  Kind: string;
begin
  Kind := 'view';
  case Kind of
    'table': writeln('T');
    'view', 'trigger': writeln('V');
  else
    writeln('?');
  end;
end.
{=== ordinal case with ranges ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P13;
uses SysUtils;
var
  N: Integer;
begin
  for N := 0 to 12 do
    case N of
      0: writeln('zero');
      1..3: writeln('few');
      4, 5, 6: writeln('some');
    else
      writeln('many');
    end;
end.
{=== for downto ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P14;
uses SysUtils;
var
  I: Integer;
  S: string;
begin
  S := '';
  for I := 5 downto 1 do
    S := S + IntToStr(I);
  writeln(S);
end.
{=== while with break ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P15;
uses SysUtils;
var
  I: Integer;
begin
  I := 0;
  while True do
  begin
    Inc(I);
    if I > 4 then
      Break;
  end;
  writeln(IntToStr(I));
end.
{=== repeat with continue ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P16;
uses SysUtils;
var
  I, Sum: Integer;
begin
  I := 0;
  Sum := 0;
  repeat
    Inc(I);
    if Odd(I) then
      Continue;
    Sum := Sum + I;
  until I >= 10;
  writeln(IntToStr(Sum));
end.
{=== exit from procedure ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P17;
uses SysUtils;
procedure Report(N: Integer);
begin
  if N < 0 then
    Exit;
  writeln(IntToStr(N));
end;

begin
  Report(-1);
  Report(3);
end.
{=== function result variable ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P18;
uses SysUtils;
function Square(N: Integer): Integer;
begin
  Result := N * N;
end;

begin
  writeln(IntToStr(Square(9)));
end.
{=== function name as result ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P19;
uses SysUtils;
function Cube(N: Integer): Integer;
begin
  Cube := N * N * N;
end;

begin
  writeln(IntToStr(Cube(3)));
end.
{=== recursion ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P20;
uses SysUtils;
function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
end;

begin
  writeln(IntToStr(Fib(15)));
end.
{=== forward declaration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P21;
uses SysUtils;
function IsEven(N: Integer): Boolean; forward;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then
    Result := False
  else
    Result := IsEven(N - 1);
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then
    Result := True
  else
    Result := IsOdd(N - 1);
end;

begin
  if IsEven(10) then writeln('even');
end.
{=== var parameters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P22;
uses SysUtils;
procedure Swap(var A, B: Integer);
var
  T: Integer;
begin
  T := A;
  A := B;
  B := T;
end;

var
  X, Y: Integer;
begin
  X := 1;
  Y := 2;
  Swap(X, Y);
  writeln(IntToStr(X) + IntToStr(Y));
end.
{=== out parameters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P23;
uses SysUtils;
procedure Split(const Full: string; out Left, Right: string);
var
  P: Integer;
begin
  P := Pos('.', Full);
  Left := Copy(Full, 1, P - 1);
  Right := Copy(Full, P + 1, Length(Full));
end;

var
  A, B: string;
begin
  Split('main.users', A, B);
  writeln(A);
  writeln(B);
end.
{=== const parameters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P24;
uses SysUtils;
function Greet(const Name: string): string;
begin
  Result := 'Hello, ' + Name;
end;

begin
  writeln(Greet('world'));
end.
{=== records ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P25;
uses SysUtils;
type
  TPoint = record
    X, Y: Integer;
  end;
var
  P, Q: TPoint;
begin
  P.X := 1;
  P.Y := 2;
  Q := P;
  Q.X := 10;
  writeln(IntToStr(P.X) + ',' + IntToStr(Q.X));
end.
{=== nested records ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P26;
uses SysUtils;
type
  TSize = record
    Width, Height: Integer;
  end;
  TRect = record
    Left, Top: Integer;
    Size: TSize;
  end;
var
  R: TRect;
begin
  R.Size.Width := 30;
  R.Size.Height := 40;
  writeln(IntToStr(R.Size.Width * R.Size.Height));
end.
{=== record by value and by var ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P27;
uses SysUtils;
type
  TCounter = record
    Count: Integer;
  end;

procedure Bump(C: TCounter);
begin
  C.Count := C.Count + 1;
end;

procedure BumpVar(var C: TCounter);
begin
  C.Count := C.Count + 1;
end;

var
  C: TCounter;
begin
  C.Count := 0;
  Bump(C);
  BumpVar(C);
  writeln(IntToStr(C.Count));
end.
{=== static array ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P28;
uses SysUtils;
var
  A: array[1..5] of Integer;
  I, Sum: Integer;
begin
  for I := 1 to 5 do
    A[I] := I * I;
  Sum := 0;
  for I := Low(A) to High(A) do
    Sum := Sum + A[I];
  writeln(IntToStr(Sum));
end.
{=== two dimensional array ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P29;
uses SysUtils;
var
  M: array[0..2, 0..2] of Integer;
  I, J: Integer;
begin
  for I := 0 to 2 do
    for J := 0 to 2 do
      M[I, J] := I * 3 + J;
  writeln(IntToStr(M[2, 1]));
end.
{=== dynamic array ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P30;
uses SysUtils;
var
  A: array of Integer;
  I: Integer;
begin
  SetLength(A, 4);
  for I := 0 to High(A) do
    A[I] := I + 1;
  writeln(IntToStr(Length(A)) + ' ' + IntToStr(A[3]));
end.
{=== dynamic array shared ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P31;
uses SysUtils;
var
  A, B: array of Integer;
begin
  SetLength(A, 2);
  A[0] := 1;
  B := A;
  B[0] := 5;
  writeln(IntToStr(A[0]));
end.
{=== enumerations ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P32;
uses SysUtils;
type
  TState = (stIdle, stRunning, stDone);
var
  S: TState;
begin
  S := stRunning;
  writeln(IntToStr(Ord(S)));
  S := Succ(S);
  if S = stDone then writeln('done');
end.
{=== for over enumeration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P33;
uses SysUtils;
type
  TDay = (Mon, Tue, Wed);
var
  D: TDay;
  N: Integer;
begin
  N := 0;
  for D := Mon to Wed do
    N := N + Ord(D);
  writeln(IntToStr(N));
end.
{=== sets of enumeration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P34;
uses SysUtils;
type
  TOption = (opRead, opWrite, opCreate);
  TOptions = set of TOption;
var
  O: TOptions;
begin
  O := [opRead];
  Include(O, opWrite);
  if opWrite in O then writeln('write');
  Exclude(O, opRead);
  if not (opRead in O) then writeln('no read');
end.
{=== set operations ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P35;
uses SysUtils;
type
  TDigits = set of 0..9;
var
  A, B: TDigits;
begin
  A := [1, 2, 3];
  B := [3, 4];
  if 3 in A * B then writeln('both');
  if 4 in A + B then writeln('either');
  if not (3 in A - B) then writeln('minus');
end.
{=== char sets ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P36;
uses SysUtils;
var
  Letters: set of Char;
  C: Char;
  N: Integer;
begin
  Letters := ['a'..'z', 'A'..'Z', '_'];
  N := 0;
  for C := '0' to 'z' do
    if C in Letters then
      Inc(N);
  writeln(IntToStr(N));
end.
{=== constants ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P37;
uses SysUtils;
const
  MaxRows = 100;
  Title = 'Report';
  Half = MaxRows div 2;
begin
  writeln(Title + ' ' + IntToStr(Half));
end.
{=== typed constants ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P38;
uses SysUtils;
const
  Limit: Integer = 10;
  Name: string = 'limit';
begin
  writeln(Name + '=' + IntToStr(Limit));
end.
{=== constant expressions ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P39;
uses SysUtils;
const
  A = Ord('A');
  B = Chr(A + 1);
  C = High(Byte) - Low(Byte);
begin
  writeln(B + IntToStr(C));
end.
{=== try finally ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P40;
uses SysUtils;
begin
  try
    writeln('body');
  finally
    writeln('cleanup');
  end;
end.
{=== try except with class ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P41;
uses SysUtils;
begin
  try
    raise Exception.Create('failed');
  except
    on E: Exception do
      writeln(E.Message);
  end;
end.
{=== try except else ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P42;
uses SysUtils;
begin
  try
    raise EConvertError.Create('bad number');
  except
    on E: EConvertError do
      writeln('convert: ' + E.Message);
  else
    writeln('other');
  end;
end.
{=== reraise ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P43;
uses SysUtils;
begin
  try
    try
      raise Exception.Create('inner');
    except
      writeln('handled once');
      raise;
    end;
  except
    on E: Exception do
      writeln('again: ' + E.Message);
  end;
end.
{=== nested finally ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P44;
uses SysUtils;
begin
  try
    try
      writeln('a');
    finally
      writeln('b');
    end;
  finally
    writeln('c');
  end;
end.
{=== exit inside finally ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P45;
uses SysUtils;
procedure Run;
begin
  try
    writeln('run');
    Exit;
  finally
    writeln('finally');
  end;
end;

begin
  Run;
end.
{=== break inside try ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P46;
uses SysUtils;
var
  I: Integer;
begin
  for I := 1 to 10 do
  begin
    try
      if I = 3 then
        Break;
    finally
      writeln(IntToStr(I));
    end;
  end;
end.
{=== is and as ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P47;
uses SysUtils;
var
  O: TObject;
  E: Exception;
begin
  O := EConvertError.Create('x');
  if O is Exception then
  begin
    E := O as Exception;
    writeln(E.Message);
  end;
  O.Free;
end.
{=== assigned and nil ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P48;
uses SysUtils;
var
  O: TObject;
begin
  O := nil;
  if not Assigned(O) then writeln('nil');
  O := TObject.Create;
  if O <> nil then writeln('object');
  O.Free;
end.
{=== typecasts ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P49;
uses SysUtils;
type
  TLevel = (lvLow, lvMid, lvHigh);
var
  L: TLevel;
  C: Char;
begin
  L := TLevel(2);
  C := Char(72);
  writeln(C + IntToStr(Integer(L)));
end.
{=== real arithmetic ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P50;
uses SysUtils;
var
  D: Double;
begin
  D := 7 / 2;
  writeln(IntToStr(Round(D * 10)));
  writeln(IntToStr(Trunc(D)));
end.
{=== round half to even ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P51;
uses SysUtils;
begin
  writeln(IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)));
end.
{=== currency ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P52;
uses SysUtils;
var
  C: Currency;
  I: Integer;
begin
  C := 0;
  for I := 1 to 10 do
    C := C + 0.1;
  if C = 1 then writeln('exact');
end.
{=== abs and sqr ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P53;
uses SysUtils;
var
  I: Integer;
  D: Double;
begin
  I := -4;
  D := -1.5;
  writeln(IntToStr(Abs(I)) + IntToStr(Sqr(I)));
  if Abs(D) = 1.5 then writeln('abs');
end.
{=== inc and dec with step ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P54;
uses SysUtils;
var
  I: Integer;
begin
  I := 10;
  Inc(I, 5);
  Dec(I);
  Dec(I, 3);
  writeln(IntToStr(I));
end.
{=== char arithmetic via ord ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P55;
uses SysUtils;
var
  C: Char;
begin
  C := 'a';
  C := Chr(Ord(C) + 2);
  writeln(C);
  C := Pred(C);
  writeln(C);
end.
{=== string comparison ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P56;
uses SysUtils;
var
  A, B: string;
begin
  A := 'apple';
  B := 'banana';
  if A < B then writeln('less');
  if A <> B then writeln('differ');
  if A + B = 'applebanana' then writeln('joined');
end.
{=== string building ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P57;
uses SysUtils;
var
  S: string;
  I: Integer;
begin
  S := '';
  for I := 1 to 10 do
    S := S + IntToStr(I) + ',';
  writeln(S);
end.
{=== open array parameter ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P58;
uses SysUtils;
function Total(const Values: array of Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(Values) to High(Values) do
    Result := Result + Values[I];
end;

var
  A: array[0..2] of Integer;
begin
  A[0] := 1;
  A[1] := 2;
  A[2] := 3;
  writeln(IntToStr(Total(A)));
  writeln(IntToStr(Total([10, 20])));
end.
{=== array of const ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P59;
uses SysUtils;
begin
  writeln(Format('%d rows in %s', [12, 'users']));
end.
{=== dynamic array copy ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P60;
uses SysUtils;
var
  A, B: array of Integer;
begin
  SetLength(A, 3);
  A[0] := 7;
  A[1] := 8;
  A[2] := 9;
  B := Copy(A, 1, 2);
  writeln(IntToStr(Length(B)) + IntToStr(B[0]));
end.
{=== dynamic array of strings ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P61;
uses SysUtils;
var
  Names: array of string;
  I: Integer;
  S: string;
begin
  SetLength(Names, 3);
  Names[0] := 'id';
  Names[1] := 'name';
  Names[2] := 'email';
  S := '';
  for I := 0 to Length(Names) - 1 do
    S := S + Names[I] + ';';
  writeln(S);
end.
{=== nested loops with labels of output ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P62;
uses SysUtils;
var
  I, J: Integer;
  Line: string;
begin
  for I := 1 to 3 do
  begin
    Line := '';
    for J := 1 to I do
      Line := Line + '*';
    writeln(Line);
  end;
end.
{=== global and local scopes ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P63;
uses SysUtils;
var
  Count: Integer;

procedure Touch;
var
  Count: Integer;
begin
  Count := 5;
  writeln(IntToStr(Count));
end;

begin
  Count := 1;
  Touch;
  writeln(IntToStr(Count));
end.
{=== procedure without parameters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P64;
uses SysUtils;
procedure Banner;
begin
  writeln('----');
end;

begin
  Banner;
  Banner();
end.
{=== function without parameters ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P65;
uses SysUtils;
function Answer: Integer;
begin
  Result := 42;
end;

begin
  writeln(IntToStr(Answer));
  writeln(IntToStr(Answer()));
end.
{=== boolean function in condition ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P66;
uses SysUtils;
function Positive(N: Integer): Boolean;
begin
  Result := N > 0;
end;

begin
  if Positive(3) and not Positive(-3) then
    writeln('sign');
end.
{=== case on char ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P67;
uses SysUtils;
var
  C: Char;
begin
  C := 'x';
  case C of
    'a'..'m': writeln('first half');
    'n'..'z': writeln('second half');
  end;
end.
{=== case on enumeration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P68;
uses SysUtils;
type
  TShape = (shCircle, shSquare, shTriangle);
var
  S: TShape;
begin
  for S := shCircle to shTriangle do
    case S of
      shCircle: writeln('round');
      shSquare, shTriangle: writeln('corners');
    end;
end.
{=== if else chains ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P69;
uses SysUtils;
var
  N: Integer;
begin
  N := 15;
  if N mod 15 = 0 then
    writeln('FizzBuzz')
  else if N mod 5 = 0 then
    writeln('Buzz')
  else if N mod 3 = 0 then
    writeln('Fizz')
  else
    writeln(IntToStr(N));
end.
{=== fizzbuzz loop ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P70;
uses SysUtils;
var
  I: Integer;
  S: string;
begin
  S := '';
  for I := 1 to 15 do
    if I mod 15 = 0 then S := S + 'FB '
    else if I mod 3 = 0 then S := S + 'F '
    else if I mod 5 = 0 then S := S + 'B '
    else S := S + IntToStr(I) + ' ';
  writeln(S);
end.
{=== sieve of eratosthenes ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P71;
uses SysUtils;
var
  Prime: array[2..100] of Boolean;
  I, J, Count: Integer;
begin
  for I := 2 to 100 do
    Prime[I] := True;
  for I := 2 to 10 do
    if Prime[I] then
    begin
      J := I * I;
      while J <= 100 do
      begin
        Prime[J] := False;
        J := J + I;
      end;
    end;
  Count := 0;
  for I := 2 to 100 do
    if Prime[I] then
      Inc(Count);
  writeln(IntToStr(Count));
end.
{=== bubble sort ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P72;
uses SysUtils;
var
  A: array[0..5] of Integer;
  I, J, T: Integer;
  S: string;
begin
  A[0] := 5; A[1] := 2; A[2] := 9; A[3] := 1; A[4] := 7; A[5] := 3;
  for I := 0 to 4 do
    for J := 0 to 4 - I do
      if A[J] > A[J + 1] then
      begin
        T := A[J];
        A[J] := A[J + 1];
        A[J + 1] := T;
      end;
  S := '';
  for I := 0 to 5 do
    S := S + IntToStr(A[I]);
  writeln(S);
end.
{=== greatest common divisor ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P73;
uses SysUtils;
function Gcd(A, B: Integer): Integer;
begin
  while B <> 0 do
  begin
    Result := B;
    B := A mod B;
    A := Result;
  end;
  Result := A;
end;

begin
  writeln(IntToStr(Gcd(84, 36)));
end.
{=== string reverse ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P74;
uses SysUtils;
function Reverse(const S: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := Length(S) downto 1 do
    Result := Result + S[I];
end;

begin
  writeln(Reverse('sqlite'));
end.
{=== count words ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P75;
uses SysUtils;
function CountWords(const S: string): Integer;
var
  I: Integer;
  InWord: Boolean;
begin
  Result := 0;
  InWord := False;
  for I := 1 to Length(S) do
    if S[I] = ' ' then
      InWord := False
    else if not InWord then
    begin
      InWord := True;
      Inc(Result);
    end;
end;

begin
  writeln(IntToStr(CountWords('select name  from users')));
end.
{=== quote a sql identifier ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P76;
uses SysUtils;
function QuoteIdent(const Name: string): string;
var
  I: Integer;
begin
  Result := '"';
  for I := 1 to Length(Name) do
  begin
    if Name[I] = '"' then
      Result := Result + '"';
    Result := Result + Name[I];
  end;
  Result := Result + '"';
end;

begin
  writeln(QuoteIdent('my"table'));
end.
{=== build an insert statement ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P77;
uses SysUtils;
var
  Columns: array[0..2] of string;
  I: Integer;
  Sql: string;
begin
  Columns[0] := 'id';
  Columns[1] := 'name';
  Columns[2] := 'age';
  Sql := 'INSERT INTO people (';
  for I := 0 to 2 do
  begin
    if I > 0 then
      Sql := Sql + ', ';
    Sql := Sql + Columns[I];
  end;
  Sql := Sql + ') VALUES (?, ?, ?);';
  writeln(Sql);
end.
{=== uppercase by hand ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P78;
uses SysUtils;
function Upper(const S: string): string;
var
  I: Integer;
  C: Char;
begin
  Result := S;
  for I := 1 to Length(Result) do
  begin
    C := Result[I];
    if (C >= 'a') and (C <= 'z') then
      Result[I] := Chr(Ord(C) - 32);
  end;
end;

begin
  writeln(Upper('create table t'));
end.
{=== hex digits ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P79;
uses SysUtils;
function HexDigit(N: Integer): Char;
begin
  if N < 10 then
    Result := Chr(Ord('0') + N)
  else
    Result := Chr(Ord('A') + N - 10);
end;

var
  Value: Integer;
  S: string;
begin
  Value := $2BAD;
  S := '';
  while Value > 0 do
  begin
    S := HexDigit(Value mod 16) + S;
    Value := Value div 16;
  end;
  writeln(S);
end.
{=== records in arrays ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P80;
uses SysUtils;
type
  TColumn = record
    Name: string;
    NotNull: Boolean;
  end;
var
  Cols: array[1..2] of TColumn;
  I: Integer;
begin
  Cols[1].Name := 'id';
  Cols[1].NotNull := True;
  Cols[2].Name := 'note';
  Cols[2].NotNull := False;
  for I := 1 to 2 do
    if Cols[I].NotNull then
      writeln(Cols[I].Name + ' NOT NULL')
    else
      writeln(Cols[I].Name);
end.
{=== exception in a function caught by caller ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P81;
uses SysUtils;
function Divide(A, B: Integer): Integer;
begin
  if B = 0 then
    raise Exception.Create('division by zero requested');
  Result := A div B;
end;

begin
  try
    writeln(IntToStr(Divide(10, 2)));
    writeln(IntToStr(Divide(1, 0)));
  except
    on E: Exception do
      writeln('error: ' + E.Message);
  end;
end.
{=== bare except block ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P82;
uses SysUtils;
begin
  try
    raise Exception.Create('x');
  except
    writeln('caught');
  end;
end.
{=== exit with value ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P83;
uses SysUtils;
function Clamp(N: Integer): Integer;
begin
  if N > 100 then
    Exit(100);
  Result := N;
end;

begin
  writeln(IntToStr(Clamp(250)) + ' ' + IntToStr(Clamp(7)));
end.
{=== comments of all kinds ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P84;
uses SysUtils;
begin
  { brace comment }
  (* parenthesis
     comment *)
  writeln('ok'); // line comment
end.
{=== uses clause and program name ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P85;
uses SysUtils;
begin
  writeln(IntToStr(SizeOf(Integer)));
end.
{=== conditional directives ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P86;
uses SysUtils;
begin
  {$DEFINE LOCAL}
  {$IFDEF LOCAL}
  writeln('local');
  {$ELSE}
  writeln('other');
  {$ENDIF}
end.
{=== case insensitive names ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P87;
uses SysUtils;
VAR
  counter: INTEGER;
BEGIN
  Counter := 1;
  COUNTER := counter + 1;
  WriteLn(IntToStr(CoUnTeR));
END.
{=== subrange array bounds from constants ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P88;
uses SysUtils;
const
  First = 3;
  Last = 6;
var
  A: array[First..Last] of Integer;
  I: Integer;
begin
  for I := First to Last do
    A[I] := I;
  writeln(IntToStr(A[Last] - A[First]));
end.
{=== array indexed by enumeration ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P89;
uses SysUtils;
type
  TColor = (clRed, clGreen, clBlue);
var
  Names: array[TColor] of string;
  C: TColor;
begin
  Names[clRed] := 'red';
  Names[clGreen] := 'green';
  Names[clBlue] := 'blue';
  for C := clRed to clBlue do
    writeln(Names[C]);
end.
{=== array indexed by char ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P90;
uses SysUtils;
var
  Counts: array['a'..'e'] of Integer;
  S: string;
  I: Integer;
  C: Char;
begin
  for C := 'a' to 'e' do
    Counts[C] := 0;
  S := 'abacabad';
  for I := 1 to Length(S) do
    if (S[I] >= 'a') and (S[I] <= 'e') then
      Inc(Counts[S[I]]);
  writeln(IntToStr(Counts['a']));
end.
{=== int64 loop sum ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program P91;
uses SysUtils;
var
  I: Integer;
  Sum: Int64;
begin
  Sum := 0;
  for I := 1 to 100000 do
    Sum := Sum + Int64(I) * I; { Int64 on both sides: fpc widens Integer products on 64-bit targets }
  writeln(IntToStr(Sum));
end.
