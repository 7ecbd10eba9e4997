// Data sources and links: links follow the dataset's state, and a master link tells its
// detail when the master moves or closes.
#include "platform/dataaccess/TDataSource.h"

#include "datasets/TDLMemDataSet.h"

#include <QTest>

#include <functional>
#include <utility>

using namespace Tallowin;

namespace {

// An open dataset with the IDs 1, 2 and 3, standing on the first record so that a following Next
// really moves and is told as a scroll. The caller owns it; sources get the bare pointer.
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

// Turns each notification into a word, in the order heard, so that a test can compare whole
// sequences. A null field in RecordChanged means the record as a whole.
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

// A link that, on its first scroll, runs an action on the links of a test (detaching or
// attaching them, or moving the dataset again).
struct TActingLink : TRecordingLink
{
    // Set by a test once its links are attached; empty again after the first scroll.
    std::function<void()> OnScroll;
    void DataSetScrolled(int distance) override
    {
        TRecordingLink::DataSetScrolled(distance);
        // The action is taken out before it runs. A scroll caused by the action itself then finds
        // OnScroll empty and cannot start it again, and the local copy stays alive while the
        // action runs.
        if (auto action = std::exchange(OnScroll, nullptr))
            action();
    }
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
        // A source without a dataset leaves its link inactive, and attaching to it is not told as
        // an event.
        QVERIFY(!link.Active());
        source.SetDataSet(master.get());
        QVERIFY(link.Active());
        master->Next();
        master->Edit();
        master->FieldByName(QStringLiteral("ID"))->SetAsLargeInt(20);
        master->Post();
        source.SetEnabled(false);
        // The first two entries come from SetDataSet and Next, the last from disabling the source.
        // Those between belong to the edit: the state changes on Edit and again on Post, with the
        // whole-record event ahead of the one for the field.
        QCOMPARE(link.Events, (QStringList{"active", "scrolled", "editing changed", "record", "field",
                                           "editing changed", "changed", "inactive"}));
        // The dataset is still open; a disabled source reports itself inactive whatever its
        // dataset's state.
        QCOMPARE(source.State(), TDataSetState::dsInactive);
    }

    void DisablingControlsIsToldOnceAroundTheHeldEvents()
    {
        auto master = MakeMaster();
        TDataSource source;
        TRecordingLink link;
        link.SetDataSource(&source);
        source.SetDataSet(master.get());
        // Drops what attaching the dataset recorded, so that the lists below start with
        // DisableControls.
        link.Events.clear();
        // The calls are counted. The second one is silent, and the first EnableControls only takes
        // the count from 2 to 1, so the links still hear nothing.
        master->DisableControls();
        master->DisableControls();
        master->Next();
        master->EnableControls();
        QCOMPARE(link.Events, (QStringList{"disabled"}));
        master->EnableControls();
        master->EnableControls(); // unbalanced: nothing more
        // The scroll made while disabled is not replayed; one "changed" stands for everything that
        // was held back.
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
        // Neither "inactive" nor "active" appears, since the links never saw the dataset closed.
        // "layout" takes the place of the plain "changed".
        QCOMPARE(link.Events, (QStringList{"disabled", "enabled", "layout"}));
    }

    void MasterLinkTellsTheDetail()
    {
        auto master = MakeMaster();
        TDataSource source;
        TMasterDataLink link;
        // The names are set before there is a dataset; the link looks the fields up once the
        // dataset becomes active.
        link.SetFieldNames(QStringLiteral("ID"));
        int changes = 0;
        int disables = 0;
        link.OnMasterChange = [&] { ++changes; };
        link.OnMasterDisable = [&] { ++disables; };
        link.SetDataSource(&source);
        source.SetDataSet(master.get());
        // Attaching an open master already counts as a change, so a detail can load for the first
        // record without waiting for a move.
        QCOMPARE(changes, 1);
        QCOMPARE(link.Fields().size(), size_t(1));
        master->Next();
        QCOMPARE(changes, 2);
        master->Close();
        QCOMPARE(disables, 1);
        // The fields go with the closed master, so the link keeps no pointers to them.
        QVERIFY(link.Fields().empty());
    }

    void LinksMayJoinOrLeaveWhileTheyHearAnEvent_data()
    {
        // Three links on one source (the second acts on the first scroll) and a fourth, spare
        // link; what each has heard after two scrolls, the second a plain one. Every link listed
        // when an event starts hears it while it is still attached; one attached meanwhile does not.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("scrollsHeard");
        QTest::newRow("nothing") << "none" << QList<int>{2, 2, 2, 0};
        QTest::newRow("the acting link detaches itself") << "detach self" << QList<int>{2, 1, 2, 0};
        // The first link has its turn before the acting one, so it has already heard the first
        // scroll when it is detached and misses only the second.
        QTest::newRow("it detaches the link before it") << "detach first" << QList<int>{1, 2, 2, 0};
        QTest::newRow("it detaches the link after it") << "detach third" << QList<int>{2, 2, 0, 0};
        QTest::newRow("it detaches every link") << "detach all" << QList<int>{1, 1, 0, 0};
        // The spare link joins during the first scroll and is not told of it; the 1 is the second
        // scroll.
        QTest::newRow("it attaches a link") << "attach spare" << QList<int>{2, 2, 2, 1};
        QTest::newRow("it detaches one and attaches another") << "swap third for spare" << QList<int>{2, 2, 0, 1};
        // First and acting hear the outer scroll, then all three hear the nested one, which leaves
        // 2, 2, 1. The third is detached before the outer event gets to it, and the plain scroll
        // then adds one to the first two: 3, 3, 1.
        QTest::newRow("it moves the dataset again, detaching the third") << "nested scroll" << QList<int>{3, 3, 1, 0};
        // The third link still hears the running event, as it remains attached to the source. The
        // second scroll moves the old dataset, which the source no longer follows, so it reaches
        // nobody.
        QTest::newRow("it moves the source to another dataset") << "other dataset" << QList<int>{1, 1, 1, 0};
    }

    void LinksMayJoinOrLeaveWhileTheyHearAnEvent()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, scrollsHeard);
        auto master = MakeMaster();
        // Six records leave room for the nested row, which moves three times: from ID 1 to 4. With
        // only three records its last Next would run into the end.
        for (qint64 i = 4; i <= 6; ++i)
            master->AppendRecord({i});
        master->First();
        auto other = MakeMaster();
        TDataSource source;
        source.SetDataSet(master.get());
        TRecordingLink first;
        TActingLink acting;
        TRecordingLink third;
        TRecordingLink spare;
        // The order of attaching matters, since the expected counts rely on links being told in
        // this order. The spare link stays out.
        for (TDataLink *link : std::initializer_list<TDataLink *>{&first, &acting, &third})
            link->SetDataSource(&source);
        const std::vector<TRecordingLink *> links{&first, &acting, &third, &spare};
        for (TRecordingLink *link : links)
            link->Events.clear();
        // Runs in the middle of the first master->Next(), while the source is still telling its
        // links.
        acting.OnScroll = [&] {
            if (action == QLatin1String("detach self"))
                acting.SetDataSource(nullptr);
            else if (action == QLatin1String("detach first"))
                first.SetDataSource(nullptr);
            else if (action == QLatin1String("detach third"))
                third.SetDataSource(nullptr);
            else if (action == QLatin1String("detach all"))
                for (TRecordingLink *link : links)
                    link->SetDataSource(nullptr);
            else if (action == QLatin1String("attach spare"))
                spare.SetDataSource(&source);
            else if (action == QLatin1String("swap third for spare")) {
                third.SetDataSource(nullptr);
                spare.SetDataSource(&source);
            } else if (action == QLatin1String("nested scroll")) {
                master->Next();
                third.SetDataSource(nullptr);
            } else if (action == QLatin1String("other dataset"))
                source.SetDataSet(other.get());
        };
        master->Next();
        master->Next();
        QList<int> heard;
        for (TRecordingLink *link : links)
            heard.push_back(static_cast<int>(link->Events.count(QStringLiteral("scrolled"))));
        QCOMPARE(heard, scrollsHeard);
        // Whatever the action did, the source's list and the links' own view of their source must
        // agree, so a link that left during an event leaves no entry behind.
        QCOMPARE(source.DataLinks().size(),
                 static_cast<size_t>(std::count_if(
                     links.begin(), links.end(), [&](TRecordingLink *link) { return link->DataSource() == &source; })));
    }

    void DestroyedDataSetLeavesTheSourceEmpty()
    {
        TDataSource source;
        {
            // The inner scope destroys the dataset before the source, which must then have let go
            // of its bare pointer.
            auto master = MakeMaster();
            source.SetDataSet(master.get());
        }
        QVERIFY(source.DataSet() == nullptr);
    }
};

QTEST_GUILESS_MAIN(TDataSourceTest)
#include "TDataSourceTest.moc"
