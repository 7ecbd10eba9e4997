// The kit's library as scripts meet it: the built-in routines, the string lists and the date routines.
#include "PSComponentFixture.h"
#include "values/TFormatSettings.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

struct TExpressionRow
{
    const char *Expression;
    const char *Result;
};

/// Rows of an expression and what the script prints for it, named by the expression.
template <size_t N> void AddExpressionRows(const TExpressionRow (&rows)[N])
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    // The expression doubles as the row's name, so a failure shows at once which one broke.
    for (const TExpressionRow &r : rows)
        QTest::newRow(r.Expression) << QString::fromUtf8(r.Expression) << QString::fromUtf8(r.Result);
}

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the slot of the same name once
// per row, so the two names have to stay in step.
class TPSLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ComputesTheBuiltIns_data();
    void ComputesTheBuiltIns();
    void ReadsAndWritesNumbersInTheUsersNotation();
    void KeepsStringLists_data();
    void KeepsStringLists();
    void LoadsAndSavesStringLists_data();
    void LoadsAndSavesStringLists();
    void ComputesWithDates_data();
    void ComputesWithDates();
};

// The number rows sit at the edges of the rules. A $ marks hexadecimal, so '-$1F' is -31, and
// 3000000000 is above the Integer limit of 2147483647, so StrToIntDef gives its default and
// StrToInt raises. FloatToStr keeps 15 significant digits and drops trailing zeros: Sqrt(2) rounds
// to 1.41421356237310 and prints as 1.4142135623731. It changes to an exponent at 1E15 and for
// -0.000001, while 1e14 and 0.00005 stay plain.
void TPSLibraryTest::ComputesTheBuiltIns_data()
{
    const TExpressionRow rows[] = {
        {"IntToStr(-9000000000)", "-9000000000"},
        {"IntToStr(StrToInt(' 42'))", "42"},
        {"IntToStr(StrToInt('-$1F'))", "-31"},
        {"IntToStr(StrToIntDef('x', 7))", "7"},
        {"IntToStr(StrToIntDef('3000000000', 7))", "7"},
        {"IntToStr(StrToInt64('9000000000'))", "9000000000"},
        {"FloatToStr(1.5)", "1.5"},
        {"FloatToStr(1/3)", "0.333333333333333"},
        {"FloatToStr(100)", "100"},
        {"FloatToStr(1e14)", "100000000000000"},
        {"FloatToStr(1e15)", "1E15"},
        {"FloatToStr(1.5e20)", "1.5E20"},
        {"FloatToStr(0.00005)", "0.00005"},
        {"FloatToStr(-0.000001)", "-1E-6"},
        {"FloatToStr(StrToFloat(' 2.5e3 '))", "2500"},
        {"UpperCase('abc-\u00e4')", "ABC-\u00e4"},
        {"LowerCase('ABC-\u00c4')", "abc-\u00c4"},
        {"AnsiUpperCase('abc-\u00e4')", "ABC-\u00c4"},
        {"AnsiLowerCase('ABC-\u00c4')", "abc-\u00e4"},
        {"'[' + Trim(#9' a b '#13#10) + ']'", "[a b]"},
        {"StringOfChar('*', 3) + StringOfChar('-', -1)", "***"},
        {"StringReplace('a.b.B', '.b', '!', [])", "a!.B"},
        {"StringReplace('a.b.b.B', '.b', '!', [rfReplaceAll])", "a!!.B"},
        {"StringReplace('a.b.B', '.B', '!', [rfReplaceAll, rfIgnoreCase])", "a!!"},
        {"StringReplace('abc', '', '!', [rfReplaceAll])", "abc"},
        {"FloatToStr(Sin(0) + Cos(0))", "1"},
        {"FloatToStr(Sqrt(2))", "1.4142135623731"},
        {"FloatToStr(Power(2, 10))", "1024"},
        {"FloatToStr(ArcTan(1) * 4 - Pi)", "0"},
        {"FloatToStr(Ln(Exp(2)))", "2"},
        {"FloatToStr(Tan(0))", "0"},
        {"FloatToStr(Int(-2.5)) + ' ' + FloatToStr(Frac(2.75))", "-2 0.75"},
        {"IntToStr(Ceil(-1.5)) + ' ' + IntToStr(Floor(-1.5)) + ' ' + IntToStr(Ceil(2.1))", "-1 -2 3"},
        {"IntToStr(Random(1))", "0"},
        {"StrToInt('12a')", "error: '12a' is not a valid integer value"},
        {"StrToInt('3000000000')", "error: '3000000000' is not a valid integer value"},
        {"StrToFloat('1,5')", "error: '1,5' is not a valid floating point value"},
    };
    AddExpressionRows(rows);
}

void TPSLibraryTest::ComputesTheBuiltIns()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    PSTest::TComponentFixture f;
    // The expected text picks the script: a row starting with "error: " is wrapped in a handler,
    // any other is printed directly. X is a Variant so that it can take the result of StrToInt and
    // of StrToFloat. If nothing is raised, the script prints nothing and the row fails.
    const bool raises = result.startsWith(QLatin1String("error: "));
    // An EConvertError reaches the script's handler by its class.
    const QString text =
        raises ? QStringLiteral("var\n  X: Variant;\nbegin\n  try\n    X := %1;\n  except\n"
                                "    on E: EConvertError do writeln('error: ' + E.Message);\n  end;\nend.")
                     .arg(expression)
               : QStringLiteral("begin\n  Randomize;\n  writeln(%1);\nend.").arg(expression);
    // The line break matters for the error rows as well. The handler's writeln adds one, while an
    // error that gets past the handler is reported without one, so an exception of the wrong class
    // does not match.
    QCOMPARE(f.Run(text), result + QLatin1Char('\n'));
}

void TPSLibraryTest::ReadsAndWritesNumbersInTheUsersNotation()
{
    // The settings are shared by the whole process, so the guard puts them back even when QCOMPARE
    // leaves the function early. Otherwise later tests would see a decimal comma.
    const TFormatSettings saved = UserFormatSettings();
    auto restore = qScopeGuard([&] { SetUserFormatSettings(saved); });
    // German notation has a decimal comma, which must work in both directions: '2,25' is read as
    // 2.25, doubled and written as 4,5. The exponent form takes the comma too.
    SetUserFormatSettings(TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany)));
    PSTest::TComponentFixture f;
    QCOMPARE(f.Run(QStringLiteral("begin\n  writeln(FloatToStr(1.5));\n  writeln(FloatToStr(StrToFloat('2,25') * 2));\n"
                                  "  writeln(FloatToStr(1.5e20));\nend.")),
             QStringLiteral("1,5\n4,5\n1,5E20\n"));
}

// Each body runs with L already created and empty. Where the expected output ends in an error
// without a line break, the exception got out of the script, so it has to be the body's last
// action.
void TPSLibraryTest::KeepsStringLists_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // Add returns the position of the text. 'a' goes in front of 'b' at 0, and the second 'b' is
    // not added but answers with the index 1 of the one already there. Ignoring duplicates is the
    // default, as the body doesn't set it.
    QTest::newRow("Add to a sorted list, duplicates ignored")
        << "L.Sorted := True;\n  L.Add('b');\n  writeln(IntToStr(L.Add('a')) + IntToStr(L.Add('b')) + ' ' + "
           "L.CommaText);"
        << "01 a,b\n";
    // With a and b in the list, the second b is put before its equal, so Add returns 1 and not 2.
    QTest::newRow("Add to a sorted list, duplicates accepted")
        << "L.Sorted := True;\n  L.Duplicates := dupAccept;\n  L.Add('b');\n  L.Add('a');\n"
           "  writeln(IntToStr(L.Add('b')) + ' ' + L.CommaText);"
        << "1 a,b,b\n";
    // 'b' and 'B' count as duplicates because the list compares without case unless CaseSensitive
    // is set.
    QTest::newRow("Add to a sorted list, duplicates refused")
        << "L.Sorted := True;\n  L.Duplicates := dupError;\n  L.Add('b');\n  L.Add('B');"
        << "error: String list does not allow duplicates";
    // Assigning CommaText or Text follows the same rule as Add: 'B' is dropped while duplicates
    // are ignored, both b's stay with dupAccept, and 'x,x' raises with dupError.
    QTest::newRow("a sorted list reads a text by its Duplicates")
        << "L.Sorted := True;\n  L.CommaText := 'b,a,B,c';\n  writeln(L.CommaText);\n  L.Duplicates := dupAccept;\n"
           "  L.Text := 'b'#10'a'#10'b';\n  writeln(L.CommaText);\n  L.Duplicates := dupError;\n  L.CommaText := 'x,x';"
        << "a,b,c\na,b,b\nerror: String list does not allow duplicates";
    // An entry is quoted if it holds a blank, a quote or a comma, and a quote inside it is
    // doubled. The empty entry is written as nothing between two commas.
    QTest::newRow("CommaText quotes blanks, quotes and delimiters")
        << "L.Add('a');\n  L.Add('b c');\n  L.Add('');\n  L.Add('d\"e');\n  L.Add('f,g');\n  writeln(L.CommaText);"
        << "a,\"b c\",,\"d\"\"e\",\"f,g\"\n";
    // Outside quotes a blank separates entries just as a comma does, and blanks around a comma add
    // none. The six entries are x, y "z", w, an empty one from the two commas, an empty one from
    // the quotes, and v.
    QTest::newRow("CommaText read back") << "L.CommaText := ' x , \"y \"\"z\"\"\" w,,\"\", v';\n  "
                                            "writeln(IntToStr(L.Count) + '[' + L[1] + '][' + L[2] + "
                                            "'][' + L[3] + '][' + L[5] + ']');"
                                         << "6[y \"z\"][w][][v]\n";
    // With ' as the quote character, c"d needs no quoting any more, while the entry with the
    // semicolon does. Reading back keeps y;z as one entry.
    QTest::newRow("DelimitedText with its own characters")
        << "L.Delimiter := ';';\n  L.QuoteChar := '''';\n  L.Add('a b');\n  L.Add('c\"d');\n  L.Add('e;f');\n"
           "  writeln(L.DelimitedText);\n  L.DelimitedText := 'x;''y;z''';\n  writeln(L[1]);"
        << "'a b';c\"d;'e;f'\ny;z\n";
    // CR LF, LF and CR each end a line, and the break at the end adds no fourth, empty line.
    // Reading Text back puts CR LF after every line, the last one included.
    QTest::newRow("Text of three lines and a trailing break")
        << "L.Text := 'one'#13#10'two'#10'three'#13;\n  writeln(IntToStr(L.Count) + ' ' + L[2]);\n"
           "  if L.Text = 'one'#13#10'two'#13#10'three'#13#10 then writeln('CR LF');"
        << "3 three\nCR LF\n";
    // Names are found without regard to case, so 'N' finds n= at index 1, and an unknown name has
    // an empty value. Setting a value adds a missing entry and setting an empty one deletes the
    // entry, but an n= put in by Add stays.
    QTest::newRow("Names and Values")
        << "L.Add('k=v');\n  L.Add('n=');\n  writeln(L.Values['k'] + '|' + L.Names[0] + '|' + "
           "IntToStr(L.IndexOfName('N')) + '|' + L.Values['zz'] + '|');\n  L.Values['q'] := '1';\n"
           "  L.Values['k'] := '';\n  writeln(L.CommaText);"
        << "v|k|1||\nn=,q=1\n";
    QTest::newRow("Find on a sorted list")
        << "L.Sorted := True;\n  L.CommaText := 'c,a,b';\n  if L.Find('B', I) then writeln('found ' + IntToStr(I));\n"
           "  if not L.Find('bb', I) then writeln('not found ' + IntToStr(I));"
        << "found 1\nnot found 2\n";
    // Without case the order is a, B, c. With CaseSensitive the capitals come first, and IndexOf
    // no longer takes 'b' for 'B'.
    QTest::newRow("Sort with and without case")
        << "L.CommaText := 'c,B,a';\n  L.Sort;\n  writeln(L.CommaText);\n  L.CaseSensitive := True;\n  L.Sort;\n"
           "  writeln(L.CommaText + ' ' + IntToStr(L.IndexOf('b')));"
        << "a,B,c\nB,a,c -1\n";
    // The list goes from a,c to a,b,c by Insert, to c,b,a by Exchange and to c,a by Delete, and
    // then its first entry becomes C. Two entries remain, so index 2 is the first one out of
    // range.
    QTest::newRow("Insert, Delete, Exchange, Append")
        << "L.Add('a');\n  L.Append('c');\n  L.Insert(1, 'b');\n  L.Exchange(0, 2);\n  L.Delete(1);\n"
           "  L.BeginUpdate;\n  L[0] := 'C';\n  L.EndUpdate;\n  writeln(L.CommaText);\n  L.Delete(2);"
        << "C,a\nerror: List index out of bounds (2)";
    // The list is still empty, so the refusal comes from Sorted alone and not from the position.
    QTest::newRow("Insert into a sorted list") << "L.Sorted := True;\n  L.Insert(0, 'x');"
                                               << "error: Operation not allowed on sorted list";
    // M keeps its entry after L is cleared, so Assign copies the entries. A source that is no
    // string list is refused with both class names in the message.
    QTest::newRow("Assign") << "L.Add('a');\n  M := TStringList.Create;\n  M.Assign(L);\n  L.Clear;\n"
                               "  writeln(M.Text + IntToStr(L.Count));\n  M.Assign(TComponent.Create(nil));"
                            << "a\r\n0\nerror: Cannot assign a TComponent to a TStringList";
}

void TPSLibraryTest::KeepsStringLists()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    PSTest::TComponentFixture f;
    QCOMPARE(f.Run(QStringLiteral("var\n  L, M: TStringList;\n  I: Integer;\nbegin\n  L := TStringList.Create;\n"
                                  "  %1\nend.")
                       .arg(body)),
             output);
    // No body calls Free, so zero means that the run itself got rid of the lists, also when it
    // ended in an error.
    QCOMPARE(f.Debugger.Exec()->LiveObjectCount(), 0);
}

// The three rows hold the same two lines in different encodings and with different line breaks, so
// the test can expect one result for all of them.
void TPSLibraryTest::LoadsAndSavesStringLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f\r\nz\xe2\x82\xac\n");
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xef\xbb\xbfgr\xc3\xbc\xc3\x9f\nz\xe2\x82\xac");
    // The length is given because the text has zero bytes, and without it the array would end at
    // the first one. It is 18: 2 for the mark and 2 for each of the 8 characters, low byte first.
    QTest::newRow("UTF-16 with a mark") << QByteArray("\xff\xfeg\0r\0\xfc\0\xdf\0\r\0\n\0z\0\xac\x20", 18);
}

void TPSLibraryTest::LoadsAndSavesStringLists()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    // The letter outside ASCII checks that the file name, too, gets from the script to the file
    // system unchanged.
    const QString out = dir.filePath(QStringLiteral("out \u00e4.txt"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes the buffered bytes out before the script opens the file.
    file.close();
    PSTest::TComponentFixture f;
    // Loads the input, saves it under the second name, clears the list and loads that copy, so the
    // second line printed comes from the saved file. The missing file comes last because its error
    // ends the script.
    QCOMPARE(f.Run(QStringLiteral("var\n  L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.LoadFromFile('%1');\n"
                                  "  writeln(IntToStr(L.Count) + ' ' + L[0] + ' ' + L[1]);\n  L.SaveToFile('%2');\n"
                                  "  L.Clear;\n  L.LoadFromFile('%2');\n  writeln(L[0] + L[1]);\n"
                                  "  L.LoadFromFile('%2.missing');\nend.")
                       .arg(in, out)),
             QStringLiteral("2 gr\u00fc\u00df z\u20ac\ngr\u00fc\u00dfz\u20ac\nerror: Cannot open file \"%1.missing\". "
                            "No such file or directory")
                 .arg(out));
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The bytes are the same for every row: the lines end in CR LF, the last one too, whatever
    // breaks the input had.
    QCOMPARE(saved.readAll(), QByteArray("gr\xc3\xbc\xc3\x9f\r\nz\xe2\x82\xac\r\n")); // UTF-8 without a mark
}

// Weeks start with Monday as 1. IncYear turns 29 February into the 28th in a common year, so one
// year on is day 45716. The Between functions drop the rest: 1.9 days are 1 day or 45 hours, in
// either argument order. CompareTime looks at the time alone, so T + 1.5, at 01:45 in the night,
// is earlier than T. Before day 0 the fraction still counts forward, so 1899-12-29 06:00 is -1.25,
// and a day later must be 0.25, not -0.25.
void TPSLibraryTest::ComputesWithDates_data()
{
    // T is 2024-02-29 13:45:30.250 (day 45351), a leap day and the last day of its month.
    const TExpressionRow rows[] = {
        {"IntToStr(YearOf(T)) + ' ' + IntToStr(MonthOf(T)) + ' ' + IntToStr(DayOf(T)) + ' ' + IntToStr(HourOf(T)) + "
         "' ' + IntToStr(MinuteOf(T)) + ' ' + IntToStr(SecondOf(T)) + ' ' + IntToStr(MilliSecondOf(T))",
         "2024 2 29 13 45 30 250"},
        {"IntToStr(DayOfTheWeek(T)) + ' ' + IntToStr(DayOfTheYear(T)) + ' ' + IntToStr(DaysInMonth(T)) + ' ' + "
         "IntToStr(DaysInYear(T))",
         "4 60 29 366"},
        {"IntToStr(DayOfTheWeek(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0))) + ' ' + "
         "IntToStr(DayOfTheWeek(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0)))",
         "6 1"},
        {"FloatToStr(DateOf(T)) + ' ' + FloatToStr(TimeOf(T))", "45351 0.573266782407407"},
        {"FloatToStr(StartOfTheMonth(T)) + ' ' + FloatToStr(EndOfTheMonth(T))", "45323 45351.9999999884"},
        {"FloatToStr(StartOfTheDay(T)) + ' ' + FloatToStr(EndOfTheDay(T))", "45351 45351.9999999884"},
        {"FloatToStr(StartOfTheYear(T)) + ' ' + FloatToStr(EndOfTheYear(T))", "45292 45657.9999999884"},
        {"FloatToStr(IncYear(T, 1) - TimeOf(T)) + ' ' + FloatToStr(IncYear(T, 4) - TimeOf(T))", "45716 46812"},
        {"FloatToStr(IncDay(T, -1) - T) + ' ' + IntToStr(HourOf(IncHour(T, 11))) + ' ' + "
         "IntToStr(DayOf(IncHour(T, 11)))",
         "-1 0 1"},
        {"IntToStr(MilliSecondOf(IncMilliSecond(T, 750))) + ' ' + IntToStr(SecondOf(IncSecond(T, 30))) + ' ' + "
         "IntToStr(MinuteOf(IncMinute(T, 15))) + ' ' + IntToStr(DayOf(IncWeek(T, 2)))",
         "0 0 0 14"},
        {"FloatToStr(IncDay(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 1))", "0.25"},
        {"IntToStr(DaysBetween(T, T + 1.9)) + ' ' + IntToStr(HoursBetween(T, T + 1.9)) + ' ' + "
         "IntToStr(WeeksBetween(T, T + 14)) + ' ' + IntToStr(YearsBetween(T, IncYear(T, 4)))",
         "1 45 2 4"},
        {"IntToStr(MinutesBetween(T, T + 1.9)) + ' ' + IntToStr(SecondsBetween(T + 1.9, T)) + ' ' + "
         "IntToStr(MilliSecondsBetween(T, IncMilliSecond(T, 5))) + ' ' + IntToStr(MonthsBetween(T, T + 61))",
         "2736 164160 5 2"},
        {"IntToStr(CompareDate(T, T + 1)) + ' ' + IntToStr(CompareTime(T, T + 1.5)) + ' ' + "
         "IntToStr(CompareDateTime(T + 1, T)) + ' ' + IntToStr(CompareDate(T, DateOf(T)))",
         "-1 1 1 0"},
        {"BoolToText(SameDate(T, DateOf(T))) + BoolToText(SameTime(T, T + 1)) + BoolToText(SameDateTime(T, T)) + "
         "BoolToText(IsSameDay(T, T + 0.5)) + BoolToText(IsToday(T))",
         "TTTFF"},
        {"IntToStr(DaysInMonth(EncodeDateTime(2023, 2, 1, 0, 0, 0, 0))) + ' ' + "
         "IntToStr(DaysInMonth(EncodeDateTime(2023, 12, 31, 23, 59, 59, 999)))",
         "28 31"},
        {"IntToStr(HourOf(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0))) + ' ' + "
         "FloatToStr(TimeOf(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)))",
         "0 0"},
        {"IntToStr(DayOf(IncYear(T, -1)))", "28"},
        {"DecodeText(IncMinute(T, 15))", "2024-2-29 14:0:30.250"},
        {"BoolToText(TryEncodeDateTime(2023, 2, 30, 0, 0, 0, 0, U)) + FloatToStr(U)", "F0"},
        {"BoolToText(TryEncodeDateTime(2024, 2, 29, 23, 59, 59, 999, U))", "T"},
        {"FloatToStr(EncodeDateTime(2023, 2, 30, 0, 0, 0, 0))",
         "error: Invalid date/timestamp : \"2023-02-30 00:00:00.000\""},
    };
    AddExpressionRows(rows);
}

// One script serves values and errors alike, since the handler prints the message with the prefix
// the rows expect. It catches only EConvertError, so another exception would not match.
void TPSLibraryTest::ComputesWithDates()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    PSTest::TComponentFixture f;
    // T is set again in each run, so every expression starts from the same moment, and U is there
    // for the routines that give a date back through a parameter. BoolToText and DecodeText are
    // written in the script itself, and DecodeText also tests passing eight arguments, seven of
    // them filled in by the call.
    QCOMPARE(
        f.Run(QStringLiteral(
                  "var\n  T, U: TDateTime;\n\nfunction BoolToText(B: Boolean): string;\nbegin\n"
                  "  if B then Result := 'T' else Result := 'F';\nend;\n\n"
                  "function DecodeText(V: TDateTime): string;\nvar\n  Y, M, D, H, N, S, Z: Word;\nbegin\n"
                  "  DecodeDateTime(V, Y, M, D, H, N, S, Z);\n  Result := IntToStr(Y) + '-' + IntToStr(M) + '-' + "
                  "IntToStr(D) + ' ' + IntToStr(H) + ':' + IntToStr(N) + ':' + IntToStr(S) + '.' + IntToStr(Z);\n"
                  "end;\n\nbegin\n  T := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);\n  try\n"
                  "    writeln(%1);\n  except\n    on E: EConvertError do writeln('error: ' + E.Message);\n  end;\n"
                  "end.")
                  .arg(expression)),
        result + QLatin1Char('\n'));
}

// As these tests draw nothing, a core application is enough to run them.
QTEST_GUILESS_MAIN(TPSLibraryTest)
#include "TPSLibraryTest.moc"
