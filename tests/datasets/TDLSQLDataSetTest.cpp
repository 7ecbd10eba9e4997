// The SQL dataset on real databases: hidden row-id columns, the editability reasons, paging and
// counting (at once and in the background), the cancel lock-out, sorting, the engine's LIKE for
// filters, scripts, and writing edits back, including rows that vanished behind its back.
#include "datasets/TDLSQLDataSet.h"

#include "PagerTestSupport.h"
#include "SQLDataSetTestSupport.h"
#include "datasets/TCursorPager.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLDataSetData.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/TTestSQLite.h"
#include "values/SQLBlobLiterals.h"
#include "values/SQLLiterals.h"
#include "values/StoredGuids.h"
#include "values/TDLTypeMappings.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A rowid table without INTEGER PRIMARY KEY whose names run against the row ids.
QString ReversedNamesSQL(int count)
{
    // Row n gets the name numbered count + 1 - n: for 3000 rows, row id 1 is n3000 and row id 3000
    // is n0001. The zero padding makes text order agree with number order up to 9999. A single
    // arg() fills every %1 and leaves %04d to the engine's printf; a second arg() would take %04
    // for a place marker.
    return QStringLiteral("create table r(name text); with recursive c(n) as (select 1 union all select n + 1 from c "
                          "where n < %1) insert into r(name) select printf('n%04d', %1 + 1 - n) from c;")
        .arg(count);
}

// Post and Delete must both raise exactly this text when their statement finds no row, so the
// tests compare it in full.
const char *const RowGone = "The row was not found. It may have been changed or deleted by someone else.";

} // namespace

// QTest runs the private slots in the order declared here, and a slot ending in _data fills the
// table that its namesake reads with QFETCH, once per row. Each test that needs a database builds
// its own, so no test relies on what another left behind. A new test has to be declared here as
// well as defined, or it never runs.
class TDLSQLDataSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FollowsATableRedefinedOnItsConnection();
    void RequiresADatabase();
    void ClosesOnlyWhenTheStatementChanges();
    void DetachesWhenTheConnectionGoes();
    void UsesTheEnginesLikeForFilters_data();
    void UsesTheEnginesLikeForFilters();
    void RunsScriptsUntilAStatementFails();
    void SortsByAnOrderClauseTheEngineAccepts();
    void KeepsAnOrderClauseTheEngineRejects();
    void PagesThroughEveryWindow();
    void ClosesWhenAWindowFailsToLoad();
    void MovesToTheLastRowOfAResultNotYetCounted_data();
    void MovesToTheLastRowOfAResultNotYetCounted();
    void PostsAnEditedRow();
    void PostsAnInsertedRowAndFindsItAgain();
    void DeletesARow();
    void KeepsTheEditWhenTheRowVanished();
    void KeepsTheRecordWhenTheRowToDeleteVanished();
    void JumpsToAnyRowWithKeysetPaging();
    void SeeksByTheKeyWhenOrderedByIt_data();
    void SeeksByTheKeyWhenOrderedByIt();
    void FindsAnInsertedRowOfAKeysetResultByItsKey();
    void SeesRowsOthersAddedWhenRefreshed();
    void ReleasesItsStatementWhenTheConnectionAsks();
    void ReadsAPostedRowBack_data();
    void ReadsAPostedRowBack();
    void RefreshesTheCurrentRow_data();
    void RefreshesTheCurrentRow();
    void WritesARenamedColumnToItsOrigin_data();
    void WritesARenamedColumnToItsOrigin();
    void FindsAnInsertedRowByItsIntegerPrimaryKey();
    void AddsTheHiddenRowIDToPersistentFields();
    void MapsTypesTheConnectionCannotStore_data();
    void MapsTypesTheConnectionCannotStore();
    void ReadsTheStoredValueDuringAnEdit();
    void ReadsEveryStorageClassInTheFieldsType_data();
    void ReadsEveryStorageClassInTheFieldsType();
    void FollowsTheDeclaredTypeOfEachField_data();
    void FollowsTheDeclaredTypeOfEachField();
    void LoadsEachColumnIntoItsFieldAcrossLayouts_data();
    void LoadsEachColumnIntoItsFieldAcrossLayouts();
};

// Guards against remembering a table's structure by name across a close. If the dataset still took
// t for a rowid table, the second open would ask for a rowid the new table doesn't have, and the
// engine would reject the statement.
void TDLSQLDataSetTest::FollowsATableRedefinedOnItsConnection()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a text); insert into t values('x');"));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // The table has no declared key, so the dataset added the row id under a name of its own. Key
    // field names come quoted where needed, hence the dequoting before the comparison.
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), QStringLiteral("tallowin.main_t_rowid_0"));
    ds->Close();

    // The same name now holds a table without row ids; the dataset must read the new definition.
    db->Execute(QStringLiteral("drop table t"));
    db->Execute(QStringLiteral("create table t(k text primary key, a text) without rowid"));
    db->Execute(QStringLiteral("insert into t values('k1', 'x')"));
    // An empty message means that nothing was raised.
    QCOMPARE(RaisedMessage([&] { ds->Open(); }), QString());
    // An empty reason means the result can be edited: the declared key k now identifies a row, and
    // no hidden column is needed.
    QCOMPARE(ds->CannotModifyReason(), QString());
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), QStringLiteral("k"));
    for (const auto &field : ds->Fields())
        QVERIFY2(!field->FieldName().startsWith(QLatin1String("tallowin.")), qPrintable(field->FieldName()));
    QCOMPARE(ds->FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("k1"));
}

// Opening and running a script are separate ways into the database, so each has to make the check
// itself.
void TDLSQLDataSetTest::RequiresADatabase()
{
    TDLSQLDataSet ds;
    ds.SetSQLStr(QStringLiteral("select 1"));
    QCOMPARE(RaisedMessage([&] { ds.Open(); }), QStringLiteral("Database not assigned."));
    QCOMPARE(RaisedMessage([&] { ds.ExecuteScript(); }), QStringLiteral("Database not assigned."));
}

// Assigning the same text again must not cost the user the open result and its position. A
// different text closes the dataset but doesn't reopen it, so the caller has to call Open before
// reading fields.
void TDLSQLDataSetTest::ClosesOnlyWhenTheStatementChanges()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    ds->SetSQLStr(QStringLiteral("select * from t"));
    QVERIFY(ds->Active());
    ds->SetSQLStr(QStringLiteral("select name from t"));
    QVERIFY(!ds->Active());
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("n1"));
}

void TDLSQLDataSetTest::DetachesWhenTheConnectionGoes()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // The connection is destroyed while the dataset is still open on it. The dataset has to close
    // and drop its pointer at this point, because it outlives the connection and would otherwise
    // hold a dangling one.
    db.reset();
    QVERIFY(ds->Database() == nullptr);
    QVERIFY(!ds->Active());
}

void TDLSQLDataSetTest::UsesTheEnginesLikeForFilters_data()
{
    // These cases pin down the rules of SQLite's LIKE: % stands for any run of characters, _ for
    // exactly one, and upper and lower case are equal for ASCII letters alone. A comparison done
    // with Qt's case folding would match the last row, where the engine does not.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("ASCII case folded") << "Apple"
                                       << "a%" << true;
    QTest::newRow("one character") << "AB"
                                   << "a_" << true;
    QTest::newRow("no match") << "Apple"
                              << "b%" << false;
    QTest::newRow("non-ASCII not folded") << QString::fromUtf8("\u00c4pfel") << QString::fromUtf8("\u00e4%") << false;
}

void TDLSQLDataSetTest::UsesTheEnginesLikeForFilters()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    auto db = OpenMemoryDatabase();
    TDLSQLDataSet ds;
    ds.SetDatabase(db.get());
    // Starting from the opposite of the expected answer makes the test fail if CustomLike leaves
    // the result untouched.
    bool result = !matches;
    ds.CustomLike(value, pattern, result);
    QCOMPARE(result, matches);
    // The cached statement serves the next test as well.
    ds.CustomLike(value, pattern, result);
    QCOMPARE(result, matches);
}

void TDLSQLDataSetTest::RunsScriptsUntilAStatementFails()
{
    // The unique column is what makes the third statement of the script fail: it inserts 1 a
    // second time.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a unique);"));
    TDLSQLDataSet ds;
    ds.SetDatabase(db.get());
    ds.SetSQLStr(QStringLiteral("insert into t values(1); insert into t values(2); insert into t values(1); "
                                "insert into t values(3);"));
    QVERIFY_THROWS_EXCEPTION(ESQLiteException, ds.ExecuteScript());
    // The rows inserted before the failure stay, so the script isn't rolled back as a whole, and 3
    // is missing because nothing after the failing statement ran.
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(a) from t")), QStringLiteral("1,2"));
}

void TDLSQLDataSetTest::SortsByAnOrderClauseTheEngineAccepts()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(20));
    // The trailing semicolon is deliberate. Were the order clause simply appended, the text would
    // read "select * from t; order by id desc", which is not one statement and can't be prepared.
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t;"));
    QVERIFY(ds->Sortable());
    ds->SetOrderClause(QStringLiteral("order by id desc"));
    // Sorting leaves the cursor on the first row of the new order, here the highest of the ids 1
    // to 20, without a call to First.
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(20));
    QCOMPARE(ds->RecordCount(), 20);
}

// A rejected clause neither raises nor closes the dataset. The property keeps the text as it was
// set, while the rows stay in the statement's own order, which begins with id 1.
void TDLSQLDataSetTest::KeepsAnOrderClauseTheEngineRejects()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(20));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    ds->SetOrderClause(QStringLiteral("order by nosuchcolumn"));
    QCOMPARE(ds->OrderClause(), QStringLiteral("order by nosuchcolumn"));
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(1));
}

// The 1300 rows take more than one window, so the loop crosses window borders. Checking the sum as
// well as the count matters there: one row skipped and another read twice leaves 1300 rows, but
// the ids no longer add up to 845650.
void TDLSQLDataSetTest::PagesThroughEveryWindow()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(1300));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    qint64 sum = 0;
    int rows = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        sum += ds->FieldByName(QStringLiteral("id"))->AsLargeInt();
        ++rows;
    }
    QCOMPARE(rows, 1300);
    QCOMPARE(sum, qint64(1300) * 1301 / 2);
}

void TDLSQLDataSetTest::MovesToTheLastRowOfAResultNotYetCounted_data()
{
    // Both ways of reaching a distant row have to give the same answer: stepping through the
    // result, and seeking by key.
    QTest::addColumn<bool>("keysetPaging");
    QTest::newRow("stepping") << false;
    QTest::newRow("keyset") << true;
}

void TDLSQLDataSetTest::MovesToTheLastRowOfAResultNotYetCounted()
{
    QFETCH(bool, keysetPaging);
    TTestDatabaseFile file(NumberedTableSQL(3000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    // Without the background count nothing else can supply the number of rows, so the check after
    // opening can't be upset by a count that finishes early.
    ds->SetBackgroundRecordCounting(false);
    ds->SetKeysetPaging(keysetPaging);
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    QVERIFY(!ds->ValidRecordCount());
    // Last has to find the end of the result by itself, and having found it the dataset knows the
    // count: 3000 without a separate request.
    ds->Last();
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(3000));
    QVERIFY(ds->ValidRecordCount());
    QCOMPARE(ds->RecordCount(), 3000);
    // One step back shows that the rows before the last were loaded in their right places, not
    // just the last row alone.
    ds->Prior();
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(2999));
}

// An error while scrolling must not leave a half-filled window that looks like the whole result.
// The dataset closes itself, drops its pager and passes the error on, and it can then be opened
// again from the first row.
void TDLSQLDataSetTest::ClosesWhenAWindowFailsToLoad()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    // The engine raises "integer overflow" on the first row past 600, inside the second window.
    auto ds = OpenDataSet(*db, QStringLiteral("select id, case when id > 600 then abs(-9223372036854775807 - 1) "
                                              "else 0 end as x from t"));
    // With counting off, the error can come only from loading rows and not from a count that runs
    // through the result.
    ds->SetRecordCounting(false);
    bool failed = false;
    try {
        // From row 1, 700 steps would end on row 701, well past the first failing row, 601. The
        // exception may come earlier than that row's own step, since rows are loaded a window at a
        // time; the test therefore asks only that it comes.
        for (int i = 0; i < 700; ++i)
            ds->Next();
    } catch (const ECustomException &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(!ds->Active());
    QVERIFY(ds->Pager() == nullptr);
    ds->Open();
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(1));
}

void TDLSQLDataSetTest::PostsAnEditedRow()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // Moving by 2 from the first row reaches the third, whose id is 3; the query after the post
    // checks that same id.
    ds->MoveBy(2);
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("changed"));
    ds->Post();
    // The change has to arrive in both places: in the table, read here past the dataset, and in
    // the dataset's own record, read on the next line.
    QCOMPARE(db->GetStringValue(QStringLiteral("select name from t where id = 3")), QStringLiteral("changed"));
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("changed"));
}

void TDLSQLDataSetTest::PostsAnInsertedRowAndFindsItAgain()
{
    // The table has no declared key, so the new row can be found again only by the row id the
    // engine gives it: one more than the largest present, hence 2.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a text, b int); insert into t values('x', 1);"));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // Inserted before the first row, the new row is read back last: the cursor follows it.
    ds->Insert();
    ds->FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("new"));
    ds->FieldByName(QStringLiteral("b"))->SetAsLargeInt(7);
    ds->Post();
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
    // The last record number equals the number of rows, so it has to grow with the insert.
    QCOMPARE(ds->LastRecNo(), qint64(2));
    QCOMPARE(ds->FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("new"));
    // Walking there from the top shows that the row really is the second record of the result, and
    // not merely what the cursor shows after the post.
    ds->First();
    ds->Next();
    QCOMPARE(ds->FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("new"));
    QCOMPARE(ds->FieldByName(QStringLiteral("tallowin.main_t_rowid_0"))->AsLargeInt(), qint64(2));
}

void TDLSQLDataSetTest::DeletesARow()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // One step from the first row makes id 2 the row to delete, a row from the middle, so the rows
    // behind it have to move up by one.
    ds->Next();
    ds->Delete();
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(id) from t")), QStringLiteral("1,3,4,5"));
    // The last record number and the count must both drop from 5 to 4; if one kept its old value,
    // scrolling would run past the end.
    QCOMPARE(ds->LastRecNo(), qint64(4));
    QCOMPARE(ds->RecordCount(), 4);
}

// An update that matches no row is no error to the engine, so the dataset has to notice it and
// raise its own. It must then stay in edit mode with the typed text, or the user would lose the
// work along with the row.
void TDLSQLDataSetTest::KeepsTheEditWhenTheRowVanished()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // Deleted past the dataset, the row is still in its loaded window, which is why Edit finds it
    // and the loss shows only at Post.
    db->Execute(QStringLiteral("delete from t where id = 1"));
    ds->Edit();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("edited"));
    QCOMPARE(RaisedMessage([&] { ds->Post(); }), QString::fromLatin1(RowGone));
    QCOMPARE(ds->State(), TDataSetState::dsEdit);
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("edited"));
}

void TDLSQLDataSetTest::KeepsTheRecordWhenTheRowToDeleteVanished()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    db->Execute(QStringLiteral("delete from t where id = 1"));
    QCOMPARE(RaisedMessage([&] { ds->Delete(); }), QString::fromLatin1(RowGone));
    // The table holds 2 rows by now, but the failed delete must not touch the loaded result: the
    // count stays 3 and the cursor stays on the vanished row.
    QCOMPARE(ds->RecordCount(), 3);
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(1));
}

void TDLSQLDataSetTest::JumpsToAnyRowWithKeysetPaging()
{
    // The database file is declared before the dataset, so it is destroyed after it and the
    // connection outlives its user.
    TTestDatabaseFile file(NumberedTableSQL(5000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetBackgroundRecordCounting(false);
    ds->SetKeysetPaging(true);
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    QCOMPARE(ds->ScrollStrategy(), TDLScrollStrategy::ssKeyset);
    QVERIFY(!ds->ValidRecordCount());
    // The jump goes from the first window straight to a row far outside it. Afterwards the count
    // is known too, although it wasn't before. The ids run from 1 without gaps, so record 4000 has
    // to show id 4000.
    ds->SetRecNo(4000);
    QVERIFY(ds->ValidRecordCount());
    QCOMPARE(ds->RecordCount(), 5000);
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(4000));
}

void TDLSQLDataSetTest::SeeksByTheKeyWhenOrderedByIt_data()
{
    // The table's names run against its row ids. Ordered by rowid descending, and ordered by name,
    // the result begins with row id 3000 either way, since that row is named n0001. The first id
    // alone can't tell the two apart, so the flag says whether the pager should run the dataset's
    // statement unchanged.
    QTest::addColumn<QString>("orderClause");
    QTest::addColumn<bool>("unorderedStatement");
    QTest::addColumn<qint64>("firstID");
    QTest::newRow("key descending") << "order by rowid desc" << true << qint64(3000);
    // Upper case, quotes and an explicit ASC check that the key is recognised by meaning and not
    // by comparing the clause as text.
    QTest::newRow("key ascending") << "ORDER BY \"rowid\" ASC" << true << qint64(1);
    QTest::newRow("another column") << "order by name" << false << qint64(3000);
}

void TDLSQLDataSetTest::SeeksByTheKeyWhenOrderedByIt()
{
    QFETCH(QString, orderClause);
    QFETCH(bool, unorderedStatement);
    QFETCH(qint64, firstID);
    TTestDatabaseFile file(ReversedNamesSQL(3000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetBackgroundRecordCounting(false);
    ds->SetKeysetPaging(true);
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select rowid, name from r"));
    ds->Open();
    // The statement selects rowid itself, so that field serves as the key and no hidden one is
    // added.
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), QStringLiteral("rowid"));
    ds->SetOrderClause(orderClause);
    // Ordered by its key, the result can be sought by that key, and the pager keeps the dataset's
    // statement as it is. For any other column the order has to become part of the statement the
    // pager runs, so the two texts differ.
    QCOMPARE(ds->Pager()->Statement() == ds->CurrentSQL(), unorderedStatement);
    QCOMPARE(ds->FieldByName(QStringLiteral("rowid"))->AsLargeInt(), firstID);
}

// The new row lies behind 3000 others, far outside the first window, and the result hasn't been
// counted. After the post the cursor must nevertheless stand on it, which takes a search by the
// row id the engine has just assigned.
void TDLSQLDataSetTest::FindsAnInsertedRowOfAKeysetResultByItsKey()
{
    TTestDatabaseFile file(ReversedNamesSQL(3000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetBackgroundRecordCounting(false);
    ds->SetKeysetPaging(true);
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select rowid, name from r"));
    ds->Open();
    QCOMPARE(ds->ScrollStrategy(), TDLScrollStrategy::ssKeyset);
    ds->Append();
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("appended"));
    // Finding the row again is part of Post, so a failed search would show up here as a message.
    QCOMPARE(RaisedMessage([&] { ds->Post(); }), QString());
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("appended"));
    // The connection reports the row id of its latest insert, here 3001, and the cursor has to be
    // on that very row.
    QCOMPARE(ds->FieldByName(QStringLiteral("rowid"))->AsLargeInt(), file.Database->GetLastInsertRowID());
}

void TDLSQLDataSetTest::SeesRowsOthersAddedWhenRefreshed()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    // Reading the count before the insert makes the dataset know it, so Refresh has to count again
    // and not answer with the 10 it already has.
    QCOMPARE(ds->RecordCount(), 10);
    db->Execute(QStringLiteral("insert into t(name) values('late')"));
    ds->Refresh();
    QCOMPARE(ds->RecordCount(), 11);
}

// A statement stopped halfway through a table keeps SQLite from dropping that table, for example,
// so the connection can ask its datasets to let go. The 2000 rows exceed one window, which leaves
// the statement unfinished after Open.
void TDLSQLDataSetTest::ReleasesItsStatementWhenTheConnectionAsks()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetRecordCounting(false);
    ds->SetDatabase(db.get());
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    db->ReleaseCursors();
    QVERIFY(ds->CursorStatement() == nullptr);
    QVERIFY(!ds->IsLoading());
    // Giving up the statement must not cut the result short: the dataset stays open and still has
    // to reach the rows it hadn't read yet.
    ds->Last();
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), qint64(2000));
}

namespace {

/// A table whose trigger stamps every row it updates, and the dataset over it.
const char *const StampedTableSQL =
    "create table t(id integer primary key, name text, stamp text default 'new');"
    "insert into t(id, name, stamp) values(1, 'a', ''), (2, 'b', ''), (3, 'c', '');"
    "create trigger t_stamp after update on t begin update t set stamp = 'touched' where id = new.id; end;";

} // namespace

void TDLSQLDataSetTest::ReadsAPostedRowBack_data()
{
    // The trigger changes stamp in the table after every update, which the dataset can learn only
    // by reading the row back. The rows start with an empty stamp, so "touched" proves the reading
    // and an empty one proves that it didn't happen.
    QTest::addColumn<bool>("refreshAfterPost");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("edited row, read back") << true << "name"
                                           << "changed"
                                           << "touched";
    QTest::newRow("edited row, not read back") << false << "name"
                                               << "changed" << QString();
    // The update turns id 2 into 30. Reading back by the old key would find no row, so the search
    // has to use the value just posted.
    QTest::newRow("edited key, read back by the new key") << true << "id"
                                                          << "30"
                                                          << "touched";
}

void TDLSQLDataSetTest::ReadsAPostedRowBack()
{
    QFETCH(bool, refreshAfterPost);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stamp);
    auto db = OpenMemoryDatabase(QString::fromLatin1(StampedTableSQL));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetDatabase(db.get());
    ds->SetRefreshAfterPost(refreshAfterPost);
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    ds->Next();
    ds->Edit();
    ds->FieldByName(field)->SetAsString(value);
    ds->Post();
    QCOMPARE(ds->FieldByName(field)->AsString(), value);
    QCOMPARE(ds->FieldByName(QStringLiteral("stamp"))->AsString(), stamp);
    // The store keeps what was read back: scrolling away and back shows the same.
    ds->First();
    // With the edited key, loading the table again would give the ids 1, 3, 30, and the second
    // record would be row 3 with an empty stamp. The expected "touched" therefore also shows that
    // the stored row keeps its place.
    ds->Next();
    QCOMPARE(ds->FieldByName(QStringLiteral("stamp"))->AsString(), stamp);
}

void TDLSQLDataSetTest::RefreshesTheCurrentRow_data()
{
    // The refreshed column is the return value of RefreshCurrentRow: true when the row was read
    // again, false when it was left as it stood. In the false cases the dataset goes on showing
    // "b", the name that row 2 was loaded with.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<QString>("name");
    QTest::newRow("changed by someone else") << "select * from t"
                                             << "update t set name = 'other' where id = 2" << false << true << "other";
    QTest::newRow("deleted by someone else") << "select * from t"
                                             << "delete from t where id = 2" << false << false << "b";
    // During an edit the row isn't read again, because that would overwrite what the user is
    // typing.
    QTest::newRow("while editing") << "select * from t"
                                   << "update t set name = 'other' where id = 2" << true << false << "b";
    // The join takes its columns from two uses of t, so there is no single table row that the
    // record could be read from.
    QTest::newRow("result without a table to read from")
        << "select a.id, a.name from t a join t b on a.id = b.id"
        << "update t set name = 'other' where id = 2" << false << false << "b";
}

void TDLSQLDataSetTest::RefreshesTheCurrentRow()
{
    QFETCH(QString, sql);
    QFETCH(QString, change);
    QFETCH(bool, editing);
    QFETCH(bool, refreshed);
    QFETCH(QString, name);
    auto db = OpenMemoryDatabase(QString::fromLatin1(StampedTableSQL));
    auto ds = OpenDataSet(*db, sql);
    ds->Next();
    // The change goes in behind the dataset's back and before Edit, so the record being edited is
    // already out of date.
    db->Execute(change);
    if (editing)
        ds->Edit();
    QCOMPARE(ds->RefreshCurrentRow(), refreshed);
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), name);
    // Cancelling first puts the dataset back to browsing before the cursor moves.
    if (editing)
        ds->Cancel();
    // Leaving the row and coming back reads it from the store, so a refresh that changed only the
    // current record would be caught here.
    ds->First();
    ds->Next();
    QCOMPARE(ds->FieldByName(QStringLiteral("name"))->AsString(), name);
}

void TDLSQLDataSetTest::WritesARenamedColumnToItsOrigin_data()
{
    // The statement calls the column label, but the table knows it as name, so an update built
    // from field names would be rejected. The key differs as well: without id in the select list
    // the dataset has to add the row id itself, while a selected integer primary key is enough.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("key");
    QTest::newRow("keyed by the hidden row id") << "select name as label from t"
                                                << "tallowin.main_t_rowid_0";
    QTest::newRow("keyed by the integer primary key") << "select id, name as label from t"
                                                      << "id";
}

void TDLSQLDataSetTest::WritesARenamedColumnToItsOrigin()
{
    QFETCH(QString, sql);
    QFETCH(QString, key);
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, sql);
    QCOMPARE(ds->CannotModifyReason(), QString());
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), key);
    ds->Next();
    ds->Edit();
    ds->FieldByName(QStringLiteral("label"))->SetAsString(QStringLiteral("renamed"));
    ds->Post();
    // The row is checked by id although the first case never selects it. An INTEGER PRIMARY KEY is
    // the row id under another name, so the hidden key of the second row is id 2 as well.
    QCOMPARE(db->GetStringValue(QStringLiteral("select name from t where id = 2")), QStringLiteral("renamed"));
    QCOMPARE(ds->FieldByName(QStringLiteral("label"))->AsString(), QStringLiteral("renamed"));
}

void TDLSQLDataSetTest::FindsAnInsertedRowByItsIntegerPrimaryKey()
{
    auto db = OpenMemoryDatabase(QString::fromLatin1(StampedTableSQL));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t order by name"));
    QCOMPARE(DequoteIdentifier(ds->KeyFieldNames()), QStringLiteral("id"));
    ds->Insert();
    // Only name is set. The insert has to leave stamp out, because the column's default applies to
    // an omitted column and not to an explicit null; the key is left to the engine in the same
    // way.
    ds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("b2"));
    ds->Post();
    // The engine gave the row its key and its default; the cursor stands on it, third by name.
    QCOMPARE(ds->FieldByName(QStringLiteral("id"))->AsLargeInt(), db->GetLastInsertRowID());
    QCOMPARE(ds->FieldByName(QStringLiteral("stamp"))->AsString(), QStringLiteral("new"));
    // By name the rows are now a, b, b2, c. The insert began at the first record, so the cursor
    // has to follow the row to the place where the order puts it.
    QCOMPARE(ds->RecNo(), 3);
}

void TDLSQLDataSetTest::AddsTheHiddenRowIDToPersistentFields()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a text); insert into t values('x'), ('y');"));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetDatabase(db.get());
    // A field made before the open normally stands for the whole field list. Here it covers no
    // key, so without the added row id the result could not be edited.
    ds->AddField(QStringLiteral("a"), TFieldType::ftWideString, 20);
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    QCOMPARE(ds->CannotModifyReason(), QString());
    TField *hidden = ds->FindField(QStringLiteral("tallowin.main_t_rowid_0"));
    QVERIFY(hidden != nullptr);
    // The added field serves only to find rows: the user shouldn't see it, and changing it would
    // make the record point to another row.
    QVERIFY(!hidden->Visible());
    QVERIFY(hidden->ReadOnly());
    // The origin is quoted and qualified, and its last part has to be the real column. The field's
    // own name exists only in the result and can't be used in an update.
    QVERIFY2(hidden->Origin().endsWith(QLatin1Char('.') + QuoteIdentifier(QStringLiteral("rowid"))),
             qPrintable(hidden->Origin()));
    QCOMPARE(TDLSQLiteSchemaQueries::GetFieldOrigin(*hidden), QStringLiteral("rowid"));
    ds->Next();
    QCOMPARE(hidden->AsLargeInt(), qint64(2));
    ds->Edit();
    ds->FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("z"));
    ds->Post();
    // Only the second row changed, so the hidden value 2 did pick the row to update.
    QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(a) from t")), QStringLiteral("x,z"));
    // The field is made again on every open, never twice, and only for the table read now.
    ds->Close();
    ds->Open();
    // Two fields: the persistent a and the hidden row id. A row id left over from the first open
    // would make it three.
    QCOMPARE(ds->FieldCount(), 2);
    db->Execute(QStringLiteral("create table u(a text); insert into u values('w');"));
    ds->SetSQLStr(QStringLiteral("select * from u"));
    ds->Open();
    QCOMPARE(ds->FieldCount(), 2);
    // The table's name is part of the hidden field's name, so the field of t would find no column
    // in a result read from u. It has to go, while a stays and is filled from the new table.
    QVERIFY(ds->FindField(QStringLiteral("tallowin.main_t_rowid_0")) == nullptr);
    QVERIFY(ds->FindField(QStringLiteral("tallowin.main_u_rowid_0")) != nullptr);
    QCOMPARE(ds->FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("w"));
}

void TDLSQLDataSetTest::MapsTypesTheConnectionCannotStore_data()
{
    QTest::addColumn<bool>("wideTextMapped");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    // Where the connection has a mapping for a type, the dataset should give the same answer as
    // its base class. It is worked out here and not written down, so the case holds whatever that
    // answer is.
    const auto inherited = [](TFieldType type) {
        return int(TDLDataSetData::SupportedDataType(type, TDLDataSetData::BaseSupportedTypes()));
    };
    QTest::newRow("a mapped type") << true << int(TFieldType::ftWideMemo) << inherited(TFieldType::ftWideMemo);
    // A type that no mapping yields can't be stored through this connection, which the dataset
    // reports as unknown; wide text is the exception and falls back to plain text, as the two rows
    // below show.
    QTest::newRow("an unmapped type") << true << int(TFieldType::ftBCD) << int(TFieldType::ftUnknown);
    QTest::newRow("wide text without a mapping") << false << int(TFieldType::ftWideString) << int(TFieldType::ftString);
    QTest::newRow("wide memo without a mapping") << false << int(TFieldType::ftWideMemo) << int(TFieldType::ftString);
}

void TDLSQLDataSetTest::MapsTypesTheConnectionCannotStore()
{
    QFETCH(bool, wideTextMapped);
    QFETCH(int, type);
    QFETCH(int, expected);
    auto db = OpenMemoryDatabase();
    if (!wideTextMapped) {
        // This set replaces the connection's own and leads to plain text and large integers alone,
        // so nothing in it yields a wide text type.
        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("TEXT"), TFieldType::ftString);
        mappings.AddTypeMapping(QStringLiteral("INTEGER"), TFieldType::ftLargeint);
        db->SetTypeMappings(mappings);
    }
    TDLSQLDataSet ds;
    // Before a database is assigned there are no mappings to ask, so the answer has to be the base
    // class's. The same call is repeated after the assignment and may then differ.
    QCOMPARE(int(ds.DataTypeToSupportedDataType(TFieldType(type))),
             int(TDLDataSetData::SupportedDataType(TFieldType(type), TDLDataSetData::BaseSupportedTypes())));
    ds.SetDatabase(db.get());
    QCOMPARE(int(ds.DataTypeToSupportedDataType(TFieldType(type))), expected);
}

void TDLSQLDataSetTest::ReadsTheStoredValueDuringAnEdit()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(3));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    ds->Next();
    TField *name = ds->FieldByName(QStringLiteral("name"));
    ds->Edit();
    name->SetAsString(QStringLiteral("pending"));
    // While a record is edited the two calls part ways: one gives the value just typed, the other
    // the value the row was loaded with, here "n2" of the second row.
    QCOMPARE(ds->GetActualValue(name).toString(), QStringLiteral("pending"));
    QCOMPARE(ds->GetActualOldValue(name).toString(), QStringLiteral("n2"));
    ds->Cancel();
    // With no edit under way there is no separate old record, and the call has to fall back on the
    // stored value.
    QCOMPARE(ds->GetActualOldValue(name).toString(), QStringLiteral("n2"));
}

// The class is defined in a source file, so the generated code has to be included here. The
// definitions below this point belong to the run as well, because the slots are declared in the
// class.
QTEST_GUILESS_MAIN(TDLSQLDataSetTest)
#include "TDLSQLDataSetTest.moc"

void TDLSQLDataSetTest::ReadsEveryStorageClassInTheFieldsType_data()
{
    // Three declared types times eight literals give 24 cases. SQLite's declared types only
    // suggest how to store a value: '7' becomes the number 7 in each of these columns, while 'x'
    // stays text and x'01' stays a blob. A field therefore has to cope with values that don't fit
    // its type.
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("literal");
    const struct
    {
        const char *Declared;
        TFieldType Type;
    } columns[] = {
        {"integer", TFieldType::ftLargeint}, {"real", TFieldType::ftFloat}, {"boolean", TFieldType::ftBoolean}};
    const char *literals[] = {"5", "-9223372036854775808", "2.5", "-0.75", "'7'", "'x'", "x'01'", "NULL"};
    for (const auto &column : columns)
        for (const char *literal : literals)
            QTest::addRow("%s %s", column.Declared, literal)
                << QString::fromLatin1(column.Declared) << int(column.Type) << QString::fromLatin1(literal);
}

void TDLSQLDataSetTest::ReadsEveryStorageClassInTheFieldsType()
{
    QFETCH(QString, declared);
    QFETCH(int, type);
    QFETCH(QString, literal);
    // The column's affinity keeps what it cannot convert in the literal's own storage class.
    auto db = OpenMemoryDatabase(
        QStringLiteral("create table t(k integer primary key, v %1); insert into t(k, v) values (1, %2);")
            .arg(declared, literal));
    auto ds = OpenDataSet(*db, QStringLiteral("select k, v from t"));
    TField *field = ds->FieldByName(QStringLiteral("v"));
    // The field's type follows the declared type of the column even if the single row holds
    // something else, or nothing.
    QCOMPARE(int(field->DataType()), type);
    // The typed reads answer what the field's value as a variant says, while browsing and editing.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass reads the browsed record. The Edit at its end makes the second pass read
        // the edit record, which has to give the same answers.
        const QVariant value = field->AsVariant();
        switch (field->DataType()) {
        case TFieldType::ftLargeint:
            QCOMPARE(field->AsLargeInt(), value.toLongLong());
            break;
        case TFieldType::ftFloat:
            QCOMPARE(field->AsFloat(), value.toDouble());
            break;
        default:
            QCOMPARE(field->AsBoolean(), value.toBool());
            break;
        }
        // Only NULL counts as null. A text such as 'x' that can't be turned into a number is still
        // a value and must not be reported as missing.
        QCOMPARE(field->IsNull(), literal == QLatin1String("NULL"));
        ds->Edit();
    }
    ds->Cancel();
}

void TDLSQLDataSetTest::FollowsTheDeclaredTypeOfEachField_data()
{
    // The declared type is asked once per cell of an export: each step changes what a kept
    // answer would have to follow.
    QTest::addColumn<QString>("firstSQL");
    // The change names the step taken between the two questions: none, statement, redefine, rename
    // or other. The second statement matters only to "statement" and "other"; the remaining cases
    // leave it empty.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("secondSQL");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("firstType");
    QTest::addColumn<QString>("secondType");
    QTest::addColumn<bool>("secondSuspicious");
    QTest::newRow("asked again") << "select a, b from t"
                                 << "none" << QString() << "b"
                                 << "INTEGER"
                                 << "INTEGER" << true;
    QTest::newRow("another statement, same field name") << "select a as v from t"
                                                        << "statement"
                                                        << "select b as v from t"
                                                        << "v"
                                                        << "TEXT"
                                                        << "INTEGER" << true;
    // Both field names stay the same while the columns behind them trade places, so an answer kept
    // by name alone would still say TEXT for a.
    QTest::newRow("columns swapped") << "select a, b from t"
                                     << "statement"
                                     << "select b as a, a as b from t"
                                     << "a"
                                     << "TEXT"
                                     << "INTEGER" << true;
    // SQLite reports no declared type for an expression. The answer has to become empty, and
    // without a declared type the value isn't suspicious either.
    QTest::newRow("expression after a column") << "select b from t"
                                               << "statement"
                                               << "select 'x' as b from t"
                                               << "b"
                                               << "INTEGER" << QString() << false;
    QTest::newRow("table redefined between opens") << "select a, b from t"
                                                   << "redefine" << QString() << "b"
                                                   << "INTEGER"
                                                   << "REAL" << true;
    // The field of column b takes the name a, so the lookup finds column a and its type TEXT. The
    // field itself stays numeric and still holds the text 'y', so it remains suspicious.
    QTest::newRow("field renamed while open") << "select a, b from t"
                                              << "rename" << QString() << "b"
                                              << "INTEGER"
                                              << "TEXT" << true;
    QTest::newRow("a field of another dataset") << "select a, b from t"
                                                << "other"
                                                << "select 1 as b"
                                                << "b"
                                                << "INTEGER"
                                                << "INTEGER" << true;
}

void TDLSQLDataSetTest::FollowsTheDeclaredTypeOfEachField()
{
    QFETCH(QString, firstSQL);
    QFETCH(QString, change);
    QFETCH(QString, secondSQL);
    QFETCH(QString, fieldName);
    QFETCH(QString, firstType);
    QFETCH(QString, secondType);
    QFETCH(bool, secondSuspicious);
    // Every value is text: a value is suspicious in a numeric field with a declared type.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a TEXT, b INTEGER); insert into t values('x', 'y');"));
    auto ds = OpenDataSet(*db, firstSQL);
    TField *field = ds->FieldByName(fieldName);
    QCOMPARE(ds->GetDeclaredType(field), firstType);
    // The second question may be answered from what the first one kept, and must not differ from
    // it.
    QCOMPARE(ds->GetDeclaredType(field), firstType);
    std::unique_ptr<TDLSQLDataSet> other;
    if (change == QLatin1String("statement")) {
        ds->SetSQLStr(secondSQL);
        ds->Open();
        // Opening again can make the fields anew, so the pointer from the first open must not be
        // used any longer.
        field = ds->FieldByName(fieldName);
    } else if (change == QLatin1String("redefine")) {
        ds->Close();
        db->Execute(QStringLiteral("drop table t"));
        db->Execute(QStringLiteral("create table t(a TEXT, b REAL)"));
        db->Execute(QStringLiteral("insert into t values('x', 'y')"));
        ds->Open();
        field = ds->FieldByName(fieldName);
    } else if (change == QLatin1String("rename")) {
        // A renamed field is looked up by its new name, which is the other column's.
        ds->FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("c"));
        // The name a has to be free before this field can take it, which is why the other field
        // becomes c first.
        field->SetFieldName(QStringLiteral("a"));
    } else if (change == QLatin1String("other")) {
        other = OpenDataSet(*db, secondSQL);
        // Asked about a foreign field, the dataset goes by the name and finds its own column b.
        // The field's owner says otherwise, since there b is the expression 1 with no declared
        // type. The checks at the end then show that the dataset's answer for its own field wasn't
        // disturbed.
        QCOMPARE(ds->GetDeclaredType(other->FieldByName(fieldName)), secondType);
        QCOMPARE(other->GetDeclaredType(other->FieldByName(fieldName)), QString());
    }
    QVERIFY(field != nullptr);
    QCOMPARE(ds->GetDeclaredType(field), secondType);
    QCOMPARE(ds->IsSuspiciousValue(field), secondSuspicious);
}

namespace {

// Rows 1 .. count of t(a, b, c): a = n, b = "b" n, c = n * 2.5, in the given column order.
QString LayoutTableSQL(int count, const QString &columns)
{
    // The insert names its columns, so each value lands in the right one whatever order the table
    // was created with. Row 3, for example, holds 3, 'b3' and 7.5.
    return QStringLiteral("create table t(%1);"
                          "with recursive r(n) as (select 1 union all select n + 1 from r where n < %2) "
                          "insert into t(a, b, c) select n, 'b' || n, n * 2.5 from r;")
        .arg(columns)
        .arg(count);
}

// Every row of the dataset (ordered by a) holds in each of its fields a, b and c that column's value.
void VerifyRowsByColumn(TDLSQLDataSet &ds, int count, const QStringList &fieldNames)
{
    // The hidden row id fields are left out, because whether one is added depends on the statement
    // and not on the layout under test. The remaining names are compared in order, so a field in
    // the wrong place fails before any row is read.
    QStringList names;
    for (const auto &field : ds.Fields()) {
        if (!field->FieldName().startsWith(QLatin1String("tallowin.")))
            names.push_back(field->FieldName());
    }
    QCOMPARE(names, fieldNames);
    int n = 0;
    // The running number doubles as the expected value of a, which is why the result has to be
    // ordered by a. A column loaded into the wrong field, or a window read twice, shows up at the
    // first row it touches.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++n;
        for (const QString &name : names) {
            TField *field = ds.FieldByName(name);
            if (name == QLatin1String("a"))
                QCOMPARE(field->AsLargeInt(), n);
            else if (name == QLatin1String("b"))
                QCOMPARE(field->AsString(), QStringLiteral("b%1").arg(n));
            else
                QCOMPARE(field->AsFloat(), n * 2.5);
        }
    }
    // The loop would also pass on a result that ends too early, so the number of rows is checked
    // last.
    QCOMPARE(n, count);
}

} // namespace

void TDLSQLDataSetTest::LoadsEachColumnIntoItsFieldAcrossLayouts_data()
{
    // The loader keeps where each column goes for a run of rows; each change must be followed.
    // The results span more than one window.
    QTest::addColumn<bool>("keysetPaging");
    QTest::addColumn<QString>("firstSQL");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("secondSQL");
    QTest::addColumn<QStringList>("firstFields");
    QTest::addColumn<QStringList>("secondFields");
    QTest::addColumn<QStringList>("persistentFields");
    const QStringList abc{"a", "b", "c"};
    const QStringList cab{"c", "a", "b"};
    for (const bool keyset : {false, true}) {
        const char *paging = keyset ? "keyset" : "stepping";
        QTest::addRow("%s: one statement", paging) << keyset << "select a, b, c from t order by a"
                                                   << "none" << QString() << abc << abc << QStringList();
        QTest::addRow("%s: columns reordered", paging)
            << keyset << "select a, b, c from t order by a"
            << "statement"
            << "select c, a, b from t order by a" << abc << QStringList{"c", "a", "b"} << QStringList();
        // Dropping b moves c from the third column to the second. Positions kept from the first
        // statement would look for c one column too far.
        QTest::addRow("%s: a column fewer", paging)
            << keyset << "select a, b, c from t order by a"
            << "statement"
            << "select a, c from t order by a" << abc << QStringList{"a", "c"} << QStringList();
        QTest::addRow("%s: refreshed", paging) << keyset << "select a, b, c from t order by a"
                                               << "refresh" << QString() << abc << abc << QStringList();
        // The redefined table lists its columns as c, b, a, so the same text "select *" yields
        // another layout. Comparing the statements wouldn't reveal the change.
        QTest::addRow("%s: table redefined between opens", paging)
            << keyset << "select * from t order by a"
            << "redefine" << QString() << abc << QStringList{"c", "b", "a"} << QStringList();
        // Fields made before the open keep their order whatever the columns' order is.
        QTest::addRow("%s: persistent fields, columns reordered", paging)
            << keyset << "select a, b, c from t order by a"
            << "statement"
            << "select b, c, a from t order by a" << cab << cab << cab;
        QTest::addRow("%s: persistent fields, table redefined", paging) << keyset << "select * from t order by a"
                                                                        << "redefine" << QString() << cab << cab << cab;
    }
}

void TDLSQLDataSetTest::LoadsEachColumnIntoItsFieldAcrossLayouts()
{
    QFETCH(bool, keysetPaging);
    QFETCH(QString, firstSQL);
    QFETCH(QString, change);
    QFETCH(QString, secondSQL);
    QFETCH(QStringList, firstFields);
    QFETCH(QStringList, secondFields);
    QFETCH(QStringList, persistentFields);
    const int count = 1200;
    auto db = OpenMemoryDatabase(LayoutTableSQL(count, QStringLiteral("a integer, b text, c real")));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetDatabase(db.get());
    ds->SetKeysetPaging(keysetPaging);
    // Fields added before the open fix both the types and the order, so the loader has to match
    // columns to them by name. Only the text field takes a size.
    for (const QString &name : persistentFields) {
        const TFieldType type = name == QLatin1String("a")   ? TFieldType::ftLargeint
                                : name == QLatin1String("b") ? TFieldType::ftWideString
                                                             : TFieldType::ftFloat;
        ds->AddField(name, type, type == TFieldType::ftWideString ? 20 : 0);
    }
    ds->SetSQLStr(firstSQL);
    ds->Open();
    VerifyRowsByColumn(*ds, count, firstFields);
    if (change == QLatin1String("statement")) {
        ds->SetSQLStr(secondSQL);
        ds->Open();
    } else if (change == QLatin1String("refresh")) {
        ds->Refresh();
    } else if (change == QLatin1String("redefine")) {
        // Closing first ends the dataset's use of t before the table is renamed. The copy then
        // names its columns, so the rows stay the same and only the column positions change.
        ds->Close();
        db->Execute(QStringLiteral("alter table t rename to old"));
        db->Execute(QStringLiteral("create table t(c real, b text, a integer)"));
        db->Execute(QStringLiteral("insert into t(a, b, c) select a, b, c from old"));
        ds->Open();
    }
    // The same full walk as before, now against the new layout: a position left over from the
    // first result would put values into the wrong fields.
    VerifyRowsByColumn(*ds, count, secondFields);
}
