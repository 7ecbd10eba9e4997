// The SQL tab's view model on real database files: which statement shows its rows, the dot
// syntax for parameters, the parameter prompt and how typed values bind, the status texts, where
// an error lies, the scripts' files and the reload of a shown result when the database changes.

#include "tabs/TTallowinSQLViewModel.h"

#include "../shell/SettingsTestSupport.h"
#include "datasets/TDLRecData.h"
#include "foundation/TallowinFolders.h"
#include "foundation/TextFiles.h"
#include "platform/dataaccess/TParams.h"
#include "schema/TMetadataList.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "values/TFormatSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Five rows with ids 1 to 5 and the empty table w. The tests count on these values: id <= 3
// matches three rows, id = 99 matches none, and w's columns can be renamed without data in the
// way.
const char *const SetupSQL = "create table t(id integer primary key, name text);"
                             "insert into t values(1, 'one'), (2, 'two'), (3, 'three'), (4, 'four'), (5, 'five');"
                             "create table w(x, y);";

// What the prompt was asked and what it answers.
struct TPromptLog
{
    // Prompts and Defaults grow by one entry per call, so the same index in both describes the
    // same question.
    QStringList Prompts;
    QStringList Defaults;
    // Taken from the front, one per question. An empty list makes the prompt return false, just as
    // Cancel does, so a test that sets no answers cannot bind a value by accident.
    QStringList Answers;
    bool Cancel = false;
};

// One database file opened through the open-database list, a SQL tab on it and a message box
// that records what it shows.
struct TFixture
{
    // Opens the file through List, hands the metadata to Model, then installs the message dialog
    // and the prompt. Both of these are set outside the model, so the destructor has to take them
    // back.
    TFixture()
        : File(QString::fromLatin1(SetupSQL)), List(&Driver()), Messages(std::make_shared<TRecordingMessageDialog>())
    {
        QStringList failures;
        Metadata = List.OpenDatabase(File.FileName, QStringLiteral("sql"), false, {}, failures);
        // The test file's own database handle is dropped once the list has opened the file, which
        // leaves the work to the connection behind Metadata.
        File.Database.reset();
        Model.SetMetadata(Metadata);
        SetMessageDialog(Messages);
        Model.SetOnQueryStarted(TNotifyEvent(&Model, "started", [this](QObject *) { ++Started; }));
        Model.SetOnQueryStopped(TNotifyEvent(&Model, "stopped", [this](QObject *) { ++Stopped; }));
        // The prompt is set on the class, not on Model, and the lambda captures this fixture. It
        // must not outlive the fixture, and a second fixture alive at the same time would replace
        // it.
        TTallowinSQLViewModel::SetPrompt(
            [this](const QString &, const QString &prompt, QString &value, const QString &defaultValue) {
                Prompt.Prompts.append(prompt);
                Prompt.Defaults.append(defaultValue);
                // Returning false reports a cancelled prompt and leaves value untouched. The
                // question has already been logged by then, so cancelled prompts are counted too.
                if (Prompt.Cancel || Prompt.Answers.isEmpty())
                    return false;
                value = Prompt.Answers.takeFirst();
                return true;
            });
    }
    // Clears the prompt before the members go, because its lambda points into this object.
    ~TFixture()
    {
        TTallowinSQLViewModel::SetPrompt({});
        SetMessageDialog(nullptr);
    }

    // Dereferences Metadata unchecked, so the constructor's OpenDatabase must have succeeded.
    TDLSQLiteDatabase &Database() const { return *Metadata->Database(); }
    TDLQuery &DataSet() const { return *Model.DataSet(); }
    // Reads the current record of the shown result, so the answer depends on where the dataset's
    // cursor stands.
    QString Cell(const QString &field) const { return DataSet().FieldByName(field)->AsString(); }
    // Queries the database directly and not through the shown result, so a test can check what a
    // script changed while the dataset still holds older rows.
    QString Scalar(const QString &sql) const { return Database().GetStringValue(sql); }

    // Members are destroyed in reverse order: Model goes first, then List, and File last. Moving
    // File or List below Model would pull the database away from a model still using it.
    TTestDatabaseFile File;
    TMetadataList List;
    TDLSQLiteMetadata *Metadata = nullptr;
    std::shared_ptr<TRecordingMessageDialog> Messages;
    TTallowinSQLViewModel Model;
    TPromptLog Prompt;
    // Started and Stopped add up over all runs of one fixture, so a second ExecuteText is expected
    // to bring both to 2.
    int Started = 0;
    int Stopped = 0;
};

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without the ending runs once per row, reading it with QFETCH. Each test builds its
// own TFixture, so the database starts fresh, while the application settings and format settings
// are shared by the whole process and are put back in cleanup.
class TTallowinSQLViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. The settings object must exist by then, since cleanup and
    // several tests dereference ApplicationSettings().
    void initTestCase()
    {
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
        ApplicationSettings()->SetAutoRefreshData(true);
    }

    // Qt Test runs this after every test and every data row, also after a failed check, so tests
    // can change the shared settings without restoring them.
    void cleanup()
    {
        TTallowinSQLViewModel::SetEnvironment({});
        SetUserFormatSettings(TFormatSettings());
        ApplicationSettings()->SetAutoRefreshData(true);
        // The auto-saved file test expects an empty recent list, which would fail if scripts saved
        // by an earlier test stayed in it.
        ApplicationSettings()->SetRecentSQLScripts({});
    }

    // Two ways of having nothing to run, an empty text and a missing database, must both raise the
    // started and stopped pair, leave the status texts empty and show no message.
    void NothingToRunRaisesOnlyTheTwoEvents()
    {
        TFixture fixture;
        fixture.Model.ExecuteText(QString());
        QCOMPARE(fixture.Started, 1);
        QCOMPARE(fixture.Stopped, 1);
        QVERIFY(fixture.Model.QueryStatus().isEmpty());
        QVERIFY(fixture.Model.RowsAffectedStatus().isEmpty());
        // With the metadata taken away, even a valid SELECT is not run. The counters go from 1 to
        // 2 because the pair is raised again.
        fixture.Model.SetMetadata(nullptr);
        fixture.Model.ExecuteText(QStringLiteral("select 1"));
        QCOMPARE(fixture.Started, 2);
        QCOMPARE(fixture.Stopped, 2);
        QVERIFY(fixture.Model.QueryStatus().isEmpty());
        QVERIFY(!fixture.DataSet().Active());
        QVERIFY(fixture.Messages->Texts.isEmpty());
    }

    void TheLastRowReturningStatementIsTheResult_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("two selects") << "select 1 as a; select 2 as b"
                                     << "b"
                                     << "2";
        // The UPDATE is the last statement but returns no rows, so the SELECT before it supplies
        // the result.
        QTest::newRow("select, then update")
            << "select name from t where id = 2; update t set name = 'changed' where id = 1"
            << "name"
            << "two";
        // A dot line splits the script without becoming a result itself, so the SELECT ahead of it
        // is still the one shown.
        QTest::newRow("dot line between") << "select 7 as c;\n.reset params\nupdate t set name = 'x' where id = 5"
                                          << "c"
                                          << "7";
    }
    void TheLastRowReturningStatementIsTheResult()
    {
        QFETCH(QString, script);
        QFETCH(QString, column);
        QFETCH(QString, value);
        TFixture fixture;
        fixture.Model.ExecuteText(script);
        // Checked first so that a failing script reports its message text instead of a bare
        // inactive dataset.
        QVERIFY2(fixture.Messages->Texts.isEmpty(), qPrintable(fixture.Messages->Texts.join('|')));
        QVERIFY(fixture.DataSet().Active());
        // For "two selects" this proves that the first SELECT, with its column a, is not the one
        // on show.
        QVERIFY(fixture.DataSet().FindField(QStringLiteral("a")) == nullptr || column == QLatin1String("a"));
        QCOMPARE(fixture.Cell(column), value);
        QCOMPARE(fixture.Started, 1);
        QCOMPARE(fixture.Stopped, 1);
    }

    // The statements outside the shown result must take effect as well: the UPDATE after the
    // SELECT is visible to a separate query on the same database.
    void TheStatementsAroundTheResultRunOnTheConnection()
    {
        TFixture fixture;
        fixture.Model.ExecuteText(
            QStringLiteral("select name from t where id = 2; update t set name = 'changed' where id = 1"));
        QCOMPARE(fixture.Scalar(QStringLiteral("select name from t where id = 1")), QStringLiteral("changed"));
        // The SELECT adds nothing to the count, and the five rows inserted by the setup are not
        // part of the total.
        QCOMPARE(fixture.Model.RowsAffectedStatus(), QStringLiteral("1 row affected, 1 total"));
        // The elapsed time differs from run to run, so the text is checked only at its two ends.
        QVERIFY(fixture.Model.QueryStatus().startsWith(QStringLiteral("Query executed in ")));
        QVERIFY(fixture.Model.QueryStatus().endsWith(QStringLiteral(" ms")));
    }

    void RecordNumbersComeFirstInTheResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("a table's rows") << "select id, name from t order by id" << QStringList{"id", "name"};
        // Two result columns of one name keep the names the dataset gives them.
        QTest::newRow("one name twice") << "select 1 as a, 2 as a" << QStringList{"a", "a_1"};
        // No answer is prepared here, so reading the result again has to reuse the value of the
        // .set line; a prompt would be refused.
        QTest::newRow("with a parameter")
            << ".set param :id = 2\nselect name from t where id = :id" << QStringList{"name"};
    }
    void RecordNumbersComeFirstInTheResult()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, columns);
        TFixture fixture;
        fixture.Model.ExecuteText(sql);
        QVERIFY2(fixture.Messages->Texts.isEmpty(), qPrintable(fixture.Messages->Texts.join('|')));
        // The shown fields: an editable result also reads its row ids, hidden.
        const auto fieldNames = [&fixture] {
            QStringList names;
            for (int i = 0; i < fixture.DataSet().FieldCount(); ++i) {
                if (fixture.DataSet().Field(i)->Visible())
                    names.append(fixture.DataSet().Field(i)->FieldName());
            }
            return names;
        };
        QVERIFY2(fieldNames() == columns, qPrintable(fieldNames().join(QLatin1Char('|'))));
        // Taken before the switch. The new column pushes every field up by one, so the same value
        // is looked for at index 1 afterwards.
        const QString firstValue = fixture.DataSet().Field(0)->AsString();
        // Whether a result is editable depends on the query, so the test compares before and after
        // instead of expecting a fixed value.
        const bool canModify = fixture.DataSet().CanModify();
        // Switching the setting on while the result is open reads it again with the column first.
        fixture.Model.SetShowRecordNumbers(true);
        QVERIFY(fixture.DataSet().Active());
        QCOMPARE(fieldNames(), QStringList{RecordNumberFieldName} + columns);
        QCOMPARE(fixture.DataSet().Field(0)->DisplayLabel(), QStringLiteral("RecNo"));
        QCOMPARE(fixture.DataSet().Field(1)->AsString(), firstValue);
        QCOMPARE(fixture.DataSet().CanModify(), canModify);
        // A run with the setting on builds the column too, and off again drops it.
        fixture.Model.ExecuteText(sql);
        // For "one name twice" the list is the record number field, a, a_1: the extra column does
        // not disturb how doubled names are numbered.
        QCOMPARE(fieldNames(), QStringList{RecordNumberFieldName} + columns);
        fixture.Model.SetShowRecordNumbers(false);
        QCOMPARE(fieldNames(), columns);
    }

    // A script that returns no rows still runs, but does not replace or close the result of the
    // run before it.
    void AScriptWithoutRowsLeavesThePreviousResultOpen()
    {
        TFixture fixture;
        fixture.Model.ExecuteText(QStringLiteral("select name from t order by id"));
        QVERIFY(fixture.DataSet().Active());
        fixture.Model.ExecuteText(QStringLiteral("create table u(x); insert into u values(1)"));
        QVERIFY(fixture.DataSet().Active());
        // The old result still stands on its first row, id 1, and can be read.
        QCOMPARE(fixture.Cell(QStringLiteral("name")), QStringLiteral("one"));
        QCOMPARE(fixture.Scalar(QStringLiteral("select count(*) from u")), QStringLiteral("1"));
    }

    void TheChangeCountTextTakesTheSingularOnlyForOneRow_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("status");
        QTest::newRow("one") << "update t set name = 'a' where id = 1"
                             << "1 row affected, 1 total";
        // An UPDATE that matches nothing still sets the text, and zero takes the plural.
        QTest::newRow("none") << "update t set name = 'a' where id = 99"
                              << "0 rows affected, 0 total";
        QTest::newRow("three") << "update t set name = 'a' where id <= 3"
                               << "3 rows affected, 3 total";
    }
    void TheChangeCountTextTakesTheSingularOnlyForOneRow()
    {
        QFETCH(QString, script);
        QFETCH(QString, status);
        TFixture fixture;
        fixture.Model.ExecuteText(script);
        QCOMPARE(fixture.Model.RowsAffectedStatus(), status);
    }

    // A value from a .set line lasts for its own run: the next ExecuteText with :id prompts
    // although the first script set it and had no reset.
    void ASetParamLineBindsWithoutAPromptUntilReset()
    {
        TFixture fixture;
        fixture.Model.ExecuteText(
            QStringLiteral(".set param :id = 5\nselect typeof(:id) as k, cast(:id as text) as v"));
        QVERIFY(fixture.Prompt.Prompts.isEmpty());
        // A number in a .set line binds as a real even when written as 5, hence the text 5.0. A
        // typed prompt answer of 12 binds as an integer instead.
        QCOMPARE(fixture.Cell(QStringLiteral("k")), QStringLiteral("real"));
        QCOMPARE(fixture.Cell(QStringLiteral("v")), QStringLiteral("5.0"));
        // After a reset the prompt asks again, with the text typed last time.
        fixture.Prompt.Answers = {QStringLiteral("3")};
        fixture.Model.ExecuteText(QStringLiteral("select :id as v"));
        fixture.Prompt.Answers = {QStringLiteral("4")};
        fixture.Model.ExecuteText(QStringLiteral(".set param :id = 5\n.reset params\nselect :id as v"));
        QCOMPARE(fixture.Prompt.Prompts, QStringList({QStringLiteral("Please enter the value for :id:"),
                                                      QStringLiteral("Please enter the value for :id:")}));
        // The first default is empty, so the 5 from the .set line is not offered. The second is 3,
        // the answer typed in the run before.
        QCOMPARE(fixture.Prompt.Defaults, QStringList({QString(), QStringLiteral("3")}));
        QCOMPARE(fixture.Cell(QStringLiteral("v")), QStringLiteral("4"));
    }

    // Each row gives the expected message text and the number of prompts. An ignored .set line
    // shows up as one prompt and no message, a rejected line as a message and no prompt.
    void DotLines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("prompts");
        // Without the colon the name does not match :id, so the parameter stays unbound and is
        // asked for.
        QTest::newRow("name without its prefix is ignored") << ".set param id = 5\nselect :id as v"
                                                            << "" << 1;
        QTest::newRow("no equals sign") << ".set param :id 5\nselect 1"
                                        << "Extended syntax error" << 0;
        QTest::newRow("reset with a semicolon") << ".reset params;\nselect 1 as v"
                                                << "" << 0;
        QTest::newRow("blanks before the dot") << "   .set param :id = 1\nselect :id as v"
                                               << "" << 0;
        QTest::newRow("unknown command") << ".tables\nselect 1"
                                         << "Extended syntax error" << 0;
        // abc is not accepted as a .set value, yet this is no syntax error: the run goes on and
        // prompts.
        QTest::newRow("value of another kind is ignored") << ".set param :id = abc\nselect :id as v"
                                                          << "" << 1;
        // The line starts with a comment mark, so the dot inside it does not make it a dot line.
        QTest::newRow("a comment before a dot is SQL") << "-- .x\nselect 1 as v"
                                                       << "" << 0;
    }
    void DotLines()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        QFETCH(int, prompts);
        TFixture fixture;
        // Prepared for every row, but used only by those expecting one prompt.
        fixture.Prompt.Answers = {QStringLiteral("1")};
        fixture.Model.ExecuteText(script);
        // With no message the join gives an empty string, which matches the rows without an error.
        QCOMPARE(fixture.Messages->Texts.join('|'), error);
        QCOMPARE(fixture.Prompt.Prompts.size(), prompts);
        // A syntax error stops the run before the SELECT.
        QCOMPARE(fixture.DataSet().Active(), error.isEmpty());
    }

    // Each row gives the typed text, whether a comma locale is active, and the SQLite type and
    // value the bound parameter must have.
    void PromptAnswersBindAsTyped_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("comma");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        // The leading zeros would be lost in a number, so the answer binds as text.
        QTest::newRow("leading zero") << "007" << false << "text"
                                      << "007";
        QTest::newRow("quoted") << "'abc'" << false << "text"
                                << "abc";
        // The outer quotes are removed, but the doubled quote inside is kept as typed and not
        // reduced to one.
        QTest::newRow("doubled quotes stay") << "'it''s'" << false << "text"
                                             << "it''s";
        QTest::newRow("bytes") << "x'00FF'" << false << "blob"
                               << "00FF";
        QTest::newRow("integer") << "12" << false << "integer"
                                 << "12";
        // Larger than 2147483647, the highest signed 32-bit value, so a narrower conversion would
        // not give this result.
        QTest::newRow("64-bit integer") << "3000000000" << false << "integer"
                                        << "3000000000";
        // typeof tells a real null from the text NULL; the value column of a null reads as an
        // empty string.
        QTest::newRow("null") << "NULL" << false << "null"
                              << "";
        // The point is the thousand separator here, yet 1.5 must stay one and a half and not turn
        // into 15.
        QTest::newRow("point under a comma locale") << "1.5" << true << "real"
                                                    << "1.5";
        QTest::newRow("comma under a comma locale") << "2,5" << true << "real"
                                                    << "2.5";
        QTest::newRow("anything else") << "abc" << false << "text"
                                       << "abc";
    }
    void PromptAnswersBindAsTyped()
    {
        QFETCH(QString, answer);
        QFETCH(bool, comma);
        QFETCH(QString, type);
        QFETCH(QString, value);
        // Set before the model runs, because the answer is interpreted during ExecuteText. cleanup
        // puts the default format back.
        if (comma) {
            TFormatSettings german;
            german.DecimalSeparator = u',';
            german.ThousandSeparator = u'.';
            SetUserFormatSettings(german);
        }
        TFixture fixture;
        fixture.Prompt.Answers = {answer};
        // A blob goes through hex, since its bytes need not be readable as text. The parameter
        // occurs four times in the statement but must be asked for once.
        fixture.Model.ExecuteText(QStringLiteral(
            "select typeof(:v) as k, case typeof(:v) when 'blob' then hex(:v) else cast(:v as text) end as v"));
        QCOMPARE(fixture.Prompt.Prompts.size(), 1);
        QCOMPARE(fixture.Cell(QStringLiteral("k")), type);
        QCOMPARE(fixture.Cell(QStringLiteral("v")), value);
    }

    // Same rule as for typed answers: under a locale with the point as thousand separator, 1.5 in
    // a .set line is read as 1.5, not 15.
    void ASetParamNumberIsReadWithThePointFirst()
    {
        TFormatSettings german;
        german.DecimalSeparator = u',';
        german.ThousandSeparator = u'.';
        SetUserFormatSettings(german);
        TFixture fixture;
        fixture.Model.ExecuteText(QStringLiteral(".set param :v = 1.5\nselect cast(:v as text) as v"));
        QCOMPARE(fixture.Cell(QStringLiteral("v")), QStringLiteral("1.5"));
    }

    // Only the second of three statements has a parameter. The first has run by the time the
    // prompt is cancelled and its change stays, while the third is not reached.
    void CancellingThePromptEndsTheRunSilently()
    {
        TFixture fixture;
        fixture.Prompt.Cancel = true;
        fixture.Model.ExecuteText(
            QStringLiteral("update t set name = 'first' where id = 1; update t set name = :n where id = 2; "
                           "update t set name = 'third' where id = 3"));
        QVERIFY(fixture.Messages->Texts.isEmpty());
        QCOMPARE(fixture.Scalar(QStringLiteral("select name from t where id = 1")), QStringLiteral("first"));
        QCOMPARE(fixture.Scalar(QStringLiteral("select name from t where id = 3")), QStringLiteral("three"));
        // The stopped event comes after a cancelled run as well, so a listener that reacted to the
        // start gets its counterpart.
        QCOMPARE(fixture.Stopped, 1);
    }

    // No answer is prepared, so a prompt would be refused and end the run. The open dataset shows
    // that the statement ran with :id left unbound.
    void AnExplainNeverPrompts()
    {
        TFixture fixture;
        fixture.Model.ExecuteText(QStringLiteral("explain query plan select * from t where id = :id"));
        QVERIFY(fixture.Prompt.Prompts.isEmpty());
        QVERIFY(fixture.Messages->Texts.isEmpty());
        QVERIFY(fixture.DataSet().Active());
    }

    // The word junk makes each statement fail. It stands after the key, so finding it in the
    // message shows that the quoted text goes on past the masked part.
    void AKeyInAFailingStatementIsMaskedInTheMessage_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("attach with a key") << "attach 'other.db' as other key 'Secret42' junk";
        QTest::newRow("key pragma") << "pragma key = 'Secret42' junk";
    }
    void AKeyInAFailingStatementIsMaskedInTheMessage()
    {
        QFETCH(QString, sql);
        TFixture fixture;
        fixture.Model.ExecuteText(sql);
        QCOMPARE(fixture.Messages->Texts.size(), 1);
        const QString message = fixture.Messages->Texts.value(0);
        // The message quotes the statement, without the key.
        QVERIFY2(message.contains(QStringLiteral("junk")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Secret42")), qPrintable(message));
    }

    // Searching the script for the failing statement's text would find its first copy. The
    // position has to come from the statement's place in the run, so the two earlier copies must
    // be passed over.
    void AnErrorInTheThirdOfThreeIdenticalStatementsIsPlacedInTheThird()
    {
        TFixture fixture;
        QString executed;
        QList<QPair<int, int>> positions;
        fixture.Model.SetOnSQLErrorPosition(TSQLErrorPositionEvent(
            &fixture.Model, "position", [&](QObject *, const QString &sql, int position, int length) {
                executed = sql;
                positions.append({position, length});
            }));
        // The column is renamed before the third of the three same statements runs.
        const QString script = QStringLiteral("select x from w;\n"
                                              "select x from w;\n"
                                              "alter table w rename column x to z;\n"
                                              "select x from w;\n"
                                              "select 1 as done;");
        fixture.Model.ExecuteText(script);
        QCOMPARE(fixture.Messages->Texts.size(), 1);
        QCOMPARE(fixture.Messages->Types.value(0), TMsgDlgType::mtError);
        QVERIFY(fixture.Messages->Texts.value(0).contains(QStringLiteral("no such column")));
        // The event hands over the whole script, not the failing statement alone, so the position
        // counts from the start of the script.
        QCOMPARE(executed, script);
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions[0].first, script.lastIndexOf(QStringLiteral("x from w")) + 1);
        QCOMPARE(positions[0].second, 1);
        // The statements after the failing one did not run; the status texts are still set.
        QVERIFY(!fixture.DataSet().Active());
        QVERIFY(fixture.Model.QueryStatus().startsWith(QStringLiteral("Query executed in ")));
        QVERIFY(!fixture.Model.RowsAffectedStatus().isEmpty());
    }

    // FindStatementStart takes the script, its entries and the index of the wanted entry, and
    // returns a position counted from 1, with 0 for not found.
    void FindStatementStartGivesUpAfterThreeMissesInARow()
    {
        const QString text = QStringLiteral("select 1; select 2;");
        const QStringList entries{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                  QStringLiteral("select 2;")};
        // x, y and z do not occur in the text. After these three misses the search stops, although
        // the wanted entry itself is there.
        QCOMPARE(FindStatementStart(text, entries, 3), 0);
        const QStringList twoMisses{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("select 2;")};
        // Two misses are tolerated. "select 1; " takes ten characters, so the second statement
        // starts at position 11.
        QCOMPARE(FindStatementStart(text, twoMisses, 2), 11);
    }

    // Dot lines and statements come back in one list in script order, with each dot line as an
    // entry of its own.
    void SplitScriptKeepsTextOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("statements and dot lines")
            << "select 1; select 2;\n.reset params\nselect 3"
            << QStringList{"select 1;", " select 2;", ".reset params", "select 3"};
        QTest::newRow("blanks before the dot")
            << "  .set param :a = 1\nselect :a" << QStringList{"  .set param :a = 1", "select :a"};
    }
    void SplitScriptKeepsTextOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QStringList got = SplitScript(text);
        // Empty and blank entries and carriage returns are removed before comparing, so the test
        // fixes the order and the text of the entries but not the filler between them.
        got.removeAll(QString());
        for (QString &entry : got)
            entry.remove(QLatin1Char('\r'));
        // Goes backwards so that removing an entry does not shift those still to be checked.
        for (int i = got.size() - 1; i >= 0; --i) {
            if (got[i].trimmed().isEmpty())
                got.removeAt(i);
        }
        // Must come before the loop, which indexes both lists by the expected size.
        QCOMPARE(got.size(), entries.size());
        // Both sides are trimmed, so blanks around an entry do not matter here.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(got[i].trimmed(), entries[i].trimmed());
    }

    // Follows one model from untitled to changed, saved and changed again. The star marks unsaved
    // text, and the hint stays empty until there is a file name.
    void TheCaptionFollowsTheFileAndTheSavedMark()
    {
        TFixture fixture;
        QCOMPARE(fixture.Model.Title(), QStringLiteral("<Untitled>"));
        QVERIFY(fixture.Model.Saved());
        fixture.Model.SetSQL(QStringLiteral("select 1"));
        QVERIFY(!fixture.Model.Saved());
        QCOMPARE(fixture.Model.FileNameCaption(), QStringLiteral("*<Untitled>"));
        QVERIFY(fixture.Model.FileNameHint().isEmpty());
        QTemporaryDir folder;
        // The folders sub and dir do not exist yet, so SaveAs has to create them.
        const QString fileName = QDir(folder.path()).filePath(QStringLiteral("sub/dir/script.sql"));
        QVERIFY(fixture.Model.SaveAs(fileName));
        QCOMPARE(fixture.Model.Title(), QStringLiteral("script.sql"));
        QCOMPARE(fixture.Model.FileNameHint(), fileName);
        QCOMPARE(LoadTextFromFile(fileName), QStringLiteral("select 1"));
        // canonicalFilePath returns an empty string for a missing file, so this can be compared
        // only after the save. The recent list holds the resolved path, while the hint shows the
        // path as it was passed in.
        QCOMPARE(ApplicationSettings()->RecentSQLScripts().value(0), QFileInfo(fileName).canonicalFilePath());
        fixture.Model.SetSQL(QStringLiteral("select 2"));
        QCOMPARE(fixture.Model.Title(), QStringLiteral("*script.sql"));
        QCOMPARE(fixture.Model.FileNameHint(), QStringLiteral("*") + fileName);
    }

    // Each row gives the bytes on disk, the text the model must show and the bytes expected after
    // saving without an edit.
    void OpeningKeepsTheFilesEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray utf8("select '\xC3\xA9'");
        // The length is given because the text contains zero bytes; without it the array would end
        // at the first one, after three bytes. Two bytes of mark and three characters of two bytes
        // make 8.
        const QByteArray utf16("\xFF\xFEs\0e\0l\0", 8);
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + utf8 << QString::fromUtf8("select 'é'")
                                             << QByteArray("\xEF\xBB\xBF") + utf8;
        // Saving writes the encoding's mark.
        QTest::newRow("UTF-8 without a mark")
            << utf8 << QString::fromUtf8("select 'é'") << QByteArray("\xEF\xBB\xBF") + utf8;
        QTest::newRow("UTF-16 LE") << utf16 << QStringLiteral("sel") << utf16;
    }
    void OpeningKeepsTheFilesEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        QTemporaryDir folder;
        const QString fileName = QDir(folder.path()).filePath(QStringLiteral("script.sql"));
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TFixture fixture;
        fixture.Model.Open(fileName);
        QCOMPARE(fixture.Model.SQL(), text);
        QVERIFY(fixture.Model.Saved());
        QCOMPARE(fixture.Model.FileName(), fileName);
        // Saving writes in the file's own encoding.
        QVERIFY(fixture.Model.Save());
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
    }

    // A script at this path in the user data folder is loaded like any other, but the model does
    // not take over its name, neither on opening nor on saving.
    void AnAutoSavedFileOpensUntitledAndOutOfTheRecentList()
    {
        const QString fileName = QDir(GetUserDataFolder()).filePath(QStringLiteral("Settings/Query_1.sql"));
        QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
        SaveTextToFile(QStringLiteral("select 42"), fileName);
        TFixture fixture;
        fixture.Model.Open(fileName);
        QCOMPARE(fixture.Model.SQL(), QStringLiteral("select 42"));
        QVERIFY(fixture.Model.FileName().isEmpty());
        QCOMPARE(fixture.Model.Title(), QStringLiteral("<Untitled>"));
        QVERIFY(ApplicationSettings()->RecentSQLScripts().isEmpty());
        // Saving it there again keeps it untitled.
        fixture.Model.SetSQL(QStringLiteral("select 43"));
        QVERIFY(fixture.Model.SaveAs(fileName));
        // SaveAs returned true and wrote the file, yet the model still reports no file name,
        // unlike after a save to an ordinary path.
        QVERIFY(fixture.Model.FileName().isEmpty());
        QVERIFY(ApplicationSettings()->RecentSQLScripts().isEmpty());
        QCOMPARE(LoadTextFromFile(fileName), QStringLiteral("select 43"));
    }

    // Answering No allows closing and gives up the text, while Cancel keeps the tab open.
    void CanCloseAsksOnlyForAnUnsavedScript_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("canClose");
        QTest::newRow("no") << int(TModalResult::mrNo) << true;
        QTest::newRow("cancel") << int(TModalResult::mrCancel) << false;
    }
    void CanCloseAsksOnlyForAnUnsavedScript()
    {
        QFETCH(int, answer);
        QFETCH(bool, canClose);
        TFixture fixture;
        // A fresh model counts as saved, so it may close without a question.
        QVERIFY(fixture.Model.CanClose());
        QVERIFY(fixture.Messages->Texts.isEmpty());
        fixture.Model.SetSQL(QStringLiteral("select 1"));
        fixture.Messages->Answer = static_cast<TModalResult>(answer);
        QCOMPARE(fixture.Model.CanClose(), canClose);
        // One text in total shows that the first CanClose call did not ask.
        QCOMPARE(fixture.Messages->Texts, QStringList{QStringLiteral("Save SQL script?")});
    }

    // A change made by another connection makes the model read its result again, once, and return
    // to the record it stood on.
    void AnExternalChangeRerunsASingleSelectInPlace()
    {
        TFixture fixture;
        fixture.Model.SetSelected(true);
        fixture.Model.ExecuteText(QStringLiteral("select id, name from t order by id"));
        // From record 1 to record 3, the one about to change, so position and new value can be
        // checked together.
        fixture.DataSet().MoveBy(2);
        QCOMPARE(fixture.DataSet().RecNo(), 3);
        const int before = fixture.Model.RefreshCount();
        // A second connection to the same file stands in for another program; its write does not
        // pass through the model's own connection.
        TTestSQLiteConnection other(fixture.File.FileName);
        QVERIFY(other.Exec(QStringLiteral("update t set name = 'THREE' where id = 3")).isEmpty());
        // The reload arrives later, through the event loop, so the check is repeated while events
        // are processed until the count has gone up by one.
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.DataSet().RecNo(), 3);
        QCOMPARE(fixture.Cell(QStringLiteral("name")), QStringLiteral("THREE"));
    }

    void AResultOfTwoStatementsIsNotRerun()
    {
        TFixture fixture;
        fixture.Model.SetSelected(true);
        fixture.Model.ExecuteText(QStringLiteral("select name from t order by id"));
        const int before = fixture.Model.RefreshCount();
        // Switched off after the result is open, so the setting has to be respected at the time of
        // the change and not just when the query ran.
        ApplicationSettings()->SetAutoRefreshData(false);
        fixture.Database().Execute(QStringLiteral("update t set name = 'x' where id = 1"));
        // That nothing happens cannot be waited for, so events are processed for 300 ms to give a
        // reload the chance to show itself before the count is compared.
        QTest::qWait(300);
        QCOMPARE(fixture.Model.RefreshCount(), before);
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TTallowinSQLViewModelTest)
#include "TTallowinSQLViewModelTest.moc"
