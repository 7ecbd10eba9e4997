// Result loading on real in-memory databases: column records and field definitions, windows of
// rows copied into a record store, end and abort marks, large values left out and fetched by key,
// and the analysis that traces result columns back to their tables.
#include "datasets/TSQLiteResultLoader.h"

#include "PagerTestSupport.h"
#include "SQLDataSetTestSupport.h"
#include "datasets/IResultSink.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLSQLiteRecData.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "values/ByteForms.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// SQLiteRecDataClass() decides which record type the store creates. TRecordingSink::Record casts
// records to TDLSQLiteRecData, so with another factory that cast would give null.
class TSQLiteRecordsDataSet : public TDLMemDataSet
{
protected:
    TRecDataFactory GetRecDataClass() const override { return SQLiteRecDataClass(); }
};

/// A dataset over "select id, name, body, data from t" with the sink contract recorded.
class TRecordingSink : public IResultSink
{
public:
    TRecordingSink()
    {
        // Fields are added before Open, in the order of the columns the tests select. The types
        // matter: "name" is a sized wide string, while "body" and "data" are a memo and a blob,
        // the two kinds whose large values may be left out.
        DataSet.AddField(QStringLiteral("id"), TFieldType::ftLargeint);
        DataSet.AddField(QStringLiteral("name"), TFieldType::ftWideString, 20);
        DataSet.AddField(QStringLiteral("body"), TFieldType::ftWideMemo);
        DataSet.AddField(QStringLiteral("data"), TFieldType::ftBlob);
        DataSet.Open();
        // Tests that only call LoadRecords never call InitializeFieldDefs themselves, so the
        // definitions are filled here, one for each field and in the same order.
        for (const char *name : {"id", "name", "body", "data"})
            DataSet.FieldDefs().Add(QString::fromLatin1(name),
                                    DataSet.FieldByName(QString::fromLatin1(name))->DataType());
        // Only "body" gets a traced column. TableIndex 0 points at the single entry of Tables, and
        // together they give LoadField the names for "select [body] from [t]".
        TFieldInfoRec body;
        body.TableIndex = 0;
        body.FieldName = QStringLiteral("body");
        body.FinalName = QStringLiteral("body");
        Infos.append(body);
        TTableInfoRec table;
        table.TableName = QStringLiteral("t");
        Tables.append(table);
    }

    TDLDataSet *ResultDataSet() override { return &DataSet; }
    void SetEofReached() override { EofReached = true; }
    void SetAborted() override { Aborted = true; }
    qint64 LastRecNo() const override { return FLastRecNo; }
    void SetLastRecNo(qint64 value) override { FLastRecNo = value; }
    bool CanDeferLargeValue() const override { return CanDefer; }
    const TFieldInfoRecs &FieldInfoRecs() const override { return Infos; }
    const TTableInfoRecs &TableInfoRecs() const override { return Tables; }
    // The parameter has no name because the clause uses a positional "?". Its value comes from the
    // current row of DataSet, so the cursor must stand on the wanted row before a value is fetched
    // by key.
    QString KeyWhereClause(TParams &params) override
    {
        params.Add(QString(), DataSet.FieldByName(QStringLiteral("id"))->AsLargeInt());
        return QStringLiteral("where id = ?");
    }
    void FieldValueLoaded(TField *field) override { Loaded.append(field->FieldName()); }
    // The columns are handed over even when the result is false. With the default IsTable the sink
    // answers that it does not show a plain table.
    bool TableColumns(TFieldRecordArray &columns) override
    {
        columns = TableColumnRecords;
        return IsTable;
    }

    // The index counts from the start of the loaded window, not from the start of the result:
    // after rows 201 to 300 are loaded, Record(0) is row 201. The store keeps ownership of the
    // record.
    TDLSQLiteRecData *Record(int index)
    {
        return dynamic_cast<TDLSQLiteRecData *>(DataSet.DataSetData()->GetItems(index));
    }
    int Count() { return DataSet.DataSetData()->Count(); }
    TField *Field(const char *name) { return DataSet.FieldByName(QString::fromLatin1(name)); }

    TSQLiteRecordsDataSet DataSet;
    bool EofReached = false;
    bool Aborted = false;
    bool CanDefer = true;
    bool IsTable = false;
    TFieldRecordArray TableColumnRecords;
    TFieldInfoRecs Infos;
    TTableInfoRecs Tables;
    QStringList Loaded;

private:
    qint64 FLastRecNo = 0;
};

// The recursion yields n = 1, 2, ... up to the given count, so TableSQL(3) makes rows (1, 'n1',
// 'b1'), (2, 'n2', 'b2') and (3, 'n3', 'b3'). The first row does not depend on the limit, so even
// 0 gives one row.
QString TableSQL(int rows)
{
    return QStringLiteral("create table t(id integer primary key, name text, body text, data blob);"
                          "with recursive r(n) as (select 1 union all select n + 1 from r where n < %1) "
                          "insert into t(id, name, body, data) select n, 'n' || n, 'b' || n, x'0102' from r;")
        .arg(rows);
}

// Creates and prepares the statement, then moves ownership from the base pointer to the SQLite
// type. The static_cast relies on a SQLite database creating handles of that type. Callers declare
// the result after the database, so it is destroyed first.
std::unique_ptr<TSQLiteSQLHandle> PreparedHandle(TDLSQLiteDatabase &db, const QString &sql)
{
    std::unique_ptr<TSQLHandle> handle = db.CreateSQLHandle(sql);
    db.Prepare(handle.get());
    return std::unique_ptr<TSQLiteSQLHandle>(static_cast<TSQLiteSQLHandle *>(handle.release()));
}

// Error stays empty when the analysis succeeds. Tests check it before they look at Fields or
// Tables, whose front elements exist only after a successful run.
struct TAnalysis
{
    TFieldInfoRecs Fields;
    TTableInfoRecs Tables;
    QString Error;
};

// Runs one analysis on a fresh database and turns an exception into the text in Error. The
// database and the loader are gone when this returns, so the result holds its own lists and
// nothing that needs the connection.
TAnalysis Analyse(const QString &setup, const QString &sql)
{
    auto db = OpenMemoryDatabase(setup);
    TDLSQLiteSchemaQueries &schema = db->SchemaQueries();
    TSQLiteResultLoader loader(db.get());
    TAnalysis analysis;
    analysis.Error =
        RaisedMessage([&] { loader.GetFieldInfoFromSQL(sql, analysis.Fields, analysis.Tables, nullptr, schema); });
    return analysis;
}

QStringList FinalNames(const TFieldInfoRecs &fields)
{
    QStringList names;
    for (const TFieldInfoRec &field : fields)
        names.append(field.FinalName);
    return names;
}

// Gives the analysis one of each case: an integer primary key that stands for the row id, plain
// columns, and a generated column. With a = 'q', g reads 'qx'.
const QString Table = QStringLiteral("create table t(id integer primary key, a text, b real, "
                                     "g text generated always as (a || 'x'));");

// Every row of sql as the engine gives it: qint64, double, QString (its UTF-16), QByteArray, or
// an invalid variant for NULL.
QList<QVariantList> EngineRows(TDLSQLiteDatabase &db, const QString &sql)
{
    TSQLite3Driver &d = *db.SQLite3Driver();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // A statement that cannot be prepared gives an empty list. The caller compares the number of
    // rows first, so this shows up as a failed check and not as an index out of range.
    if (d.sqlite3_prepare_v2(db.Handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    QList<QVariantList> rows;
    // The loop ends at any result other than a row, so an error half way also leaves a shorter
    // list than expected.
    while (d.sqlite3_step(stmt) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < d.sqlite3_column_count(stmt); ++c) {
            switch (d.sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.append(QVariant(qint64(d.sqlite3_column_int64(stmt, c))));
                break;
            case SQLITE_FLOAT:
                row.append(QVariant(d.sqlite3_column_double(stmt, c)));
                break;
            case SQLITE_TEXT: {
                // The text is asked for before its size: sqlite3_column_text16 may convert the
                // value, and sqlite3_column_bytes16 then counts the bytes of the converted form.
                // Halving turns bytes into QChar units, and the length is passed so that the text
                // need not end at its first zero.
                const void *text16 = d.sqlite3_column_text16(stmt, c);
                row.append(QString(static_cast<const QChar *>(text16), d.sqlite3_column_bytes16(stmt, c) / 2));
                break;
            }
            case SQLITE_BLOB: {
                const int size = d.sqlite3_column_bytes(stmt, c);
                // QByteArray copies the bytes, because the pointer from SQLite holds only until
                // the next step or the finalize.
                row.append(QByteArray(static_cast<const char *>(d.sqlite3_column_blob(stmt, c)), size));
                break;
            }
            default:
                row.append(QVariant());
            }
        }
        rows.append(row);
    }
    d.sqlite3_finalize(stmt);
    return rows;
}

// The driver's sqlite3_value_type that a test replaces, so that the loader cannot read through
// the library's own value functions and takes the column functions.
int (*GLibraryValueType)(sqlite3_value *) = nullptr;

// A plain function, because the driver member is a C function pointer that can carry no state.
// GLibraryValueType must hold the library's function before this one is installed, or the call
// goes through null.
int ForwardedValueType(sqlite3_value *value)
{
    return GLibraryValueType(value);
}

// Decodes the raw bytes of the "id" field as a 64-bit integer, without going through the field's
// own conversion. The index is relative to the window, as in Record.
QString IdOf(TRecordingSink &sink, int index)
{
    return QString::number(BytesToInt64(sink.Record(index)->GetRawData(sink.Field("id"))));
}

} // namespace

// Qt Test runs the slots on one object, and a slot ending in _data supplies the rows for the test
// of the same name. Each test builds its own database and sink, but the large-value limit behind
// SetMaxBlobSize is shared by them all, so a test that changes it must put it back.
class TSQLiteResultLoaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ColumnRecordsGetUniqueNamesAndMappedTypes();
    void TableDatasetMarksRequiredAndGeneratedColumns();
    void PersistentFieldsGiveTypeSizePrecisionAndScale();
    void FieldDefinitionsTurnSizelessTextIntoMemo();
    void WindowSkipsEarlierRowsAndContinuesWithoutRestepping();
    void EndOfResultIsMarked();
    void ClearedContinueAbortsQuietly();
    void InterruptAbortsQuietly();
    void EngineErrorRaisesAndFinalizes();
    void LockedDatabaseRaisesBusyAfterTimeout();
    void ValuesKeepTheirStorageClass();
    void LargeValuesWaitWhenTheyCanBeFetchedByKey_data();
    void LargeValuesWaitWhenTheyCanBeFetchedByKey();
    void PreviewNeverSplitsACharacter();
    void DeferredTextIsFetchedWithOneKeyedSelect();
    void TracesColumnsAndNamesThemUniquely_data();
    void TracesColumnsAndNamesThemUniquely();
    void AllColumnsOfRowidTableGiveRowIdAndKey();
    void KeyDetectionIsSkipped_data();
    void KeyDetectionIsSkipped();
    void GeneratedColumnIsMarked();
    void ExpressionColumnFailsTheAnalysis();
    void WindowsReadEveryRowAsTheEngineHasIt_data();
    void WindowsReadEveryRowAsTheEngineHasIt();
};

void TSQLiteResultLoaderTest::ColumnRecordsGetUniqueNamesAndMappedTypes()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table u(a integer, b varchar(20), c real, Id text);"));
    TSQLiteResultLoader loader(db.get());
    TFieldRecordArray fields;
    // The list repeats "a" exactly and "id" in another case, to show that names are compared
    // without regard to case. The later one gets the suffix: "a" becomes "a_1".
    loader.GetFieldsFromSQL(QStringLiteral("select a, a, b, c, a + 1, Id, id from u"), fields);
    QCOMPARE(int(fields.size()), 7);
    QStringList names;
    for (const TFieldRecord &field : fields)
        names.append(field.FieldName);
    QCOMPARE(names, (QStringList{"a", "a_1", "b", "c", "a + 1", "Id", "Id_1"})); // the engine names both Id
    QCOMPARE(fields[0].DataType, TFieldType::ftLargeint);
    // The suffix changes only FieldName. The name the engine gave stays in OriginalFieldName.
    QCOMPARE(fields[1].OriginalFieldName, QStringLiteral("a"));
    // The declared type is kept whole and also taken apart: "varchar(20)" gives the type "varchar"
    // and the size 20.
    QCOMPARE(fields[2].FullSQLType, QStringLiteral("varchar(20)"));
    QCOMPARE(fields[2].SQLType, QStringLiteral("varchar"));
    QCOMPARE(fields[2].Size, 20);
    QCOMPARE(fields[3].DataType, TFieldType::ftFloat);
    QCOMPARE(fields[4].FullSQLType, QString()); // an expression has no declared type
    QCOMPARE(fields[4].DataType, TFieldType::ftWideString);
    QCOMPARE(fields[4].Scale, -1);
}

void TSQLiteResultLoaderTest::TableDatasetMarksRequiredAndGeneratedColumns()
{
    auto db = OpenMemoryDatabase(TableSQL(1));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    // Makes the sink answer as a plain table, so that result columns are matched against
    // TableColumnRecords by name.
    sink.IsTable = true;
    TFieldRecord id;
    id.FieldName = QStringLiteral("id");
    id.Required = true;
    TFieldRecord name;
    name.FieldName = QStringLiteral("name");
    // "body" and "data" are not listed, but the select does not use them either. The only names
    // that can match are "id" and "name".
    sink.TableColumnRecords = {id, name};
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, name || 'x' as extra, ID from t"));
    TFieldRecordArray fields;
    loader.GetFieldRecs(&sink, handle->Handle(), fields);
    // Required is carried over from the matching table column, so "id" has it and "name" does not.
    QVERIFY(fields[0].Required);
    QVERIFY(!fields[0].Generated);
    QVERIFY(!fields[1].Required);
    // "extra" is the name of an expression and matches no table column, which is what marks it as
    // generated here.
    QVERIFY(fields[2].Generated);
    QVERIFY(fields[3].Generated); // "ID_1" matches no column exactly
}

void TSQLiteResultLoaderTest::PersistentFieldsGiveTypeSizePrecisionAndScale()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table u(amount numeric(12,4), label varchar(20), n int);"));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    // The sink's constructor has opened the dataset, so it is closed before more persistent fields
    // are added.
    sink.DataSet.Close();
    auto *amount = dynamic_cast<TDLFloatField *>(sink.DataSet.AddField(QStringLiteral("amount"), TFieldType::ftFloat));
    QVERIFY(amount != nullptr);
    // The digits differ on purpose from the declared numeric(12,4). Reading 10 and 2 back proves
    // that the persistent field was used and not the declaration.
    amount->SetPrecision(10);
    amount->SetScale(2);
    sink.DataSet.AddField(QStringLiteral("label"), TFieldType::ftWideString, 30);
    auto handle = PreparedHandle(*db, QStringLiteral("select amount, label, n from u"));
    TFieldRecordArray fields;
    loader.GetFieldRecs(&sink, handle->Handle(), fields);
    QCOMPARE(fields[0].DataType, TFieldType::ftFloat);
    QCOMPARE(fields[0].Precision, 10);
    QCOMPARE(fields[0].Scale, 2);
    // The field's size wins over the declared one; a field without digits has no scale.
    QCOMPARE(fields[1].DataType, TFieldType::ftWideString);
    QCOMPARE(fields[1].Size, 30);
    QCOMPARE(fields[1].Scale, -1);
    // A column without a persistent field is read from its declared type.
    QCOMPARE(fields[2].DataType, TFieldType::ftLargeint);
}

void TSQLiteResultLoaderTest::FieldDefinitionsTurnSizelessTextIntoMemo()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table u(a text, b varchar(20), c blob, d guid);"));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select a, b, c, d, 1 + 1 from u"));
    // The definitions go to the sink's dataset, while the returned list keeps the column records
    // behind them, such as the full declared type. Both use the same column index.
    const TSQLiteFieldDefs defs = loader.InitializeFieldDefs(handle.get(), &sink);
    const TFieldDefs &fieldDefs = sink.DataSet.FieldDefs();
    // Five and not nine: the four definitions added by the sink's constructor are replaced, not
    // extended.
    QCOMPARE(fieldDefs.Count(), 5);
    // Text without a declared length could not be given a field size, so it becomes a memo. The
    // column with varchar(20) keeps its size and stays a wide string.
    QCOMPARE(fieldDefs[0].DataType, TFieldType::ftWideMemo);
    QCOMPARE(fieldDefs[1].DataType, TFieldType::ftWideString);
    QCOMPARE(fieldDefs[1].Size, 20);
    QCOMPARE(fieldDefs[2].DataType, TFieldType::ftBlob);
    QCOMPARE(fieldDefs[3].DataType, TFieldType::ftGuid);
    QCOMPARE(fieldDefs[3].Size, 38);
    // An expression has no declared type and so no size. Its column record is a wide string, as
    // the first test shows for "a + 1", and the definition turns that into a memo.
    QCOMPARE(fieldDefs[4].DataType, TFieldType::ftWideMemo);
    QCOMPARE(defs[1].FullSQLType, QStringLiteral("varchar(20)"));
    QCOMPARE(defs[1].OriginalFieldName, QStringLiteral("b"));
}

void TSQLiteResultLoaderTest::WindowSkipsEarlierRowsAndContinuesWithoutRestepping()
{
    auto db = OpenMemoryDatabase(TableSQL(500));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    // Skips 200 rows and copies the next 100, so the window holds ids 201 to 300. The statement is
    // left standing on row 300.
    loader.LoadRecords(&sink, handle.get(), 200, 100);
    QCOMPARE(sink.Count(), 100);
    QCOMPARE(IdOf(sink, 0), QStringLiteral("201"));
    QCOMPARE(IdOf(sink, 99), QStringLiteral("300"));
    QCOMPARE(sink.LastRecNo(), qint64(300));
    QCOMPARE(handle->LastSteppedRecNo(), qint64(300));
    QVERIFY(!sink.EofReached);

    // Starts exactly where the statement stands, so the loader can step on to row 400 without a
    // reset. The count stays at 100 because the new window takes the place of the old one.
    loader.LoadRecords(&sink, handle.get(), 300, 100);
    QCOMPARE(sink.Count(), 100);
    QCOMPARE(IdOf(sink, 0), QStringLiteral("301"));
    QCOMPARE(handle->LastSteppedRecNo(), qint64(400));
}

void TSQLiteResultLoaderTest::EndOfResultIsMarked()
{
    auto db = OpenMemoryDatabase(TableSQL(50));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    // The window asks for more rows than exist, so the engine reports the end after row 50.
    // LastRecNo then gives the last real row and not the size of the window.
    loader.LoadRecords(&sink, handle.get(), 0, 512);
    QCOMPARE(sink.Count(), 50);
    QVERIFY(sink.EofReached);
    QCOMPARE(sink.LastRecNo(), qint64(50));
}

void TSQLiteResultLoaderTest::ClearedContinueAbortsQuietly()
{
    auto db = OpenMemoryDatabase(TableSQL(1000));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    int calls = 0;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    // The loader's own report every 100 rows is the one that stops here (the engine's handler
    // runs every 100 virtual-machine steps as well, so count only the loader's calls by rows).
    db->OnProgress = [&](TDLSQLiteDatabase *, bool &continueRunning) {
        // The && keeps calls at 0 until 250 rows are in the store, and the flag is then cleared
        // exactly once. One cleared report must be enough to stop the load; later reports leave
        // the flag as it is.
        if (sink.Count() >= 250 && ++calls == 1)
            continueRunning = false;
    };
    loader.LoadRecords(&sink, handle.get(), 0, 1000);
    QVERIFY(sink.Aborted);
    QVERIFY(!sink.EofReached);
    // Which report notices the count is not fixed, so the test gives bounds instead of an exact
    // number. The rows loaded before the stop stay in the store.
    QVERIFY(sink.Count() >= 250);
    QVERIFY(sink.Count() < 1000);
}

void TSQLiteResultLoaderTest::InterruptAbortsQuietly()
{
    auto db = OpenMemoryDatabase(TableSQL(10));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    // The recursion has no limit, so this statement never ends by itself. It selects four columns
    // to match the four fields of the sink.
    auto handle = PreparedHandle(*db, QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) "
                                                     "select n, n, n, n from r"));
    int calls = 0;
    db->OnProgress = [&](TDLSQLiteDatabase *sender, bool &) {
        // Interrupts through the engine and leaves the continue flag alone, so this takes another
        // path than a cleared flag. Waiting for the 50th call makes sure that the statement is
        // already running.
        if (++calls == 50)
            sender->Interrupt();
    };
    // The huge offset keeps the loader skipping rows when the interrupt comes. No record has been
    // copied by then, which is why the count must be 0.
    loader.LoadRecords(&sink, handle.get(), 1000000000, 1);
    QVERIFY(sink.Aborted);
    QCOMPARE(sink.Count(), 0);
}

void TSQLiteResultLoaderTest::EngineErrorRaisesAndFinalizes()
{
    auto db = OpenMemoryDatabase(TableSQL(5));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    // For id 1 the subtraction gives -9223372036854775808, the lowest 64-bit integer. It has no
    // positive counterpart, so abs() fails while the first row is stepped, after the statement was
    // prepared without error.
    auto handle = PreparedHandle(*db, QStringLiteral("select abs(-9223372036854775807 - id), name, body, data from t"));
    QString message;
    try {
        loader.LoadRecords(&sink, handle.get(), 0, 100);
    } catch (const ESQLiteException &error) {
        message = error.Message();
    }
    QVERIFY2(message.contains(QStringLiteral("integer overflow")), qPrintable(message));
    // A failed load must also finalize the statement, so the handle cannot be stepped again before
    // it is prepared anew.
    QVERIFY(!handle->Prepared());
}

void TSQLiteResultLoaderTest::LockedDatabaseRaisesBusyAfterTimeout()
{
    // Two connections need a database file, since a plain in-memory database belongs to one
    // connection. The folder is declared first and so is removed last, after both connections are
    // destroyed.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("locked.db"));
    auto reader = std::make_unique<TDLSQLiteDatabase>(nullptr, &Driver());
    reader->SetFileName(fileName);
    reader->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    reader->Execute(TableSQL(10));
    // Prepared before the writer takes its lock, so that the load is the part that meets the
    // locked database.
    auto handle = PreparedHandle(*reader, QStringLiteral("select id, name, body, data from t"));

    auto writer = std::make_unique<TDLSQLiteDatabase>(nullptr, &Driver());
    writer->SetFileName(fileName);
    writer->SetConnected(true);
    // An exclusive transaction keeps the other connection from reading as long as it is open. It
    // ends with the rollback at the end of the test.
    writer->Execute(QStringLiteral("begin exclusive"));

    TSQLiteResultLoader loader(reader.get());
    TRecordingSink sink;
    QElapsedTimer timer;
    timer.start();
    int errorCode = 0;
    try {
        loader.LoadRecords(&sink, handle.get(), 0, 10);
    } catch (const ESQLiteException &error) {
        errorCode = error.GetParam(QStringLiteral("ErrorCode")).toInt();
    }
    QCOMPARE(errorCode, 5); // SQLITE_BUSY
    // The load must have kept trying for about three seconds. A loader that gave up at the first
    // busy answer would return almost at once.
    QVERIFY(timer.elapsed() >= 2900);
    QVERIFY(!handle->Prepared());
    writer->Execute(QStringLiteral("rollback"));
}

void TSQLiteResultLoaderTest::ValuesKeepTheirStorageClass()
{
    // Columns without a declared type have no affinity, so SQLite stores each value as it is
    // written: '7' stays text and 3 stays an integer, even in the column behind the blob field.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id, name, body, data);"
                                                "insert into t values (1, 2.5, null, x'00ff');"
                                                "insert into t values ('7', 'x', 'text', 3);"));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    loader.LoadRecords(&sink, handle.get(), 0, 10);
    QCOMPARE(sink.Count(), 2);
    TDLSQLiteRecData *first = sink.Record(0);
    QCOMPARE(first->GetStorageClass(sink.Field("id")), TDLSQLiteRecData::ClassInteger);
    QCOMPARE(first->GetStorageClass(sink.Field("name")), TDLSQLiteRecData::ClassFloat);
    QCOMPARE(first->GetStorageClass(sink.Field("body")), TDLSQLiteRecData::ClassNull);
    // NULL is told apart from an empty value by HasData. The blob x'00ff' below starts with a zero
    // byte, so it also shows that the length does not depend on a terminator.
    QVERIFY(!first->GetHasData(sink.Field("body")));
    QCOMPARE(first->GetActualValue(sink.Field("data")), QVariant(QByteArray::fromHex("00ff")));
    QVERIFY(first->GetFullData(sink.Field("data")));
    TDLSQLiteRecData *second = sink.Record(1);
    QCOMPARE(second->GetStorageClass(sink.Field("id")), TDLSQLiteRecData::ClassText);
    // The "id" field is a large integer, but this row holds the text '7'. The storage class stays
    // text, and the mismatch with the field type is what makes the value suspicious.
    QVERIFY(second->IsSuspicious(sink.Field("id")));
    QCOMPARE(second->GetActualValue(sink.Field("body")), QVariant(QStringLiteral("text")));
    QCOMPARE(second->Encoding(), std::optional<QStringConverter::Encoding>(QStringConverter::Utf8));
}

void TSQLiteResultLoaderTest::LargeValuesWaitWhenTheyCanBeFetchedByKey_data()
{
    QTest::addColumn<int>("maxBlobSize");
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<bool>("canDefer");
    QTest::addColumn<bool>("deferred");
    // A value waits only when three things hold: it can be fetched by key, it is larger than the
    // limit, and it has at least 256 bytes. Each of the next rows breaks one of them, and the last
    // one meets them at the smallest size.
    QTest::newRow("200000 bytes over 100000") << 100000 << 200000 << true << true;
    QTest::newRow("not fetchable by key") << 100000 << 200000 << false << false;
    QTest::newRow("at the limit") << 100000 << 100000 << true << false;
    // 255 bytes are far over the limit of 10 but are still loaded at once. One byte more, in the
    // next row, is enough to defer.
    QTest::newRow("small limit, small value") << 10 << 255 << true << false;
    QTest::newRow("small limit, 256 bytes") << 10 << 256 << true << true;
}

void TSQLiteResultLoaderTest::LargeValuesWaitWhenTheyCanBeFetchedByKey()
{
    QFETCH(int, maxBlobSize);
    QFETCH(int, textBytes);
    QFETCH(bool, canDefer);
    QFETCH(bool, deferred);
    const int previous = MaxBlobSize();
    SetMaxBlobSize(maxBlobSize);
    // hex() writes two characters for each byte, so "name" uses half of textBytes, and 255 gives
    // 254 characters. "body" is cut with substr to reach odd lengths exactly, and it is all ASCII,
    // so its characters and its UTF-8 bytes are equal in number.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, name text, body text, data "
                                                "blob); insert into t values (1, hex(randomblob(%1)), "
                                                "substr(hex(zeroblob(%2)), 1, %2), randomblob(%2));")
                                     .arg(textBytes / 2)
                                     .arg(textBytes));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    sink.CanDefer = canDefer;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    loader.LoadRecords(&sink, handle.get(), 0, 10);
    // Restored before the first check, because a failing QCOMPARE returns from the function and
    // would leave the limit changed for later tests.
    SetMaxBlobSize(previous);
    TDLSQLiteRecData *record = sink.Record(0);
    QCOMPARE(record->GetFullData(sink.Field("body")), !deferred);
    QCOMPARE(record->GetFullData(sink.Field("data")), !deferred);
    // A deferred value still counts as present. Without this it would look like NULL until it is
    // fetched.
    QVERIFY(record->GetHasData(sink.Field("body")));
    QVERIFY(record->GetHasData(sink.Field("data")));
    // Text is held as UTF-16, two bytes for each character. A deferred text keeps a preview of at
    // most 512 characters here: 200000 gives 1024 raw bytes and 256 gives 512. A full text of
    // 100000 gives 200000.
    QCOMPARE(record->GetRawData(sink.Field("body")).size(), deferred ? qMin(textBytes, 512) * 2 : textBytes * 2);
    // A deferred blob has no preview, so its raw data is empty until it is fetched.
    QCOMPARE(record->GetRawData(sink.Field("data")).size(), deferred ? 0 : textBytes);
    // A wide-string field is never deferred, whatever its size.
    QVERIFY(record->GetFullData(sink.Field("name")));
}

void TSQLiteResultLoaderTest::PreviewNeverSplitsACharacter()
{
    const int previous = MaxBlobSize();
    // The value has 1 + 400 * 2 = 801 bytes in UTF-8, which is over this limit, so only the
    // preview is loaded.
    SetMaxBlobSize(300);
    // "a" then two-byte characters: byte 512 is the second byte of one of them.
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, name, body, data);"
                                                "insert into t values (1, '', 'a' || replace(hex(zeroblob(400)), "
                                                "'00', 'é'), null);"));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    loader.LoadRecords(&sink, handle.get(), 0, 10);
    SetMaxBlobSize(previous);
    const QString preview = BytesToString(sink.Record(0)->GetRawData(sink.Field("body")));
    // "a" and 255 two-byte characters take 511 bytes. The next character would need bytes on both
    // sides of the 512-byte cut, so it is dropped whole and 256 characters remain.
    QCOMPARE(preview.size(), 256);
    QCOMPARE(preview, QLatin1Char('a') + QString(255, QChar(0xE9)));
}

void TSQLiteResultLoaderTest::DeferredTextIsFetchedWithOneKeyedSelect()
{
    const int previous = MaxBlobSize();
    SetMaxBlobSize(100000);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, name, body, data);"
                                                "insert into t values (1, 'one', 'short', null);"
                                                "insert into t values (2, 'two', substr(hex(zeroblob(100000)) || "
                                                "hex(zeroblob(100000)), 1, 200000), null);"));
    TSQLiteResultLoader loader(db.get());
    TRecordingSink sink;
    auto handle = PreparedHandle(*db, QStringLiteral("select id, name, body, data from t"));
    loader.LoadRecords(&sink, handle.get(), 0, 10);
    SetMaxBlobSize(previous);
    // Moves to the second row, the one with the long text. KeyWhereClause reads the id from the
    // current row, so the position decides which value is fetched.
    sink.DataSet.First();
    sink.DataSet.Next();
    TField *body = sink.Field("body");
    TDLRecData *active = sink.DataSet.GetActiveRecData();
    QVERIFY(!active->GetFullData(body));
    QCOMPARE(active->GetRawData(body).size(), 1024);
    QStringList statements;
    // Set only now, so the list holds the statements of LoadField alone and not the earlier
    // select.
    db->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) { statements.append(sql); };
    loader.LoadField(&sink, body);
    // Comparing the whole list proves that exactly one statement was prepared. The key is a
    // parameter, not part of the text.
    QCOMPARE(statements, QStringList{QStringLiteral("select [body] from [t] where id = ?")});
    // The record pointer was taken before the fetch, so this also shows that the value is
    // completed in place. 200000 characters make 400000 raw bytes.
    QVERIFY(active->GetFullData(body));
    QCOMPARE(active->GetRawData(body).size(), 400000);
    QCOMPARE(sink.Loaded, QStringList{QStringLiteral("body")});
}

void TSQLiteResultLoaderTest::TracesColumnsAndNamesThemUniquely_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("star") << "select * from t" << QStringList{"id", "a", "b", "g"};
    QTest::newRow("a twice") << "select a, a from t" << QStringList{"a", "a_1"};
    // The star is expanded first, so its "a" keeps the plain name and the column written after it
    // becomes "a_1". The generated column "g" is part of the star as well.
    QTest::newRow("qualified star") << "select t.*, a from t" << QStringList{"id", "a", "b", "g", "a_1"};
}

void TSQLiteResultLoaderTest::TracesColumnsAndNamesThemUniquely()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    const TAnalysis analysis = Analyse(Table, sql);
    QVERIFY2(analysis.Error.isEmpty(), qPrintable(analysis.Error));
    QCOMPARE(FinalNames(analysis.Fields), names);
    for (const TFieldInfoRec &field : analysis.Fields)
        QCOMPARE(field.TableIndex, 0);
    // A column selected twice does not add its table twice. One entry serves all fields, which is
    // why each TableIndex is 0.
    QCOMPARE(analysis.Tables.size(), 1);
}

void TSQLiteResultLoaderTest::AllColumnsOfRowidTableGiveRowIdAndKey()
{
    const TAnalysis analysis = Analyse(Table, QStringLiteral("select * from t"));
    QVERIFY2(analysis.Error.isEmpty(), qPrintable(analysis.Error));
    const TTableInfoRec &table = analysis.Tables.front();
    // The type comes back in capitals although the table declares it in small letters, so code
    // that compares it must not rely on the spelling in the SQL.
    QCOMPARE(analysis.Fields[0].DeclaredType, QStringLiteral("INTEGER"));
    QCOMPARE(analysis.Fields[0].DataType, TFieldType::ftLargeint);
    QCOMPARE(table.OriginKeyFieldNames, QStringLiteral("[id]"));
    QCOMPARE(table.KeyFieldNames, QStringLiteral("[id]"));
    // None of the names "rowid", "_rowid_" and "oid" is selected, but the INTEGER PRIMARY KEY
    // column holds the row id itself.
    QCOMPARE(table.RowIDField, QStringLiteral("id"));
    QCOMPARE(table.RowIDIndex, 0);

    // Without the key column the row id can still be named, but no result column carries it. An
    // index of -1 says so, and RowIDField alone does not mean that the value was selected.
    const TAnalysis withoutKey = Analyse(Table, QStringLiteral("select a, b from t"));
    QVERIFY2(withoutKey.Error.isEmpty(), qPrintable(withoutKey.Error));
    QCOMPARE(withoutKey.Tables.front().RowIDField, QStringLiteral("rowid"));
    QCOMPARE(withoutKey.Tables.front().RowIDIndex, -1);

    // Both candidates are present here: "rowid" at position 0 and "id" at position 1. The explicit
    // row id is the one chosen.
    const TAnalysis withRowId = Analyse(Table, QStringLiteral("select rowid, * from t"));
    QVERIFY2(withRowId.Error.isEmpty(), qPrintable(withRowId.Error));
    QCOMPARE(withRowId.Tables.front().RowIDIndex, 0);
    QCOMPARE(withRowId.Tables.front().RowIDField, QStringLiteral("rowid"));
    QVERIFY(!withRowId.Fields[0].Generated); // a row-id name is not a generated column
}

void TSQLiteResultLoaderTest::KeyDetectionIsSkipped_data()
{
    QTest::addColumn<QString>("sql");
    // Both statements select the key column, so it is the repeated or renamed column that stops
    // the detection, not a missing key.
    QTest::newRow("a column twice") << "select id, a, a from t";
    QTest::newRow("aliased column") << "select id as k, a from t";
}

void TSQLiteResultLoaderTest::KeyDetectionIsSkipped()
{
    QFETCH(QString, sql);
    const TAnalysis analysis = Analyse(Table, sql);
    // Skipping is no error: the analysis succeeds and only leaves both key lists empty.
    QVERIFY2(analysis.Error.isEmpty(), qPrintable(analysis.Error));
    QCOMPARE(analysis.Tables.front().OriginKeyFieldNames, QString());
    QCOMPARE(analysis.Tables.front().KeyFieldNames, QString());
}

void TSQLiteResultLoaderTest::GeneratedColumnIsMarked()
{
    const TAnalysis analysis = Analyse(Table, QStringLiteral("select id, a, g from t"));
    QVERIFY2(analysis.Error.isEmpty(), qPrintable(analysis.Error));
    QVERIFY(!analysis.Fields[0].Generated);
    QVERIFY(!analysis.Fields[1].Generated);
    // "g" is a true column of the table, so unlike an expression it can be traced. It is marked
    // because the table computes its value.
    QVERIFY(analysis.Fields[2].Generated);
}

void TSQLiteResultLoaderTest::ExpressionColumnFailsTheAnalysis()
{
    const TAnalysis analysis = Analyse(Table, QStringLiteral("select id, a || 'y' from t"));
    // An expression comes from no table column, so the analysis raises. GetFieldsFromSQL is more
    // lenient and accepts "a + 1" in the first test.
    QVERIFY(!analysis.Error.isEmpty());
}

void TSQLiteResultLoaderTest::WindowsReadEveryRowAsTheEngineHasIt_data()
{
    // 1,300 rows, so that each walk reads windows forwards and backwards into records that held
    // other rows' values before: every value must be the engine's, whatever its record held.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("keysetPaging");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("columnFunctions");
    // The order by id is needed because rows are compared by position: the row at index i must be
    // the one with id i + 1 in every walk.
    const QString table = QStringLiteral("select id, v from t order by id");
    // A join is no simple select: its rows are read-only.
    const QString joined = QStringLiteral("select t.id, t.v from t join (select 1 as one) on one = 1 order by t.id");
    // The lengths run through 0 to 60 in jumps: n = 1 gives 7, n = 8 gives 56, n = 9 gives 2 and n
    // = 61 gives 0. A record that is used again so gets both longer and shorter texts than before.
    const QString lengths =
        QStringLiteral("substr('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789', 1, "
                       "(n * 7) % 61)");
    const QString nulls = QStringLiteral("case when n % 3 = 0 then null else 'x' || n end");
    // Rows cycle through the classes: n = 5 is NULL, 1 is the integer 1, 2 is the real 1.0, 3 is
    // the text 't3' and 4 is the blob with the bytes of '0004'.
    const QString classes = QStringLiteral("case n % 5 when 0 then null when 1 then n when 2 then n * 0.5 "
                                           "when 3 then 't' || n else cast(printf('%04d', n) as blob) end");
    // Mixes a character of two UTF-8 bytes, pure ASCII, and a character beyond U+FFFF that takes
    // four bytes in UTF-8 and a surrogate pair in UTF-16.
    const QString nonAscii =
        QStringLiteral("case n % 3 when 0 then 'gr\u00fcn ' || n when 1 then 'green ' || n else '\U0001D11E' || n end");
    // Every fourth row is long: n = 4 gives 154 zero bytes, each written as '00' and replaced by
    // 'ab', which makes 308 characters. The rows between them have only a few.
    const QString longAndShort =
        QStringLiteral("case when n % 4 = 0 then replace(hex(zeroblob(150 + n % 7)), '00', 'ab') else 's' || n end");
    // The byte ff never occurs in UTF-8, and the cast keeps it as it is. The expected value is
    // SQLite's own conversion to UTF-16, so the loader must replace the bad byte in the same way.
    const QString noUtf8 = QStringLiteral("case when n % 2 = 0 then cast(x'41ff42' as text) else 'a' || n end");
    const QString utf8 = QStringLiteral("UTF-8");
    const QString utf16 = QStringLiteral("UTF-16le");
    QTest::newRow("texts growing and shrinking") << utf8 << "text" << lengths << table << false << true << false;
    QTest::newRow("texts and nulls") << utf8 << "text" << nulls << table << false << true << false;
    QTest::newRow("every storage class in one column") << utf8 << "" << classes << table << false << true << false;
    // The column's affinity changes some values on insert: 2 * 0.5 is stored as the integer 1,
    // while 7 * 0.5 stays the real 3.5. The expected rows are read from the table, so they already
    // include this.
    QTest::newRow("every storage class, integer column")
        << utf8 << "integer" << classes << table << false << true << false;
    QTest::newRow("every storage class, date column") << utf8 << "date" << classes << table << false << true << false;
    QTest::newRow("texts beyond ASCII among ASCII") << utf8 << "text" << nonAscii << table << false << true << false;
    QTest::newRow("long texts among short ones") << utf8 << "text" << longAndShort << table << false << true << false;
    QTest::newRow("bytes that are no UTF-8") << utf8 << "text" << noUtf8 << table << false << true << false;
    // Random values can be compared because they are generated once, on insert. For n % 301 = 0
    // SQLite still returns one byte, so no blob here is empty.
    QTest::newRow("blobs of every size up to 300 bytes")
        << utf8 << "blob" << QStringLiteral("randomblob(n % 301)") << table << false << true << false;
    QTest::newRow("keyset paging") << utf8 << "" << classes << table << true << true << false;
    QTest::newRow("read-only rows") << utf8 << "text" << lengths << joined << false << false << false;
    QTest::newRow("read-only rows, every storage class") << utf8 << "" << classes << joined << false << false << false;
    QTest::newRow("UTF-16 database") << utf16 << "text" << nonAscii << table << false << true << false;
    QTest::newRow("UTF-16 database, every storage class") << utf16 << "" << classes << table << false << true << false;
    QTest::newRow("column functions") << utf8 << "" << classes << table << false << true << true;
    QTest::newRow("column functions, texts") << utf8 << "text" << lengths << table << false << true << true;
    QTest::newRow("column functions, bytes that are no UTF-8")
        << utf8 << "text" << noUtf8 << table << false << true << true;
}

void TSQLiteResultLoaderTest::WindowsReadEveryRowAsTheEngineHasIt()
{
    QFETCH(QString, encoding);
    QFETCH(QString, declaration);
    QFETCH(QString, value);
    QFETCH(QString, select);
    QFETCH(bool, keysetPaging);
    QFETCH(bool, editable);
    QFETCH(bool, columnFunctions);
    constexpr int Rows = 1300;
    // A driver of its own, because one of its functions may be replaced and the other tests must
    // not see that. It is declared before the database and so outlives it.
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0")));
    if (columnFunctions) {
        // The library must be loaded and its function saved before the member is overwritten;
        // otherwise ForwardedValueType would have nothing to forward to.
        GLibraryValueType = driver.sqlite3_value_type;
        driver.sqlite3_value_type = &ForwardedValueType;
    }
    auto db = OpenMemoryDatabase(
        QStringLiteral("pragma encoding = '%1'; create table t(id integer primary key, v %2);"
                       "with recursive r(n) as (select 1 union all select n + 1 from r where n < %3) "
                       "insert into t select n, %4 from r;")
            .arg(encoding, declaration)
            .arg(Rows)
            .arg(value),
        driver);
    // SQLite ignores an encoding it cannot apply without an error, so the setting is read back
    // before the test relies on it.
    QCOMPARE(EngineRows(*db, QStringLiteral("pragma encoding")).value(0).value(0).toString(), encoding);
    const QList<QVariantList> expected = EngineRows(*db, select);
    QCOMPARE(expected.size(), Rows);

    TDLSQLDataSet ds;
    ds.SetDatabase(db.get());
    ds.SetKeysetPaging(keysetPaging);
    ds.SetSQLStr(select);
    ds.Open();
    // Only an editable result uses the editable store. This confirms that the table select and the
    // join really exercise the two kinds of record.
    QCOMPARE(dynamic_cast<TDLBufferedEditableData *>(ds.DataSetData()) != nullptr, editable);
    const QList<TField *> fields{ds.FieldByName(QStringLiteral("id")), ds.FieldByName(QStringLiteral("v"))};
    // Builds a new list from the current row, so the values can be compared after the cursor has
    // moved on.
    const auto values = [&] {
        QVariantList row;
        for (TField *field : fields)
            row.append(ds.GetActualValue(field));
        return row;
    };
    // Returns a bool instead of using QVERIFY, whose return on failure would only leave the
    // lambda. The warning prints index + 1, which equals the row's id.
    const auto check = [&](int index) {
        const QVariantList row = values();
        if (row == expected[index])
            return true;
        qWarning("row %d: %s, the engine has %s", index + 1, qPrintable(QVariant(row).toStringList().join(u'|')),
                 qPrintable(QVariant(expected[index]).toStringList().join(u'|')));
        return false;
    };

    // A bookmark and values taken before any window moved must still hold afterwards.
    ds.MoveBy(6);
    const TBookmark seventh = ds.GetBookmark();
    const QVariantList readEarly = values();
    QVERIFY(check(6));

    ds.First();
    int index = 0;
    // The forward walk ends with index equal to the number of rows, which shows that no row was
    // skipped or read twice.
    for (; !ds.Eof(); ds.Next(), ++index)
        QVERIFY(check(index));
    QCOMPARE(index, Rows);
    ds.Last();
    // Prior on the first row sets Bof and ends the loop after the decrement, so index ends at -1
    // when each row was seen once.
    for (index = Rows - 1; !ds.Bof(); ds.Prior(), --index)
        QVERIFY(check(index));
    QCOMPARE(index, -1);
    // The cursor is back on the first row, so this jumps straight to index 1000 without visiting
    // the rows between.
    ds.MoveBy(1000);
    QVERIFY(check(1000));

    ds.GotoBookmark(seventh);
    QVERIFY(check(6));
    // The list was filled before the windows moved. It must hold values of its own, not views into
    // records that have since been filled with other rows.
    QCOMPARE(readEarly, expected[6]);
    ds.Close();
}

// Starts the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TSQLiteResultLoaderTest)
#include "TSQLiteResultLoaderTest.moc"
