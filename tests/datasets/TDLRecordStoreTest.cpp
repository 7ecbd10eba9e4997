// The record store under the work that its slot layout can break: values that change form or
// size, a field list that grows while open, blobs beyond the blob cache, bookmarks across posts,
// and client filters and locates whose constants need converting.
#include "datasets/TBlobCache.h"
#include "datasets/TDLMemDataSet.h"
#include "values/ByteForms.h"

#include <QTest>

#include <memory>

using namespace Tallowin;

namespace {

/// ID (ftLargeint), CODE (ftInteger), NAME (ftString 20), AMOUNT (ftFloat), FLAG (ftBoolean),
/// open, with rows (i, i % 3, "name <i>", i * 0.5, i is even) for i = 1 .. rows.
struct TStoreFixture
{
    TDLMemDataSet DataSet;
    TField *Id;
    TField *Code;
    TField *Name;
    TField *Amount;
    TField *Flag;

    explicit TStoreFixture(int rows)
    {
        Id = DataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        Code = DataSet.AddField(QStringLiteral("CODE"), TFieldType::ftInteger);
        Name = DataSet.AddField(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Amount = DataSet.AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
        Flag = DataSet.AddField(QStringLiteral("FLAG"), TFieldType::ftBoolean);
        DataSet.Open();
        for (int i = 1; i <= rows; ++i)
            DataSet.AppendRecord({qint64(i), i % 3, QStringLiteral("name %1").arg(i), i * 0.5, i % 2 == 0});
        DataSet.First();
    }

    QList<qint64> FilteredIds(const QString &filter)
    {
        DataSet.SetFilterText(filter);
        DataSet.SetFiltered(true);
        QList<qint64> ids;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
            ids.push_back(Id->AsLargeInt());
        DataSet.SetFiltered(false);
        return ids;
    }
};

} // namespace

class TDLRecordStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EditedValuesChangeSizeAndForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::newRow("text grows") << "NAME" << QVariant(QStringLiteral("ab")) << QVariant(QString(1000, u'x'));
        QTest::newRow("text shrinks") << "NAME" << QVariant(QString(300, u'y')) << QVariant(QStringLiteral("z"));
        QTest::newRow("text to empty") << "NAME" << QVariant(QStringLiteral("abc")) << QVariant(QString(u""_qs));
        QTest::newRow("integer") << "CODE" << QVariant(7) << QVariant(-2147483647 - 1);
        QTest::newRow("large integer") << "ID" << QVariant(qint64(1)) << QVariant(qint64(1) << 62);
        QTest::newRow("float") << "AMOUNT" << QVariant(0.25) << QVariant(-1e300);
        QTest::newRow("boolean") << "FLAG" << QVariant(true) << QVariant(false);
        QTest::newRow("value to null") << "CODE" << QVariant(5) << QVariant();
        QTest::newRow("null to value") << "NAME" << QVariant() << QVariant(QStringLiteral("back"));
    }
    void EditedValuesChangeSizeAndForm()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        TStoreFixture fixture(3);
        TField *target = fixture.DataSet.FieldByName(field);
        fixture.DataSet.Edit();
        target->SetAsVariant(first);
        fixture.DataSet.Post();
        fixture.DataSet.Edit();
        target->SetAsVariant(second);
        fixture.DataSet.Post();
        // Away and back: the value comes from the store, not from the edit buffer.
        fixture.DataSet.Last();
        fixture.DataSet.First();
        QCOMPARE(target->IsNull(), second.isNull());
        if (!second.isNull())
            QCOMPARE(target->AsVariant(), second);
        QCOMPARE(fixture.Id->AsLargeInt() == 1 || field == QLatin1String("ID"), true);
        QCOMPARE(fixture.DataSet.RecordCount(), 3);
    }

    void RawBytesAndTypedValuesMeet_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << "CODE" << Int32ToBytes(-12) << QVariant(-12);
        QTest::newRow("large integer") << "ID" << Int64ToBytes(1234567890123LL) << QVariant(qint64(1234567890123LL));
        QTest::newRow("float") << "AMOUNT" << DoubleToBytes(2.75) << QVariant(2.75);
        QTest::newRow("boolean") << "FLAG" << ByteToBytes(1) << QVariant(true);
        QTest::newRow("text") << "NAME" << StringToBytes(QStringLiteral("raw text"))
                              << QVariant(QStringLiteral("raw text"));
    }
    void RawBytesAndTypedValuesMeet()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, value);
        TStoreFixture fixture(1);
        TField *target = fixture.DataSet.FieldByName(field);
        // Bytes in, typed value out.
        fixture.DataSet.Edit();
        fixture.DataSet.SetRawFieldData(target, bytes, true);
        QCOMPARE(target->AsVariant(), value);
        fixture.DataSet.Post();
        QCOMPARE(target->AsVariant(), value);
        // Typed value in, the same bytes out, before and after the post.
        fixture.DataSet.Edit();
        target->SetAsVariant(value);
        QByteArray raw;
        QVERIFY(fixture.DataSet.GetRawFieldData(target, raw));
        QCOMPARE(raw, bytes);
        fixture.DataSet.Post();
        QVERIFY(fixture.DataSet.GetRawFieldData(target, raw));
        QCOMPARE(raw, bytes);
    }

    void FieldAddedWhileOpenGetsItsSlotOnReopen()
    {
        TStoreFixture fixture(2);
        TField *extra = fixture.DataSet.AddField(FieldClass(TFieldType::ftLargeint)());
        extra->SetFieldName(QStringLiteral("EXTRA"));
        // The open store was made before the field: reading it is a range error, the others read on.
        QVERIFY_THROWS_EXCEPTION(ECustomException, extra->AsLargeInt());
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(1));
        QCOMPARE(fixture.Name->AsString(), QStringLiteral("name 1"));
        fixture.DataSet.Close();
        fixture.DataSet.Open();
        fixture.DataSet.AppendRecord({qint64(9), 1, QStringLiteral("nine"), 4.5, true, qint64(99)});
        fixture.DataSet.First();
        QCOMPARE(extra->AsLargeInt(), qint64(99));
        QCOMPARE(fixture.Name->AsString(), QStringLiteral("nine"));
    }

    void BlobLargerThanTheCacheIsKept_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("below the limit") << 32;
        QTest::newRow("above the limit") << 4096;
    }
    void BlobLargerThanTheCacheIsKept()
    {
        QFETCH(int, size);
        const qint64 oldLimit = BlobCache().Limit();
        BlobCache().SetLimit(256);
        const auto restore = qScopeGuard([oldLimit] { BlobCache().SetLimit(oldLimit); });
        TDLMemDataSet dataSet;
        TField *id = dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        TField *blob = dataSet.AddField(QStringLiteral("DATA"), TFieldType::ftBlob);
        dataSet.Open();
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        for (qint64 n = 1; n <= 3; ++n) {
            dataSet.Append();
            id->SetAsLargeInt(n);
            blob->SetAsBytes(bytes);
            dataSet.Post();
        }
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            QCOMPARE(blob->AsBytes(), bytes);
    }

    void BookmarkTakenBeforeAPostFindsItsRecord_data()
    {
        QTest::addColumn<QString>("post");
        QTest::newRow("append") << "append";
        QTest::newRow("insert before it") << "insert";
        QTest::newRow("edit of it") << "edit";
        QTest::newRow("delete of another") << "delete";
    }
    void BookmarkTakenBeforeAPostFindsItsRecord()
    {
        QFETCH(QString, post);
        TStoreFixture fixture(5);
        fixture.DataSet.MoveBy(2);
        const TBookmark bookmark = fixture.DataSet.GetBookmark();
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(3));
        if (post == QLatin1String("append")) {
            fixture.DataSet.AppendRecord({qint64(6), 0, QStringLiteral("six"), 3.0, true});
        } else if (post == QLatin1String("insert")) {
            fixture.DataSet.First();
            fixture.DataSet.Insert();
            fixture.Id->SetAsLargeInt(0);
            fixture.DataSet.Post();
        } else if (post == QLatin1String("edit")) {
            fixture.DataSet.Edit();
            fixture.Name->SetAsString(QStringLiteral("a much longer name than before"));
            fixture.DataSet.Post();
        } else {
            fixture.DataSet.First();
            fixture.DataSet.Delete();
        }
        fixture.DataSet.First();
        QVERIFY(fixture.DataSet.BookmarkValid(bookmark));
        fixture.DataSet.GotoBookmark(bookmark);
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(3));
        QCOMPARE(fixture.Name->AsString(), post == QLatin1String("edit")
                                               ? QStringLiteral("a much longer name than before")
                                               : QStringLiteral("name 3"));
    }

    void FilterConstantsAreConvertedAsTheExpressionDoes_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("ids");
        // Rows 1 .. 6: CODE 1 2 0 1 2 0, NAME "name <i>", AMOUNT i / 2, FLAG odd false, even true.
        QTest::newRow("integer") << "CODE = 2" << QList<qint64>{2, 5};
        QTest::newRow("integer as text") << "CODE = '2'" << QList<qint64>{2, 5};
        QTest::newRow("integer as float") << "CODE = 2.0" << QList<qint64>{2, 5};
        QTest::newRow("float against integer") << "AMOUNT >= 2" << QList<qint64>{4, 5, 6};
        QTest::newRow("float against text") << "AMOUNT < '1.5'" << QList<qint64>{1, 2};
        QTest::newRow("boolean") << "FLAG = TRUE" << QList<qint64>{2, 4, 6};
        QTest::newRow("boolean as -1") << "FLAG = -1" << QList<qint64>{2, 4, 6};
        QTest::newRow("boolean as 0") << "FLAG = 0" << QList<qint64>{1, 3, 5};
        QTest::newRow("text") << "NAME = 'name 4'" << QList<qint64>{4};
        QTest::newRow("text ordering") << "NAME > 'name 4'" << QList<qint64>{5, 6};
        QTest::newRow("text against number fails") << "NAME = 4" << QList<qint64>{};
        QTest::newRow("null constant") << "CODE = NULL" << QList<qint64>{};
        QTest::newRow("is not null") << "NAME IS NOT NULL" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("not") << "NOT (CODE = 0)" << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("or of and") << "(CODE = 1) AND (FLAG = FALSE) OR (ID = 6)" << QList<qint64>{1, 6};
        QTest::newRow("bracketed names") << "[CODE] = 0" << QList<qint64>{3, 6};
        QTest::newRow("field case") << "code = 0" << QList<qint64>{3, 6};
        QTest::newRow("bare integer field") << "CODE" << QList<qint64>{};
        QTest::newRow("unknown field") << "NOPE = 1" << QList<qint64>{};
        QTest::newRow("like") << "NAME LIKE '%5'" << QList<qint64>{5};
    }
    void FilterConstantsAreConvertedAsTheExpressionDoes()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, ids);
        TStoreFixture fixture(6);
        QCOMPARE(fixture.FilteredIds(filter), ids);
        // Read a second time: now from the form the first reading prepared.
        QCOMPARE(fixture.FilteredIds(filter), ids);
    }

    void FilterFollowsEditedRecords()
    {
        TStoreFixture fixture(4);
        fixture.DataSet.SetFilterText(QStringLiteral("CODE = 1"));
        fixture.DataSet.SetFiltered(true);
        QCOMPARE(fixture.DataSet.RecordCount(), 2);
        fixture.DataSet.Edit();
        fixture.Code->SetAsInteger(0);
        fixture.DataSet.Post();
        QCOMPARE(fixture.DataSet.RecordCount(), 1);
        fixture.DataSet.First();
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(4));
    }

    void LocateConvertsItsKeys_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<int>("options"); // 1 case-insensitive, 2 partial
        QTest::addColumn<qint64>("id");   // 0: not found
        QTest::newRow("large integer from int") << "ID" << QVariant(4) << 0 << qint64(4);
        QTest::newRow("large integer from text") << "ID" << QVariant(QStringLiteral("5")) << 0 << qint64(5);
        QTest::newRow("integer from float") << "CODE" << QVariant(2.0) << 0 << qint64(2);
        QTest::newRow("boolean") << "FLAG" << QVariant(true) << 0 << qint64(2);
        QTest::newRow("text") << "NAME" << QVariant(QStringLiteral("name 6")) << 0 << qint64(6);
        QTest::newRow("text ignoring case") << "NAME" << QVariant(QStringLiteral("NAME 3")) << 1 << qint64(3);
        QTest::newRow("text partial") << "NAME" << QVariant(QStringLiteral("name 5")) << 2 << qint64(5);
        QTest::newRow("text with trailing blanks") << "NAME" << QVariant(QStringLiteral("name 2  ")) << 0 << qint64(2);
        QTest::newRow("two fields") << "CODE;FLAG" << QVariant(QVariantList{0, false}) << 0 << qint64(3);
        QTest::newRow("null key") << "NAME" << QVariant() << 0 << qint64(0);
        QTest::newRow("missing") << "ID" << QVariant(qint64(99)) << 0 << qint64(0);
    }
    void LocateConvertsItsKeys()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, key);
        QFETCH(int, options);
        QFETCH(qint64, id);
        TStoreFixture fixture(6);
        fixture.DataSet.MoveBy(1);
        TLocateOptions locateOptions;
        if (options & 1)
            locateOptions.insert(TLocateOption::loCaseInsensitive);
        if (options & 2)
            locateOptions.insert(TLocateOption::loPartialKey);
        const bool found = fixture.DataSet.Locate(fields, key, locateOptions);
        QCOMPARE(found, id != 0);
        // A failed search leaves the cursor where it was.
        QCOMPARE(fixture.Id->AsLargeInt(), id != 0 ? id : qint64(2));
        QCOMPARE(fixture.DataSet.Bof(), false);
        QCOMPARE(fixture.DataSet.Eof(), false);
    }
};

QTEST_GUILESS_MAIN(TDLRecordStoreTest)
#include "TDLRecordStoreTest.moc"
