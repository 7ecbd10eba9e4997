// The convert-to-STRICT wizard without its window, on real files: the scope rows, the refused
// page changes, the examination log and time texts, the mapping tree, the summary, and the
// conversion with its foreign-key guard, a failing table and the settings put back.
#include "schema/views/TStrictWizardViewModel.h"

#include "schema/views/StrictWizardTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Each test builds a database, lets the wizard examine it and compares the published texts,
// mapping cells and scripts with exact strings; the conversion tests then ask the engine what
// really changed. Examining produces the plans and the mapping tree, an edit of a colBecomes cell
// changes a plan, arriving at Ready makes the script and arriving at Converting runs it, so the
// pages have to be visited in that order. The setup below serves several tests: fts5 adds shadow
// tables such as docs_data by itself, and r keeps 2.5 in a column declared INTEGER.
const QString FourTables =
    QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(body); "
                   "CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20)); INSERT INTO t VALUES (1, 'a'), (2, 'b'); "
                   "CREATE TABLE r(id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO r VALUES (1, 2.5);");

} // namespace

// The tests share no members: each one has its own fixture and file. Only the script style lives
// outside the fixtures, which is why init sets it again.
class TStrictWizardViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ApplyDefaultStyle(); }

    // Only the shadow table gets a status text. The virtual table docs, which owns it, has an
    // empty status at this stage, like the ordinary table t.
    void ScopeRowsMarkShadowTables()
    {
        TWizardFixture fixture(FourTables, {"t", "docs_data", "docs"});
        const auto &rows = fixture.Wizard.ScopeRows();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].Table, QStringLiteral("t"));
        QCOMPARE(rows[0].Status, QString());
        QCOMPARE(rows[1].Table, QStringLiteral("docs_data"));
        QCOMPARE(rows[1].Status, QStringLiteral("Shadow table of a virtual table - cannot be converted."));
        QCOMPARE(rows[2].Status, QString());
    }

    // Two different refusals: an empty selection stops the step from Scope to Examination, and a
    // selection without a convertible table stops the step from Mapping to Ready. Moves that need
    // neither stay allowed.
    void RefusesPageChangesWithNothingToDo()
    {
        TWizardFixture empty(FourTables, {});
        const TStrictWizardViewModel::TPageChange change = empty.Wizard.PageChanging(TPage::Scope, TPage::Examination);
        QVERIFY(!change.Allowed);
        QCOMPARE(change.Message, QStringLiteral("Select at least one table."));
        QVERIFY(empty.Wizard.PageChanging(TPage::Welcome, TPage::Scope).Allowed);

        // A shadow table counts as a selection, so the examination may start; it then yields no
        // plan, and the refusal comes one stage later.
        TWizardFixture shadow(FourTables, {"docs_data"});
        QVERIFY(shadow.Wizard.PageChanging(TPage::Scope, TPage::Examination).Allowed);
        shadow.Examine();
        QVERIFY(shadow.Wizard.Plans().empty());
        QCOMPARE(shadow.Wizard.Log(TLog::Examination).first(),
                 QStringLiteral("docs_data: Shadow table of a virtual table - cannot be converted."));
        const TStrictWizardViewModel::TPageChange next = shadow.Wizard.PageChanging(TPage::Mapping, TPage::Ready);
        QVERIFY(!next.Allowed);
        QCOMPARE(next.Message, QStringLiteral("None of the selected tables can be converted. See the reasons above."));
        // Going back stays possible, so that the user can choose other tables.
        QVERIFY(shadow.Wizard.PageChanging(TPage::Mapping, TPage::Examination).Allowed);
    }

    // One examination meets each kind of outcome: a table that is skipped, tables that fit, one
    // with a finding and one whose query fails. The failure of nosuch.t must not keep the log from
    // reaching "Done.".
    void LogsTheExaminationOfEveryTable()
    {
        // SQLite lets a TEXT PRIMARY KEY of an ordinary rowid table hold NULL, so k can be filled
        // with a row that a STRICT table would refuse.
        TWizardFixture fixture(FourTables + QStringLiteral("CREATE TABLE k(id TEXT PRIMARY KEY); "
                                                           "INSERT INTO k VALUES (NULL);"),
                               {"docs_data", "t", "k", "r", "nosuch.t"});
        QSignalSpy lines(&fixture.Wizard, &TStrictWizardViewModel::LogLineAdded);
        fixture.Examine();
        const QStringList log = fixture.Wizard.Log(TLog::Examination);
        // The lines follow the order in which the tables were given. r counts as fitting although
        // 2.5 cannot go into a STRICT INTEGER column, so the type proposed for v is a different
        // one.
        QCOMPARE(log,
                 (QStringList{
                     "docs_data: Shadow table of a virtual table - cannot be converted.", "Examining t...",
                     "  2 row(s), and every column has a type that fits.", "Examining k...",
                     "  id is part of the primary key and holds 1 null(s); a primary key cannot be "
                     "null in a STRICT table.",
                     "Examining r...", "  1 row(s), and every column has a type that fits.", "Examining nosuch.t...",
                     "  nosuch.t could not be examined: Step failed: unknown database 'nosuch'", "", "Done."}));
        // One signal for each line of the log, the blank one included.
        QCOMPARE(lines.count(), 11);
        // t, k and r have plans. A finding such as the null in k still leaves a plan, while the
        // shadow table and the unknown schema leave none.
        QCOMPARE(fixture.Wizard.Plans().size(), size_t(3));
        // The unexaminable table made no progress step.
        QCOMPARE(fixture.Wizard.ProgressPosition(), 4);
        // The maximum counts all five names given, so the position stops one short of it here.
        QCOMPARE(fixture.Wizard.ProgressMaximum(), 5);
        QVERIFY(!fixture.Wizard.Busy());
        QVERIFY(fixture.Wizard.NextEnabled() && fixture.Wizard.BackEnabled());
    }

    // A table that is already STRICT stays in the mapping tree with the reason in its note, rather
    // than being dropped from it.
    void RefusedValuesShowInTheLog()
    {
        TWizardFixture fixture(QStringLiteral("CREATE TABLE k(id TEXT PRIMARY KEY); INSERT INTO k VALUES (NULL); "
                                              "CREATE TABLE s(a INTEGER) STRICT"),
                               {"k", "s"});
        fixture.Examine();
        QCOMPARE(fixture.Wizard.Log(TLog::Examination),
                 (QStringList{"Examining k...",
                              "  id is part of the primary key and holds 1 null(s); a primary key cannot be null in a "
                              "STRICT table.",
                              "Examining s...", "  This table is already STRICT.", "", "Done."}));
        // A table's row uses the same seven cells as a column's row: name and row count come
        // first, the note last, and the four between are empty.
        QCOMPARE(fixture.RowText(fixture.Wizard.MappingModel()->index(1, 0)),
                 QStringLiteral("s | 0 row(s) |  |  |  |  | This table is already STRICT."));
    }

    // Replaces the clock by a counter in milliseconds, so that the time texts are exact. Eight
    // tables at one second each make the estimate easy to follow.
    void TheTimeLabelEstimatesWhatRemains()
    {
        QString setup;
        QStringList tables;
        for (int i = 1; i <= 8; ++i) {
            setup += QStringLiteral("CREATE TABLE t%1(a INTEGER); ").arg(i);
            tables << QStringLiteral("t%1").arg(i);
        }
        TWizardFixture fixture(setup, tables);
        qint64 now = 0;
        // The lambda reads the local variable by reference, so each later change of now is what
        // the wizard sees as the current time.
        fixture.Wizard.SetClock([&now] { return now; });
        int examined = 0;
        QString afterThree;
        connect(&fixture.Wizard, &TStrictWizardViewModel::LogLineAdded, this,
                [&](TStrictWizardViewModel::TLog, const QString &line) {
                    // Only the line that opens a table moves the clock; result lines cost no time.
                    if (!line.startsWith(QLatin1String("Examining")))
                        return;
                    // The text is read before the clock moves on. At the fourth table three steps
                    // have passed, so now is 3000: three tables took 3 seconds, and the five left
                    // should take about 5.
                    if (++examined == 4)
                        afterThree = fixture.Wizard.TimeText();
                    now += 1000;
                });
        fixture.Examine();
        // The total is 0:08 because all eight opening lines have added their second by the end.
        QCOMPARE(afterThree, QStringLiteral("0:03  --  about 0:05 remaining"));
        QCOMPARE(fixture.Wizard.TimeText(), QStringLiteral("Total time: 0:08"));
        QCOMPARE(fixture.Wizard.ProgressPosition(), 8);
    }

    // Puts each type in turn on a column holding 2.5 and follows the counts in its row: values
    // refused, values stored as another type, and integers too large for REAL, in this order
    // before the note.
    void ChoosingATypeUpdatesTheMapping()
    {
        TWizardFixture fixture(
            QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 2.5)"), {"t"});
        fixture.Examine();
        TStrictMappingModel &tree = *fixture.Wizard.MappingModel();
        QCOMPARE(tree.rowCount(), 1);
        const QModelIndex table = tree.index(0, 0);
        QCOMPARE(tree.rowCount(table), 2);
        // A table that can be converted starts expanded; the guard test below shows the opposite
        // for one that is stopped.
        QCOMPARE(table.data(TStrictMappingModel::StartsExpandedRole).toBool(), true);
        QCOMPARE(fixture.RowText(table), QStringLiteral("t | 1 row(s) |  |  |  |  | "));
        // Cells of a column's row: name, declared type, the type it becomes, the three counts and
        // the note.
        QCOMPARE(fixture.RowText(fixture.ColumnIndex(0, 0, 0)),
                 QStringLiteral("id | INTEGER | INTEGER | 0 | 0 | 0 | "));
        const QModelIndex becomes = fixture.ColumnIndex(0, 1, TStrictMappingModel::colBecomes);
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)), QStringLiteral("v | (none) | ANY | 0 | 0 | 0 | "));
        // Only the colBecomes cell of a column's row can be edited, neither its other cells nor
        // the same cell of the table's row.
        QVERIFY(tree.flags(becomes) & Qt::ItemIsEditable);
        QVERIFY(!(tree.flags(becomes.siblingAtColumn(0)) & Qt::ItemIsEditable));
        QVERIFY(!(tree.flags(tree.index(0, TStrictMappingModel::colBecomes)) & Qt::ItemIsEditable));
        QCOMPARE(becomes.data(TStrictMappingModel::ChoicesRole).toStringList(),
                 (QStringList{"INTEGER", "REAL", "TEXT", "BLOB", "ANY"}));
        QCOMPARE(tree.headerData(TStrictMappingModel::colNote, Qt::Horizontal).toString(), QStringLiteral("Note"));

        QSignalSpy changes(&tree, &QAbstractItemModel::dataChanged);
        // The type is accepted in lower case and shown in upper case.
        QVERIFY(tree.setData(becomes, QStringLiteral("integer")));
        // 2.5 has no exact integer form, so it is counted as refused, and the table's own note
        // names the column as well.
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)),
                 QStringLiteral("v | (none) | INTEGER | 1 | 0 | 0 | Rows refused - cannot convert"));
        QCOMPARE(tree.index(0, TStrictMappingModel::colNote).data().toString(),
                 QStringLiteral("v holds 1 value(s) that INTEGER would refuse."));
        // The one edit sends two change signals, and two rows show new text: the column's row and
        // the note of its table.
        QCOMPARE(changes.count(), 2);
        // VARCHAR is not among the five choices, and the name cell is not editable. Both calls
        // must report false.
        QVERIFY(!tree.setData(becomes, QStringLiteral("VARCHAR")));
        QVERIFY(!tree.setData(becomes.siblingAtColumn(0), QStringLiteral("ANY")));

        // REAL holds 2.5 as it is, so all counts return to zero, whereas TEXT would store it as
        // '2.5' and counts it as converted.
        QVERIFY(tree.setData(becomes, QStringLiteral("REAL")));
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)), QStringLiteral("v | (none) | REAL | 0 | 0 | 0 | "));
        QVERIFY(tree.setData(becomes, QStringLiteral("TEXT")));
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)),
                 QStringLiteral("v | (none) | TEXT | 0 | 1 | 0 | Kept, but stored as another type"));
        // Choosing ANY again must clear the notes too, the table's included.
        QVERIFY(tree.setData(becomes, QStringLiteral("ANY")));
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)), QStringLiteral("v | (none) | ANY | 0 | 0 | 0 | "));
        QCOMPARE(tree.index(0, TStrictMappingModel::colNote).data().toString(), QString());
    }

    // 9007199254740993 is 2^53 + 1, the first positive integer that a double cannot hold. STRICT
    // would not refuse it under REAL, so it goes into the third count and not the first.
    void BigIntegersAreNotedUnderReal()
    {
        TWizardFixture fixture(QStringLiteral("CREATE TABLE t(v); INSERT INTO t VALUES (9007199254740993)"), {"t"});
        fixture.Examine();
        const QModelIndex becomes = fixture.ColumnIndex(0, 0, TStrictMappingModel::colBecomes);
        QVERIFY(fixture.Wizard.MappingModel()->setData(becomes, QStringLiteral("REAL")));
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)),
                 QStringLiteral("v | (none) | REAL | 0 | 0 | 1 | Integers too large for REAL"));
    }

    // Converts a table that another one references, first inside an open transaction, where it
    // must be stopped, and then outside, where it must succeed without touching the child table.
    void TheGuardStopsARebuildInsideATransaction()
    {
        TWizardFixture fixture(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); "
                                              "INSERT INTO t VALUES (1, 'a'); "
                                              "CREATE TABLE c(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id))"),
                               {"t"});
        // Kept for comparison, because renaming a table in SQLite can rewrite the REFERENCES
        // clauses of other tables.
        const QString childSQL = fixture.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'c'"));
        // The setting has to come before BEGIN: SQLite ignores a change of foreign_keys while a
        // transaction is open.
        fixture.Database().Execute(QStringLiteral("PRAGMA foreign_keys = on; BEGIN"));
        fixture.Examine();
        // The plan exists even though it cannot run, and it carries the reason.
        QCOMPARE(fixture.Wizard.Plans().size(), size_t(1));
        const QString stopper = QStringLiteral("Other tables reference this one, and foreign keys cannot be turned off "
                                               "while a transaction is open. Commit or roll it back, then convert.");
        QCOMPARE(fixture.Wizard.Plans().front()->Reason(), stopper);
        QCOMPARE(fixture.Wizard.Log(TLog::Examination)[1], QStringLiteral("  ") + stopper);
        QCOMPARE(fixture.Wizard.MappingModel()->index(0, 0).data(TStrictMappingModel::StartsExpandedRole).toBool(),
                 false);
        QVERIFY(!fixture.Wizard.PageChanging(TPage::Mapping, TPage::Ready).Allowed);
        // Calls the conversion directly, past the refused page change. It must find nothing to
        // convert and leave the table alone.
        fixture.Wizard.Convert();
        QCOMPARE(fixture.Wizard.Log(TLog::Finish).first(), QStringLiteral("0 table(s) converted."));
        QVERIFY(!fixture.Wizard.Converted());
        fixture.Database().Execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT strict FROM pragma_table_list WHERE name = 't'")),
                 QStringLiteral("0"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'c'")), childSQL);

        // Outside a transaction foreign keys can be turned off, and the rebuild keeps the child's rows valid.
        fixture.Database().Execute(QStringLiteral("INSERT INTO c VALUES (1, 1)"));
        // The earlier plan still holds its stopper, so the table is examined again after the
        // transaction has ended.
        fixture.Examine();
        QVERIFY(fixture.Wizard.Plans().front()->CanConvert());
        // Ready generates the script that Converting then runs.
        fixture.Wizard.PageChanged(TPage::Ready);
        fixture.Wizard.PageChanged(TPage::Converting);
        QVERIFY(fixture.Wizard.Converted());
        QCOMPARE(fixture.Value(QStringLiteral("SELECT strict FROM pragma_table_list WHERE name = 't'")),
                 QStringLiteral("1"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'c'")), childSQL);
        // The rebuild needs foreign keys off, and the setting from before the conversion must be
        // back afterwards.
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    }

    // The summary is one line about the tables left alone, followed by the script exactly as
    // Script() returns it.
    void TheSummaryListsTheScripts()
    {
        TWizardFixture fixture(FourTables, {"docs_data", "t", "r"});
        fixture.Examine();
        // docs_data has no row in the tree, so t is table 0 and r is table 1. Row 1 of r is v,
        // whose 2.5 is refused by INTEGER, which takes r out of the script.
        QVERIFY(fixture.Wizard.MappingModel()->setData(fixture.ColumnIndex(1, 1, TStrictMappingModel::colBecomes),
                                                       QStringLiteral("INTEGER")));
        QVERIFY(fixture.Wizard.PageChanging(TPage::Mapping, TPage::Ready).Allowed);
        fixture.Wizard.PageChanged(TPage::Ready);
        const QStringList summary = fixture.Wizard.Summary();
        QCOMPARE(summary.first(), QStringLiteral("-- 1 table(s) will be left alone; see the previous page for why."));
        QCOMPARE(summary[1], QStringLiteral("-- t"));
        QCOMPARE(summary[2], QStringLiteral("PRAGMA [main].legacy_alter_table = on;"));
        QCOMPARE(summary.last(), QString());
        QCOMPARE(summary[summary.size() - 2], QStringLiteral("PRAGMA [main].legacy_alter_table = off;"));
        QCOMPARE(summary.mid(1), fixture.Wizard.Script());
        QVERIFY(!fixture.Wizard.Script().join(u'\n').contains(QStringLiteral("-- r")));
        // VARCHAR(20) is no STRICT type; the column is written as TEXT.
        QVERIFY(fixture.Wizard.Script().join(u'\n').contains(QStringLiteral("[name] TEXT")));
    }

    // A second examination replaces the first instead of adding to it: 4 log lines and not 8, one
    // table in the tree, and the row inserted in between is counted.
    void GoingBackExaminesAnew()
    {
        TWizardFixture fixture(FourTables, {"t"});
        fixture.Examine();
        fixture.Database().Execute(QStringLiteral("INSERT INTO t VALUES (3, 'c')"));
        fixture.Examine();
        QCOMPARE(fixture.Wizard.Plans().front()->Rows(), 3);
        QCOMPARE(fixture.Wizard.Log(TLog::Examination).size(), 4);
        QCOMPARE(fixture.Wizard.MappingModel()->rowCount(), 1);
    }

    // All four combinations of the two settings, so that putting back a fixed value instead of the
    // earlier one fails in at least one row.
    void AFailingTableIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("foreignKeys");
        QTest::addColumn<QString>("legacyAlterTable");
        QTest::newRow("both off") << "off"
                                  << "off";
        QTest::newRow("both on") << "on"
                                 << "on";
        QTest::newRow("foreign keys on") << "on"
                                         << "off";
        QTest::newRow("legacy alter table on") << "off"
                                               << "on";
    }

    // t converts and u fails after it, in one run. The failure must undo only the work on u, and
    // both settings must come back as the data row set them.
    void AFailingTableIsLeftAsItWas()
    {
        QFETCH(QString, foreignKeys);
        QFETCH(QString, legacyAlterTable);
        // The column of u has no type and so no affinity: 1 and '1' are different values for its
        // unique index until both become the integer 1.
        TWizardFixture fixture(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); "
                                              "INSERT INTO t VALUES (1, 'a'); "
                                              "CREATE TABLE u(a UNIQUE); INSERT INTO u VALUES (1), ('1')"),
                               {"t", "u"});
        fixture.Database().Execute(QStringLiteral("PRAGMA foreign_keys = %1; PRAGMA legacy_alter_table = %2")
                                       .arg(foreignKeys, legacyAlterTable));
        // The stored text shows later whether the failed rebuild left u exactly as it was.
        const QString uSQL = fixture.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'u'"));
        fixture.Examine();
        // The census counts '1' as converted under INTEGER; the unique index then refuses the pair.
        const QModelIndex becomes = fixture.ColumnIndex(1, 0, TStrictMappingModel::colBecomes);
        QVERIFY(fixture.Wizard.MappingModel()->setData(becomes, QStringLiteral("INTEGER")));
        QCOMPARE(fixture.RowText(becomes.siblingAtColumn(0)),
                 QStringLiteral("a | (none) | INTEGER | 0 | 1 | 0 | Kept, but stored as another type"));
        fixture.Wizard.PageChanged(TPage::Ready);
        fixture.Wizard.PageChanged(TPage::Converting);

        const QStringList finish = fixture.Wizard.Log(TLog::Finish);
        // The seventh line is compared with itself here, because it holds the engine's message;
        // the check after this one looks at its parts. value() gives an empty string if the line
        // is absent, where operator[] would assert.
        QCOMPARE(finish.mid(0, 7),
                 (QStringList{"1 table(s) converted.", "1 table(s) failed and were left as they were.", "",
                              "Converting t...", "  done.", "Converting u...", finish.value(6)}));
        QVERIFY2(finish.value(6).startsWith(QStringLiteral("  failed, and the table was left as it was: ")) &&
                     finish.value(6).contains(QStringLiteral("UNIQUE constraint failed: u.a")),
                 qPrintable(finish.value(6)));
        QCOMPARE(finish.size(), 7);
        // The finish log is two count lines and a blank line, followed by the whole converting
        // log.
        QCOMPARE(finish.mid(3), fixture.Wizard.Log(TLog::Converting));
        // One converted table is enough for Converted(), even though another failed.
        QVERIFY(fixture.Wizard.Converted());
        // The inner query sorts by name to fix the order of the joined text: t is STRICT, u is
        // not.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(name || strict, ',') FROM (SELECT * FROM "
                                              "pragma_table_list WHERE name IN ('t', 'u') ORDER BY name)")),
                 QStringLiteral("t1,u0"));
        QCOMPARE(fixture.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'u'")), uSQL);
        // Both values still have their own types, so nothing of the attempted conversion to
        // INTEGER remained.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(typeof(a), ',') FROM u")),
                 QStringLiteral("integer,text"));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA foreign_keys")), PragmaNumber(foreignKeys));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA legacy_alter_table")), PragmaNumber(legacyAlterTable));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA writable_schema")), QStringLiteral("0"));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QVERIFY(!fixture.Wizard.Busy());
        // After the conversion the wizard can be left or moved on, but there is no way back.
        QVERIFY(fixture.Wizard.NextEnabled() && fixture.Wizard.CancelEnabled() && !fixture.Wizard.BackEnabled());
        // The model reloaded once the conversion ended.
        QVERIFY(qobject_cast<TSQLiteTableInfo *>(fixture.Model.FindTable(QStringLiteral("t")))->Strict());
    }

    // The plan outlives its table. No script can be made for it, and the conversion must report
    // that as a failure rather than run anything.
    void ATableGoneSinceTheExaminationGetsNoScript()
    {
        TWizardFixture fixture(FourTables, {"t"});
        fixture.Examine();
        fixture.Database().Execute(QStringLiteral("DROP TABLE t"));
        // The table was dropped behind the model's back, so the model is told to take in the
        // change before the script is generated.
        fixture.Model.DatabaseChange(&fixture.Database());
        fixture.Wizard.PageChanged(TPage::Ready);
        QCOMPARE(fixture.Wizard.Script(), QStringList());
        fixture.Wizard.PageChanged(TPage::Converting);
        QCOMPARE(fixture.Wizard.Log(TLog::Finish),
                 (QStringList{"0 table(s) converted.", "1 table(s) failed and were left as they were.", "",
                              "Converting t...", "  no script could be generated; left alone."}));
        QVERIFY(!fixture.Wizard.Converted());
    }

    // The log signal is the way into the running work: the handler is called in the middle of the
    // examination and of the conversion, and there it tries what a user could try.
    void WhileBusyCancelAndPageChangesAreRefused()
    {
        TWizardFixture fixture(FourTables, {"t", "r"});
        QStringList cancelTexts;
        // Starts false and gathers with |=, so a single allowed page change during the work would
        // show at the end.
        bool pageChangeAllowed = false;
        bool cancelEnabled = true;
        connect(&fixture.Wizard, &TStrictWizardViewModel::LogLineAdded, this,
                [&](TStrictWizardViewModel::TLog log, const QString &) {
                    cancelTexts << fixture.Wizard.CancelRequested();
                    pageChangeAllowed |= fixture.Wizard.PageChanging(TPage::Mapping, TPage::Scope).Allowed;
                    // Cancel is looked at only during the conversion, not during the examination.
                    if (log == TLog::Converting)
                        cancelEnabled &= fixture.Wizard.CancelEnabled();
                    QVERIFY(!fixture.Wizard.NextEnabled() && !fixture.Wizard.BackEnabled());
                });
        fixture.Examine();
        fixture.Wizard.PageChanged(TPage::Ready);
        fixture.Wizard.PageChanged(TPage::Converting);
        // Without any log line the loop below would have nothing to check and would pass.
        QVERIFY(!cancelTexts.isEmpty());
        for (const QString &text : cancelTexts)
            QCOMPARE(text, QStringLiteral("The conversion cannot be stopped part way. Wait for it to finish."));
        QVERIFY(!pageChangeAllowed);
        QVERIFY(!cancelEnabled);
        // Once idle, an empty text means that cancelling is no longer refused, and page changes
        // are allowed again.
        QCOMPARE(fixture.Wizard.CancelRequested(), QString());
        QVERIFY(fixture.Wizard.PageChanging(TPage::Finish, TPage::Converting).Allowed);
    }

    // Each row names the second schema that also has a table t.
    void TheChosenSchemaIsTheOneConverted_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("attached") << "aux";
        QTest::newRow("temporary") << "temp";
    }

    // Both schemas have a t, with different columns and row counts, so working on the wrong one
    // shows: main.t has column a and two rows, the other has column b and one row.
    void TheChosenSchemaIsTheOneConverted()
    {
        QFETCH(QString, schema);
        // No tables are given yet, because the second t does not exist until the statements below
        // have run.
        TWizardFixture fixture(QStringLiteral("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1), (2)"), {});
        TDLSQLiteDatabase &database = fixture.Database();
        if (schema == QLatin1String("aux")) {
            const QString auxFile = fixture.File.Folder.filePath(QStringLiteral("aux.db"));
            OpenDatabase(auxFile, QStringLiteral("CREATE TABLE t(b TEXT); INSERT INTO t VALUES ('x')"));
            database.Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        } else {
            database.Execute(QStringLiteral("CREATE TEMP TABLE t(b TEXT); INSERT INTO temp.t VALUES ('x')"));
        }
        // The model has to take in the new schema before the wizard looks for a table in it.
        fixture.Model.DatabaseChange(&database);
        // The qualified name, such as aux.t, is what selects the schema; the scope is filled again
        // for the new list.
        fixture.Wizard.SetTables({schema + QStringLiteral(".t")});
        fixture.Wizard.FillScope();
        fixture.Examine();
        QCOMPARE(fixture.Wizard.Log(TLog::Examination)[1],
                 QStringLiteral("  1 row(s), and every column has a type that fits."));
        QCOMPARE(fixture.RowText(fixture.ColumnIndex(0, 0, 0)), QStringLiteral("b | TEXT | TEXT | 0 | 0 | 0 | "));
        fixture.Wizard.PageChanged(TPage::Ready);
        QCOMPARE(fixture.Wizard.Script().first(), QStringLiteral("-- %1.t").arg(schema));
        fixture.Wizard.PageChanged(TPage::Converting);
        QCOMPARE(fixture.Wizard.Log(TLog::Finish).first(), QStringLiteral("1 table(s) converted."));
        // The comparison schema = 'main' sorts as 0 before 1, which puts the other schema first.
        // For aux the text is "aux:1,main:0": converted there, untouched in main.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(schema || ':' || strict, ',') FROM (SELECT * FROM "
                                              "pragma_table_list WHERE name = 't' ORDER BY schema = 'main')")),
                 QStringLiteral("%1:1,main:0").arg(schema));
    }
};

QTEST_GUILESS_MAIN(TStrictWizardViewModelTest)
#include "TStrictWizardViewModelTest.moc"
