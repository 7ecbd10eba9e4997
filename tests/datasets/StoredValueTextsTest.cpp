// How a stored value reads: by its storage class where it contradicts the declared type or the
// column has none, as a user reads it (dates, floats, currency, GUIDs), as stored text, and GUIDs
// in their stored form.
#include "datasets/StoredValueTexts.h"

#include "SQLDataSetTestSupport.h"
#include "datasets/TDLSQLiteRecData.h"
#include "platform/dataaccess/TField.h"
#include "values/SQLBlobLiterals.h"
#include "values/SQLLiterals.h"
#include "values/StoredGuids.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Tallowin;
using namespace Tallowin::Test;

// The tests create small in-memory tables, open a dataset on them and read the field of the
// current record. Some go through the dataset's own methods and others call the functions on the
// record behind it, which they reach by TryGetActiveRecData and a cast to the SQLite record type.
// Functions with an output string are checked twice, for the returned flag and for the string,
// which has to stay empty when the flag is false.
class StoredValueTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ReadsTheRecordByItsStorageClass_data();
    void ReadsTheRecordByItsStorageClass();
    void RendersValuesFromTheirStorageClass_data();
    void RendersValuesFromTheirStorageClass();
    void StoresTypedTextAsText();
    void ShowsIntegersInDecimal_data();
    void ShowsIntegersInDecimal();
    void ShowsStoredValuesAsUsersReadThem_data();
    void ShowsStoredValuesAsUsersReadThem();
    void WritesGUIDsInTheirStoredForm_data();
    void WritesGUIDsInTheirStoredForm();
};

// The expressions are selected without a table, so the result column has no declared type and the
// storage class alone decides how it reads.
void StoredValueTextsTest::ReadsTheRecordByItsStorageClass_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasLiteral");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("storedText");
    QTest::newRow("integer") << "40 + 2" << true << "42" << true << "42" << true << "42";
    QTest::newRow("float") << "1.5" << true << "1.5" << true << "1.5" << true << "1.5";
    // Text needs no special display, so shown is false, yet it still has a text and a literal. The
    // doubled quote of SQL reads as a single one: 'a''b' is a'b.
    QTest::newRow("text") << "'a''b'" << false << "a'b" << true << "'a''b'" << true << "a'b";
    // A blob has a literal but no readable text. The length 2 is given explicitly so that the byte
    // array does not depend on a terminating zero.
    QTest::newRow("blob") << "x'0a0b'" << true << QString() << true << BytesToBlobLiteral(QByteArray("\x0a\x0b", 2))
                          << false << QString();
    // NULL has no literal here but counts as stored text, which is empty. A caller cannot tell it
    // from an empty text by the stored text alone.
    QTest::newRow("null") << "null" << false << QString() << false << QString() << true << QString();
}

void StoredValueTextsTest::ReadsTheRecordByItsStorageClass()
{
    QFETCH(QString, expression);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(bool, hasLiteral);
    QFETCH(QString, literal);
    QFETCH(bool, isText);
    QFETCH(QString, storedText);
    auto db = OpenMemoryDatabase();
    auto ds = OpenDataSet(*db, QStringLiteral("select %1 as v").arg(expression));
    TField *field = ds->FieldByName(QStringLiteral("v"));
    TDLRecData *active = nullptr;
    QVERIFY(ds->TryGetActiveRecData(active));
    // The functions under test need the SQLite record, while the dataset hands out the base type.
    // The cast yields null for any other kind of record, which the next check reports before it is
    // used.
    auto *record = dynamic_cast<TDLSQLiteRecData *>(active);
    QVERIFY(record != nullptr);
    // Without a declared type nothing is suspicious, and every class but text is shown as itself.
    QVERIFY(!IsSuspiciousStoredValue(*record, *field, false));
    QCOMPARE(ShowsStorageClass(*record, *field, false), shown);
    QCOMPARE(StorageClassText(*record, *field), text);
    QString sqlLiteral;
    QCOMPARE(StorageClassLiteral(*record, *field, sqlLiteral), hasLiteral);
    QCOMPARE(sqlLiteral, literal);
    QString stored;
    QCOMPARE(StoredValueText(*record, *field, stored), isText);
    QCOMPARE(stored, storedText);
    QByteArray bytes;
    // Bytes are available exactly where stored text is not, which among these rows means for the
    // blob alone; NULL gives none.
    QCOMPARE(StorageClassBytes(*record, *field, bytes), !isText);
}

// The column rendered stands for three answers at once: whether the value is rendered from its
// storage class, and whether it yields a literal and a text.
void StoredValueTextsTest::RendersValuesFromTheirStorageClass_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<bool>("suspicious");
    QTest::addColumn<bool>("rendered");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    // The column's INTEGER affinity converts only text that looks like a number, so 'abc' stays
    // text and contradicts the declared type.
    QTest::newRow("text in an INTEGER column") << "select v from t where k = 1"
                                               << "INTEGER" << true << true << "'abc'"
                                               << "abc";
    // The value fits its declared type, so the normal field display applies and neither a literal
    // nor a text is returned.
    QTest::newRow("integer in an INTEGER column") << "select v from t where k = 2"
                                                  << "INTEGER" << false << false << QString() << QString();
    // With no declared type there is nothing to contradict, so the value is not suspicious but
    // still rendered from its class. Its text is empty although the method reports success.
    QTest::newRow("blob expression") << "select x'0a0b' as v" << QString() << false << true
                                     << BytesToBlobLiteral(QByteArray("\x0a\x0b", 2)) << QString();
    QTest::newRow("integer expression") << "select 40 + 2 as v" << QString() << false << true << "42"
                                        << "42";
    // Text without a declared type already reads correctly as a normal field, so it is the one
    // expression here that is not rendered specially.
    QTest::newRow("text expression") << "select 'a' as v" << QString() << false << false << QString() << QString();
}

void StoredValueTextsTest::RendersValuesFromTheirStorageClass()
{
    QFETCH(QString, sql);
    QFETCH(QString, declaredType);
    QFETCH(bool, suspicious);
    QFETCH(bool, rendered);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(k integer primary key, v INTEGER);"
                                                "insert into t values(1, 'abc'), (2, 7);"));
    auto ds = OpenDataSet(*db, sql);
    TField *field = ds->FieldByName(QStringLiteral("v"));
    QCOMPARE(ds->GetDeclaredType(field), declaredType);
    QCOMPARE(ds->IsSuspiciousValue(field), suspicious);
    QCOMPARE(ds->RenderFromStorageClass(field), rendered);
    QString sqlLiteral;
    // When the method returns false the string must be left empty, which is what the rows without
    // rendering expect.
    QCOMPARE(ds->SuspiciousValueAsSQL(field, sqlLiteral), rendered);
    QCOMPARE(sqlLiteral, literal);
    QString shown;
    QCOMPARE(ds->SuspiciousValueAsText(field, shown), rendered);
    QCOMPARE(shown, text);
}

void StoredValueTextsTest::StoresTypedTextAsText()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(k integer primary key, v INTEGER);"
                                                "insert into t values(1, 5);"));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from t"));
    TField *field = ds->FieldByName(QStringLiteral("v"));
    QString stored;
    // The stored integer 5 can be read as text too, so the method is not limited to values of the
    // text class.
    QVERIFY(ds->TryGetFieldAsStoredText(field, stored));
    QCOMPARE(stored, QStringLiteral("5"));
    ds->Edit();
    // The text must not look like a number: the INTEGER affinity of the column would turn "12"
    // back into an integer, while "12x" stays as typed.
    ds->SetFieldAsStoredText(field, QStringLiteral("12x"));
    ds->Post();
    // One string checks both the storage class and the content, so a value converted on the way to
    // the table would show up in the part before the colon.
    QCOMPARE(db->GetStringValue(QStringLiteral("select typeof(v) || ':' || v from t")), QStringLiteral("text:12x"));
}

// The values sit where writing digits by hand tends to fail: zero, the change from one digit to
// two, powers of ten, both signs and both ends of the 64-bit range. The smallest value has no
// positive counterpart in 64 bits, so it cannot simply be negated.
void StoredValueTextsTest::ShowsIntegersInDecimal_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("one digit") << qint64(7);
    QTest::newRow("a power of ten") << qint64(1000000);
    QTest::newRow("minus one") << qint64(-1);
    QTest::newRow("negative") << qint64(-907);
    QTest::newRow("the largest") << std::numeric_limits<qint64>::max();
    QTest::newRow("the smallest") << std::numeric_limits<qint64>::min();
    QTest::newRow("ten") << qint64(10);
    QTest::newRow("minus ten") << qint64(-10);
    QTest::newRow("nineteen digits") << qint64(1000000000000000000);
    QTest::newRow("one below the largest") << std::numeric_limits<qint64>::max() - 1;
}

void StoredValueTextsTest::ShowsIntegersInDecimal()
{
    QFETCH(qint64, value);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(i INTEGER, n);"));
    // The smallest integer has no literal of its own: it is computed.
    const QString literal = value == std::numeric_limits<qint64>::min() ? QStringLiteral("-9223372036854775807 - 1")
                                                                        : QString::number(value);
    // The placeholder occurs twice and one arg() call fills both, so the two columns receive the
    // same value.
    db->Execute(QStringLiteral("insert into t values(%1, %1)").arg(literal));
    auto ds = OpenDataSet(*db, QStringLiteral("select i, n, i as e from t"));
    // The text must be the same from a column declared INTEGER, from one without a type and from a
    // column read under another name.
    for (const char *name : {"i", "n", "e"})
        QCOMPARE(ds->GetActualDisplayValue(ds->FieldByName(QString::fromLatin1(name))), QString::number(value));
}

// The number in the first column picks the record from the table in the body, so the two have to
// be changed together.
void StoredValueTextsTest::ShowsStoredValuesAsUsersReadThem_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("displayFormat");
    QTest::addColumn<QString>("expected");
    // The value is 2 to the power of 60. All 19 digits are expected, not the rounded or exponent
    // form that a floating-point display could give.
    QTest::newRow("a large integer in a NUMERIC column") << 1 << "n" << QString() << "1152921504606846976";
    QTest::newRow("the smallest integer in a NUMERIC column") << 5 << "n" << QString() << "-9223372036854775808";
    QTest::newRow("an integer without a display format") << 2 << "n" << QString() << "3";
    // The decimal separator depends on the default locale, so the expected text is built with it
    // instead of being written as "3.00".
    QTest::newRow("an integer by the display format") << 2 << "n"
                                                      << "0.00" << QLocale().toString(3.0, 'f', 2);
    QTest::newRow("a float by the display format") << 3 << "n"
                                                   << "0.00" << QLocale().toString(1.5, 'f', 2);
    // The format that turns 3 into two decimals is not applied to this value, so no digit is lost
    // on a way through floating point.
    QTest::newRow("a large integer despite a display format") << 1 << "n"
                                                              << "0.00"
                                                              << "1152921504606846976";
    // Julian days begin at noon, so the whole number 2451545 is 12:00 on 1 January 2000. The DATE
    // column below holds the same number and shows the day without the time.
    QTest::newRow("a Julian day in a DATETIME column") << 1 << "dt" << QString() << "2000-01-01 12:00:00.000";
    QTest::newRow("a Julian day in a DATE column") << 1 << "d" << QString() << "2000-01-01";
    // Text is shown as it is stored: no time is added, although the column is declared DATETIME.
    QTest::newRow("text in a DATETIME column") << 2 << "dt" << QString() << "2001-02-03";
    // The first three groups are stored with their low byte first: 00112233 reads as 33221100,
    // 4455 as 5544 and 6677 as 7766. The last eight bytes keep their order.
    QTest::newRow("a GUID blob") << 1 << "g" << QString() << "{33221100-5544-7766-8899-AABBCCDDEEFF}";
    QTest::newRow("null") << 3 << "dt" << QString() << QString();
    QTest::newRow("a blob in a NUMERIC column") << 4 << "n" << QString() << QString();
    QTest::newRow("a float in a REAL column") << 1 << "r" << QString() << "0.1";
    // The small value is expected in exponent form with a capital E and no padding zeros in the
    // exponent.
    QTest::newRow("a small float in a REAL column") << 3 << "r" << QString() << "2.5E-7";
    QTest::newRow("a float in a REAL column by the display format") << 1 << "r"
                                                                    << "0.000" << QLocale().toString(0.1, 'f', 3);
    QTest::newRow("text in a REAL column") << 2 << "r" << QString() << "abc";
    // SQLite stores an integer put into a REAL column as a float, so this is 7.0 in the table and
    // has to read without a decimal part.
    QTest::newRow("an integer in a REAL column") << 4 << "r" << QString() << "7";
    QTest::newRow("null in a REAL column") << 5 << "r" << QString() << QString();
}

void StoredValueTextsTest::ShowsStoredValuesAsUsersReadThem()
{
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(QString, displayFormat);
    QFETCH(QString, expected);
    auto db = OpenMemoryDatabase(QStringLiteral(
        "create table v(id integer primary key, n NUMERIC, dt DATETIME, d DATE, g GUID, r REAL);"
        "insert into v values(1, 1152921504606846976, 2451545.0, 2451545.0, x'00112233445566778899aabbccddeeff', "
        "0.1);"
        "insert into v values(2, 3, '2001-02-03', null, null, 'abc');"
        "insert into v values(3, 1.5, null, null, null, 2.5e-7);"
        "insert into v values(4, x'01', null, null, null, 7);"
        "insert into v values(5, -9223372036854775808, null, null, null, null);"));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from v where id = %1").arg(id));
    TField *field = ds->FieldByName(column);
    // The format is set in every row, an empty one included, and before the value is read, since
    // it takes part in building the text.
    field->SetDisplayFormat(displayFormat);
    QCOMPARE(ds->GetActualDisplayValue(field), expected);
    // The same text from the value already read off the record.
    TDLRecData *record = nullptr;
    QVERIFY(ds->TryGetActiveRecData(record));
    const auto *stored = dynamic_cast<const TDLSQLiteRecData *>(record);
    QVERIFY(stored);
    // Passing in a value that was already read must give the same text as the dataset's own
    // method, so callers may use either way.
    QCOMPARE(StoredDisplayText(stored, *field, stored->GetActualValue(field)), expected);
    // Without a record the field's own value stands.
    QCOMPARE(StoredDisplayText(nullptr, *field, field->AsVariant()), StoredDisplayText(nullptr, *field));
}

void StoredValueTextsTest::WritesGUIDsInTheirStoredForm_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("expected");
    // These are the bytes of the second record in the body, and both places have to be kept the
    // same.
    const QByteArray bytes = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // A GUID stored as text keeps its braces and letter case; quoting merely adds the single
    // quotes of an SQL literal.
    QTest::newRow("text, quoted") << 1 << true << "'{B5D7E7A0-1C2B-4C3D-8E9F-0A1B2C3D4E5F}'";
    QTest::newRow("text, plain") << 1 << false << "{B5D7E7A0-1C2B-4C3D-8E9F-0A1B2C3D4E5F}";
    // The expected literal is built from the bytes with the same helpers that convert GUIDs
    // elsewhere, so the row demands the blob form and not the text form used above.
    QTest::newRow("blob") << 2 << true << GUIDToSQLLiteral(StoredValueToGUID(bytes));
}

void StoredValueTextsTest::WritesGUIDsInTheirStoredForm()
{
    QFETCH(int, id);
    QFETCH(bool, quote);
    QFETCH(QString, expected);
    auto db = OpenMemoryDatabase(QStringLiteral("create table g(id integer primary key, u GUID);"
                                                "insert into g values(1, '{B5D7E7A0-1C2B-4C3D-8E9F-0A1B2C3D4E5F}'), "
                                                "(2, x'00112233445566778899aabbccddeeff');"));
    auto ds = OpenDataSet(*db, QStringLiteral("select * from g where id = %1").arg(id));
    TField *field = ds->FieldByName(QStringLiteral("u"));
    // The declared type GUID has to lead to a GUID field first; otherwise the comparison below
    // would test another kind of field.
    QCOMPARE(field->DataType(), TFieldType::ftGuid);
    QCOMPARE(ds->GetGUIDFieldAsString(field, quote), expected);
}

QTEST_GUILESS_MAIN(StoredValueTextsTest)
#include "StoredValueTextsTest.moc"
