{=== integer and float conversions ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L01;
uses SysUtils;
var
  N: Integer;
begin
  writeln(IntToStr(StrToInt(' 42') + StrToInt('-$1F')));
  writeln(IntToStr(StrToIntDef('x', 7)));
  writeln(IntToStr(StrToInt64('9000000000') * 2));
  writeln(FloatToStr(1.5) + ' ' + FloatToStr(1 / 3) + ' ' + FloatToStr(100));
  writeln(FloatToStr(1e14) + ' ' + FloatToStr(1e15) + ' ' + FloatToStr(1.5e20));
  writeln(FloatToStr(0.00005) + ' ' + FloatToStr(-0.000001) + ' ' + FloatToStr(123456789012345678));
  writeln(FloatToStr(StrToFloat(' 2.5e3 ')) + ' ' + FloatToStr(StrToFloat('-0.125')));
  N := 0;
  try
    N := StrToInt('12a');
  except
    on E: EConvertError do writeln('convert error');
  end;
  writeln(IntToStr(N));
end.
{=== string routines ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L02;
uses SysUtils;
begin
  writeln(UpperCase('abc-Xyz') + ' ' + LowerCase('ABC-xYZ'));
  writeln(AnsiUpperCase('abc') + ' ' + AnsiLowerCase('DEF'));
  writeln('[' + Trim(#9' a b '#13#10) + ']' + '[' + Trim('   ') + ']');
  writeln(StringOfChar('*', 3) + StringOfChar('-', 0));
  writeln(StringReplace('a.b.b.B', '.b', '!', []));
  writeln(StringReplace('a.b.b.B', '.b', '!', [rfReplaceAll]));
  writeln(StringReplace('a.b.b.B', '.B', '!', [rfReplaceAll, rfIgnoreCase]));
  writeln(StringReplace('aaa', 'a', 'aa', [rfReplaceAll]));
end.
{=== mathematics ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L03;
uses SysUtils, Math;
begin
  writeln(FloatToStr(Sqrt(2)) + ' ' + FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Power(2, 0.5)));
  writeln(FloatToStr(Int(-2.5)) + ' ' + FloatToStr(Frac(2.75)) + ' ' + FloatToStr(Frac(-2.75)));
  writeln(IntToStr(Ceil(-1.5)) + ' ' + IntToStr(Floor(-1.5)) + ' ' + IntToStr(Ceil(2.1)) + ' ' + IntToStr(Floor(2)));
  writeln(FloatToStr(Ln(Exp(2))) + ' ' + FloatToStr(ArcTan(1) * 4 - Pi) + ' ' + FloatToStr(Sin(0) + Cos(0)));
  writeln(FloatToStr(Tan(Pi / 4)) + ' ' + FloatToStr(Exp(1)) + ' ' + FloatToStr(Ln(10)));
end.
{=== a sorted string list ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L04;
uses SysUtils, Classes;
var
  L: TStringList;
  I: Integer;
begin
  L := TStringList.Create;
  try
    L.Sorted := True;
    L.Add('pear');
    L.Add('apple');
    L.Add('fig');
    writeln(IntToStr(L.Add('apple')) + ' ' + IntToStr(L.Count));
    L.Duplicates := dupAccept;
    writeln(IntToStr(L.Add('fig')) + ' ' + L.CommaText);
    if L.Find('pear', I) then writeln('pear at ' + IntToStr(I));
    if not L.Find('kiwi', I) then writeln('kiwi would be at ' + IntToStr(I));
    writeln(IntToStr(L.IndexOf('FIG')));
    L.Duplicates := dupError;
    try
      L.Add('pear');
    except
      on E: Exception do writeln(E.Message);
    end;
    L.Delete(0);
    writeln(L.CommaText);
  finally
    L.Free;
  end;
end.
{=== comma and delimited text ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L05;
uses SysUtils, Classes;
var
  L: TStringList;
  I: Integer;
begin
  L := TStringList.Create;
  L.Add('a');
  L.Add('b c');
  L.Add('');
  L.Add('d"e');
  L.Add('f,g');
  writeln(L.CommaText);
  L.Delimiter := ';';
  L.QuoteChar := '''';
  writeln(L.DelimitedText);
  L.CommaText := ' x , "y ""z""" w,,"", v';
  writeln(IntToStr(L.Count));
  for I := 0 to L.Count - 1 do
    writeln('[' + L[I] + ']');
  L.Free;
end.
{=== names, values and editing ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L06;
uses SysUtils, Classes;
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Add('k=v');
  L.Add('n=');
  L.Add('plain');
  writeln(L.Values['k'] + '|' + L.Names[0] + '|' + IntToStr(L.IndexOfName('n')) + '|' + L.Values['zz'] + '|');
  L.Values['q'] := '1';
  L.Values['k'] := 'w';
  writeln(L.CommaText);
  L.Insert(1, 'ins');
  L.Exchange(0, 3);
  L[2] := 'set';
  L.Append('end');
  writeln(L.CommaText + ' ' + IntToStr(L.Count));
  L.Text := 'one'#13#10'two'#10'three'#13;
  writeln(IntToStr(L.Count) + ' ' + L[0] + L[1] + L[2]);
  L.Clear;
  L.CommaText := 'c,B,a';
  L.Sort;
  writeln(L.CommaText);
  L.CaseSensitive := True;
  L.Sort;
  writeln(L.CommaText);
  L.Free;
end.
{=== date parts and edges ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L07;
uses SysUtils, DateUtils;
var
  T: TDateTime;
  Y, M, D, H, N, S, Z: Word;
begin
  T := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
  writeln(IntToStr(YearOf(T)) + ' ' + IntToStr(MonthOf(T)) + ' ' + IntToStr(DayOf(T)) + ' ' + IntToStr(HourOf(T)) +
    ' ' + IntToStr(MinuteOf(T)) + ' ' + IntToStr(SecondOf(T)) + ' ' + IntToStr(MilliSecondOf(T)));
  writeln(IntToStr(DayOfTheWeek(T)) + ' ' + IntToStr(DayOfTheYear(T)) + ' ' + IntToStr(DaysInMonth(T)) + ' ' +
    IntToStr(DaysInYear(T)));
  writeln(FloatToStr(DateOf(T)) + ' ' + FloatToStr(StartOfTheMonth(T)) + ' ' + FloatToStr(EndOfTheMonth(T)));
  writeln(FloatToStr(StartOfTheDay(T)) + ' ' + FloatToStr(EndOfTheDay(T)));
  writeln(FloatToStr(StartOfTheYear(T)) + ' ' + FloatToStr(EndOfTheYear(T)));
  writeln(IntToStr(DaysInMonth(EncodeDateTime(2023, 2, 1, 0, 0, 0, 0))) + ' ' +
    IntToStr(DayOfTheWeek(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0))));
  DecodeDateTime(IncMinute(T, 15), Y, M, D, H, N, S, Z);
  writeln(IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(D) + ' ' + IntToStr(H) + ':' + IntToStr(N) + ':' +
    IntToStr(S) + '.' + IntToStr(Z));
  if not TryEncodeDateTime(2023, 2, 30, 0, 0, 0, 0, T) then writeln('no 30 February');
  try
    T := EncodeDateTime(2023, 2, 30, 0, 0, 0, 0);
  except
    on E: EConvertError do writeln('convert error');
  end;
end.
{=== date arithmetic and comparisons ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L08;
uses SysUtils, DateUtils;
var
  T, U: TDateTime;
begin
  T := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
  U := IncDay(T, 1) + 0.9;
  writeln(FloatToStr(IncYear(T, 1)) + ' ' + FloatToStr(IncDay(T, -1)) + ' ' + FloatToStr(IncHour(T, 11)));
  writeln(FloatToStr(IncMilliSecond(T, 750)) + ' ' + FloatToStr(IncWeek(T, 2)) + ' ' + FloatToStr(IncSecond(T, 30)));
  writeln(IntToStr(DaysBetween(T, U)) + ' ' + IntToStr(HoursBetween(T, U)) + ' ' + IntToStr(WeeksBetween(T, T + 14)) +
    ' ' + IntToStr(YearsBetween(T, IncYear(T, 4))));
  writeln(IntToStr(MinutesBetween(T, U)) + ' ' + IntToStr(SecondsBetween(U, T)) + ' ' +
    IntToStr(MilliSecondsBetween(T, IncMilliSecond(T, 5))));
  writeln(IntToStr(CompareDate(T, U)) + ' ' + IntToStr(CompareTime(T, U)) + ' ' + IntToStr(CompareDateTime(U, T)));
  if SameDate(T, DateOf(T)) and not SameTime(T, U) and SameDateTime(T, T) and IsSameDay(T, DateOf(T)) then
    writeln('same');
  writeln(FloatToStr(IncDay(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 1)));
end.
{=== a sorted list reads a text ===}
{$IFDEF FPC}{$mode objfpc}{$H+}{$ENDIF}
program L09;
uses SysUtils, Classes;
var
  L: TStringList;
begin
  L := TStringList.Create;
  L.Sorted := True;
  L.CommaText := 'b,a,B,c';
  writeln(L.CommaText);
  L.Duplicates := dupAccept;
  L.Text := 'b'#10'a'#10'b';
  writeln(L.CommaText);
  L.Duplicates := dupError;
  try
    L.CommaText := 'x,x';
  except
    on E: Exception do writeln(E.Message);
  end;
  L.Free;
end.
