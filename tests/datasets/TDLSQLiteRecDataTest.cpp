// SQLite record data: storage classes beside the stored bytes, reading through each field type,
// writing dates and GUIDs by the storage settings, suspicious values and native text access.
#include "datasets/TDLSQLiteRecData.h"

#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TField.h"
#include "values/ByteForms.h"
#include "values/DayCount.h"
#include "values/TFormatSettings.h"
#include "values/TSQLiteStorageSettings.h"

#include <QTest>
#include <QUuid>

#include <cmath>

using namespace Tallowin;

namespace {

// Drives SQLite record data through a small in-memory dataset and checks three things together:
// the raw bytes, the storage class kept beside them, and what the field type makes of the two.
// Read tests plant bytes and class directly with the fixture's Store and then read through the
// field, while write tests go through SetField or SetNativeData and look at the class and value
// that result. Tests that change the process-wide storage or format settings hold a guard that
// puts them back, since later tests in the same process see the same settings. Most tests are
// table driven, one row for each case.
constexpr int Int = TDLSQLiteRecData::ClassInteger;
constexpr int Flt = TDLSQLiteRecData::ClassFloat;
constexpr int Txt = TDLSQLiteRecData::ClassText;
constexpr int Blb = TDLSQLiteRecData::ClassBlob;
constexpr int Nul = TDLSQLiteRecData::ClassNull;

/// An in-memory dataset whose records are SQLite record data.
class TSQLiteRecordsDataSet : public TDLMemDataSet
{
protected:
    // CreateRecData builds its records through this factory, so the dynamic_cast in NewRecord
    // succeeds because of this override.
    TRecDataFactory GetRecDataClass() const override { return SQLiteRecDataClass(); }
};

// A fresh open dataset with one field for each type under test, plus one initialised record. Tests
// address the fields by their short names, so a renamed field breaks the row tables as well.
struct TFixture
{
    // Declared before Record on purpose of lifetime: members are destroyed in reverse order, so
    // the record goes while the dataset that created it still exists.
    TSQLiteRecordsDataSet DataSet;
    std::unique_ptr<TDLSQLiteRecData> Record;

    TFixture()
    {
        // The declared size is what the cut-off rows rely on: 20 characters of a longer text
        // survive here, and 10 in the wide string field below.
        DataSet.AddField(QStringLiteral("S"), TFieldType::ftString, 20); // data size 42
        DataSet.AddField(QStringLiteral("W"), TFieldType::ftWideString, 10);
        DataSet.AddField(QStringLiteral("B"), TFieldType::ftBoolean);
        DataSet.AddField(QStringLiteral("F"), TFieldType::ftFloat);
        DataSet.AddField(QStringLiteral("C"), TFieldType::ftCurrency);
        DataSet.AddField(QStringLiteral("D"), TFieldType::ftDateTime);
        DataSet.AddField(QStringLiteral("L"), TFieldType::ftLargeint);
        DataSet.AddField(QStringLiteral("G"), TFieldType::ftGuid);
        DataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        DataSet.AddField(QStringLiteral("M"), TFieldType::ftMemo);
        DataSet.AddField(QStringLiteral("WM"), TFieldType::ftWideMemo);
        DataSet.AddField(QStringLiteral("I"), TFieldType::ftInteger);
        // Added like an ordinary field, but its value follows the record's index, so the Init test
        // has to leave it out.
        DataSet.AddField(RecordNumberFieldName, TFieldType::ftLargeint);
        DataSet.Open();
        Record = NewRecord();
    }
    // Gives the caller an owned, initialised record, or null when the dataset made a record of
    // another class. Tests that need a second record to copy into call it again.
    std::unique_ptr<TDLSQLiteRecData> NewRecord()
    {
        std::unique_ptr<TDLRecData> record = DataSet.CreateRecData();
        auto *sqlite = dynamic_cast<TDLSQLiteRecData *>(record.get());
        // On this path the base pointer still owns the record and frees it on return, which is why
        // the release comes after the check.
        if (sqlite == nullptr)
            return nullptr;
        // Ownership moves from the base pointer to the derived one. Without the release both would
        // delete the same record.
        record.release();
        std::unique_ptr<TDLSQLiteRecData> result(sqlite);
        // Init brings every field but the record number to NULL, the state from which the tests
        // start.
        result->Init();
        return result;
    }
    TField *Field(const QString &name) { return DataSet.FieldByName(name); }
    /// Stores value with the storage class as a loaded row would.
    void Store(const QString &name, int storageClass, const QVariant &value)
    {
        TField *field = Field(name);
        QByteArray bytes;
        // The storage class, not the field type, decides how the value is turned into bytes. That
        // lets a test plant combinations such as text in an int64 field.
        switch (storageClass) {
        case Int:
            bytes = Int64ToBytes(value.toLongLong());
            break;
        case Flt:
            bytes = DoubleToBytes(value.toDouble());
            break;
        case Txt:
            bytes = WideStringToBytes(value.toString());
            break;
        case Blb:
            bytes = value.toByteArray();
            break;
        // NULL has no bytes, so the array stays empty.
        default:
            break;
        }
        Record->SetRawData(field, bytes);
        // The flag follows the class and not the length of the bytes: an empty text is still a
        // value, as the row with empty text in the GUID field needs.
        Record->SetHasData(field, storageClass != Nul);
        // Set explicitly because the bytes alone do not tell their class; eight bytes could be an
        // integer, a float or a blob.
        Record->SetStorageClass(field, storageClass);
    }
    // Ignores the has-value result of GetField. A NULL field therefore shows up as an invalid
    // QVariant, which is what the NULL row expects.
    QVariant Read(const QString &name)
    {
        QVariant value;
        Record->GetField(Field(name), &value);
        return value;
    }
};

/// Restores the process-wide settings a test changed.
struct TSettingsGuard
{
    // The snapshot is taken when the guard is constructed, so a test must declare it before it
    // changes a setting.
    TSQLiteStorageSettings Storage = StorageSettings();
    TFormatSettings Format = UserFormatSettings();
    // Runs on early exit too: a failing QCOMPARE or QVERIFY returns from the test function, and
    // the settings are still restored.
    ~TSettingsGuard()
    {
        SetStorageSettings(Storage);
        SetUserFormatSettings(Format);
    }
};

// Day number 45292 for the date plus 0.5 for noon plus 0.75 / 86400 for the 750 ms. The odd
// milliseconds reveal which storage forms keep fractions of a second.
TDateTime NoonOn2024With750Ms()
{
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(2024, 1, 1, date);
    TryEncodeTime(12, 0, 0, 750, time);
    return date + time;
}

// Upper case and without braces. The write test compares the stored text exactly, so the letter
// case matters there, while reading goes through QUuid.
const QString GuidText = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

/// A record class of its own on top of the SQLite records.
class TTaggedSQLiteRecData : public TDLSQLiteRecData
{
public:
    using TDLSQLiteRecData::TDLSQLiteRecData;
};

/// An in-memory dataset whose records are of the class kind names: "plain" (TDLRecData),
/// "sqlite" or "derived" (TTaggedSQLiteRecData).
class TRecordClassDataSet : public TDLMemDataSet
{
public:
    explicit TRecordClassDataSet(QString kind) : FKind(std::move(kind)) {}

protected:
    // The kind is looked at when the dataset asks for its factory, and a name other than the two
    // tested here falls through to the plain record class.
    TRecDataFactory GetRecDataClass() const override
    {
        if (FKind == QLatin1String("sqlite"))
            return SQLiteRecDataClass();
        if (FKind == QLatin1String("derived"))
            return [](TDLDataSetData *store, const TBookmarkDataFactory &bookmarkClass) {
                // The store is passed twice: to the allocation function of the record class
                // through the placement form of new, and to the constructor.
                return std::unique_ptr<TDLRecData>(new (store) TTaggedSQLiteRecData(store, bookmarkClass));
            };
        return DefaultRecDataClass();
    }

private:
    QString FKind;
};

} // namespace

// Lets the setting types travel as QVariant in test data columns. The macro specialises a Qt
// template, so it stands at global scope with qualified names.
Q_DECLARE_METATYPE(Tallowin::TTimeType)
Q_DECLARE_METATYPE(Tallowin::TNumTimeType)
Q_DECLARE_METATYPE(Tallowin::TGuidType)

class TDLSQLiteRecDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the data function by its name: the test's name with _data appended. It runs
    // the test once for each row, so renaming one of a pair means renaming both.
    void TellsSQLiteRecordsOfEveryClass_data();
    void TellsSQLiteRecordsOfEveryClass();
    void ReadsStoredValueThroughFieldType_data();
    void ReadsStoredValueThroughFieldType();
    void FloatTextUsesUserDecimalSeparator_data();
    void FloatTextUsesUserDecimalSeparator();
    void FlagsSuspiciousValues_data();
    void FlagsSuspiciousValues();
    void MemoFieldCannotBeReadThroughGetField();
    void MemoBlobDataShowsNumbersAsText_data();
    void MemoBlobDataShowsNumbersAsText();
    void WritesDateTimesAsSettingsSay_data();
    void WritesDateTimesAsSettingsSay();
    void WritesGuidsAsSettingsSay_data();
    void WritesGuidsAsSettingsSay();
    void WritesOtherTypesWithTheirDefaultClass_data();
    void WritesOtherTypesWithTheirDefaultClass();
    void WritingNullMakesFieldNull();
    void NativeDataIntoNullTextFieldBecomesText();
    void NativeTextTravelsInConnectionEncoding();
    void InitMakesEveryFieldNull();
    void AssignAndCopyFieldCarryStorageClasses();
    void RecordNumberIsAnInteger();
    void ActualValueFollowsStorageClass_data();
    void ActualValueFollowsStorageClass();
};

// Each row plants one storage class under one field type. Unreadable values are expected as the
// type's zero or null GUID, not as NULL and not as an error.
void TDLSQLiteRecDataTest::ReadsStoredValueThroughFieldType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("integer as string") << "S" << Int << QVariant(42) << QVariant(QStringLiteral("42"));
    // The decimal point comes from the user format settings in force, which this test leaves
    // alone; the comma case has a test of its own.
    QTest::newRow("float as string") << "S" << Flt << QVariant(2.5) << QVariant(QStringLiteral("2.5"));
    // Large values switch to exponent form without a plus sign or padding zeros.
    QTest::newRow("big float as string") << "S" << Flt << QVariant(1e19) << QVariant(QStringLiteral("1E19"));
    // 30 characters are stored and 20 come back, because the field was declared with size 20. The
    // cut is made on reading, since Store plants the full text.
    QTest::newRow("string cut to data size")
        << "S" << Txt << QVariant(QString(30, u'x')) << QVariant(QString(20, u'x'));
    QTest::newRow("null as string") << "S" << Nul << QVariant() << QVariant();
    QTest::newRow("wide string cut") << "W" << Txt << QVariant(QStringLiteral("0123456789ABC"))
                                     << QVariant(QStringLiteral("0123456789"));
    QTest::newRow("integer as wide string") << "W" << Int << QVariant(-7) << QVariant(QStringLiteral("-7"));
    // Being nonzero does not make a float true: 0.5 reads as false and 1.5 as true, so the
    // fraction is resolved to a whole number first.
    QTest::newRow("float 0.5 as boolean") << "B" << Flt << QVariant(0.5) << QVariant(false);
    QTest::newRow("float 1.5 as boolean") << "B" << Flt << QVariant(1.5) << QVariant(true);
    QTest::newRow("integer 2 as boolean") << "B" << Int << QVariant(2) << QVariant(true);
    // Not every affirmative word counts. The text yes reads as false and is also flagged as
    // suspicious, whereas t in the next row is accepted.
    QTest::newRow("text yes as boolean") << "B" << Txt << QVariant(QStringLiteral("yes")) << QVariant(false);
    QTest::newRow("text t as boolean") << "B" << Txt << QVariant(QStringLiteral("t")) << QVariant(true);
    QTest::newRow("integer as float") << "F" << Int << QVariant(3) << QVariant(3.0);
    QTest::newRow("text as float") << "F" << Txt << QVariant(QStringLiteral("12.5")) << QVariant(12.5);
    // Text that is no number gives 0.0, so the reader gets a value and IsSuspicious is the way to
    // notice the mismatch.
    QTest::newRow("bad text as float") << "F" << Txt << QVariant(QStringLiteral("x")) << QVariant(0.0);
    QTest::newRow("text as currency") << "C" << Txt << QVariant(QStringLiteral("0.25")) << QVariant(0.25);
    QTest::newRow("ISO text as date") << "D" << Txt << QVariant(QStringLiteral("2024-01-01 12:00"))
                                      << QVariant(45292.5);
    // A float in a date field is taken as a Julian day: 2460311.0 - 2415018.5 = 45292.5, the same
    // noon as the ISO text above.
    QTest::newRow("Julian day as date") << "D" << Flt << QVariant(2460311.0) << QVariant(45292.5);
    QTest::newRow("bad text as date") << "D" << Txt << QVariant(QStringLiteral("soon")) << QVariant(0.0);
    QTest::newRow("text abc as int64") << "L" << Txt << QVariant(QStringLiteral("abc")) << QVariant(qint64(0));
    // 5000000000 does not fit in 32 bits, so a conversion through int would fail here.
    QTest::newRow("64-bit text as int64")
        << "L" << Txt << QVariant(QStringLiteral("5000000000")) << QVariant(qint64(5000000000));
    QTest::newRow("largest int64 text") << "L" << Txt << QVariant(QStringLiteral("9223372036854775807"))
                                        << QVariant(qint64(9223372036854775807));
    // One above the largest int64. The result is 0, neither wrapped to a negative number nor held
    // at the maximum.
    QTest::newRow("int64 text overflow") << "L" << Txt << QVariant(QStringLiteral("9223372036854775808"))
                                         << QVariant(qint64(0));
    // 1e19 lies beyond the int64 limit of about 9.22e18 and gives 0, like the text that overflows.
    QTest::newRow("float 1e19 as int64") << "L" << Flt << QVariant(1e19) << QVariant(qint64(0));
    // Halves go to the even neighbour: -2.5 becomes -2 here and 3.5 becomes 4 in the next row.
    // Truncation would give 3 there, and rounding away from zero would give -3 here.
    QTest::newRow("float -2.5 as int64") << "L" << Flt << QVariant(-2.5) << QVariant(qint64(-2));
    QTest::newRow("float 3.5 as int64") << "L" << Flt << QVariant(3.5) << QVariant(qint64(4));
    // Short blobs are read with the lowest byte first and missing high bytes as zero: 1 + 2 * 256
    // + 0 = 513.
    QTest::newRow("3-byte blob as int64")
        << "L" << Blb << QVariant(QByteArray::fromHex("010200")) << QVariant(qint64(513));
    // Nine bytes are more than an int64 holds, so the whole blob counts as 0 instead of its first
    // eight bytes being used.
    QTest::newRow("9-byte blob as int64") << "L" << Blb << QVariant(QByteArray(9, '\1')) << QVariant(qint64(0));
    // A GUID takes 16 bytes. A blob of another length reads as a null QUuid, which is still a
    // QUuid value and not an invalid QVariant.
    QTest::newRow("3-byte blob as guid") << "G" << Blb << QVariant(QByteArray("abc")) << QVariant::fromValue(QUuid());
    QTest::newRow("guid text without braces")
        << "G" << Txt << QVariant(GuidText)
        << QVariant::fromValue(QUuid::fromString(QLatin1Char('{') + GuidText + QLatin1Char('}')));
    QTest::newRow("guid text with braces") << "G" << Txt << QVariant(QLatin1Char('{') + GuidText + QLatin1Char('}'))
                                           << QVariant::fromValue(QUuid::fromString(GuidText));
    QTest::newRow("empty text as guid") << "G" << Txt << QVariant(QString()) << QVariant::fromValue(QUuid());
    QTest::newRow("integer as guid") << "G" << Int << QVariant(5) << QVariant::fromValue(QUuid());
}

void TDLSQLiteRecDataTest::ReadsStoredValueThroughFieldType()
{
    QFETCH(QString, field);
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    TFixture fixture;
    // NewRecord returns null if the dataset made another record class; stopping here avoids a null
    // dereference in Store.
    QVERIFY(fixture.Record);
    fixture.Store(field, storageClass, stored);
    const QVariant value = fixture.Read(field);
    // The type of the expected value picks the comparison. Floats, currency and dates are compared
    // as double, where QCOMPARE allows for tiny rounding differences.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(value.toDouble(), expected.toDouble());
    else
        QCOMPARE(value, expected);
}

void TDLSQLiteRecDataTest::FloatTextUsesUserDecimalSeparator_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << "S" << 2.5 << "2,5";
    QTest::newRow("wide string") << "W" << -0.125 << "-0,125";
    // 1/3 is cut to 15 significant digits, the precision a double can carry through decimal text
    // dependably.
    QTest::newRow("15 significant digits") << "S" << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("small") << "S" << 1e-5 << "1E-5";
}

void TDLSQLiteRecDataTest::FloatTextUsesUserDecimalSeparator()
{
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(QString, text);
    TSettingsGuard guard;
    TFormatSettings format;
    format.DecimalSeparator = u',';
    // Moved off its usual role together with the decimal separator, so that the two characters
    // differ and a mix-up would show in the text.
    format.ThousandSeparator = u'.';
    // Must come after the guard has taken its snapshot and before the reads, which are where the
    // number becomes text.
    SetUserFormatSettings(format);
    TFixture fixture;
    fixture.Store(field, Flt, stored);
    QCOMPARE(fixture.Read(field).toString(), text);
    // Memo fields cannot be read through GetField, so the same rule is checked on the blob data,
    // which must hold the identical text as wide string bytes.
    fixture.Store(QStringLiteral("M"), Flt, stored);
    QCOMPARE(fixture.Record->GetBlobData(fixture.Field(QStringLiteral("M"))), WideStringToBytes(text));
}

// Suspicious means that the stored class or content does not suit the field type. It is
// independent of readability: some rows flagged here read without trouble in the table above.
void TDLSQLiteRecDataTest::FlagsSuspiciousValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("suspicious");
    QTest::newRow("text in string") << "S" << Txt << QVariant(QStringLiteral("a")) << false;
    QTest::newRow("integer in string") << "S" << Int << QVariant(1) << true;
    QTest::newRow("blob in memo") << "M" << Blb << QVariant(QByteArray("a")) << true;
    QTest::newRow("null anywhere") << "L" << Nul << QVariant() << false;
    QTest::newRow("yes in boolean") << "B" << Txt << QVariant(QStringLiteral("yes")) << true;
    QTest::newRow("true in boolean") << "B" << Txt << QVariant(QStringLiteral("true")) << false;
    // Flagged for its class alone, although 1.0 could be read as true.
    QTest::newRow("float in boolean") << "B" << Flt << QVariant(1.0) << true;
    // 2^53 - 1, the end of the range in which every integer has its own double.
    QTest::newRow("safe integer in float") << "F" << Int << QVariant(qint64(9007199254740991)) << false;
    // 2^53 + 1 has no double of its own and would become 9007199254740992, so the field would show
    // a different number from the one stored.
    QTest::newRow("unsafe integer in float") << "F" << Int << QVariant(qint64(9007199254740993)) << true;
    QTest::newRow("text in float") << "F" << Txt << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("date text") << "D" << Txt << QVariant(QStringLiteral("2024-01-01")) << false;
    // For text in a date field the content counts: the date above parses and passes, this does
    // not.
    QTest::newRow("unreadable date text") << "D" << Txt << QVariant(QStringLiteral("soon")) << true;
    QTest::newRow("blob in date") << "D" << Blb << QVariant(QByteArray("a")) << true;
    QTest::newRow("integer in date") << "D" << Int << QVariant(5) << false;
    QTest::newRow("text in blob") << "X" << Txt << QVariant(QStringLiteral("a")) << true;
    QTest::newRow("blob in blob") << "X" << Blb << QVariant(QByteArray("a")) << false;
    QTest::newRow("abc in int64") << "L" << Txt << QVariant(QStringLiteral("abc")) << true;
    QTest::newRow("float in int64") << "L" << Flt << QVariant(1.0) << true;
    // Blobs pass in a GUID field by class, whatever their length; these three bytes read as a null
    // GUID and are still not flagged.
    QTest::newRow("3-byte blob in guid") << "G" << Blb << QVariant(QByteArray("abc")) << false;
    QTest::newRow("guid text in guid") << "G" << Txt << QVariant(GuidText) << false;
    QTest::newRow("empty text in guid") << "G" << Txt << QVariant(QString()) << true;
    QTest::newRow("bad text in guid") << "G" << Txt << QVariant(QStringLiteral("x")) << true;
    QTest::newRow("float in guid") << "G" << Flt << QVariant(1.0) << true;
    // The ftInteger field accepts text without a flag, unlike the ftLargeint field, and text is
    // also the class in which its values are written.
    QTest::newRow("text in integer field") << "I" << Txt << QVariant(QStringLiteral("x")) << false;
}

void TDLSQLiteRecDataTest::FlagsSuspiciousValues()
{
    QFETCH(QString, field);
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    QFETCH(bool, suspicious);
    TFixture fixture;
    fixture.Store(field, storageClass, stored);
    QCOMPARE(fixture.Record->IsSuspicious(fixture.Field(field)), suspicious);
}

void TDLSQLiteRecDataTest::MemoFieldCannotBeReadThroughGetField()
{
    TFixture fixture;
    fixture.Store(QStringLiteral("M"), Txt, QStringLiteral("long text"));
    QVariant value;
    // Stays empty if nothing is thrown, so a missing exception fails the comparison below.
    QString message;
    try {
        fixture.Record->GetField(fixture.Field(QStringLiteral("M")), &value);
    } catch (const EDatabaseError &error) {
        message = error.Message();
    }
    QCOMPARE(message, QStringLiteral("Field M is a TDLMemoField: blob data is not kept in the record buffer and "
                                     "cannot be read through GetFieldData. Read it with CreateBlobStream."));
    // Without a buffer only the has-value flag is asked for.
    QVERIFY(fixture.Record->GetField(fixture.Field(QStringLiteral("M")), nullptr));
}

// Numbers in memo fields are shown as text, while the plain blob field returns its bytes
// untouched, as the last row shows with the raw int64.
void TDLSQLiteRecDataTest::MemoBlobDataShowsNumbersAsText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("integer in memo") << "M" << Int << QVariant(42) << WideStringToBytes(QStringLiteral("42"));
    QTest::newRow("float in wide memo") << "WM" << Flt << QVariant(0.125) << WideStringToBytes(QStringLiteral("0.125"));
    QTest::newRow("text in memo") << "M" << Txt << QVariant(QStringLiteral("abc"))
                                  << WideStringToBytes(QStringLiteral("abc"));
    QTest::newRow("null in memo") << "M" << Nul << QVariant() << QByteArray();
    QTest::newRow("integer in blob") << "X" << Int << QVariant(1) << Int64ToBytes(1);
}

void TDLSQLiteRecDataTest::MemoBlobDataShowsNumbersAsText()
{
    QFETCH(QString, field);
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, expected);
    TFixture fixture;
    fixture.Store(field, storageClass, stored);
    QCOMPARE(fixture.Record->GetBlobData(fixture.Field(field)), expected);
}

// All rows write the same instant, noon on 2024-01-01 plus 750 ms. The text rows carry ntJulianDay
// as a filler, because the numeric form plays no part once a text type is chosen.
void TDLSQLiteRecDataTest::WritesDateTimesAsSettingsSay_data()
{
    QTest::addColumn<TTimeType>("timeType");
    QTest::addColumn<TNumTimeType>("numTimeType");
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    using TT = TTimeType;
    using NT = TNumTimeType;
    // 45292.5 lies 19723.5 days after 1970-01-01, and 19723.5 * 86400 = 1704110400 seconds; in
    // milliseconds with the 750 added this gives 1704110400750.
    QTest::newRow("milliseconds keep the 750")
        << TT::ttNumeric << NT::ntUnixTimeMilliSec << Int << QVariant(qint64(1704110400750));
    QTest::newRow("microseconds keep the 750")
        << TT::ttNumeric << NT::ntUnixTimeMicroSec << Int << QVariant(qint64(1704110400750000));
    // The 750 ms are dropped and not rounded up, otherwise the value would end in 401.
    QTest::newRow("seconds") << TT::ttNumeric << NT::ntUnixTimeSec << Int << QVariant(qint64(1704110400));
    // The Julian day is the day number plus 2415018.5, the offset that reading subtracts again.
    QTest::newRow("Julian day") << TT::ttNumeric << NT::ntJulianDay << Flt
                                << QVariant(45292.5 + 0.75 / 86400 + 2415018.5);
    QTest::newRow("plain text") << TT::ttText << NT::ntJulianDay << Txt
                                << QVariant(QStringLiteral("2024-01-01 12:00:00.750"));
    QTest::newRow("ISO 8601 text") << TT::ttTextISO8601 << NT::ntJulianDay << Txt
                                   << QVariant(QStringLiteral("2024-01-01T12:00:00.750"));
}

void TDLSQLiteRecDataTest::WritesDateTimesAsSettingsSay()
{
    QFETCH(TTimeType, timeType);
    QFETCH(TNumTimeType, numTimeType);
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    TSettingsGuard guard;
    TSQLiteStorageSettings settings;
    settings.TimeType = timeType;
    settings.NumTimeType = numTimeType;
    // SetField consults these settings, so they have to be in place before the write.
    SetStorageSettings(settings);
    TFixture fixture;
    TField *field = fixture.Field(QStringLiteral("D"));
    const QVariant value(NoonOn2024With750Ms());
    fixture.Record->SetField(field, &value);
    QCOMPARE(fixture.Record->GetStorageClass(field), storageClass);
    QVERIFY(fixture.Record->GetModified(field));
    const QVariant actual = fixture.Record->GetActualValue(field);
    // Julian days are near 2.46 million, where neighbouring doubles are about 5e-10 apart. The
    // limit of 1e-8 days, just under a millisecond, allows for that rounding.
    if (storageClass == Flt)
        QVERIFY(std::abs(actual.toDouble() - stored.toDouble()) < 1e-8);
    else
        QCOMPARE(actual, stored);
    // Read back through the field: the same instant (to the stored precision).
    QVariant back;
    QVERIFY(fixture.Record->GetField(field, &back));
    // Whole seconds lose the 750 ms, so that row may be off by up to one second. The text rows get
    // the tight limit, since their numeric type is not ntUnixTimeSec.
    const double tolerance = numTimeType == TNumTimeType::ntUnixTimeSec ? 1.0 / 86400 : 1e-8;
    QVERIFY(std::abs(back.toDouble() - NoonOn2024With750Ms()) <= tolerance);
}

void TDLSQLiteRecDataTest::WritesGuidsAsSettingsSay_data()
{
    QTest::addColumn<TGuidType>("guidType");
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    const QUuid guid = QUuid::fromString(GuidText);
    QTest::newRow("blob") << TGuidType::gtBlob << Blb << QVariant(GUIDToBytes(guid));
    QTest::newRow("text") << TGuidType::gtText << Txt << QVariant(GuidText);
    QTest::newRow("text with braces") << TGuidType::gtTextWithBraces << Txt
                                      << QVariant(QLatin1Char('{') + GuidText + QLatin1Char('}'));
}

void TDLSQLiteRecDataTest::WritesGuidsAsSettingsSay()
{
    QFETCH(TGuidType, guidType);
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    TSettingsGuard guard;
    TSQLiteStorageSettings settings;
    settings.GuidType = guidType;
    SetStorageSettings(settings);
    TFixture fixture;
    TField *field = fixture.Field(QStringLiteral("G"));
    const QVariant value = QVariant::fromValue(QUuid::fromString(GuidText));
    fixture.Record->SetField(field, &value);
    QCOMPARE(fixture.Record->GetStorageClass(field), storageClass);
    QCOMPARE(fixture.Record->GetActualValue(field), stored);
    // Whichever of the three forms was stored, reading through the field gives back the same
    // QUuid, so the setting does not reach the callers.
    QCOMPARE(fixture.Read(QStringLiteral("G")), value);
}

void TDLSQLiteRecDataTest::WritesOtherTypesWithTheirDefaultClass_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("storageClass");
    // SQLite has no boolean class, so a boolean is written as an integer.
    QTest::newRow("boolean") << "B" << QVariant(true) << Int;
    QTest::newRow("int64") << "L" << QVariant(qint64(5)) << Int;
    QTest::newRow("float") << "F" << QVariant(1.5) << Flt;
    QTest::newRow("currency") << "C" << QVariant(1.5) << Flt;
    QTest::newRow("string") << "S" << QVariant(QStringLiteral("a")) << Txt;
    // The ftInteger field is written as text, in contrast to ftLargeint two groups above.
    QTest::newRow("integer") << "I" << QVariant(3) << Txt;
}

void TDLSQLiteRecDataTest::WritesOtherTypesWithTheirDefaultClass()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, storageClass);
    TFixture fixture;
    fixture.Record->SetField(fixture.Field(field), &value);
    QCOMPARE(fixture.Record->GetStorageClass(fixture.Field(field)), storageClass);
    QVERIFY(fixture.Record->GetHasData(fixture.Field(field)));
}

void TDLSQLiteRecDataTest::WritingNullMakesFieldNull()
{
    TFixture fixture;
    TField *field = fixture.Field(QStringLiteral("L"));
    // A value is planted first, so that the write below has bytes, a flag and a class to clear.
    fixture.Store(QStringLiteral("L"), Int, 5);
    // A null pointer in place of a value is how SetField is told to write NULL. The write still
    // counts as a modification.
    fixture.Record->SetField(field, nullptr);
    QCOMPARE(fixture.Record->GetStorageClass(field), Nul);
    QVERIFY(!fixture.Record->GetHasData(field));
    QVERIFY(fixture.Record->GetModified(field));
    QVERIFY(fixture.Record->GetRawData(field).isEmpty());
    QVERIFY(!fixture.Record->GetActualValue(field).isValid());
}

void TDLSQLiteRecDataTest::NativeDataIntoNullTextFieldBecomesText()
{
    TFixture fixture;
    TField *field = fixture.Field(QStringLiteral("S"));
    QCOMPARE(fixture.Record->GetStorageClass(field), Nul);
    // SetNativeData is given no storage class. On a NULL field it takes one from the field type:
    // text for the string field, blob for the blob field below.
    fixture.Record->SetNativeData(field, WideStringToBytes(QStringLiteral("hi")));
    QCOMPARE(fixture.Record->GetStorageClass(field), Txt);
    TField *blob = fixture.Field(QStringLiteral("X"));
    fixture.Record->SetNativeData(blob, QByteArray("\x01\x02", 2));
    QCOMPARE(fixture.Record->GetStorageClass(blob), Blb);
    fixture.Record->SetNativeData(fixture.Field(QStringLiteral("L")), QByteArray());
    QCOMPARE(fixture.Record->GetStorageClass(fixture.Field(QStringLiteral("L"))), Nul); // empty stays NULL
}

void TDLSQLiteRecDataTest::NativeTextTravelsInConnectionEncoding()
{
    TFixture fixture;
    TField *field = fixture.Field(QStringLiteral("S"));
    fixture.Store(QStringLiteral("S"), Txt, QStringLiteral("Grüße"));
    // Without an encoding set, native text is the raw wide string bytes unchanged.
    QCOMPARE(fixture.Record->GetNativeData(field), WideStringToBytes(QStringLiteral("Grüße")));
    // From here on text is converted on the way out and in. The sample words have letters that
    // take two bytes in UTF-8, so a skipped conversion cannot go unnoticed.
    fixture.Record->SetEncoding(QStringConverter::Utf8);
    QCOMPARE(fixture.Record->GetNativeData(field), QStringLiteral("Grüße").toUtf8());
    fixture.Record->SetNativeData(field, QStringLiteral("Maß").toUtf8());
    // The record keeps wide text inside whatever the connection uses: the UTF-8 bytes were decoded
    // before they were stored.
    QCOMPARE(fixture.Record->GetRawData(field), WideStringToBytes(QStringLiteral("Maß")));
    // Non-text classes are not converted.
    fixture.Store(QStringLiteral("L"), Int, 7);
    // The encoding is still UTF-8 here, yet the integer bytes come out as they were stored.
    QCOMPARE(fixture.Record->GetNativeData(fixture.Field(QStringLiteral("L"))), Int64ToBytes(7));
}

void TDLSQLiteRecDataTest::InitMakesEveryFieldNull()
{
    TFixture fixture;
    fixture.Store(QStringLiteral("L"), Int, 5);
    fixture.Record->Init();
    for (int i = 0; i < fixture.DataSet.FieldCount(); ++i) {
        TField *field = fixture.DataSet.Field(i);
        // The record number reports the integer class from the record's index, so it is not NULL
        // after Init.
        if (field->FieldName() != RecordNumberFieldName)
            QCOMPARE(fixture.Record->GetStorageClass(field), Nul);
    }
    QVERIFY(!fixture.Record->Encoding().has_value());
}

void TDLSQLiteRecDataTest::AssignAndCopyFieldCarryStorageClasses()
{
    TFixture fixture;
    // Text in an int64 field differs from the class the field would get by default, so the copy
    // can match only if the class itself was carried over.
    fixture.Store(QStringLiteral("L"), Txt, QStringLiteral("abc"));
    fixture.Record->SetEncoding(QStringConverter::Latin1);
    std::unique_ptr<TDLSQLiteRecData> copy = fixture.NewRecord();
    copy->Assign(*fixture.Record);
    QCOMPARE(copy->GetStorageClass(fixture.Field(QStringLiteral("L"))), Txt);
    QCOMPARE(copy->Encoding(), std::optional<QStringConverter::Encoding>(QStringConverter::Latin1));
    // The verdict depends on class and bytes together, so this shows that both arrived in the
    // copy.
    QVERIFY(copy->IsSuspicious(fixture.Field(QStringLiteral("L"))));

    std::unique_ptr<TDLSQLiteRecData> other = fixture.NewRecord();
    // A blob in a float field, again a class that the field type would not suggest.
    fixture.Store(QStringLiteral("F"), Blb, QByteArray(8, '\0'));
    other->CopyField(*fixture.Record, fixture.Field(QStringLiteral("F")), fixture.Field(QStringLiteral("F")));
    QCOMPARE(other->GetStorageClass(fixture.Field(QStringLiteral("F"))), Blb);
    // The source holds text in L, but CopyField takes over the one named field and leaves the
    // others of the target as they were.
    QCOMPARE(other->GetStorageClass(fixture.Field(QStringLiteral("L"))), Nul);
}

void TDLSQLiteRecDataTest::RecordNumberIsAnInteger()
{
    TFixture fixture;
    TField *number = fixture.Field(RecordNumberFieldName);
    // Nothing is stored in the field itself; setting the index is enough for it to show 17 as an
    // integer.
    fixture.Record->SetIndex(17);
    QCOMPARE(fixture.Record->GetStorageClass(number), Int);
    QCOMPARE(fixture.Record->GetActualValue(number), QVariant(qint64(17)));
}

void TDLSQLiteRecDataTest::ActualValueFollowsStorageClass_data()
{
    QTest::addColumn<int>("storageClass");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("integer") << Int << QVariant(qint64(-3));
    QTest::newRow("float") << Flt << QVariant(0.5);
    QTest::newRow("text") << Txt << QVariant(QStringLiteral("x"));
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    QTest::newRow("blob") << Blb << QVariant(QByteArray("\0\1", 2));
    QTest::newRow("null") << Nul << QVariant();
}

void TDLSQLiteRecDataTest::ActualValueFollowsStorageClass()
{
    QFETCH(int, storageClass);
    QFETCH(QVariant, stored);
    TFixture fixture;
    // The string field is used for all classes, which shows that GetActualValue goes by the
    // storage class: an integer comes back as a number and not as its text.
    fixture.Store(QStringLiteral("S"), storageClass, stored);
    QCOMPARE(fixture.Record->GetActualValue(fixture.Field(QStringLiteral("S"))), stored);
}

void TDLSQLiteRecDataTest::TellsSQLiteRecordsOfEveryClass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sqlite");
    QTest::newRow("plain record") << "plain" << false;
    QTest::newRow("SQLite record") << "sqlite" << true;
    // Recognition must extend to subclasses, so a comparison of the exact class would fail this
    // row.
    QTest::newRow("record of a class derived from it") << "derived" << true;
}

void TDLSQLiteRecDataTest::TellsSQLiteRecordsOfEveryClass()
{
    QFETCH(QString, kind);
    QFETCH(bool, sqlite);
    TRecordClassDataSet dataSet(kind);
    dataSet.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
    dataSet.Open();
    std::unique_ptr<TDLRecData> record = dataSet.CreateRecData();
    // The expected pointer refers to the same record, since AsSQLiteRecData casts and does not
    // copy. The record stays owned by the unique_ptr.
    QCOMPARE(AsSQLiteRecData(record.get()), sqlite ? static_cast<TDLSQLiteRecData *>(record.get()) : nullptr);
    // The pointer to const selects the const overload, which has to give the same answer.
    const TDLRecData *constant = record.get();
    QCOMPARE(AsSQLiteRecData(constant), sqlite ? static_cast<const TDLSQLiteRecData *>(constant) : nullptr);
    // A null record gives null back. The cast is needed to choose between the const and non-const
    // overloads.
    QCOMPARE(AsSQLiteRecData(static_cast<TDLRecData *>(nullptr)), nullptr);
}

// Runs the tests with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TDLSQLiteRecDataTest)
#include "TDLSQLiteRecDataTest.moc"
