// Find in data over a small table in an offscreen grid: where a search starts and continues, the
// field test (case, whole words, regular expressions), no hit, errors, the closing dataset, and
// the search dialog through the modal helper.
#include "ui/views/TDataSearch.h"

#include "GridFixture.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "support/TRecordingMessageDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TActionBinding.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TfrmDataSearchDialog.h"
#include "ui/views/TfrmSelectFields.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The searches below depend on which cells match. "c" is in 1.a, 2.a, 2.b, 3.a, 3.b and 4.b; "cat"
// is in 2.a, 2.b and 3.b; "abc" is in 1.a and 4.b only, since 3.a holds a dot in the middle.
// Changing a row shifts the expected hits of several tests.
const char *const Animals = "create table t(id integer primary key, a text, b text);"
                            "insert into t values (1, 'abc', 'x'), (2, 'cat, dog', 'concat'), (3, 'a.c', 'cat'),"
                            " (4, 'zzz', 'abc');";

// The open table and its grid come from TGridFixture; this adds a message dialog that records what
// is shown and answers OK, so no test waits for a user.
struct TSearchFixture : TGridFixture
{
    TSearchFixture() : TGridFixture(Animals)
    {
        Messages = std::make_shared<TRecordingMessageDialog>();
        Messages->Answer = TModalResult::mrOk;
        SetMessageDialog(Messages);
    }
    // The message dialog is set globally, so it is taken back here and the next test starts
    // without this fixture's recorder.
    ~TSearchFixture() { SetMessageDialog(nullptr); }
    TField *Field(const char *name) { return Table.FieldByName(QString::fromLatin1(name)); }
    /// Where the last search left the cursor: "id.field" of the hit.
    QString At(const TDataSearch &search)
    {
        // The id is read from the table's current record and the field from the search, so a
        // comparison fails both when the wrong cell was found and when the cursor did not follow.
        // Without a last hit the part after the dot is empty.
        return QStringLiteral("%1.%2").arg(Table.FieldByName(QStringLiteral("id"))->AsString(),
                                           search.LastField() ? search.LastField()->FieldName() : QString());
    }
    std::shared_ptr<TRecordingMessageDialog> Messages;
};

} // namespace

class TDataSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
    }

    void TheFieldTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain ignores case") << "Hello"
                                            << "hELL" << false << false << false << true;
        QTest::newRow("case-sensitive") << "Hello"
                                        << "hELL" << true << false << false << false;
        // A comma ends a word just as a blank does, so "cat" counts as whole.
        QTest::newRow("a word before a comma") << "cat, dog"
                                               << "cat" << false << true << false << true;
        QTest::newRow("not inside a word") << "concat"
                                           << "cat" << false << true << false << false;
        // The first occurrence, inside "concat", is refused. The test must go on to the one at
        // position 7 and not give up after the first.
        QTest::newRow("a later whole occurrence") << "concat cat"
                                                  << "cat" << false << true << false << true;
        QTest::newRow("regex a.c") << "abc"
                                   << "a.c" << false << false << true << true;
        QTest::newRow("literal a.c") << "abc"
                                     << "a.c" << false << false << false << false;
        // The case option is off in this row, yet the pattern does not match: for regular
        // expressions the plain search's ignoring of case does not apply.
        QTest::newRow("regex is case-sensitive") << "ABC"
                                                 << "a.c" << false << false << true << false;
        // The text contains the same character, so a literal search would match. A pattern that
        // does not compile gives no match and raises nothing.
        QTest::newRow("an invalid pattern") << "("
                                            << "(" << false << false << true << false;
        // An empty search text matches nothing, although every string contains the empty string.
        QTest::newRow("an empty search") << "abc"
                                         << "" << false << false << false << false;
    }
    void TheFieldTest()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(bool, regex);
        QFETCH(bool, matches);
        QCOMPARE(TDataSearch::TextMatches(text, search, caseSensitive, wholeWords, regex), matches);
    }

    void FieldsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "a, b" << QStringList{"a", "b"};
        // Double quotes, square brackets and backticks are all accepted around a name and removed
        // from it, and a blank inside a quoted name is kept.
        QTest::newRow("quoted") << "\"my field\", [x], `y`" << QStringList{"my field", "x", "y"};
        QTest::newRow("blanks dropped") << " , a ,," << QStringList{"a"};
    }
    void FieldsTexts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(TDataSearch::FieldsTextNames(text), names);
        // Names written to text and parsed again must come out the same, which for "my field"
        // works only if the writer puts it in quotes or brackets.
        QCOMPARE(TDataSearch::FieldsTextNames(TDataSearch::NamesToFieldsText(names)), names);
    }

    void FindNextResumesInTheNextFieldThenTheNextRecords()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("1.a"));
        // The hit also selects its column in the grid, and that column is passed to the next call.
        // This is how the search knows which cell to continue after.
        QCOMPARE(f.Grid.SelectedField(), f.Field("a"));
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("2.a"));
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        // Still record 2: the rest of the current record is searched before the cursor moves on.
        QCOMPARE(f.At(search), QStringLiteral("2.b"));
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("3.a"));
        QVERIFY(f.Messages->Texts.isEmpty());
    }

    void AnotherColumnStartsAgainAtTheFirstRecord()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("cat");
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("2.a"));
        // The selected column is now another one than that of the last hit, so the search does not
        // continue with 2.b but begins again and finds 2.a a second time.
        f.Grid.SetSelectedField(f.Field("id"));
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("2.a"));
    }

    void FindPreviousWithoutTheCursorStartsAtTheLastRecord()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("abc");
        // With no field given, the backward search begins at the end of the table and meets "abc"
        // in the last record first.
        search.SearchPrev(&f.Table, &f.Grid, nullptr);
        QCOMPARE(f.At(search), QStringLiteral("4.b"));
        search.SearchPrev(&f.Table, &f.Grid, f.Grid.SelectedField());
        // From 4.b backwards the next literal "abc" is in the first record; the "a.c" in record 3
        // is passed over, as this is no regular expression.
        QCOMPARE(f.At(search), QStringLiteral("1.a"));
    }

    void AFieldsTextWithoutTheCurrentCellSkipsTheCurrentRecord()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField()); // 1.a
        // Narrows the search to column b after a hit in column a. The cells 2.a and 3.a contain
        // the text too, but must no longer be reported.
        search.SearchOptions.gsFieldsText = QStringLiteral("b");
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("2.b"));
        search.SearchNext(&f.Table, &f.Grid, f.Grid.SelectedField());
        QCOMPARE(f.At(search), QStringLiteral("3.b"));
    }

    void NoHitReturnsToTheRecordAndWarns()
    {
        TSearchFixture f;
        // Starts away from the first record, so the test can tell a return to the old position
        // from a cursor left at either end.
        f.Table.SetRecNo(3);
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("nowhere");
        search.SearchNext(&f.Table, &f.Grid, nullptr);
        QCOMPARE(f.Table.RecNo(), 3);
        // Exactly one message is expected, a warning with OK as its only button.
        QCOMPARE(f.Messages->Texts, QStringList{QStringLiteral("Text not found")});
        QCOMPARE(f.Messages->Types, QList<TMsgDlgType>{TMsgDlgType::mtWarning});
        QCOMPARE(f.Messages->Buttons, QList<TMsgDlgButtons>{TMsgDlgBtn::mbOK});
    }

    void AnInvalidPatternFindsNothingWithoutAnError()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("(");
        search.SearchOptions.gbSearchRegex = true;
        search.SearchNext(&f.Table, &f.Grid, nullptr);
        // The user sees the same message as for a text that does not occur; the broken pattern is
        // not reported as such.
        QCOMPARE(f.Messages->Texts, QStringList{QStringLiteral("Text not found")});
    }

    void AMissingFieldRaisesWithTheControlsEnabled()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        search.SearchOptions.gsFieldsText = QStringLiteral("missing, a");
        // The list also names an existing field, but one unknown name is enough to make the whole
        // search raise.
        QVERIFY_THROWS_EXCEPTION(std::exception, search.SearchNext(&f.Table, &f.Grid, nullptr));
        // The exception must not leave the table with its controls disabled, or the grid would
        // stop following it.
        QVERIFY(!f.Table.ControlsDisabled());
    }

    void ClosingTheDataSetForgetsIt()
    {
        TSearchFixture f;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        search.SearchNext(&f.Table, &f.Grid, nullptr);
        QCOMPARE(search.LastDataSet(), &f.Table);
        // Dataset, field and grid of the last search are forgotten together, so no pointer to a
        // closed table's field is left to continue from.
        f.Table.Close();
        QCOMPARE(search.LastDataSet(), nullptr);
        QCOMPARE(search.LastField(), nullptr);
        QCOMPARE(search.LastGrid(), nullptr);
        f.Table.Open();
        f.Table.Close(); // the binding went with the first close
    }

    // The search binds each dataset's published "BeforeClose" through the action binder; closing
    // an earlier dataset drops only its own binding, and the last search is forgotten only when
    // its own dataset closes.
    void EachSearchedDataSetIsBoundUntilItCloses()
    {
        TSearchFixture f;
        // A second table with its own database and grid, so that two datasets are bound to one
        // search at the same time.
        TSearchFixture other;
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        const QString event = QStringLiteral("BeforeClose");
        const QString method = QStringLiteral("DataSetBeforeClose");
        search.SearchNext(&f.Table, &f.Grid, nullptr);
        search.SearchNext(&f.Table, &f.Grid, search.LastField()); // a second search binds nothing new
        search.SearchNext(&other.Table, &other.Grid, nullptr);
        QVERIFY(ActionBinder().Has(&f.Table, event, &search, method));
        QVERIFY(ActionBinder().Has(&other.Table, event, &search, method));
        QVERIFY(f.Table.BeforeClose);

        f.Table.Close();
        QVERIFY(!ActionBinder().Has(&f.Table, event, &search, method));
        QVERIFY(!f.Table.BeforeClose); // the binder emptied the event it no longer needs
        // The last search ran on the other table, so closing the first one must leave it
        // remembered.
        QCOMPARE(search.LastDataSet(), &other.Table);

        other.Table.Close();
        QVERIFY(!ActionBinder().Has(&other.Table, event, &search, method));
        QCOMPARE(search.LastDataSet(), nullptr);
        QCOMPARE(search.LastGrid(), nullptr);
    }

    void ASearchDestroyedFirstLeavesTheDataSetClosingCleanly()
    {
        TSearchFixture f;
        {
            // The inner block ends the search's life while the table is still open. Its binding
            // must go with it, otherwise closing the table would call into a destroyed object.
            TDataSearch search;
            search.SearchOptions.gsSearchText = QStringLiteral("c");
            search.SearchNext(&f.Table, &f.Grid, nullptr);
        }
        QVERIFY(!f.Table.BeforeClose);
        f.Table.Close();
        QVERIFY(!f.Table.Active());
    }

    // A handler code put into the member is assigned as far as the binder is concerned: binding
    // the event raises instead of replacing it, and the code's handler keeps running.
    void AHandlerSetInCodeIsNeverReplacedByABinding()
    {
        TSearchFixture f;
        int calls = 0;
        f.Table.BeforeClose = [&calls](TDataSet *) { ++calls; };
        TDataSearch search;
        search.SearchOptions.gsSearchText = QStringLiteral("c");
        bool raised = false;
        try {
            search.SearchNext(&f.Table, &f.Grid, nullptr);
        } catch (const std::exception &error) {
            // Checks the message as well, so an exception raised for another reason does not pass
            // for the refused binding.
            raised = QString::fromUtf8(error.what()).contains(QStringLiteral("Source event handler already assigned"));
        }
        QVERIFY(raised);
        f.Table.Close();
        // One call on closing shows that the handler is still in place after the failed binding
        // and was not added twice.
        QCOMPARE(calls, 1);
    }

    void TheDialogSearchesAndKeepsTheFieldsHistory()
    {
        TSearchFixture f;
        TDataSearch search;
        // The history is one string with an entry per line, separated by CR and LF, the newest
        // first.
        search.SearchOptions.gsFieldsTextHistory = QStringLiteral("a\r\nid");
        // Registered before the dialog is shown, because ShowSearchDialog returns only after the
        // modal window has closed; the callback fills it in and presses OK from within.
        OnNextModalWindow([](QWidget *window) {
            auto *dialog = qobject_cast<TfrmDataSearchDialog *>(window);
            QVERIFY(dialog);
            QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("cbSearchSelectedOnly"))->isVisible());
            QCOMPARE(dialog->AvailableFields(), QStringList({"id", "a", "b"}));
            dialog->SetSearchText(QStringLiteral("cat"));
            dialog->SetFieldsText(QStringLiteral("b"));
            dialog->OkButton()->click();
        });
        search.ShowSearchDialog(&f.Table, &f.Grid, nullptr);
        // The search is limited to column b, so 2.a is passed over and the "cat" inside "concat"
        // is the first hit.
        QCOMPARE(f.At(search), QStringLiteral("2.b"));
        QCOMPARE(search.SearchOptions.gsFieldsText, QStringLiteral("b"));
        // The fields text just used goes to the front and the older entries keep their order
        // behind it.
        QCOMPARE(search.SearchOptions.gsFieldsTextHistory, QStringLiteral("b\r\na\r\nid"));
        QCOMPARE(search.SearchOptions.gsSearchText, QStringLiteral("cat"));
    }

    void TheDotsButtonWritesTheChosenFields()
    {
        TfrmDataSearchDialog dialog;
        // The accessors return references, so the test fills the lists directly and needs no
        // dataset or grid for the dialog.
        dialog.AvailableFields() = QStringList{"id", "my field", "b"};
        dialog.DisplayNames() = QStringList{"id", "my field", "b"};
        dialog.SetFieldsText(QStringLiteral("b"));
        // Has to be in place before the click below, which opens the selection as a modal window.
        OnNextModalWindow([](QWidget *window) {
            auto *select = qobject_cast<TfrmSelectFields *>(window);
            QVERIFY(select);
            QCOMPARE(select->windowTitle(), QStringLiteral("Select fields"));
            select->AvailableList()->setCurrentRow(1); // "my field"
            select->AddButton()->click();
            select->OkButton()->click();
        });
        dialog.SelectFieldsButton()->click();
        // The field already entered stays in front and the chosen one is added after it, in
        // brackets because its name contains a blank.
        QCOMPARE(dialog.FieldsText(), QStringLiteral("b, [my field]"));
    }
};

QTEST_MAIN(TDataSearchTest)
#include "TDataSearchTest.moc"
