// The table editor with SQLCipher's SQLite 3.15 as the loaded library: it has neither DROP COLUMN
// nor RENAME COLUMN, so the syntax probe sends those changes to the rebuild, while what the old
// library can do still uses ALTER TABLE. Every script runs on a database with rows.
#include "schema/TSQLiteTableEditor.h"
#include "schema/TableEditorTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TSQLiteTableEditorSQLCipherTest : public QObject
{
    Q_OBJECT

private:
    TDatabaseFiles FFiles;

    static TSQLite3Driver &CipherDriver() { return LoadedDriver(SQLCipherLibrary()); }

private Q_SLOTS:
    void initTestCase()
    {
        RegisterForSchemaTests();
        QVERIFY(CipherDriver().DriverLoaded());
        QVERIFY(CipherDriver().sqlite3drv_libversion().startsWith(QStringLiteral("3.15")));
    }
    void init() { ApplyDefaultStyle(); }

    void ChoosesTheFormTheLibraryCanRun_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("rebuilds");
        QTest::newRow("drop column") << "drop" << true;
        QTest::newRow("rename column") << "rename column" << true;
        QTest::newRow("add column") << "add" << false;
        QTest::newRow("rename table") << "rename table" << false;
    }
    void ChoosesTheFormTheLibraryCanRun()
    {
        QFETCH(QString, edit);
        QFETCH(bool, rebuilds);
        TEditorFixture fixture(FFiles.NewFile(), MainTableSQL() + u';' + MainTableRows(), QStringLiteral("t"),
                               CipherDriver());
        QVERIFY(fixture.Source);
        TSQLiteTableInfo &dest = *fixture.Dest;
        if (edit == QLatin1StringView("drop"))
            dest.Fields()->Remove(dest.FieldByName(QStringLiteral("b")));
        else if (edit == QLatin1StringView("rename column"))
            dest.FieldByName(QStringLiteral("a"))->SetFieldName(QStringLiteral("x"));
        else if (edit == QLatin1StringView("add"))
            AddField(dest, QStringLiteral("c"), QStringLiteral("TEXT"))->SetDefaultValue(QStringLiteral("'x'"));
        else
            dest.SetTableName(QStringLiteral("u"));
        const QStringList script = fixture.Script();
        QCOMPARE(fixture.Editor.ScriptRebuildsTable(), rebuilds);
        QCOMPARE(Compact(script).contains(QStringLiteral("COLUMN")), edit == QLatin1StringView("add"));
        VerifyAppliedScript(fixture, script);
    }
};

QTEST_GUILESS_MAIN(TSQLiteTableEditorSQLCipherTest)
#include "TSQLiteTableEditorSQLCipherTest.moc"
