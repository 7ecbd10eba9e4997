#include "schema/views/TTallowinTableDesignViewModel.h"

#include "schema/DesignApply.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/views/DesignTestSupport.h"

#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// References t by name, so it shows whether a rebuild or rename of t leaves its children pointing
// at the right table. It has no closing semicolon; the tests add one.
const QString ChildSQL = QStringLiteral("CREATE TABLE c(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id))");

/// The table page showing t.
struct TTablePageFixture : TPageFixture<TTallowinTableDesignViewModel, TSQLiteTableInfo>
{
    TTablePageFixture(const QString &fileName, const QString &setup)
        : TPageFixture(fileName, setup, QStringLiteral("t"))
    {}
};

// The column gets no default value, which the failing tests rely on when they set notNull.
void AddColumn(TSQLiteTableInfo &table, const QString &name, const QString &type, bool notNull = false)
{
    AddField(table, name, type)->SetNotNull(notNull);
}

// Deletes the first column with exactly this name and returns at once, since the items after it
// move up. An unknown name leaves the table as it was.
void DropColumn(TSQLiteTableInfo &table, const QString &name)
{
    for (int i = 0; i < table.Fields()->Count(); ++i)
        if (table.Fields()->Items(i)->FieldName().Value == name) {
            table.Fields()->Delete(i);
            return;
        }
}

} // namespace

class TTallowinTableDesignViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a test that switches to
    // trmAlterTable need not switch back.
    void init()
    {
        ApplyDefaultStyle();
        SetTableRestructureMode(TRestructureMode::trmRebuild);
    }

    // The change text is searched for "drop b" and "rename", so the last row triggers both edits.
    // The name is the one the table must have after the apply, and the columns are listed in table
    // order.
    void AppliedScriptIsRememberedAndShownAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("columns");
        QTest::newRow("rebuild") << "drop b"
                                 << "t"
                                 << "id,a";
        QTest::newRow("rename") << "rename"
                                << "u"
                                << "id,a,b";
        QTest::newRow("rebuild and rename") << "drop b, rename"
                                            << "u"
                                            << "id,a";
    }

    void AppliedScriptIsRememberedAndShownAgain()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        QFETCH(QString, columns);

        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL() + u';' + MainTableRows());
        QVERIFY(fixture.Page.Source());
        QVERIFY(fixture.Edit([&](TSQLiteTableInfo &table) {
            if (change.contains(QLatin1String("drop b")))
                DropColumn(table, QStringLiteral("b"));
            if (change.contains(QLatin1String("rename")))
                table.SetTableName(QStringLiteral("u"));
        }));
        QTRY_VERIFY(fixture.Page.Modified());
        // Taken before the apply, because the log is expected to hold exactly this text followed
        // by the success line.
        const QString script = fixture.Target->ChangeScript();
        // The refresh after the apply may free the source: it is read only while it lives.
        const QPointer<TSQLiteTableInfo> source = fixture.Page.Source();
        fixture.Apply();

        const QString expected = script + QStringLiteral("-- This executed with no errors.\r\n");
        if (source)
            QCOMPARE(source->LastChangeScript(), expected);
        // The script is remembered under the table's new name, so after a rename it has to be
        // found as u, not as t.
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), name), expected);
        QStringList actual;
        fixture.Database->GetColumnValues(QStringLiteral("PRAGMA table_info(%1)").arg(name), actual, 1);
        QCOMPARE(actual.join(u','), columns);
        // The ids have gaps on purpose of the check: a rebuild that copied the rows but numbered
        // them afresh would give 1,2,3.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(id) FROM %1").arg(name)), QStringLiteral("3,7,11"));

        // The model reloaded once: the table under its new name is a new item, and selecting it
        // brings the script back.
        auto *reloaded = qobject_cast<TSQLiteTableInfo *>(fixture.Model.FindTable(name));
        QVERIFY(reloaded);
        // Clearing the page first makes the next call a real change of object, even if the page
        // already shows the reloaded table.
        fixture.Page.SetCurrentObject(nullptr);
        fixture.Page.SetCurrentObject(reloaded);
        QCOMPARE(reloaded->LastChangeScript(), expected);
        QCOMPARE(fixture.Page.Source(), reloaded);
    }

    void EmptyScriptRunsNothing()
    {
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL());
        QVERIFY(fixture.Target);
        // The target is set without any edit, so it equals its source and the script must stay
        // empty.
        fixture.Page.SetTarget(fixture.Target.get());
        QTest::qWait(20);
        QCOMPARE(fixture.Target->ChangeScript(), QString());
        // The closing pragmas would turn writable_schema off.
        fixture.Database->Execute(QStringLiteral("PRAGMA writable_schema = on"));
        fixture.Apply();
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA writable_schema")), QStringLiteral("1"));
        QCOMPARE(fixture.Page.Source()->LastChangeScript(), QString());
    }

    void ClosingPragmasAreBackAsTheyWere_data()
    {
        QTest::addColumn<QString>("foreignKeys");
        QTest::addColumn<QString>("legacyAlterTable");
        QTest::addColumn<bool>("fails");
        QTest::newRow("rebuild, both off") << "off"
                                           << "off" << false;
        QTest::newRow("rebuild, foreign keys on") << "on"
                                                  << "off" << false;
        QTest::newRow("rebuild, legacy alter on") << "off"
                                                  << "on" << false;
        QTest::newRow("failed rebuild, legacy alter off") << "off"
                                                          << "off" << true;
        QTest::newRow("failed rebuild, legacy alter on") << "on"
                                                         << "on" << true;
    }

    void ClosingPragmasAreBackAsTheyWere()
    {
        QFETCH(QString, foreignKeys);
        QFETCH(QString, legacyAlterTable);
        QFETCH(bool, fails);

        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL() + u';' + MainTableRows());
        // Set before any script runs and outside a transaction, because SQLite ignores a change of
        // foreign_keys while one is open.
        fixture.Database->Execute(QStringLiteral("PRAGMA foreign_keys = %1; PRAGMA legacy_alter_table = %2")
                                      .arg(foreignKeys, legacyAlterTable));
        // A NOT NULL column without a default cannot take the copied rows.
        QVERIFY(fixture.Edit([&](TSQLiteTableInfo &table) {
            // With fails set, the new column is NOT NULL and the copy into the rebuilt table
            // breaks; otherwise it is nullable and the rebuild succeeds.
            AddColumn(table, QStringLiteral("c"), QStringLiteral("TEXT"), fails);
            DropColumn(table, QStringLiteral("a"));
        }));
        QVERIFY(fixture.Page.TableEditor().ScriptRebuildsTable());
        const QString raised = RaisedMessage([&] { fixture.Apply(); });
        QCOMPARE(raised.isEmpty(), !fails);
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA foreign_keys")), PragmaNumber(foreignKeys));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA legacy_alter_table")), PragmaNumber(legacyAlterTable));
        // Must be off after a failure as well, or the connection would keep allowing direct writes
        // to the schema table.
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA writable_schema")), QStringLiteral("0"));
    }

    void FailedScriptIsRolledBackLoggedAndRaised()
    {
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL() + u';' + MainTableRows());
        // The stored CREATE statement is kept to prove later that the rollback brought back the
        // same text.
        const QString before = fixture.StoredSQL(QStringLiteral("t"));
        QVERIFY(fixture.Edit(
            [](TSQLiteTableInfo &table) { AddColumn(table, QStringLiteral("c"), QStringLiteral("TEXT"), true); }));
        const QString script = fixture.Target->ChangeScript();
        // A failed apply refreshes nothing: the source lives on.
        const QPointer<TSQLiteTableInfo> source = fixture.Page.Source();
        // The engine's own error, not a new one with its text.
        const QString message = RaisedEngineError([&] { fixture.Apply(); });
        QVERIFY2(message.contains(QLatin1String("NOT NULL")), qPrintable(message));

        // This must hold before the log is read through the pointer, which turns null if a refresh
        // frees the table.
        QVERIFY(source);
        const QString logged = source->LastChangeScript();
        QVERIFY(logged.startsWith(script));
        // What follows the script is the error report: with the script cut off, the rest is split
        // into its comment lines.
        const QStringList comment = logged.mid(script.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!comment.isEmpty());
        // Only the first line of the error is compared. Line ends are reduced to \n first, so
        // "a\r\nb" gives "a" and not "a" with a stray \r.
        const QString firstLine =
            QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).section(u'\n', 0, 0);
        QCOMPARE(comment.first(), QStringLiteral("-- Error: ") + firstLine);
        // An error of several lines needs the comment mark on each of them, or its later lines
        // would read as SQL in the log.
        for (const QString &line : comment)
            QVERIFY(line.startsWith(QLatin1String("-- ")));
        QCOMPARE(FindLastScript(fixture.Model.AliasName(), QStringLiteral("t")), logged);

        // The failed script must not leave its own transaction open on the connection.
        QVERIFY(!fixture.Database->GetInTransaction());
        QCOMPARE(fixture.StoredSQL(QStringLiteral("t")), before);
        QCOMPARE(fixture.Value(QStringLiteral("SELECT group_concat(id) FROM t")), QStringLiteral("3,7,11"));
        // No helper table may remain after the rollback. In LIKE the underscore stands for any
        // single character, so the pattern matches a little more than names starting with an
        // underscore.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '_tallowin%'")),
                 QStringLiteral("0"));
    }

    void RenameBlockedByBrokenViewIsExplained()
    {
        // The rename has to go through ALTER TABLE here: SQLite then checks the rest of the schema
        // and stops at view w, which reads a table that does not exist.
        SetTableRestructureMode(TRestructureMode::trmAlterTable);
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(),
                                  MainTableSQL() + QStringLiteral(";CREATE VIEW w AS SELECT * FROM missing;"));
        QVERIFY(fixture.Edit([](TSQLiteTableInfo &table) { table.SetTableName(QStringLiteral("u")); }));
        const QString raised = RaisedMessage([&] { fixture.Apply(); });
        QVERIFY2(raised.startsWith(QLatin1String(
                     "This change was not applied, because another object in the database no longer works:")),
                 qPrintable(raised));
        // The explanation must still name what is broken, so the user can find the object to
        // repair.
        QVERIFY(raised.contains(QLatin1String("missing")));
        QVERIFY(fixture.Database->TableExists(QStringLiteral("t")));
        QVERIFY(!fixture.Database->TableExists(QStringLiteral("u")));
        // The logged text keeps the engine's own error, under the old name.
        QVERIFY(FindLastScript(fixture.Model.AliasName(), QStringLiteral("t")).contains(QLatin1String("-- Error: ")));
    }

    void ForeignKeyGuard_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("childRow");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("refused");
        QTest::newRow("in transaction, empty child") << true << false << false << true;
        QTest::newRow("in transaction, empty child, renamed") << true << false << true << true;
        QTest::newRow("in transaction, child with a row") << true << true << false << true;
        QTest::newRow("no transaction, child with a row") << false << true << false << false;
        QTest::newRow("no transaction, child with a row, renamed") << false << true << true << false;
    }

    void ForeignKeyGuard()
    {
        QFETCH(bool, inTransaction);
        QFETCH(bool, childRow);
        QFETCH(bool, rename);
        QFETCH(bool, refused);

        TDatabaseFiles files;
        // MainTableRows() is joined directly to ChildSQL, so its text has to end with a semicolon
        // itself. The child row (1, 7) points at id 7, one of the rows 3, 7 and 11 of t.
        TTablePageFixture fixture(files.NewFile(),
                                  MainTableSQL() + u';' + MainTableRows() + ChildSQL + u';' +
                                      (childRow ? QStringLiteral("INSERT INTO c VALUES (1, 7);") : QString()));
        // Has to come before the BEGIN below, where SQLite would ignore it.
        fixture.Database->Execute(QStringLiteral("PRAGMA foreign_keys = on"));
        const QString childBefore = fixture.StoredSQL(QStringLiteral("c"));
        const QString tableBefore = fixture.StoredSQL(QStringLiteral("t"));
        QVERIFY(fixture.Edit([&](TSQLiteTableInfo &table) {
            DropColumn(table, QStringLiteral("b"));
            if (rename)
                table.SetTableName(QStringLiteral("u"));
        }));
        QVERIFY(fixture.Page.TableEditor().ScriptRebuildsTable());
        // Opened after the edit, so that the script already exists and the apply is the first step
        // to meet the transaction.
        if (inTransaction)
            fixture.Database->Execute(QStringLiteral("BEGIN"));
        // Counted just before the apply, so that a row written by a script the guard should have
        // stopped would show as a difference.
        const qint64 changes = fixture.Database->GetTotalChanges();
        const QString raised = RaisedMessage([&] { fixture.Apply(); });

        if (refused) {
            QCOMPARE(raised, ForeignKeyGuardMessage());
            QCOMPARE(fixture.StoredSQL(QStringLiteral("c")), childBefore);
            QCOMPARE(fixture.StoredSQL(QStringLiteral("t")), tableBefore);
            QCOMPARE(fixture.Database->GetTotalChanges(), changes);
            // The transaction belongs to the caller: a refusal must neither commit it nor roll it
            // back.
            QVERIFY(fixture.Database->GetInTransaction());
            // A refused script never ran, so unlike a failed one it is not logged.
            QCOMPARE(fixture.Page.Source()->LastChangeScript(), QString());
            fixture.Database->Execute(QStringLiteral("ROLLBACK"));
            return;
        }
        QCOMPARE(raised, QString());
        const QString table = rename ? QStringLiteral("u") : QStringLiteral("t");
        QVERIFY(fixture.Database->TableExists(table));
        // The child must name the table as it is called now, u after a rename and t otherwise.
        // SQLite may write the name with or without double quotes when it rewrites the reference,
        // so both forms count.
        QVERIFY2(fixture.StoredSQL(QStringLiteral("c")).contains(QStringLiteral("REFERENCES \"%1\"").arg(table)) ||
                     fixture.StoredSQL(QStringLiteral("c")).contains(QStringLiteral("REFERENCES %1").arg(table)),
                 qPrintable(fixture.StoredSQL(QStringLiteral("c"))));
        // The check returns one row per broken reference, so 0 means the child's 7 still finds its
        // parent.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check")), QStringLiteral("0"));
        QCOMPARE(fixture.Value(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    }

    void ForeignKeyGuardSkipsOtherScripts()
    {
        // An ALTER TABLE step renames nothing aside, so the guard does not apply.
        SetTableRestructureMode(TRestructureMode::trmAlterTable);
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL() + u';' + ChildSQL);
        fixture.Database->Execute(QStringLiteral("PRAGMA foreign_keys = on"));
        QVERIFY(fixture.Edit(
            [](TSQLiteTableInfo &table) { AddColumn(table, QStringLiteral("c"), QStringLiteral("TEXT")); }));
        // Confirms that adding a nullable column needs no rebuild in this mode; otherwise the
        // guard would refuse the apply below.
        QVERIFY(!fixture.Page.TableEditor().ScriptRebuildsTable());
        fixture.Database->Execute(QStringLiteral("BEGIN"));
        fixture.Apply();
        // The apply must work inside the caller's transaction and leave it open, so that the
        // COMMIT is still the caller's to give.
        QVERIFY(fixture.Database->GetInTransaction());
        fixture.Database->Execute(QStringLiteral("COMMIT"));
        // The three columns id, a and b, plus the added c.
        QCOMPARE(fixture.Value(QStringLiteral("SELECT count(*) FROM pragma_table_info('t')")), QStringLiteral("4"));
    }

    void QuotingStyleIsRestoredAfterColumnRename()
    {
        SetTableRestructureMode(TRestructureMode::trmAlterTable);
        // A shared setting like the restructure mode, but one that init() does not set.
        SetRestoreQuotingStyle(true);
        TDatabaseFiles files;
        // The column is written as [a] in the table, the index and the view, so all three
        // statements have to be brought back to brackets after the rename.
        TTablePageFixture fixture(files.NewFile(),
                                  QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, [a] TEXT, c TEXT);"
                                                 "CREATE INDEX t_a ON t([a]);"
                                                 "CREATE VIEW w AS SELECT [a] FROM t;"));
        QVERIFY(fixture.Edit([](TSQLiteTableInfo &table) {
            table.FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("b"));
        }));
        fixture.Apply();
        // Switched off before the checks, because a failing check returns from the test at once
        // and would skip it.
        SetRestoreQuotingStyle(false);

        for (const QString &name : {QStringLiteral("t"), QStringLiteral("t_a"), QStringLiteral("w")}) {
            const QString stored = fixture.StoredSQL(name);
            // SQLite's own column rename writes such a name as "b"; finding [b] and no "b" shows
            // that the second step ran on this object.
            QVERIFY2(stored.contains(QLatin1String("[b]")), qPrintable(stored));
            QVERIFY2(!stored.contains(QLatin1String("\"b\"")), qPrintable(stored));
        }
        const QString logged = FindLastScript(fixture.Model.AliasName(), QStringLiteral("t"));
        QVERIFY(!logged.contains(QuotingComment()));
        QVERIFY(logged.contains(QLatin1String("\r\n-- The change script above has been applied. Now the quoting "
                                              "style has to be\r\n")));
        // The quoting step has its own savepoint, so it is logged as a separate piece after the
        // change script.
        QVERIFY(logged.contains(QLatin1String("SAVEPOINT [tallowin_restore_quoting_transaction]")));
        QVERIFY(logged.endsWith(QLatin1String("-- This executed with no errors.\r\n")));
        // One success line for the change script and one for the step that restores the quoting.
        QCOMPARE(logged.count(QStringLiteral("-- This executed with no errors.\r\n")), 2);
    }

    // Read-only applies to tables that SQLite or a module maintains, yet these still have a source
    // to show. A view is no table, so it leaves the page without a source and not read-only.
    void ReadOnlyAndSourceFollowTheCurrentObject_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("hasSource");
        QTest::newRow("table") << "t" << false << true;
        QTest::newRow("shadow table") << "f_data" << true << true;
        QTest::newRow("system table") << "sqlite_sequence" << true << true;
        QTest::newRow("view") << "v" << false << false;
        QTest::newRow("nothing") << "" << false << false;
    }

    void ReadOnlyAndSourceFollowTheCurrentObject()
    {
        QFETCH(QString, object);
        QFETCH(bool, readOnly);
        QFETCH(bool, hasSource);

        TDatabaseFiles files;
        // AUTOINCREMENT makes SQLite create sqlite_sequence and fts5 creates f_data, which
        // supplies the two read-only rows.
        TModelFixture fixture(files.NewFile(), QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, a);"
                                                              "INSERT INTO t(a) VALUES (1);"
                                                              "CREATE VIRTUAL TABLE f USING fts5(x);"
                                                              "CREATE VIEW v AS SELECT a FROM t;"));
        // System tables are asked for before the refresh, so that the reload can find
        // sqlite_sequence.
        fixture.Model.SetIncludeSystemTables(true);
        fixture.Model.Refresh();
        QObject *current = object.isEmpty() ? nullptr : fixture.Model.FindObject(object);
        QVERIFY(object.isEmpty() || current);
        TTallowinTableDesignViewModel page;
        // Another object selected first shows that both are set and cleared.
        page.SetCurrentObject(
            fixture.Model.FindObject(object == QLatin1String("v") ? QStringLiteral("t") : QStringLiteral("v")));
        // Set to the opposite of the expected value, so the row passes only if selecting the
        // object really writes the flag.
        page.SetReadOnly(!readOnly);
        page.SetCurrentObject(current);
        QCOMPARE(page.ReadOnly(), readOnly);
        QCOMPARE(page.Source() != nullptr, hasSource);
        // Page and editor must work on the same object; without a source both are null.
        QCOMPARE(page.TableEditor().SourceTableInfo(), page.Source());
    }

    void HiddenPageIsNeverModified()
    {
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL());
        fixture.Page.SetVisible(false);
        QVERIFY(fixture.Edit([](TSQLiteTableInfo &table) { DropColumn(table, QStringLiteral("b")); }));
        // Waits on the editor and not on the page: once the editor knows of the change, a page
        // that still reports none does so because it is hidden.
        QTRY_VERIFY(fixture.Page.TableEditor().Modified());
        QVERIFY(!fixture.Page.Modified());

        fixture.Page.SetVisible(true);
        // Sets the flag directly, to show that hiding the page also overrides a modified state not
        // coming from the editor.
        fixture.Page.SetModified(true);
        QVERIFY(fixture.Page.Modified());
        fixture.Page.SetVisible(false);
        QVERIFY(!fixture.Page.Modified());
    }

    void TargetOfAnotherClassIsRefused()
    {
        TDatabaseFiles files;
        TTablePageFixture fixture(files.NewFile(), MainTableSQL());
        TSQLiteViewInfo view;
        // The third argument is the target. A view, and then null, must both be turned away
        // without an error and without touching the table.
        fixture.Page.EditorApply(nullptr, nullptr, &view);
        fixture.Page.EditorApply(nullptr, nullptr, nullptr);
        // SQLite keeps the text of the CREATE statement, so an untouched table can be compared
        // with the setup text itself.
        QCOMPARE(fixture.StoredSQL(QStringLiteral("t")), MainTableSQL());
    }

    void ResetTabRaisesItsEvent()
    {
        TTallowinTableDesignViewModel page;
        // Without a handler the call must simply do nothing.
        page.ResetTab();
        QObject *sender = nullptr;
        page.SetOnResetTab(TNotifyEvent(&page, "test", [&sender](QObject *from) { sender = from; }));
        page.ResetTab();
        // The event passes the page itself as sender.
        QCOMPARE(sender, &page);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file included below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TTallowinTableDesignViewModelTest)
#include "TTallowinTableDesignViewModelTest.moc"
