/*
 * Supplies the Pascal Script tests with declarations for the compiler, a small library that really
 * runs, and helpers to compile, run and read test programs. Some of the registering functions only
 * declare names and signatures, which is enough to test compiling, while RegisterRunLibrary
 * attaches code and collects output in a string. RunScript takes a text through compiler and
 * executor and gathers the outcome in one result. CompileWithFpc puts a text through Free Pascal,
 * so that both can be compared, and the file helpers read programs from the test data folder.
 */
#include "PSTestLibrary.h"

#include "support/TTestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace Tallowin::PSTest {

// Declares classes without any code behind them, for scripts that are compiled but not run. The
// order matters to whoever adds one: each class comes after the parent it names, and TField comes
// before TDataSet, whose FieldByName returns it.
void RegisterStandIns(TPSCompiler &c)
{
    TPSClass *object = c.AddClass(QStringLiteral("TObject"), {});
    c.AddConstructor(object, QStringLiteral("constructor Create"));
    c.AddMethod(object, QStringLiteral("procedure Free"));
    c.AddMethod(object, QStringLiteral("function ClassName: string"));
    TPSClass *component = c.AddClass(QStringLiteral("TComponent"), QStringLiteral("TObject"));
    c.AddConstructor(component, QStringLiteral("constructor Create(AOwner: TComponent)"));
    c.AddProperty(component, QStringLiteral("Name"), QStringLiteral("string"), true, true);
    c.AddProperty(component, QStringLiteral("Tag"), QStringLiteral("Integer"), true, true);
    c.AddProperty(component, QStringLiteral("ComponentCount"), QStringLiteral("Integer"), true, false);
    c.AddProperty(component, QStringLiteral("Components"), QStringLiteral("TComponent"), true, false,
                  QStringLiteral("Index: Integer"), true);
    TPSClass *field = c.AddClass(QStringLiteral("TField"), QStringLiteral("TObject"));
    c.AddProperty(field, QStringLiteral("FieldName"), QStringLiteral("string"), true, false);
    c.AddProperty(field, QStringLiteral("AsString"), QStringLiteral("string"), true, true);
    c.AddProperty(field, QStringLiteral("AsInteger"), QStringLiteral("Integer"), true, true);
    c.AddProperty(field, QStringLiteral("AsFloat"), QStringLiteral("Double"), true, true);
    c.AddProperty(field, QStringLiteral("IsNull"), QStringLiteral("Boolean"), true, false);
    c.AddProperty(field, QStringLiteral("Value"), QStringLiteral("Variant"), true, true);
    TPSClass *dataSet = c.AddClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    // Each entry is a whole Pascal heading, from which the compiler takes the name, the parameters
    // and the result.
    for (const char *m : {"procedure Open", "procedure Close", "procedure First", "procedure Next", "procedure Edit",
                          "procedure Post", "function FieldByName(const FieldName: string): TField"})
        c.AddMethod(dataSet, QString::fromLatin1(m));
    c.AddProperty(dataSet, QStringLiteral("Eof"), QStringLiteral("Boolean"), true, false);
    c.AddProperty(dataSet, QStringLiteral("Active"), QStringLiteral("Boolean"), true, true);
    c.AddClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"));
    TPSClass *exception = c.AddClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    c.AddConstructor(exception, QStringLiteral("constructor Create(const Msg: string)"));
    c.AddProperty(exception, QStringLiteral("Message"), QStringLiteral("string"), true, true);
    c.AddClass(QStringLiteral("EConvertError"), QStringLiteral("Exception"));
}

// The smallest set with which a test program can print numbers and text. There is no code behind
// the two functions, so it serves compiling only.
void RegisterPrinting(TPSCompiler &c)
{
    c.AddFunction(QStringLiteral("procedure writeln(const s: string)"));
    c.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"));
}

namespace {

// The engine's library, each declaration as the engine passes it.
const char *const FilesAndFolders[] = {
    "function FileExists(const FileName: string): Boolean;",
    "function DirectoryExists(const Directory: string): Boolean;",
    "function ForceDirectories(Dir: string): Boolean;",
    "function ChangeFileExt(const FileName, Extension: string): string;",
    "function ExtractFilePath(const FileName: string): string;",
    "function ExtractFileDir(const FileName: string): string;",
    "function ExtractFileDrive(const FileName: string): string;",
    "function ExtractFileName(const FileName: string): string;",
    "function ExtractFileExt(const FileName: string): string;",
    "function ExpandFileName(const FileName: string): string;",
    "function FileSetDateByHandle(Handle: Integer; Age: Integer): Integer;",
    "function FileGetAttr(const FileName: string): Integer;",
    "function FileSetAttr(const FileName: string; Attr: Integer): Integer;",
    "function FileIsReadOnly(const FileName: string): Boolean;",
    "function DeleteFile(const FileName: string): Boolean;",
    "function RenameFile(const OldName, NewName: string): Boolean;",
    "function FileGetDate(Handle: Integer): Integer;",
    "function FileSetDate(const FileName: string; Age: Integer): Integer;",
    "function GetCurrentDir: string;",
    "function SetCurrentDir(const Dir: string): Boolean;",
    "function CreateDir(const Dir: string): Boolean;",
    "function RemoveDir(const Dir: string): Boolean;",
    "function ExpandUNCFileName(const FileName: string): string;",
    "function ExtractRelativePath(const BaseName, DestName: string): string;",
    "function ExtractShortPathName(const FileName: string): string;",
    "function FileSearch(const Name, DirList: string): string;",
    "function DiskFree(Drive: Byte): Int64;",
    "function DiskSize(Drive: Byte): Int64;",
    "function FileDateToDateTime(FileDate: Integer): TDateTime;",
    "function DateTimeToFileDate(DateTime: TDateTime): Integer;",
    "function FileAge(const FileName: string; out FileDateTime: TDateTime): Boolean; ",
    "function FileOpen(const FileName: string; Mode: LongWord): Integer;",
    "function FileCreate(const FileName: string; Mode: LongWord; Rights: Integer): Integer;",
    "function FileRead(Handle: Integer; var Buffer: TBytes; Count: LongWord): Integer;",
    "function FileWrite(Handle: Integer; var Buffer: TBytes; Count: LongWord): Integer;",
    "function FileSeek(Handle: Integer; const Offset: Int64; Origin: Integer): Int64; ",
    "procedure FileClose(Handle: Integer);",
    "function FindFirst(const Path: string; Attr: Integer; var F: TSearchRec): Integer;",
    "function FindNext(var F: TSearchRec): Integer;",
    "procedure FindClose(var F: TSearchRec);",
    "function ExpandFileNameCase(const FileName: string; out MatchFound: TFilenameCaseMatch): string;",
};

// AdjustLineBreaks takes a TTextLineBreakStyle, so that type has to be added before this list.
const char *const Text[] = {
    "function CompareStr(const S1, S2: string): Integer;",
    "function CompareText(const S1, S2: string): Integer;",
    "function SameText(const S1, S2: string): Boolean;",
    "function AnsiCompareStr(const S1, S2: string): Integer;",
    "function AnsiSameStr(const S1, S2: string): Boolean; inline;",
    "function AnsiCompareText(const S1, S2: string): Integer;",
    "function AnsiSameText(const S1, S2: string): Boolean; inline;",
    "function TrimLeft(const S: string): string;",
    "function TrimRight(const S: string): string;",
    "function QuotedStr(const S: string): string;",
    "function AnsiQuotedStr(const S: string; Quote: Char): string;",
    "function AnsiDequotedStr(const S: string; AQuote: Char): string;",
    "function AdjustLineBreaks(const S: string; Style: TTextLineBreakStyle): string;",
    "function IsValidIdent(const Ident: string; AllowDots: Boolean): Boolean;",
};

// IntToStr and a plain StrToInt are not in this list. In several headings a parameter bears the
// name of a function, as Format does in Format itself, and FmtStr has a parameter called Result,
// so the compiler must keep such names apart.
const char *const Numbers[] = {
    "function IntToHex(Value: Int64; Digits: Integer): string;",
    "function TryStrToInt(const S: string; out Value: Integer): Boolean;",
    "function StrToInt64Def(const S: string; const Default: Int64): Int64;",
    "function TryStrToInt64(const S: string; out Value: Int64): Boolean;",
    "function StrToBool(const S: string): Boolean;",
    "function StrToBoolDef(const S: string; const Default: Boolean): Boolean;",
    "function TryStrToBool(const S: string; out Value: Boolean): Boolean;",
    "function BoolToStr(B: Boolean; UseBoolStrs: Boolean): string;",
    "function LoadStr(Ident: Integer): string;",
    "function Format(const Format: string; const Args: array of const): string;",
    "procedure FmtStr(var Result: string; const Format: string; const Args: array of const);",
    "function CurrToStr(Value: Currency): string;",
    "function FloatToCurr(const Value: Extended): Currency;",
    "function TryFloatToCurr(const Value: Extended; out AResult: Currency): Boolean;",
    "function FormatFloat(const Format: string; Value: Extended): string;",
    "function FormatCurr(const Format: string; Value: Currency): string;",
    "function StrToFloatDef(const S: string; const Default: Extended): Extended;",
    "function TryStrToFloat(const S: string; out Value: Extended): Boolean;",
    "function StrToCurr(const S: string): Currency;",
    "function StrToCurrDef(const S: string; const Default: Currency): Currency;",
    "function TryStrToCurr(const S: string; out Value: Currency): Boolean;",
};

// Date and Time are functions here and also names of out parameters in TryEncodeDate and
// TryEncodeTime. Headings such as DecodeDate put several var parameters into one group, which must
// count as separate parameters: that one takes four arguments.
const char *const Dates[] = {
    "function EncodeDate(Year, Month, Day: Word): TDateTime;",
    "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
    "function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean;",
    "function TryEncodeTime(Hour, Min, Sec, MSec: Word; out Time: TDateTime): Boolean;",
    "procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);",
    "function DecodeDateFully(const DateTime: TDateTime; var Year, Month, Day, DOW: Word): Boolean;",
    "procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);",
    "function DayOfWeek(const DateTime: TDateTime): Word;",
    "function Date: TDateTime;",
    "function Time: TDateTime;",
    "function Now: TDateTime;",
    "function CurrentYear: Word;",
    "function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer): TDateTime;",
    "procedure IncAMonth(var Year, Month, Day: Word; NumberOfMonths: Integer);",
    "procedure ReplaceTime(var DateTime: TDateTime; const NewTime: TDateTime);",
    "procedure ReplaceDate(var DateTime: TDateTime; const NewDate: TDateTime);",
    "function IsLeapYear(Year: Word): Boolean;",
    "function DateToStr(const DateTime: TDateTime): string;",
    "function TimeToStr(const DateTime: TDateTime): string;",
    "function DateTimeToStr(const DateTime: TDateTime): string;",
    "function StrToDate(const S: string): TDateTime;",
    "function StrToDateDef(const S: string; const Default: TDateTime): TDateTime;",
    "function TryStrToDate(const S: string; out Value: TDateTime): Boolean;",
    "function StrToTime(const S: string): TDateTime;",
    "function StrToTimeDef(const S: string; const Default: TDateTime): TDateTime;",
    "function TryStrToTime(const S: string; out Value: TDateTime): Boolean;",
    "function StrToDateTime(const S: string): TDateTime;",
    "function StrToDateTimeDef(const S: string; const Default: TDateTime): TDateTime;",
    "function TryStrToDateTime(const S: string; out Value: TDateTime): Boolean;",
    "function FormatDateTime(const Format: string; DateTime: TDateTime): string; inline;",
    "procedure DateTimeToString(var Result: string; const Format: string; DateTime: TDateTime);",
    "function FloatToDateTime(const Value: Extended): TDateTime;",
};

// Both procedures hand back a TBytes, so the type must be known before they are added.
const char *const Bytes[] = {
    "procedure StringToUTF8Bytes(const Val: string; out Bytes: TBytes);",
    "procedure StringToBytes(const Val: string; out Bytes: TBytes);",
};

// Adds the declarations in the order of the list and without code. The length N comes from the
// array's type, so a new entry needs no count to be changed; a plain pointer would not compile
// here.
template <size_t N> void AddAll(TPSCompiler &c, const char *const (&list)[N])
{
    for (const char *d : list)
        c.AddFunction(QString::fromLatin1(d));
}

} // namespace

// Declares the large library that the engine offers its scripts, again without code. It uses
// TObject, TComponent, TDataSet, TField and TApplication but declares none of them, so they must
// be registered on the same compiler first, as RegisterStandIns does. Within the function, types
// come before the functions that use them, and that order has to be kept when something is added.
void RegisterEngineLibrary(TPSCompiler &c)
{
    // The search-record class comes with the compile-import event, before everything else.
    TPSClass *searchRec = c.AddClass(QStringLiteral("TSearchRec"), QStringLiteral("TObject"));
    // The record for file searches is a class here, and its members are properties. FindFirst,
    // FindNext and FindClose in the list of file functions take it as a var parameter.
    c.AddProperty(searchRec, QStringLiteral("Time"), QStringLiteral("Integer"), true, true);
    c.AddProperty(searchRec, QStringLiteral("Size"), QStringLiteral("Int64"), true, true);
    c.AddProperty(searchRec, QStringLiteral("Attr"), QStringLiteral("Integer"), true, true);
    c.AddProperty(searchRec, QStringLiteral("Name"), QStringLiteral("string"), true, true);

    // SQLite import plug-in.
    TPSClass *driver = c.AddClass(QStringLiteral("TSQLiteDriver"), QStringLiteral("TObject"));
    c.AddProperty(driver, QStringLiteral("FileName"), QStringLiteral("string"), true, true);
    TPSClass *db = c.AddClass(QStringLiteral("TSQLiteDatabase"), QStringLiteral("TComponent"));
    c.AddMethod(db, QStringLiteral("Procedure CreateDatabase"));
    c.AddMethod(db, QStringLiteral("Procedure Execute( SQL : string)"));
    c.AddProperty(db, QStringLiteral("Connected"), QStringLiteral("Boolean"), true, true);
    c.AddProperty(db, QStringLiteral("FileName"), QStringLiteral("string"), true, true);
    c.AddProperty(db, QStringLiteral("InTransaction"), QStringLiteral("Boolean"), true, false);
    TPSClass *query = c.AddClass(QStringLiteral("TSQLiteQuery"), QStringLiteral("TDataSet"));
    // TDataSet may already have a FieldByName, as it does in RegisterStandIns; this one belongs to
    // the derived class. The odd capitals and spaces in these headings are also input for the
    // declaration parser.
    c.AddMethod(query, QStringLiteral("Function FieldByName( const Value : string) : TField"));
    c.AddMethod(query, QStringLiteral("Function Fields( const Index : Integer) : TField"));
    c.AddProperty(query, QStringLiteral("Database"), QStringLiteral("TSQLiteDatabase"), true, true);
    c.AddProperty(query, QStringLiteral("SQL"), QStringLiteral("string"), true, true);
    c.AddProperty(query, QStringLiteral("RecordCount"), QStringLiteral("Integer"), true, false);
    c.AddProperty(query, QStringLiteral("RecNo"), QStringLiteral("Integer"), true, true);
    // This function bears almost the same name as the class it returns, which differs only by the
    // leading T.
    c.AddFunction(QStringLiteral("Function SQLiteDriver : TSQLiteDriver"));

    // RegisterFunctions: constants and types, the library, output and input, Application.
    const struct
    {
        const char *Name;
        qint64 Value;
    } constants[] = {{"MAX_PATH", 260}, {"faReadOnly", 1},    {"faHidden", 2},   {"faSysFile", 4},
                     {"faVolumeID", 8}, {"faDirectory", 16},  {"faArchive", 32}, {"faSymLink", 64},
                     {"faNormal", 128}, {"faTemporary", 256}, {"faAnyFile", 511}};
    // The file attributes are single bits from 1 to 256, and faAnyFile is all nine together: 1 + 2
    // + 4 + 8 + 16 + 32 + 64 + 128 + 256 = 511. The constants are passed as Longint, although the
    // table holds them in 64 bits.
    for (const auto &k : constants)
        c.AddConstant(QString::fromLatin1(k.Name), QStringLiteral("Longint"), k.Value);
    c.AddType(QStringLiteral("TFileName"), QStringLiteral("string"));
    // FileRead and FileWrite in the first list need this type already, and the two conversions to
    // bytes need it later.
    c.AddType(QStringLiteral("TBytes"), QStringLiteral("array of Byte"));
    c.AddType(QStringLiteral("THandle"), QStringLiteral("Longint"));
    c.AddType(QStringLiteral("WideChar"), QStringLiteral("Char"));
    c.AddType(QStringLiteral("DWORD"), QStringLiteral("LongWord"));
    // ExpandFileNameCase, the last entry of the next list, has an out parameter of this type.
    c.AddType(QStringLiteral("TFilenameCaseMatch"),
              QStringLiteral("(mkNone, mkExactMatch, mkSingleMatch, mkAmbiguous)"));
    AddAll(c, FilesAndFolders);
    // This must stay ahead of the text functions, one of which takes the style as a parameter.
    c.AddType(QStringLiteral("TTextLineBreakStyle"), QStringLiteral("(tlbsLF, tlbsCRLF)"));
    AddAll(c, Text);
    AddAll(c, Numbers);
    c.AddConstant(QStringLiteral("MinDateTime"), QStringLiteral("TDateTime"), -657434.0);
    c.AddConstant(QStringLiteral("MaxDateTime"), QStringLiteral("TDateTime"), 2958465.99999);
    c.AddType(QStringLiteral("Comp"), QStringLiteral("Int64"));
    // The record is given as one type expression, exactly as it would stand in a script; the
    // string literals join without a break.
    c.AddType(QStringLiteral("TSystemTime"),
              QStringLiteral("record wYear: Word; wMonth: Word; wDayOfWeek: Word; wDay: Word; wHour: Word; "
                             "wMinute: Word; wSecond: Word; wMilliseconds: Word; end"));
    AddAll(c, Dates);
    AddAll(c, Bytes);
    c.AddFunction(QStringLiteral("procedure write(const s: string)"));
    c.AddFunction(QStringLiteral("procedure writeln(const s: string)"));
    c.AddFunction(QStringLiteral("procedure readln(var s: string)"));
    c.AddVariable(QStringLiteral("Application"), QStringLiteral("TApplication"));
    // The host functions.
    c.AddFunction(QStringLiteral("function GetCurrentDatabase: TSQLiteDatabase;"));
    // These functions return or take the database and data set classes, so they come after both
    // are known.
    c.AddFunction(QStringLiteral("function GetCurrentDataSet: TDataSet;"));
    c.AddFunction(QStringLiteral("function GetDatabase(const Alias: string): TSQLiteDatabase;"));
    c.AddFunction(QStringLiteral("procedure DisplayData(DataSet: TDataSet);"));
}

// Writes the text to p.pas in a temporary folder and lets Free Pascal compile it there. The result
// says whether it was accepted, and gives the row and text of the first error if one was reported.
// With run set, an accepted program is also started and its output kept. If the source file cannot
// be written, the result comes back with its initial values.
TFpcResult CompileWithFpc(const QString &fpc, const QString &text, bool run)
{
    TFpcResult r;
    // The folder and everything in it are deleted when the function returns, so whatever is wanted
    // from it has to be in the result by then.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("p.pas")));
    if (!f.open(QIODevice::WriteOnly))
        return r;
    f.write(text.toUtf8());
    // The file must be closed before the compiler starts, or part of the text could still be in
    // the buffer.
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Both output folders are set to the temporary one, so that nothing is left elsewhere. The
    // source is given by its bare name, found through the working directory, because the messages
    // then begin with "p.pas(", which the pattern below looks for.
    QStringList args{QStringLiteral("-FE") + dir.path(), QStringLiteral("-FU") + dir.path(), QStringLiteral("p.pas")};
    if (!run)
        args.prepend(QStringLiteral("-s")); // no assembling or linking: enough to accept or reject
    p.start(fpc, args);
    // The limit is two minutes, given in milliseconds.
    p.waitForFinished(120000);
    // A compiler that crashed may leave an exit code that means nothing, so the way it ended is
    // checked as well.
    r.Accepted = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // For example "p.pas(12,5) Error: Illegal expression" gives row 12 and the text "Illegal
    // expression". The column may be missing and is not captured. The multiline option lets the
    // pattern match at the start of each line, and the first match wins, so warnings and hints
    // ahead of the error are passed over.
    static const QRegularExpression error(QStringLiteral("^p\\.pas\\((\\d+)(?:,\\d+)?\\) (Error|Fatal): (.*)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = error.match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    // Without a match the row and the text keep their initial values, which is also the normal
    // case for an accepted program.
    if (m.hasMatch()) {
        r.Row = m.captured(1).toInt();
        r.FirstError = m.captured(3);
    }
    // A run needs the linked program, which exists only if the compiler was called without -s and
    // accepted the text.
    if (run && r.Accepted) {
        QProcess program;
        // The compiler names the program after the source file, so p.pas becomes p. Only its
        // standard output is kept; its exit code is not looked at.
        program.start(dir.filePath(QStringLiteral("p")), {});
        program.waitForFinished(60000);
        // Line ends are brought to a single newline, so that expected texts are the same on
        // Windows and elsewhere.
        r.Output =
            QString::fromUtf8(program.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return r;
}

// Puts a run error into one line for comparing: file, row and column, then procedure and position,
// then the text, as in "Main(3:5) Test:17 Division by zero".
QString ErrorLine(const TPSRunError &e)
{
    // Each arg() fills the lowest marker still left, so the calls must stay in the order of the
    // numbers.
    return QStringLiteral("%1(%2:%3) %4:%5 %6")
        .arg(e.FileName)
        .arg(e.Row)
        .arg(e.Col)
        .arg(e.Proc)
        .arg(e.Position)
        .arg(e.Text);
}

// Reads a file below the data folder as UTF-8. A file that cannot be opened gives an empty string,
// the same as an empty file.
QString ReadDataFile(const QString &relativePath)
{
    QFile f(Tallowin::Test::TestSourceDir() + QStringLiteral("/platform/pascalscript/data/") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Splits a data file into named programs. A line such as "{=== loops ===}" starts a program called
// loops, and the lines up to the next header become its text. Since the header is not part of the
// text, row 1 of a program is the line below its header. The programs keep the order of the file,
// and equal names stay separate entries. A file that cannot be read gives an empty list.
QList<QPair<QString, QString>> ReadCorpus(const QString &relativePath)
{
    QList<QPair<QString, QString>> programs;
    // The pattern is tied to both ends, so the header must fill its line; the braces make it a
    // comment in Pascal.
    static const QRegularExpression header(QStringLiteral("^\\{=== (.+) ===\\}$"));
    const QStringList lines = ReadDataFile(relativePath).split(QLatin1Char('\n'));
    // Each line gets its newline back. A file that ends in a newline also yields an empty last
    // piece, so the last program ends with one more: "x" and a newline become "x" and two.
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = header.match(line);
        // Lines ahead of the first header have no program to go to and are dropped by the branch
        // below.
        if (m.hasMatch())
            programs.append({m.captured(1), QString()});
        else if (!programs.isEmpty())
            programs.last().second += line + QLatin1Char('\n');
    }
    return programs;
}

} // namespace Tallowin::PSTest

namespace PSTestErrors {
/// Stands for the system's conversion error: the run time names the script's exception after the C++ class.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace PSTestErrors

namespace Tallowin::PSTest {

namespace {

// Format with %d, %s, %g and %%, enough for test programs.
QString FormatArgs(const QString &format, const TPSValues &args)
{
    QString out;
    // Counts the arguments used so far, apart from the position in the format.
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter behind it and is copied as it stands.
        if (format.at(i) != QLatin1Char('%') || i + 1 >= format.size()) {
            out += format.at(i);
            continue;
        }
        // The character right behind the sign decides, so widths and precisions are not
        // understood. Moving i here keeps the letter from being copied as text.
        const QChar kind = format.at(++i);
        // A doubled sign uses up no argument: "%d%%" with the value 5 gives "5%".
        if (kind == QLatin1Char('%')) {
            out += kind;
            continue;
        }
        // If the format asks for more than was passed, a default value stands in, and the array is
        // not read past its end.
        const TPSValue v = next < args.size() ? args[next++] : TPSValue();
        if (kind == QLatin1Char('s'))
            out += static_cast<TPSBaseType>(v.ConstTag) == TPSBaseType::Char
                       ? QString(QChar(static_cast<char16_t>(v.I)))
                       : v.S;
        else if (kind == QLatin1Char('g'))
            out += QString::number(v.R);
        else
            out += QString::number(v.I);
    }
    return out;
}

} // namespace

void RegisterRunLibrary(TPSCompiler &c, QString *output)
{
    // This has to come first: EConvertError below names Exception as its parent, and this function
    // does not declare that itself.
    TPSExec::RegisterRuntimeClasses(c);
    c.AddClass(QStringLiteral("EConvertError"), QStringLiteral("Exception"));
    c.AddFunction(QStringLiteral("procedure writeln(const s: string)"),
                  [output](TPSCallContext &ctx) { *output += ctx.Str(0) + QLatin1Char('\n'); });
    c.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = QString::number(ctx.Int(0)); });
    // Throws for text that is no number, such as "12x", and also for numbers beyond 32 bits, such
    // as 2147483648, because toInt fails on both.
    c.AddFunction(QStringLiteral("function StrToInt(const S: string): Integer;"), [](TPSCallContext &ctx) {
        bool ok = false;
        ctx.Result->I = ctx.Str(0).toInt(&ok);
        if (!ok)
            throw PSTestErrors::EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(ctx.Str(0)).toStdString());
    });
    c.AddFunction(QStringLiteral("function Format(const Format: string; const Args: array of const): string;"),
                  [](TPSCallContext &ctx) {
                      // An open array passed without elements may have no storage, so a null A is
                      // taken as an empty list.
                      ctx.Result->S = FormatArgs(ctx.Str(0), ctx.Args[1]->A ? *ctx.Args[1]->A : TPSValues());
                  });
    // Prints how each element of an open array arrived, one line per element as tag and value.
    // ShowArgs([7, 'ab']) gives "Integer:7" and "string:ab", which shows the type the compiler
    // chose for each literal.
    c.AddFunction(QStringLiteral("procedure ShowArgs(const Args: array of const)"), [output](TPSCallContext &ctx) {
        for (const TPSValue &v : *ctx.Args[0]->A) {
            const auto base = static_cast<TPSBaseType>(v.ConstTag);
            QString text;
            QString tag;
            switch (base) {
            case TPSBaseType::String:
                tag = QStringLiteral("string"), text = v.S;
                break;
            case TPSBaseType::Extended:
                tag = QStringLiteral("Extended"), text = QString::number(v.R);
                break;
            case TPSBaseType::Boolean:
                tag = QStringLiteral("Boolean"), text = QString::number(v.I);
                break;
            case TPSBaseType::Char:
                tag = QStringLiteral("Char"), text = QChar(static_cast<char16_t>(v.I));
                break;
            // The number is printed too, so that a test can see what nil was passed as.
            case TPSBaseType::Nil:
                tag = QStringLiteral("nil"), text = QString::number(v.I);
                break;
            // Tags without a case of their own are all shown as Integer, with the value from I.
            default:
                tag = QStringLiteral("Integer"), text = QString::number(v.I);
                break;
            }
            *output += tag + QLatin1Char(':') + text + QLatin1Char('\n');
        }
    });
}

// Compiles the text with the run library and runs it. If compiling fails, Output holds the
// compiler's messages instead of the script's, and nothing is run; Compiled tells the two apart.
// After a run, Ok, the last error and the number of live objects are filled in, and Output keeps
// what was printed before a failure.
TRunResult RunScript(const QString &text, const QHash<QString, QByteArray> &files,
                     const std::function<void(TPSExec &)> &prepare)
{
    // Declared before the compiler and the executor, so it outlives both, and the handlers can
    // write to its Output for as long as they exist.
    TRunResult r;
    TPSCompiler c;
    QString *output = &r.Output;
    // The library is registered from the compile event, so Compile must not be called before this
    // is set.
    c.OnCompile = [output](TPSCompiler &self) { RegisterRunLibrary(self, output); };
    // The lambda holds its own copy of the files. A name that is not among them gives no value,
    // which differs from a file that is there but empty; the name must match exactly.
    c.OnNeedFile = [files](const QString &name) -> std::optional<QByteArray> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<QByteArray>(it.value());
    };
    r.Compiled = c.Compile(text);
    // Returning here also means that prepare is not called for a text that did not compile.
    if (!r.Compiled) {
        r.Output = c.MessageTexts().join(QLatin1Char('\n'));
        return r;
    }
    TPSExec exec(c.Program());
    // The caller can set up the executor here, after it has its program and before the first
    // statement runs. An empty function is skipped, since calling it would throw.
    if (prepare)
        prepare(exec);
    r.Ok = exec.Run();
    r.Error = exec.LastError();
    // The count is taken after the run but while the executor still exists, so it shows objects
    // that the script left behind.
    r.LiveObjects = exec.LiveObjectCount();
    return r;
}

} // namespace Tallowin::PSTest
