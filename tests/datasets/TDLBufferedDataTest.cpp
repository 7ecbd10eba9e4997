// Buffered record stores: the window they load, their limits, and their bookmarks.
#include "datasets/TDLBufferedData.h"

#include "datasets/TDLDataSet.h"
#include "values/ByteForms.h"
#include "values/EIntOverflow.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// A dataset whose record count is given, as the SQL dataset knows it from its pager.
class TCountedDataSet : public TDLDataSet
{
public:
    // Tests change this by hand, for example after an insert, since nothing else here keeps it in
    // step with the store.
    int Total = 0;
    int GetUnfilteredCount() const override { return Total; }
};

/// A store over Total records whose owner loads records on request, each with ID = index + 1.
template <class TStore> struct TWindowFixture
{
    // Declared before Store, so the store is destroyed first, while the dataset it was built on
    // still exists.
    TCountedDataSet DataSet;
    std::unique_ptr<TStore> Store;
    // Offsets the store asked for, in order. The size is the number of loads, which shows whether
    // a read was answered from the window in memory.
    QList<qint64> Loads;
    TField *Id = nullptr;

    explicit TWindowFixture(int total, bool smart = false)
    {
        Id = DataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        DataSet.Total = total;
        Store = std::make_unique<TStore>(&DataSet);
        Store->SetSmartBuffering(smart);
        // The handler captures this, so a fixture must stay where it was built.
        Store->OnLoadRecords = [this](TDLBufferedData *store, qint64 offset, qint64 limit) {
            Loads.push_back(offset);
            // A window may reach past the last record: with 600 records and offset 343 the loop
            // ends at 600 and not at 855.
            for (qint64 i = offset; i < std::min<qint64>(offset + limit, DataSet.Total); ++i) {
                auto record = store->CreateRecData(DefaultRecDataClass());
                const QVariant id(i + 1);
                record->SetField(Id, &id);
                store->Append(std::move(record));
            }
        };
    }
    // Reading through GetItems makes the store load a window when the index is not in memory. The
    // result is -1 if there is no record or the field has no value, which no real ID can be.
    qint64 IdAt(int index)
    {
        TDLRecData *record = Store->GetItems(index);
        QVariant id;
        return record && record->GetField(Id, &id) ? id.toLongLong() : -1;
    }
};

} // namespace

class TDLBufferedDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WindowIsCentredWithoutSmartBuffering()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(5000);
        QCOMPARE(fixture.Store->Limit(), 512);
        QCOMPARE(fixture.IdAt(1000), qint64(1001));
        // Half of the limit goes before the wanted index: 1000 - 256 = 744, so the window covers
        // 744 to 1255. Index 800 lies inside it and needs no second load.
        QCOMPARE(fixture.Loads, (QList<qint64>{744}));
        QCOMPARE(fixture.IdAt(800), qint64(801));
        QCOMPARE(fixture.Loads.size(), 1);
        // Record numbers count from 1, so the last loaded index 1255 is record 1256.
        QCOMPARE(fixture.Store->LastRecNo(), qint64(744 + 512));
    }

    void SmartBufferingFollowsTheDirection()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(5000, true);
        const QList<int> reads{0, 512, 2000, 1999, 1742};
        for (int index : reads)
            QCOMPARE(fixture.IdAt(index), qint64(index + 1));
        // Reading ahead starts the window at the index: 0, 512, 2000. The turn back to 1999
        // centres it, 1999 - 256 = 1743. Going back once more, to 1742, makes the window end
        // there, 1742 - 511 = 1231.
        QCOMPARE(fixture.Loads, (QList<qint64>{0, 512, 2000, 1743, 1231}));
    }

    void WindowStopsAtTheEnd()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(600);
        QCOMPARE(fixture.IdAt(599), qint64(600));
        // The window starts at 599 - 256 = 343, which leaves 257 records.
        QCOMPARE(fixture.Store->LoadedCount(), 600 - 343);
        QVERIFY(fixture.Store->GetItems(600) == nullptr);
        // The 343 records before the window are not in memory. Sorting just a part would give a
        // wrong order, so Sortable is false and Sort raises an assertion.
        QVERIFY(!fixture.Store->AllRecordsLoaded());
        QVERIFY(!fixture.Store->Sortable());
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, fixture.Store->Sort(fixture.Id, true));
    }

    void OffsetAndLimitEmptyTheStoreWhenTheyChange()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(100);
        // 10 - 256 is below zero, so the window starts at 0 and takes in the whole set of 100.
        fixture.IdAt(10);
        QCOMPARE(fixture.Store->LoadedCount(), 100);
        QVERIFY(fixture.Store->AllRecordsLoaded());
        // The offset is 0 already, so nothing is dropped; only a real change empties the store.
        fixture.Store->SetOffset(0);
        QCOMPARE(fixture.Store->LoadedCount(), 100);
        try {
            fixture.Store->SetOffset(-1);
            // QFAIL records the failure and returns without throwing, so the catch block below
            // does not see it.
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Invalid offset"));
        }
        fixture.Store->SetLimit(50);
        QCOMPARE(fixture.Store->LoadedCount(), 0);
    }

    void AppendEmptiesAStoreHoldingTwiceTheLimit()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(0);
        // With a limit of 2 the store may grow to 4 records. The fifth Append finds it at that
        // size and empties it first, so only the new record is left.
        fixture.Store->SetLimit(2);
        for (int i = 0; i < 4; ++i)
            fixture.Store->Append(fixture.Store->CreateRecData(DefaultRecDataClass()));
        QCOMPARE(fixture.Store->LoadedCount(), 4);
        fixture.Store->Append(fixture.Store->CreateRecData(DefaultRecDataClass()));
        QCOMPARE(fixture.Store->LoadedCount(), 1);
    }

    void ReadOnlyStoreRefusesDeletes()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(10);
        try {
            fixture.Store->Delete(0);
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Dataset is read-only"));
        }
    }

    void ReadOnlyBookmarksAreRecordNumbers_data()
    {
        // A bookmark here is a four-byte record number counted from 1, valid from 1 to the record
        // count. The last row of the table is refused for its length.
        QTest::addColumn<QByteArray>("bookmark");
        QTest::addColumn<bool>("valid");
        QTest::newRow("first") << CardinalToBytes(1) << true;
        QTest::newRow("last") << CardinalToBytes(10) << true;
        QTest::newRow("beyond the count") << CardinalToBytes(11) << false;
        QTest::newRow("zero") << CardinalToBytes(0) << false;
        QTest::newRow("five bytes") << QByteArray::fromHex("0100000000") << false;
    }

    void ReadOnlyBookmarksAreRecordNumbers()
    {
        QFETCH(QByteArray, bookmark);
        QFETCH(bool, valid);
        TWindowFixture<TDLBufferedReadOnlyData> fixture(10);
        QCOMPARE(fixture.Store->BookmarkValid(bookmark), valid);
        // The index is the record number less one: bookmark 10 gives index 9. Invalid ones are not
        // asked, since zero raises an error.
        if (valid)
            QCOMPARE(fixture.Store->GetBookmarkIndex(bookmark), BytesToInt32(bookmark) - 1);
    }

    void ReadOnlyBookmarkZeroIsAnOverflow()
    {
        TWindowFixture<TDLBufferedReadOnlyData> fixture(10);
        // Record number 0 would give index -1, which is raised as an overflow and not returned.
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, fixture.Store->GetBookmarkIndex(CardinalToBytes(0)));
        // Compared as numbers, so 2 comes before 10. An empty bookmark sorts before a filled one,
        // and two empty ones are equal.
        QCOMPARE(fixture.Store->CompareBookmarks(CardinalToBytes(2), CardinalToBytes(10)), -1);
        QCOMPARE(fixture.Store->CompareBookmarks(QByteArray(), CardinalToBytes(1)), -1);
        QCOMPARE(fixture.Store->CompareBookmarks(CardinalToBytes(1), QByteArray()), 1);
        QCOMPARE(fixture.Store->CompareBookmarks(QByteArray(), QByteArray()), 0);
    }

    void EditableBookmarkFindsItsRecordAfterAnInsert()
    {
        TWindowFixture<TDLBufferedEditableData> fixture(20);
        // The key has to be named before a bookmark is taken, because the key value is what finds
        // the record again once positions have shifted.
        fixture.DataSet.SetKeyFieldNames(QStringLiteral("ID"));
        TDLRecData *record = fixture.Store->GetItems(5);
        record->UpdateBookmark(5);
        const TBookmark bookmark = record->BookmarkData()->GetBookmark();
        QCOMPARE(BytesToInt32(bookmark.left(4)), qint32(TDLBufferedEditableData::Signature));
        QCOMPARE(fixture.Store->GetBookmarkIndex(bookmark), 5);
        auto inserted = fixture.Store->CreateRecData(DefaultRecDataClass());
        const QVariant id(qint64(1000));
        inserted->SetField(fixture.Id, &id);
        fixture.Store->Insert(2, std::move(inserted));
        // The count does not follow the insert by itself, so the test raises it to 21.
        fixture.DataSet.Total = 21;
        // Tells the store that positions may have moved. The old bookmark still says index 5, but
        // its key, ID 6, is now found at index 6, because the new record went in at 2.
        fixture.Store->RecordUpdated();
        QCOMPARE(fixture.Store->GetBookmarkIndex(bookmark), 6);
        QCOMPARE(fixture.IdAt(6), qint64(6));
        QVERIFY(fixture.Store->BookmarkValid(bookmark));
        QVERIFY(!fixture.Store->BookmarkValid(QByteArray(15, '\0')));
    }

    void EditableBookmarksOfDifferentUpdatesCompareByKeyBytes()
    {
        TWindowFixture<TDLBufferedEditableData> fixture(20);
        fixture.DataSet.SetKeyFieldNames(QStringLiteral("ID"));
        TDLRecData *first = fixture.Store->GetItems(0);
        TDLRecData *second = fixture.Store->GetItems(1);
        // Record number 9 with key 1, taken before an update; record number 2 with key 2 after.
        static_cast<TBufferedEditableBookmarkData *>(first->BookmarkData())->SetRecNo(9);
        const TBookmark before = first->BookmarkData()->GetBookmark();
        // Starts a new update: bookmarks taken before and after it carry record numbers that
        // cannot be compared with each other.
        fixture.Store->RecordUpdated();
        second->UpdateBookmark(1);
        const TBookmark after = second->BookmarkData()->GetBookmark();
        // The updates differ, so the keys decide: 1 is below 2, although record number 9 is above
        // 2.
        QCOMPARE(fixture.Store->CompareBookmarks(before, after), -1);
        QCOMPARE(fixture.Store->CompareBookmarks(after, before), 1);
        // Taken again after the update, this bookmark still has record number 9 but now belongs to
        // the same update as the other one. The record numbers decide, 9 against 2, and the result
        // turns to 1.
        const TBookmark sameUpdate = first->BookmarkData()->GetBookmark();
        QCOMPARE(fixture.Store->CompareBookmarks(sameUpdate, after), 1);
    }
};

QTEST_GUILESS_MAIN(TDLBufferedDataTest)
#include "TDLBufferedDataTest.moc"
