// The library the system adds to Pascal Script: text, numbers and dates in the user's notation, files
// and folders on the local file system, the search record, and every registered routine callable.
#include "PasScriptRun.h"
#include "platform/pascalscript/TPSExec.h"
#include "platform/pascalscript/TPSScriptDebugger.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tallowin;
using namespace Tallowin::Test;

// Runs short Pascal programs through TPasScriptRun and compares the whole text they print, down to
// the line breaks and a closing error message, with the text expected. The _data functions hold a
// script body and its output per row, and the function of the same name adds the variable
// declarations and runs it; the later tests build their scripts themselves. A run is made afresh
// for each row, so no script state passes from one to the next. What the tests do share is the
// process: its default locale, its working folder and its file descriptors, which is why cleanup
// and some tests put these back or look at them after a run.
class PasScriptLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void WorksOnText_data();
    void WorksOnText();
    void ConvertsNumbers_data();
    void ConvertsNumbers();
    void WorksOnDates_data();
    void WorksOnDates();
    void ReadsNumbersAndDatesInTheUsersNotation_data();
    void ReadsNumbersAndDatesInTheUsersNotation();
    void WorksOnFilesAndFolders_data();
    void WorksOnFilesAndFolders();
    void FindsFiles_data();
    void FindsFiles();
    void TellsTheAttributesOfEntries();
    void ClosesTheFilesARunLeftOpen();
    void WritesAndReadsLines();
    void RunsEveryRegisteredRoutine();

private:
    QString Folder() const { return FDir.path(); }
    // One folder for the whole test object, deleted with its contents when the object goes. Tests
    // that create many entries make a subfolder of their own in it, so that leftovers of one row
    // can't change the result of another.
    QTemporaryDir FDir;
};

void PasScriptLibraryTest::initTestCase()
{
    // A failure here keeps Qt Test from running the test functions at all, so none of them has to
    // check the folder again.
    QVERIFY(FDir.isValid());
    // Expected texts such as 1,234.50, Sunday and 3/3/24 hold only in US English; without this
    // they would depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Qt Test calls this after each data row as well as after each plain test, also when the row
// failed, so a locale set by one row never reaches the next.
void PasScriptLibraryTest::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void PasScriptLibraryTest::WorksOnText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The sign tells the order, and with equal beginnings the longer text is the greater: 'ab'
    // against 'a' gives 1.
    QTest::newRow("CompareStr counts characters")
        << "writeln(IntToStr(CompareStr('abc', 'abd')) + ' ' + IntToStr(CompareStr('b', 'a')) + ' ' + "
           "IntToStr(CompareStr('a', 'a')) + ' ' + IntToStr(CompareStr('ab', 'a')))"
        << "-1 1 0 1\r\n";
    // Folding case is what puts 'a' before 'B': by plain character codes 97 would come after 66.
    // SameText still holds for Straße because the ß is the same on both sides, while é and É stay
    // different.
    QTest::newRow("CompareText ignores ASCII case only")
        << "writeln(IntToStr(CompareText('ABC', 'abc')) + ' ' + IntToStr(CompareText('a', 'B')) + ' ' + "
           "BoolToStr(SameText('Straße', 'STRAßE'), True) + ' ' + BoolToStr(CompareText('é', 'É') <> 0, True))"
        << "0 -1 True True\r\n";
    // Here the accented letters are folded too, and é sorts after a. AnsiSameStr is the form that
    // keeps upper and lower case apart, hence its False.
    QTest::newRow("AnsiCompareText with accented letters")
        << "writeln(IntToStr(AnsiCompareText('ÉCOLE', 'école')) + ' ' + BoolToStr(AnsiCompareText('a', 'é') < 0, "
           "True) + ' ' + BoolToStr(AnsiSameText('Émile', 'éMILE'), True) + ' ' + "
           "BoolToStr(AnsiSameStr('a', 'A'), True) + ' ' + IntToStr(AnsiCompareStr('b', 'a')))"
        << "0 True True False 1\r\n";
    // Quoting doubles a quote character found inside, so x*y becomes *x**y*, and dequoting halves
    // it again. Text that doesn't start with the quote comes back unchanged, and a missing closing
    // quote is tolerated: "open gives open.
    QTest::newRow("quoting and dequoting")
        << "writeln(QuotedStr('it''s') + ' ' + AnsiQuotedStr('x*y', '*') + ' ' + AnsiDequotedStr('\"a\"\"b\"', "
           "'\"') + ' ' + AnsiDequotedStr('plain', '\"') + ' ' + AnsiDequotedStr('\"open', '\"'))"
        << "'it''s' *x**y* a\"b plain open\r\n";
    // CR LF, a lone LF and a lone CR each count as one break. A CR LF already present must not
    // grow into CR CR LF when the target is CR LF. The last \r\n is the one writeln adds.
    QTest::newRow("line breaks both ways") << "writeln(AdjustLineBreaks('a'#13#10'b'#10'c'#13'd', tlbsLF) + '|' + "
                                              "AdjustLineBreaks('a'#10'b'#13#10'c', tlbsCRLF))"
                                           << "a\nb\nc\nd|a\r\nb\r\nc\r\n";
    // The #9 shows that a tab is trimmed like a space.
    QTest::newRow("trimming one side") << "writeln('[' + TrimLeft('  a  ') + '][' + TrimRight('  a '#9) + ']')"
                                       << "[a  ][  a]\r\n";
    // The second argument allows dots, but each part between them must be an identifier itself:
    // 'a.' fails because nothing follows the dot, '1a' because it starts with a digit.
    QTest::newRow("identifiers with and without dots")
        << "writeln(BoolToStr(IsValidIdent('a.b', True), True) + ' ' + BoolToStr(IsValidIdent('a.b', False), True) + "
           "' ' + BoolToStr(IsValidIdent('_x1', False), True) + ' ' + BoolToStr(IsValidIdent('1a', False), True) + ' ' "
           "+ BoolToStr(IsValidIdent('a.', True), True))"
        << "True False True False False\r\n";
}

void PasScriptLibraryTest::WorksOnText()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    TPasScriptRun run;
    QCOMPARE(run.RunBody(body), output);
}

void PasScriptLibraryTest::ConvertsNumbers_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The second argument is a minimum number of digits: 255 is padded to 00FF, and 0 with a width
    // of 0 still prints one digit. Minus one fills all 64 bits, which makes sixteen F.
    QTest::newRow("IntToHex of 64 bits") << "writeln(IntToHex(-1, 16) + ' ' + IntToHex(255, 4) + ' ' + IntToHex(0, 0))"
                                         << "FFFFFFFFFFFFFFFF 00FF 0\r\n";
    // An uncaught exception ends the script, and its message follows the text already printed as
    // "error: ..." with no line break after it. The rows about errors therefore put the failing
    // call last. BoolToStr writes words when its second argument is True, otherwise -1 and 0.
    QTest::newRow("StrToBool and BoolToStr")
        << "writeln(BoolToStr(StrToBool('True'), True) + ' ' + BoolToStr(StrToBool('0'), True) + ' ' + "
           "BoolToStr(StrToBool('-1'), False) + ' ' + BoolToStr(False, False) + ' ' + "
           "BoolToStr(StrToBoolDef('x', True), True));\n  StrToBool('abc');"
        << "True False -1 0 True\r\nerror: 'abc' is not a valid boolean value";
    QTest::newRow("TryStrToBool") << "if not TryStrToBool('maybe', B) then writeln('no');\n"
                                     "  if TryStrToBool('false', B) and not B then writeln('false');"
                                  << "no\r\nfalse\r\n";
    // %0:d goes back to the first argument by its index, so 42 appears twice with only four
    // arguments given. The minus in %-4s pads on the right.
    QTest::newRow("Format with an array of const")
        << "writeln(Format('%d|%5.2f|%-4s|%x|%0:d', [42, 3.14159, 'ab', 255]))"
        << "42| 3.14|ab  |FF|42\r\n";
    // The * takes its width from the argument list, so the first two arguments, 5 and 7, serve one
    // specifier and print 7 in five places; %% takes none. In %8.3x the precision sets the digits
    // and the width the padding: 255 becomes 0FF after five spaces.
    QTest::newRow("Format with widths, precision and the other kinds")
        << "writeln(Format('[%*d] [%.3d] [%e] [%g] [%n] [%.1s] [%u] [%%] [%8.3x]', [5, 7, 12, 1.5, 0.25, 1234567.891, "
           "'xyz', 3, 255]))"
        << "[    7] [012] [1.50000000000000E+000] [0.25] [1,234,567.89] [x] [3] [%] [     0FF]\r\n";
    QTest::newRow("Format of a wrong argument") << "writeln(Format('%d', ['text']))"
                                                << "error: Format '%d' invalid or incompatible with argument";
    QTest::newRow("FmtStr") << "FmtStr(S, '%s-%d', ['a', 1]);\n  writeln(S)"
                            << "a-1\r\n";
    // A # prints a digit only if there is one, so 0.5 with #.00 gives .50, while 0 forces it.
    // Semicolons separate the formats for positive, negative and zero values; the negative one
    // brings its own sign, so -3.456 becomes (3.46) without a minus.
    QTest::newRow("FormatFloat with groups and exponents")
        << "writeln(FormatFloat('#,##0.00', 1234.5) + ' ' + FormatFloat('0.0E+00', 1234.5) + ' ' + "
           "FormatFloat('0.###', 2.5) + ' ' + FormatFloat('00000', 42) + ' ' + FormatFloat('#.00', 0.5) + ' ' + "
           "FormatFloat('0.00;(0.00);\"zero\"', -3.456) + ' ' + FormatFloat('0.00;(0.00);\"zero\"', 0) + ' ' + "
           "FormatFloat('\"$\"#,##0', 1234567))"
        << "1,234.50 1.2E+03 2.5 00042 .50 (3.46) zero $1,234,567\r\n";
    // FormatCurr keeps the decimals its format demands, CurrToStr only those the value needs.
    QTest::newRow("FormatCurr and CurrToStr")
        << "C := StrToCurr('12.5');\n  writeln(FormatCurr('0.000', C) + ' ' + CurrToStr(C))"
        << "12.500 12.5\r\n";
    // Currency is a 64-bit integer counting ten-thousandths, so it ends near 9.2E14 and 1E20 can't
    // be held. The Try form reports this by its result, the plain form by an exception that names
    // the number.
    QTest::newRow("FloatToCurr beyond Currency's range")
        << "if not TryFloatToCurr(1E20, C) then writeln('no');\n  C := FloatToCurr(1E20);"
        << "no\r\nerror: '1E20' is not a valid currency value";
    // The message quotes the script's text as written, with its small e, unlike the number in the
    // row above.
    QTest::newRow("StrToCurr beyond Currency's range")
        << "writeln(CurrToStr(StrToCurrDef('x', 2)));\n  C := StrToCurr('1e20');"
        << "2\r\nerror: '1e20' is not a valid currency value";
    // 3000000000 is a valid number but above 2147483647, the largest Integer, so only the 64-bit
    // form takes it. The $ marks hexadecimal, and a leading space is accepted.
    QTest::newRow("integers that fit and that do not")
        << "if TryStrToInt('$FF', I) then writeln(IntToStr(I));\n"
           "  if not TryStrToInt('3000000000', I) then writeln('too big');\n"
           "  if TryStrToInt64(' -3000000000', L) then writeln(IntToStr(L));\n"
           "  writeln(IntToStr(StrToInt64Def('x', 7)))"
        << "255\r\ntoo big\r\n-3000000000\r\n7\r\n";
    // An unknown number yields an empty string and no error.
    QTest::newRow("LoadStr has no resources") << "writeln('[' + LoadStr(65000) + ']')"
                                              << "[]\r\n";
    // In UTF-8 é takes two bytes and € three, five in all, starting with C3. In the ANSI code page
    // each takes one: E9 and 80, as in Windows-1252.
    QTest::newRow("bytes in UTF-8 and in the ANSI code page")
        << "StringToUTF8Bytes('é€', Bytes);\n  writeln(IntToStr(Length(Bytes)) + ' ' + IntToHex(Bytes[0], 2));\n"
           "  StringToBytes('é€', Bytes);\n  writeln(IntToStr(Length(Bytes)) + ' ' + IntToHex(Bytes[0], 2) + "
           "IntToHex(Bytes[1], 2))"
        << "5 C3\r\n2 E980\r\n";
}

void PasScriptLibraryTest::ConvertsNumbers()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    TPasScriptRun run;
    // All rows share these declarations, used or not, so a new row can work with these six
    // variables without changing the function.
    QCOMPARE(run.RunBody(body, QStringLiteral("  B: Boolean;\n  S: string;\n  C: Currency;\n  I: Integer;\n"
                                              "  L: Int64;\n  Bytes: TBytes;")),
             output);
}

void PasScriptLibraryTest::WorksOnDates_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // Both forms refuse the day instead of moving it to 1 March: the Try form returns False, the
    // plain one raises.
    QTest::newRow("29 February in a leap year and in a common one")
        << "writeln(FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29)));\n"
           "  if not TryEncodeDate(2023, 2, 29, D) then writeln('no');\n  D := EncodeDate(2023, 2, 29);"
        << "2024-02-29\r\nno\r\nerror: Invalid argument to date encode";
    // Days of the week count from Sunday as 1: 3 March 2024 was a Sunday and gives 1, the Saturday
    // after it gives 7. The function's own result tells whether the year is a leap year.
    QTest::newRow("DecodeDateFully and DayOfWeek from Sunday")
        << "if DecodeDateFully(EncodeDate(2024, 3, 3), Y, M, Dd, W) then writeln('leap');\n"
           "  writeln(IntToStr(Y) + ' ' + IntToStr(M) + ' ' + IntToStr(Dd) + ' ' + IntToStr(W) + ' ' + "
           "IntToStr(DayOfWeek(EncodeDate(2024, 3, 9))))"
        << "leap\r\n2024 3 3 1 7\r\n";
    // A day the target month lacks is cut to its last one, and the time of day is kept. Thirteen
    // months back from 31 March 2024 is February 2023, so both dates end on the 28th.
    QTest::newRow("IncMonth from 31 January")
        << "writeln(FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(EncodeDate(2023, 1, 31) + EncodeTime(6, 30, 0, 0), "
           "1)) + ' ' + FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 3, 31), -13)))"
        << "2023-02-28 06:30 2023-02-28\r\n";
    // These change their arguments in place. December 2024 plus two months carries into the next
    // year, and 31 is cut to 28. ReplaceTime leaves the date alone and ReplaceDate the time, so
    // the final value has the new date with the time set before it.
    QTest::newRow("IncAMonth, ReplaceTime and ReplaceDate")
        << "Y := 2024; M := 12; Dd := 31;\n  IncAMonth(Y, M, Dd, 2);\n"
           "  writeln(IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(Dd));\n"
           "  D := EncodeDate(2020, 1, 2);\n  ReplaceTime(D, EncodeTime(3, 4, 5, 0));\n"
           "  ReplaceDate(D, EncodeDate(2021, 6, 7));\n  writeln(FormatDateTime('yyyy-mm-dd hh:nn:ss', D))"
        << "2025-2-28\r\n2021-06-07 03:04:05\r\n";
    // The letter m means the month, except after an hour, where it means minutes: hh:mm gives
    // 02:05 here, not 02:03. An am/pm or a/p anywhere in the format switches the hours to twelve,
    // and quoted text is copied. The format c leaves the time out when it is midnight.
    QTest::newRow("each letter group of FormatDateTime")
        << "D := EncodeDate(2024, 3, 3) + EncodeTime(14, 5, 9, 7);\n"
           "  writeln(FormatDateTime('d dd ddd dddd m mm mmm mmmm yy yyyy', D));\n"
           "  writeln(FormatDateTime('h hh n nn s ss z zzz', D));\n"
           "  writeln(FormatDateTime('hh:mm \"at\" am/pm a/p', D));\n"
           "  writeln(FormatDateTime('ddddd|dddddd|t|tt', D));\n"
           "  writeln(FormatDateTime('c', D) + '|' + FormatDateTime('c', EncodeDate(2024, 3, 3)))"
        << "3 03 Sun Sunday 3 03 Mar March 24 2024\r\n14 14 5 05 9 09 7 007\r\n02:05 at pm p\r\n"
           "3/3/24|Sunday, March 3, 2024|2:05 PM|2:05:09 PM\r\n3/3/24 2:05:09 PM|3/3/24\r\n";
    // The default of 1 comes back as the plain number 1, since a TDateTime is a count of days.
    QTest::newRow("a bad date and time text")
        << "if not TryStrToDateTime('not a date', D) then writeln('no');\n"
           "  writeln(FloatToStr(StrToDateDef('x', 1)));\n  D := StrToTime('25:00');"
        << "no\r\n1\r\nerror: '25:00' is not a valid time";
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is. The clock can only
    // be checked against bounds: Time is a fraction of a day and so below 1.
    QTest::newRow("leap years, the current year and the clock")
        << "writeln(BoolToStr(IsLeapYear(1900), True) + ' ' + BoolToStr(IsLeapYear(2000), True) + ' ' + "
           "BoolToStr(CurrentYear >= 2024, True) + ' ' + BoolToStr((Now >= Date) and (Time < 1), True))"
        << "False True True True\r\n";
    QTest::newRow("MinDateTime and MaxDateTime")
        << "writeln(FormatDateTime('yyyy-mm-dd', MinDateTime) + ' ' + FormatDateTime('yyyy-mm-dd hh:nn:ss', "
           "MaxDateTime))"
        << "0100-01-01 9999-12-31 23:59:59\r\n";
}

void PasScriptLibraryTest::WorksOnDates()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    TPasScriptRun run;
    // The day is called Dd because Pascal ignores case: a variable d would be the same name as D,
    // the date.
    QCOMPARE(run.RunBody(body, QStringLiteral("  D: TDateTime;\n  Y, M, Dd, W: Word;")), output);
}

void PasScriptLibraryTest::ReadsNumbersAndDatesInTheUsersNotation_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The comma is the decimal sign for reading and for writing, and 1.5 is refused rather than
    // read as one and a half or as fifteen.
    QTest::newRow("a German number") << german
                                     << "if TryStrToFloat('1,5', X) then writeln(FormatFloat('0.00', X * 2));\n"
                                        "  if not TryStrToFloat('1.5', X) then writeln('no')"
                                     << "3,00\r\nno\r\n";
    // Reading takes a year of four digits although the short form written back has two.
    QTest::newRow("a German date") << german
                                   << "writeln(FormatDateTime('yyyy-mm-dd', StrToDate('17.12.2026')) + ' ' + "
                                      "DateToStr(EncodeDate(2026, 12, 17)))"
                                   << "2026-12-17 17.12.26\r\n";
    // 17 can't be a month, so the text is only valid with the month first. The two-digit year 26
    // is read as 2026, and 3:04 PM becomes 15:04.
    QTest::newRow("an English date and time")
        << english
        << "writeln(FormatDateTime('yyyy-mm-dd hh:nn', StrToDateTime('12/17/2026 3:04 PM')) + ' ' + "
           "FormatDateTime('yyyy-mm-dd', StrToDate('12/17/26')))"
        << "2026-12-17 15:04 2026-12-17\r\n";
}

void PasScriptLibraryTest::ReadsNumbersAndDatesInTheUsersNotation()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, body);
    QFETCH(QString, output);
    // Qt keeps one default locale per process, so it has to be in place before the script runs.
    // Nothing here resets it, since a failing comparison returns at once; cleanup does that.
    QLocale::setDefault(locale);
    TPasScriptRun run;
    QCOMPARE(run.RunBody(body, QStringLiteral("  X: Extended;")), output);
}

// %1 in a body or an output stands for the row's own folder, filled in before the script is
// compiled.
void PasScriptLibraryTest::WorksOnFilesAndFolders_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The extension of /a/b.d/c is empty because the dot belongs to the folder. There are no
    // drives, so that part is empty as well, and the UNC and short forms return the path as given.
    QTest::newRow("names and parts")
        << "writeln(ExtractFilePath('/a/b/c.txt') + '|' + ExtractFileDir('/a/b/c.txt') + '|' + ExtractFileName("
           "'/a/b/c.txt') + '|' + ExtractFileExt('/a/b.d/c') + '|' + ChangeFileExt('/a/b/c.txt', '.pas') + '|' + "
           "ExtractFileDrive('/a/b') + '|' + ExpandFileName('/a/./b/../c') + '|' + ExpandUNCFileName('/x/y') + '|' "
           "+ ExtractShortPathName('/x/y'))"
        << "/a/b/|/a/b|c.txt||/a/b/c.pas||/a/c|/x/y|/x/y\r\n";
    // The first argument names a file, not a folder: the path starts from the folder holding
    // x.txt, goes up one level and down into b.
    QTest::newRow("a relative path across sibling folders")
        << "writeln(ExtractRelativePath('%1/a/x.txt', '%1/b/y.txt'))"
        << "../b/y.txt\r\n";
    // An empty path gives False, and so does CreateDir on a folder that exists, as the last call
    // shows.
    QTest::newRow("three new levels")
        << "writeln(BoolToStr(ForceDirectories('%1/p/q/r'), True) + ' ' + BoolToStr(DirectoryExists('%1/p/q/r'), "
           "True) + ' ' + BoolToStr(ForceDirectories(''), True) + ' ' + BoolToStr(RemoveDir('%1/p/q/r'), True) + ' ' "
           "+ BoolToStr(CreateDir('%1/p/q/r'), True) + ' ' + BoolToStr(CreateDir('%1/p/q/r'), True))"
        << "True True False True True False\r\n";
    // The POSIX rename would silently replace the target, so the row checks that both files are
    // still there after the refusal. The first file then moves to a free name and is deleted;
    // deleting it again gives False.
    QTest::newRow("renaming onto an existing name fails")
        << "H := FileCreate('%1/one', 0, 0); FileClose(H);\n  H := FileCreate('%1/two', 0, 0); FileClose(H);\n"
           "  writeln(BoolToStr(RenameFile('%1/one', '%1/two'), True) + ' ' + BoolToStr(FileExists('%1/one'), True) "
           "+ ' ' + BoolToStr(FileExists('%1/two'), True) + ' ' + BoolToStr(RenameFile('%1/one', '%1/three'), True) "
           "+ ' ' + BoolToStr(DeleteFile('%1/three'), True) + ' ' + BoolToStr(DeleteFile('%1/three'), True))"
        << "False True True True True False\r\n";
    // A count larger than the data is cut down: 100 asked for, 10 written. Reading sets the length
    // of Bytes to what was read, so a second read at the end of the file returns 0 and leaves the
    // array empty.
    QTest::newRow("reading 100 bytes of a 10-byte file")
        << "H := FileCreate('%1/ten', 0, 0);\n  StringToUTF8Bytes('0123456789', Bytes);\n"
           "  writeln(IntToStr(FileWrite(H, Bytes, 100)));\n  FileClose(H);\n  H := FileOpen('%1/ten', 0);\n"
           "  writeln(IntToStr(FileRead(H, Bytes, 100)) + ' ' + IntToStr(Length(Bytes)));\n"
           "  writeln(IntToStr(FileRead(H, Bytes, 100)) + ' ' + IntToStr(Length(Bytes)));\n  FileClose(H)"
        << "10\r\n10 10\r\n0 0\r\n";
    QTest::newRow("a negative handle is a range error") << "writeln(IntToStr(FileRead(-1, Bytes, 1)))"
                                                        << "error: Range check error";
    // Descriptors 0, 1 and 2 are the standard streams of the process. A script reaches only
    // handles it opened itself, so these calls report failure by their results and touch none of
    // the streams.
    QTest::newRow("a handle the script did not open")
        << "writeln(IntToStr(FileRead(0, Bytes, 1)) + ' ' + IntToStr(FileWrite(2, Bytes, 1)) + ' ' + "
           "IntToStr(FileSeek(1, 0, 0)) + ' ' + IntToStr(FileGetDate(0)))"
        << "-1 0 -1 -1\r\n";
    // 5000000000 lies above 2^32, so an offset cut to 32 bits would come back smaller. One byte
    // written there makes the end, sought with origin 2, 5000000001. The skipped part is a hole
    // that takes next to no disk space.
    QTest::newRow("seeking past 4 GiB in a sparse file")
        << "H := FileCreate('%1/sparse', 0, 0);\n  writeln(IntToStr(FileSeek(H, 5000000000, 0)));\n"
           "  StringToUTF8Bytes('x', Bytes);\n  FileWrite(H, Bytes, 1);\n  writeln(IntToStr(FileSeek(H, 0, 2)));\n"
           "  FileClose(H);\n  DeleteFile('%1/sparse')"
        << "5000000000\r\n5000000001\r\n";
    // A file date stores seconds in steps of two, so 11 seconds come back as 10 whether read by
    // name or by handle. Setting a date returns 0 on success.
    QTest::newRow("a file date round trip to two seconds")
        << "H := FileCreate('%1/dated', 0, 0); FileClose(H);\n"
           "  writeln(IntToStr(FileSetDate('%1/dated', DateTimeToFileDate(EncodeDate(2020, 5, 6) + "
           "EncodeTime(7, 8, 11, 0)))));\n  if FileAge('%1/dated', D) then writeln(FormatDateTime('yyyy-mm-dd "
           "hh:nn:ss', D));\n  H := FileOpen('%1/dated', 2);\n"
           "  writeln(FormatDateTime('yyyy-mm-dd hh:nn:ss', FileDateToDateTime(FileGetDate(H))));\n"
           "  writeln(IntToStr(FileSetDateByHandle(H, DateTimeToFileDate(EncodeDate(2001, 2, 3)))));\n"
           "  FileClose(H);\n  if FileAge('%1/dated', D) then writeln(FormatDateTime('yyyy-mm-dd hh:nn:ss', D))"
        << "0\r\n2020-05-06 07:08:10\r\n2020-05-06 07:08:10\r\n0\r\n2001-02-03 00:00:00\r\n";
    // The number printed is the kind of match: 0 none, 1 the exact name, 2 one name in another
    // case, 3 several. An exact name wins even while others differ only in case. The row needs a
    // file system that tells case apart, or the second FileCreate would open the first file again.
    QTest::newRow("names in another case")
        << "H := FileCreate('%1/Case.TXT', 0, 0); FileClose(H);\n"
           "  writeln(ExtractFileName(ExpandFileNameCase('%1/case.txt', Match)) + ' ' + IntToStr(Ord(Match)));\n"
           "  H := FileCreate('%1/CASE.txt', 0, 0); FileClose(H);\n"
           "  writeln(ExtractFileName(ExpandFileNameCase('%1/case.txt', Match)) + ' ' + IntToStr(Ord(Match)));\n"
           "  writeln(ExtractFileName(ExpandFileNameCase('%1/Case.TXT', Match)) + ' ' + IntToStr(Ord(Match)));\n"
           "  writeln(ExtractFileName(ExpandFileNameCase('%1/none', Match)) + ' ' + IntToStr(Ord(Match)))"
        << "Case.TXT 2\r\nCASE.txt 3\r\nCase.TXT 1\r\nnone 0\r\n";
    // Both the colon and the semicolon separate folders, and folders that don't exist are passed
    // over. A name found nowhere gives an empty string.
    QTest::newRow("searching a folder list")
        << "H := FileCreate('%1/found.inc', 0, 0); FileClose(H);\n"
           "  writeln(FileSearch('found.inc', '/nonexistent:%1;/tmp') + '|' + FileSearch('lost.inc', '%1'))"
        << "%1/found.inc|\r\n";
    // The working folder belongs to the whole process, so the script saves it first and sets it
    // back last, before the temporary folder is removed.
    QTest::newRow("the working folder and the disk")
        << "S := GetCurrentDir;\n  writeln(BoolToStr(SetCurrentDir('%1'), True) + ' ' + GetCurrentDir);\n"
           "  writeln(BoolToStr(DiskFree(0) > 0, True) + ' ' + BoolToStr(DiskSize(0) >= DiskFree(0), True) + ' ' + "
           "IntToStr(DiskSize(3)));\n  SetCurrentDir(S)"
        << "True %1\r\nTrue True -1\r\n";
}

void PasScriptLibraryTest::WorksOnFilesAndFolders()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    // Qt replaces the X's with letters that make the name unique, so each row starts in an empty
    // folder and can reuse names such as one or two.
    QTemporaryDir dir(Folder() + QStringLiteral("/files-XXXXXX"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a"))) && QDir().mkpath(dir.filePath(QStringLiteral("b"))));
    TPasScriptRun run;
    // Some rows print paths, so the output gets the same folder as the body. Both strings are this
    // row's copies, and changing them leaves the table as it is.
    QCOMPARE(run.RunBody(body.replace(QStringLiteral("%1"), dir.path()),
                         QStringLiteral("  H: Integer;\n  Bytes: TBytes;\n  D: TDateTime;\n  S: string;\n"
                                        "  Match: TFilenameCaseMatch;")),
             output.replace(QStringLiteral("%1"), dir.path()));
}

// The first output line holds the names found, the code that ended the search and whether the
// record is nil; the second tells whether it is nil after FindClose. Code 2 means that nothing
// fits the mask, 18 that no further entry passes both mask and attributes.
void PasScriptLibraryTest::FindsFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("attr");
    QTest::addColumn<QString>("output");
    // The files are created out of order to show that the search sorts by name. A search that
    // found something keeps its record after the last entry, hence False, until FindClose sets it
    // to nil.
    QTest::newRow("five files with a mask")
        << QStringList{"e.txt", "a.txt", "c.txt", "b.txt", "d.txt", "other.dat"} << "*.txt"
        << "faAnyFile"
        << "a.txt b.txt c.txt d.txt e.txt 18 False\r\nTrue\r\n";
    // The entries . and .. count as folders, so faAnyFile lists them along with the hidden files.
    QTest::newRow("only hidden files with faAnyFile") << QStringList{".one", ".two"} << "*"
                                                      << "faAnyFile"
                                                      << ". .. .one .two 18 False\r\nTrue\r\n";
    // With 0, hidden entries and folders are left out. The mask does fit some names, so FindFirst
    // returns 18 rather than 2, and the record stays nil because there was no first entry.
    QTest::newRow("only hidden files with 0") << QStringList{".one", ".two"} << "*"
                                              << "0"
                                              << "18 True\r\nTrue\r\n";
    QTest::newRow("no matching entry") << QStringList{"a.txt"} << "*.pas"
                                       << "faAnyFile"
                                       << "2 True\r\nTrue\r\n";
    // A missing folder gives the same code as a mask without a match.
    QTest::newRow("a folder that is not there") << QStringList() << "missing/*"
                                                << "faAnyFile"
                                                << "2 True\r\nTrue\r\n";
    // A question mark stands for exactly one character, so abc is not found.
    QTest::newRow("question marks and every name") << QStringList{"ab", "ac", "abc"} << "a?"
                                                   << "0"
                                                   << "ab ac 18 False\r\nTrue\r\n";
    // As on Windows, *.* also fits names without a dot.
    QTest::newRow("star dot star") << QStringList{"noext", "x.y"} << "*.*"
                                   << "0"
                                   << "noext x.y 18 False\r\nTrue\r\n";
}

void PasScriptLibraryTest::FindsFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(QString, attr);
    QFETCH(QString, output);
    QTemporaryDir dir(Folder() + QStringLiteral("/find-XXXXXX"));
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // FindClose runs after a failed FindFirst too, so it has to accept a record that is nil.
    const QString loop = QStringLiteral(
        "R := FindFirst('%1/%2', %3, F);\n  while R = 0 do\n  begin\n    write(F.Name + ' ');\n"
        "    R := FindNext(F);\n  end;\n  writeln(IntToStr(R) + ' ' + BoolToStr(F = nil, True));\n  FindClose(F);\n"
        "  writeln(BoolToStr(F = nil, True))");
    TPasScriptRun run;
    // Passing all three values in one call fills them in a single pass, so a percent sign in a
    // path is not taken for a marker.
    QCOMPARE(run.RunBody(loop.arg(dir.path(), path, attr), QStringLiteral("  F: TSearchRec;\n  R: Integer;")), output);
}

void PasScriptLibraryTest::TellsTheAttributesOfEntries()
{
    // One entry of each kind is made here, and the script then looks at them by name and, for two
    // of them, through a search as well.
    QTemporaryDir dir(Folder() + QStringLiteral("/attr-XXXXXX"));
    const QString d = dir.path();
    QVERIFY(QDir().mkpath(d + QStringLiteral("/folder")));
    for (const char *name : {"/.hidden", "/readonly", "/plain"}) {
        QFile file(d + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script checks this length of five through the Size of the search record.
        file.write("12345");
    }
    QVERIFY(::chmod(QFile::encodeName(d + QStringLiteral("/readonly")).constData(), 0444) == 0);
    QVERIFY(QFile::link(d + QStringLiteral("/folder"), d + QStringLiteral("/link")));
    // Opening a pipe to read it waits for a writer, so its attributes have to be found without
    // opening it, or the test would hang.
    QVERIFY(::mkfifo(QFile::encodeName(d + QStringLiteral("/pipe")).constData(), 0644) == 0);
    // Root may write whatever the permissions say: the file is read-only only for other users.
    const QString readOnly = ::geteuid() == 0 ? QStringLiteral("0") : QStringLiteral("1");
    TPasScriptRun run;
    // The two ways of asking differ for the link: FileGetAttr follows it to the folder and gives
    // 16, the search describes the link itself and gives 80, which is 16 for a folder plus 64 for
    // a link. Assigning to F.Name raises an exception that ends the run, so it must stay the last
    // statement.
    const QString body = QStringLiteral(
        "writeln(IntToStr(FileGetAttr('%1/folder')) + ' ' + IntToStr(FileGetAttr('%1/.hidden')) + ' ' + "
        "IntToStr(FileGetAttr('%1/readonly')) + ' ' + IntToStr(FileGetAttr('%1/link')) + ' ' + "
        "IntToStr(FileGetAttr('%1/pipe')) + ' ' + IntToStr(FileGetAttr('%1/missing')));\n"
        "  writeln(BoolToStr(FileExists('%1/link'), True) + ' ' + BoolToStr(DirectoryExists('%1/link'), True) + ' ' "
        "+ BoolToStr(FileExists('%1/pipe'), True));\n"
        "  R := FindFirst('%1/*', faAnyFile, F);\n  while R = 0 do\n  begin\n"
        "    if F.Name = 'link' then writeln('link ' + IntToStr(F.Attr));\n"
        "    if F.Name = 'plain' then writeln('plain ' + IntToStr(F.Size) + ' ' + BoolToStr(F.Time = "
        "FileAgeDate('%1/plain'), True));\n    R := FindNext(F);\n  end;\n  FindClose(F);\n"
        "  writeln(IntToStr(FileSetAttr('%1/plain', faReadOnly)) + ' ' + BoolToStr(FileIsReadOnly('%1/plain'), "
        "True));\n  FileSetAttr('%1/plain', 0);\n"
        "  R := FindFirst('%1/plain', faAnyFile, F);\n  F.Name := 'other';");
    // The helper function has to stand before the main block, so this is a whole program for Run
    // instead of a body for RunBody. The folder goes into the body first, and the finished body
    // then takes the place of the one %1 here.
    const QString script = QStringLiteral("var\n  F: TSearchRec;\n  R: Integer;\n"
                                          "function FileAgeDate(const Name: string): Integer;\nvar\n  H: Integer;\n"
                                          "begin\n  H := FileOpen(Name, 0);\n  Result := FileGetDate(H);\n"
                                          "  FileClose(H);\nend;\n\nbegin\n  %1\nend.")
                               .arg(body.arg(d));
    const QString output = run.Run(script);
    // The first line reads: folder 16, hidden 2, read-only 1 (0 for root), link 16, pipe 4 as a
    // system file, missing -1. A link to a folder is no file for FileExists, but a pipe is one.
    QCOMPARE(output, QStringLiteral("16 2 %1 16 4 -1\r\nFalse True True\r\nlink 80\r\nplain 5 True\r\n0 %2\r\n"
                                    "error: 'Name' has no implementation in this program")
                         .arg(readOnly, ::geteuid() == 0 ? QStringLiteral("False") : QStringLiteral("True")));
}

void PasScriptLibraryTest::ClosesTheFilesARunLeftOpen()
{
    TPasScriptRun run;
    const QString path = Folder() + QStringLiteral("/left-open");
    const QString output = run.RunBody(QStringLiteral("H := FileCreate('%1', 0, 0);\n  writeln(IntToStr(H))").arg(path),
                                       QStringLiteral("  H: Integer;"));
    // The handle a script sees is the descriptor itself, so it can be examined from here. Text
    // that is no number becomes 0 and fails the next check, as would a standard stream.
    const int fd = output.trimmed().toInt();
    QVERIFY2(fd > 2, qPrintable(output));
    // On a closed descriptor fcntl returns -1. The run object still exists, so the file was closed
    // by the end of the run and not by a destructor. Nothing may be opened in between, as the
    // system would hand out the same number again.
    QCOMPARE(::fcntl(fd, F_GETFD), -1);
}

void PasScriptLibraryTest::WritesAndReadsLines()
{
    TPasScriptRun run;
    QStringList asked;
    // With no handler set, readln leaves the variable as it was. The write adds no line break, so
    // both texts share one line.
    QCOMPARE(run.RunBody(QStringLiteral("S := 'kept';\n  readln(S);\n  write(S);\n  writeln('a');"),
                         QStringLiteral("  S: string;")),
             QStringLiteral("kepta\r\n"));
    // The handler receives the variable's present value, which can serve as a default, and what it
    // leaves in value is stored in the variable. The engine is the one that has just finished a
    // run, so it also shows that an engine can run a second script.
    run.Engine.SetOnReadln([&](IScriptEngine *, QString &value) {
        asked << value;
        value = QStringLiteral("typed");
    });
    QCOMPARE(run.RunBody(QStringLiteral("S := 'default';\n  readln(S);\n  writeln(S)"), QStringLiteral("  S: string;")),
             QStringLiteral("typed\r\n"));
    QCOMPARE(asked, QStringList{"default"});
}

void PasScriptLibraryTest::RunsEveryRegisteredRoutine()
{
    // Compile once to learn the registered routines, then call each of them in a program of its own,
    // with a variable of each parameter's type; what a call raises is caught, what matters is that it runs.
    TPasScriptRun run;
    run.Engine.SetScript(QStringLiteral("begin\nend."));
    QString messages;
    QVERIFY(run.Engine.Compile(messages));
    const TPSExec *exec = run.Engine.ScriptComponent().Exec();
    QVERIFY(exec);
    QString vars;
    QString body;
    int count = 0;
    for (const std::unique_ptr<TPSRoutine> &routine : exec->Program().Routines) {
        // The test of lines above covers readln. Names are compared without case, as Pascal does.
        if (!routine->IsRegistered() || routine->Name.compare(QStringLiteral("readln"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList args;
        for (size_t i = 0; i < routine->Params.size(); ++i) {
            const TPSType *type = routine->Params[i].Type;
            // Only a parameter can have this type, so no variable can be declared for it; a
            // literal with a number and a text goes in directly.
            if (type->Base == TPSBaseType::ArrayOfConst) {
                args << QStringLiteral("[1, 'a']");
                continue;
            }
            // Routine number and parameter number together keep the names apart, as in V7_0 and
            // V7_1. A variable also suits var parameters, which accept no literal.
            const QString name = QStringLiteral("V%1_%2").arg(count).arg(i);
            // A type without a name can't be written in a declaration, so TBytes stands in for it.
            vars +=
                QStringLiteral("  %1: %2;\n").arg(name, type->Name.isEmpty() ? QStringLiteral("TBytes") : type->Name);
            args << name;
        }
        QString call = routine->Name + (args.isEmpty() ? QString() : u'(' + args.join(QStringLiteral(", ")) + u')');
        // A function's result goes into a variable of its own, which gives lines such as R7 :=
        // FileAge(V7_0, V7_1).
        if (routine->Result) {
            vars += QStringLiteral("  R%1: %2;\n").arg(count).arg(routine->Result->Name);
            call = QStringLiteral("R%1 := %2").arg(count).arg(call);
        }
        // Each call has its own try block, so one that raises doesn't keep those after it from
        // running.
        body += QStringLiteral("  try\n    %1;\n  except\n  end;\n").arg(call);
        ++count;
    }
    // If the loop found no routines, the script would only print done and pass; this lower bound
    // prevents that.
    QVERIFY(count > 150);
    const QString script =
        QStringLiteral("var\n") + vars + QStringLiteral("begin\n") + body + QStringLiteral("  writeln('done');\nend.");
    const QString cwd = QDir::currentPath();
    // The calls really create, rename and delete things, so relative names must end up in the
    // temporary folder. The script may change the working folder as well, which is why it is set
    // back straight after the run, before a check that can return early.
    QVERIFY(QDir::setCurrent(Folder()));
    const QString output = run.Run(script);
    QDir::setCurrent(cwd);
    // The calls may print text of their own, so only the end is compared. On failure the last part
    // of the output and the first compiler messages are shown, as the whole would be too long.
    QVERIFY2(output.endsWith(QStringLiteral("done\r\n")), qPrintable(output.right(2000) + run.Messages.left(2000)));
}

// This main function creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(PasScriptLibraryTest)
#include "PasScriptLibraryTest.moc"
