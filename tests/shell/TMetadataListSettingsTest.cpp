// The open-database list reading the real settings object: sorting, generic collations and the
// extension profiles of the files it opens.

#include "shell/TMetadataListSettings.h"

#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/SQLiteTestLibraries.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "values/TDLTypeMappingsExt.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;
using enum Tallowin::TFieldType;

namespace {

const QString GEntry = QStringLiteral("sqlite3_tallowintest_init");

// Reads the aliases in list order, so comparing the result also checks the sorting.
QStringList Aliases(const TMetadataList &list)
{
    QStringList aliases;
    for (int i = 0; i < list.Count(); ++i)
        aliases << list.Items(i)->AliasName();
    return aliases;
}

} // namespace

// The tests build settings, adapter and, where needed, list in that order, since each is
// constructed on the one before; leaving the scope destroys them in reverse.
class TMetadataListSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ListFollowsTheSortSwitch_data()
    {
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QStringList>("aliases");
        // Opening order is b, A; with the switch off it stays, and sorting turns it into A, b.
        QTest::newRow("off") << false << QStringList{"b", "A"};
        QTest::newRow("on") << true << QStringList{"A", "b"};
    }
    void ListFollowsTheSortSwitch()
    {
        QFETCH(bool, sort);
        QFETCH(QStringList, aliases);
        QTemporaryDir folder;
        TTallowinSettings settings;
        // Set before the first database is opened, so the switch is in force for both openings.
        settings.SetSortDatabases(sort);
        TMetadataListSettings adapter(settings);
        TMetadataList list(&Driver(), &adapter);
        QStringList failures;
        for (const QString &alias : {QStringLiteral("b"), QStringLiteral("A")}) {
            const QString file = folder.filePath(alias + QStringLiteral(".db"));
            // Creates the file with one table first; the list then opens an existing database.
            OpenDatabase(file, QStringLiteral("CREATE TABLE t(x);"));
            list.OpenDatabase(file, alias, false, {}, failures);
        }
        QCOMPARE(Aliases(list), aliases);
        QVERIFY(failures.isEmpty());
    }

    void OpeningAFileLoadsItsRememberedExtensions()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("ext.db"));
        OpenDatabase(file, QStringLiteral("CREATE TABLE t(x);"));
        const QString missing = folder.filePath(QStringLiteral("missing.so"));
        TTallowinSettings settings;
        // The missing library is remembered first: if its failure ended the loading, the second
        // one would not be there for the query below.
        settings.ExtensionProfiles()->Remember(file, missing, GEntry);
        settings.ExtensionProfiles()->Remember(file, TestLib(QStringLiteral("testext")), GEntry);
        TMetadataListSettings adapter(settings);
        TMetadataList list(&Driver(), &adapter);
        QStringList failures;
        TDLSQLiteMetadata *model = list.OpenDatabase(file, QStringLiteral("ext"), false, {}, failures);
        QVERIFY(model);
        // Two libraries were remembered and one fails, so one message is expected and the model is
        // still returned.
        QCOMPARE(failures.size(), 1);
        // Compares the start alone, because the reason after the colon comes from the failed load
        // and can differ between systems.
        QVERIFY2(failures.at(0).startsWith(missing + QStringLiteral(" could not be loaded for this database: ")),
                 qPrintable(failures.at(0)));
        // The answer needs the extension loaded into this very connection: 21 doubled gives 42.
        QCOMPARE(model->Database()->GetStringValue(QStringLiteral("SELECT tallowin_twice(21)")), QStringLiteral("42"));
    }

    // The connections take the settings' type mappings when they open and follow a new set.
    void ConnectionsFollowTheTypeMappings()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("types.db"));
        OpenDatabase(file, QStringLiteral("CREATE TABLE t(x);"));
        TTallowinSettings settings;
        settings.TypeMappings()->AddTypeMapping(QStringLiteral("XMONEY"), ftCurrency);
        TDLSQLiteDatabase *connection = nullptr;
        {
            // The inner block ends the list and then the adapter while the settings live on.
            TMetadataListSettings adapter(settings);
            TMetadataList list(&Driver(), &adapter);
            QStringList failures;
            connection = list.OpenDatabase(file, QStringLiteral("types"), false, {}, failures)->Database();
            QVERIFY(connection->TypeMappings().FindDeclaredType(QStringLiteral("XMONEY")));
            TDLTypeMappingsExt replaced;
            replaced.AddTypeMapping(QStringLiteral("XSHORT"), ftSmallint);
            settings.SetTypeMappings(&replaced);
            QVERIFY(connection->TypeMappings().FindDeclaredType(QStringLiteral("XSHORT")));
            // The new set replaces the old one instead of adding to it, so XMONEY is gone once
            // XSHORT is known.
            QVERIFY(!connection->TypeMappings().FindDeclaredType(QStringLiteral("XMONEY")));
        }
        // With the list and the adapter gone, a change reaches no connection.
        settings.TypeMappings()->AddTypeMapping(QStringLiteral("XLATER"), ftInteger);
    }

    void ObjectsWithEqualPropertiesGiveEqualTexts()
    {
        TTallowinSettings settings;
        TMetadataListSettings adapter(settings);
        TTallowinSettings a;
        TTallowinSettings b;
        // Two separate objects must give the same text, so it cannot contain anything tied to one
        // instance, such as an address.
        QCOMPARE(adapter.ObjectToJSONString(&a), adapter.ObjectToJSONString(&b));
        // Negating the value of a makes the two differ whatever the default is.
        b.SetSortDatabases(!a.SortDatabases());
        QVERIFY(adapter.ObjectToJSONString(&a) != adapter.ObjectToJSONString(&b));
        QCOMPARE(adapter.AutoInstallGenericCollations(), settings.AutoInstallGenericCollations());
    }
};

QTEST_GUILESS_MAIN(TMetadataListSettingsTest)
#include "TMetadataListSettingsTest.moc"
