// Data sources and links: links follow the dataset's state, and a master link tells its
// detail when the master moves or closes.
#include "platform/dataaccess/TDataSource.h"

#include "datasets/TDLMemDataSet.h"

#include <QTest>

using namespace Tallowin;

namespace {

std::unique_ptr<TDLMemDataSet> MakeMaster()
{
    auto dataSet = std::make_unique<TDLMemDataSet>();
    dataSet->AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    dataSet->Open();
    for (qint64 i = 1; i <= 3; ++i)
        dataSet->AppendRecord({i});
    dataSet->First();
    return dataSet;
}

struct TRecordingLink : TDataLink
{
    QStringList Events;
    void ActiveChanged() override { Events.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { Events.push_back("editing changed"); }
    void DataSetChanged() override { Events.push_back("changed"); }
    void LayoutChanged() override { Events.push_back("layout"); }
    void DataSetScrolled(int) override { Events.push_back("scrolled"); }
    void RecordChanged(TField *field) override { Events.push_back(field ? "field" : "record"); }
    void DisabledStateChanged(bool disabled) override { Events.push_back(disabled ? "disabled" : "enabled"); }
};

} // namespace

class TDataSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void LinksFollowTheDataSet()
    {
        auto master = MakeMaster();
        TDataSource source;
        TRecordingLink link;
        link.SetDataSource(&source);
        QVERIFY(!link.Active());
        source.SetDataSet(master.get());
        QVERIFY(link.Active());
        master->Next();
        master->Edit();
        master->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(20);
        master->Post();
        source.SetEnabled(false);
        QCOMPARE(link.Events, (QStringList{"active", "scrolled", "editing changed", "record", "field",
                                           "editing changed", "changed", "inactive"}));
        QCOMPARE(source.State(), TDataSetState::dsInactive);
    }

    void DisablingControlsIsToldOnceAroundTheHeldEvents()
    {
        auto master = MakeMaster();
        TDataSource source;
        TRecordingLink link;
        link.SetDataSource(&source);
        source.SetDataSet(master.get());
        link.Events.clear();
        master->DisableControls();
        master->DisableControls();
        master->Next();
        master->EnableControls();
        QCOMPARE(link.Events, (QStringList{"disabled"}));
        master->EnableControls();
        master->EnableControls(); // unbalanced: nothing more
        QCOMPARE(link.Events, (QStringList{"disabled", "enabled", "changed"}));
    }

    void AReopenWhileDisabledIsToldAsALayoutChange()
    {
        // The reopen made new fields: links that hold fields must drop them.
        auto master = MakeMaster();
        TDataSource source;
        TRecordingLink link;
        link.SetDataSource(&source);
        source.SetDataSet(master.get());
        link.Events.clear();
        master->DisableControls();
        master->Close();
        master->Open();
        master->EnableControls();
        QCOMPARE(link.Events, (QStringList{"disabled", "enabled", "layout"}));
    }

    void MasterLinkTellsTheDetail()
    {
        auto master = MakeMaster();
        TDataSource source;
        TMasterDataLink link;
        link.SetFieldNames(QStringLiteral("ID"));
        int changes = 0;
        int disables = 0;
        link.OnMasterChange = [&] { ++changes; };
        link.OnMasterDisable = [&] { ++disables; };
        link.SetDataSource(&source);
        source.SetDataSet(master.get());
        QCOMPARE(changes, 1);
        QCOMPARE(link.Fields().size(), size_t(1));
        master->Next();
        QCOMPARE(changes, 2);
        master->Close();
        QCOMPARE(disables, 1);
        QVERIFY(link.Fields().empty());
    }

    void DestroyedDataSetLeavesTheSourceEmpty()
    {
        TDataSource source;
        {
            auto master = MakeMaster();
            source.SetDataSet(master.get());
        }
        QVERIFY(source.DataSet() == nullptr);
    }
};

QTEST_GUILESS_MAIN(TDataSourceTest)
#include "TDataSourceTest.moc"
