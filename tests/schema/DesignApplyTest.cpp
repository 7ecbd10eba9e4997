#include "schema/DesignApply.h"

#include "schema/TableEditorTestSupport.h"

#include <QScopeGuard>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QString Pragma(TDLSQLiteDatabase &database, const QString &name)
{
    return database.GetStringValue(QStringLiteral("PRAGMA ") + name);
}

} // namespace

class DesignApplyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    void GuardRefusesRebuildOfReferencedTableInsideTransaction_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("foreignKeys");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("refused");

        const QString child = QStringLiteral("CREATE TABLE c(id INTEGER PRIMARY KEY, t_id REFERENCES t(id));");
        // The child table is empty and the rebuild is still refused: the guard goes by the
        // declared reference, not by the rows.
        QTest::newRow("empty child") << child << "on" << true << true;
        QTest::newRow("child with a row") << child + "INSERT INTO t(id) VALUES (1); INSERT INTO c VALUES (1, 1);"
                                          << "on" << true << true;
        // Without an open transaction foreign_keys can still be switched off for the rebuild, so
        // the reference is no obstacle.
        QTest::newRow("no transaction") << child << "on" << false << false;
        QTest::newRow("foreign keys off") << child << "off" << true << false;
        QTest::newRow("no child") << QString() << "on" << true << false;
        // A table that only references itself has no other table depending on it, so its rebuild
        // is allowed.
        QTest::newRow("only a self reference") << "CREATE TABLE s(id INTEGER PRIMARY KEY, up REFERENCES s(id));"
                                               << "on" << true << false;
    }

    void GuardRefusesRebuildOfReferencedTableInsideTransaction()
    {
        QFETCH(QString, setup);
        QFETCH(QString, foreignKeys);
        QFETCH(bool, inTransaction);
        QFETCH(bool, refused);

        TDatabaseFiles files;
        TEditorFixture fixture(files.NewFile(), MainTableSQL() + u';' + setup);
        // The self reference row is about its own table s; the other rows ask about t.
        const QString table = setup.contains(QLatin1String("TABLE s")) ? QStringLiteral("s") : QStringLiteral("t");
        fixture.Database->Execute(QStringLiteral("PRAGMA foreign_keys = ") + foreignKeys);
        if (inTransaction)
            fixture.Database->Execute(QStringLiteral("BEGIN"));
        const TDesignPragmas pragmas = ReadDesignPragmas(*fixture.Database, QString());
        QCOMPARE(pragmas.ForeignKeys, foreignKeys);
        // The open transaction is not an argument; the guard has to find it through the model.
        QCOMPARE(RebuildBreaksForeignKeys(fixture.Model, table, pragmas.ForeignKeys), refused);
    }

    void RestoreDesignPragmasPutsTheSettingsBack_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("foreignKeys");
        QTest::addColumn<QString>("legacyAlterTable");
        QTest::newRow("both off") << QString() << "off"
                                  << "off";
        QTest::newRow("both on") << QString() << "on"
                                 << "on";
        QTest::newRow("mixed, main schema") << "main"
                                            << "on"
                                            << "off";
    }

    void RestoreDesignPragmasPutsTheSettingsBack()
    {
        QFETCH(QString, schema);
        QFETCH(QString, foreignKeys);
        QFETCH(QString, legacyAlterTable);

        TDatabaseFiles files;
        const auto database = OpenFileDatabase(files.NewFile(), MainTableSQL());
        database->Execute(QStringLiteral("PRAGMA foreign_keys = %1; PRAGMA legacy_alter_table = %2")
                              .arg(foreignKeys, legacyAlterTable));
        const TDesignPragmas pragmas = ReadDesignPragmas(*database, schema);
        QCOMPARE(pragmas.ForeignKeys, foreignKeys);
        QCOMPARE(pragmas.LegacyAlterTable, legacyAlterTable);

        // The script sets foreign_keys to this opposite value. In the mixed row it is off, so the
        // script turns foreign_keys off and legacy_alter_table on, each the reverse of what was
        // read.
        const QString other = [](const QString &value) {
            return value == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on");
        }(foreignKeys);
        {
            // What a script leaves behind that stopped half-way.
            const TDesignPragmaScope scope(*database, pragmas);
            // The scope already exists here, so leaving the block restores the settings. The
            // checks therefore stand after the closing brace.
            database->Execute(
                QStringLiteral("PRAGMA foreign_keys = %1; PRAGMA legacy_alter_table = %2; "
                               "PRAGMA writable_schema = on")
                    .arg(other, other == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on")));
        }
        QCOMPARE(Pragma(*database, QStringLiteral("foreign_keys")),
                 foreignKeys == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Pragma(*database, QStringLiteral("legacy_alter_table")),
                 legacyAlterTable == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("0"));
        // writable_schema is not among the values read beforehand; it must end up off in every
        // row.
        QCOMPARE(Pragma(*database, QStringLiteral("writable_schema")), QStringLiteral("0"));
    }

    // Restoring also happens while an exception unwinds the stack, where a second exception would
    // end the process. An unknown schema and a closed connection are the two failures tried, and
    // an exception that escapes fails the test.
    void RestoreNeverRaises()
    {
        TDatabaseFiles files;
        const auto database = OpenFileDatabase(files.NewFile(), MainTableSQL());
        TDesignPragmas pragmas;
        pragmas.Schema = QStringLiteral("nowhere");
        pragmas.ForeignKeys = QStringLiteral("on");
        pragmas.LegacyAlterTable = QStringLiteral("on");
        RestoreDesignPragmas(*database, pragmas);
        database->Close();
        RestoreDesignPragmas(*database, pragmas);
    }

    void FailedRebuildRunDirectlyLeavesTheSettingsAsTheyWere_data()
    {
        QTest::addColumn<QString>("legacyAlterTable");
        QTest::newRow("legacy alter off") << "off";
        QTest::newRow("legacy alter on") << "on";
    }

    void FailedRebuildRunDirectlyLeavesTheSettingsAsTheyWere()
    {
        // The table editor and these routines alone, as the STRICT conversion uses them.
        QFETCH(QString, legacyAlterTable);
        SetTableRestructureMode(TRestructureMode::trmRebuild);
        // The mode is shared by the whole process, so the guard resets it even when a check
        // returns early.
        const auto restoreMode = qScopeGuard([] { SetTableRestructureMode(TRestructureMode::trmAlterTable); });
        TDatabaseFiles files;
        TEditorFixture fixture(files.NewFile(), MainTableSQL() + u';' + MainTableRows());
        // The new column is NOT NULL without a default and the table already has rows, so copying
        // them into the rebuilt table must fail.
        AddField(*fixture.Dest, QStringLiteral("c"), QStringLiteral("TEXT"))->SetNotNull(true);
        const QString script = fixture.Script().join(QString());
        QVERIFY(fixture.Editor.ScriptRebuildsTable());
        TDLSQLiteDatabase &database = *fixture.Database;
        database.Execute(QStringLiteral("PRAGMA legacy_alter_table = ") + legacyAlterTable);
        const QString foreignKeys = Pragma(database, QStringLiteral("foreign_keys"));

        const TDesignPragmas pragmas = ReadDesignPragmas(database, QString());
        QVERIFY(!RebuildBreaksForeignKeys(fixture.Model, QStringLiteral("t"), pragmas.ForeignKeys));
        const QString raised = RaisedMessage([&] {
            const TDesignPragmaScope restore(database, pragmas);
            try {
                database.Execute(script);
            } catch (const ECustomException &) {
                // The rollback runs in the handler, before the scope's destructor. With the
                // transaction still open, restoring foreign_keys would do nothing.
                RollBackAndReleaseSavepoint(database, DesignSavepointName());
                throw;
            }
        });
        QVERIFY2(raised.contains(QLatin1String("NOT NULL")), qPrintable(raised));
        QCOMPARE(Pragma(database, QStringLiteral("legacy_alter_table")),
                 legacyAlterTable == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Pragma(database, QStringLiteral("foreign_keys")), foreignKeys);
        QVERIFY(!database.GetInTransaction());
        // The three ids from before the script are still there, so the half-done rebuild left no
        // trace in the data.
        QCOMPARE(database.GetStringValue(QStringLiteral("SELECT group_concat(id) FROM t")), QStringLiteral("3,7,11"));
    }

    void RollBackUndoesTheSavepointAndReleasesIt_data()
    {
        QTest::addColumn<bool>("outerTransaction");
        QTest::newRow("savepoint alone") << false;
        QTest::newRow("inside BEGIN") << true;
    }

    void RollBackUndoesTheSavepointAndReleasesIt()
    {
        QFETCH(bool, outerTransaction);
        TDatabaseFiles files;
        const auto database = OpenFileDatabase(files.NewFile(), MainTableSQL() + u';' + MainTableRows());
        if (outerTransaction)
            database->Execute(QStringLiteral("BEGIN"));
        // The savepoint name is written out and must equal DesignSavepointName, or the rollback
        // would not find it. Deleted rows and a new table show that both data and schema changes
        // are undone.
        database->Execute(QStringLiteral("SAVEPOINT tallowin_apply_design_transaction; DELETE FROM t; "
                                         "CREATE TABLE u(x);"));
        RollBackAndReleaseSavepoint(*database, DesignSavepointName());
        QCOMPARE(database->GetStringValue(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("3"));
        QVERIFY(!database->TableExists(QStringLiteral("u")));
        // Releasing the outermost savepoint ends the transaction it opened, while one started by
        // BEGIN stays open. Rolling back to a savepoint alone would leave it on the stack in both
        // cases.
        QCOMPARE(database->GetInTransaction(), outerTransaction);
        // A second time the savepoint is gone: the error is swallowed.
        RollBackAndReleaseSavepoint(*database, DesignSavepointName());
        QCOMPARE(database->GetInTransaction(), outerTransaction);
    }
};

QTEST_GUILESS_MAIN(DesignApplyTest)
#include "DesignApplyTest.moc"
