// The main view model's schema tree: the adapter start-up registers is created over the model's
// open databases, owned by it, and follows the six tree options of the settings.
#include "browsing/SchemaTreeRegistration.h"
#include "browsing/TRecordCounter.h"
#include "browsing/TTreeViewAdapterSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/SettingsTestSupport.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "ui/TEventSourceInfos.h"

#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Checks the main view model together with the adapter factory that start-up registers, without
// showing a window. The settings are created once and shared by the whole run, so a test that
// switches an option on switches it off again at its end. Each model lives inside one test and is
// created only after the factory and the settings are in place.
class MainViewModelSchemaTreeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // When a check fails here, Qt Test runs none of the test functions, which matters because they
    // dereference ApplicationSettings() without testing it.
    void initTestCase()
    {
        RegisterWindowEventHandlers();
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
        ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
    }

    // Runs before each test function and data row, so the factory cleared by
    // WithoutARegisteredFactoryThereIsNoTree is back for whatever runs next.
    void init() { RegisterSchemaTree(); }

    void TheModelOwnsAnAdapterOverItsOpenDatabases()
    {
        // QPointer turns null when its object is destroyed, so it can be asked about the adapter
        // after the inner block has destroyed the model.
        QPointer<QObject> created;
        {
            TTallowinMainViewModel model;
            auto *adapter = qobject_cast<TTreeViewAdapterSQLiteMetadata *>(model.TreeViewAdapter());
            QVERIFY(adapter);
            created = adapter;
            QCOMPARE(adapter->MetadataList(), model.MetadataList());
            QCOMPARE(adapter->GetRoot(), model.MetadataList());
            QCOMPARE(adapter->RecordCounter().MetadataList(), model.MetadataList());
        }
        QVERIFY(created.isNull());
    }

    void WithoutARegisteredFactoryThereIsNoTree()
    {
        TTallowinMainViewModel::SetTreeViewAdapterFactory(nullptr);
        TTallowinMainViewModel model;
        QCOMPARE(model.TreeViewAdapter(), nullptr);
    }

    void TheTreeOptionsFollowTheSettings_data()
    {
        QTest::addColumn<QString>("option");
        // These are Qt property names, and an option must be spelt alike on the settings and on
        // the adapter. Reading an unknown property gives an invalid variant whose toBool() is
        // false, so only the checks for true can notice a missing one.
        for (const char *option : {"ShowObjectDetails", "GroupObjectsByType", "GroupObjectsByAttached",
                                   "ShowRecordCounts", "ShowSystemTables", "ShowShadowTables"})
            QTest::newRow(option) << QString::fromLatin1(option);
    }

    void TheTreeOptionsFollowTheSettings()
    {
        QFETCH(QString, option);
        const QByteArray name = option.toLatin1();
        TTallowinSettings &settings = *ApplicationSettings();
        // The value at creation is taken over, and every later change.
        settings.setProperty(name.constData(), true);
        TTallowinMainViewModel model;
        QObject *adapter = model.TreeViewAdapter();
        QVERIFY(adapter);
        QCOMPARE(adapter->property(name.constData()).toBool(), true);
        settings.setProperty(name.constData(), false);
        QCOMPARE(adapter->property(name.constData()).toBool(), false);
        settings.setProperty(name.constData(), true);
        QCOMPARE(adapter->property(name.constData()).toBool(), true);
        // The settings outlive the model. Left on, ShowRecordCounts would break
        // CountsFollowTheSettingThroughTheCounter, which expects a disabled counter at its start.
        settings.setProperty(name.constData(), false);
    }

    void CountsFollowTheSettingThroughTheCounter()
    {
        TTallowinSettings &settings = *ApplicationSettings();
        TTallowinMainViewModel model;
        auto *adapter = qobject_cast<TTreeViewAdapterSQLiteMetadata *>(model.TreeViewAdapter());
        QVERIFY(adapter);
        QVERIFY(!adapter->RecordCounter().Enabled());
        settings.SetShowRecordCounts(true);
        QVERIFY(adapter->RecordCounter().Enabled());
        settings.SetShowRecordCounts(false);
        QVERIFY(!adapter->RecordCounter().Enabled());
    }
};

QTEST_GUILESS_MAIN(MainViewModelSchemaTreeTest)
#include "MainViewModelSchemaTreeTest.moc"
