// A new row posted with the read back on shows what the engine stored, whether the record takes
// it from the insert's own values or from reading the row back: each case is posted to a table
// and to its twin, whose do-nothing trigger makes it read the row back, and both records are
// compared with each other and with the engine's stored values.
#include "datasets/TInsertedRowImage.h"

#include "EngineValueReads.h"
#include "datasets/TDLRecData.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/TTestDatabase.h"
#include "values/ByteForms.h"

#include <QTest>

#include <cmath>
#include <memory>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// The stored value of column in the row of t with that row id.
TEngineValue StoredValue(TDLSQLiteDatabase &db, const QString &column, qint64 rowID)
{
    // The row is found by rowid, so this also works for a table that declares no key column. The
    // column name goes into the statement unquoted, which suits the plain names these tests
    // create.
    return ReadThroughEngine(db, QStringLiteral("select %1 from t where rowid = %2").arg(column).arg(rowID));
}

// Gives null when the table has no active record or when the record is not a TDLSQLiteRecData, so
// a caller tests the pointer before it reads values through it.
TDLSQLiteRecData *ActiveRecord(TDLTable &table)
{
    TDLRecData *record = nullptr;
    return table.TryGetActiveRecData(record) ? dynamic_cast<TDLSQLiteRecData *>(record) : nullptr;
}

// Recognises a read back by its shape: a select with a where clause that has a space on both
// sides. The select StoredValue builds has the same shape, so the expected counts hold only while
// ReadThroughEngine compiles it without raising BeforePrepare.
bool IsReadBack(const QString &sql)
{
    return sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && sql.contains(QLatin1String(" where "));
}

/// Table t of a connection, posted to with controls disabled and keyset paging (the written row
/// stays in the window as the post left it); counts the read-back statements compiled.
struct TPostedTable
{
    // The counting hook is set after Open, so statements compiled while the table opens are not
    // counted. The hook captures this, which stays valid because the object can be neither copied
    // (it owns a unique_ptr) nor moved (it declares a destructor).
    TPostedTable(std::unique_ptr<TDLSQLiteDatabase> db, bool insertNulls) : Db(std::move(db))
    {
        Table.SetDatabase(Db.get());
        Table.SetTableName(QStringLiteral("t"));
        Table.SetKeysetPaging(true);
        Table.SetInsertNulls(insertNulls);
        Table.Open();
        Db->BeforePrepare = [this](TDLSQLiteDatabase *, const QString &sql) {
            if (IsReadBack(sql))
                ++ReadBacks;
        };
    }
    // The hook increments ReadBacks, and members are destroyed in reverse order: ReadBacks, then
    // Table, then Db. Clearing the hook first keeps a statement compiled while the table shuts
    // down from writing to a counter that is already gone.
    ~TPostedTable() { Db->BeforePrepare = nullptr; }

    // Appends one row, sets just the columns named in the map and posts. A QVariantMap iterates in
    // key order, so columns are set alphabetically and not in the order a test lists them. Columns
    // missing from the map are not touched, and SetInsertNulls decides how they reach the insert.
    void Post(const QVariantMap &values)
    {
        Table.Append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            Table.FieldByName(it.key())->SetAsVariant(it.value());
        Table.Post();
    }

    // Declared before Table so that it is destroyed after it: the table still has its connection
    // while it closes.
    std::unique_ptr<TDLSQLiteDatabase> Db;
    TDLTable Table;
    // Counts compilations, not executions. A read back that runs an already compiled statement
    // again leaves the number as it is, which FollowsTheTableAsItChangesBetweenPosts relies on.
    int ReadBacks = 0;
};

// U+D800 is the first half of a surrogate pair, here followed by an ordinary letter. It has no
// valid UTF-8 form, so the stored text can differ from the string that was set, and the rows using
// it expect a read back.
QString LoneSurrogateText()
{
    return QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once for
// every row it added. The class is declared in a source file, so the moc output is included at the
// end of that file.
class TInsertedRowImageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ShowsTheRowAsReadingItBackDoes_data();
    void ShowsTheRowAsReadingItBackDoes();
    void FollowsTheTableAsItChangesBetweenPosts();
    void WritesOtherColumnsRowAfterRow();
    void TakesOnlyTablesThatKeepTheirRows_data();
    void TakesOnlyTablesThatKeepTheirRows();
};

// Each row streams its values in the order of the addColumn calls: set-up SQL, twin trigger,
// values, insert nulls, without read back. The last two are both bool, so swapping them still
// compiles and changes the meaning of the case.
void TInsertedRowImageTest::ShowsTheRowAsReadingItBackDoes_data()
{
    QTest::addColumn<QString>("setupSQL");
    // Whether the twin can carry the trigger that makes it read back (not on a virtual table,
    // which reads back anyway).
    QTest::addColumn<bool>("twinTrigger");
    QTest::addColumn<QVariantMap>("values");
    // With true, columns that were not set go into the insert as nulls. With false they are left
    // out and the engine fills in their defaults.
    QTest::addColumn<bool>("insertNulls");
    // Whether the table keeps what was bound, so that no read back is compiled.
    QTest::addColumn<bool>("withoutReadBack");

    const QString plain = QStringLiteral("create table t(id integer primary key, a text, r real, i integer, b blob);");
    // The blob starts with a zero byte, so its length of 3 has to be given. Without it QByteArray
    // would stop at that byte and the case would post an empty blob.
    const QVariantMap all{{QStringLiteral("a"), QStringLiteral("name 1")},
                          {QStringLiteral("r"), 0.5},
                          {QStringLiteral("i"), qint64(7)},
                          {QStringLiteral("b"), QByteArray("\x00\xff\x10", 3)}};
    QTest::newRow("values as bound") << plain << true << all << false << true;
    // Only a is set, so r, i and b are written as explicit nulls. The columns have no defaults, so
    // the stored row still equals what was bound.
    QTest::newRow("every column written, nulls too")
        << plain << true << QVariantMap{{QStringLiteral("a"), "x"}} << true << true;
    // The row id is the given 100 here and not one the engine picks, so the record has to show the
    // key that was set.
    QTest::newRow("a key written") << plain << true << QVariantMap{{QStringLiteral("id"), qint64(100)}} << false
                                   << true;
    // This is the upper limit of qint64. A detour through double would round it to
    // 9223372036854775808, so the case also shows that the integer keeps its full precision.
    QTest::newRow("largest integer") << plain << true
                                     << QVariantMap{{QStringLiteral("i"), qint64(9223372036854775807LL)}} << false
                                     << true;
    // Both values are default-constructed and thus null in Qt's sense as well as empty. No storage
    // class is written down as expected: the record has to agree with the twin and with what the
    // engine reports.
    QTest::newRow("empty text and empty blob")
        << plain << true << QVariantMap{{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QByteArray()}} << true
        << true;
    // U+1F600 takes two UTF-16 units but four UTF-8 bytes, so the text is 4 units long in the
    // QString and 6 bytes long in UTF-8. A length taken in the wrong unit would cut it.
    QTest::newRow("text beyond the basic plane")
        << plain << true << QVariantMap{{QStringLiteral("a"), QStringLiteral("a\U0001F600b")}} << false << true;
    // The same column and table as the case above, but the text is not valid Unicode, so the
    // record may not rely on the bound value and one read back is expected.
    QTest::newRow("lone surrogate") << plain << true << QVariantMap{{QStringLiteral("a"), LoneSurrogateText()}} << false
                                    << false;
    QTest::newRow("lone surrogate, UTF-16 file")
        << QStringLiteral("pragma encoding = 'UTF-16le';") + plain << true
        << QVariantMap{{QStringLiteral("a"), LoneSurrogateText()}} << false << false;
    // A complete surrogate pair converts between UTF-8 and UTF-16 without loss, so the file's
    // encoding alone does not call for a read back.
    QTest::newRow("text beyond the basic plane, UTF-16 file")
        << QStringLiteral("pragma encoding = 'UTF-16le';") + plain << true
        << QVariantMap{{QStringLiteral("a"), QStringLiteral("a\U0001F600b")}} << false << true;
    // The string has three characters with a NUL in the middle. Such text is expected to be read
    // back and not taken from the insert's values.
    QTest::newRow("text with a NUL") << plain << true
                                     << QVariantMap{{QStringLiteral("a"), QStringLiteral("a") + QChar(0) + "b"}}
                                     << false << false;
    // SQLite stores a whole number in a real column as an integer, which has no sign for zero, so
    // -0.0 comes back as 0.0. The two compare equal as numbers, and the raw bytes tell them apart.
    QTest::newRow("negative zero in a real column")
        << plain << true << QVariantMap{{QStringLiteral("r"), -0.0}} << false << false;
    // 3.0 comes back from a real column as the real 3.0, so the bound value can stand. In the
    // numeric column further down the same value turns into the integer 3.
    QTest::newRow("whole real in a real column")
        << plain << true << QVariantMap{{QStringLiteral("r"), 3.0}} << false << true;
    // A column without a declared type converts nothing on storing, so the text "12" stays text
    // and no read back is needed.
    QTest::newRow("no declared types") << QStringLiteral("create table t(v, w);") << true
                                       << QVariantMap{{QStringLiteral("v"), QStringLiteral("12")},
                                                      {QStringLiteral("w"), QByteArray("\x01", 1)}}
                                       << false << true;
    // The table has no integer primary key, so its row id is not among the declared columns.
    // StoredValue can still find the row through rowid.
    QTest::newRow("row id without a key column")
        << QStringLiteral("create table t(a text, i integer);") << true
        << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("i"), qint64(3)}} << false << true;

    // Affinity conversions.
    QTest::newRow("whole real into a numeric column")
        << QStringLiteral("create table t(id integer primary key, n numeric);") << true
        << QVariantMap{{QStringLiteral("n"), 3.0}} << false << false;
    // Numeric affinity turns the text "12" into the integer 12, so both the storage class and the
    // bytes differ from the value that was set.
    QTest::newRow("number text into a numeric column")
        << QStringLiteral("create table t(id integer primary key, n numeric);") << true
        << QVariantMap{{QStringLiteral("n"), QStringLiteral("12")}} << false << false;
    // The value is given as the integer 4 but a real column hands back 4.0. The record has to show
    // the real without asking the engine.
    QTest::newRow("integer into a real column")
        << QStringLiteral("create table t(id integer primary key, r real);") << true
        << QVariantMap{{QStringLiteral("r"), qint64(4)}} << false << true;
    // A type name containing CHAR gives the column text affinity, so 12 is stored as the text
    // "12". SQLite does not enforce the declared length of 10.
    QTest::newRow("number into a text column")
        << QStringLiteral("create table t(id integer primary key, s varchar(10));") << true
        << QVariantMap{{QStringLiteral("s"), qint64(12)}} << false << true;
    // SQLite gives boolean numeric affinity, as it does numeric and date, yet this case expects no
    // read back while those two do.
    QTest::newRow("boolean column") << QStringLiteral("create table t(id integer primary key, f boolean);") << true
                                    << QVariantMap{{QStringLiteral("f"), true}} << false << true;
    // Date has numeric affinity too. "2000-01-02" is no number and stays text, but the expected
    // outcome is still one read back.
    QTest::newRow("date column") << QStringLiteral("create table t(id integer primary key, d date);") << true
                                 << QVariantMap{{QStringLiteral("d"), QStringLiteral("2000-01-02")}} << false << false;
    // The value 5 fits the column and would be stored unchanged. The read back follows from the
    // table being strict, as in the "strict" row of TakesOnlyTablesThatKeepTheirRows_data.
    QTest::newRow("strict table") << QStringLiteral("create table t(id integer primary key, i integer) strict;") << true
                                  << QVariantMap{{QStringLiteral("i"), qint64(5)}} << false << false;

    // Defaults.
    QTest::newRow("defaults left out") << QStringLiteral(
                                              "create table t(id integer primary key, a text, n integer default 5, "
                                              "s text default (upper('d')));")
                                       << true << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}} << false
                                       << false;
    // The explicit null for n keeps the default 5 from applying, so the stored row equals the
    // bound one. With n left out, the default would apply and a read back would be needed.
    QTest::newRow("null written over a default")
        << QStringLiteral("create table t(id integer primary key, a text, n integer default 5);") << true
        << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}} << true << true;
    // The column n is left out of the insert, so the engine stores 5, a value that was never
    // bound.
    QTest::newRow("null into not null default, left out")
        << QStringLiteral("create table t(id integer primary key, a text, n integer not null default 5);") << true
        << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}} << false << false;
    // A null is bound for n, but the clause "on conflict replace" on a not null column makes the
    // engine store the default 5 in its place. Writing every column is therefore not enough to
    // skip the read back.
    QTest::newRow("null into not null default, written")
        << QStringLiteral("create table t(id integer primary key, a text, "
                          "n integer not null on conflict replace default 5);")
        << true << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}} << true << false;
    // The engine computes the timestamp during the insert, so the record can learn it just by
    // reading the row.
    QTest::newRow("current time default")
        << QStringLiteral("create table t(id integer primary key, a text, c text default current_timestamp);") << true
        << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}} << false << false;

    // Generated columns.
    QTest::newRow("virtual generated column")
        << QStringLiteral("create table t(id integer primary key, i integer, g as (i * 2));") << true
        << QVariantMap{{QStringLiteral("i"), qint64(21)}} << false << false;
    // A generated column cannot be written by an insert. Here the engine stores g as 1 + 1 = 2,
    // and the virtual column above yields 21 * 2 = 42 when it is read.
    QTest::newRow("stored generated column")
        << QStringLiteral("create table t(id integer primary key, i integer, g integer as (i + 1) stored);") << true
        << QVariantMap{{QStringLiteral("i"), qint64(1)}} << false << false;

    // Triggers of both kinds, of the table's schema and of temp.
    QTest::newRow("trigger after insert")
        << plain + QStringLiteral("create trigger t_upper after insert on t begin "
                                  "update t set a = upper(a), i = 99 where id = new.id; end;")
        << true << all << false << false;
    // This trigger leaves the row of t as it was bound and writes to another table. A read back is
    // expected all the same.
    QTest::newRow("trigger before insert")
        << plain + QStringLiteral("create table log(a); create trigger t_log before insert on t begin "
                                  "insert into log values(new.a); end;")
        << true << all << false << false;
    // The trigger belongs to the temp schema and not to that of main, so looking for triggers in
    // the table's own schema would miss it and the record would show 7 where -1 is stored.
    QTest::newRow("temp trigger") << plain + QStringLiteral("create temp trigger t_temp after insert on main.t begin "
                                                            "update t set i = -1 where id = new.id; end;")
                                  << true << all << false << false;

    // Conflict clauses.
    QTest::newRow("a conflicting row replaced")
        << QStringLiteral("create table t(id integer primary key, a text unique on conflict replace, i integer);"
                          "insert into t(a, i) values('x', 1);")
        << true << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("i"), qint64(2)}} << false
        << true;
    // The engine skips the insert without an error because 'x' is already there, so no new row
    // holds the value 2 for i. The insert's values must not be shown as stored, and the comparison
    // runs against the twin alone.
    QTest::newRow("the row ignored")
        << QStringLiteral("create table t(id integer primary key, a text unique on conflict ignore, i integer);"
                          "insert into t(a, i) values('x', 1);")
        << true << QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("i"), qint64(2)}} << false
        << false;
}

// The record of the table under test is compared with that of its twin on every field, and the
// expected number of compiled read backs proves which way each was filled. Where no read back is
// expected, the data fields are also compared with the engine's own values, so that two equally
// wrong records cannot pass.
void TInsertedRowImageTest::ShowsTheRowAsReadingItBackDoes()
{
    QFETCH(QString, setupSQL);
    QFETCH(bool, twinTrigger);
    QFETCH(QVariantMap, values);
    QFETCH(bool, insertNulls);
    QFETCH(bool, withoutReadBack);
    // Both tables start from the same set-up on connections of their own, so a post to one does
    // not change the other.
    TPostedTable posted(OpenMemoryDatabase(setupSQL), insertNulls);
    const QString twinSQL =
        twinTrigger ? QStringLiteral("create trigger twin after insert on t begin select 1; end;") : QString();
    TPostedTable twin(OpenMemoryDatabase(setupSQL + twinSQL), insertNulls);
    {
        // The guards end with the inner block, so controls are enabled again before the record
        // counts are compared at the end.
        const TControlsDisabled postedDisabled(posted.Table);
        const TControlsDisabled twinDisabled(twin.Table);
        posted.Post(values);
        twin.Post(values);
        // Checked straight after the posts, before the field access below could compile a
        // statement of its own.
        QCOMPARE(posted.ReadBacks, withoutReadBack ? 0 : 1);
        QCOMPARE(twin.ReadBacks, 1);

        TDLSQLiteRecData *shown = ActiveRecord(posted.Table);
        TDLSQLiteRecData *readBack = ActiveRecord(twin.Table);
        QVERIFY(shown != nullptr && readBack != nullptr);
        QCOMPARE(posted.Table.FieldCount(), twin.Table.FieldCount());
        // Nothing below inserts a row, so the id taken here serves for the whole loop.
        const qint64 rowID = posted.Db->GetLastInsertRowID();
        for (int i = 0; i < posted.Table.FieldCount(); ++i) {
            TField *field = posted.Table.Field(i);
            TField *twinField = twin.Table.Field(i);
            // QVERIFY2 takes a plain char pointer for its message, so the bytes are held in a
            // local that outlives the checks. The message names the column that differs.
            const QByteArray name = field->FieldName().toUtf8();
            QCOMPARE(twinField->FieldName(), field->FieldName());
            // The storage class separates values that look alike, such as the integer 3 and the
            // real 3.0. The raw bytes below separate those of equal class, such as 0.0 and -0.0.
            QVERIFY2(shown->GetStorageClass(field) == readBack->GetStorageClass(twinField), name.constData());
            QVERIFY2(shown->GetRawData(field) == readBack->GetRawData(twinField), name.constData());
            QVERIFY2(shown->GetActualValue(field) == readBack->GetActualValue(twinField), name.constData());
            QVERIFY2(shown->GetHasData(field) == readBack->GetHasData(twinField), name.constData());
            // A record filled from the insert's values has to end up with the same modified state
            // as one that was read again, or a posted field would still look edited.
            QVERIFY2(shown->GetModified(field) == readBack->GetModified(twinField), name.constData());
            QVERIFY2(field->IsNull() == twinField->IsNull(), name.constData());
            QVERIFY2(field->AsString() == twinField->AsString(), name.constData());
            // Taken from the insert's values, the row is also what the engine stored.
            if (!withoutReadBack || field->FieldKind() != TFieldKind::fkData ||
                field->FieldName() == RecordNumberFieldName)
                continue;
            // Reached only for fields that are columns of the table. For the integer 4 put into a
            // real column the engine reports a real, and the record has to show that class and the
            // bytes of 4.0.
            const TEngineValue engine = StoredValue(*posted.Db, TDLSQLiteSchemaQueries::GetFieldOrigin(*field), rowID);
            QVERIFY2(shown->GetStorageClass(field) == engine.StorageClass, name.constData());
            QVERIFY2(shown->GetRawData(field) == engine.Bytes, name.constData());
        }
    }
    // Also covers the conflict cases: a row replaced or ignored by the engine has to count the
    // same in both tables.
    QCOMPARE(posted.Table.RecordCount(), twin.Table.RecordCount());
}

// Runs seven posts through one open table. The read-back count is 0 after the first, becomes 1
// with the second, where a trigger exists, and is still 1 at the end although later posts need a
// read back too.
void TInsertedRowImageTest::FollowsTheTableAsItChangesBetweenPosts()
{
    // Posts to one table while its schema changes between them, through this connection and
    // another one on the same file: each post shows what the engine stored.
    TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, a text, i integer);"));
    // The connection moves into the posted table, which leaves file.Database empty. The file
    // object stays in scope, and its name opens the second connection.
    TPostedTable posted(std::move(file.Database), false);
    const auto other = OpenDatabase(file.FileName);
    // Both fields are looked up once and used to the end, even after the table is dropped and
    // created again, since the dataset is not reopened in between.
    TField *a = posted.Table.FieldByName(QStringLiteral("a"));
    TField *i = posted.Table.FieldByName(QStringLiteral("i"));
    // Posts one row and compares the record with the engine for both columns. It returns a bool,
    // so each QVERIFY below fails at the line of its own step. The value of i is set to 1 each
    // time, so a 2 can come from nowhere but the temp trigger.
    const auto showsTheStoredRow = [&](const QString &text) {
        posted.Table.Append();
        a->SetAsString(text);
        i->SetAsLargeInt(1);
        posted.Table.Post();
        const qint64 rowID = posted.Db->GetLastInsertRowID();
        const TEngineValue storedA = StoredValue(*posted.Db, QStringLiteral("a"), rowID);
        const TEngineValue storedI = StoredValue(*posted.Db, QStringLiteral("i"), rowID);
        TDLSQLiteRecData *shown = ActiveRecord(posted.Table);
        return shown != nullptr && shown->GetRawData(a) == storedA.Bytes &&
               shown->GetStorageClass(a) == storedA.StorageClass && shown->GetRawData(i) == storedI.Bytes &&
               shown->GetStorageClass(i) == storedI.StorageClass;
    };
    // Held to the end of the test, so all seven posts run with controls disabled.
    const TControlsDisabled disabled(posted.Table);
    QVERIFY(showsTheStoredRow(QStringLiteral("one")));
    QCOMPARE(posted.ReadBacks, 0);
    // A trigger made by another connection, which this one has not seen yet.
    other->Execute(QStringLiteral("create trigger t_upper after insert on t begin "
                                  "update t set a = upper(a) where id = new.id; end;"));
    QVERIFY(showsTheStoredRow(QStringLiteral("two")));
    // Comparing with the stored row alone would also pass if the trigger had not run. The literal
    // shows that it did and that the record follows it.
    QCOMPARE(a->AsString(), QStringLiteral("TWO"));
    QCOMPARE(posted.ReadBacks, 1);
    other->Execute(QStringLiteral("drop trigger t_upper;"));
    // The first of these posts meets a changed schema and the second an unchanged one, so both the
    // renewed decision and its reuse are covered.
    QVERIFY(showsTheStoredRow(QStringLiteral("three")));
    QVERIFY(showsTheStoredRow(QStringLiteral("four")));
    // A temp trigger of this connection on the table of main.
    posted.Db->Execute(QStringLiteral("create temp trigger t_temp after insert on main.t begin "
                                      "update t set i = 2 where id = new.id; end;"));
    // Creating a temp trigger leaves the schema of main as it was, so a check of main's schema
    // version alone would miss it.
    QVERIFY(showsTheStoredRow(QStringLiteral("five")));
    QCOMPARE(i->AsLargeInt(), qint64(2));
    posted.Db->Execute(QStringLiteral("drop trigger temp.t_temp;"));
    QVERIFY(showsTheStoredRow(QStringLiteral("six")));
    QCOMPARE(i->AsLargeInt(), qint64(1));
    // The table made again by another connection with an integer column: the text "7" goes in
    // as the integer 7.
    other->Execute(QStringLiteral("drop table t; create table t(id integer primary key, a integer, i integer);"));
    QVERIFY(showsTheStoredRow(QStringLiteral("7")));
    // The engine's integer class is what counts here: the value was set as text on a field made
    // when the column was still text. The pointer needs no test, as the helper has just found the
    // record.
    QCOMPARE(ActiveRecord(posted.Table)->GetStorageClass(a), SQLITE_INTEGER);
    // The read back was compiled once, for the first post that needed it.
    QCOMPARE(posted.ReadBacks, 1);
}

void TInsertedRowImageTest::WritesOtherColumnsRowAfterRow()
{
    // Rows that leave out other columns in turn, then every column, then fewer again: each row
    // holds exactly what was set, and the record shows it as stored.
    TPostedTable posted(OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a text, "
                                                          "r real, i integer, b blob);")),
                        false);
    // Each map sets a different group of columns than the one before, so a value left from the
    // previous insert would show. The third row sets just i, for example, and its a has to be null
    // and not "a and i".
    const QList<QVariantMap> rows{
        {{QStringLiteral("a"), QStringLiteral("only a")}},
        {{QStringLiteral("a"), QStringLiteral("a and i")}, {QStringLiteral("i"), qint64(2)}},
        {{QStringLiteral("i"), qint64(3)}},
        {{QStringLiteral("a"), QStringLiteral("all")},
         {QStringLiteral("r"), 4.5},
         {QStringLiteral("i"), qint64(4)},
         {QStringLiteral("b"), QByteArray("\x04", 1)}},
        {{QStringLiteral("b"), QByteArray("\x05\x05", 2)}},
        {{QStringLiteral("a"), QStringLiteral("only a again")}},
        {{QStringLiteral("id"), qint64(100)}, {QStringLiteral("r"), 7.25}},
    };
    const TControlsDisabled disabled(posted.Table);
    for (const QVariantMap &values : rows) {
        posted.Post(values);
        const qint64 rowID = posted.Db->GetLastInsertRowID();
        TDLSQLiteRecData *shown = ActiveRecord(posted.Table);
        QVERIFY(shown != nullptr);
        // All five columns are checked for each row, including those the row did not set.
        for (const char *column : {"id", "a", "r", "i", "b"}) {
            const QString name = QString::fromLatin1(column);
            TField *field = posted.Table.FieldByName(name);
            const TEngineValue engine = StoredValue(*posted.Db, name, rowID);
            const QByteArray where = (name + QLatin1String(" of row ") + QString::number(rowID)).toUtf8();
            QVERIFY2(shown->GetStorageClass(field) == engine.StorageClass, where.constData());
            QVERIFY2(shown->GetRawData(field) == engine.Bytes, where.constData());
            // A column missing from the map yields an invalid QVariant, which the value of an
            // unset field has to equal. The id is left out because the first six rows get theirs
            // from the engine.
            if (name != QLatin1String("id"))
                QVERIFY2(field->AsVariant() == values.value(name), where.constData());
        }
    }
    // None of the seven posts may need a read back, however the set of written columns changes.
    QCOMPARE(posted.ReadBacks, 0);
    // The first six rows get the ids 1 to 6, and the last keeps the 100 that was set. A missing or
    // doubled insert would change this list.
    QCOMPARE(posted.Db->GetStringValue(QStringLiteral("select group_concat(id) from t")),
             QStringLiteral("1,2,3,4,5,6,100"));
}

void TInsertedRowImageTest::TakesOnlyTablesThatKeepTheirRows_data()
{
    // Tables the kit cannot post a new row to by its row id (a virtual table has no key, a
    // WITHOUT ROWID table no row id) and tables where something may change the row.
    QTest::addColumn<QString>("setupSQL");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("qualifies");
    const QString plain = QStringLiteral("create table t(id integer primary key, a text);");
    QTest::newRow("plain") << plain << "t" << true;
    // A name with its schema in front has to lead to the same table as the bare name.
    QTest::newRow("qualified") << plain << "main.t" << true;
    // The attached table has no integer primary key and still qualifies, as its row id is enough.
    // Its triggers and columns belong to the schema aux, not main.
    QTest::newRow("attached") << QStringLiteral("attach ':memory:' as aux; create table aux.t(a text);") << "aux.t"
                              << true;
    QTest::newRow("virtual") << QStringLiteral("create virtual table t using fts5(a);") << "t" << false;
    QTest::newRow("without rowid") << QStringLiteral("create table t(k text primary key, a text) without rowid;") << "t"
                                   << false;
    // A strict table has a key and no trigger and is refused all the same, in line with the
    // "strict table" case above.
    QTest::newRow("strict") << QStringLiteral("create table t(id integer primary key, a text) strict;") << "t" << false;
    QTest::newRow("view") << plain + QStringLiteral("create view v as select * from t;") << "v" << false;
    // The trigger does nothing to the row. Its mere presence is enough to refuse the table, which
    // is also what makes the twin in the first test read back.
    QTest::newRow("trigger") << plain + QStringLiteral("create trigger tr before insert on t begin select 1; end;")
                             << "t" << false;
    // The table is named in main while its trigger lives in temp, so both schemas have to be
    // searched.
    QTest::newRow("temp trigger") << plain + QStringLiteral(
                                                 "create temp trigger tr after insert on main.t begin select 1; end;")
                                  << "main.t" << false;
    // The trigger fires for aux.t, which merely shares its name with main.t. Matching triggers by
    // bare table name would refuse main.t for no reason.
    QTest::newRow("trigger on a namesake")
        << plain + QStringLiteral("attach ':memory:' as aux; create table aux.t(a text);"
                                  "create trigger aux.tr after insert on t begin select 1; end;")
        << "main.t" << false;
}

// Asks TInsertedRowImage directly, without a dataset or a post. A new object for each row starts
// without anything remembered from another table, and it is given the connection's current schema
// version.
void TInsertedRowImageTest::TakesOnlyTablesThatKeepTheirRows()
{
    QFETCH(QString, setupSQL);
    QFETCH(QString, tableName);
    QFETCH(bool, qualifies);
    const auto db = OpenMemoryDatabase(setupSQL);
    TInsertedRowImage image;
    QCOMPARE(image.Qualifies(*db, tableName, db->GetSchemaVersion(), QString()), qualifies);
}

// Runs the test with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TInsertedRowImageTest)
#include "TInsertedRowImageTest.moc"
