// Records of the record store: byte forms, flag bits, the record-number column, copying,
// streaming, ordering, the live-object check and the blob cache.
#include "datasets/TDLRecData.h"

#include "datasets/TBlobCache.h"
#include "datasets/TDLMemDataSet.h"
#include "values/ByteForms.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <thread>
#include <vector>

using namespace Tallowin;

namespace {

/// An open in-memory dataset with one field per byte-form type and the record-number column.
struct TTypedFixture
{
    // Tests declare the fixture ahead of the records they make from it, so at the end of a test
    // C++ destroys the records first, while this dataset still exists.
    TDLMemDataSet DataSet;

    // All fields are added before Open, because a store lays out its slots when it is opened; a
    // field added later has no slot until the dataset is reopened.
    TTypedFixture()
    {
        DataSet.AddField(QStringLiteral("S"), TFieldType::ftString, 10);
        DataSet.AddField(QStringLiteral("I"), TFieldType::ftInteger);
        DataSet.AddField(QStringLiteral("B"), TFieldType::ftBoolean);
        DataSet.AddField(QStringLiteral("F"), TFieldType::ftFloat);
        DataSet.AddField(QStringLiteral("C"), TFieldType::ftCurrency);
        DataSet.AddField(QStringLiteral("D"), TFieldType::ftDateTime);
        DataSet.AddField(QStringLiteral("W"), TFieldType::ftWideString, 10);
        DataSet.AddField(QStringLiteral("L"), TFieldType::ftLargeint);
        DataSet.AddField(QStringLiteral("G"), TFieldType::ftGuid);
        DataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        DataSet.AddField(QStringLiteral("Y"), TFieldType::ftGraphic);
        // By type this column is the same as L, so a test that needs its special behaviour has to
        // fetch it by RecordNumberFieldName.
        DataSet.AddField(RecordNumberFieldName, TFieldType::ftLargeint);
        DataSet.Open();
    }
    TField *Field(const QString &name) { return DataSet.FieldByName(name); }
    // The record is not a row of the dataset. The caller owns it and can examine it without cursor
    // moves, editing or posting.
    std::unique_ptr<TDLRecData> NewRecord() { return DataSet.CreateRecData(); }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows, and
// the slot of the same name without the ending runs once per row.
class TDLRecDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows written as hex fix the byte order independently of the conversion helpers. The rows
    // that call StringToBytes or DoubleToBytes show only that the record agrees with those
    // helpers.
    void StoresAndReadsBackEachByteForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");

        // S is declared with size 10 and the text has 13 characters, so the expected bytes hold
        // the whole text: the declared size does not limit what a record stores.
        QTest::newRow("string, UTF-16 and never cut")
            << "S" << QVariant(QStringLiteral("0123456789ABC")) << StringToBytes(QStringLiteral("0123456789ABC"));
        // -2 is FFFFFFFE in 32-bit two's complement, and the lowest byte comes first: FE FF FF FF.
        QTest::newRow("integer") << "I" << QVariant(-2) << QByteArray::fromHex("FEFFFFFF");
        QTest::newRow("boolean") << "B" << QVariant(true) << QByteArray::fromHex("01");
        // 1.0 is 3FF0000000000000 as an IEEE double; stored lowest byte first, it ends in F0 3F.
        QTest::newRow("float") << "F" << QVariant(1.0) << QByteArray::fromHex("000000000000F03F");
        QTest::newRow("currency as a double") << "C" << QVariant(1.0) << QByteArray::fromHex("000000000000F03F");
        QTest::newRow("date-time") << "D" << QVariant(-1.25) << DoubleToBytes(-1.25);
        QTest::newRow("wide string") << "W" << QVariant(QStringLiteral("äb")) << StringToBytes(QStringLiteral("äb"));
        // All eight bytes differ, so a swap of any two would show: 01 02 .. 08 is stored as 08 07
        // .. 01.
        QTest::newRow("largeint") << "L" << QVariant(qint64(0x0102030405060708))
                                  << QByteArray::fromHex("0807060504030201");
        const QUuid guid(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
        // The first three groups are numbers stored lowest byte first (00112233 becomes 33221100,
        // 4455 becomes 5544, 6677 becomes 7766); the last eight bytes keep their written order.
        QTest::newRow("guid in memory order")
            << "G" << QVariant::fromValue(guid) << QByteArray::fromHex("33221100554477668899AABBCCDDEEFF");
    }

    void StoresAndReadsBackEachByteForm()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        TTypedFixture fixture;
        auto record = fixture.NewRecord();
        TField *f = fixture.Field(field);
        // SetField takes the address of the value because a null pointer has a meaning of its own:
        // it sets the field to null.
        record->SetField(f, &value);
        QCOMPARE(record->GetRawData(f), bytes);
        // One SetField call must set both bits, has-data and modified, besides storing the bytes.
        QVERIFY(record->GetHasData(f));
        QVERIFY(record->GetModified(f));
        QVariant read;
        QVERIFY(record->GetField(f, &read));
        QCOMPARE(read, value);
    }

    // The bytes are chosen so that a partial read would show. The four float bytes are 1.0 in
    // single precision, and the first four of the five integer bytes are 1, yet 0.0 and 0 are
    // expected.
    void ReadsWrongLengthsAsTheDefault_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("float of 4 bytes") << "F" << QByteArray::fromHex("0000803F") << QVariant(0.0);
        QTest::newRow("guid of 15 bytes") << "G" << QByteArray(15, '\x11') << QVariant::fromValue(QUuid());
        QTest::newRow("boolean of 2 bytes") << "B" << QByteArray::fromHex("0101") << QVariant(false);
        QTest::newRow("integer of 5 bytes") << "I" << QByteArray::fromHex("0100000000") << QVariant(0);
    }

    void ReadsWrongLengthsAsTheDefault()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        TTypedFixture fixture;
        auto record = fixture.NewRecord();
        TField *f = fixture.Field(field);
        // SetRawData accepts bytes of any length; the length is judged only when GetField decodes
        // them.
        record->SetRawData(f, bytes);
        // The has-data bit is set explicitly so that GetField goes on to decode the bytes instead
        // of reporting null.
        record->SetHasData(f, true);
        QVariant read;
        // GetField still returns true: bytes of the wrong length read as a value, the type's
        // default, and not as null.
        QVERIFY(record->GetField(f, &read));
        QCOMPARE(read, expected);
    }

    void SettingNullLeavesAnEmptyModifiedField()
    {
        TTypedFixture fixture;
        auto record = fixture.NewRecord();
        TField *f = fixture.Field(QStringLiteral("I"));
        const QVariant value(5);
        // A value goes in first, so that the null that follows has bytes and a has-data bit to
        // remove.
        record->SetField(f, &value);
        record->SetField(f, nullptr);
        QVERIFY(!record->GetHasData(f));
        // The modified bit stays set, which tells a field set to null from one that was not
        // written at all.
        QVERIFY(record->GetModified(f));
        QVERIFY(record->GetRawData(f).isEmpty());
        // For a null field GetField returns false and must leave the output variable alone, so a
        // marker text is put there beforehand. Callers cannot rely on it being cleared.
        QVariant untouched(QStringLiteral("untouched"));
        QVERIFY(!record->GetField(f, &untouched));
        QCOMPARE(untouched, QVariant(QStringLiteral("untouched")));
    }

    void AssignMarksEveryFieldModified()
    {
        TTypedFixture fixture;
        auto source = fixture.NewRecord();
        auto target = fixture.NewRecord();
        const QVariant value(7);
        source->SetField(fixture.Field(QStringLiteral("I")), &value);
        // With the source's modified bits cleared, the bits found in the target can come only from
        // Assign itself, not from a copy of the source's flags.
        source->ClearModifiedFlag();
        target->Assign(*source);
        QVERIFY(target->GetModified(fixture.Field(QStringLiteral("I"))));
        // S was not written in the source. The target's field is marked modified all the same, but
        // stays without data.
        QVERIFY(target->GetModified(fixture.Field(QStringLiteral("S"))));
        QVERIFY(!target->GetHasData(fixture.Field(QStringLiteral("S"))));
        QCOMPARE(target->GetRawData(fixture.Field(QStringLiteral("I"))), Int32ToBytes(7));
    }

    void RecordNumberFieldIgnoresWritesAndShowsTheIndex()
    {
        TTypedFixture fixture;
        auto record = fixture.NewRecord();
        TField *number = fixture.Field(RecordNumberFieldName);
        // The column counts as having data in a new record, before anything is written to it.
        QVERIFY(record->GetHasData(number));
        const QVariant value(qint64(99));
        // SetField, SetRawData and SetModified are each tried, since each could change the slot by
        // its own route; none may leave a trace.
        record->SetField(number, &value);
        record->SetRawData(number, Int64ToBytes(5));
        record->SetModified(number, true);
        QVERIFY(!record->GetModified(number));
        QVariant read;
        record->GetField(number, &read);
        QCOMPARE(read.toLongLong(), qint64(0));
        // The value is taken from the record's index, so a changed index shows at the next read
        // without any write to the field.
        record->SetIndex(7);
        record->GetField(number, &read);
        QCOMPARE(read.toLongLong(), qint64(7));
    }

    void SavesFlagLengthAndBytesPerField()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("A"), TFieldType::ftBlob);
        dataSet.AddField(QStringLiteral("B"), TFieldType::ftInteger);
        dataSet.Open();
        auto record = dataSet.CreateRecData();
        record->SetRawData(dataSet.FieldByName(QStringLiteral("A")), QByteArray("abc"));
        record->SetHasData(dataSet.FieldByName(QStringLiteral("A")), true);
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        record->SaveToStream(stream);
        // A takes 1 flag byte, 4 length bytes and 3 data bytes; B was not written but still takes
        // its flag and a length of 0. That makes 8 + 5 = 13 bytes, with no room for names or
        // types, so a stream can be read only by a record with the same fields in the same order.
        QCOMPARE(stream.data().size(), 1 + 4 + 3 + 1 + 4 + 0);
        // Flag byte 03, then the length 3 as a 32-bit number with the lowest byte first, then the
        // letters a, b, c.
        QCOMPARE(stream.data().left(8), QByteArray::fromHex("0303000000616263"));
        auto copy = dataSet.CreateRecData();
        // Saving left the position at the end of the buffer, so loading has to start again from 0.
        stream.seek(0);
        copy->LoadFromStream(stream);
        QCOMPARE(copy->GetRawData(dataSet.FieldByName(QStringLiteral("A"))), QByteArray("abc"));
        // A field saved without data must load as null, not as an integer with the default value
        // 0.
        QVERIFY(!copy->GetHasData(dataSet.FieldByName(QStringLiteral("B"))));
    }

    void ComparesByFieldType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");
        // The row name gives the sorted order, while a is -1 and b is -2, so a is the greater and
        // the result is positive. Compared as unsigned bit patterns, the two would come out the
        // other way round.
        QTest::newRow("currency -2 before -1") << "C" << QVariant(-1.0) << QVariant(-2.0) << 1;
        // As an unsigned number the bytes of -1 would be the largest 32-bit value, so this row
        // fails unless the comparison is signed.
        QTest::newRow("integer signed") << "I" << QVariant(-1) << QVariant(1) << -1;
        QTest::newRow("largeint equal") << "L" << QVariant(qint64(5)) << QVariant(qint64(5)) << 0;
        // An invalid QVariant stands for null. Null sorts before 0 here, so it is not compared as
        // the default value of the type.
        QTest::newRow("null first") << "I" << QVariant() << QVariant(0) << -1;
        QTest::newRow("two nulls") << "I" << QVariant() << QVariant() << 0;
        QTest::newRow("texts by bytes") << "W" << QVariant(QStringLiteral("b")) << QVariant(QStringLiteral("a")) << 1;
    }

    void ComparesByFieldType()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, order);
        TTypedFixture fixture;
        auto x = fixture.NewRecord();
        auto y = fixture.NewRecord();
        TField *f = fixture.Field(field);
        // For null the slot is left unwritten instead of being set to null.
        if (a.isValid())
            x->SetField(f, &a);
        if (b.isValid())
            y->SetField(f, &b);
        const int result = x->CompareTo(y.get(), f);
        // Only the sign of CompareTo counts. The subtraction reduces any result to -1, 0 or 1: 5
        // gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        QCOMPARE((result > 0) - (result < 0), order);
    }

    void ReportsUseOfADestroyedObject()
    {
        // The derived type gives the test a public way to replace the signature that CheckValid
        // examines.
        struct TProbe : TDLRecValidObject
        {
            void Set(const char *signature) { SetSignature(signature); }
        };
        TProbe probe;
        // A live object with its signature intact passes without throwing, which is the baseline
        // for the failures below.
        probe.CheckValid();
        probe.Set("");
        try {
            probe.CheckValid();
            // Reached only if CheckValid did not throw. QFAIL records the failure and returns from
            // the test.
            QFAIL("no error");
        } catch (const ECustomException &error) {
            // Errors 224 and 225 share their text, so the number alone tells an empty signature
            // from a wrong one.
            QCOMPARE(error.Message(), QStringLiteral("Error 224. Accessing uninitialized object."));
        }
        probe.Set("garbage");
        try {
            probe.CheckValid();
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Error 225. Accessing uninitialized object."));
        }
        // A char array has no alignment of its own to speak of, so alignas gives it the alignment
        // that placement new needs for a TProbe.
        alignas(TProbe) unsigned char storage[sizeof(TProbe)];
        auto *gone = new (storage) TProbe();
        // An object made by placement new has its destructor called by hand; its storage is an
        // array on the stack and is not freed with it.
        gone->~TProbe();
        try {
            reinterpret_cast<TProbe *>(storage)->CheckValid();
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Error 223. Accessing destroyed object."));
        }
    }

    void SubstitutesUnsupportedTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("expected");
        using FT = TFieldType;
        // Small integers are widened to ftLargeint, although ftInteger further down is kept as it
        // is. A substitute is therefore not always the nearest type in size.
        QTest::newRow("smallint") << int(FT::ftSmallint) << int(FT::ftLargeint);
        QTest::newRow("fmtbcd") << int(FT::ftFMTBcd) << int(FT::ftFloat);
        QTest::newRow("bytes") << int(FT::ftBytes) << int(FT::ftBlob);
        QTest::newRow("timestamp") << int(FT::ftTimeStamp) << int(FT::ftWideString);
        QTest::newRow("guid kept") << int(FT::ftGuid) << int(FT::ftGuid);
        QTest::newRow("oraclob") << int(FT::ftOraClob) << int(FT::ftMemo);
        // ftUnknown is the answer for a type that gets no substitute.
        QTest::newRow("dataset") << int(FT::ftDataSet) << int(FT::ftUnknown);
        QTest::newRow("integer kept by the base store") << int(FT::ftInteger) << int(FT::ftInteger);
    }

    void SubstitutesUnsupportedTypes()
    {
        QFETCH(int, type);
        QFETCH(int, expected);
        TDLMemDataSet dataSet;
        // The dataset has no fields and is not open, so the answer depends on the type alone.
        QCOMPARE(int(dataSet.DataTypeToSupportedDataType(static_cast<TFieldType>(type))), expected);
    }

    void BlobCacheDiscardsOlderRecordsOverTheLimit()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        dataSet.AddField(QStringLiteral("N"), TFieldType::ftInteger);
        dataSet.Open();
        TField *blob = dataSet.FieldByName(QStringLiteral("X"));
        TField *number = dataSet.FieldByName(QStringLiteral("N"));
        // The cache is reached through one function and shared by the records of different
        // datasets, so a test that changes its limit has to put the old one back.
        const qint64 oldLimit = BlobCache().Limit();
        BlobCache().SetLimit(128); // 100 and 40 bytes stand for 100 MiB and 40 MiB
        auto older = dataSet.CreateRecData();
        auto newer = dataSet.CreateRecData();
        const QVariant one(1);
        // A value outside the blob goes into the older record, to show later that discarding
        // removes blobs only.
        older->SetField(number, &one);
        older->SetRawData(blob, QByteArray(100, 'a'));
        QVERIFY(BlobCache().Contains(older.get()));
        // 40 + 100 = 140 bytes exceed 128. Counting starts at the newest record, so the 40 bytes
        // stay and the older record's 100 are discarded.
        newer->SetRawData(blob, QByteArray(40, 'b'));
        // The limit is put back ahead of the checks that follow, because a QVERIFY that fails
        // returns at once.
        BlobCache().SetLimit(oldLimit);
        QVERIFY(!BlobCache().Contains(older.get()));
        QVERIFY(older->GetRawData(blob).isEmpty());
        // GetFullData tells a blob that was discarded from one that is simply empty; the raw bytes
        // are empty in both cases.
        QVERIFY(!older->GetFullData(blob));
        QCOMPARE(older->GetRawData(number), Int32ToBytes(1));
        QVERIFY(BlobCache().Contains(newer.get()));
        QCOMPARE(newer->GetRawData(blob).size(), 40);
        newer.reset();
        QVERIFY(BlobCache().Count() >= 0);
    }

    // Blobs written one after another under a limit of 128 bytes: the newest records whose
    // bytes add up to at most the limit keep them; the first over it and every older one lose
    // them. A record written again is counted with its new size.
    void BlobCacheKeepsTheNewestRecordsWithinTheLimit_data()
    {
        QTest::addColumn<QList<int>>("writes"); // record, size, record, size, ...
        QTest::addColumn<QList<int>>("kept");   // the records still listed at the end

        // 3 * 40 = 120 bytes, under 128. The fourth record is not written, so it must not be
        // listed.
        QTest::newRow("all within") << QList<int>{0, 40, 1, 40, 2, 40} << QList<int>{0, 1, 2};
        // 64 + 64 is exactly 128, and a sum equal to the limit still fits.
        QTest::newRow("exactly at the limit") << QList<int>{0, 64, 1, 64} << QList<int>{0, 1};
        // From the newest back: 50, 100, then 150 is over the limit, so record 0 goes.
        QTest::newRow("oldest goes") << QList<int>{0, 50, 1, 50, 2, 50} << QList<int>{1, 2};
        QTest::newRow("two oldest go") << QList<int>{0, 60, 1, 60, 2, 60, 3, 60} << QList<int>{2, 3};
        // Record 1 exceeds the limit by itself and loses its bytes. Record 0 goes too, although
        // its 10 bytes would fit, because everything older than the first one over is dropped.
        QTest::newRow("newest alone over the limit") << QList<int>{0, 10, 1, 200} << QList<int>{};
        // Writing record 0 again does not make it newer. When record 2 arrives the sums are 1, 11
        // and 211, so record 0 goes and record 1 stays.
        QTest::newRow("grown record counted at the next add")
            << QList<int>{0, 10, 1, 10, 0, 200, 2, 1} << QList<int>{1, 2};
        // The sum is 100 + 10 = 110 with the new size of record 0; with its old size it would be
        // 200 and record 0 would go.
        QTest::newRow("shrunk record counted at the next add") << QList<int>{0, 100, 0, 10, 1, 100} << QList<int>{0, 1};
    }

    void BlobCacheKeepsTheNewestRecordsWithinTheLimit()
    {
        QFETCH(QList<int>, writes);
        QFETCH(QList<int>, kept);
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        dataSet.Open();
        TField *blob = dataSet.FieldByName(QStringLiteral("X"));
        const qint64 oldLimit = BlobCache().Limit();
        // Blobs listed before the test began are part of the total, so the byte checks below are
        // relative to this value.
        const qint64 bytesBefore = BlobCache().ListedBytes();
        // The guard restores the limit on every way out, including the early return of a failed
        // QCOMPARE.
        const auto restore = qScopeGuard([oldLimit] { BlobCache().SetLimit(oldLimit); });
        BlobCache().SetLimit(bytesBefore + 128);
        std::vector<std::unique_ptr<TDLRecData>> records;
        for (int i = 0; i < 4; ++i)
            records.push_back(dataSet.CreateRecData());
        // The list is read in pairs: {0, 50, 1, 50} writes 50 bytes to record 0 and then 50 to
        // record 1. A record may occur more than once.
        for (int i = 0; i + 1 < writes.size(); i += 2)
            records[static_cast<size_t>(writes[i])]->SetRawData(blob, QByteArray(writes[i + 1], 'b'));
        qint64 keptBytes = 0;
        for (int i = 0; i < 4; ++i) {
            const TDLRecData *record = records[static_cast<size_t>(i)].get();
            QCOMPARE(BlobCache().Contains(record), kept.contains(i));
            // A record that is not listed holds no blob bytes, whether it was dropped or not
            // written at all.
            if (!kept.contains(i))
                QCOMPARE(record->TotalBlobSize(), qint64(0));
            keptBytes += record->TotalBlobSize();
        }
        // The cache's running total must match the sizes the records report themselves, also after
        // drops and rewrites.
        QCOMPARE(BlobCache().ListedBytes(), bytesBefore + keptBytes);
        // Freeing the records must take their bytes off the total as well as their entries off the
        // list.
        records.clear();
        QCOMPARE(BlobCache().ListedBytes(), bytesBefore);
    }

    // Records leave the cache when they are freed, whichever order they are freed in, whether
    // or not they ever held a blob, also when the last listed one is freed on another thread.
    void BlobCacheForgetsEveryFreedRecord_data()
    {
        QTest::addColumn<QList<int>>("blobSizes"); // per record; 0: no blob written
        QTest::addColumn<QList<int>>("freeOrder");
        QTest::addColumn<bool>("lastOnAnotherThread");

        QTest::newRow("no record holds a blob") << QList<int>{0, 0} << QList<int>{0, 1} << false;
        QTest::newRow("blobless freed while one is listed") << QList<int>{10, 0} << QList<int>{1, 0} << false;
        QTest::newRow("listed freed first") << QList<int>{10, 0, 20} << QList<int>{0, 1, 2} << false;
        QTest::newRow("newest listed freed first") << QList<int>{10, 20} << QList<int>{1, 0} << false;
        // 60 + 100 = 160 is over 128, so record 0 has already left the list when it is freed;
        // freeing it must not lower the count a second time.
        QTest::newRow("one dropped over the limit") << QList<int>{100, 60} << QList<int>{0, 1} << false;
        QTest::newRow("last listed freed on another thread") << QList<int>{10, 20} << QList<int>{0, 1} << true;
    }

    void BlobCacheForgetsEveryFreedRecord()
    {
        QFETCH(QList<int>, blobSizes);
        QFETCH(QList<int>, freeOrder);
        QFETCH(bool, lastOnAnotherThread);
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        dataSet.Open();
        TField *blob = dataSet.FieldByName(QStringLiteral("X"));
        const int countBefore = BlobCache().Count();
        const qint64 oldLimit = BlobCache().Limit();
        const auto restore = qScopeGuard([oldLimit] { BlobCache().SetLimit(oldLimit); });
        BlobCache().SetLimit(128);
        std::vector<std::unique_ptr<TDLRecData>> records;
        for (const int size : blobSizes) {
            records.push_back(dataSet.CreateRecData());
            // A record of size 0 is created but not written, so it does not enter the cache.
            if (size > 0)
                records.back()->SetRawData(blob, QByteArray(size, 'b'));
        }
        // Counts the test's own records that are still listed. The null check skips those already
        // freed, whose pointers have been reset.
        const auto listed = [&records] {
            int count = 0;
            for (const auto &record : records)
                count += record && BlobCache().Contains(record.get()) ? 1 : 0;
            return count;
        };
        QCOMPARE(BlobCache().Count(), countBefore + listed());
        for (int i = 0; i < freeOrder.size(); ++i) {
            auto &record = records[static_cast<size_t>(freeOrder[i])];
            if (lastOnAnotherThread && i == freeOrder.size() - 1) {
                // join waits for the thread to end, so the record is gone before the count is read
                // and the captured reference stays valid throughout.
                std::thread([&record] { record.reset(); }).join();
            } else {
                record.reset();
            }
            QCOMPARE(BlobCache().Count(), countBefore + listed());
        }
        QCOMPARE(BlobCache().Count(), countBefore);
    }

    void BlobCacheKeepsTheBlobsOfARecordBeingEdited()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("X"), TFieldType::ftBlob);
        dataSet.Open();
        // Append leaves the dataset editing a new record, and Post comes only at the end, so the
        // blob below belongs to a record under edit.
        dataSet.Append();
        TField *blob = dataSet.FieldByName(QStringLiteral("X"));
        blob->SetAsBytes(QByteArray(100, 'e'));
        const qint64 oldLimit = BlobCache().Limit();
        BlobCache().SetLimit(128);
        auto other = dataSet.CreateRecData();
        // 60 + 100 = 160 bytes exceed the limit of 128, which would cost the older record its blob
        // if it were not being edited.
        other->SetRawData(blob, QByteArray(60, 'o'));
        BlobCache().SetLimit(oldLimit);
        // Read once from the record under edit and, after Post, once more from the stored one; the
        // bytes must survive both stages.
        QCOMPARE(blob->AsBytes(), QByteArray(100, 'e'));
        dataSet.Post();
        QCOMPARE(blob->AsBytes(), QByteArray(100, 'e'));
    }
};

// Supplies a main function with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TDLRecDataTest)
#include "TDLRecDataTest.moc"
