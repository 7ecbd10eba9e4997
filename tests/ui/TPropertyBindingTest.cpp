#include "ui/TPropertyBinding.h"

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TServices.h"
#include "ui/EBindingException.h"
#include "ui/IPersistedProperties.h"
#include "foundation/TEvent.h"

#include <QtTest>

#include <functional>

using namespace Tallowin;

namespace {

/// Every write of a target property, in order, as "<object name>.<property>=<value>".
QStringList GWrites;

/// A view model: announces each property change by name.
class TModel : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    enum class TColor { Red, Green, Blue };
    Q_ENUM(TColor)
    enum TOption { OptA = 1, OptB = 2, OptC = 4 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(QObject *Item READ Item WRITE SetItem)

public:
    using TNotifyPropertyChanged::TNotifyPropertyChanged;

    QString Text() const { return FText; }
    void SetText(const QString &value) { Store(FText, value, "Text"); }
    int Number() const { return FNumber; }
    void SetNumber(int value) { Store(FNumber, value, "Number"); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Store(FColor, value, "Color"); }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions value) { Store(FOptions, value, "Options"); }
    bool Flag() const { return FFlag; }
    void SetFlag(bool value) { Store(FFlag, value, "Flag"); }
    QObject *Item() const { return FItem; }
    void SetItem(QObject *value) { Store(FItem, value, "Item"); }

    /// Changes Text without announcing it.
    void SetTextQuietly(const QString &value) { FText = value; }

private:
    template <class T> void Store(T &field, const T &value, const char *name)
    {
        if (field == value) {
            return;
        }
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    }

    QString FText;
    int FNumber = 0;
    TColor FColor = TColor::Red;
    TOptions FOptions;
    bool FFlag = false;
    QObject *FItem = nullptr;
};

/// A control-like object: no change notification of its own, but a change event (OnChange)
/// and an event of another type (OnText).
class TControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(QObject *Item READ Item WRITE SetItem)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(Tallowin::TSQLEvent OnText READ OnText WRITE SetOnText)
    Q_PROPERTY(int Length READ Length)
public:
    explicit TControl(const QString &name = QString()) { setObjectName(name); }

    QString Text() const { return FText; }
    void SetText(const QString &value)
    {
        GWrites << objectName() + QStringLiteral(".Text=") + value;
        FText = value;
        if (OnWrite) {
            OnWrite();
        }
    }
    int Length() const { return int(FText.size()); }
    int Number() const { return FNumber; }
    void SetNumber(int value)
    {
        GWrites << objectName() + QStringLiteral(".Number=") + QString::number(value);
        FNumber = value;
    }
    QObject *Item() const { return FItem; }
    void SetItem(QObject *value) { FItem = value; }
    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    TSQLEvent OnText() const { return FOnText; }
    void SetOnText(const TSQLEvent &value) { FOnText = value; }

    /// What a user's edit does: change the text, then fire the change event.
    void Edit(const QString &value)
    {
        FText = value;
        FOnChange(this);
    }

    /// Called after every write of Text (tests hang removals on it).
    std::function<void()> OnWrite;

private:
    QString FText;
    int FNumber = 0;
    QObject *FItem = nullptr;
    TNotifyEvent FOnChange;
    TSQLEvent FOnText;
};

/// A plain QObject that announces changes through its NOTIFY signal only.
class TSignalling : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY TextChanged)
    Q_PROPERTY(int Number READ Number WRITE SetNumber NOTIFY NumberChanged)
public:
    QString Text() const { return FText; }
    void SetText(const QString &value)
    {
        if (FText != value) {
            FText = value;
            Q_EMIT TextChanged();
        }
    }
    int Number() const { return FNumber; }
    void SetNumber(int value)
    {
        if (FNumber != value) {
            FNumber = value;
            Q_EMIT NumberChanged();
        }
    }
Q_SIGNALS:
    void TextChanged();
    void NumberChanged();

private:
    QString FText;
    int FNumber = 0;
};

/// The settings' persisted view properties as the tests set them; absent while Absent is set.
class TFakePersisted : public IPersistedProperties
{
public:
    QStringList StoredProperties() const override { return Lines; }
    void SetStoredProperties(const QStringList &lines) override
    {
        Lines = lines;
        ++Writes;
    }

    QStringList Lines;
    int Writes = 0;
    bool Absent = false;
};

std::shared_ptr<TFakePersisted> GPersisted = std::make_shared<TFakePersisted>();

template <class TFunction> QString MessageOf(TFunction function)
{
    try {
        function();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

class TPropertyBindingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterServiceFactory<TFakePersisted, IPersistedProperties>(
            []() -> std::shared_ptr<TFakePersisted> { return GPersisted->Absent ? nullptr : GPersisted; });
    }
    void init()
    {
        GWrites.clear();
        GPersisted->Lines.clear();
        GPersisted->Writes = 0;
        GPersisted->Absent = false;
    }

    void CopiesSourceValueWhenBindingIsMade()
    {
        TModel model;
        model.SetText(QStringLiteral("ready"));
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &view, QStringLiteral("Text"));
        QCOMPARE(view.Text(), QStringLiteral("ready"));
    }

    void UpdatesTargetWhenSourceAnnouncesChangeInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("boundName");
        QTest::addColumn<QString>("announcedName");
        QTest::addColumn<bool>("updated");

        QTest::newRow("same case") << "Text"
                                   << "Text" << true;
        QTest::newRow("announced in lower case") << "Text"
                                                 << "text" << true;
        QTest::newRow("bound in upper case") << "TEXT"
                                             << "Text" << true;
        QTest::newRow("another property") << "Text"
                                          << "Number" << false;
    }
    void UpdatesTargetWhenSourceAnnouncesChangeInAnyLetterCase()
    {
        QFETCH(QString, boundName);
        QFETCH(QString, announcedName);
        QFETCH(bool, updated);
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&model, boundName, &view, QStringLiteral("text"));
        model.SetTextQuietly(QStringLiteral("changed"));
        model.NotifyPropertyChanged(announcedName);
        QCOMPARE(view.Text() == QStringLiteral("changed"), updated);
    }

    void UpdatesBindingsOfOneSourcePropertyNewestFirst()
    {
        TModel model;
        TControl first(QStringLiteral("first"));
        TControl second(QStringLiteral("second"));
        TControl third(QStringLiteral("third"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &first, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &second, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &third, QStringLiteral("Text"));
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        QCOMPARE(GWrites, (QStringList{"third.Text=x", "second.Text=x", "first.Text=x"}));
    }

    void FollowsNotifySignalOfOtherObjects()
    {
        TSignalling source;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&source, QStringLiteral("text"), &view, QStringLiteral("Text"));
        binder.Add(&source, QStringLiteral("Number"), &view, QStringLiteral("Number"));
        GWrites.clear();
        source.SetText(QStringLiteral("typed"));
        QCOMPARE(GWrites, QStringList{"view.Text=typed"});
        source.SetNumber(4);
        QCOMPARE(view.Number(), 4);
    }

    void BindsQtObjectsByTheirOwnPropertyNames()
    {
        TModel model;
        QObject named;
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &named, QStringLiteral("ObjectName"));
        model.SetText(QStringLiteral("grid"));
        QCOMPARE(named.objectName(), QStringLiteral("grid"));

        QObject source;
        TModel follower;
        binder.Add(&source, QStringLiteral("objectName"), &follower, QStringLiteral("Text"));
        source.setObjectName(QStringLiteral("renamed"));
        QCOMPARE(follower.Text(), QStringLiteral("renamed"));
    }

    void TwoWayBindingSettlesAfterOneRound()
    {
        TModel left;
        TModel right;
        TPropertyBinding binder;
        binder.Add(&left, QStringLiteral("Text"), &right, QStringLiteral("Text"));
        binder.Add(&right, QStringLiteral("Text"), &left, QStringLiteral("Text"));
        QStringList announced;
        QObject observer;
        const auto record = [&announced](QObject *sender, const QString &name) {
            announced << sender->objectName() + QLatin1Char('.') + name;
        };
        left.setObjectName(QStringLiteral("left"));
        right.setObjectName(QStringLiteral("right"));
        left.AddObserver(TPropertyChangedEvent{&observer, "record", record});
        right.AddObserver(TPropertyChangedEvent{&observer, "record", record});
        right.SetText(QStringLiteral("typed"));
        QCOMPARE(left.Text(), QStringLiteral("typed"));
        QCOMPARE(announced, (QStringList{"left.Text", "right.Text"}));
    }

    void RaisesForMissingPropertyAndRegistersNothing_data()
    {
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QString>("targetProperty");
        QTest::addColumn<QString>("message");

        QTest::newRow("source") << "Nope"
                                << "Text"
                                << "Property Nope does not exist in class TModel";
        QTest::newRow("target") << "Text"
                                << "Missing"
                                << "Property Missing does not exist in class TControl";
    }
    void RaisesForMissingPropertyAndRegistersNothing()
    {
        QFETCH(QString, sourceProperty);
        QFETCH(QString, targetProperty);
        QFETCH(QString, message);
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] { binder.Add(&model, sourceProperty, &view, targetProperty); }), message);
        model.SetText(QStringLiteral("later"));
        QCOMPARE(view.Text(), QString());
    }

    void RaisesForReadOnlyTarget()
    {
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] { binder.Add(&model, QStringLiteral("Number"), &view, QStringLiteral("length")); }),
                 QStringLiteral("Property TControl.Length is read-only"));
    }

    void RaisesWhenChangeEventCannotBeHooked_data()
    {
        QTest::addColumn<QString>("changeEvent");
        QTest::addColumn<bool>("ownHandler");
        QTest::addColumn<QString>("message");

        QTest::newRow("not published") << "OnNope" << false << "TControl.OnNope is not published";
        QTest::newRow("not a notify event") << "OnText" << false << "TControl.OnText is not TNotifyEvent";
        QTest::newRow("not an event") << "Number" << false << "TControl.Number is not TNotifyEvent";
        QTest::newRow("handler of its own") << "OnChange" << true << "Change event handler already assigned";
    }
    void RaisesWhenChangeEventCannotBeHooked()
    {
        QFETCH(QString, changeEvent);
        QFETCH(bool, ownHandler);
        QFETCH(QString, message);
        TControl control(QStringLiteral("control"));
        TModel model;
        int ownCalls = 0;
        if (ownHandler) {
            control.SetOnChange(TNotifyEvent(&control, "own", [&ownCalls](QObject *) { ++ownCalls; }));
        }
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] {
                     binder.Add(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"), changeEvent);
                 }),
                 message);
        control.Edit(QStringLiteral("x"));
        QCOMPARE(ownCalls, ownHandler ? 1 : 0);
    }

    void ChangeEventUpdatesEveryBindingOfTheSource()
    {
        TControl control(QStringLiteral("control"));
        TModel model;
        TPropertyBinding binder;
        binder.Add(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"), QStringLiteral("OnChange"));
        // A second binding through the same event is accepted.
        binder.Add(&control, QStringLiteral("Number"), &model, QStringLiteral("Number"), QStringLiteral("onchange"));
        control.SetNumber(9);
        control.Edit(QStringLiteral("typed"));
        QCOMPARE(model.Text(), QStringLiteral("typed"));
        QCOMPARE(model.Number(), 9);
    }

    void RemovingLastBindingClearsChangeEvent()
    {
        TControl control(QStringLiteral("control"));
        TModel model;
        TPropertyBinding binder;
        binder.Add(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"), QStringLiteral("OnChange"));
        binder.Add(&control, QStringLiteral("Number"), &model, QStringLiteral("Number"), QStringLiteral("OnChange"));
        binder.Remove(&control, QStringLiteral("Number"), &model, QStringLiteral("Number"), QStringLiteral("OnChange"));
        QVERIFY(control.OnChange().IsAssigned());
        control.Edit(QStringLiteral("still bound"));
        QCOMPARE(model.Text(), QStringLiteral("still bound"));

        binder.Remove(&control, QStringLiteral("text"), &model, QStringLiteral("TEXT"), QStringLiteral("OnChange"));
        QVERIFY(!control.OnChange().IsAssigned());
        control.Edit(QStringLiteral("unbound"));
        QCOMPARE(model.Text(), QStringLiteral("still bound"));
    }

    void RaisesWhenChangeEventCannotBeUnhooked_data()
    {
        QTest::addColumn<bool>("replaceHandler");
        QTest::addColumn<QString>("message");

        QTest::newRow("unassigned") << false << "Change event handler unassigned";
        QTest::newRow("someone else's") << true << "Change event handler assigned to a different object";
    }
    void RaisesWhenChangeEventCannotBeUnhooked()
    {
        QFETCH(bool, replaceHandler);
        QFETCH(QString, message);
        TControl control(QStringLiteral("control"));
        TModel model;
        TPropertyBinding binder;
        binder.Add(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"), QStringLiteral("OnChange"));
        control.SetOnChange(replaceHandler ? TNotifyEvent(&model, "other", [](QObject *) {}) : TNotifyEvent());
        QCOMPARE(MessageOf([&] {
                     binder.Remove(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"),
                                   QStringLiteral("OnChange"));
                 }),
                 message);
    }

    void RemoveStopsOnlyThatBinding()
    {
        TModel model;
        TControl first(QStringLiteral("first"));
        TControl second(QStringLiteral("second"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &first, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &second, QStringLiteral("Text"));
        binder.Remove(&model, QStringLiteral("Text"), &first, QStringLiteral("Text"));
        model.SetText(QStringLiteral("after"));
        QCOMPARE(first.Text(), QString());
        QCOMPARE(second.Text(), QStringLiteral("after"));

        binder.Remove(&model, QStringLiteral("Text"), &second, QStringLiteral("Text"));
        model.SetText(QStringLiteral("gone"));
        QCOMPARE(second.Text(), QStringLiteral("after"));
        QCOMPARE(model.ObserverCount(), 0);
    }

    void SkipsBindingRemovedWhileUpdatesRun()
    {
        TModel model;
        TControl older(QStringLiteral("older"));
        TControl newer(QStringLiteral("newer"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &older, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &newer, QStringLiteral("Text"));
        newer.OnWrite = [&] { binder.Remove(&model, QStringLiteral("Text"), &older, QStringLiteral("Text")); };
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        QCOMPARE(GWrites, QStringList{"newer.Text=x"});
    }

    void LeavesBindingRegisteredWhenFirstCopyFails()
    {
        TModel model;
        model.SetText(QStringLiteral("not a number"));
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] { binder.Add(&model, QStringLiteral("Text"), &view, QStringLiteral("Number")); }),
                 QStringLiteral("Could not convert \"not a number\" to int for property TControl.Number"));
        model.SetText(QStringLiteral("12"));
        QCOMPARE(view.Number(), 12);
    }

    void DropsBindingsWhenTargetIsDestroyed()
    {
        TModel model;
        TControl survivor(QStringLiteral("survivor"));
        TPropertyBinding binder;
        {
            TControl doomed(QStringLiteral("doomed"));
            binder.Add(&model, QStringLiteral("Text"), &doomed, QStringLiteral("Text"));
            binder.Add(&model, QStringLiteral("Text"), &survivor, QStringLiteral("Text"));
        }
        GWrites.clear();
        model.SetText(QStringLiteral("after"));
        QCOMPARE(GWrites, QStringList{"survivor.Text=after"});
    }

    void DropsBindingsWhenSourceIsDestroyed()
    {
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        {
            TControl control(QStringLiteral("control"));
            binder.Add(&control, QStringLiteral("Text"), &view, QStringLiteral("Text"), QStringLiteral("OnChange"));
        }
        // The entry left with its source: a binding made anew gets only its own copy.
        TControl next(QStringLiteral("next"));
        next.SetText(QStringLiteral("next"));
        binder.Add(&next, QStringLiteral("Text"), &view, QStringLiteral("Text"), QStringLiteral("OnChange"));
        GWrites.clear();
        next.Edit(QStringLiteral("edited"));
        QCOMPARE(GWrites, QStringList{"view.Text=edited"});
    }

    void ClearsTargetObjectWhenPassedObjectIsDestroyed()
    {
        TModel model;
        TControl view(QStringLiteral("view"));
        auto item = std::make_unique<QObject>();
        model.SetItem(item.get());
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Item"), &view, QStringLiteral("Item"));
        QCOMPARE(view.Item(), item.get());
        item.reset();
        QCOMPARE(view.Item(), nullptr);
    }

    void RemoveBindingsForObjectRemovesEveryBindingOfIt_data()
    {
        QTest::addColumn<bool>("removeSource");

        QTest::newRow("as source") << true;
        QTest::newRow("as target") << false;
    }
    void RemoveBindingsForObjectRemovesEveryBindingOfIt()
    {
        QFETCH(bool, removeSource);
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &view, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Number"), &view, QStringLiteral("Number"));
        binder.RemoveBindingsForObject(removeSource ? static_cast<QObject *>(&model) : &view);
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        model.SetNumber(3);
        QCOMPARE(GWrites, QStringList());
    }

    void RestoresPersistedValueWhenBound_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("zero") << "Number"
                              << "0" << QVariant(0);
        QTest::newRow("integer") << "Number"
                                 << "42" << QVariant(42);
        QTest::newRow("enumeration name") << "Color"
                                          << "Blue" << QVariant::fromValue(TModel::TColor::Blue);
        QTest::newRow("set text") << "Options"
                                  << "OptA|OptC" << QVariant::fromValue(TModel::TOptions(TModel::OptA | TModel::OptC));
        QTest::newRow("text with equals sign") << "Text"
                                               << "a=b" << QVariant(QStringLiteral("a=b"));
        QTest::newRow("Boolean") << "Flag"
                                 << "true" << QVariant(true);
    }
    void RestoresPersistedValueWhenBound()
    {
        QFETCH(QString, property);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        TModel model;
        model.SetNumber(99);
        GPersisted->Lines = QStringList{"Other=1", "StoredKey=" + stored};
        TPropertyBinding binder;
        binder.Persist(&model, property, QStringLiteral("storedkey"));
        QCOMPARE(model.property(property.toLatin1().constData()), expected);
        QCOMPARE(GPersisted->Writes, 0);
    }

    void StoresValueOnEveryChange_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("new key appended") << "Number" << QVariant(5) << QStringList{"Other=1", "Height=5"};
        QTest::newRow("enumeration as its name")
            << "Color" << QVariant::fromValue(TModel::TColor::Green) << QStringList{"Other=1", "Height=Green"};
        QTest::newRow("empty text removes the key") << "Text" << QVariant(QString()) << QStringList{"Other=1"};
    }
    void StoresValueOnEveryChange()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, lines);
        TModel model;
        model.SetText(QStringLiteral("start"));
        GPersisted->Lines = QStringList{"Other=1"};
        TPropertyBinding binder;
        binder.Persist(&model, property, QStringLiteral("Height"));
        if (property == QLatin1String("Text")) {
            model.SetText(QStringLiteral("stored first"));
            QCOMPARE(GPersisted->Lines, (QStringList{"Other=1", "Height=stored first"}));
        }
        model.setProperty(property.toLatin1().constData(), value);
        QCOMPARE(binder.PersistedProperties(), lines);
        QCOMPARE(GPersisted->Lines, lines);
    }

    void ReplacesStoredLineOfKeyInAnyLetterCase()
    {
        TModel model;
        GPersisted->Lines = QStringList{"HEIGHT=10", "Other=1"};
        TPropertyBinding binder;
        binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height"));
        QCOMPARE(model.Number(), 10);
        model.SetNumber(11);
        QCOMPARE(GPersisted->Lines, (QStringList{"Height=11", "Other=1"}));
    }

    void StoresThroughChangeEvent()
    {
        TControl control(QStringLiteral("control"));
        TPropertyBinding binder;
        binder.Persist(&control, QStringLiteral("Text"), QStringLiteral("Page"), QStringLiteral("OnChange"));
        QCOMPARE(GPersisted->Writes, 0);
        control.Edit(QStringLiteral("two"));
        QCOMPARE(GPersisted->Lines, QStringList{"Page=two"});
    }

    void RaisesWhenStoredTextDoesNotConvert()
    {
        TModel model;
        GPersisted->Lines = QStringList{"Height=tall"};
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] { binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height")); }),
                 QStringLiteral("Could not convert \"tall\" to int for property TModel.Number"));
    }

    void PersistRaisesForMissingProperty()
    {
        TModel model;
        TPropertyBinding binder;
        QCOMPARE(MessageOf([&] { binder.Persist(&model, QStringLiteral("Width"), QStringLiteral("Width")); }),
                 QStringLiteral("Property Width does not exist in class TModel"));
    }

    void LoadsStoredValuesOnceTheServiceIsThere()
    {
        TModel model;
        GPersisted->Absent = true;
        GPersisted->Lines = QStringList{"Height=3"};
        TPropertyBinding binder;
        binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height"));
        QCOMPARE(model.Number(), 0);
        model.SetNumber(1);
        QCOMPARE(GPersisted->Writes, 0);

        GPersisted->Absent = false;
        TModel next;
        binder.Persist(&next, QStringLiteral("Number"), QStringLiteral("Height"));
        QCOMPARE(next.Number(), 3);
    }

    void DropsPersistBindingWhenSourceIsDestroyed()
    {
        TPropertyBinding binder;
        {
            TModel model;
            binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height"));
        }
        TModel next;
        binder.Persist(&next, QStringLiteral("Number"), QStringLiteral("Width"));
        next.SetNumber(4);
        QCOMPARE(GPersisted->Lines, QStringList{"Width=4"});
    }

    void ProcessBinderIsOneObject() { QCOMPARE(&PropertyBinder(), &PropertyBinder()); }
};

QTEST_GUILESS_MAIN(TPropertyBindingTest)
#include "TPropertyBindingTest.moc"
