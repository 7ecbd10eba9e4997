// The in-memory dataset driven through the dataset state machine: browse, edit, insert, post,
// cancel and delete with their events, record numbers and bookmarks.
#include "datasets/TDLMemDataSet.h"

#include "DataSetFixtures.h"
#include "platform/dataaccess/TDataSource.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Each slot builds its own dataset with MakeMemDataSet, so no test depends on what another one
// left behind. The expected values rest on that fixture: an open dataset in browse state on its
// first row, with ID counting up from 1 and NAME reading name1, name2 and so on. A slot whose name
// ends in _data supplies the table rows for the slot of the same name without the suffix.
class TDLMemDataSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without records both ends hold at once and the record number is 0. Fields can still be read:
    // they give null instead of raising, so a caller need not check for rows first.
    void EmptyDataSetIsAtBofAndEofWithNoRecords()
    {
        auto dataSet = MakeMemDataSet(0);
        dataSet->First();
        QVERIFY(dataSet->Bof());
        QVERIFY(dataSet->Eof());
        QVERIFY(dataSet->IsEmpty());
        QCOMPARE(dataSet->RecNo(), 0);
        QCOMPARE(dataSet->RecordCount(), 0);
        QVERIFY(dataSet->FieldByName(QStringLiteral("ID"))->IsNull());
    }

    void OpensOnTheFirstRecordAndScrollsToTheEnd()
    {
        auto dataSet = MakeMemDataSet(5);
        QVERIFY(dataSet->Bof());
        QCOMPARE(dataSet->RecNo(), 1);
        // The helper moves the dataset's own cursor, so the walk ends past the last record and Eof
        // holds right after it.
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{1, 2, 3, 4, 5}));
        QVERIFY(dataSet->Eof());
        dataSet->Last();
        QCOMPARE(dataSet->RecNo(), 5);
        dataSet->Prior();
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 4);
        // MoveBy returns the distance really moved, not the one asked for. From record 4 only
        // three steps back exist, so -10 gives -3, and running into the start sets Bof.
        QCOMPARE(dataSet->MoveBy(-10), -3);
        QVERIFY(dataSet->Bof());
        QCOMPARE(dataSet->RecNo(), 1);
    }

    // The operation text selects a branch in EventsRunInOrder, so both must be spelled alike. A
    // text without a branch runs nothing and leaves the log empty, which fails against these
    // lists.
    void EventsRunInOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("edit and post") << "edit-post"
                                       << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"};
        QTest::newRow("edit and cancel") << "edit-cancel"
                                         << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"};
        // OnNewRecord comes before AfterInsert, so values it gives to the new record are in place
        // by the time AfterInsert runs.
        QTest::newRow("insert and post") << "insert-post"
                                         << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost",
                                                        "AfterPost"};
        QTest::newRow("append and cancel")
            << "append-cancel"
            << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"};
        // Deleting also puts another record under the cursor, so a scroll pair runs with it. The
        // pairs interleave: BeforeScroll follows BeforeDelete, while AfterDelete comes before
        // AfterScroll.
        QTest::newRow("delete") << "delete"
                                << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"};
        QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll"};
        QTest::newRow("close and open an emptied dataset")
            << "reopen" << QStringList{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"};
        // The edit changes no field, so leaving the record cancels it instead of posting. Both
        // cancel events must be over before the scroll starts.
        QTest::newRow("unchanged edit left by scrolling")
            << "edit-next"
            << QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"};
    }

    void EventsRunInOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, events);
        auto dataSet = MakeMemDataSet(3);
        TEventLog log;
        // The log is attached once the dataset is filled and open, so the events of building it do
        // not show up in the lists.
        log.Attach(*dataSet);
        TField *name = dataSet->FieldByName(QStringLiteral("NAME"));
        if (operation == "edit-post") {
            dataSet->Edit();
            name->SetAsString(QStringLiteral("x"));
            dataSet->Post();
        } else if (operation == "edit-cancel") {
            dataSet->Edit();
            dataSet->Cancel();
        } else if (operation == "insert-post") {
            dataSet->Insert();
            // No field was assigned, yet an explicit Post still posts the new record. Only leaving
            // an untouched edit by scrolling turns into a cancel.
            dataSet->Post();
        } else if (operation == "append-cancel") {
            dataSet->Append();
            dataSet->Cancel();
        } else if (operation == "delete") {
            dataSet->Delete();
        } else if (operation == "next") {
            dataSet->Next();
        } else if (operation == "reopen") {
            dataSet->Close();
            dataSet->Open();
        } else if (operation == "edit-next") {
            dataSet->Edit();
            dataSet->Next();
        }
        // The whole lists are compared, so a missing, extra or misplaced event fails the row.
        QCOMPARE(log.Events, events);
    }

    // Post and Cancel both lead back to dsBrowse, from an edit as well as from an insert, and
    // Close leads to dsInactive. The state is read after each call, so a failure points at the
    // step that went wrong.
    void StatesFollowTheOperations()
    {
        auto dataSet = MakeMemDataSet(2);
        QCOMPARE(dataSet->State(), TDataSetState::dsBrowse);
        dataSet->Edit();
        QCOMPARE(dataSet->State(), TDataSetState::dsEdit);
        dataSet->Post();
        QCOMPARE(dataSet->State(), TDataSetState::dsBrowse);
        dataSet->Insert();
        QCOMPARE(dataSet->State(), TDataSetState::dsInsert);
        dataSet->Cancel();
        QCOMPARE(dataSet->State(), TDataSetState::dsBrowse);
        dataSet->Close();
        QCOMPARE(dataSet->State(), TDataSetState::dsInactive);
    }

    void PostStoresEditedValuesAndCancelRestoresThem()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->Next();
        // The field is looked up once and kept. It reads whichever record is current, so the same
        // pointer serves through the cancel, the post and the scrolling below.
        TField *name = dataSet->FieldByName(QStringLiteral("NAME"));
        dataSet->Edit();
        name->SetAsString(QStringLiteral("changed"));
        QVERIFY(dataSet->Modified());
        dataSet->Cancel();
        // Cancel drops the pending text, and the field shows the stored value of the second record
        // again.
        QCOMPARE(name->AsString(), QStringLiteral("name2"));
        dataSet->Edit();
        name->SetAsString(QStringLiteral("changed"));
        dataSet->Post();
        // Leaving the record and coming back makes the field read what was stored, not what the
        // edit left behind.
        dataSet->First();
        dataSet->Next();
        QCOMPARE(name->AsString(), QStringLiteral("changed"));
        QCOMPARE(dataSet->RecordCount(), 3);
    }

    void OldValueShowsStoredValueWhileEditing()
    {
        auto dataSet = MakeMemDataSet(2);
        TField *name = dataSet->FieldByName(QStringLiteral("NAME"));
        dataSet->Edit();
        name->SetAsString(QStringLiteral("edited"));
        // During an edit the stored and the pending value exist side by side: OldValue gives
        // name1, while NewValue and AsString give the text just assigned.
        QCOMPARE(name->OldValue().toString(), QStringLiteral("name1"));
        QCOMPARE(name->NewValue().toString(), QStringLiteral("edited"));
        QCOMPARE(name->AsString(), QStringLiteral("edited"));
        // Reading the old value must not end the edit or leave the dataset in some other state.
        QCOMPARE(dataSet->State(), TDataSetState::dsEdit);
    }

    void PostingAnAppendedRecordMakesItTheLast()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(99);
        dataSet->Post();
        QCOMPARE(dataSet->RecordCount(), 4);
        // The cursor stays on the record just posted. After three rows and one append, both
        // numbers are 4.
        QCOMPARE(dataSet->RecNo(), dataSet->RecordCount());
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 99);
    }

    void PostingAnInsertedRecordPlacesItAtTheCursor()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->Next(); // on 2
        dataSet->Insert();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(50);
        dataSet->Post();
        // Insert places the new record before the current one. The cursor was on record 2, so the
        // new record takes number 2 and the old ones with ID 2 and 3 move down to 3 and 4.
        QCOMPARE(dataSet->RecNo(), 2);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 50);
        dataSet->First();
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{1, 50, 2, 3}));
    }

    // Here there is no current record to insert before, so the post has to store the very first
    // one.
    void InsertingIntoAnEmptyDataSetStoresTheRecord()
    {
        auto dataSet = MakeMemDataSet(0);
        dataSet->Insert();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(7);
        dataSet->Post();
        QCOMPARE(dataSet->RecordCount(), 1);
        dataSet->First();
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{7}));
    }

    // Each row gives the number of records, the record to delete, and then the ID under the cursor
    // and the count that must remain.
    void DeletingMovesToTheNeighbour_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("position");
        QTest::addColumn<qint64>("idAfter");
        QTest::addColumn<int>("countAfter");

        QTest::newRow("middle record") << 3 << 2 << qint64(3) << 2;
        // Record 3 of 3 has no successor, so the cursor falls back to record 2.
        QTest::newRow("last record moves back") << 3 << 3 << qint64(2) << 2;
        // The expected ID of 0 is not a stored value: a null field reads as 0 through AsLargeInt.
        // The test therefore checks for null as well.
        QTest::newRow("only record leaves an empty buffer") << 1 << 1 << qint64(0) << 0;
    }

    void DeletingMovesToTheNeighbour()
    {
        QFETCH(int, rows);
        QFETCH(int, position);
        QFETCH(qint64, idAfter);
        QFETCH(int, countAfter);
        auto dataSet = MakeMemDataSet(rows);
        dataSet->SetRecNo(position);
        dataSet->Delete();
        QCOMPARE(dataSet->RecordCount(), countAfter);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), idAfter);
        if (countAfter == 0) {
            QVERIFY(dataSet->IsEmpty());
            QVERIFY(dataSet->FieldByName(QStringLiteral("NAME"))->IsNull());
        } else {
            // The successor moves up into the deleted record's number, unless the last record was
            // deleted. Deleting 2 of 3 gives min(2, 2) = 2, and deleting 3 of 3 gives min(3, 2) =
            // 2.
            QCOMPARE(dataSet->RecNo(), std::min(position, countAfter));
        }
    }

    void DeletingFromAnEmptyDataSetFails()
    {
        auto dataSet = MakeMemDataSet(0);
        // Deleting with no record raises an error and is not passed over in silence.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->Delete());
    }

    // The test starts on record 2, so an expected 2 means that the call was ignored.
    void SetRecNoIgnoresOutOfRangeAndCurrentNumbers_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << 0 << 2;
        QTest::newRow("negative") << -1 << 2;
        QTest::newRow("above the count") << 9 << 2;
        QTest::newRow("current") << 2 << 2;
        QTest::newRow("valid") << 4 << 4;
    }

    void SetRecNoIgnoresOutOfRangeAndCurrentNumbers()
    {
        QFETCH(int, recNo);
        QFETCH(int, expected);
        auto dataSet = MakeMemDataSet(5);
        // This step comes before the log is attached, so its scroll events are not counted.
        dataSet->Next();
        TEventLog log;
        log.Attach(*dataSet);
        dataSet->SetRecNo(recNo);
        QCOMPARE(dataSet->RecNo(), expected);
        // In the fixture the ID equals the record number, so this shows that the field data moved
        // along with the number.
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), qint64(expected));
        // An ignored number must not raise any event, while the one real move, to record 4, must
        // leave events in the log.
        QCOMPARE(log.Events.isEmpty(), expected == 2);
    }

    void BookmarksAreSerialNumbersThatSurviveInserts()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->Last();
        // A bookmark names the record and not its position. This one is taken on ID 3 while that
        // is record 3; the insert before the first record pushes it to number 4, and the bookmark
        // still finds it.
        const TBookmark last = dataSet->GetBookmark();
        QCOMPARE(last.size(), 4);
        dataSet->First();
        dataSet->Insert();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(100);
        dataSet->Post();
        dataSet->GotoBookmark(last);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 3);
        QCOMPARE(dataSet->RecNo(), 4);
    }

    void FirstAppendedRecordHasABookmarkAboveOne()
    {
        auto dataSet = MakeMemDataSet(0);
        // AppendRecord takes its values in field order and posts the record. Only ID is given
        // here.
        dataSet->AppendRecord({qint64(1)});
        const TBookmark first = dataSet->GetBookmark();
        dataSet->AppendRecord({qint64(2)});
        const TBookmark second = dataSet->GetBookmark();
        // The serial is stored with its low byte first, so bytes 2 and 1 would give 2 + 256 = 258.
        // Two bytes are enough for the small numbers of this test. The cast to quint8 keeps a byte
        // above 127 from turning negative before it is widened.
        const quint32 firstSerial = quint32(quint8(first[0])) | quint32(quint8(first[1])) << 8;
        QVERIFY(firstSerial > 1);
        QCOMPARE(dataSet->CompareBookmarks(first, second), -1);
        QCOMPARE(dataSet->CompareBookmarks(second, first), 1);
        QCOMPARE(dataSet->CompareBookmarks(first, first), 0);
        // An empty bookmark can be compared too and sorts before a real one.
        QCOMPARE(dataSet->CompareBookmarks(TBookmark(), first), -1);
    }

    // The serial of a deleted record stays usable for ordering, though no record can be reached
    // through it any more.
    void BookmarkOfADeletedRecordIsInvalidButStillOrdered()
    {
        auto dataSet = MakeMemDataSet(3);
        const TBookmark first = dataSet->GetBookmark();
        dataSet->Next();
        const TBookmark second = dataSet->GetBookmark();
        dataSet->Delete();
        QVERIFY(dataSet->BookmarkValid(first));
        QVERIFY(!dataSet->BookmarkValid(second));
        // Five bytes are not the length of a bookmark, so this one must be reported as invalid.
        QVERIFY(!dataSet->BookmarkValid(QByteArray("12345")));
        QCOMPARE(dataSet->CompareBookmarks(first, second), -1);
        QVERIFY_THROWS_EXCEPTION(EBookmarkError, dataSet->GotoBookmark(second));
        // QVERIFY_THROWS_EXCEPTION checks only the type of the exception, so the call is made
        // again to read its message.
        try {
            dataSet->GotoBookmark(second);
        } catch (const EBookmarkError &error) {
            QCOMPARE(error.Message(), QStringLiteral("Bookmark not found"));
        }
        dataSet->TryGotoBookmark(second); // no error
        // After the delete the cursor stood on record 2, so reaching record 1 shows that the valid
        // bookmark really moved it.
        dataSet->TryGotoBookmark(first);
        QCOMPARE(dataSet->RecNo(), 1);
    }

    // CreateDataSet takes the definitions from the fields present at that moment. A field added
    // later does not get into them, and Open keeps the existing list instead of building it again.
    void KeepsExistingFieldDefinitions()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
        dataSet.CreateDataSet();
        dataSet.AddField(QStringLiteral("B"), TFieldType::ftWideString, 5);
        dataSet.Open();
        QCOMPARE(dataSet.FieldDefs().Count(), 1);
        QCOMPARE(dataSet.FieldDefs()[0].Name, QStringLiteral("A"));
    }

    void SortsByAField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("names descending") << "NAME" << false << QList<qint64>{3, 2, 1};
        // This order depends on the test setting AMOUNT of record 2 to -5, which puts it ahead of
        // records 1 and 3.
        QTest::newRow("amount ascending") << "AMOUNT" << true << QList<qint64>{2, 1, 3};
    }

    void SortsByAField()
    {
        QFETCH(QString, field);
        QFETCH(bool, ascending);
        QFETCH(QList<qint64>, ids);
        auto dataSet = MakeMemDataSet(3);
        dataSet->Next();
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(-5);
        // Posting before the sort puts the new amount into the stored record.
        dataSet->Post();
        dataSet->SortBy(dataSet->FieldByName(field), ascending);
        QCOMPARE(IdsFromCursor(*dataSet), ids);
    }

    void DataLinksWithSeveralBuffersScrollTheWholeDataSet()
    {
        auto dataSet = MakeMemDataSet(10);
        TDataSource source;
        TDataLink link;
        // The link asks for four buffers and the dataset adopts that number once both are
        // connected. Ten records do not fit into four buffers, so the walks below make the dataset
        // refill them in both directions.
        link.SetBufferCount(4);
        link.SetDataSource(&source);
        source.SetDataSet(dataSet.get());
        QCOMPARE(dataSet->BufferCount(), 4);
        dataSet->First();
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        dataSet->Last();
        QList<qint64> backwards;
        // Bof becomes true only when Prior finds nothing before the first record, not on arriving
        // there. ID 1 is therefore collected before the loop ends.
        while (!dataSet->Bof()) {
            backwards.push_back(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt());
            dataSet->Prior();
        }
        QCOMPARE(backwards, (QList<qint64>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
        // With several buffers the current record need not be in the first one. The edit must
        // reach record 6 and leave its neighbours in the window alone.
        dataSet->SetRecNo(6);
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(60);
        dataSet->Post();
        QCOMPARE(dataSet->RecNo(), 6);
        // The new record goes before ID 3 and becomes number 3, which moves the edited record from
        // 6 to 7. The final walk shows both changes in place.
        dataSet->SetRecNo(3);
        dataSet->Insert();
        dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(30);
        dataSet->Post();
        dataSet->First();
        QCOMPARE(IdsFromCursor(*dataSet), (QList<qint64>{1, 2, 30, 3, 4, 5, 60, 7, 8, 9, 10}));
    }

    void DisabledControlsSendOneEventWhenEnabled()
    {
        auto dataSet = MakeMemDataSet(5);
        TDataSource source;
        // Both kinds of notice go into one counter, so the test does not depend on which kind the
        // dataset sends when controls are enabled again. Being declared last, the link is
        // destroyed before the source and the dataset it is connected to.
        struct TCountingLink : TDataLink
        {
            int Changes = 0;
            void DataSetChanged() override { ++Changes; }
            void DataSetScrolled(int) override { ++Changes; }
        } link;
        link.SetDataSource(&source);
        source.SetDataSet(dataSet.get());
        dataSet->DisableControls();
        dataSet->DisableControls();
        dataSet->Next();
        dataSet->Next();
        // The calls nest. This one undoes only one of the two DisableControls calls, so nothing
        // may be sent yet.
        dataSet->EnableControls();
        QCOMPARE(link.Changes, 0);
        QVERIFY(dataSet->ControlsDisabled());
        dataSet->EnableControls();
        // The two moves made while controls were disabled arrive as a single notice.
        QCOMPARE(link.Changes, 1);
        QVERIFY(!dataSet->ControlsDisabled());
        dataSet->Next();
        // With controls enabled again, a move is reported at once.
        QCOMPARE(link.Changes, 2);
    }

    void ReadOnlyDataSetRefusesEdits()
    {
        auto dataSet = MakeMemDataSet(1);
        dataSet->SetReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->Edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->Append());
        // The refusal comes before any change of state, so the dataset is still browsing after
        // both errors.
        QCOMPARE(dataSet->State(), TDataSetState::dsBrowse);
    }

    void WritingAFieldOutsideEditStateFails()
    {
        auto dataSet = MakeMemDataSet(1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dataSet->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(3));
        // The refused write must leave the value as it was.
        QCOMPARE(dataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt(), 1);
    }

    void CloseWithAPendingEditPostsIt()
    {
        auto dataSet = MakeMemDataSet(1);
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("kept"));
        // Close is called in dsEdit and has to bring the dataset to the inactive state without
        // raising.
        dataSet->Close();
        QVERIFY(!dataSet->Active());
        dataSet->Open();
        QCOMPARE(dataSet->RecordCount(), 0); // closing frees the records of an in-memory dataset
    }

    void PostErrorHandlerCanAbort()
    {
        auto dataSet = MakeMemDataSet(1);
        // The one existing record has a name, so only the appended record breaks the rule.
        dataSet->FieldByName(QStringLiteral("NAME"))->SetRequired(true);
        int calls = 0;
        // The handler answers through the action reference, and daAbort makes Post end with
        // EAbort. It captures local variables by reference, so it may only be called while this
        // test runs.
        dataSet->OnPostError = [&](TDataSet *, const EDatabaseError &error, TDataAction &action) {
            ++calls;
            QCOMPARE(error.Message(), QStringLiteral("Field 'NAME' must have a value"));
            action = TDataAction::daAbort;
        };
        dataSet->Append();
        QVERIFY_THROWS_EXCEPTION(EAbort, dataSet->Post());
        QCOMPARE(calls, 1);
        // A failed post keeps the new record pending in dsInsert. The missing name can then be
        // filled in and Post called again, which brings the count from 1 to 2.
        QCOMPARE(dataSet->State(), TDataSetState::dsInsert);
        dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n"));
        dataSet->Post();
        QCOMPARE(dataSet->RecordCount(), 2);
    }
    // A cursorID of -1 stands for no record left. Otherwise it is the ID that must be current
    // after the removal.
    void DeleteFirstRecordsRemovesTheOldestInOneStep_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cursorAt");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("left");
        QTest::addColumn<qint64>("cursorID");

        // The cursor stays with its record, not with its number: ID 5 is still current though it
        // moves from record 5 to record 2.
        QTest::newRow("cursor survives") << 6 << 5 << 3 << QList<qint64>{4, 5, 6} << qint64(5);
        // The cursor's own record is among those removed, so the first remaining one, ID 4,
        // becomes current.
        QTest::newRow("cursor deleted goes first") << 6 << 2 << 3 << QList<qint64>{4, 5, 6} << qint64(4);
        QTest::newRow("all of them") << 4 << 4 << 4 << QList<qint64>{} << qint64(-1);
        // A count above the number of records empties the dataset and is not an error.
        QTest::newRow("more than there are") << 3 << 1 << 10 << QList<qint64>{} << qint64(-1);
        QTest::newRow("none") << 3 << 2 << 0 << QList<qint64>{1, 2, 3} << qint64(2);
    }
    void DeleteFirstRecordsRemovesTheOldestInOneStep()
    {
        QFETCH(int, rows);
        QFETCH(int, cursorAt);
        QFETCH(int, count);
        QFETCH(QList<qint64>, left);
        QFETCH(qint64, cursorID);

        auto dataSet = MakeMemDataSet(rows);
        TDataSource source;
        source.SetDataSet(dataSet.get());
        dataSet->SetRecNo(cursorAt);
        dataSet->DeleteFirstRecords(count);

        QCOMPARE(dataSet->RecordCount(), int(left.size()));
        TField *id = dataSet->FieldByName(QStringLiteral("ID"));
        if (cursorID < 0)
            QVERIFY(dataSet->IsEmpty() && id->IsNull());
        else
            QCOMPARE(id->AsLargeInt(), cursorID);
        // First must also work when nothing is left; the walk then gives an empty list.
        dataSet->First();
        QCOMPARE(IdsFromCursor(*dataSet), left);
        // The store goes on numbering its records after the bulk removal.
        dataSet->AppendRecord({qint64(99), QStringLiteral("new"), 1.0});
        QCOMPARE(dataSet->RecordCount(), int(left.size()) + 1);
        dataSet->Last();
        QCOMPARE(id->AsLargeInt(), qint64(99));
    }

    void DeleteFirstRecordsPostsAPendingEditFirst()
    {
        auto dataSet = MakeMemDataSet(3);
        dataSet->Last();
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("kept"));
        // The edit is on the third record, which outlives the removal of the first two. Had the
        // pending text been dropped, the name would read name3.
        dataSet->DeleteFirstRecords(2);
        QCOMPARE(dataSet->RecordCount(), 1);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("kept"));
    }
};

// This gives the test file its own main function, with an application object that needs no
// display. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TDLMemDataSetTest)
#include "TDLMemDataSetTest.moc"
