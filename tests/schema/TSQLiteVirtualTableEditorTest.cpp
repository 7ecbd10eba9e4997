/*
 * Checks the two-part script that a virtual table editor makes from a source and an edited clone,
 * and runs it on a database with an FTS5 table. A new name alone leads to a plain rename. Changed
 * module arguments move the old table aside, create a new one and leave the drop of the old one to
 * the second part, so that rows can be copied between the parts. Without a source the script just
 * creates the table. The modified flag is polled for before the scripts kept on the destination
 * are read.
 */
#include "schema/TSQLiteVirtualTableEditor.h"

#include "schema/TSQLiteVirtualTableInfo.h"
#include "schema/TableEditorTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Needs an SQLite library with FTS5. The rows give the table content, but the checks look at table
// names, because the copy between the two parts is not run here.
const char *const FtsSetup = "CREATE VIRTUAL TABLE f USING fts5(a, b);\n"
                             "INSERT INTO f VALUES ('one', 'two'), ('three', 'four');\n";

/// "type name" of the main schema's tables that are no shadow tables, in name order.
QStringList Tables(TDLSQLiteDatabase &database)
{
    // FTS5 keeps its data in ordinary tables such as f_data, whose SQL starts with CREATE TABLE,
    // so the LIKE pattern leaves them out. Each entry is a bare name, for example "f".
    QStringList tables;
    database.GetColumnValues(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE "
                                            "'CREATE VIRTUAL TABLE%' ORDER BY name"),
                             tables, 0);
    return tables;
}

} // namespace

class TSQLiteVirtualTableEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ApplyDefaultStyle(); }

    // The columns first and second hold the two script parts in the form Compact gives them. An
    // empty oldTableName means that there is no old table to copy from.
    void SplitScriptRenamesOrRecreates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("oldTableName");
        QTest::addColumn<QString>("tables");

        const QString savepoint = QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction]");
        const QString release = QStringLiteral("RELEASE [tallowin_apply_design_transaction]");
        // Moving the old table aside frees the name f for the new table while the old rows can
        // still be read.
        const QString aside = QStringLiteral("ALTER TABLE [main].[f] RENAME TO [_tallowin_temp_table_1]");
        const QString comment = QStringLiteral("-- Prompt for column mapping and then copy data from old table\r\n");
        const QString drop = QStringLiteral("DROP TABLE IF EXISTS [main].[_tallowin_temp_table_1]");
        // The arguments equal those in the setup, a and b with one per line, so the name is the
        // sole change. The table keeps its content, and the second part has nothing to do but
        // release the savepoint.
        QTest::newRow("rename only") << "g"
                                     << "a\r\nb" << savepoint + " | ALTER TABLE [main].[f] RENAME TO [g]" << release
                                     << ""
                                     << "g";
        // The added c cannot be applied by a rename, so the table is built anew under its old
        // name. Each line of the arguments becomes one entry in the parentheses.
        QTest::newRow("module arguments")
            << "f"
            << "a\r\nb\r\nc"
            << savepoint + " | " + aside +
                   " | CREATE VIRTUAL TABLE [main].[f] USING [fts5](\r\n  a, \r\n  b, \r\n  c) | " + comment
            << drop + " | " + release << "[main].[_tallowin_temp_table_1]"
            << "f";
        // The old table is still moved aside first and the new one is created directly as g, so no
        // second rename is needed.
        QTest::newRow("rename and arguments")
            << "g"
            << "a\r\nc"
            << savepoint + " | " + aside + " | CREATE VIRTUAL TABLE [main].[g] USING [fts5](\r\n  a, \r\n  c) | " +
                   comment
            << drop + " | " + release << "[main].[_tallowin_temp_table_1]"
            << "g";
    }

    void SplitScriptRenamesOrRecreates()
    {
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, oldTableName);
        QFETCH(QString, tables);

        TDatabaseFiles files;
        const auto database = OpenFileDatabase(files.NewFile(), QString::fromUtf8(FtsSetup));
        TDLSQLiteMetadata model;
        model.SetDatabase(database.get());
        model.DatabaseAfterConnect(database.get());
        // The count of one shows that the shadow tables of f are not listed as virtual tables.
        QCOMPARE(model.VirtualTables()->Count(), 1);
        auto *source = qobject_cast<TSQLiteVirtualTableInfo *>(model.VirtualTables()->Items(0));
        QVERIFY(source);
        const auto dest = CloneObject(*source);
        dest->SetTableName(name);
        dest->SetModuleArguments(arguments);

        TSQLiteVirtualTableEditor editor;
        editor.SetSourceTableInfo(source);
        editor.SetDestTableInfo(dest.get());
        QStringList sql1;
        QStringList sql2;
        QString sourceTableName;
        // Fills the two statement lists and the name of the table to copy from, which is the moved
        // one and not the original f.
        editor.GetSplitSQL(sql1, sql2, sourceTableName);
        QCOMPARE(Compact(sql1), first);
        QCOMPARE(Compact(sql2), second);
        QCOMPARE(sourceTableName, oldTableName);

        QTRY_VERIFY(editor.Modified());
        // The destination keeps the whole script as well as its halves, and each has to match what
        // GetSplitSQL returned directly.
        QCOMPARE(dest->ChangeScript(), (sql1 + sql2).join(QString()));
        QCOMPARE(dest->ChangeScript1(), sql1.join(QString()));
        QCOMPARE(dest->ChangeScript2(), sql2.join(QString()));
        QCOMPARE(dest->OldTableName(), oldTableName);

        // The parts run as the design page runs them (without the copy); the model reloads.
        database->Execute(sql1.join(QString()));
        // This part releases the savepoint that the first part opened, so both have to run on the
        // same connection and in this order.
        database->Execute(sql2.join(QString()));
        QCOMPARE(Tables(*database).join(u','), tables);
    }

    // Works without a database, as the script is compared but not executed. A single argument
    // stays on the line of its parentheses, as in (x), while several get a line each.
    void NewVirtualTableIsCreated()
    {
        TSQLiteVirtualTableInfo table;
        table.SetTableName(QStringLiteral("n"));
        table.SetModuleName(QStringLiteral("fts5"));
        table.SetModuleArguments(QStringLiteral("x"));
        TSQLiteVirtualTableEditor editor;
        editor.SetDestTableInfo(&table);
        QStringList sql1;
        QStringList sql2;
        QString sourceTableName;
        editor.GetSplitSQL(sql1, sql2, sourceTableName);
        QCOMPARE(Compact(sql1), QStringLiteral("SAVEPOINT [tallowin_apply_design_transaction] | CREATE VIRTUAL TABLE "
                                               "[main].[n] USING [fts5](x)"));
        QCOMPARE(Compact(sql2), QStringLiteral("RELEASE [tallowin_apply_design_transaction]"));
        // A new table has no predecessor, so no copy source is named.
        QCOMPARE(sourceTableName, QString());
    }

    void UnchangedVirtualTableHasNoScript()
    {
        TDatabaseFiles files;
        const auto database = OpenFileDatabase(files.NewFile(), QString::fromUtf8(FtsSetup));
        TDLSQLiteMetadata model;
        model.SetDatabase(database.get());
        model.DatabaseAfterConnect(database.get());
        auto *source = qobject_cast<TSQLiteVirtualTableInfo *>(model.VirtualTables()->Items(0));
        const auto dest = CloneObject(*source);
        TSQLiteVirtualTableEditor editor;
        editor.SetSourceTableInfo(source);
        editor.SetDestTableInfo(dest.get());
        // Raised by hand on a clone that equals its source; the flag has to end up false, with no
        // script and no old table name on the destination.
        editor.SetModified(true);
        QTRY_VERIFY(!editor.Modified());
        QCOMPARE(dest->ChangeScript(), QString());
        QCOMPARE(dest->OldTableName(), QString());
    }
};

QTEST_GUILESS_MAIN(TSQLiteVirtualTableEditorTest)
#include "TSQLiteVirtualTableEditorTest.moc"
