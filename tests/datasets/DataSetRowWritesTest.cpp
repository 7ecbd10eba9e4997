// The single-row writes of a dataset's active record: field values as stored parameters, the
// dataset hook, and inserts, updates and deletes through the connection's row forms.
#include "datasets/DataSetRowWrites.h"

#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "values/DayCount.h"
#include "values/TSQLiteStorageSettings.h"

#include <QUuid>
#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Keeps the process-wide storage settings for one test and restores them afterwards.
class TStorageSettingsScope
{
public:
    // The member initializer copies the settings in force before the body replaces them. The
    // destructor puts that copy back even when a failed QCOMPARE or QVERIFY returns from the test
    // early, so one data row can't leak its settings into the next.
    explicit TStorageSettingsScope(const TSQLiteStorageSettings &settings) : FSaved(StorageSettings())
    {
        SetStorageSettings(settings);
    }
    ~TStorageSettingsScope() { SetStorageSettings(FSaved); }

private:
    TSQLiteStorageSettings FSaved;
};

// A field that holds one value of its own, outside any dataset.
class TValueField : public TField
{
public:
    TValueField(TFieldType dataType, const QVariant &value) : TField(dataType), FValue(value) {}

protected:
    // A default-constructed QVariant counts as null, which is how the "null date stays null" row
    // gets a null field without a dataset.
    bool GetIsNull() const override { return FValue.isNull(); }
    QVariant GetAsVariant() const override { return FValue; }

private:
    QVariant FValue;
};

// typeof and quote() of the single value stored in t.
QString StoredValue(TDLSQLiteDatabase &db)
{
    // typeof tells storage classes apart where the printed value alone might not, and quote()
    // writes text in quotes, a blob as X'..' and null as NULL. An integer 86400 therefore reads
    // "integer:86400".
    return db.GetStringValue(QStringLiteral("select typeof(v) || ':' || quote(v) from t"));
}

/// An open connection over inline SQL, with its schema queries.
struct TSchemaFixture
{
    explicit TSchemaFixture(const QString &setupSQL) : Db(OpenDatabase(QStringLiteral(":memory:"), setupSQL)) {}

    // Db has to stay declared before Queries: members are initialized in declaration order, and
    // Queries is a reference obtained through Db.
    std::unique_ptr<TDLSQLiteDatabase> Db;
    TDLSQLiteSchemaQueries &Queries = Db->SchemaQueries();
};

// Flattens each record into one string with its columns in select order, so a row with ID 1, NAME
// first and AMOUNT 9.5 compares as "1|first|9.5".
QStringList Rows(TDLSQLiteDatabase &db, const QString &sql)
{
    const std::shared_ptr<IRecordSet> rows = db.GetRecordSet(sql);
    QStringList result;
    for (const QStringList &record : rows->GetRecords())
        result.append(record.join(QLatin1Char('|')));
    return result;
}

} // namespace

class DataSetRowWritesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row added here.
    void TurnsFieldValuesIntoStoredParameters_data();
    void TurnsFieldValuesIntoStoredParameters();
    void TakesStoredValuesFromTheDatasetHook();
    void WritesTheActiveRecordOfADataSet();
    void InsertsEveryRecordOfADataSet();
};

void DataSetRowWritesTest::TurnsFieldValuesIntoStoredParameters_data()
{
    // The enums travel as ints and are cast back in the test, so the columns need no metatype for
    // them.
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("timeType");
    QTest::addColumn<int>("numTimeType");
    QTest::addColumn<int>("guidType");
    QTest::addColumn<QString>("stored");
    TDateTime day = 0;
    TryEncodeDate(1970, 1, 2, day);
    const QString guid = QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    const int text = int(TTimeType::ttText);
    const int numeric = int(TTimeType::ttNumeric);
    const int julian = int(TNumTimeType::ntJulianDay);
    const int blob = int(TGuidType::gtBlob);
    // 1970-01-02 lies one day after the Unix epoch, hence 86400 seconds, and the seconds are
    // stored as an integer.
    QTest::newRow("date-time as Unix seconds") << int(TFieldType::ftDateTime) << QVariant(day) << numeric
                                               << int(TNumTimeType::ntUnixTimeSec) << blob << "integer:86400";
    // The Unix epoch is Julian day 2440587.5, because Julian days begin at noon. Midnight one day
    // later is 2440588.5, which needs a real.
    QTest::newRow("date-time as Julian day")
        << int(TFieldType::ftDateTime) << QVariant(day) << numeric << julian << blob << "real:2440588.5";
    QTest::newRow("date as text") << int(TFieldType::ftDate) << QVariant(day) << text << julian << blob
                                  << "text:'1970-01-02'";
    QTest::newRow("guid as text") << int(TFieldType::ftGuid) << QVariant(guid) << text << julian
                                  << int(TGuidType::gtText) << "text:'01234567-89AB-CDEF-0123-456789ABCDEF'";
    QTest::newRow("guid as braced text") << int(TFieldType::ftGuid) << QVariant(guid) << text << julian
                                         << int(TGuidType::gtTextWithBraces) << "text:'" + guid + "'";
    // The first three groups are stored with their bytes reversed: 01234567 becomes 67452301, 89AB
    // becomes AB89 and CDEF becomes EFCD. The last eight bytes keep their written order.
    QTest::newRow("guid as blob") << int(TFieldType::ftGuid) << QVariant(guid) << text << julian << blob
                                  << "blob:X'67452301AB89EFCD0123456789ABCDEF'";
    QTest::newRow("integer stays") << int(TFieldType::ftInteger) << QVariant(5) << text << julian << blob
                                   << "integer:5";
    // Numeric storage is chosen here, so a null that went through the date conversion would show
    // up as a number instead of NULL.
    QTest::newRow("null date stays null")
        << int(TFieldType::ftDateTime) << QVariant() << numeric << julian << blob << "null:NULL";
}

void DataSetRowWritesTest::TurnsFieldValuesIntoStoredParameters()
{
    QFETCH(int, fieldType);
    QFETCH(QVariant, value);
    QFETCH(int, timeType);
    QFETCH(int, numTimeType);
    QFETCH(int, guidType);
    QFETCH(QString, stored);
    TSQLiteStorageSettings settings;
    settings.TimeType = TTimeType(timeType);
    settings.NumTimeType = TNumTimeType(numTimeType);
    settings.GuidType = TGuidType(guidType);
    // Must be in place before FieldToParam runs, since the conversion under test depends on the
    // process-wide settings.
    TStorageSettingsScope scope(settings);

    TValueField field(TFieldType(fieldType), value);
    // Column v has no declared type and so no type affinity: SQLite keeps the storage class that
    // was bound, and typeof reports what FieldToParam produced.
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(v)"));
    TParams params;
    // The parameter starts with no type and no name. FieldToParam supplies type and value, and the
    // single "?" takes it by position.
    FieldToParam(&field, params.CreateParam(TFieldType::ftUnknown, QString()));
    db->Execute(QStringLiteral("insert into t values (?)"), &params);
    QCOMPARE(StoredValue(*db), stored);
}

void DataSetRowWritesTest::TakesStoredValuesFromTheDatasetHook()
{
    TValueField field(TFieldType::ftDateTime, 1.5);
    bool askedForOld = false;
    // The hook answers 77, which no conversion of the field's 1.5 would give, so the checks below
    // can tell whose value was used. Returning true marks the value as supplied.
    SetStoredFieldValueHook([&](const TField *, bool oldValue, QVariant &result) {
        askedForOld = oldValue;
        result = qint64(77);
        return true;
    });
    TParam param;
    FieldToOldValueParam(&field, param);
    // Removed before the first check: a failing QVERIFY returns at once, and a hook left installed
    // would keep a reference to the dead local askedForOld.
    SetStoredFieldValueHook(nullptr);
    QVERIFY(askedForOld);
    // The type follows the qint64 that the hook supplied, not the field's own ftDateTime.
    QCOMPARE(param.DataType(), TFieldType::ftLargeint);
    QCOMPARE(param.Value().toLongLong(), 77);
}

void DataSetRowWritesTest::WritesTheActiveRecordOfADataSet()
{
    TSchemaFixture fixture(QStringLiteral("create table t(ID integer primary key, NAME, AMOUNT default 9.5)"));
    QStringList executed;
    // Each takeFirst below expects the latest write at the front of this list, so the selects made
    // through Rows must not be logged here.
    fixture.Db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &sql) { executed.append(sql); };
    TDLMemDataSet dataSet;
    dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    dataSet.AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 10);
    dataSet.AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    dataSet.SetKeyFieldNames(QStringLiteral("ID"));
    dataSet.SetOriginKeyFieldNames(QStringLiteral("ID"));
    dataSet.Open();
    TField *id = dataSet.FieldByName(QStringLiteral("ID"));
    TField *name = dataSet.FieldByName(QStringLiteral("NAME"));

    // A new record: the column never assigned keeps its default.
    dataSet.Append();
    id->SetAsLargeInt(1);
    name->SetAsString(QStringLiteral("first"));
    // The write comes before Post, while the record is still pending. AMOUNT was never assigned,
    // so it is left out of the column list and SQLite fills in 9.5.
    PerformInsert(fixture.Queries, dataSet, QStringLiteral("t"));
    dataSet.Post();
    QCOMPARE(executed.takeFirst(), QStringLiteral("insert into [t]([ID], [NAME]) values(?, ?)"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t")), QStringList{"1|first|9.5"});

    dataSet.Edit();
    name->SetAsString(QStringLiteral("second"));
    PerformUpdate(fixture.Queries, dataSet, QStringLiteral("t"));
    dataSet.Post();
    // Only the changed NAME is set; ID appears in the where clause alone.
    QCOMPARE(executed.takeFirst(), QStringLiteral("update [t] set [NAME] = ? where [ID] = ?"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t")), QStringList{"1|second|9.5"});

    // A changed key: the row is found by the old one.
    dataSet.Edit();
    id->SetAsLargeInt(7);
    TParams keyParams;
    QCOMPARE(GetKeyWhereClause(fixture.Queries, dataSet, keyParams), QStringLiteral("where [ID] = ?"));
    // The field already reads 7, but the key parameter carries 1, the value the table row still
    // has. Searching for 7 would find nothing.
    QCOMPARE(keyParams[0].AsLargeInt(), qint64(1));
    PerformUpdate(fixture.Queries, dataSet, QStringLiteral("t"));
    dataSet.Post();
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t")), QStringList{"7|second|9.5"});

    // After the last Post the record's key is 7, matching the table. The delete acts on the table
    // while the dataset keeps its record, so the same call can be repeated below.
    PerformDelete(fixture.Queries, dataSet, QStringLiteral("t"));
    QVERIFY(Rows(*fixture.Db, QStringLiteral("select * from t")).isEmpty());
    // The row is gone: deleting it again reports it.
    QCOMPARE(ErrorMessageOf([&] { PerformDelete(fixture.Queries, dataSet, QStringLiteral("t")); }),
             QStringLiteral("The row was not found. It may have been changed or deleted by someone else."));
}

void DataSetRowWritesTest::InsertsEveryRecordOfADataSet()
{
    TSchemaFixture fixture(QStringLiteral("create table t(ID integer primary key, NAME, AMOUNT default 0)"));
    TDLMemDataSet dataSet;
    dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    dataSet.AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 10);
    dataSet.AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    dataSet.Open();
    for (int i = 1; i <= 3; ++i)
        dataSet.AppendRecord({qint64(i), QStringLiteral("n%1").arg(i), i * 1.5});
    // The cursor is on the last record after the appends, yet all three rows are expected, so the
    // insert must cover the dataset from its start. The excluded name "amount" matches AMOUNT
    // regardless of case, and the amounts 1.5, 3 and 4.5 give way to the column default 0.
    InsertDataSet(fixture.Queries, dataSet, QStringLiteral("t"), false, QStringLiteral("amount"));
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select * from t order by ID")),
             (QStringList{"1|n1|0", "2|n2|0", "3|n3|0"}));
    // The engine's own errors come through: the first record is there already.
    dataSet.First();
    CatchSQLiteError([&] {
        InsertCurrentRecord(fixture.Queries, static_cast<TDataSet &>(dataSet), QStringLiteral("main.t"), false);
    });
    // ID 1 repeats a primary key, so the rejected insert leaves the count at 3.
    QCOMPARE(Rows(*fixture.Db, QStringLiteral("select count(*) from t")), QStringList{"3"});
}

QTEST_GUILESS_MAIN(DataSetRowWritesTest)
#include "DataSetRowWritesTest.moc"
