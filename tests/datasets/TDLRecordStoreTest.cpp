// The record store under the work that its slot layout can break: values that change form or
// size, a field list that grows while open, blobs beyond the blob cache, bookmarks across posts
// and in the records' own blocks, and client filters and locates whose constants need converting.
#include "datasets/TBlobCache.h"
#include "datasets/TDLMemDataSet.h"
#include "values/ByteForms.h"

#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Tallowin;

namespace {

/// A bookmark of a given size that may fail in its constructor.
template <int Padding> class TTestBookmarkData : public TBookmarkData
{
public:
    // The throw comes after the base class and the members are built, so C++ destroys those again,
    // but the destructor of this class does not run.
    TTestBookmarkData(TDLRecData *recData, quint32 serial, bool fail) : TBookmarkData(recData), FSerial(serial)
    {
        FPadding[0] = 0;
        if (fail)
            throw std::runtime_error("bookmark refused");
    }
    TBookmark GetBookmark() const override { return CardinalToBytes(FSerial); }
    // BytesToInt32 gives a signed number, and the cast restores the unsigned one with the same
    // bits: -1 becomes 4294967295.
    void SetBookmark(const TBookmark &bookmark) override { FSerial = static_cast<quint32>(BytesToInt32(bookmark)); }

private:
    quint32 FSerial;
    // The template argument sets the size of the whole object, so one class yields both a small
    // bookmark and one of more than 200 bytes.
    char FPadding[Padding];
};

// The factory is called later, when a record is constructed, so the lambdas capture serial and
// fail by value. Size 0 gives 1 byte of padding, and any other size gives 200.
TBookmarkDataFactory TestBookmarkClass(int size, quint32 serial, bool fail)
{
    if (size == 0)
        return [serial, fail](TDLRecData *owner) {
            return std::unique_ptr<TBookmarkData>(new TTestBookmarkData<1>(owner, serial, fail));
        };
    return [serial, fail](TDLRecData *owner) {
        return std::unique_ptr<TBookmarkData>(new TTestBookmarkData<200>(owner, serial, fail));
    };
}

/// How a slot is given its value in the copy cases.
enum class TSlotWrite { Nothing, Fixed, Text, Engine8, Bytes, Null };

// Values reach a slot by two routes: SetField goes through the field and its type, while
// LoadInline8 and LoadBytes address the slot by number and put the value there directly.
void WriteSlot(TDLRecData &record, TField *field, TSlotWrite write, const QVariant &value)
{
    const int slot = record.SlotOf(field);
    switch (write) {
    case TSlotWrite::Nothing:
        break;
    case TSlotWrite::Fixed:
    // Fixed and Text run the same code; the type of the field decides which form the slot takes.
    // The two names only make the rows easier to read.
    case TSlotWrite::Text:
        record.SetField(field, &value);
        break;
    case TSlotWrite::Engine8:
        // Used only with the ftLargeint field, whose value is eight bytes wide.
        record.LoadInline8(slot, value.toLongLong());
        break;
    case TSlotWrite::Bytes:
        // The bytes must suit the field's type, or they would not read back as the value:
        // ftLargeint gets eight bytes, and any other field is treated as text.
        record.LoadBytes(slot,
                         field->DataType() == TFieldType::ftLargeint ? Int64ToBytes(value.toLongLong())
                                                                     : StringToBytes(value.toString()),
                         true);
        break;
    case TSlotWrite::Null:
        // A null that was written is not the same as Nothing: this slot has been touched and
        // carries the modified bit.
        record.SetField(field, nullptr);
        break;
    }
}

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

    // With rows = 0 the loop is skipped and the dataset is open but empty.
    explicit TStoreFixture(int rows)
    {
        Id = DataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        Code = DataSet.AddField(QStringLiteral("CODE"), TFieldType::ftInteger);
        Name = DataSet.AddField(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Amount = DataSet.AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
        Flag = DataSet.AddField(QStringLiteral("FLAG"), TFieldType::ftBoolean);
        DataSet.Open();
        // The values follow the order of the AddField calls above. Row 4 is (4, 1, "name 4", 2.0,
        // true).
        for (int i = 1; i <= rows; ++i)
            DataSet.AppendRecord({qint64(i), i % 3, QStringLiteral("name %1").arg(i), i * 0.5, i % 2 == 0});
        // Appending leaves the cursor at the last row. The tests count their moves from row 1, so
        // the cursor is put back there.
        DataSet.First();
    }

    // Walks the filtered rows from first to last and returns their ids in dataset order, so a
    // comparison with a list checks the order too.
    QList<qint64> FilteredIds(const QString &filter)
    {
        DataSet.SetFilterText(filter);
        DataSet.SetFiltered(true);
        QList<qint64> ids;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
            ids.push_back(Id->AsLargeInt());
        // The filter is switched off but its text is kept, so a second call with the same text
        // meets a dataset that already knows it.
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
        // NAME has a declared size of 20, but 1000 characters must come back whole.
        QTest::newRow("text grows") << "NAME" << QVariant(QStringLiteral("ab")) << QVariant(QString(1000, u'x'));
        QTest::newRow("text shrinks") << "NAME" << QVariant(QString(300, u'y')) << QVariant(QStringLiteral("z"));
        // An empty text is a value: afterwards the field must read as empty and not as null.
        QTest::newRow("text to empty") << "NAME" << QVariant(QStringLiteral("abc")) << QVariant(QString(u""_qs));
        // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
        // the plain negative literal would have a wider type.
        QTest::newRow("integer") << "CODE" << QVariant(7) << QVariant(-2147483647 - 1);
        // Bit 62 lies far outside 32 bits, so a store that kept only four bytes would lose the
        // value.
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
        // Two rounds of edit and post: the first puts the first value into the store, so the
        // second has a stored value of another size or form to replace.
        fixture.DataSet.Edit();
        target->SetAsVariant(first);
        fixture.DataSet.Post();
        fixture.DataSet.Edit();
        target->SetAsVariant(second);
        fixture.DataSet.Post();
        // Away and back: the value comes from the store, not from the edit buffer.
        fixture.DataSet.Last();
        // The cursor returns to row 1, the row that both rounds edited.
        fixture.DataSet.First();
        QCOMPARE(target->IsNull(), second.isNull());
        if (!second.isNull())
            QCOMPARE(target->AsVariant(), second);
        // Shows that the row read back is still the one with ID 1. The check is passed over when
        // ID is the field under test, since its value has changed.
        QCOMPARE(fixture.Id->AsLargeInt() == 1 || field == QLatin1String("ID"), true);
        // Editing must replace the row in place and not add another.
        QCOMPARE(fixture.DataSet.RecordCount(), 3);
    }

    void RawBytesAndTypedValuesMeet_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << "CODE" << Int32ToBytes(-12) << QVariant(-12);
        // The number needs more than 32 bits, so both halves of the eight bytes matter.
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
        // The bytes go in without passing through a typed setter, so the field has to decode them
        // on the next read.
        fixture.DataSet.SetRawFieldData(target, bytes, true);
        // Read before the post, this comes from the record being edited; the same check after Post
        // reads the stored record.
        QCOMPARE(target->AsVariant(), value);
        fixture.DataSet.Post();
        QCOMPARE(target->AsVariant(), value);
        // Typed value in, the same bytes out, before and after the post.
        fixture.DataSet.Edit();
        // The same value goes in once more, now through the typed setter. Its bytes must equal
        // those given raw above, so both routes lead to one byte form.
        target->SetAsVariant(value);
        QByteArray raw;
        QVERIFY(fixture.DataSet.GetRawFieldData(target, raw));
        QCOMPARE(raw, bytes);
        fixture.DataSet.Post();
        // Posting must not change the byte form, so the bytes are compared again from the stored
        // record.
        QVERIFY(fixture.DataSet.GetRawFieldData(target, raw));
        QCOMPARE(raw, bytes);
    }

    // In each row name the source comes first and the target's earlier content second: "bytes over
    // integer" assigns a slot loaded from bytes to one that holds an integer.
    void CopiesBetweenRecordsKeepEveryForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("target");
        QTest::addColumn<QVariant>("targetValue");
        QTest::addColumn<int>("source");
        QTest::addColumn<QVariant>("sourceValue");
        using W = TSlotWrite;
        // Bit 40 is beyond 32 bits, so a copy of only four bytes would turn this number into 0.
        const QVariant big(qint64(1) << 40);
        const QVariant small(qint64(-3));
        // 500 characters against 1 makes the text grow in one row and shrink in another.
        const QVariant longText(QString(500, u'w'));
        const QVariant shortText(QStringLiteral("s"));
        // The lambda passes the enum values as ints, the type of their columns. A {} argument
        // becomes an invalid QVariant, for the writes that use no value.
        const auto row = [](const char *name, const char *field, W target, const QVariant &targetValue, W source,
                            const QVariant &sourceValue) {
            QTest::newRow(name) << field << int(target) << targetValue << int(source) << sourceValue;
        };
        row("integer over nothing", "ID", W::Nothing, {}, W::Fixed, big);
        row("integer over integer", "ID", W::Fixed, small, W::Fixed, big);
        row("engine integer over integer", "ID", W::Fixed, small, W::Engine8, big);
        row("integer over bytes", "ID", W::Bytes, small, W::Fixed, big);
        row("bytes over integer", "ID", W::Fixed, big, W::Bytes, small);
        row("null over integer", "ID", W::Fixed, big, W::Null, {});
        row("integer over null", "ID", W::Null, {}, W::Engine8, small);
        row("text over nothing", "NAME", W::Nothing, {}, W::Text, shortText);
        row("longer text over text", "NAME", W::Text, shortText, W::Text, longText);
        row("shorter text over text", "NAME", W::Text, longText, W::Text, shortText);
        row("bytes over text", "NAME", W::Text, longText, W::Bytes, shortText);
        row("text over bytes", "NAME", W::Bytes, shortText, W::Text, longText);
        row("null over text", "NAME", W::Text, longText, W::Null, {});
    }
    void CopiesBetweenRecordsKeepEveryForm()
    {
        QFETCH(QString, field);
        QFETCH(int, target);
        QFETCH(QVariant, targetValue);
        QFETCH(int, source);
        QFETCH(QVariant, sourceValue);
        TStoreFixture fixture(1);
        TField *column = fixture.DataSet.FieldByName(field);
        std::unique_ptr<TDLRecData> to = fixture.DataSet.CreateRecData();
        std::unique_ptr<TDLRecData> from = fixture.DataSet.CreateRecData();
        // The target is filled first so that Assign has an earlier form to replace, except in the
        // rows that start from Nothing.
        WriteSlot(*to, column, TSlotWrite(target), targetValue);
        WriteSlot(*from, column, TSlotWrite(source), sourceValue);
        const int slot = from->SlotOf(column);
        // Twice: the second copy meets the value the first one left.
        for (int pass = 0; pass < 2; ++pass) {
            // Assign copies every field, but only the column under test has been written in either
            // record.
            to->Assign(*from);
            QCOMPARE(to->GetRawData(column), from->GetRawData(column));
            // The target takes over the source's flags and always gains the modified bit, even
            // where the source's slot was not written.
            QCOMPARE(to->FlagsAt(slot), quint8(from->FlagsAt(slot) | TDLRecData::ModifiedBit));
            QVariant copied;
            QVariant original;
            // The return values are compared as well as the contents. For a null source both calls
            // return false and both variants stay invalid.
            QCOMPARE(to->GetField(column, &copied), from->GetField(column, &original));
            QCOMPARE(copied, original);
        }
        // The copy is a value of its own: changing the source leaves it alone.
        const QVariant other = field == QLatin1String("ID") ? QVariant(qint64(77)) : QVariant(QStringLiteral("other"));
        // The target's bytes are noted before the source changes; if the two records shared
        // storage, the next write would show up here.
        const QByteArray before = to->GetRawData(column);
        from->SetField(column, &other);
        QCOMPARE(to->GetRawData(column), before);
    }

    // Init empties a slot of every form: afterwards it reads as a slot never written, and a
    // value written next is stored as in a fresh record.
    void InitEmptiesEverySlotForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("write");
        QTest::addColumn<QVariant>("value");
        using W = TSlotWrite;
        const auto row = [](const char *name, const char *field, W write, const QVariant &value) {
            QTest::newRow(name) << field << int(write) << value;
        };
        row("nothing", "ID", W::Nothing, {});
        row("integer", "ID", W::Fixed, qint64(1) << 40);
        row("engine integer", "ID", W::Engine8, qint64(-3));
        row("integer bytes", "ID", W::Bytes, qint64(5));
        row("null integer", "ID", W::Null, {});
        row("text", "NAME", W::Text, QString(300, u't'));
        row("text bytes", "NAME", W::Bytes, QStringLiteral("bytes"));
        // Empty text and null text differ before Init, the one being a value and the other none,
        // yet both must end in the same state.
        row("empty text", "NAME", W::Text, QString(QLatin1String("")));
        row("null text", "NAME", W::Null, {});
    }
    void InitEmptiesEverySlotForm()
    {
        QFETCH(QString, field);
        QFETCH(int, write);
        QFETCH(QVariant, value);
        TStoreFixture fixture(1);
        TField *column = fixture.DataSet.FieldByName(field);
        std::unique_ptr<TDLRecData> record = fixture.DataSet.CreateRecData();
        // This record stays unwritten until the last step and serves as the model of an empty
        // slot.
        std::unique_ptr<TDLRecData> fresh = fixture.DataSet.CreateRecData();
        WriteSlot(*record, column, TSlotWrite(write), value);
        const int slot = record->SlotOf(column);
        record->Init();
        // Init clears the modified bit too, so an emptied slot does not look like one that was set
        // to null.
        QCOMPARE(record->FlagsAt(slot), quint8(0));
        QCOMPARE(record->GetHasData(column), fresh->GetHasData(column));
        QCOMPARE(record->GetRawData(column), fresh->GetRawData(column));
        // QCOMPARE treats a null QByteArray and an empty one as equal, so the difference between
        // them needs a check of its own.
        QCOMPARE(record->GetRawData(column).isNull(), fresh->GetRawData(column).isNull());
        // With a null output pointer GetField only answers whether there is a value.
        QVERIFY(!record->GetField(column, nullptr));
        // A slot read from bytes the record does not own (a raw view) is emptied as well.
        static const char raw[] = "raw view";
        // fromRawData copies nothing: the array points at the eight characters of raw, which is
        // static and so outlives the record.
        record->LoadBytes(slot, QByteArray::fromRawData(raw, 8), true);
        record->Init();
        QCOMPARE(record->GetRawData(column), fresh->GetRawData(column));
        QCOMPARE(record->GetRawData(column).isNull(), fresh->GetRawData(column).isNull());
        // Written after Init, the slot holds what a fresh record would.
        const QVariant next = field == QLatin1String("ID") ? QVariant(qint64(9)) : QVariant(QStringLiteral("next"));
        // Both records get the same value. Any remainder of the old form in the reused slot would
        // show as different bytes or flags.
        record->SetField(column, &next);
        fresh->SetField(column, &next);
        QCOMPARE(record->GetRawData(column), fresh->GetRawData(column));
        QCOMPARE(record->FlagsAt(slot), fresh->FlagsAt(slot));
    }

    void FieldsStoreValuesOfOtherTypesAsConverted_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("integer from text") << "CODE" << QVariant(QStringLiteral("12")) << QVariant(12);
        QTest::newRow("integer from large integer") << "CODE" << QVariant(qint64(-5)) << QVariant(-5);
        QTest::newRow("integer from boolean") << "CODE" << QVariant(true) << QVariant(1);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a conversion by way of double
        // would give 9007199254740992.
        QTest::newRow("large integer from text")
            << "ID" << QVariant(QStringLiteral("9007199254740993")) << QVariant(qint64(9007199254740993LL));
        QTest::newRow("large integer from int") << "ID" << QVariant(7) << QVariant(qint64(7));
        QTest::newRow("float from integer") << "AMOUNT" << QVariant(3) << QVariant(3.0);
        QTest::newRow("float from text") << "AMOUNT" << QVariant(QStringLiteral("0.125")) << QVariant(0.125);
        // Any number other than 0 counts as true, not just 1.
        QTest::newRow("boolean from integer") << "FLAG" << QVariant(2) << QVariant(true);
        QTest::newRow("boolean from text") << "FLAG" << QVariant(QStringLiteral("false")) << QVariant(false);
        QTest::newRow("text from integer") << "NAME" << QVariant(42) << QVariant(QStringLiteral("42"));
        // The text has five characters, a, b, NUL, c, d, and only the two before the NUL are
        // stored.
        QTest::newRow("text cut at a NUL")
            << "NAME" << QVariant(QStringLiteral("ab") + QChar(u'\0') + u"cd"_qs) << QVariant(QStringLiteral("ab"));
        // The length 4 is passed because the constructor would otherwise stop at the NUL itself,
        // and the test would not reach the conversion.
        QTest::newRow("text from bytes cut at a NUL")
            << "NAME" << QVariant(QByteArray("xy\0z", 4)) << QVariant(QStringLiteral("xy"));
    }
    void FieldsStoreValuesOfOtherTypesAsConverted()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        TStoreFixture fixture(1);
        TField *column = fixture.DataSet.FieldByName(field);
        std::unique_ptr<TDLRecData> record = fixture.DataSet.CreateRecData();
        // The conversion is tried first on a record alone, where no dataset code takes part.
        record->SetField(column, &value);
        QVariant read;
        QVERIFY(record->GetField(column, &read));
        QCOMPARE(read, stored);
        // Posted and read back through the dataset, the same value.
        fixture.DataSet.Edit();
        // SetFieldData takes the same unconverted value by way of the dataset, so both entrances
        // must convert alike.
        fixture.DataSet.SetFieldData(column, &value);
        fixture.DataSet.Post();
        QCOMPARE(column->AsVariant(), stored);
    }

    void BookmarksLiveInTheirRecords_data()
    {
        QTest::addColumn<int>("size"); // 0: fits the record's block, 1: larger
        QTest::addColumn<bool>("fromStore");
        QTest::newRow("small, store record") << 0 << true;
        QTest::newRow("large, store record") << 1 << true;
        QTest::newRow("small, record of its own") << 0 << false;
        QTest::newRow("large, record of its own") << 1 << false;
    }
    void BookmarksLiveInTheirRecords()
    {
        QFETCH(int, size);
        QFETCH(bool, fromStore);
        TStoreFixture fixture(1);
        TDLDataSetData *store = fixture.DataSet.DataSetData();
        // Each call builds one record whose factory makes the bookmark during construction, so a
        // failing bookmark shows as an exception out of this lambda.
        const auto make = [&](quint32 serial, bool fail) {
            // The first form passes the store to operator new, so the record's memory comes from
            // there; the second uses an ordinary new. Both are released through the same kind of
            // unique_ptr.
            return fromStore
                       ? std::unique_ptr<TDLRecData>(new (store)
                                                         TDLRecData(store, TestBookmarkClass(size, serial, fail)))
                       : std::unique_ptr<TDLRecData>(new TDLRecData(store, TestBookmarkClass(size, serial, fail)));
        };
        // A bookmark that fails in its constructor takes its record with it, and leaves nothing behind
        // for the next record.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, make(1, true));
        std::vector<std::unique_ptr<TDLRecData>> records;
        // Records 0 to 3 get serials 2 to 5 and a text of 40 equal letters, 'a' plus the serial:
        // c, d, e and f. Mixed-up memory between neighbours would show in the letters or the
        // serials.
        for (quint32 serial = 2; serial <= 5; ++serial) {
            records.push_back(make(serial, false));
            const QVariant text(QString(40, QChar(u'a' + serial)));
            records.back()->SetField(fixture.Name, &text);
        }
        // Assign copies field values but not the bookmark, so record 1 takes the text of record 0
        // and keeps its serial 3.
        records[1]->Assign(*records[0]);
        // A new bookmark value is written in place: record 3 goes from serial 5 to 9.
        records[3]->BookmarkData()->SetBookmark(CardinalToBytes(9));
        const QList<quint32> serials{2, 3, 4, 9};
        for (int i = 0; i < 4; ++i) {
            // The bookmark must point back to the record it belongs to, also after the Assign.
            QCOMPARE(records[i]->BookmarkData()->RecData(), records[i].get());
            QCOMPARE(records[i]->BookmarkData()->GetBookmark(), CardinalToBytes(serials[i]));
        }
        // The letter c is 'a' + 2, the text of record 0, which arrived here through Assign.
        QCOMPARE(records[1]->GetAsString(fixture.Name), QString(40, u'c'));
    }

    void FieldAddedWhileOpenGetsItsSlotOnReopen()
    {
        TStoreFixture fixture(2);
        // This way of adding takes a field object made from its class, and the name is set
        // afterwards.
        TField *extra = fixture.DataSet.AddField(FieldClass(TFieldType::ftLargeint)());
        extra->SetFieldName(QStringLiteral("EXTRA"));
        // The open store was made before the field: reading it is a range error, the others read on.
        QVERIFY_THROWS_EXCEPTION(ECustomException, extra->AsLargeInt());
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(1));
        QCOMPARE(fixture.Name->AsString(), QStringLiteral("name 1"));
        // Reopening makes a new store with a slot for each field, EXTRA included. The old rows are
        // gone, so the row appended next is the first one.
        fixture.DataSet.Close();
        fixture.DataSet.Open();
        // Six values now, one for each field in the order they were added; the last goes to EXTRA.
        fixture.DataSet.AppendRecord({qint64(9), 1, QStringLiteral("nine"), 4.5, true, qint64(99)});
        fixture.DataSet.First();
        QCOMPARE(extra->AsLargeInt(), qint64(99));
        QCOMPARE(fixture.Name->AsString(), QStringLiteral("nine"));
    }

    void BlobLargerThanTheCacheIsKept_data()
    {
        QTest::addColumn<int>("size");
        // Three blobs of 32 bytes make 96, which fits the limit of 256 set below. In the next row
        // a single blob of 4096 bytes already exceeds it.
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
        // The array starts with undefined content; the loop below writes every byte before it is
        // used.
        QByteArray bytes(size, Qt::Uninitialized);
        // The cast keeps the low eight bits, so the pattern runs through all 256 byte values
        // before it repeats: i = 37 gives 259, stored as 3. A shifted or cut blob would show.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        // Several rows are posted, so that later blobs have the chance to push out earlier ones.
        for (qint64 n = 1; n <= 3; ++n) {
            dataSet.Append();
            id->SetAsLargeInt(n);
            blob->SetAsBytes(bytes);
            dataSet.Post();
        }
        // Reading starts only after the last post. Every posted row must still return its blob,
        // however small the cache limit is.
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
        // From row 1 two steps lead to row 3, which has neighbours on both sides that can be added
        // or removed.
        fixture.DataSet.MoveBy(2);
        const TBookmark bookmark = fixture.DataSet.GetBookmark();
        QCOMPARE(fixture.Id->AsLargeInt(), qint64(3));
        if (post == QLatin1String("append")) {
            // The new row goes after the marked one, so the position of row 3 does not change.
            fixture.DataSet.AppendRecord({qint64(6), 0, QStringLiteral("six"), 3.0, true});
        } else if (post == QLatin1String("insert")) {
            fixture.DataSet.First();
            // Inserted at the first row, the new record moves row 3 one place down; a bookmark
            // that held only a position would now find ID 2.
            fixture.DataSet.Insert();
            fixture.Id->SetAsLargeInt(0);
            fixture.DataSet.Post();
        } else if (post == QLatin1String("edit")) {
            fixture.DataSet.Edit();
            // The text has 30 characters in place of 6, so the record is stored again with a
            // larger value while the bookmark must still match it.
            fixture.Name->SetAsString(QStringLiteral("a much longer name than before"));
            fixture.DataSet.Post();
        } else {
            fixture.DataSet.First();
            // Removing row 1 moves row 3 one place up; a bookmark by position would now find ID 4.
            fixture.DataSet.Delete();
        }
        // The cursor moves away first, so that GotoBookmark has to bring it back to the marked
        // record.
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
        // The constant is a float and the field an integer; they are compared by value, so 2.0
        // matches 2.
        QTest::newRow("integer as float") << "CODE = 2.0" << QList<qint64>{2, 5};
        QTest::newRow("float against integer") << "AMOUNT >= 2" << QList<qint64>{4, 5, 6};
        // Amounts 0.5 and 1.0 lie below 1.5. Row 3 is exactly 1.5 and stays out.
        QTest::newRow("float against text") << "AMOUNT < '1.5'" << QList<qint64>{1, 2};
        QTest::newRow("boolean") << "FLAG = TRUE" << QList<qint64>{2, 4, 6};
        // As a constant against a boolean field, -1 stands for true, just as 0 stands for false in
        // the next row.
        QTest::newRow("boolean as -1") << "FLAG = -1" << QList<qint64>{2, 4, 6};
        QTest::newRow("boolean as 0") << "FLAG = 0" << QList<qint64>{1, 3, 5};
        QTest::newRow("text") << "NAME = 'name 4'" << QList<qint64>{4};
        QTest::newRow("text ordering") << "NAME > 'name 4'" << QList<qint64>{5, 6};
        // A comparison that cannot be converted selects no rows; the error does not reach the
        // caller.
        QTest::newRow("text against number fails") << "NAME = 4" << QList<qint64>{};
        // A comparison with NULL matches nothing. Nulls are asked for with IS, as in the next row.
        QTest::newRow("null constant") << "CODE = NULL" << QList<qint64>{};
        QTest::newRow("is not null") << "NAME IS NOT NULL" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("not") << "NOT (CODE = 0)" << QList<qint64>{1, 2, 4, 5};
        // AND binds before OR. CODE = 1 with FLAG false gives row 1, and the OR adds row 6;
        // grouped the other way, only row 1 would be left.
        QTest::newRow("or of and") << "(CODE = 1) AND (FLAG = FALSE) OR (ID = 6)" << QList<qint64>{1, 6};
        QTest::newRow("bracketed names") << "[CODE] = 0" << QList<qint64>{3, 6};
        QTest::newRow("field case") << "code = 0" << QList<qint64>{3, 6};
        // A field name without a comparison is no condition by itself: even the rows with a CODE
        // other than 0 are left out.
        QTest::newRow("bare integer field") << "CODE" << QList<qint64>{};
        // An unknown field name empties the result instead of throwing.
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
        // RecordCount counts the rows that pass the filter: rows 1 and 4 have CODE 1.
        QCOMPARE(fixture.DataSet.RecordCount(), 2);
        fixture.DataSet.Edit();
        fixture.Code->SetAsInteger(0);
        // The cursor is on row 1. Once CODE 0 is posted the row no longer matches, and the filter
        // must notice without being set again.
        fixture.DataSet.Post();
        QCOMPARE(fixture.DataSet.RecordCount(), 1);
        fixture.DataSet.First();
        // Row 4 is now the first visible row, as row 1 has dropped out.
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
        // Rows 2 and 5 both have CODE 2; the earlier one is found.
        QTest::newRow("integer from float") << "CODE" << QVariant(2.0) << 0 << qint64(2);
        QTest::newRow("boolean") << "FLAG" << QVariant(true) << 0 << qint64(2);
        QTest::newRow("text") << "NAME" << QVariant(QStringLiteral("name 6")) << 0 << qint64(6);
        QTest::newRow("text ignoring case") << "NAME" << QVariant(QStringLiteral("NAME 3")) << 1 << qint64(3);
        QTest::newRow("text partial") << "NAME" << QVariant(QStringLiteral("name 5")) << 2 << qint64(5);
        // The two blanks at the end of the key are ignored, so it matches "name 2".
        QTest::newRow("text with trailing blanks") << "NAME" << QVariant(QStringLiteral("name 2  ")) << 0 << qint64(2);
        // Field names are separated by semicolons, and the list gives one key for each, in the
        // same order. Rows 3 and 6 have CODE 0, but only row 3 also has FLAG false.
        QTest::newRow("two fields") << "CODE;FLAG" << QVariant(QVariantList{0, false}) << 0 << qint64(3);
        // Every row has a NAME, so a null key finds nothing; it does not act as a wildcard.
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
        // The search starts with the cursor on row 2, which is neither the first nor the last row,
        // so a cursor moved by a failed search would be noticed.
        fixture.DataSet.MoveBy(1);
        TLocateOptions locateOptions;
        // The column holds the options as bits: 1 adds loCaseInsensitive and 2 adds loPartialKey,
        // so 3 would add both.
        if (options & 1)
            locateOptions.insert(TLocateOption::loCaseInsensitive);
        if (options & 2)
            locateOptions.insert(TLocateOption::loPartialKey);
        const bool found = fixture.DataSet.Locate(fields, key, locateOptions);
        QCOMPARE(found, id != 0);
        // A failed search leaves the cursor where it was.
        QCOMPARE(fixture.Id->AsLargeInt(), id != 0 ? id : qint64(2));
        QCOMPARE(fixture.DataSet.Bof(), false);
        // Eof stays false even when the last row, ID 6, is found: it is set by moving past the
        // end, not by standing on the last row.
        QCOMPARE(fixture.DataSet.Eof(), false);
    }
};

// Makes this test class a program of its own, with a main function that needs no display.
QTEST_GUILESS_MAIN(TDLRecordStoreTest)
#include "TDLRecordStoreTest.moc"
