// SQL rows in the record store: each value a row brings (integers and doubles kept inline, texts
// as strings, blobs and deferred values as bytes) reads back with the byte form, storage class
// and typed value the engine's own answers give, also after the record is copied; records made
// inside and outside their store's block behave alike; posted rows read back through a kept
// statement while the table changes between posts.
#include "EngineValueReads.h"
#include "datasets/TDLDataSetData.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/TTestDatabase.h"
#include "values/ByteForms.h"
#include "values/StoredDateTime.h"
#include "values/TSQLiteStorageSettings.h"

#include <QTest>

#include <memory>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Compares records of the store with the engine's own answers for the same values, using small
// databases in memory. ActiveRecord gives access to the record behind the dataset's current row,
// or null when there is none or it is of another type. Values are checked as loaded, in the edit
// buffer, after copies between records and after a post has read its row back. The date and memo
// cases work at field level instead and compare two ways of reading the same text.
TDLSQLiteRecData *ActiveRecord(TDLSQLDataSet &dataSet)
{
    TDLRecData *record = nullptr;
    return dataSet.TryGetActiveRecData(record) ? dynamic_cast<TDLSQLiteRecData *>(record) : nullptr;
}

} // namespace

class TSQLiteRecordFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void LoadedValuesReadAsTheEngineGivesThem_data();
    void LoadedValuesReadAsTheEngineGivesThem();
    void RecordsInAndOutsideTheStoreBlockAgree_data();
    void RecordsInAndOutsideTheStoreBlockAgree();
    void PostsReadTheirRowsBackAsTheTableChanges();
    void DateTextsReadAsTheDateParserReadsThem_data();
    void DateTextsReadAsTheDateParserReadsThem();
    void MemoTextsReadAsTheirStreamsGiveThem_data();
    void MemoTextsReadAsTheirStreamsGiveThem();
};

void TSQLiteRecordFormsTest::LoadedValuesReadAsTheEngineGivesThem_data()
{
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QString>("literal");
    // How the field is read: "variant" (AsVariant), "float" (AsFloat), "bytes" (AsBytes),
    // "engine text" (AsString, against the engine's own UTF-16), "" (only class and bytes).
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QVariant>("typed");
    QTest::newRow("integer") << "integer"
                             << "-42"
                             << "variant" << QVariant(qint64(-42));
    // This is 2^63 - 1. A double holds integers exactly only up to 2^53, so a detour through one
    // would change the value.
    QTest::newRow("largest integer") << "integer"
                                     << "9223372036854775807"
                                     << "variant" << QVariant(qint64(9223372036854775807LL));
    QTest::newRow("real") << "real"
                          << "2.5"
                          << "variant" << QVariant(2.5);
    // A blob column does not convert what it is given, so the stored class is integer although the
    // field is a blob field. The record must report the class of the value and not that of the
    // column.
    QTest::newRow("integer in a blob column") << "blob"
                                              << "7"
                                              << "" << QVariant();
    // The text column converts the real on insert, so the engine stores the text 0.125 and the
    // field gives a string.
    QTest::newRow("real into a text column") << "text"
                                             << "cast(0.125 as real)"
                                             << "variant" << QVariant(QStringLiteral("0.125"));
    // The opposite conversion: the text looks like a number, so the integer column stores the
    // integer 12.
    QTest::newRow("text into an integer column") << "integer"
                                                 << "'12'"
                                                 << "variant" << QVariant(qint64(12));
    // This text cannot be converted and stays a text in an integer column. The typed read gives 0,
    // while storage class and bytes must still be those of the text.
    QTest::newRow("text in an integer column") << "integer"
                                               << "'twelve'"
                                               << "variant" << QVariant(qint64(0));
    QTest::newRow("text") << "text"
                          << "'name 1'"
                          << "variant" << QVariant(QStringLiteral("name 1"));
    QTest::newRow("empty text") << "text"
                                << "''"
                                << "variant" << QVariant(QString());
    // The character takes four bytes in UTF-8 and two units in UTF-16, so the expected string has
    // a length of 4 and not 3.
    QTest::newRow("text beyond the basic plane") << "text"
                                                 << "'a' || char(128512) || 'b'"
                                                 << "variant" << QVariant(QStringLiteral("a\U0001F600b"));
    // A read that stops at the first NUL would give only the a. The length has to come from the
    // engine.
    QTest::newRow("text with a NUL inside") << "text"
                                            << "'a' || char(0) || 'b'"
                                            << "engine text" << QVariant();
    // The cast keeps the bytes unchecked: ff is valid nowhere in UTF-8 and the final c0 is a lead
    // byte with nothing after it. How many replacement characters these give is up to the decoder,
    // so the engine's own conversion is the measure.
    QTest::newRow("bytes that are no UTF-8") << "text"
                                             << "cast(x'61ff62c0' as text)"
                                             << "engine text" << QVariant();
    // Here the replacement character is real data. Finding one in a decoded string must not be
    // taken as proof that the stored bytes were invalid.
    QTest::newRow("U+FFFD itself") << "text"
                                   << "'x' || char(65533)"
                                   << "variant" << QVariant(QStringLiteral("x\uFFFD"));
    QTest::newRow("null") << "text"
                          << "null"
                          << "" << QVariant();
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // array at once.
    QTest::newRow("blob") << "blob"
                          << "x'00ff10'"
                          << "bytes" << QVariant(QByteArray("\x00\xff\x10", 3));
    // Days are counted from 1899-12-30, which puts 2000-01-01 at 36526 and the day after it at
    // 36527.
    QTest::newRow("date as text") << "date"
                                  << "'2000-01-02'"
                                  << "float" << QVariant(36527.0);
    // The declared type date has numeric affinity, so the number is stored as a real. Only its
    // class and bytes are compared.
    QTest::newRow("date as a day number") << "date"
                                          << "2451546.5"
                                          << "" << QVariant();
}

void TSQLiteRecordFormsTest::LoadedValuesReadAsTheEngineGivesThem()
{
    QFETCH(QString, declaredType);
    QFETCH(QString, literal);
    QFETCH(QString, reader);
    QFETCH(QVariant, typed);
    // Type and literal are put into the SQL text, so the engine applies its own conversion rules
    // on insert, and the expected class is read back instead of being assumed.
    auto db = OpenMemoryDatabase(
        QStringLiteral("create table t(v %1); insert into t values(%2);").arg(declaredType, literal));
    const TEngineValue engine = ReadThroughEngine(*db, QStringLiteral("select v from t"));
    // SQLite numbers its storage classes from 1 to 5, so 0 would mean that no value was read.
    QVERIFY(engine.StorageClass != 0);
    TDLSQLDataSet dataSet;
    dataSet.SetDatabase(db.get());
    dataSet.SetSQLStr(QStringLiteral("select v from t"));
    dataSet.Open();
    TField *v = dataSet.FieldByName(QStringLiteral("v"));
    QVERIFY(v != nullptr);
    // The field variable is captured by reference, so the last call checks the field fetched after
    // the reopening and not the first one.
    const auto check = [&](const char *where) {
        TDLSQLiteRecData *record = ActiveRecord(dataSet);
        QVERIFY2(record != nullptr, where);
        QCOMPARE(record->GetStorageClass(v), engine.StorageClass);
        QCOMPARE(record->GetRawData(v), engine.Bytes);
        QCOMPARE(v->IsNull(), engine.StorageClass == SQLITE_NULL);
        // An empty reader matches none of these branches, which leaves the class, byte and null
        // checks above.
        if (reader == QLatin1String("variant"))
            QCOMPARE(v->AsVariant(), typed);
        else if (reader == QLatin1String("float"))
            QCOMPARE(v->AsFloat(), typed.toDouble());
        else if (reader == QLatin1String("bytes"))
            QCOMPARE(v->AsBytes(), typed.toByteArray());
        else if (reader == QLatin1String("engine text"))
            QCOMPARE(v->AsString(), BytesToString(engine.Bytes));
    };
    check("as loaded");
    // The edit buffer holds a copy of the stored record; the store keeps it as loaded.
    dataSet.Edit();
    // The same expectations hold for the copy: copying must carry over the form of each value and
    // not only its text.
    check("in the edit buffer");
    dataSet.Cancel();
    // Opening again makes the fields anew.
    dataSet.Close();
    dataSet.Open();
    // The pointer from before the close must not be used again, so the field is looked up anew.
    v = dataSet.FieldByName(QStringLiteral("v"));
    QVERIFY(v != nullptr);
    check("read again");
}

void TSQLiteRecordFormsTest::RecordsInAndOutsideTheStoreBlockAgree_data()
{
    QTest::addColumn<bool>("sourceInBlock");
    QTest::addColumn<bool>("targetInBlock");
    QTest::newRow("block to block") << true << true;
    QTest::newRow("block to separate") << true << false;
    QTest::newRow("separate to block") << false << true;
    QTest::newRow("separate to separate") << false << false;
}

void TSQLiteRecordFormsTest::RecordsInAndOutsideTheStoreBlockAgree()
{
    QFETCH(bool, sourceInBlock);
    QFETCH(bool, targetInBlock);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(i integer, r real, s text, b blob);"
                                                "insert into t values(5, 0.5, 'five', x'0102');"));
    TDLSQLDataSet dataSet;
    dataSet.SetDatabase(db.get());
    dataSet.SetSQLStr(QStringLiteral("select i, r, s, b from t"));
    dataSet.Open();
    TDLSQLiteRecData *loaded = ActiveRecord(dataSet);
    QVERIFY(loaded != nullptr);
    // The new records are made for the store of the loaded one, so they share its fields and can
    // be compared with it field by field.
    TDLDataSetData *store = loaded->DataSetData();
    // A record needs some bookmark object. This one does nothing, since bookmarks play no part in
    // copying values.
    const TBookmarkDataFactory bookmarks = [](TDLRecData *owner) {
        struct TNoBookmark : TBookmarkData
        {
            using TBookmarkData::TBookmarkData;
            TBookmark GetBookmark() const override { return {}; }
            void SetBookmark(const TBookmark &) override {}
        };
        return std::make_unique<TNoBookmark>(owner);
    };
    const auto make = [&](bool inBlock) {
        // Placement new with the store puts the record into the store's block, while make_unique
        // allocates it separately. Both end up in the same kind of unique_ptr, so an ordinary
        // delete has to work for either.
        return inBlock ? std::unique_ptr<TDLSQLiteRecData>(new (store) TDLSQLiteRecData(store, bookmarks))
                       : std::make_unique<TDLSQLiteRecData>(store, bookmarks);
    };
    // Declared after the dataset, so both records are destroyed before the dataset whose store
    // they belong to.
    std::unique_ptr<TDLSQLiteRecData> source = make(sourceInBlock);
    std::unique_ptr<TDLSQLiteRecData> target = make(targetInBlock);
    source->Assign(*loaded);
    // Every form is overwritten by another one, then by the loaded values again.
    target->Assign(*source);
    // A text of 100 characters replaces each loaded value, longer than any of them. A leftover
    // length or buffer from it would show after the second Assign.
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        target->SetAsString(dataSet.Field(i), QString(100, u'x'));
    target->Init();
    target->Assign(*source);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField *field = dataSet.Field(i);
        // The comparison is with the loaded record and not with source, so a mistake in the first
        // copy is found as well as one in the second.
        QCOMPARE(target->GetStorageClass(field), loaded->GetStorageClass(field));
        QCOMPARE(target->GetRawData(field), loaded->GetRawData(field));
        QCOMPARE(target->GetActualValue(field), loaded->GetActualValue(field));
        QCOMPARE(target->CompareTo(loaded, field), 0);
    }
    // Fixed values for the four columns, because records that were all wrong in the same way would
    // still agree with each other.
    QCOMPARE(target->GetActualValue(dataSet.Field(0)), QVariant(qint64(5)));
    QCOMPARE(target->GetActualValue(dataSet.Field(1)), QVariant(0.5));
    QCOMPARE(target->GetActualValue(dataSet.Field(2)), QVariant(QStringLiteral("five")));
    QCOMPARE(target->GetActualValue(dataSet.Field(3)), QVariant(QByteArray("\x01\x02", 2)));
}

void TSQLiteRecordFormsTest::PostsReadTheirRowsBackAsTheTableChanges()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a text);"));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    table.SetKeysetPaging(true);
    table.Open();
    TField *id = table.FieldByName(QStringLiteral("id"));
    TField *a = table.FieldByName(QStringLiteral("a"));
    QStringList readBacks;
    // Set after the table is open, so the selects that loaded it are not counted. What remains is
    // a select with a where clause, the form that fetches a posted row.
    db->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) {
        if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && sql.contains(QLatin1String("where")))
            readBacks.append(sql);
    };
    // The id is never set here and the text is read again after Post, so both results show what
    // came back from the engine and not what was typed.
    const auto post = [&](const QString &text) {
        table.Append();
        a->SetAsString(text);
        table.Post();
        return std::pair(id->AsLargeInt(), a->AsString());
    };
    const TControlsDisabled disabled(table);
    // The table starts empty, so the engine gives out the ids 1 and 2.
    QCOMPARE(post(QStringLiteral("one")), std::pair(qint64(1), QStringLiteral("one")));
    QCOMPARE(post(QStringLiteral("two")), std::pair(qint64(2), QStringLiteral("two")));
    // A trigger that changes what is written, and a column the dataset does not know.
    db->Execute(QStringLiteral("create trigger t_upper after insert on t begin "
                               "update t set a = upper(a) where id = new.id; end;"));
    // The table now has a column more than when the read-back statement was prepared. Together
    // with the trigger this means that the next post is right only if the row is truly read again:
    // THREE appears nowhere in what the dataset wrote.
    db->Execute(QStringLiteral("alter table t add column extra text default 'x';"));
    QCOMPARE(post(QStringLiteral("three")), std::pair(qint64(3), QStringLiteral("THREE")));
    // Row ids that jump: the key comes from the engine each time.
    db->Execute(QStringLiteral("insert into t(id, a) values(100, 'far');"));
    // The engine gives the highest row id plus one, so 101 follows the row inserted behind the
    // dataset's back. Counting on from the last post would give 4.
    QCOMPARE(post(QStringLiteral("four")), std::pair(qint64(101), QStringLiteral("FOUR")));
    // The read-back statement was compiled once for the run of posts.
    QCOMPARE(readBacks.size(), 1);
}

void TSQLiteRecordFormsTest::DateTextsReadAsTheDateParserReadsThem_data()
{
    QTest::addColumn<QString>("text");
    // The rows carry no expected date. The field has to agree with the date parser on each text,
    // whether the parser accepts it or not.
    QTest::newRow("stored form") << QStringLiteral("2000-01-02");
    // A valid date whose number is 0, which must not be confused with a text that failed to parse.
    QTest::newRow("day zero") << QStringLiteral("1899-12-30");
    QTest::newRow("first day") << QStringLiteral("0001-01-01");
    QTest::newRow("last day") << QStringLiteral("9999-12-31");
    // One year below the first day above, in the same ten-character form, so only the range of the
    // year is in question.
    QTest::newRow("year zero") << QStringLiteral("0000-01-01");
    // 1600 is divisible by 400 and has a February 29. In the next row 1900 is divisible by 100 but
    // not by 400 and has none.
    QTest::newRow("leap day") << QStringLiteral("1600-02-29");
    QTest::newRow("no leap day") << QStringLiteral("1900-02-29");
    QTest::newRow("month 13") << QStringLiteral("2000-13-01");
    QTest::newRow("month 0") << QStringLiteral("2000-00-10");
    QTest::newRow("day 0") << QStringLiteral("2000-01-00");
    // Ten characters like the stored form, but with the second dash in another place. Checking the
    // length alone would not tell them apart.
    QTest::newRow("short parts") << QStringLiteral("2000-1-023");
    QTest::newRow("slashes") << QStringLiteral("2000/01/02");
    // Arabic-Indic digits, which Unicode counts as digits too. A test for digits that is wider
    // than 0 to 9 would read them differently from plain ones.
    QTest::newRow("other digits") << QString::fromUtf8("\u0662\u0660\u0660\u0660-\u0660\u0661-\u0660\u0662");
    // Again ten characters with the dashes in the usual places, but the year starts with a sign
    // instead of a digit.
    QTest::newRow("sign") << QStringLiteral("+200-01-02");
    QTest::newRow("with a time") << QStringLiteral("2000-01-02 10:30:00");
    QTest::newRow("padded") << QStringLiteral(" 2000-01-02");
}

void TSQLiteRecordFormsTest::DateTextsReadAsTheDateParserReadsThem()
{
    QFETCH(QString, text);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(d date);"));
    // The text is bound as a parameter and none of these texts is a plain number, so the column
    // stores it unchanged in spite of its numeric affinity.
    db->Execute(QStringLiteral("insert into t values(?)"), QVariantList{text});
    TDLSQLDataSet dataSet;
    dataSet.SetDatabase(db.get());
    dataSet.SetSQLStr(QStringLiteral("select d from t"));
    dataSet.Open();
    TField *d = dataSet.FieldByName(QStringLiteral("d"));
    QVERIFY(d != nullptr);
    // Makes sure that the column is read as a date field, since another field type would convert
    // the text in its own way.
    QCOMPARE(d->DataType(), TFieldType::ftDate);
    // The parser gets the same time setting that is in force for storage, so both sides work under
    // the same rules.
    QCOMPARE(d->AsDateTime(), TextToDateTime(text, StorageSettings().NumTimeType));
}

void TSQLiteRecordFormsTest::MemoTextsReadAsTheirStreamsGiveThem_data()
{
    QTest::addColumn<QString>("literal");
    // "": as loaded; "edit": in the edit buffer after a new text was set; "large": beyond the
    // dataset's largest value read whole.
    QTest::addColumn<QString>("how");
    QTest::newRow("text") << QStringLiteral("'name 1'") << QString();
    QTest::newRow("empty") << QStringLiteral("''") << QString();
    QTest::newRow("null") << QStringLiteral("null") << QString();
    // The text column turns this number, and the real in the next row, into text on insert.
    QTest::newRow("integer") << QStringLiteral("5") << QString();
    QTest::newRow("real") << QStringLiteral("2.5") << QString();
    // A text column does not convert a blob, so this value stays one. Its bytes 41 00 42 00 would
    // be AB if taken as little-endian UTF-16.
    QTest::newRow("blob") << QStringLiteral("x'41004200'") << QString();
    // The first character needs two UTF-16 units and the A one, so the stream should hold six
    // bytes.
    QTest::newRow("beyond the basic plane") << QStringLiteral("char(128512, 65)") << QString();
    QTest::newRow("set while editing") << QStringLiteral("'before'") << QStringLiteral("edit");
    // Makes 5000 times the letter x, well above the limit of 100 that the test sets for this row.
    QTest::newRow("deferred large text") << QStringLiteral("printf('%.*c', 5000, 'x')") << QStringLiteral("large");
}

void TSQLiteRecordFormsTest::MemoTextsReadAsTheirStreamsGiveThem()
{
    QFETCH(QString, literal);
    QFETCH(QString, how);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, v text);"
                                                "insert into t(v) values(%1);")
                                     .arg(literal));
    TDLTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("t"));
    if (how == u"large")
        table.SetMaxBlobSize(100);
    // The lower limit has to be set before this call, because opening loads the rows and decides
    // which values are deferred.
    table.Open();
    TField *v = table.FieldByName(QStringLiteral("v"));
    QVERIFY(v != nullptr);
    // The comparison below is about memo fields, so the declared type text must have produced one.
    QCOMPARE(v->DataType(), TFieldType::ftWideMemo);
    if (how == u"edit") {
        // The new text is longer than the stored one and is not posted, so both reads have to take
        // it from the edit buffer.
        table.Edit();
        v->SetAsString(QStringLiteral("after, and longer"));
    }
    // What the field's blob stream holds, read as UTF-16.
    const QByteArray bytes = v->AsBytes();
    // Two bytes make one unit: 5000 characters come as 10000 bytes. A null or empty value gives no
    // bytes and so an empty string.
    const QString streamed(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    QCOMPARE(v->AsString(), streamed);
    if (how == u"edit")
        QCOMPARE(v->AsString(), QStringLiteral("after, and longer"));
    // Equality of the two reads would also hold if both were cut short, so the full length is
    // checked as well.
    if (how == u"large")
        QCOMPARE(v->AsString().size(), 5000);
}

QTEST_GUILESS_MAIN(TSQLiteRecordFormsTest)
#include "TSQLiteRecordFormsTest.moc"
