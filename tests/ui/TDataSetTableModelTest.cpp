// The grid's table model: a window of records read through real datasets (in memory, and
// tables on SQLite files of up to 1,000,000 rows), the record count while it is unknown and when
// it arrives, jumps on keyset and stepping pagers, and edits posted when another row becomes
// current.
#include "ui/TDataSetTableModel.h"

#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLTable.h"
#include "datasets/TKeysetCursorPager.h"
#include "platform/dataaccess/TDataSource.h"
#include "sqlite/ESQLiteException.h"
#include "support/TTestDatabase.h"
#include "ui/GridDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Used both to fill the table and as the expected count, so the two cannot drift apart.
constexpr int MillionRows = 1000000;

/// An in-memory dataset of n records: ID 1..n, NAME "name <i>" (every 7th NULL).
std::unique_ptr<TDLMemDataSet> MakeMemory(int n)
{
    // Fields are added before Open() and records after it. With n = 0 the loop adds nothing and
    // the caller gets an open, empty dataset.
    auto ds = std::make_unique<TDLMemDataSet>();
    ds->AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    ds->AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 200);
    ds->Open();
    for (int i = 1; i <= n; ++i)
        ds->AppendRecord({qint64(i), i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("name %1").arg(i))});
    // Appending moves through the records, so the cursor is put back on record 1 before a model is
    // attached.
    ds->First();
    return ds;
}

/// A file with a table t of a million rows, shared by the tests that read it.
TTestDatabaseFile &MillionRowFile()
{
    // A function-local static: the file is built on the first call and reused by later ones, so
    // the cost of the million inserts is paid once. The recursion goes on while n < MillionRows,
    // which makes the ids run from 1 to exactly MillionRows. Table u pairs id with an equal t_id
    // for the first 20000 rows, so a join of u to t yields one row for each id of u.
    static TTestDatabaseFile file(
        QStringLiteral("create table t(id integer primary key, a integer, b text);"
                       "with recursive r(n) as (select 1 union all select n + 1 from r where n < %1) "
                       "insert into t select n, n % 1000, 'row ' || n from r;"
                       "create table u(id integer primary key, t_id integer);"
                       "insert into u select id, id from t where id <= 20000;")
            .arg(MillionRows));
    return file;
}

/// A dataset of the million-row file followed by a model, as a data tab shows it.
struct TModelOver
{
    // The dataset is linked to the source before the model is linked to the source, so the model
    // finds an open dataset as soon as it attaches.
    explicit TModelOver(TDLSQLDataSet &dataSet) : DataSet(dataSet)
    {
        Source.SetDataSet(&DataSet);
        Model.SetDataSource(&Source);
    }
    // Not owned: the dataset must be declared before this struct and outlive it. Members are
    // destroyed in reverse order, so the model goes before the source it reads from.
    TDLSQLDataSet &DataSet;
    TDataSource Source;
    TDataSetTableModel Model;
};

/// Opens a table of the connection.
void OpenTable(TDLTable &table, TDLSQLiteDatabase *db, const QString &name, bool keyset = false)
{
    // The connection, table name and paging mode are all set before Open(), because opening is
    // what starts the reading and needs them.
    table.SetDatabase(db);
    table.SetTableName(name);
    table.SetKeysetPaging(keyset);
    table.Open();
}

/// The million-row table t with keyset paging, open.
void OpenMillionRowTable(TDLTable &table)
{
    OpenTable(table, MillionRowFile().Database.get(), QStringLiteral("t"), true);
}

// The row counts from the top of the model's window, not from the start of the dataset: with the
// window at 900000, row 0 shows the record with ID 900001.
QString CellText(const TDataSetTableModel &model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

} // namespace

// Each test builds its own datasets and models, but several share the million-row file. That file
// is only read here; the test that edits records works on a small file of its own, so the order of
// the tests does not matter. Datasets are declared before the sources and models that use them, so
// they are destroyed last.
class TDataSetTableModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void PassesTheModelTester()
    {
        auto ds = MakeMemory(600);
        TDataSource source;
        source.SetDataSet(ds.get());
        TDataSetTableModel model;
        // The tester is attached while the model is still empty, so it also watches the signals
        // sent when the source is set. In QtTest mode a broken model rule is reported as a failure
        // of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSource(&source);
        model.SetWindowTop(300);
        // Only 10 of the 600 records follow this top, so the window has to shrink as it moves;
        // closing and reopening then takes the rows away and brings them back.
        model.SetWindowTop(590);
        ds->Close();
        ds->Open();
        model.SetDataSource(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    // A dataset reopened with controls disabled frees the fields the model shows; the model
    // hears of it only when the controls are enabled again, and a paint may come in between.
    void AColumnWhoseFieldWasFreedWhileControlsWereDisabledHasNoField()
    {
        auto ds = MakeMemory(20);
        TDataSource source;
        source.SetDataSet(ds.get());
        TDataSetTableModel model;
        model.SetDataSource(&source);
        QCOMPARE(model.columnCount(), 2);
        // Set by field name, so that the alignment check further down can tell a column with its
        // field from one without: once NAME is gone, the cell must fall back to the default left
        // alignment.
        model.SetColumnAlignment(QStringLiteral("NAME"), Qt::AlignRight);
        ds->DisableControls();
        ds->Close();
        // From here until the controls are enabled again, the model still reports the two old
        // columns while the dataset has only the new field.
        ds->ClearFields();
        ds->AddField(QStringLiteral("OTHER"), TFieldType::ftInteger);
        ds->Open();
        ds->AppendRecord({7});
        // What a paint asks for: no field of the old layout is reached.
        QCOMPARE(model.columnCount(), 2);
        for (int column = 0; column < 2; ++column) {
            QCOMPARE(model.ColumnField(column), nullptr);
            QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::DisplayRole), QVariant());
            QCOMPARE(model.data(model.index(1, column), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::AlignLeft | Qt::AlignVCenter);
            QVERIFY(!(model.flags(model.index(1, column)) & Qt::ItemIsEditable));
        }
        // The reread is asked for while the controls are still disabled. The new layout of one
        // column is checked only after EnableControls().
        model.Reread();
        ds->EnableControls();
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.ColumnField(0), ds->FieldByName(QStringLiteral("OTHER")));
        QCOMPARE(CellText(model, 0, 0), QStringLiteral("7"));
    }

    // Tops count from 0 and a window holds at most 256 records. A top past the end is pulled back
    // to the last record: 5000 of 600 becomes 599 and leaves 1 row. A top of 500 is kept, with the
    // remaining 600 - 500 = 100 rows. Negative tops and tops in an empty dataset become 0.
    void ReadsAWindowAndRestoresTheCurrentRecord_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("expectedTop");
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("first window") << 600 << 0 << 0 << 256;
        QTest::newRow("inside") << 600 << 100 << 100 << 256;
        QTest::newRow("short at the end") << 600 << 500 << 500 << 100;
        QTest::newRow("past the end") << 600 << 5000 << 599 << 1;
        QTest::newRow("negative") << 600 << -4 << 0 << 256;
        QTest::newRow("fewer than a window") << 10 << 0 << 0 << 10;
        QTest::newRow("empty") << 0 << 3 << 0 << 0;
    }
    void ReadsAWindowAndRestoresTheCurrentRecord()
    {
        QFETCH(int, records);
        QFETCH(int, top);
        QFETCH(int, expectedTop);
        QFETCH(int, expectedRows);
        auto ds = MakeMemory(records);
        // RecNo counts from 1. Record 3 is away from both the start and the requested tops, so a
        // cursor that was not restored after the read would show.
        if (records > 3)
            ds->SetRecNo(3);
        TDataSource source;
        source.SetDataSet(ds.get());
        TDataSetTableModel model;
        model.SetDataSource(&source);
        // Created after the model is attached, so only signals caused by moving the window are
        // counted.
        QSignalSpy moved(&model, &TDataSetTableModel::CurrentRecordChanged);
        model.SetWindowTop(top);
        QCOMPARE(model.WindowTop(), expectedTop);
        QCOMPARE(model.rowCount(), expectedRows);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.RecordCount(), records);
        if (records > 3)
            QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(moved.count(), 0); // the model's own reads are not the dataset moving
        // IDs start at 1 and window tops at 0, hence the + 1: a window at 100 begins with ID 101.
        if (expectedRows > 0)
            QCOMPARE(CellText(model, 0, 0), QString::number(expectedTop + 1));
    }

    void ShowsNullsAndCutsLongTexts()
    {
        auto ds = std::make_unique<TDLMemDataSet>();
        ds->AddField(QStringLiteral("T"), TFieldType::ftWideMemo);
        ds->Open();
        // Both texts have 5000 characters and differ only in the space at index 10. The solid one
        // is cut to 1024 characters plus the mark; the one with the space is shown whole.
        const QString solid(5000, QLatin1Char('x'));
        QString spaced = solid;
        spaced[10] = QLatin1Char(' ');
        ds->AppendRecord({QVariant()});
        ds->AppendRecord({solid});
        ds->AppendRecord({spaced});
        TDataSource source;
        source.SetDataSet(ds.get());
        TDataSetTableModel model;
        model.SetDataSource(&source);
        QCOMPARE(CellText(model, 0, 0), QStringLiteral("(null)"));
        QVERIFY(model.data(model.index(0, 0), IsNullRole).toBool());
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(CellText(model, 1, 0), QString(1024, QLatin1Char('x')) + QStringLiteral("(...)"));
        QCOMPARE(CellText(model, 2, 0), spaced);
        model.SetNullText(QString());
        // A maximum of 0 means no limit. Both settings show in the next data() call, with no
        // reread asked for by the test.
        model.SetMaxDisplayTextLength(0);
        QCOMPARE(CellText(model, 0, 0), QString());
        QCOMPARE(CellText(model, 1, 0), solid);
    }

    void KnowsStoredValuesOfSQLiteTables()
    {
        // SQLite keeps text that is not a number as text even in an integer column, so 'abc' is
        // really stored in n. This is the mismatch SuspiciousRole reports; the 5 in the second row
        // matches its declared type.
        TTestDatabaseFile file(QStringLiteral("create table v(id integer primary key, n integer, t text, b blob);"
                                              "insert into v values(1, 'abc', 'see https://example.org', x'89504E47');"
                                              "insert into v values(2, 5, 'plain', null);"));
        TDLTable table;
        OpenTable(table, file.Database.get(), QStringLiteral("v"));
        TModelOver over(table);
        TDataSetTableModel &model = over.Model;
        QCOMPARE(model.rowCount(), 2);
        // Columns are looked up by field, so the checks do not depend on the order in which the
        // model shows them.
        const int n = model.FieldColumn(table.FieldByName(QStringLiteral("n")));
        const int t = model.FieldColumn(table.FieldByName(QStringLiteral("t")));
        const int b = model.FieldColumn(table.FieldByName(QStringLiteral("b")));
        QVERIFY(model.data(model.index(0, n), SuspiciousRole).toBool());
        QCOMPARE(CellText(model, 0, n), QStringLiteral("abc"));
        QVERIFY(!model.data(model.index(1, n), SuspiciousRole).toBool());
        QVERIFY(model.data(model.index(0, t), HoldsLinkRole).toBool());
        QVERIFY(!model.data(model.index(1, t), HoldsLinkRole).toBool());
        QCOMPARE(CellText(model, 0, b), QStringLiteral("(blob)"));
        // The blob is only 4 bytes long, so its head is the whole value and agrees with the size
        // below.
        QCOMPARE(model.data(model.index(0, b), HeadBytesRole).toByteArray(), QByteArray::fromHex("89504E47"));
        QCOMPARE(model.data(model.index(0, b), BlobSizeRole).toLongLong(), 4);
        QCOMPARE(CellText(model, 1, b), QStringLiteral("(null)"));
        QVERIFY(!(model.flags(model.index(0, b)) & Qt::ItemIsEditable));
    }

    // The model reads stored values on the row's record itself (found once a row, declared types
    // once a window): every cell must read as the dataset's own stored-value calls read it.
    void CellsReadAsTheDataSetsStoredValueCallsReadThem_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("table");
        // SQLite converts a value to the column's type only where it can do so without loss. In n,
        // 2.0 is stored as the integer 2, while 1e300 stays a float and 'abc' stays text; in t,
        // the number 12 becomes the text '12', but x'00ff' stays a blob. The rows thus mix values
        // that fit their declared type with values that do not.
        const QString declared =
            QStringLiteral("create table v(id integer primary key, n integer, r real, t text, d date, b blob);"
                           "insert into v values(1, 'abc', 'x', 12, '2024-01-02', 7);"
                           "insert into v values(2, 5, 2.5, 'plain', 45000.5, 'text');"
                           "insert into v values(3, 1e300, 7, x'00ff', null, x'89504E47');"
                           "insert into v values(4, 2.0, 'www.example.org', 3.25, 'junk', null);"
                           "insert into v values(5, null, -0.0, '', 2460000, 1.5);");
        QTest::newRow("declared types, values of every class") << declared << "v";
        QTest::newRow("no declared types") << QStringLiteral("create table w(id integer primary key, a, b);"
                                                             "insert into w values(1, 5, 'x');"
                                                             "insert into w values(2, 2.5, x'0102');"
                                                             "insert into w values(3, 'text', null);"
                                                             "insert into w values(4, 1e-7, 12345678901234567);")
                                           << "w";
        // The bigint column holds both ends of the 64-bit range, and 1e19, which lies beyond it
        // and stays a float. In the same column the text '12' turns into the integer 12.
        QTest::newRow("integers and floats, stored as declared and not")
            << QStringLiteral("create table f(id integer primary key, i integer, r real, n numeric, g bigint);"
                              "insert into f values(1, 7, 2.5, 3, -9223372036854775808);"
                              "insert into f values(2, 2.5, 7, 1.25, 9223372036854775807);"
                              "insert into f values(3, 'x', '1.5', 'text', 1e19);"
                              "insert into f values(4, -0.0, 1e300, x'01', '12');"
                              "insert into f values(5, null, null, null, null);")
            << "f";
        QTest::newRow("a view over declared types")
            << declared + QStringLiteral("create view x as select * from v;") << "x";
    }
    void CellsReadAsTheDataSetsStoredValueCallsReadThem()
    {
        QFETCH(QString, setup);
        QFETCH(QString, table);
        TTestDatabaseFile file(setup);
        TDLTable dataSet;
        OpenTable(dataSet, file.Database.get(), table);
        TModelOver over(dataSet);
        TDataSetTableModel &model = over.Model;
        // Without these minimums an empty model would skip the loops below and the test would pass
        // without comparing anything.
        QVERIFY(model.rowCount() >= 4);
        QVERIFY(model.columnCount() >= 3);
        dataSet.First();
        // The model row and the dataset's cursor advance together. This works because the few
        // records all fit in the first window, so row 0 is the dataset's first record.
        for (int row = 0; row < model.rowCount(); ++row, dataSet.Next()) {
            for (int column = 0; column < model.columnCount(); ++column) {
                TField *field = model.ColumnField(column);
                const QModelIndex cell = model.index(row, column);
                // Names the cell in the failure message, as the line number alone would not tell
                // which pass of the loops failed.
                const QString where = QStringLiteral("row %1, %2").arg(row).arg(field->FieldName());
                // Blob columns show their label; their cells carry no test of the stored value.
                const TFieldType type = field->DataType();
                if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
                    type == TFieldType::ftGraphic)
                    continue;
                QVERIFY2(model.data(cell, SuspiciousRole).toBool() == dataSet.IsSuspiciousValue(field),
                         qPrintable(where));
                QVERIFY2(model.data(cell, IsNullRole).toBool() == field->IsNull(), qPrintable(where));
                // Null and binary cells are compared by the two flags above only; their text is
                // not checked.
                if (field->IsNull() || model.data(cell, BinaryRole).toBool())
                    continue;
                // Other types than texts edit by the field's own value, of its own type.
                if (type != TFieldType::ftString && type != TFieldType::ftWideString && type != TFieldType::ftMemo &&
                    type != TFieldType::ftWideMemo && type != TFieldType::ftFixedChar) {
                    const QVariant edited = model.data(cell, Qt::EditRole);
                    const QVariant value = field->Value();
                    // The type is compared as well because QVariant treats numbers of different
                    // types as equal: an integer 5 equals a double 5.0.
                    QVERIFY2(edited.typeId() == value.typeId() && edited == value,
                             qPrintable(where + QStringLiteral(": ") + edited.toString()));
                }
                QVERIFY2(CellText(model, row, column) == dataSet.GetActualDisplayValue(field),
                         qPrintable(where + QStringLiteral(": ") + CellText(model, row, column)));
            }
        }
    }

    void CountArrivingWidensTheRangeAndKeepsTheWindow()
    {
        TDLTable table;
        OpenMillionRowTable(table);
        TDataSource source;
        source.SetDataSet(&table);
        TDataSetTableModel model;
        // Listens before the source is set, so a count that arrives early is not missed.
        QSignalSpy counted(&model, &TDataSetTableModel::RecordCountChanged);
        model.SetDataSource(&source);
        model.SetWindowTop(100);
        // Taken before the event loop gets to run, so the model can only know an estimate. The
        // check below makes sure the test really starts from an unknown count.
        const int estimate = model.RecordCount();
        QVERIFY2(estimate < MillionRows, qPrintable(QString::number(estimate)));
        const QString firstId = CellText(model, 0, 0);
        // Runs the event loop until the count arrives, for at most 20 seconds. Afterwards the
        // window must still have its top, its first record and its 256 rows.
        QTRY_COMPARE_WITH_TIMEOUT(model.RecordCount(), MillionRows, 20000);
        QVERIFY(counted.count() >= 1);
        QCOMPARE(model.WindowTop(), 100);
        QCOMPARE(CellText(model, 0, 0), firstId);
        QCOMPARE(model.rowCount(), 256);
    }

    void JumpOnAKeysetSeeksWithoutRewinding()
    {
        TDLTable table;
        OpenMillionRowTable(table);
        TModelOver over(table);
        TDataSetTableModel &model = over.Model;
        // The jump waits for the exact count, so that record 900000 lies within the range the
        // model knows.
        QTRY_COMPARE_WITH_TIMEOUT(model.RecordCount(), MillionRows, 20000);
        auto *pager = dynamic_cast<TKeysetCursorPager *>(table.Pager());
        QVERIFY(pager);
        // A copy, not a reference: it must keep the values from before the jump, since the checks
        // below work on differences.
        const TPagerStats start = pager->Stats();
        const qint64 before = model.RowsRead();
        // As the grid jumps: the current record first, then the window around it.
        model.MoveToRecord(900000);
        model.SetWindowTop(900000);
        QCOMPARE(model.WindowTop(), 900000);
        QCOMPARE(model.rowCount(), 256);
        // The move and the window together may read one window's worth of rows, so moving the
        // cursor first must not add rows to the model's count.
        QCOMPARE(model.RowsRead() - before, 256);
        QCOMPARE(CellText(model, 0, 0), QStringLiteral("900001"));
        QCOMPARE(CellText(model, 255, 0), QStringLiteral("900256"));
        QCOMPARE(table.RecNo(), 900001);
        const TPagerStats &stats = pager->Stats();
        // An unchanged number of rewinds shows that the pager did not start again from the first
        // record to reach the target.
        QCOMPARE(stats.Rewinds, start.Rewinds);
        const int seeks = stats.KeysetSeeks - start.KeysetSeeks;
        QVERIFY2(seeks <= 2, qPrintable(QString::number(seeks)));
        const qint64 discarded = stats.RowsDiscarded - start.RowsDiscarded;
        // Rows passed over on the way from the seek position to the target are limited by the
        // spacing of the pager's ladder, not by the distance of the jump.
        QVERIFY2(discarded <= pager->LadderSpacing(), qPrintable(QString::number(discarded)));
    }

    void JumpOverAJoinStepsOn()
    {
        TDLSQLDataSet join;
        join.SetDatabase(MillionRowFile().Database.get());
        join.SetSQLStr(QStringLiteral("select u.id, t.b from u join t on t.id = u.t_id"));
        // Keyset paging is asked for, but the test accepts whichever pager the join gets and uses
        // only its general statistics.
        join.SetKeysetPaging(true);
        join.Open();
        TModelOver over(join);
        TDataSetTableModel &model = over.Model;
        QVERIFY(join.Pager());
        const int seen = model.RecordCount();
        const int rewinds = join.Pager()->Stats().Rewinds;
        model.MoveToRecord(seen - 10); // just inside the estimate: steps forward
        model.SetWindowTop(model.PreferredWindowTop(seen - 10, seen - 10));
        // The current row is relative to the window, wherever PreferredWindowTop() has placed it.
        // With 500 records seen, the target is record 490 from 0, which has ID 491 and RecNo 491.
        QCOMPARE(model.CurrentRow(), seen - 10 - model.WindowTop());
        QCOMPARE(CellText(model, model.CurrentRow(), 0), QString::number(seen - 9));
        QCOMPARE(join.RecNo(), seen - 9);
        QCOMPARE(join.Pager()->Stats().Rewinds, rewinds);
        QVERIFY(model.rowCount() <= TDataSetTableModel::BufferRecords);
    }

    void EditsArePostedWhenAnotherRowBecomesCurrent()
    {
        TTestDatabaseFile file(QStringLiteral("create table e(id integer primary key, name text not null);"
                                              "insert into e values(1, 'a'), (2, 'b'), (3, 'c');"));
        TDLTable table;
        OpenTable(table, file.Database.get(), QStringLiteral("e"));
        TModelOver over(table);
        TDataSetTableModel &model = over.Model;
        const int name = model.FieldColumn(table.FieldByName(QStringLiteral("name")));
        // Setting a cell makes its row current and puts the dataset in edit state. The model shows
        // the new text at once, while the query on the same connection still finds 'b', so nothing
        // has been written yet.
        QVERIFY(model.setData(model.index(1, name), QStringLiteral("bee")));
        QCOMPARE(table.State(), TDataSetState::dsEdit);
        QCOMPARE(model.CurrentRow(), 1);
        QCOMPARE(CellText(model, 1, name), QStringLiteral("bee"));
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("select name from e where id = 2")), QStringLiteral("b"));
        // Leaving the row is what posts the edit, after which the same query returns the new text.
        model.MoveToRecord(2);
        QCOMPARE(table.State(), TDataSetState::dsBrowse);
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("select name from e where id = 2")),
                 QStringLiteral("bee"));
        // A failing post reaches the caller; the edit stays pending.
        model.SetCellValue(0, name, QVariant());
        QVERIFY_THROWS_EXCEPTION(std::exception, model.MoveToRecord(2));
        QCOMPARE(table.State(), TDataSetState::dsEdit);
        // Cancelling drops the pending null, and the cell shows the stored 'a' again.
        table.Cancel();
        QCOMPARE(CellText(model, 0, name), QStringLiteral("a"));
    }
};

// Runs with a QCoreApplication only, so no display is needed. The .moc file is included because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TDataSetTableModelTest)
#include "TDataSetTableModelTest.moc"
