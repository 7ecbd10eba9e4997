#include "maintenance/TTallowinDbPropertiesViewModel.h"

#include "foundation/ECustomException.h"
#include "maintenance/DbPropertiesTestSupport.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TQueryQueue.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace Tallowin;
using namespace Tallowin::Test;
using DbProperties::TDbItem;

namespace {

/// Runs a row count on every worker of the connection and waits until all have answered;
/// the number of answers.
int CountOnEveryWorker(TDLSQLiteDatabaseExt &database)
{
    // The callbacks hold a reference to this local, so the function has to stay in its waiting
    // loop while answers are outstanding.
    int finished = 0;
    const int workers = int(database.QueryQueues().size());
    for (int i = 0; i < workers; ++i) {
        auto task = std::make_unique<TQueryTask>(QStringLiteral("select count(*) from t"),
                                                 [&finished](TThreadTask &) { ++finished; });
        // The queue deals the tasks to the workers in turn, so each worker counts once.
        if (database.RunAsyncTask(std::move(task)))
            return -1;
    }
    QElapsedTimer timer;
    timer.start();
    // qWait keeps the event loop running, so answers that arrive as events can be delivered. After
    // ten seconds the loop gives up and the lower count fails the test instead of hanging it.
    while (finished < workers && timer.elapsed() < 10000)
        QTest::qWait(5);
    return finished;
}

/// Edits the row of the list's dataset through the recording input, answering value (none
/// cancels).
void EditRow(TDbPropertiesFixture &fixture, bool library, const QString &name, const std::optional<QString> &value)
{
    TTallowinDbPropertiesViewModel &model = *fixture.Model;
    // The edit methods get no row, only a sender, so the wanted row must be made the current
    // record of the matching dataset first.
    const auto &list = library ? model.LibPropertyItems() : model.DbPropertyItems();
    (library ? model.LibPropertiesDataSet() : model.DbPropertiesDataSet())->SetRecNo(RecNoOf(list, name));
    // The answer has to be in place before the edit call, since the input is answered while that
    // call runs. An empty optional stands for a cancelled input, which differs from an answer of
    // empty text.
    fixture.Ui->Answer = value;
    if (library)
        model.EditLibProperties(nullptr);
    else
        model.EditDbProperties(nullptr);
}

QStringList SchemaNames(const TTallowinDbPropertiesViewModel &model)
{
    // Names keep the order of the model's list, so an index in the result can be turned into a
    // record number by adding one.
    QStringList names;
    for (const TDbItem *item : model.DbItems())
        names.append(item->Database());
    return names;
}

} // namespace

// Each test builds its own fixture, so files, connections and pending edits do not carry over from
// one test or data row to the next. Only the services installed in initTestCase are shared, and Qt
// Test calls that slot once before the first test.
class TTallowinDbPropertiesViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallDbPropertiesServices(); }

    void ShowsValuesAndFlagsOfTheSelectedSchema_data();
    void ShowsValuesAndFlagsOfTheSelectedSchema();
    void AnnouncesFlagsAndMetadataOnlyOnAChange();

    void LeavingWalStopsAndRestartsTheWorkers();
    void LeavingWalHeldOpenByAnotherConnectionKeepsTheEdit();

    void EditingOpensTheInputOrTheViewer_data();
    void EditingOpensTheInputOrTheViewer();
    void NothingOpensWhileDisconnected();

    void ListsEverySchemaWithItsFileAndCounts();
    void ReadOnlyOpenShowsReadOnly();
    void FailingCountReachesTheHandlerAndGivesZero();

    void ApplyWritesTheEditsAndCancelDropsThem_data();
    void ApplyWritesTheEditsAndCancelDropsThem();
    void ApplyStopsAtTheFirstFailure();
    void AppliedValueStaysOneToken();

    void RoutinesAreOrderedByKindAndName();

    void ReloadsTheSchemaListOnlyWhenTheSchemaVersionMoved_data();
    void ReloadsTheSchemaListOnlyWhenTheSchemaVersionMoved();
    void PragmaGridsKeepTheirRows();
};

// --- values and flags ----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::ShowsValuesAndFlagsOfTheSelectedSchema_data()
{
    // The setup statements go into the database file before the model's connection is used, while
    // the connection statements run on the open connection. The split matters because settings
    // such as recursive_triggers belong to a connection and would be lost with the one that
    // prepared the file.
    QTest::addColumn<QString>("setupSQL");
    QTest::addColumn<QString>("connectionSQL");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("canCheckpoint");
    QTest::addColumn<bool>("canIncrementalVacuum");
    QTest::newRow("WAL database") << "pragma journal_mode = wal; create table t(a)"
                                  << ""
                                  << "main"
                                  << "journal_mode"
                                  << "wal" << true << false;
    QTest::newRow("auto_vacuum 2") << "pragma auto_vacuum = 2; create table t(a)"
                                   << ""
                                   << "main"
                                   << "auto_vacuum"
                                   << "incremental" << false << true;
    QTest::newRow("boolean 1") << ""
                               << "pragma recursive_triggers = 1"
                               << "main"
                               << "recursive_triggers"
                               << "on" << false << false;
    QTest::newRow("case_sensitive_like switched on") << ""
                                                     << "pragma case_sensitive_like = 1"
                                                     << "main"
                                                     << "case_sensitive_like"
                                                     << "on" << false << false;
    QTest::newRow("case_sensitive_like off") << ""
                                             << ""
                                             << "main"
                                             << "case_sensitive_like"
                                             << "off" << false << false;
    // Moving to the attached schema's row reads its pragmas.
    QTest::newRow("attached WAL schema selected") << ""
                                                  << "attach '%wal%' as aux"
                                                  << "aux"
                                                  << "journal_mode"
                                                  << "wal" << true << false;
}

void TTallowinDbPropertiesViewModelTest::ShowsValuesAndFlagsOfTheSelectedSchema()
{
    QFETCH(QString, setupSQL);
    QFETCH(QString, connectionSQL);
    QFETCH(QString, schema);
    QFETCH(QString, pragma);
    QFETCH(QString, expected);
    QFETCH(bool, canCheckpoint);
    QFETCH(bool, canIncrementalVacuum);
    TDbPropertiesFixture fixture(setupSQL);
    if (!connectionSQL.isEmpty()) {
        // The WAL file is made for any row with connection statements, but only a row containing
        // %wal% attaches it. It must exist before the attach, or SQLite would create an empty
        // database that is not in WAL mode.
        const QString wal =
            fixture.MakeFile(QStringLiteral("wal.db"), QStringLiteral("pragma journal_mode = wal; create table w(a)"));
        fixture.Database->Execute(QString(connectionSQL).replace(QStringLiteral("%wal%"), wal));
    }
    fixture.Show();
    const QStringList schemas = SchemaNames(*fixture.Model);
    // The index counts from zero and record numbers from one: main at index 0 is record 1, and aux
    // at index 1 is record 2.
    fixture.Model->DbDataSet()->SetRecNo(int(schemas.indexOf(schema)) + 1);
    Settle();

    QCOMPARE(fixture.Model->DbDataSet()->CurrentItem()->Database(), schema);
    const TPragmaProperty *row = RowNamed(fixture.Model->DbPropertyItems(), pragma);
    if (!row)
        row = RowNamed(fixture.Model->LibPropertyItems(), pragma);
    QVERIFY(row);
    QCOMPARE(row->Value(), expected);
    // Loading a value must not count as an edit, even when it is shown as a word instead of the
    // stored number.
    QVERIFY(!row->Modified());
    QCOMPARE(fixture.Model->CanCheckpoint(), canCheckpoint);
    QCOMPARE(fixture.Model->CanIncrementalVacuum(), canIncrementalVacuum);
    // 42 pragmas, split by category, all shown through the column models.
    QCOMPARE(fixture.Model->DbPropertyItems().Count() + fixture.Model->LibPropertyItems().Count(), 42);
    QCOMPARE(fixture.Model->DbPropertiesDataSet()->FieldByName(QStringLiteral("Value"))->DisplayLabel(),
             QStringLiteral("Value"));
    QVERIFY(fixture.Errors.isEmpty());
}

void TTallowinDbPropertiesViewModelTest::AnnouncesFlagsAndMetadataOnlyOnAChange()
{
    // A WAL file is used so that CanCheckpoint really changes, from its initial false to true,
    // while CanIncrementalVacuum stays false and must stay silent.
    TDbPropertiesFixture fixture(QStringLiteral("pragma journal_mode = wal; create table t(a)"));
    QStringList announced;
    // The observer has to be added before Show, because both expected announcements come from the
    // first load.
    fixture.Model->AddObserver(
        {nullptr, "record", [&announced](QObject *, const QString &name) { announced.append(name); }});
    fixture.Show();
    // Setting the same metadata again and reloading through Cancel change nothing, so neither may
    // add a name to the list. The comparison below is exact in both count and order.
    fixture.Model->SetMetadata(fixture.Metadata.get());
    fixture.Model->Cancel(nullptr);
    Settle();
    QCOMPARE(announced, (QStringList{"Metadata", "CanCheckpoint"}));
    QCOMPARE(fixture.Model->Title(), QStringLiteral("Database"));
}

// --- leaving WAL mode ----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::LeavingWalStopsAndRestartsTheWorkers()
{
    // SQLite leaves WAL mode only when no other connection has the database open. The workers are
    // such holders, so the model has to stop them for the write and start them again afterwards.
    TDbPropertiesFixture fixture(
        QStringLiteral("pragma journal_mode = wal; create table t(a); insert into t values (1)"));
    fixture.Show();
    QCOMPARE(fixture.Database->QueryQueues().size(), std::size_t(4));
    // Counting before the edit makes the workers read the table, so they are really in use when
    // the mode is changed.
    QCOMPARE(CountOnEveryWorker(*fixture.Database), 4);

    EditRow(fixture, false, QStringLiteral("journal_mode"), QStringLiteral("delete"));
    QVERIFY(fixture.Model->Modified());
    fixture.Model->Apply(nullptr);

    QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
    QVERIFY(!fixture.Model->CanCheckpoint());
    QVERIFY(!fixture.Model->Modified());
    QCOMPARE(RowNamed(fixture.Model->DbPropertyItems(), QStringLiteral("journal_mode"))->Value(),
             QStringLiteral("delete"));
    // The row shows what the model believes; this asks the engine, so a row that merely kept the
    // edited text would not pass.
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("pragma journal_mode")), QStringLiteral("delete"));
    QCOMPARE(fixture.Database->QueryQueues().size(), std::size_t(4));
    // The right number of queues does not prove that they work, so each restarted worker must also
    // answer a query.
    QCOMPARE(CountOnEveryWorker(*fixture.Database), 4);
}

void TTallowinDbPropertiesViewModelTest::LeavingWalHeldOpenByAnotherConnectionKeepsTheEdit()
{
    TDbPropertiesFixture fixture(
        QStringLiteral("pragma journal_mode = wal; create table t(a); insert into t values (1)"));
    // With no busy timeout the locked write fails at once instead of waiting for the reader, which
    // stays open until the end of the test.
    fixture.Database->Execute(QStringLiteral("pragma busy_timeout = 0"));
    fixture.Show();
    TTestSQLiteConnection reader(fixture.FileName);
    // SQLite opens a file lazily, so the reader must run a query before it truly holds the WAL. An
    // empty result string means that the statement succeeded.
    QCOMPARE(reader.Exec(QStringLiteral("select count(*) from t")), QString());

    EditRow(fixture, false, QStringLiteral("journal_mode"), QStringLiteral("delete"));
    fixture.Model->Apply(nullptr);

    QCOMPARE(fixture.Errors.size(), 1);
    QVERIFY2(fixture.Errors.first().contains(QStringLiteral("database is locked")), qPrintable(fixture.Errors.first()));
    // The failed edit must survive for another try: the row still shows delete and is marked,
    // although the file is still in WAL mode. That is why CanCheckpoint stays true below.
    const TPragmaProperty *row = RowNamed(fixture.Model->DbPropertyItems(), QStringLiteral("journal_mode"));
    QVERIFY(row->Modified());
    QCOMPARE(row->Value(), QStringLiteral("delete"));
    QVERIFY(fixture.Model->Modified());
    QVERIFY(fixture.Model->CanCheckpoint());
    // The workers run again after the failed write.
    QCOMPARE(CountOnEveryWorker(*fixture.Database), 4);
}

// --- editing -------------------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::EditingOpensTheInputOrTheViewer_data()
{
    // Two answers are codes: "=" gives back the current text, and an empty answer cancels the
    // input. Marked says whether the row and the model should count as modified afterwards.
    QTest::addColumn<bool>("library");
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("marked");
    QTest::newRow("synchronous, changed") << true << "synchronous"
                                          << "off" << QStringList{"off", "normal", "full"} << true;
    // Confirming the input without changing the text must not leave a pending edit, or Apply would
    // be offered with nothing to write.
    QTest::newRow("synchronous, same text") << true << "synchronous"
                                            << "=" << QStringList{"off", "normal", "full"} << false;
    QTest::newRow("synchronous, cancelled") << true << "synchronous"
                                            << "" << QStringList{"off", "normal", "full"} << false;
    QTest::newRow("user_version, free text") << false << "user_version"
                                             << "12" << QStringList{} << true;
    QTest::newRow("boolean") << true << "recursive_triggers"
                             << "on" << QStringList{"off", "on"} << true;
    // Read-only pragmas go to the viewer.
    QTest::newRow("page_count") << false << "page_count"
                                << "" << QStringList{} << false;
    QTest::newRow("compile_options") << true << "compile_options"
                                     << "" << QStringList{} << false;
}

void TTallowinDbPropertiesViewModelTest::EditingOpensTheInputOrTheViewer()
{
    QFETCH(bool, library);
    QFETCH(QString, pragma);
    QFETCH(QString, answer);
    QFETCH(QStringList, values);
    QFETCH(bool, marked);
    TDbPropertiesFixture fixture;
    fixture.Show();
    const auto &list = library ? fixture.Model->LibPropertyItems() : fixture.Model->DbPropertyItems();
    TPragmaProperty *row = RowNamed(list, pragma);
    // The text is copied before the edit because the same row object is checked again at the end,
    // when its value may already have changed.
    const QString before = row->Value();
    // Left unset, this cancels the input. For "=" it becomes the row's own text, for instance the
    // synchronous value that was just loaded.
    std::optional<QString> given;
    if (answer == QLatin1String("="))
        given = before;
    else if (!answer.isEmpty())
        given = answer;
    EditRow(fixture, library, pragma, given);

    const bool writable = pragma != QLatin1String("page_count") && pragma != QLatin1String("compile_options");
    if (writable) {
        QCOMPARE(fixture.Ui->Inputs.size(), 1);
        QCOMPARE(fixture.Ui->Inputs[0].Caption, "Modify " + pragma);
        QCOMPARE(fixture.Ui->Inputs[0].Prompt, pragma + ':');
        QCOMPARE(fixture.Ui->Inputs[0].Values, values);
        QCOMPARE(fixture.Ui->Inputs[0].Value, before);
        QVERIFY(fixture.Ui->Viewed.isEmpty());
    } else {
        QVERIFY(fixture.Ui->Inputs.isEmpty());
        QCOMPARE(fixture.Ui->Viewed.size(), 1);
        QCOMPARE(fixture.Ui->Viewed[0].Caption, pragma);
        // The grid joins several values with a comma and a space, and the viewer breaks them into
        // lines, so "A, B" becomes two lines. A single value such as page_count passes through
        // unchanged.
        QCOMPARE(fixture.Ui->Viewed[0].Text, QString(before).replace(QStringLiteral(", "), QStringLiteral("\n")));
        if (pragma == QLatin1String("compile_options")) {
            // One option per line, as the library lists them.
            QStringList options;
            fixture.Database->GetValues(QStringLiteral("pragma compile_options"), options);
            QCOMPARE(fixture.Ui->Viewed[0].Text.split('\n').size(), options.size());
            // With a single option the line count would match even if nothing had been split, so
            // more than one is required.
            QVERIFY(options.size() > 1);
        }
    }
    QCOMPARE(row->Modified(), marked);
    QCOMPARE(fixture.Model->Modified(), marked);
    // Only a marked row takes over the answer. For the cancelled, unchanged and read-only cases
    // the value must still be the one loaded at the start.
    QCOMPARE(row->Value(), marked ? answer : before);
}

void TTallowinDbPropertiesViewModelTest::NothingOpensWhileDisconnected()
{
    TDbPropertiesFixture fixture;
    fixture.Show();
    // The rows are chosen while the connection is still open, one writable and one read-only, so
    // that both the input and the viewer path are tried after the close.
    fixture.Model->DbPropertiesDataSet()->SetRecNo(RecNoOf(fixture.Model->DbPropertyItems(), "user_version"));
    fixture.Model->LibPropertiesDataSet()->SetRecNo(RecNoOf(fixture.Model->LibPropertyItems(), "compile_options"));
    fixture.Database->Close();
    // An answer is supplied so that a wrongly opened input would also leave a modified model, not
    // just a recorded input.
    fixture.Ui->Answer = QStringLiteral("5");
    fixture.Model->EditDbProperties(nullptr);
    fixture.Model->EditLibProperties(nullptr);
    QVERIFY(fixture.Ui->Inputs.isEmpty());
    QVERIFY(fixture.Ui->Viewed.isEmpty());
    QVERIFY(!fixture.Model->Modified());
}

// --- the schema list -----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::ListsEverySchemaWithItsFileAndCounts()
{
    // The objects give main two tables and one each of view, index and trigger. Different numbers
    // for tables and the rest help to expose counts that are mixed up.
    TDbPropertiesFixture fixture(QStringLiteral("create table a(x); create table b(y); create view v as select 1;"
                                                "create index ia on a(x); create trigger tr after insert on a begin "
                                                "select 1; end;"));
    const QString other =
        fixture.MakeFile(QStringLiteral("other.db"), QStringLiteral("create table o(z); create index io on o(z);"));
    // The temporary table gives the temp schema something to list. The memory database has no file
    // and no objects, which covers the empty case.
    fixture.Database->Execute(
        QStringLiteral("create temp table tt(q); attach '%1' as aux; attach ':memory:' as mem").arg(other));
    fixture.Show();

    struct TExpected
    {
        QString Database;
        QString FileName;
        int Tables, Views, Indexes, Triggers;
    };
    // The order matters, as items are compared by position. It is the engine's own order: main,
    // temp, then attached databases in the order they were attached.
    const QList<TExpected> expected{{"main", fixture.FileName, 2, 1, 1, 1},
                                    {"temp", "", 1, 0, 0, 0},
                                    {"aux", other, 1, 0, 1, 0},
                                    {"mem", "", 0, 0, 0, 0}};
    const auto &items = fixture.Model->DbItems();
    QCOMPARE(items.Count(), expected.size());
    for (int i = 0; i < items.Count(); ++i) {
        const TDbItem &item = *items.Items(i);
        const TExpected &want = expected[i];
        QCOMPARE(item.Database(), want.Database);
        QCOMPARE(item.Status(), QStringLiteral("Connected (read-write)"));
        // Canonical paths make different spellings or links to one file compare equal. For temp
        // and mem both sides come out empty, which also matches.
        QCOMPARE(QFileInfo(item.FileName()).canonicalFilePath(), QFileInfo(want.FileName).canonicalFilePath());
        QCOMPARE(item.FileSize(), want.FileName.isEmpty() ? 0 : QFileInfo(want.FileName).size());
        QCOMPARE(item.Tables(), want.Tables);
        QCOMPARE(item.Views(), want.Views);
        QCOMPARE(item.Indexes(), want.Indexes);
        QCOMPARE(item.Triggers(), want.Triggers);
    }
    // Guards the size comparison above: it would prove little if the main file itself were empty.
    QVERIFY(QFileInfo(fixture.FileName).size() > 0);
    const TBaseObjectDataSet &dataSet = *fixture.Model->DbDataSet();
    QCOMPARE(dataSet.RecordCount(), 4);
    QCOMPARE(dataSet.FieldByName(QStringLiteral("FileName"))->DisplayLabel(), QStringLiteral("File Name"));
    // Showing the model must load the list once; a second load triggered by the first would raise
    // both counts.
    QCOMPARE(fixture.Progress->Count(QStringLiteral("Refresh database properties")), 1);
    QCOMPARE(fixture.Progress->Count(QStringLiteral("Finished refreshing database properties")), 1);
    QVERIFY(fixture.Errors.isEmpty());
}

void TTallowinDbPropertiesViewModelTest::ReadOnlyOpenShowsReadOnly()
{
    // The second argument opens the connection read-only, and the status text must follow from
    // that, since the other schema test expects read-write for the default.
    TDbPropertiesFixture fixture(QString(), true);
    fixture.Show();
    QCOMPARE(fixture.Model->DbItems().Items(0)->Status(), QStringLiteral("Connected (read-only)"));
}

void TTallowinDbPropertiesViewModelTest::FailingCountReachesTheHandlerAndGivesZero()
{
    TDbPropertiesFixture fixture(
        QStringLiteral("create table a(x); create view v as select 1; create view w as select 2"));
    // The hook throws while a statement is prepared, and only for the one that counts views. The
    // other counts run normally.
    fixture.Database->AfterPrepare = [](TDLSQLiteDatabase *, const QString &sql, int) {
        if (sql.contains(QLatin1String("[type] = 'view'")))
            throw ECustomException(QStringLiteral("count refused"));
    };
    fixture.Show();
    // The hook is removed once the load is done, so that no later statement can hit it.
    fixture.Database->AfterPrepare = nullptr;
    QCOMPARE(fixture.Errors, QStringList{"count refused"});
    // Two views exist, so the zero comes from the failure and not from an empty schema. The table
    // count of one shows that a failed count does not spoil its neighbours.
    const TDbItem &main = *fixture.Model->DbItems().Items(0);
    QCOMPARE(main.Views(), 0);
    QCOMPARE(main.Tables(), 1);
}

// --- apply and cancel ----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::ApplyWritesTheEditsAndCancelDropsThem_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply") << true;
    QTest::newRow("cancel") << false;
}

void TTallowinDbPropertiesViewModelTest::ApplyWritesTheEditsAndCancelDropsThem()
{
    QFETCH(bool, apply);
    TDbPropertiesFixture fixture;
    fixture.Show();
    EditRow(fixture, false, QStringLiteral("user_version"), QStringLiteral("7"));
    EditRow(fixture, true, QStringLiteral("recursive_triggers"), QStringLiteral("on"));
    QVERIFY(fixture.Model->Modified());
    if (apply)
        fixture.Model->Apply(nullptr);
    else
        fixture.Model->Cancel(nullptr);

    QVERIFY(!fixture.Model->Modified());
    QVERIFY(fixture.Errors.isEmpty());
    const QString userVersion = apply ? QStringLiteral("7") : QStringLiteral("0");
    const QString recursiveTriggers = apply ? QStringLiteral("1") : QStringLiteral("0");
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("pragma user_version")), userVersion);
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("pragma recursive_triggers")), recursiveTriggers);
    const TPragmaProperty *row = RowNamed(fixture.Model->DbPropertyItems(), QStringLiteral("user_version"));
    // After Cancel the row must show 0 again, not the dropped 7, so the value has to be restored
    // along with the flag.
    QCOMPARE(row->Value(), userVersion);
    QVERIFY(!row->Modified());
    QVERIFY(!RowNamed(fixture.Model->LibPropertyItems(), QStringLiteral("recursive_triggers"))->Modified());
}

void TTallowinDbPropertiesViewModelTest::ApplyStopsAtTheFirstFailure()
{
    // On a read-only connection user_version cannot be written, because it is stored in the file.
    // The setting recursive_triggers belongs to the connection, so it could still be changed if
    // Apply went on.
    TDbPropertiesFixture fixture(QString(), true);
    fixture.Show();
    EditRow(fixture, false, QStringLiteral("user_version"), QStringLiteral("7"));
    EditRow(fixture, true, QStringLiteral("recursive_triggers"), QStringLiteral("on"));
    fixture.Model->Apply(nullptr);

    QCOMPARE(fixture.Errors.size(), 1);
    QVERIFY2(fixture.Errors[0].contains(QStringLiteral("attempt to write a readonly database")),
             qPrintable(fixture.Errors[0]));
    QVERIFY(RowNamed(fixture.Model->DbPropertyItems(), QStringLiteral("user_version"))->Modified());
    const TPragmaProperty *library = RowNamed(fixture.Model->LibPropertyItems(), QStringLiteral("recursive_triggers"));
    QVERIFY(library->Modified());
    QCOMPARE(library->Value(), QStringLiteral("on"));
    QVERIFY(fixture.Model->Modified());
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("pragma recursive_triggers")), QStringLiteral("0"));
}

void TTallowinDbPropertiesViewModelTest::AppliedValueStaysOneToken()
{
    TDbPropertiesFixture fixture;
    fixture.Show();
    EditRow(fixture, false, QStringLiteral("user_version"), QStringLiteral("x\"; create table pwn(a); --"));
    fixture.Model->Apply(nullptr);
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 'pwn'")),
             QStringLiteral("0"));
    // Text that does not start with a number cannot give user_version a new value, so it stays at
    // 0.
    QCOMPARE(fixture.Database->GetStringValue(QStringLiteral("pragma user_version")), QStringLiteral("0"));
}

// --- routines ------------------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::RoutinesAreOrderedByKindAndName()
{
    TDbPropertiesFixture fixture;
    fixture.Show();
    fixture.Model->RefreshRoutines(nullptr);

    // The order of this list is the expected order of kinds: its index becomes the first part of
    // the sort key.
    const QStringList kinds{"Scalar", "Aggregate", "Window"};
    QStringList keys;
    int max = 0;
    for (const TSQLiteRoutineItem *item : fixture.Model->FunctionItems()) {
        QVERIFY2(kinds.contains(item->Kind()), qPrintable(item->Kind()));
        // The keys look like 0/length for a scalar and 1/max for an aggregate, so comparing them
        // as text orders by kind first and then by name. Lower case keeps capital letters from
        // affecting the order.
        keys.append(QString::number(kinds.indexOf(item->Kind())) + '/' + item->Name().toLower());
        if (item->Name() == QLatin1String("max"))
            ++max;
    }
    QStringList sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end());
    QCOMPARE(keys, sorted);
    // max is a scalar and an aggregate function: both rows stay.
    QCOMPARE(max, 2);
    const TSQLiteRoutineItem *length = RowNamed(fixture.Model->FunctionItems(), QStringLiteral("length"));
    QCOMPARE(length->Arguments(), QStringLiteral("1"));
    QVERIFY(length->BuiltIn());
    QVERIFY(length->Deterministic());
    QCOMPARE(length->Encoding(), QStringLiteral("utf8"));

    QVERIFY(RowNamed(fixture.Model->CollationItems(), QStringLiteral("NOCASE")));
    QVERIFY(RowNamed(fixture.Model->CollationItems(), QStringLiteral("BINARY")));
    // SQLite offers json_each as a table-valued function, which is a module, so it belongs in the
    // module list and must not turn up among the functions.
    QVERIFY(RowNamed(fixture.Model->ModuleItems(), QStringLiteral("json_each")));
    QVERIFY(!RowNamed(fixture.Model->FunctionItems(), QStringLiteral("json_each")));

    TBaseObjectDataSet &functions = *fixture.Model->FunctionsDataSet();
    QVERIFY(functions.Active());
    QVERIFY(functions.ReadOnly());
    QVERIFY(fixture.Model->CollationsDataSet()->ReadOnly());
    QVERIFY(fixture.Model->ModulesDataSet()->ReadOnly());
    // The same five columns are hidden when the library has no function list, so here they must
    // all be visible.
    for (const char *column : {"Arguments", "Encoding", "BuiltIn", "Deterministic", "DirectOnly"})
        QVERIFY2(functions.FieldByName(QString::fromLatin1(column))->Visible(), column);
    QCOMPARE(functions.FieldByName(QStringLiteral("Kind"))->DisplayLabel(), QStringLiteral("Type"));
    QCOMPARE(functions.FieldByName(QStringLiteral("Arguments"))->DisplayLabel(), QStringLiteral("Args"));

    // With a routine dataset open, Refresh reloads the routines too.
    fixture.Database->Execute(QStringLiteral("pragma foreign_keys = 1"));
    // An equal count after the reload shows that the old rows were replaced, neither added to nor
    // lost.
    const int before = fixture.Model->FunctionItems().Count();
    fixture.Model->Refresh(nullptr);
    QCOMPARE(fixture.Model->FunctionItems().Count(), before);
    QVERIFY(fixture.Errors.isEmpty());
}

// --- reloads -------------------------------------------------------------------------------------

void TTallowinDbPropertiesViewModelTest::ReloadsTheSchemaListOnlyWhenTheSchemaVersionMoved_data()
{
    // The report column picks the notice the model receives after the statement has run: executed
    // SQL, a change of its own metadata, or a change of some other metadata object.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("ATTACH after SQL") << "attach '%other%' as two"
                                      << "after SQL" << true;
    QTest::newRow("DETACH after SQL, upper case") << "DETACH DATABASE two"
                                                  << "after SQL" << true;
    // The text contains the word attach but changes no schema, so finding the word alone must not
    // cause a reload.
    QTest::newRow("the word attach, version unchanged") << "select 'attach'"
                                                        << "after SQL" << false;
    // The schema version does move here, yet executed SQL that is neither an attach nor a detach
    // is not enough. The next row shows the same statement reloading when the model's own metadata
    // reports it.
    QTest::newRow("CREATE TABLE after SQL") << "create table n(a)"
                                            << "after SQL" << false;
    QTest::newRow("change of this model") << "create table n(a)"
                                          << "own model" << true;
    QTest::newRow("change of this model, version unchanged") << "select 1"
                                                             << "own model" << false;
    QTest::newRow("change of another model") << "create table n(a)"
                                             << "other model" << false;
}

void TTallowinDbPropertiesViewModelTest::ReloadsTheSchemaListOnlyWhenTheSchemaVersionMoved()
{
    QFETCH(QString, sql);
    QFETCH(QString, report);
    QFETCH(bool, reloads);
    TDbPropertiesFixture fixture;
    const QString other = fixture.MakeFile(QStringLiteral("other.db"), QStringLiteral("create table o(z)"));
    // A detach needs something to detach, so the database is attached before Show and is part of
    // the names remembered as before.
    if (sql.startsWith(QLatin1String("DETACH")))
        fixture.Database->Execute(QStringLiteral("attach '%1' as two").arg(other));
    fixture.Show();
    const QStringList before = SchemaNames(*fixture.Model);
    // Show has already logged its own refresh, so the messages are cleared to count only what the
    // notice causes.
    fixture.Progress->Messages.clear();

    const QString text = QString(sql).replace(QStringLiteral("%other%"), other);
    fixture.Database->Execute(text);
    // This object is not the one the model was given, so a change reported for it must be ignored
    // even though the schema version moved.
    TDLSQLiteMetadata otherModel;
    if (report == QLatin1String("after SQL"))
        fixture.Model->AfterExecuteSQL(fixture.Database.get(), text);
    else if (report == QLatin1String("own model"))
        fixture.Model->MetadataChange(fixture.Metadata.get());
    else
        fixture.Model->MetadataChange(&otherModel);
    // Later, not at once.
    QCOMPARE(SchemaNames(*fixture.Model), before);
    // The names were still unchanged right after the notice; a delayed reload gets its chance to
    // run only here.
    Settle();

    QCOMPARE(fixture.Progress->Count(QStringLiteral("Refresh database properties")), reloads ? 1 : 0);
    if (sql.startsWith(QLatin1String("attach")))
        QCOMPARE(SchemaNames(*fixture.Model), (QStringList{"main", "two"}));
    if (sql.startsWith(QLatin1String("DETACH")))
        QCOMPARE(SchemaNames(*fixture.Model), QStringList{"main"});
    // The default file already has one table, so the new one makes two. A reload that reused old
    // counts would still show one.
    if (sql.startsWith(QLatin1String("create")) && reloads)
        QCOMPARE(fixture.Model->DbItems().Items(0)->Tables(), 2);
}

void TTallowinDbPropertiesViewModelTest::PragmaGridsKeepTheirRows()
{
    TDbPropertiesFixture fixture;
    fixture.Show();
    TBaseObjectDataSet &schemaRows = *fixture.Model->DbPropertiesDataSet();
    TBaseObjectDataSet &libraryRows = *fixture.Model->LibPropertiesDataSet();
    // Two different positions show that each grid restores its own row and does not take over the
    // other's.
    schemaRows.SetRecNo(5);
    libraryRows.SetRecNo(7);
    fixture.Model->Cancel(nullptr);
    QCOMPARE(schemaRows.RecNo(), 5);
    QCOMPARE(libraryRows.RecNo(), 7);

    // Gone while disconnected: the first row is taken once the rows are back.
    fixture.Database->Close();
    // A reload on a closed connection empties the grid, so the remembered position has no row to
    // return to.
    fixture.Model->Cancel(nullptr);
    QCOMPARE(schemaRows.RecordCount(), 0);
    fixture.Database->Open();
    fixture.Model->Cancel(nullptr);
    QCOMPARE(schemaRows.RecordCount(), fixture.Model->DbPropertyItems().Count());
    // Row 5 exists again after reopening, so landing on row 1 comes from the reset and not from a
    // shorter list.
    QVERIFY(schemaRows.RecordCount() > 5);
    QCOMPARE(schemaRows.RecNo(), 1);
    QCOMPARE(libraryRows.RecNo(), 1);
}

// The macro supplies a main with a core application and no window system, which is enough for the
// event loop the waits need. The generated moc file must be included below because the test class
// is declared in a source file.
QTEST_GUILESS_MAIN(TTallowinDbPropertiesViewModelTest)
#include "TTallowinDbPropertiesViewModelTest.moc"
