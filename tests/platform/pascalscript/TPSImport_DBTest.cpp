// The datasets import over real datasets on a database file: walking and editing rows, the dataset's errors,
// and fields and datasets that go away under the script.
#include "platform/pascalscript/TPSImport_DB.h"

#include "PSComponentFixture.h"
#include "datasets/TDLQuery.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// A file database with a query and a table over it, handed to scripts as Query and Table.
struct TDataFixture
{
    // The members are destroyed in reverse order, so the script goes first, then the import it has
    // a pointer to, then the two datasets, and the database file last. Moving File below Query or
    // Table would close the database under them.
    Test::TTestDatabaseFile File{QStringLiteral(
        "create table items(id integer primary key, name text, price real);"
        "insert into items values(1, 'pen', 1.25), (2, 'ink', 3.5), (3, 'pad', 0.75), (4, 'nib', 2.5);")};
    TDLQuery Query;
    TDLTable Table;
    TPSImport_DB DB;
    PSTest::TComponentFixture Script;

    TDataFixture()
    {
        Query.SetDatabase(File.Database.get());
        // The order by fixes the row order the tests count on: pen, ink, pad, nib at record
        // numbers 1 to 4.
        Query.SetSQL({QStringLiteral("select id, name, price from items"), QStringLiteral("order by id")});
        Table.SetDatabase(File.Database.get());
        Table.SetTableName(QStringLiteral("items"));
        // The debugger keeps the address of DB and the handlers below capture this, so a fixture
        // must stay where it was built and not be copied.
        Script.Debugger.Plugins.push_back(&DB);
        Script.Debugger.OnCompileImport = [this](TPSScriptDebugger &, TPSCompiler &c) {
            c.AddFunction(QStringLiteral("function Query: TDataSet"),
                          [this](TPSCallContext &ctx) { ctx.Result->I = DB.DataSetHandle(ctx.Exec, &Query); });
            c.AddFunction(QStringLiteral("function Table: TDataSet"),
                          [this](TPSCallContext &ctx) { ctx.Result->I = DB.DataSetHandle(ctx.Exec, &Table); });
        };
    }
    // Puts the body in place of %1, after Q and T are assigned but with both datasets still
    // closed, so a body has to open what it uses. The result is everything the script printed,
    // ending with the "error: " text if an exception got out.
    QString Run(const QString &body)
    {
        return Script.Run(QStringLiteral("var\n  Q, T: TDataSet;\n  F: TField;\n  S: Double;\n  I: Integer;\n"
                                         "begin\n  Q := Query;\n  T := Table;\n  %1\nend.")
                              .arg(body));
    }
};

} // namespace

class TPSImport_DBTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WalksAQuery_data();
    void WalksAQuery();
    void EditsATableRow();
    void HandsOutOneHandlePerField();
    void RefusesADataSetTheHostDestroyed_data();
    void RefusesADataSetTheHostDestroyed();
};

void TPSImport_DBTest::WalksAQuery_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The prices add up to 1.25 + 3.5 + 0.75 + 2.5 = 8, over 4 rows and 3 fields. Leaving out
    // Q.Next would make the loop endless.
    QTest::newRow("sum a column over every row")
        << "Q.Open;\n  S := 0;\n  while not Q.Eof do\n  begin\n    S := S + Q.FieldByName('price').AsFloat;\n"
           "    Q.Next;\n  end;\n  writeln(FloatToStr(S) + ' ' + IntToStr(Q.RecordCount) + ' ' + "
           "IntToStr(Q.FieldCount) + "
           "' ' + Q.Fields[1].FieldName + ' ' + IntToStr(Q.Fields.Count));"
        << "8 4 3 name 3\n";
    // Last stands on row 4 and Prior on row 3, so MoveBy(-5) can go back only two rows: it returns
    // -2, sets Bof and leaves row 1 current.
    QTest::newRow("move about")
        << "Q.Active := True;\n  Q.Last;\n  writeln(Q.FieldByName('name').AsString + ' ' + IntToStr(Q.RecNo));\n"
           "  Q.Prior;\n  I := Q.MoveBy(-5);\n  if Q.Bof then writeln(IntToStr(I) + ' ' + Q.Fields[0].AsString);\n"
           "  if not Q.IsEmpty and (Q.State = dsBrowse) then writeln('browse');\n  Q.Close;\n"
           "  if Q.State = dsInactive then writeln('inactive');"
        << "nib 4\n-2 1\nbrowse\ninactive\n";
    // FindField ignores case and gives nil for an unknown name. F follows the current row, here
    // row 2 with price 3.5. The class name is the script's TDataSet, although the host's object is
    // a TDLQuery.
    QTest::newRow("values of each kind")
        << "Q.Open;\n  Q.Next;\n  F := Q.FindField('PRICE');\n  writeln(F.FieldName + ' ' + F.DisplayName + ' ' + "
           "F.Text + ' ' + FloatToStr(F.AsCurrency) + ' ' + IntToStr(Q.FieldByName('id').AsLargeInt) + ' ' + "
           "IntToStr(F.Index));\n  writeln(VarToStr(F.Value + 1) + ' ' + F.DataSet.ClassName);\n"
           "  if Q.FindField('none') = nil then writeln('no field');"
        << "price price 3.5 3.5 2 2\n4.5 TDataSet\nno field\n";
    // Checks both the ordinals and the names, since a script may use either: an element added or
    // moved in the script's enumeration would shift 25, 39 or 6.
    QTest::newRow("field types by name")
        << "Q.Open;\n  for I := 0 to Q.FieldCount - 1 do\n    writeln(IntToStr(Ord(Q.Fields[I].DataType)));\n"
           "  if (Q.Fields[0].DataType = ftLargeint) and (Q.Fields[1].DataType = ftWideMemo) and "
           "(Q.Fields[2].DataType = ftFloat) then writeln('named');"
        << "25\n39\n6\nnamed\n";
    QTest::newRow("an unknown field name")
        << "Q.Open;\n  try\n    Q.FieldByName('nope');\n  except\n"
           "    on E: EDatabaseError do writeln(E.ClassName + ': ' + E.Message);\n  end;"
        << "EDatabaseError: Field 'nope' not found\n";
    // Closing the query ends its field handles. The second read is outside any try, so the error
    // ends the script and its text comes without a line break.
    QTest::newRow("a field after its query closed")
        << "Q.Open;\n  F := Q.FieldByName('name');\n  writeln(F.AsString);\n  Q.Close;\n  writeln(F.AsString);"
        << "pen\nerror: The object has been freed.";
    // The refusal is an exception the script can catch, and the dataset must still open and read
    // afterwards.
    QTest::newRow("Free of the host's dataset")
        << "try\n    Q.Free;\n  except\n    on E: Exception do writeln(E.Message);\n  end;\n  Q.Open;\n"
           "  writeln(Q.Fields[1].AsString);"
        << "This object belongs to the program and cannot be freed.\npen\n";
}

void TPSImport_DBTest::WalksAQuery()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    TDataFixture f;
    // The fixture's own OnCompile is copied into the lambda before it is replaced, and is called
    // first so that what it registers is kept. The added VarToStr tells only Real from the rest
    // and reads the rest as integers, which is enough for F.Value + 1.
    f.Script.Debugger.OnCompile = [&, compile = f.Script.Debugger.OnCompile](TPSScriptDebugger &d, TPSCompiler &c) {
        compile(d, c);
        c.AddFunction(QStringLiteral("function VarToStr(const V: Variant): string"), [](TPSCallContext &ctx) {
            ctx.Result->S = ctx.Args[0]->VarType == TPSVarType::Real ? QString::number(ctx.Args[0]->R)
                                                                     : QString::number(ctx.Args[0]->I);
        });
    };
    QCOMPARE(f.Run(body), output);
    // The host's dataset is still whole.
    f.Query.Close();
    // Opening again puts the cursor on the first row wherever the script left it, so the name has
    // to be pen.
    f.Query.Open();
    QCOMPARE(f.Query.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("pen"));
}

void TPSImport_DBTest::EditsATableRow()
{
    TDataFixture f;
    // Next makes ink the edited row. Append then adds a row with id 9 and no price, which makes 5
    // rows after the Refresh. Text goes in once through AsString and once through Value.
    QCOMPARE(f.Run(QStringLiteral("T.Open;\n  T.Next;\n  T.Edit;\n  if T.State = dsEdit then writeln('edit');\n"
                                  "  T.FieldByName('name').AsString := 'ink, red';\n  T.Post;\n  T.Append;\n"
                                  "  T.FieldByName('id').AsInteger := 9;\n  T.FieldByName('name').Value := 'new';\n"
                                  "  T.Post;\n  T.Refresh;\n  writeln(IntToStr(T.RecordCount));")),
             QStringLiteral("edit\n5\n"));
    // A second query reads the stored rows, so a change that stayed in the table's buffer would be
    // noticed. The new row comes last because its id is 9.
    TDLQuery check;
    check.SetDatabase(f.File.Database.get());
    check.SetSQL({QStringLiteral("select group_concat(name, '|') from (select name from items order by id)")});
    check.Open();
    QCOMPARE(check.Field(0)->AsString(), QStringLiteral("pen|ink, red|pad|nib|new"));
}

void TPSImport_DBTest::HandsOutOneHandlePerField()
{
    // A loop over the rows makes no objects per row; the next run starts with the last run's handles freed.
    TDataFixture f;
    const QString body = QStringLiteral(
        "Q.Open;\n  while not Q.Eof do\n  begin\n    S := S + Q.FieldByName('price').AsFloat + Q.Fields[2].AsFloat;\n"
        "    Q.Next;\n  end;\n  writeln(FloatToStr(S));");
    // Each row adds its price twice, once by name and once by index, so the sum is 2 * 8 = 16.
    QCOMPARE(f.Run(body), QStringLiteral("16\n"));
    TPSExec &exec = *f.Script.Debugger.Exec();
    // A handle made for every lookup would add at least 8 objects over the four rows and go past
    // the limit.
    const int live = exec.LiveObjectCount();
    QVERIFY2(live <= 4, qPrintable(QString::number(live))); // two datasets, a field list, a field
    // The first run left the query at its end. Closing it makes the next Q.Open start at row 1, so
    // the second run goes through the loop and makes its handles again.
    f.Query.Close();
    QVERIFY(f.Script.Debugger.Execute());
    // An equal count shows that the first run's handles were freed; otherwise the second run would
    // add to them.
    QCOMPARE(exec.LiveObjectCount(), live);
}

void TPSImport_DBTest::RefusesADataSetTheHostDestroyed_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("its field") << "writeln(F.AsString);";
    QTest::newRow("the dataset") << "Q.First;";
    QTest::newRow("its field list") << "writeln(IntToStr(L.Count));";
}

void TPSImport_DBTest::RefusesADataSetTheHostDestroyed()
{
    QFETCH(QString, use);
    TDataFixture f;
    // Held by a unique_ptr so that DropExtra can destroy the dataset in the middle of the run,
    // while the script still has Q, F and L.
    auto extra = std::make_unique<TDLQuery>();
    extra->SetDatabase(f.File.Database.get());
    extra->SetSQL({QStringLiteral("select name from items")});
    // Calls the fixture's handler first to keep Query and Table. The lambdas refer to locals of
    // this test, so the script may run only inside it.
    f.Script.Debugger.OnCompileImport = [&, previous = f.Script.Debugger.OnCompileImport](TPSScriptDebugger &d,
                                                                                          TPSCompiler &c) {
        previous(d, c);
        c.AddFunction(QStringLiteral("function Extra: TDataSet"),
                      [&](TPSCallContext &ctx) { ctx.Result->I = f.DB.DataSetHandle(ctx.Exec, extra.get()); });
        c.AddFunction(QStringLiteral("procedure DropExtra"), [&](TPSCallContext &) { extra.reset(); });
    };
    // Field and list are fetched and the field is read before DropExtra, so "pen" proves that the
    // handles worked. Afterwards each kind of handle must give the same script error instead of
    // reaching the destroyed object.
    QCOMPARE(f.Script.Run(QStringLiteral("var\n  Q: TDataSet;\n  F: TField;\n  L: TFields;\nbegin\n  Q := Extra;\n"
                                         "  Q.Open;\n  F := Q.Fields[0];\n  L := Q.Fields;\n  writeln(F.AsString);\n"
                                         "  DropExtra;\n  %1\nend.")
                              .arg(use)),
             QStringLiteral("pen\nerror: The object has been freed."));
}

// Runs the slots under a core application, with no window system needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TPSImport_DBTest)
#include "TPSImport_DBTest.moc"
