// The dataset base: client filtering, locating and lookup, restoring the cursor, copying
// records, and the base's own operations (field lists, GUID text, editing checks, streams).
#include "datasets/TDLDataSet.h"

#include "DataSetFixtures.h"
#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TMemoryStream.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Each test builds its own in-memory dataset, mostly through MakeMemDataSet, and checks it by
// moving the cursor and reading fields, so no test depends on what another left behind. QtTest
// pairs a slot with the slot of the same name ending in _data and runs it once for each row
// defined there. The expected values rest on the fixture's pattern: record n has ID n, NAME "name"
// followed by n, and AMOUNT 1.5 times n.
class TDLDataSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a filter text and the IDs that must pass out of ten records, in cursor order.
    // The malformed filters are rows too, because a bad text has a defined result here and does
    // not raise an exception.
    void FiltersRecords_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("comparison") << "(ID > 7)" << QList<qint64>{8, 9, 10};
        QTest::newRow("conjunction of criteria") << "(ID >= 3) AND (ID <= 4)" << QList<qint64>{3, 4};
        // LIKE ignores case and % stands for any run of characters, so 'NAME1%' takes both name1
        // and name10.
        QTest::newRow("like on a text") << "(NAME LIKE 'NAME1%')" << QList<qint64>{1, 10};
        // The list stands without parentheses of its own. The 11 matches no record, as the IDs end
        // at 10, and it does not disturb the other two.
        QTest::newRow("in list") << "(ID IN 2, 5, 11)" << QList<qint64>{2, 5};
        // AMOUNT is 1.5 times ID, so only record 2 holds 3.
        QTest::newRow("float field") << "(AMOUNT = 3)" << QList<qint64>{2};
        QTest::newRow("unknown field rejects everything") << "(MISSING = 1)" << QList<qint64>{};
        QTest::newRow("division by zero rejects everything") << "(ID / 0 = 1)" << QList<qint64>{};
        // The closing parenthesis is missing, yet the comparison read up to that point still
        // decides.
        QTest::newRow("syntax error keeps the value so far") << "(ID < 3" << QList<qint64>{1, 2};
        QTest::newRow("delimited field name") << "([ID] = 4)" << QList<qint64>{4};
        // Records 1 and 2 already satisfy the first criterion. They must be rejected all the same:
        // an unknown name spoils the whole expression and not only its own part.
        QTest::newRow("unknown field after a passing criterion rejects everything")
            << "(ID < 3) OR (MISSING = 1)" << QList<qint64>{};
        QTest::newRow("in list in parentheses records an error and keeps the value")
            << "(ID IN (2, 5))" << QList<qint64>{2, 5};
        QTest::newRow("text that does not convert rejects the record") << "(NAME + 1 = 2)" << QList<qint64>{};
        // 99999999999 is larger than every ID, so a plain numeric comparison would pass all ten
        // records. The literal is beyond the 32-bit range and counts as null, and the comparison
        // with null is false.
        QTest::newRow("number that does not convert compares as null") << "(ID < 99999999999)" << QList<qint64>{};
        // 15 is the AMOUNT of record 10, so each half of the OR contributes one ID.
        QTest::newRow("field names ignore case") << "(id = 6) OR ([amount] = 15)" << QList<qint64>{6, 10};
    }

    // The same result is read in three ways: by the count, by walking the cursor, and by the
    // position after Last. The count comes first, so it has to be right before any walk has
    // visited the records.
    void FiltersRecords()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, ids);
        auto dataSet = MakeMemDataSet(10);
        dataSet->SetFilterText(filter);
        dataSet->SetFiltered(true);
        QCOMPARE(dataSet->RecordCount(), ids.size());
        QCOMPARE(IdsFromCursor(*dataSet), ids);
        dataSet->Last();
        // With no passing record there is no current record whose ID could be read. Otherwise the
        // number of the last record equals the count of passing records, not its place among all
        // ten.
        if (!ids.isEmpty()) {
            QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), ids.last());
            QCOMPARE(dataSet->RecNo(), ids.size());
        }
    }

    // Filtered stays on while the text changes, so each SetFilterText has to take effect by
    // itself. Unknown fields and broken syntax stand between valid texts to show that an error
    // leaves nothing behind for the next one.
    void FilterTextChangedWhileFilteredIsReadAgain()
    {
        auto dataSet = MakeMemDataSet(10);
        dataSet->SetFiltered(true);
        // The first text returns at the end. It must select 8, 9, 10 again after the texts in
        // between, which would fail if a result or an error of an earlier text were still in use.
        const QList<QPair<QString, QList<qint64>>> steps = {{"(ID > 7)", {8, 9, 10}},  {"(ID < 3)", {1, 2}},
                                                            {"(MISSING = 1)", {}},     {"(ID < 3", {1, 2}},
                                                            {"(NAME LIKE '%5')", {5}}, {"(ID > 7)", {8, 9, 10}}};
        for (const auto &step : steps) {
            dataSet->SetFilterText(step.first);
            QCOMPARE(dataSet->RecordCount(), step.second.size());
            QCOMPARE(IdsFromCursor(*dataSet), step.second);
        }
    }

    // The amounts are 1.5, 3, 4.5, 6 and 7.5, so records 4 and 5 pass at first. A changed value
    // must count when the filter is next applied.
    void FilterFollowsValuesChangedBetweenRecords()
    {
        auto dataSet = MakeMemDataSet(5);
        dataSet->SetFilterText(QStringLiteral("(AMOUNT > 5)"));
        dataSet->SetFiltered(true);
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{4, 5}));
        // First goes to the first passing record, which is ID 4. Its amount drops from 6 to 1,
        // below the limit of 5.
        dataSet->First();
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(1);
        dataSet->Post();
        // Switching the filter off and on has every record tested again with its current values,
        // so only ID 5 is left.
        dataSet->SetFiltered(false);
        dataSet->SetFiltered(true);
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{5}));
    }

    // A lookup by name must always reflect the present names. Any result remembered from an
    // earlier call has to be dropped when a field is renamed, added or removed.
    void FieldLookupFollowsRenamesAndNewFields()
    {
        auto dataSet = MakeMemDataSet(1);
        TField *id = dataSet->FindField(QStringLiteral("id"));
        TField *name = dataSet->FindField(QStringLiteral("NAME"));
        QVERIFY(id != nullptr);
        // The second identical lookup must give the same field, whether it is searched for again
        // or remembered.
        QCOMPARE(dataSet->FindField(QStringLiteral("id")), id);
        id->SetFieldName(QStringLiteral("KEY"));
        QCOMPARE(dataSet->FindField(QStringLiteral("id")), nullptr);
        QCOMPARE(dataSet->FindField(QStringLiteral("key")), id);
        // The name freed by the first rename is taken by another field, in other letter case. The
        // lookup must now find that field and not the one that had the name before.
        name->SetFieldName(QStringLiteral("Id"));
        QCOMPARE(dataSet->FindField(QStringLiteral("id")), name);
        dataSet->Close();
        dataSet->ClearFields();
        QCOMPARE(dataSet->FindField(QStringLiteral("id")), nullptr);
        // The two names differ only in case, so both match "A" and the field added first wins.
        // Once it is renamed, the second one becomes reachable.
        TField *first = dataSet->AddField(QStringLiteral("A"), TFieldType::ftInteger);
        TField *second = dataSet->AddField(QStringLiteral("a"), TFieldType::ftInteger);
        QCOMPARE(dataSet->FindField(QStringLiteral("A")), first);
        first->SetFieldName(QStringLiteral("B"));
        QCOMPARE(dataSet->FindField(QStringLiteral("A")), second);
        // FindField answers an unknown name with nullptr, whereas FieldByName raises an exception.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->FieldByName(QStringLiteral("C")));
    }

    // Under a filter, RecNo and SetRecNo count only the passing records. With IDs 4, 7, 10 and 12
    // passing, two steps from the first reach ID 10 as number 3, and number 2 is ID 7.
    // UnfilteredCount still gives all 12.
    void FilteredRecordNumbersCountPassingRecords()
    {
        auto dataSet = MakeMemDataSet(12);
        dataSet->SetFilterText(QStringLiteral("(ID IN 4, 7, 10, 12)"));
        dataSet->SetFiltered(true);
        dataSet->Next();
        dataSet->Next();
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 10);
        QCOMPARE(dataSet->RecNo(), 3);
        QCOMPARE(dataSet->UnfilteredCount(), 12);
        dataSet->SetRecNo(2);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 7);
        dataSet->SetFiltered(false);
        QCOMPARE(dataSet->RecordCount(), 12);
    }

    // With no filter text the event alone selects the records.
    void OnlyTheEventDecidesWithoutFilterText()
    {
        auto dataSet = MakeMemDataSet(6);
        // The handler reads the ID through the sender, so while the event runs the dataset's
        // fields must show the record under test and not the one the cursor was on.
        dataSet->OnFilterRecord = [](TDataSet *sender, bool &accept) {
            accept = sender->FieldByName(QStringLiteral("ID"))->AsLargeInt() % 2 == 0;
        };
        dataSet->SetFiltered(true);
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{2, 4, 6}));
        QCOMPARE(dataSet->RecordCount(), 3);
    }

    // Changes made while the filter is on must keep the count and the numbering right without the
    // filter being set again.
    void PostedRecordsAreFilteredAndCounted()
    {
        auto dataSet = MakeMemDataSet(4);
        dataSet->SetFilterText(QStringLiteral("(ID > 2)"));
        dataSet->SetFiltered(true);
        // IDs 3 and 4 pass at the start. The new 9 passes as well, which makes three, and the
        // cursor stays on it as number 3. Only the first field gets a value.
        dataSet->AppendRecord({qint64(9)});
        QCOMPARE(dataSet->RecordCount(), 3);
        QCOMPARE(dataSet->RecNo(), 3);
        // First means the first passing record, so Delete removes ID 3 and not ID 1.
        dataSet->First();
        dataSet->Delete();
        QCOMPARE(dataSet->RecordCount(), 2);
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{4, 9}));
    }

    // The brackets are needed because the field name contains a blank. The date in the filter is a
    // quoted text in the form yyyy-mm-dd, and it is compared as a date with the field's value.
    void FilterWithDateFieldUsesTheFilterDateFormat()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("Order Date"), TFieldType::ftDateTime);
        dataSet.Open();
        // The first value carries a time and lies before the limit of 2024-01-01. The other two
        // are dates alone and lie after it, hence the count of 2.
        for (const char *text : {"2023-12-31 10:00", "2024-01-02", "2024-03-01"}) {
            dataSet.Append();
            dataSet.FieldByName(QStringLiteral("Order Date"))->SetAsString(QString::fromLatin1(text));
            dataSet.Post();
        }
        QCOMPARE(dataSet.FilterDateFormat(), QStringLiteral("yyyy-mm-dd"));
        dataSet.SetFilterText(QStringLiteral("([Order Date] > '2024-01-01')"));
        dataSet.SetFiltered(true);
        QCOMPARE(dataSet.RecordCount(), 2);
    }

    // The options column is a bit mask, 1 for ignoring case and 2 for partial keys, and an
    // expected ID of 0 stands for not found.
    void LocatesRecords_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<qint64>("id");

        const int none = 0, insensitive = 1, partial = 2;
        QTest::newRow("integer key") << "ID" << QVariant(7) << none << qint64(7);
        QTest::newRow("text key") << "NAME" << QVariant("name3") << none << qint64(3);
        // Every NAME begins with "name", yet nothing is found: the partial option has no effect on
        // a wide text field. The test with trailing blanks shows it working on an ftString field.
        QTest::newRow("wide text compares whole values") << "NAME" << QVariant("name") << partial << qint64(0);
        QTest::newRow("two keys") << "ID;NAME" << QVariant(QVariantList{5, "name5"}) << none << qint64(5);
        // All keys must match in the same record. ID 5 and name4 both exist, but in different
        // records.
        QTest::newRow("two keys, one wrong") << "ID;NAME" << QVariant(QVariantList{5, "name4"}) << none << qint64(0);
        QTest::newRow("missing") << "ID" << QVariant(42) << none << qint64(0);
        // The text "8" has to be converted to the type of ID before it is compared.
        QTest::newRow("field value converted to the key's type") << "ID" << QVariant("8") << none << qint64(8);
        QTest::newRow("float key") << "AMOUNT" << QVariant(4.5) << insensitive << qint64(3);
        // A list that holds one null is one key value, and it matches record 11, whose AMOUNT was
        // never set.
        QTest::newRow("null key finds a null field")
            << "AMOUNT" << QVariant(QVariantList{QVariant()}) << none << qint64(11);
        // Outside a list, null counts as no value at all. That leaves one field name without a
        // value, and the search fails even though record 11 has a null amount.
        QTest::newRow("a bare null is no key at all") << "AMOUNT" << QVariant() << none << qint64(0);
    }

    // Record 11 is appended without an AMOUNT for the null rows. The cursor then goes to record 2,
    // which no row searches for, so a failed Locate that moved the cursor would show.
    void LocatesRecords()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(qint64, id);
        auto dataSet = MakeMemDataSet(10);
        dataSet->AppendRecord({qint64(11), QStringLiteral("null amount")});
        dataSet->SetRecNo(2);
        TLocateOptions locateOptions;
        if (options & 1)
            locateOptions.insert(TLocateOption::loCaseInsensitive);
        if (options & 2)
            locateOptions.insert(TLocateOption::loPartialKey);
        const bool found = dataSet->Locate(fields, values, locateOptions);
        QCOMPARE(found, id != 0);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), found ? id : qint64(2));
    }

    // The options use the same bit mask as in LocatesRecords, and 3 sets both. The stored text is
    // "abc" with two trailing blanks.
    void PartialKeyMatchesATextWithTrailingBlanks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("found");
        QTest::newRow("partial") << "ab" << 2 << true;
        QTest::newRow("whole value without the blanks") << "abc" << 0 << true;
        QTest::newRow("partial needs the option") << "ab" << 0 << false;
        QTest::newRow("case insensitive partial") << "AB" << 3 << true;
        QTest::newRow("case matters without the option") << "AB" << 2 << false;
    }

    void PartialKeyMatchesATextWithTrailingBlanks()
    {
        QFETCH(QString, key);
        QFETCH(int, options);
        QFETCH(bool, found);
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("S"), TFieldType::ftString, 10);
        dataSet.Open();
        dataSet.AppendRecord({QStringLiteral("xyz")});
        dataSet.AppendRecord({QStringLiteral("abc  ")});
        // The cursor starts on "xyz", which matches none of the keys, so a hit has to come from
        // the second record.
        dataSet.First();
        TLocateOptions locateOptions;
        if (options & 1)
            locateOptions.insert(TLocateOption::loCaseInsensitive);
        if (options & 2)
            locateOptions.insert(TLocateOption::loPartialKey);
        QCOMPARE(dataSet.Locate(QStringLiteral("S"), key, locateOptions), found);
    }

    // Two field names with one value are answered with false and an unmoved cursor, whereas an
    // unknown field name raises an exception.
    void LocateWithMoreFieldsThanValuesDoesNotMove()
    {
        auto dataSet = MakeMemDataSet(5);
        dataSet->SetRecNo(3);
        QVERIFY(!dataSet->Locate(QStringLiteral("ID;NAME"), 1, {}));
        QCOMPARE(dataSet->RecNo(), 3);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->Locate(QStringLiteral("NOPE"), 1, {}));
    }

    // The limit bounds how many records are examined. Counted from the first record, ID 15 is out
    // of reach for a limit of 10 and is the very last one within a limit of 15. The failed search
    // must put the cursor back on record 5.
    void LocateWithinStopsAfterMaxRows()
    {
        auto dataSet = MakeMemDataSet(20);
        dataSet->SetRecNo(5);
        QVERIFY(!dataSet->LocateWithin(QStringLiteral("ID"), 15, 10, {}));
        QCOMPARE(dataSet->RecNo(), 5);
        QVERIFY(dataSet->LocateWithin(QStringLiteral("ID"), 15, 15, {}));
        QCOMPARE(dataSet->RecNo(), 15);
    }

    // A successful Lookup leaves the cursor on the record it found, here number 4. One result
    // field gives its plain value and several give a list in the order named. If nothing matches,
    // the result is null and the cursor stays.
    void LookupReturnsResultFields()
    {
        auto dataSet = MakeMemDataSet(5);
        dataSet->SetRecNo(2);
        QCOMPARE(dataSet->Lookup(QStringLiteral("ID"), 4, QStringLiteral("NAME")), QVariant(QStringLiteral("name4")));
        QCOMPARE(dataSet->RecNo(), 4);
        const QVariant both = dataSet->Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME;AMOUNT"));
        QCOMPARE(both.toList(), (QVariantList{QStringLiteral("name3"), 4.5}));
        dataSet->SetRecNo(2);
        QVERIFY(dataSet->Lookup(QStringLiteral("ID"), 99, QStringLiteral("NAME")).isNull());
        QCOMPARE(dataSet->RecNo(), 2);
    }

    // The search by key gives up after 5000 records, so a key in record 5500 is not found and the
    // cursor ends on the first record.
    void RestoresTheCursorByKeyWithinFiveThousandRows_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("expected");
        QTest::newRow("near record") << 4000 << 4000;
        QTest::newRow("beyond 5000 rows stays on the first") << 5500 << 1;
    }

    void RestoresTheCursorByKeyWithinFiveThousandRows()
    {
        QFETCH(int, target);
        QFETCH(int, expected);
        auto dataSet = MakeMemDataSet(6000);
        // GONE is not a field of the dataset. The key must still work with the part that exists,
        // as when a field has disappeared since the key was taken.
        dataSet->RestoreCursor(QStringLiteral("ID;GONE"), {qint64(target), 1}, false, 0);
        QCOMPARE(dataSet->RecNo(), expected);
    }

    // With no key names the record number alone decides. If both are given, the key has the last
    // word: the number says 3, but the record with ID 9 becomes current.
    void RestoreCursorUsesTheRecordNumberThenTheKey()
    {
        auto dataSet = MakeMemDataSet(10);
        dataSet->RestoreCursor(QString(), {}, true, 6);
        QCOMPARE(dataSet->RecNo(), 6);
        dataSet->RestoreCursor(QStringLiteral("ID"), {qint64(9)}, true, 3);
        QCOMPARE(dataSet->RecNo(), 9);
    }

    // After Post the cursor must be on the posted record, found by the key field named beforehand.
    // Sorting and refreshing afterwards must leave the dataset in the browse state.
    void PostFindsThePostedRecordByItsKey()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->SetKeyFieldNames(QStringLiteral("ID"));
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(77);
        dataSet->Post();
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 77);
        dataSet->SortBy(dataSet->FieldByName(QStringLiteral("ID")), false);
        dataSet->Refresh();
        QCOMPARE(dataSet->State(), TDataSetState::dsBrowse);
    }

    // Progress is reported after every 500 records and not once more at the end, so 1200 records
    // give two calls. Cancelling at 500 keeps the 500 records already copied. A cancelAt of 0
    // equals no reported count and so never cancels.
    void CopiesRecordsWithProgress_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QList<qint64>>("calls");
        QTest::addColumn<int>("copied");
        QTest::newRow("1200 records") << 1200 << 0 << QList<qint64>{500, 1000} << 1200;
        QTest::newRow("cancel at 500") << 1200 << 500 << QList<qint64>{500} << 500;
        QTest::newRow("none") << 0 << 0 << QList<qint64>{} << 0;
    }

    // The target is not opened here, so CopyRecs has to make it usable itself. It lacks AMOUNT, a
    // field the source has, and only the two it defines are expected to be filled.
    void CopiesRecordsWithProgress()
    {
        QFETCH(int, rows);
        QFETCH(int, cancelAt);
        QFETCH(QList<qint64>, calls);
        QFETCH(int, copied);
        auto source = MakeMemDataSet(rows);
        // Record 7 is neither the start nor the end, so copying from the cursor onwards, or
        // leaving the source elsewhere, would be noticed. With no records the number is 0.
        source->SetRecNo(std::min(rows, 7));
        TDLMemDataSet target;
        target.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        target.AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 10);
        QList<qint64> seen;
        target.CopyRecs(*source, [&](TDLDataSet *, bool &cancel, qint64 count) {
            seen.push_back(count);
            cancel = count == cancelAt;
        });
        QCOMPARE(seen, calls);
        QCOMPARE(target.RecordCount(), copied);
        if (copied > 0) {
            QCOMPARE(target.RecNo(), 1);
            target.Last();
            // The last name equals the number of records copied, for example name500 after the
            // cancel. That holds only if copying began at the first record of the source and not
            // at the seventh.
            QCOMPARE(target.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("name%1").arg(copied));
        }
        // The source must be back on its old record with its controls enabled, after a cancelled
        // copy as well as a complete one.
        QCOMPARE(source->RecNo(), std::min(rows, 7));
        QVERIFY(!source->ControlsDisabled());
    }

    void CopyFromAClosedSourceFails()
    {
        TDLMemDataSet source;
        source.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        TDLMemDataSet target;
        target.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        try {
            target.CopyRecs(source, nullptr);
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Source dataset closed"));
        }
    }

    // An empty message stands for no exception. Read-only changes the answer only once the dataset
    // is being edited, and the text then says whether it was an edit or an insert.
    void CheckEditingNamesTheState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message");
        QTest::newRow("browse") << "browse" << false << "Not editing";
        QTest::newRow("edit") << "edit" << false << "";
        QTest::newRow("edit, read-only") << "edit" << true << "Can not edit";
        QTest::newRow("insert, read-only") << "insert" << true << "Can not insert";
    }

    void CheckEditingNamesTheState()
    {
        QFETCH(QString, state);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        auto dataSet = MakeMemDataSet(1);
        if (state == "edit")
            dataSet->Edit();
        else if (state == "insert")
            dataSet->Insert();
        // Read-only is set after Edit or Insert, so that those calls still run on a writable
        // dataset and the refusal comes from CheckEditing.
        dataSet->SetReadOnly(readOnly);
        QString raised;
        try {
            dataSet->CheckEditing();
        } catch (const ECustomException &error) {
            raised = error.Message();
        }
        QCOMPARE(raised, message);
    }

    // The refusals come first: a field that is no blob, a dataset that is not being edited, and a
    // read-only field while the dataset is. The rest shows how the two writing modes treat the
    // content already stored.
    void BlobStreamsCheckFieldAndState()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        dataSet.AddField(QStringLiteral("B"), TFieldType::ftBlob);
        dataSet.Open();
        dataSet.AppendRecord({qint64(1), QByteArray("xyz")});
        // Returns the text of the exception, or an empty text if the stream could be created. The
        // stream is discarded at once.
        auto message = [&](TField *field, TBlobStreamMode mode) {
            try {
                dataSet.CreateBlobStream(field, mode);
            } catch (const ECustomException &error) {
                return error.Message();
            }
            return QString();
        };
        QCOMPARE(message(dataSet.FieldByName(QStringLiteral("ID")), TBlobStreamMode::bmRead),
                 QStringLiteral("Not a blob field"));
        TField *blob = dataSet.FieldByName(QStringLiteral("B"));
        QCOMPARE(message(blob, TBlobStreamMode::bmWrite), QStringLiteral("Not editing "));
        blob->SetReadOnly(true);
        dataSet.Edit();
        QCOMPARE(message(blob, TBlobStreamMode::bmReadWrite), QStringLiteral("Field is ReadOnly B"));
        blob->SetReadOnly(false);
        {
            auto stream = dataSet.CreateBlobStream(blob, TBlobStreamMode::bmReadWrite);
            // Reading everything leaves the position at the end, so the next write appends and the
            // field becomes "xyz!".
            QCOMPARE(stream->ReadAll(), QByteArray("xyz"));
            stream->Write("!", 1);
        }
        dataSet.Post();
        QCOMPARE(blob->AsBytes(), QByteArray("xyz!"));
        dataSet.Edit();
        {
            // A stream opened with bmWrite starts empty and does not keep the old bytes. It is
            // closed without a write, which leaves an empty blob and not a null one. The block
            // ends its life before Post stores the record.
            auto truncating = dataSet.CreateBlobStream(blob, TBlobStreamMode::bmWrite);
        }
        dataSet.Post();
        QVERIFY(!blob->IsNull());
        QCOMPARE(blob->AsBytes(), QByteArray());
    }

    // A GUID may be entered in lower case, but it reads back in upper case with its braces.
    // FieldGUIDAsString can also put it in single quotes.
    void GuidFieldReadsItsBracedUpperCaseText()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("G"), TFieldType::ftGuid);
        dataSet.Open();
        dataSet.Append();
        dataSet.FieldByName(QStringLiteral("G"))->SetAsString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
        dataSet.Post();
        QCOMPARE(dataSet.FieldByName(QStringLiteral("G"))->AsString(),
                 QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
        QCOMPARE(FieldGUIDAsString(dataSet.FieldByName(QStringLiteral("G")), true),
                 QStringLiteral("'{00112233-4455-6677-8899-AABBCCDDEEFF}'"));
        // The dataset is put into edit mode first, so that the exception is due to the text and
        // not to the state.
        dataSet.Edit();
        QVERIFY_THROWS_EXCEPTION(ECustomException, dataSet.FieldByName(QStringLiteral("G"))->SetAsString("nope"));
    }

    void AssignFieldsDefinesSupportedTypes()
    {
        // Fields of types the in-memory store does not keep, as another dataset would have them.
        TDLMemDataSet source;
        // Creates a field through the class registered for its type and hands its ownership to the
        // source. The returned pointer stays usable as long as the source keeps the field.
        auto add = [&](const char *name, TFieldType type, int size) {
            std::unique_ptr<TField> field = DefaultFieldClass(type)();
            field->SetFieldName(QString::fromLatin1(name));
            field->SetSize(size);
            return source.AddField(std::move(field));
        };
        add("S", TFieldType::ftSmallint, 0);
        add("B", TFieldType::ftBCD, 4);
        add("W", TFieldType::ftWideString, 30);
        // This field is invisible, and AssignFields leaves it out: four fields go in and three
        // definitions come out.
        add("H", TFieldType::ftLargeint, 0)->SetVisible(false);
        TDLMemDataSet target;
        std::vector<TField *> fields;
        for (const auto &field : source.Fields())
            fields.push_back(field.get());
        target.AssignFields(fields);
        QCOMPARE(target.FieldDefs().Count(), 3);
        // The target gets the nearest type it can store: the small integer becomes a large one,
        // and the BCD field becomes a float. The wide text keeps its length of 30.
        QCOMPARE(target.FieldDefs()[0].DataType, TFieldType::ftLargeint);
        QCOMPARE(target.FieldDefs()[0].Size, 0);
        QCOMPARE(target.FieldDefs()[1].DataType, TFieldType::ftFloat);
        QCOMPARE(target.FieldDefs()[2].Size, 30);
        target.Open();
        QCOMPARE(target.FieldCount(), 3);
    }

    // The flag passed with the raw bytes decides whether the field is null, not the bytes
    // themselves: the same two bytes give null with false and "a" with true.
    void RawFieldDataCarriesTheHasValueBit()
    {
        auto dataSet = MakeMemDataSet(1);
        TField *name = dataSet->FieldByName(QStringLiteral("NAME"));
        QByteArray bytes;
        QVERIFY(dataSet->GetRawFieldData(name, bytes));
        // name1 has five characters of two bytes each.
        QCOMPARE(bytes.size(), 10);
        dataSet->Edit();
        // The length of 2 is given explicitly because the second byte is zero and would otherwise
        // end the text. Together they are one UTF-16 character. Writing a null this way still
        // marks the record as modified.
        dataSet->SetRawFieldData(name, QByteArray("a\0", 2), false);
        QVERIFY(dataSet->FieldIsNull(name));
        QVERIFY(dataSet->Modified());
        dataSet->SetRawFieldData(name, QByteArray("a\0", 2), true);
        QVERIFY(!dataSet->FieldIsNull(name));
        QCOMPARE(name->AsString(), QStringLiteral("a"));
        QVERIFY(dataSet->HasFullData(name));
        dataSet->DiscardData(name);
        QVERIFY(!dataSet->HasFullData(name));
    }

    // The fields come back in the order they were asked for, although ID stands before AMOUNT in
    // the request's opposite case. One unknown name fails the whole list, even after a valid one.
    void GetFieldListKeepsTheOrder()
    {
        auto dataSet = MakeMemDataSet(1);
        const std::vector<TField *> fields = dataSet->GetFieldList(QStringLiteral("AMOUNT; ID"));
        QCOMPARE(fields.size(), size_t(2));
        QCOMPARE(fields[0]->FieldName(), QStringLiteral("AMOUNT"));
        QCOMPARE(fields[1]->FieldName(), QStringLiteral("ID"));
        try {
            dataSet->GetFieldList(QStringLiteral("ID;X"));
            QFAIL("no error");
        } catch (const EDatabaseError &error) {
            QCOMPARE(error.Message(), QStringLiteral("Field 'X' not found"));
        }
    }

    // The list reads each ";"-separated name as FieldByName would: trimmed, ignoring case,
    // empty parts skipped, a part of blanks an unknown empty name.
    void GetFieldListReadsEachNameAsFieldByName_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("two names") << "AMOUNT;ID" << QStringList{"AMOUNT", "ID"} << QString();
        QTest::newRow("other case") << "id;Name" << QStringList{"ID", "NAME"} << QString();
        QTest::newRow("empty parts") << ";;ID;;" << QStringList{"ID"} << QString();
        QTest::newRow("blanks around") << " NAME ;\tAMOUNT\t" << QStringList{"NAME", "AMOUNT"} << QString();
        QTest::newRow("nothing") << "" << QStringList{} << QString();
        // Repetitions are kept, so the list can be longer than the number of different fields.
        QTest::newRow("a name twice") << "ID;id" << QStringList{"ID", "ID"} << QString();
        QTest::newRow("a part of blanks") << "ID; ;NAME" << QStringList{} << "Field '' not found";
        QTest::newRow("unknown name") << "ID;X" << QStringList{} << "Field 'X' not found";
        // Only the outer blanks are dropped. The one between x and y belongs to the name and
        // appears in the message.
        QTest::newRow("unknown name with blanks") << "ID; x y " << QStringList{} << "Field 'x y' not found";
    }

    // A row expects either fields or an error. If an expected error does not come, the check for
    // an empty error fails. If an unexpected one comes, its message is compared with an empty text
    // and fails there.
    void GetFieldListReadsEachNameAsFieldByName()
    {
        QFETCH(QString, names);
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        auto dataSet = MakeMemDataSet(1);
        try {
            QStringList found;
            for (TField *field : dataSet->GetFieldList(names))
                found.append(field->FieldName());
            QVERIFY(error.isEmpty());
            QCOMPARE(found, fields);
        } catch (const EDatabaseError &raised) {
            QCOMPARE(raised.Message(), error);
        }
    }

    // The bookmark is taken by number without going to the record first, and it must lead there
    // when it is used.
    void BookmarkForRecNoNamesTheStoredRecord()
    {
        auto dataSet = MakeMemDataSet(5);
        const TBookmark third = dataSet->GetBookmarkForRecNo(3);
        dataSet->GotoBookmark(third);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 3);
    }
};

// The tests need no windows, so a core application is enough. The generated moc code is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TDLDataSetTest)
#include "TDLDataSetTest.moc"
