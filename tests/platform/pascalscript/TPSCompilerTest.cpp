// The compiler: the checker's messages, the registration interface with the engine's whole library, includes
// and the compiled program handed to the run time.
#include "platform/pascalscript/TPSCompiler.h"

#include "PSTestLibrary.h"

#include <QTest>

using namespace Tallowin;

namespace {

// A compiler set up as the engine sets it up: stand-ins and the search-record class on compile-import, the
// engine's library on compile.
void SetUpEngine(TPSCompiler &c)
{
    c.OnCompileImport = [](TPSCompiler &self) { PSTest::RegisterStandIns(self); };
    c.OnCompile = [](TPSCompiler &self) {
        PSTest::RegisterEngineLibrary(self);
        self.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"));
    };
}

// Compiles a program body placed in a fresh main block with a few variables of common types.
bool CompileSnippet(TPSCompiler &c, const QString &declarations, const QString &statements)
{
    return c.Compile(declarations + QStringLiteral("\nbegin\n") + statements + QStringLiteral("\nend.\n"));
}

const TPSExpr &FirstCallArgument(const TPSProgram &p)
{
    const TPSStmt &s = *p.Procedures.front()->Body->Body.front();
    return *s.Exprs.front()->Args.front();
}

} // namespace

class TPSCompilerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ChecksPrograms_data();
    void ChecksPrograms();
    void ChecksStatementsAndExpressions_data();
    void ChecksStatementsAndExpressions();
    void FoldsConstantExpressions_data();
    void FoldsConstantExpressions();
    void AcceptsEveryDeclarationOfTheEngineLibrary();
    void ReportsBadRegistrations_data();
    void ReportsBadRegistrations();
    void ReportsIncludeErrorsInTheIncludedFile_data();
    void ReportsIncludeErrorsInTheIncludedFile();
    void HandsTheRunTimeNumberedProceduresAndPositions();
    void RaisesCompileEventsInOrderEveryTime();
};

void TPSCompilerTest::ChecksPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("compiles");
    QTest::addColumn<QStringList>("messages");
    auto row = [](const char *file, bool ok, QStringList messages) {
        QTest::newRow(file) << QString::fromLatin1(file) << ok << messages;
    };
    row("unknown_identifier.pas", false, {"[Error] (3:3): Unknown identifier 'Total'"});
    row("redeclared_variable.pas", false, {"[Error] (4:3): Identifier redeclared: 'count'"});
    row("string_to_integer.pas", false, {"[Error] (4:11): Incompatible types: 'Integer' and 'string'"});
    row("var_argument_constant.pas", false, {"[Error] (7:9): Variable required"});
    row("assign_const_parameter.pas", false, {"[Error] (3:3): Cannot assign to 'Caption'"});
    row("assign_for_variable.pas", false, {"[Error] (6:7): Cannot assign to 'I'"});
    row("break_outside_loop.pas", false, {"[Error] (6:5): BREAK or CONTINUE outside of loop"});
    row("unsatisfied_forward.pas", false, {"[Error] (1:10): Unsatisfied forward declaration: 'Greeting'"});
    row("duplicate_case_label.pas", false, {"[Error] (8:5): Duplicate case label"});
    row("too_few_arguments.pas", false, {"[Error] (4:11): Not enough actual parameters"});
    row("too_many_arguments.pas", false, {"[Error] (4:49): Too many actual parameters"});
    row("unknown_method.pas", false, {"[Error] (6:6): Unknown identifier 'Open'"});
    row("handler_not_a_class.pas", false, {"[Error] (5:11): Exception class required: 'Integer'"});
    row("dll_external.pas", false, {"[Error] (2:3): DLL calls are not supported on this platform"});
    row("result_undefined.pas", true, {"[Warning] (4:1): Return value of function 'Twice' might be undefined"});
    row("variable_never_used.pas", true, {"[Hint] (3:3): Variable 'Unused' never used"});
    row("empty.pas", true, {});
    row("declarations_only.pas", true, {});
    row("constant_division_by_zero.pas", false, {"[Error] (3:15): Division by zero"});
    row("warning_then_error.pas", false,
        {"[Warning] (3:1): Return value of function 'Answer' might be undefined", "[Error] (6:3): Variable required"});
    row("missing_semicolon.pas", false, {"[Error] (5:3): 'END' expected but 'A' found"});
    row("unexpected_end.pas", false, {"[Error] (4:1): Unexpected end of file"});
    row("database_script.pas", true, {});
    row("read_only_property.pas", false, {"[Error] (5:3): Cannot assign to a read-only property"});
    row("raise_outside_handler.pas", false, {"[Error] (3:3): RAISE without an object outside of an exception handler"});
    row("var_parameter_type.pas", false, {"[Error] (5:32): Incompatible types: 'Word' and 'Integer'"});
    row("nested_routine.pas", false, {"[Error] (2:3): Nested routines are not supported in scripts"});
    row("with_statement.pas", false, {"[Error] (4:3): WITH statements are not supported in scripts"});
    row("script_class.pas", false, {"[Error] (2:14): Script-declared classes are not supported in scripts"});
    row("condition_not_boolean.pas", false, {"[Error] (5:6): Incompatible types: 'Boolean' and 'Integer'"});
}

void TPSCompilerTest::ChecksPrograms()
{
    QFETCH(QString, file);
    QFETCH(bool, compiles);
    QFETCH(QStringList, messages);
    TPSCompiler c;
    SetUpEngine(c);
    const QString text = PSTest::ReadDataFile(QStringLiteral("checker/") + file);
    QVERIFY(!text.isEmpty() || file == QLatin1String("empty.pas"));
    QCOMPARE(c.Compile(text), compiles);
    QCOMPARE(c.MessageTexts(), messages);
    QCOMPARE(c.Program() != nullptr, compiles);
}

void TPSCompilerTest::ChecksStatementsAndExpressions_data()
{
    QTest::addColumn<QString>("declarations");
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("error");
    const QString vars = QStringLiteral(
        "type TKind = (kA, kB, kC); TPoint = record X, Y: Integer; end; TKinds = set of TKind;\n"
        "var i: Integer; b: Byte; n: Int64; d: Double; c: Currency; s: string; ch: Char; ok: Boolean;\n"
        "  v: Variant; k: TKind; ks: TKinds; p: TPoint; a: array[1..3, 0..1] of Integer; da: array of string;\n"
        "  dt: TDateTime; f: TField; q: TSQLiteQuery; o: TObject; cs: set of Char;");
    auto ok = [&](const char *name, const char *statements) {
        QTest::newRow(name) << vars << QString::fromLatin1(statements) << QString();
    };
    auto bad = [&](const char *name, const char *statements, const char *error) {
        QTest::newRow(name) << vars << QString::fromLatin1(statements) << QString::fromLatin1(error);
    };
    ok("integer conversions", "b := 7; i := b; n := i * 2; i := n; d := i; c := i; c := d; d := c; dt := d + 1;");
    ok("characters and strings", "ch := 'x'; s := ch; s := s + ch + #13#10; ch := s[1]; s[2] := ch;");
    ok("variant both ways", "v := i; v := s; v := ok; v := k; i := v; s := v + 'x'; ok := v; dt := v; v := Null2;");
    ok("precedence", "ok := not ok and (i > 0) or (2 + 3 * 4 = 14); i := 2 * -3; i := -7 mod 2; i := i shl 3;");
    ok("real division", "d := 7 / 2; d := i / b; i := 7 div -2;");
    ok("sets", "ks := [kA, kC]; Include(ks, kB); Exclude(ks, kA); ok := kB in ks; ks := ks + [kA] - []; "
               "cs := ['a'..'z', '_']; ok := ch in cs; ok := ks <= [kA..kC];");
    ok("records and arrays", "p.X := 1; p.Y := p.X; a[1, 0] := p.Y; a[2][1] := a[1, 0]; SetLength(da, 2); "
                             "da[0] := 'x'; i := Length(da) + High(a) + Low(da);");
    ok("case on strings and ordinals", "case s of 'a', 'b': i := 1; 'long text': i := 2; else i := 3; end; "
                                       "case k of kA..kB: ; kC: i := 0; end; case ch of 'a'..'z': ; end;");
    ok("loops and jumps", "for i := 10 downto 1 do if i = 5 then Break else Continue; "
                          "while i < 10 do begin Inc(i); if i = 3 then Exit; end; repeat Dec(i, 2) until i < 0; "
                          "for k := kA to kC do ; for ch := 'a' to 'c' do ;");
    ok("exceptions", "try try i := 1; finally i := 2; end; except on E: EConvertError do writeln(E.Message); "
                     "on Exception do raise; else raise Exception.Create('x'); end; "
                     "try except raise; end;");
    ok("typecasts", "i := Integer(k); k := TKind(1); ch := Char(65); b := Byte(300); o := TObject(f); "
                    "i := Ord(ch) + Ord(k); s := string(ch); d := Double(i);");
    ok("objects", "q := TSQLiteQuery.Create(nil); q.SQL := 'select 1'; q.Open; f := q.Fields(0); "
                  "s := q.FieldByName('a').AsString; ok := Assigned(q) and (q <> nil) and (f is TField); "
                  "o := q as TObject; q.Free;");
    ok("intrinsics", "s := Copy(s, 2, 3); i := Pos('a', s); Delete(s, 1, 1); Insert('x', s, 2); n := Round(d); "
                     "n := Trunc(2.5); ok := Odd(i); i := Abs(-3) + Sqr(i); ch := Succ(ch); k := Pred(kC); "
                     "i := SizeOf(Integer) + SizeOf(ch); da := Copy(da, 0, 1);");
    ok("array of const", "s := Format('%d %s %g %s', [i, s, d, ok]); s := Format('', []);");
    bad("real to integer", "i := d;", "[Error] (6:8): Incompatible types: 'Integer' and 'Double'");
    bad("integer to enumeration", "k := 1;", "[Error] (6:8): Incompatible types: 'TKind' and 'Integer'");
    bad("string plus integer", "s := s + i;", "[Error] (6:10): Operator not applicable to this operand type");
    bad("div on reals", "d := d div 2;", "[Error] (6:10): Operator not applicable to this operand type");
    bad("constant out of range", "b := 300;", "[Error] (6:8): Constant expression violates subrange bounds");
    bad("unknown field", "p.Z := 1;", "[Error] (6:5): Unknown identifier 'Z'");
    bad("field of an integer", "i.X := 1;", "[Error] (6:5): Record, object or class type required");
    bad("index of an integer", "i[1] := 1;", "[Error] (6:4): Array type required");
    bad("procedure has no value", "i := writeln('x');", "[Error] (6:8): Expression has no value");
    bad("constant is not a variable", "Inc(MAX_PATH);", "[Error] (6:7): Variable required");
    bad("case of a real", "case d of 1: ; end;", "[Error] (6:8): Ordinal type required");
    bad("case label not constant", "case i of b: ; end;", "[Error] (6:13): Constant expression expected");
    bad("duplicate string label", "case s of 'a': ; 'b', 'a': ; end;", "[Error] (6:25): Duplicate case label");
    bad("raise a string", "raise 'oops';", "[Error] (6:9): Exception class required: 'string'");
    bad("set of mixed elements", "ks := [kA, 1];", "[Error] (6:14): Incompatible types: 'TKind' and 'Integer'");
    bad("element type of a set", "Include(ks, 'a');", "[Error] (6:15): Type mismatch");
    bad("out argument of another type", "TryStrToInt('1', n);",
        "[Error] (6:20): Incompatible types: 'Integer' and 'Int64'");
    bad("call of a constructor on an object", "q := TSQLiteQuery.Open;", "[Error] (6:21): Unknown identifier 'Open'");
    bad("is with a record", "ok := f is TPoint;", "[Error] (6:14): Class type required");
    bad("unrelated class assignment", "q := f;", "[Error] (6:8): Incompatible types: 'TSQLiteQuery' and 'TField'");
    bad("missing then", "if ok writeln('x');", "[Error] (6:9): 'THEN' expected but 'writeln' found");
    bad("goto", "goto done;", "[Error] (6:3): GOTO statements are not supported in scripts");
    bad("pointer", "i := @i;", "[Error] (6:8): Pointers are not supported in scripts");
    bad("expression as statement", "i + 1;", "[Error] (6:5): ':=' expected but '+' found");
    QTest::newRow("nesting beyond the limit") << vars
                                              << (QStringLiteral("i := ") + QString(600, QLatin1Char('(')) +
                                                  QLatin1Char('1') + QString(600, QLatin1Char(')')) + QLatin1Char(';'))
                                              << "[Error] (6:257): Statements or expressions nested too deeply";
    QTest::newRow("deep unary chain") << vars
                                      << (QStringLiteral("i := ") + QString(2000, QLatin1Char('-')) +
                                          QStringLiteral("1;"))
                                      << "[Error] (6:506): Statements or expressions nested too deeply";
    ok("nesting within the limit", "i := ((((((((((1))))))))));");
    bad("Result outside a function", "Result := 1;", "[Error] (6:3): Unknown identifier 'Result'");
}

void TPSCompilerTest::ChecksStatementsAndExpressions()
{
    QFETCH(QString, declarations);
    QFETCH(QString, statements);
    QFETCH(QString, error);
    TPSCompiler c;
    SetUpEngine(c);
    c.OnCompile = [inner = c.OnCompile](TPSCompiler &self) {
        inner(self);
        self.AddFunction(QStringLiteral("function Null2: Variant;"));
    };
    const bool ok = CompileSnippet(c, declarations, QStringLiteral("  ") + statements);
    QStringList errors;
    for (const TPSMessage &m : c.Messages())
        if (m.Kind == TPSMessageKind::Error)
            errors << m.ToString();
    QCOMPARE(errors.join(QLatin1Char('\n')), error);
    QCOMPARE(ok, error.isEmpty());
}

void TPSCompilerTest::FoldsConstantExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("precedence") << "2 + 3 * 4"
                                << "Integer" << QVariant(qint64(14));
    QTest::newRow("integer division toward zero") << "-7 div 2"
                                                  << "Integer" << QVariant(qint64(-3));
    QTest::newRow("mod keeps the dividend's sign") << "-7 mod 2"
                                                   << "Integer" << QVariant(qint64(-1));
    QTest::newRow("Integer wraps at 32 bits") << "MaxInt + 1"
                                              << "Integer" << QVariant(qint64(INT32_MIN));
    QTest::newRow("large literal is Int64") << "5000000000 * 2"
                                            << "Int64" << QVariant(qint64(10000000000));
    QTest::newRow("shift in 32 bits") << "1 shl 33"
                                      << "Integer" << QVariant(qint64(2));
    QTest::newRow("real division") << "7 / 2"
                                   << "Extended" << QVariant(3.5);
    QTest::newRow("concatenation") << "'a' + #66 + 'cd'"
                                   << "string" << QVariant(QStringLiteral("aBcd"));
    QTest::newRow("Ord of Char") << "Ord('A') + 1"
                                 << "Integer" << QVariant(qint64(66));
    QTest::newRow("Chr") << "Chr(66)"
                         << "Char" << QVariant(qint64(66));
    QTest::newRow("High of Byte") << "High(Byte)"
                                  << "Byte" << QVariant(qint64(255));
    QTest::newRow("Low of Integer") << "Low(Integer)"
                                    << "Integer" << QVariant(qint64(INT32_MIN));
    QTest::newRow("SizeOf") << "SizeOf(Int64) + SizeOf(Word)"
                            << "Integer" << QVariant(qint64(10));
    QTest::newRow("comparison") << "(1 < 2) and not ('b' < 'a')"
                                << "Boolean" << QVariant(qint64(1));
    QTest::newRow("typed constant") << "TypedSize"
                                    << "Word" << QVariant(qint64(12));
    QTest::newRow("Round half to even") << "Round(2.5) + Round(3.5)"
                                        << "Int64" << QVariant(qint64(6));
}

void TPSCompilerTest::FoldsConstantExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    TPSCompiler c;
    c.OnCompile = [](TPSCompiler &self) { self.AddFunction(QStringLiteral("procedure Take(const v: Variant)")); };
    QVERIFY2(
        c.Compile(QStringLiteral("const TypedSize: Word = 3 * 4;\nconst K = %1;\nbegin Take(K); end.").arg(expression)),
        qPrintable(c.MessageTexts().join(QLatin1Char('\n'))));
    const TPSExpr &arg = FirstCallArgument(*c.Program());
    QCOMPARE(arg.Kind, TPSExprKind::Convert); // to the Variant parameter
    const TPSExpr &k = *arg.Args.front();
    QCOMPARE(k.Kind, TPSExprKind::Constant);
    QCOMPARE(k.Type->DisplayName(), type);
    QCOMPARE(k.Value, value);
}

void TPSCompilerTest::AcceptsEveryDeclarationOfTheEngineLibrary()
{
    TPSCompiler c;
    SetUpEngine(c);
    const bool ok = c.Compile(PSTest::ReadDataFile(QStringLiteral("library_calls.pas")));
    QVERIFY2(ok, qPrintable(c.MessageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(c.MessageTexts(), QStringList());
    const TPSProgram &p = *c.Program();
    // Every registered routine is called once: each appears in the main block.
    QVERIFY(p.Procedures.front()->Positions.size() > 120);
    QVERIFY(p.FindClass(QStringLiteral("tsqlitequery")));
    QCOMPARE(p.FindClass(QStringLiteral("TSQLiteQuery"))->Ancestor->Name, QStringLiteral("TDataSet"));
    QCOMPARE(p.Globals.front().Name, QStringLiteral("Application"));
    QVERIFY(p.Globals.front().IsRegistered);
    const TPSType *record = c.FindType(QStringLiteral("TSystemTime"));
    QVERIFY(record);
    QCOMPARE(record->Fields.size(), size_t(8));
    QCOMPARE(c.FindType(QStringLiteral("WideChar")), c.FindType(QStringLiteral("Char")));
}

void TPSCompilerTest::ReportsBadRegistrations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown parameter type")
        << "function"
        << "function F(X: TNope): Integer;"
        << "[Error] (0:0): Invalid registered declaration 'function F(X: TNope): Integer;': Unknown identifier 'TNope'";
    QTest::newRow("trailing text") << "function"
                                   << "procedure P; begin"
                                   << "[Error] (0:0): Invalid registered declaration 'procedure P; begin': "
                                      "'end of declaration' expected but 'begin' found";
    QTest::newRow("predefined name collides") << "type"
                                              << "Integer"
                                              << "[Error] (0:0): Invalid registered declaration 'Byte': "
                                                 "Identifier redeclared: 'Byte'";
    QTest::newRow("names the kit leaves to the host are free") << "type"
                                                               << "TBytes"
                                                               << "";
}

void TPSCompilerTest::ReportsBadRegistrations()
{
    QFETCH(QString, kind);
    QFETCH(QString, declaration);
    QFETCH(QString, message);
    TPSCompiler c;
    c.OnCompile = [&](TPSCompiler &self) {
        if (kind == QLatin1String("function"))
            self.AddFunction(declaration);
        else if (declaration == QLatin1String("TBytes"))
            QVERIFY(self.AddType(QStringLiteral("TBytes"), QStringLiteral("array of Byte")) &&
                    self.AddType(QStringLiteral("TFileName"), QStringLiteral("string")) &&
                    self.AddType(QStringLiteral("DWORD"), QStringLiteral("LongWord")) &&
                    self.AddType(QStringLiteral("THandle"), QStringLiteral("Longint")) &&
                    self.AddType(QStringLiteral("Comp"), QStringLiteral("Int64")) &&
                    self.AddConstant(QStringLiteral("MinDateTime"), QStringLiteral("TDateTime"), -657434.0));
        else
            QVERIFY(!self.AddType(QStringLiteral("Byte"), declaration));
    };
    QCOMPARE(c.Compile(QStringLiteral("begin end.")), message.isEmpty());
    QCOMPARE(c.MessageTexts().join(QLatin1Char('\n')), message);
}

void TPSCompilerTest::ReportsIncludeErrorsInTheIncludedFile_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("error inside the included file")
        << "var Total: Integer;\n{$I helpers.inc}\nbegin\n  Total := Twice(2);\nend."
        << "[Error] helpers.inc(3:13): Unknown identifier 'Valu'";
    QTest::newRow("routine of an included file is callable") << "{$I good.inc}\nbegin\n  writeln(Hello);\nend."
                                                             << "";
    QTest::newRow("missing include") << "begin\n  {$I missing.inc}\nend."
                                     << "[Error] (2:3): File not found: 'missing.inc'";
    QTest::newRow("missing include inside an include") << "{$INCLUDE outer.inc}\nbegin end."
                                                       << "[Error] outer.inc(2:1): File not found: 'inner.inc'";
    QTest::newRow("self-including file") << "{$I self.inc}\nbegin end."
                                         << "[Error] self.inc(1:5): Include files nested too deeply: 'self.inc'";
}

void TPSCompilerTest::ReportsIncludeErrorsInTheIncludedFile()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    const QHash<QString, QByteArray> files{
        {QStringLiteral("helpers.inc"),
         QByteArray("function Twice(Value: Integer): Integer;\nbegin\n  Result := Valu * 2;\nend;\n")},
        {QStringLiteral("good.inc"), QByteArray("\xEF\xBB\xBF"
                                                "function Hello: string;\r\nbegin\r\n  Result := 'hi';\r\nend;\r\n")},
        {QStringLiteral("outer.inc"), QByteArray("// outer\n{$I inner.inc}\n")},
        {QStringLiteral("self.inc"), QByteArray("{ } {$I self.inc}\n")},
    };
    QStringList asked;
    TPSCompiler c;
    SetUpEngine(c);
    c.OnNeedFile = [&](const QString &name) -> std::optional<QByteArray> {
        asked << name;
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<QByteArray>(it.value());
    };
    QCOMPARE(c.Compile(script), message.isEmpty());
    QCOMPARE(c.MessageTexts().join(QLatin1Char('\n')), message);
    if (script.contains(QLatin1String("self.inc")))
        QCOMPARE(asked.size(), TPSScanner::MaxIncludeDepth);
}

void TPSCompilerTest::HandsTheRunTimeNumberedProceduresAndPositions()
{
    TPSCompiler c;
    SetUpEngine(c);
    const QString script = QStringLiteral("var\n"                                        // 1
                                          "  Total: Integer;\n"                          // 2
                                          "\n"                                           // 3
                                          "procedure Add(const Amount: Integer);\n"      // 4
                                          "var\n"                                        // 5
                                          "  Before: Integer;\n"                         // 6
                                          "begin\n"                                      // 7
                                          "  Before := Total;\n"                         // 8
                                          "  Total := Before + Amount;\n"                // 9
                                          "end;\n"                                       // 10
                                          "\n"                                           // 11
                                          "function Sum(N: Integer): Integer;\n"         // 12
                                          "begin\n"                                      // 13
                                          "  Result := 0;\n"                             // 14
                                          "  while N > 0 do begin\n"                     // 15
                                          "    Result := Result + N; Dec(N);\n"          // 16
                                          "  end;\n"                                     // 17
                                          "end;\n"                                       // 18
                                          "\n"                                           // 19
                                          "begin\n"                                      // 20
                                          "  Add(1);\n"                                  // 21
                                          "  try\n"                                      // 22
                                          "    Add(Sum(3));\n"                           // 23
                                          "  except\n"                                   // 24
                                          "    on E: Exception do writeln(E.Message);\n" // 25
                                          "  end;\n"                                     // 26
                                          "end.\n");
    QVERIFY2(c.Compile(script), qPrintable(c.MessageTexts().join(QLatin1Char('\n'))));
    const TPSProgram &p = *c.Program();
    QCOMPARE(p.Procedures.size(), size_t(3));
    QCOMPARE(p.Procedures[0]->ExportName, QStringLiteral("(main)"));
    QCOMPARE(p.Procedures[1]->ExportName, QStringLiteral("Add"));
    QCOMPARE(p.Procedures[2]->ExportName, QStringLiteral("Sum"));
    QCOMPARE(p.GlobalNames(), (QStringList{"Application", "Total"}));
    QCOMPARE(p.Procedures[1]->ParamNames(), QStringList{"Amount"});
    QCOMPARE(p.Procedures[1]->VarNames(), QStringList{"Before"});
    QCOMPARE(p.Procedures[2]->VarNames(), QStringList{"Result"});
    QCOMPARE(p.Procedures[2]->ResultSlot, 1);
    QCOMPARE(p.Procedures[0]->VarNames(), QStringList{"E"});

    auto rows = [](const TPSProcedure &proc) {
        QStringList out;
        for (const TPSSourcePos &pos : proc.Positions)
            out << QStringLiteral("%1:%2").arg(pos.Row).arg(pos.Col);
        return out;
    };
    QCOMPARE(rows(*p.Procedures[0]), (QStringList{"21:3", "22:3", "23:5", "25:24"}));
    QCOMPARE(rows(*p.Procedures[1]), (QStringList{"8:3", "9:3"}));
    QCOMPARE(rows(*p.Procedures[2]), (QStringList{"14:3", "15:3", "16:5", "16:27"}));
    // A statement's position number indexes its procedure's table.
    const TPSStmt &tryStmt = *p.Procedures[0]->Body->Body[1];
    QCOMPARE(tryStmt.Kind, TPSStmtKind::TryExcept);
    QCOMPARE(tryStmt.Position, 1);
    QCOMPARE(tryStmt.Handlers.front().Class->Name, QStringLiteral("Exception"));
    QCOMPARE(tryStmt.Handlers.front().Body->Position, 3);

    QCOMPARE(p.ProcedureAtLine(QString(), 16)->ExportName, QStringLiteral("Sum"));
    QCOMPARE(p.ProcedureAtLine(QString(), 23)->ExportName, QStringLiteral("(main)"));
    QCOMPARE(p.ProcedureAtLine(QString(), 6), nullptr);  // a var line
    QCOMPARE(p.ProcedureAtLine(QString(), 19), nullptr); // a blank line
    QCOMPARE(p.ProcedureAtLine(QStringLiteral("other.inc"), 16), nullptr);
}

void TPSCompilerTest::RaisesCompileEventsInOrderEveryTime()
{
    TPSCompiler c;
    QStringList events;
    c.OnCompileImport = [&](TPSCompiler &self) {
        events << QStringLiteral("import");
        PSTest::RegisterStandIns(self);
    };
    c.OnCompile = [&](TPSCompiler &self) {
        events << QStringLiteral("compile");
        // A declaration may name a class registered by the earlier event.
        QVERIFY(self.AddFunction(QStringLiteral("function Make: TComponent;")));
    };
    QVERIFY(c.Compile(QStringLiteral("var x: TComponent; begin x := Make; end.")));
    QVERIFY(!c.Compile(QStringLiteral("begin y := 1; end.")));
    QCOMPARE(c.Program(), nullptr);
    QVERIFY(c.Compile(QString()));
    QCOMPARE(events, (QStringList{"import", "compile", "import", "compile", "import", "compile"}));
    QCOMPARE(c.Program()->Procedures.size(), size_t(1));
    QCOMPARE(c.Program()->Procedures.front()->Body->Kind, TPSStmtKind::Compound);
}

QTEST_GUILESS_MAIN(TPSCompilerTest)
#include "TPSCompilerTest.moc"
