/*
 * Checks a binder that copies a source property into a target property when the binding is made
 * and again on each change, and that can also keep a property in stored settings lines. A change
 * reaches the binder by a name announcement, by a NOTIFY signal or by a change event named in the
 * call. Two of the helper classes log their writes to one shared list, from which the tests read
 * order and number of copies. Several tests remove, add or destroy something from inside a running
 * update, where the order of the bindings decides the outcome.
 */
#include "ui/TPropertyBinding.h"

#include "foundation/TEvent.h"
#include "foundation/TIdentString.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TServices.h"
#include "support/RaisedMessage.h"
#include "ui/EBindingException.h"
#include "ui/IPersistedProperties.h"
#include "ui/TPropertyConverter.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Tallowin;
using Tallowin::Test::RaisedMessage;

namespace {

/// Every write of a target property, in order, as "<object name>.<property>=<value>".
QStringList GWrites;

/// A view model: announces each property change by name.
class TModel : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    // The names of the values matter and not just the numbers, as the settings tests store and
    // read them as text.
    enum class TColor { Red, Green, Blue };
    Q_ENUM(TColor)
    enum TOption { OptA = 1, OptB = 2, OptC = 4 };
    // Each option is a bit of its own, so the text "OptA|OptC" stands for 1 | 4 = 5.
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
    // Setting an equal value returns before the announcement. The two-way binding relies on this:
    // the copy that comes back finds the same value and the round ends.
    template <class T> void Store(T &field, const T &value, const char *name)
    {
        if (field == value) {
            return;
        }
        // The field is stored before the announcement, because the observers read the property
        // while they are being told and must see the new value.
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    }

    QString FText;
    int FNumber = 0;
    TColor FColor = TColor::Red;
    TOptions FOptions;
    bool FFlag = false;
    // The item is not owned; the model just passes the pointer on.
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
    // The name becomes the prefix of each log entry, so a test with several controls can tell
    // their writes apart.
    explicit TControl(const QString &name = QString()) { setObjectName(name); }

    QString Text() const { return FText; }
    // Logs even when the value is the one already held, so that a needless copy shows up in the
    // log.
    void SetText(const QString &value)
    {
        GWrites << objectName() + QStringLiteral(".Text=") + value;
        FText = value;
        // The hook runs after the text is stored, still inside the binder's update. It may remove
        // bindings or destroy the binder, but not this control, whose method is still running.
        if (OnWrite) {
            OnWrite();
        }
    }
    // There is no setter, which makes Length the read-only target in the tests.
    int Length() const { return int(FText.size()); }
    int Number() const { return FNumber; }
    void SetNumber(int value)
    {
        GWrites << objectName() + QStringLiteral(".Number=") + QString::number(value);
        FNumber = value;
    }
    QObject *Item() const { return FItem; }
    // Not logged, unlike the setters of Text and Number; the item test reads the pointer back
    // instead.
    void SetItem(QObject *value) { FItem = value; }
    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    TSQLEvent OnText() const { return FOnText; }
    void SetOnText(const TSQLEvent &value) { FOnText = value; }

    /// What a user's edit does: change the text, then fire the change event.
    void Edit(const QString &value)
    {
        // The field is written directly and not through SetText, so an edit leaves no log entry
        // and does not run the hook. Whatever the log holds after an edit was written by a
        // binding.
        FText = value;
        // The event may be unassigned here, as it is after the last binding through it has been
        // removed; the call then does nothing.
        FOnChange(this);
    }

    /// Called after every write of Text (tests hang removals on it).
    std::function<void()> OnWrite;

private:
    QString FText;
    int FNumber = 0;
    QObject *FItem = nullptr;
    TNotifyEvent FOnChange;
    // Published like OnChange but of another event type, so that the binder has something to
    // refuse.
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
        // Emits on a real change only, after the store, so a slot that reads the property gets the
        // new value.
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
    // The signals carry no value: a listener learns that something changed and has to read the
    // property.
    void TextChanged();
    void NumberChanged();

private:
    QString FText;
    int FNumber = 0;
};

/// A model with a property of each plain value type; announces each change by name.
class TValues : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(int Int READ Int WRITE SetInt)
    Q_PROPERTY(uint UInt READ UInt WRITE SetUInt)
    Q_PROPERTY(qlonglong Long READ Long WRITE SetLong)
    Q_PROPERTY(qulonglong ULong READ ULong WRITE SetULong)
    Q_PROPERTY(bool Bool READ Bool WRITE SetBool)
    Q_PROPERTY(double Real READ Real WRITE SetReal)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QByteArray Bytes READ Bytes WRITE SetBytes)
    Q_PROPERTY(QString Loud READ Loud WRITE SetLoud)
public:
    int Int() const { return FInt; }
    void SetInt(int value) { Store(FInt, value, "Int"); }
    uint UInt() const { return FUInt; }
    void SetUInt(uint value) { Store(FUInt, value, "UInt"); }
    qlonglong Long() const { return FLong; }
    void SetLong(qlonglong value) { Store(FLong, value, "Long"); }
    qulonglong ULong() const { return FULong; }
    void SetULong(qulonglong value) { Store(FULong, value, "ULong"); }
    bool Bool() const { return FBool; }
    void SetBool(bool value) { Store(FBool, value, "Bool"); }
    double Real() const { return FReal; }
    void SetReal(double value) { Store(FReal, value, "Real"); }
    QString Text() const { return FText; }
    void SetText(const QString &value) { Store(FText, value, "Text"); }
    QByteArray Bytes() const { return FBytes; }
    void SetBytes(const QByteArray &value) { Store(FBytes, value, "Bytes"); }
    QString Loud() const { return FLoud; }
    // An ordinary string property. Its name is what TLoudConverter looks for, so its bindings
    // behave differently once that converter is registered.
    void SetLoud(const QString &value) { Store(FLoud, value, "Loud"); }

private:
    // Works as in TModel: equal values stay silent and the field is stored before the
    // announcement.
    template <class T> void Store(T &field, const T &value, const char *name)
    {
        if (field == value) {
            return;
        }
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    }

    int FInt = 0;
    uint FUInt = 0;
    qlonglong FLong = 0;
    qulonglong FULong = 0;
    bool FBool = false;
    double FReal = 0;
    QString FText;
    QByteArray FBytes;
    QString FLoud;
};

/// A target with the properties of TValues; logs every write. Stale always reads as empty, so
/// every update of a binding to it writes.
class TValueSink : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Int READ Int WRITE SetInt)
    Q_PROPERTY(uint UInt READ UInt WRITE SetUInt)
    Q_PROPERTY(qlonglong Long READ Long WRITE SetLong)
    Q_PROPERTY(qulonglong ULong READ ULong WRITE SetULong)
    Q_PROPERTY(bool Bool READ Bool WRITE SetBool)
    Q_PROPERTY(double Real READ Real WRITE SetReal)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QByteArray Bytes READ Bytes WRITE SetBytes)
    Q_PROPERTY(QString Stale READ Stale WRITE SetStale)
public:
    explicit TValueSink(const QString &name) { setObjectName(name); }

    int Int() const { return FInt; }
    void SetInt(int value) { Write(FInt, value, "Int"); }
    uint UInt() const { return FUInt; }
    void SetUInt(uint value) { Write(FUInt, value, "UInt"); }
    qlonglong Long() const { return FLong; }
    void SetLong(qlonglong value) { Write(FLong, value, "Long"); }
    qulonglong ULong() const { return FULong; }
    void SetULong(qulonglong value) { Write(FULong, value, "ULong"); }
    bool Bool() const { return FBool; }
    void SetBool(bool value) { Write(FBool, value, "Bool"); }
    double Real() const { return FReal; }
    void SetReal(double value) { Write(FReal, value, "Real"); }
    QString Text() const { return FText; }
    void SetText(const QString &value) { Write(FText, value, "Text"); }
    QByteArray Bytes() const { return FBytes; }
    void SetBytes(const QByteArray &value) { Write(FBytes, value, "Bytes"); }
    QString Stale() const { return QString(); }
    // Logs the value and throws it away. Since the property goes on reading as empty, no copy of a
    // non-empty text can be skipped as already there.
    void SetStale(const QString &value) { GWrites << objectName() + QStringLiteral(".Stale=") + value; }

private:
    // Logs before storing and without comparing, so one entry stands for one call of a setter. The
    // value is written in its QVariant text form, for example "sink.Int=-3", and the tests build
    // the expected entry the same way.
    template <class T> void Write(T &field, const T &value, const char *name)
    {
        GWrites << objectName() + QLatin1Char('.') + QLatin1String(name) + QLatin1Char('=') +
                       QVariant::fromValue(value).toString();
        field = value;
    }

    int FInt = 0;
    uint FUInt = 0;
    qlonglong FLong = 0;
    qulonglong FULong = 0;
    bool FBool = false;
    double FReal = 0;
    QString FText;
    QByteArray FBytes;
};

/// A converter the tests register late: passes "Loud" on to a string in capitals.
class TLoudConverter : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override
    {
        // The source is told by its name, in exact letter case, and the target by its type, so
        // bindings of other properties are left to other converters.
        return qstrcmp(source.name(), "Loud") == 0 && target.metaType() == QMetaType::fromType<QString>();
    }
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override
    {
        // Writes without comparing with the target first, so each update through this converter is
        // a write.
        targetProperty.write(target, sourceProperty.read(source).toString().toUpper());
    }
};

/// The settings' persisted view properties as the tests set them; absent while Absent is set.
class TFakePersisted : public IPersistedProperties
{
public:
    QStringList StoredProperties() const override { return Lines; }
    // The list is replaced as a whole, and the counter goes up even when the lines are the same.
    // This lets a test tell "not written" from "written with equal content".
    void SetStoredProperties(const QStringList &lines) override
    {
        Lines = lines;
        ++Writes;
    }

    // One "key=value" text per stored property.
    QStringList Lines;
    int Writes = 0;
    bool Absent = false;
};

// The service factory and the tests share this one object, so lines put in by a test are what the
// binder reads, and the lines it writes can be inspected directly.
std::shared_ptr<TFakePersisted> GPersisted = std::make_shared<TFakePersisted>();

/// A schema-like item whose name is an identifier.
class TIdentItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString Name READ Name WRITE SetName)
public:
    TIdentString Name() const { return FName; }
    void SetName(const TIdentString &value)
    {
        // Equality is that of the identifier type and not of plain text; names it counts as equal
        // are not announced.
        if (FName == value)
            return;
        FName = value;
        NotifyPropertyChanged(QStringLiteral("Name"));
    }

private:
    TIdentString FName;
};

} // namespace

class TPropertyBindingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase()
    {
        // The factory looks at Absent each time it is called, so a test can make the service
        // vanish and return after the registration. A null pointer stands for a service that is
        // not there.
        RegisterServiceFactory<TFakePersisted, IPersistedProperties>(
            []() -> std::shared_ptr<TFakePersisted> { return GPersisted->Absent ? nullptr : GPersisted; });
    }
    // Runs before every test function and every data row. The log and the fake settings outlive a
    // single test, so without this the entries of one would be counted in the next.
    void init()
    {
        GWrites.clear();
        GPersisted->Lines.clear();
        GPersisted->Writes = 0;
        GPersisted->Absent = false;
    }

    void CopiesAnIdentifierIntoATextProperty()
    {
        // The identifier type has to be registered with the meta types before a binding can turn
        // it into text.
        RegisterIdentStringType();
        TIdentItem item;
        item.SetName(QStringLiteral("orders"));
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&item, QStringLiteral("Name"), &view, QStringLiteral("Text"));
        QCOMPARE(view.Text(), QStringLiteral("orders"));
        item.SetName(QStringLiteral("[order lines]"));
        // The brackets are part of the name and arrive in the text as they are.
        QCOMPARE(view.Text(), QStringLiteral("[order lines]"));
    }

    void CopiesSourceValueWhenBindingIsMade()
    {
        TModel model;
        // The text is set before the binding exists, so the copy made inside Add is the only way
        // it can reach the view.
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
    // Bound name and announced name are matched without regard to letter case. The target name is
    // given in lower case in every row, so its lookup is covered along the way.
    void UpdatesTargetWhenSourceAnnouncesChangeInAnyLetterCase()
    {
        QFETCH(QString, boundName);
        QFETCH(QString, announcedName);
        QFETCH(bool, updated);
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        binder.Add(&model, boundName, &view, QStringLiteral("text"));
        // The quiet setter separates the change from its announcement: the view can only follow
        // through the name announced next. When that name is "Number", the view must keep its
        // empty text.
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
        // Drops whatever the three Add calls wrote, so the log holds the pass caused by the change
        // alone.
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        // The order is fixed: the binding made last is updated first. The tests that remove or add
        // bindings during a pass build on it.
        QCOMPARE(GWrites, (QStringList{"third.Text=x", "second.Text=x", "first.Text=x"}));
    }

    void FollowsNotifySignalOfOtherObjects()
    {
        TSignalling source;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        // The source has no observers to register with, so the binder must find the NOTIFY signal
        // of the property; it does so even though the name is given in lower case.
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
        // Qt spells this property objectName; the capital letter must not matter.
        binder.Add(&model, QStringLiteral("Text"), &named, QStringLiteral("ObjectName"));
        model.SetText(QStringLiteral("grid"));
        QCOMPARE(named.objectName(), QStringLiteral("grid"));

        QObject source;
        TModel follower;
        // A bare QObject as source: Qt declares objectNameChanged as the NOTIFY signal of
        // objectName, and the binder follows it.
        binder.Add(&source, QStringLiteral("objectName"), &follower, QStringLiteral("Text"));
        source.setObjectName(QStringLiteral("renamed"));
        QCOMPARE(follower.Text(), QStringLiteral("renamed"));
    }

    // Both directions are bound at once, so an update of one side comes back to the side that
    // started it and must stop there.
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
        // The recorders are added after the bindings, so on each object the binder hears of a
        // change first.
        left.AddObserver(TPropertyChangedEvent{&observer, "record", record});
        right.AddObserver(TPropertyChangedEvent{&observer, "record", record});
        // The right side stores the text and announces it; the binder copies it to the left, which
        // announces in turn; the copy back finds an equal value and ends. The left recorder then
        // runs inside the outer announcement and the right one after it, hence "left.Text" before
        // "right.Text", once each.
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
        // The message names the class of the object that lacks the property: the source in the
        // first row, the target in the second.
        QCOMPARE(RaisedMessage([&] { binder.Add(&model, sourceProperty, &view, targetProperty); }), message);
        // Had the failed Add kept an entry, this change would reach the view.
        model.SetText(QStringLiteral("later"));
        QCOMPARE(view.Text(), QString());
    }

    void RaisesForReadOnlyTarget()
    {
        TModel model;
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        // The message uses the declared spelling "Length" although the call says "length". Number
        // and Length are both int, so the missing setter is the only obstacle.
        QCOMPARE(RaisedMessage([&] { binder.Add(&model, QStringLiteral("Number"), &view, QStringLiteral("length")); }),
                 QStringLiteral("Property TControl.Length is read-only"));
    }

    // The four rows are the ways a named event can be refused: no such property, an event of
    // another type, a property that is no event, and an event that already has a handler.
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
            // A handler that is not the binder's. The event holds one handler, so hooking it would
            // push this one out.
            control.SetOnChange(TNotifyEvent(&control, "own", [&ownCalls](QObject *) { ++ownCalls; }));
        }
        TPropertyBinding binder;
        QCOMPARE(RaisedMessage([&] {
                     binder.Add(&control, QStringLiteral("Text"), &model, QStringLiteral("Text"), changeEvent);
                 }),
                 message);
        // Shows that the refusal left the event alone: the control's own handler still runs, once.
        // In the other rows there is no such handler and the count stays 0.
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
        // Setting Number announces nothing by itself, so the model does not have the 9 yet. The
        // next edit fires the event, and that copies all bindings of the control and not just the
        // text.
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
        // One binding still uses the event, so the handler has to stay after the first removal.
        QVERIFY(control.OnChange().IsAssigned());
        control.Edit(QStringLiteral("still bound"));
        QCOMPARE(model.Text(), QStringLiteral("still bound"));

        // Remove finds the binding with the property names in another letter case, as Add does.
        binder.Remove(&control, QStringLiteral("text"), &model, QStringLiteral("TEXT"), QStringLiteral("OnChange"));
        // With the last binding gone the event is empty again, so others may assign it; the edit
        // below then reaches nobody.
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
        // Changes the event behind the binder's back, either clearing it or putting in a handler
        // that belongs to another object.
        control.SetOnChange(replaceHandler ? TNotifyEvent(&model, "other", [](QObject *) {}) : TNotifyEvent());
        // Removing the last binding has to give the event back. The binder checks that its own
        // handler is still there and raises instead of clearing a foreign one.
        QCOMPARE(RaisedMessage([&] {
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
        // Both bindings share source and property, so the target must count when the entry is
        // looked up.
        binder.Remove(&model, QStringLiteral("Text"), &first, QStringLiteral("Text"));
        model.SetText(QStringLiteral("after"));
        QCOMPARE(first.Text(), QString());
        QCOMPARE(second.Text(), QStringLiteral("after"));

        binder.Remove(&model, QStringLiteral("Text"), &second, QStringLiteral("Text"));
        model.SetText(QStringLiteral("gone"));
        QCOMPARE(second.Text(), QStringLiteral("after"));
        // The binder observes a source only while it has bindings for it; after the last removal
        // it is no longer registered with the model.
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
        // The newer control is updated first, so this hook removes the older binding while the
        // pass is still on its way to it.
        newer.OnWrite = [&] { binder.Remove(&model, QStringLiteral("Text"), &older, QStringLiteral("Text")); };
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        // The older control gets nothing although its binding existed when the pass began. A pass
        // has to check each binding again before it uses it.
        QCOMPARE(GWrites, QStringList{"newer.Text=x"});
    }

    void IgnoresBindingAddedWhileUpdatesRun()
    {
        TModel model;
        TControl older(QStringLiteral("older"));
        TControl newer(QStringLiteral("newer"));
        // A sink is used because its Stale property reads as empty: a second copy would be written
        // and logged, where an ordinary target would already hold the value and hide it.
        TValueSink late(QStringLiteral("late"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), &older, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &newer, QStringLiteral("Text"));
        bool added = false;
        newer.OnWrite = [&] {
            // The hook runs on each write of the newer control, the one for "y" included, but the
            // late binding must be made once.
            if (!added) {
                added = true;
                binder.Add(&model, QStringLiteral("Text"), &late, QStringLiteral("Stale"));
            }
        };
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        // The late binding gets its first copy when it is made, and no second one from the pass
        // that was running.
        QCOMPARE(GWrites, (QStringList{"newer.Text=x", "late.Stale=x", "older.Text=x"}));

        GWrites.clear();
        model.SetText(QStringLiteral("y"));
        // From the next change on the late binding takes part like any other and, being the
        // newest, goes first.
        QCOMPARE(GWrites, (QStringList{"late.Stale=y", "newer.Text=y", "older.Text=y"}));
    }

    void SkipsBindingWhoseTargetIsDestroyedWhileUpdatesRun()
    {
        TModel model;
        // Held by pointer so that the hook can destroy it in the middle of the pass.
        auto older = std::make_unique<TControl>(QStringLiteral("older"));
        TControl newer(QStringLiteral("newer"));
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Text"), older.get(), QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &newer, QStringLiteral("Text"));
        // The target dies between the start of the pass and its own turn; writing to it then would
        // touch freed memory. On the second change the pointer is already empty and the reset does
        // nothing.
        newer.OnWrite = [&] { older.reset(); };
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        QCOMPARE(GWrites, QStringList{"newer.Text=x"});
        model.SetText(QStringLiteral("y"));
        // One entry per change, both from the newer control: the entry of the destroyed target is
        // gone for good.
        QCOMPARE(GWrites, (QStringList{"newer.Text=x", "newer.Text=y"}));
    }

    void StopsUpdatingWhenAnUpdateDestroysTheBinder()
    {
        TModel model;
        TControl older(QStringLiteral("older"));
        TControl newer(QStringLiteral("newer"));
        auto binder = std::make_unique<TPropertyBinding>();
        binder->Add(&model, QStringLiteral("Text"), &older, QStringLiteral("Text"));
        binder->Add(&model, QStringLiteral("Text"), &newer, QStringLiteral("Text"));
        // Destroys the binder from inside its own update. When the hook returns, the running pass
        // may not touch any member of the binder and has to end at once.
        newer.OnWrite = [&] { binder.reset(); };
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        // The older control is still alive, so it is the end of the pass and not a missing target
        // that keeps it out of the log.
        QCOMPARE(GWrites, QStringList{"newer.Text=x"});
        model.SetText(QStringLiteral("y"));
        QCOMPARE(GWrites, QStringList{"newer.Text=x"});
        // The destroyed binder has also taken its observer off the model, which outlives it.
        QCOMPARE(model.ObserverCount(), 0);
    }

    // Covers an update that starts another update of the same source: the inner pass must not
    // disturb the list the outer one is still working through.
    void UpdatesEveryTargetWhenAnUpdateChangesTheSourceAgain()
    {
        // Enough bindings on both properties that the inner pass outgrows what the outer one held.
        constexpr int perProperty = 40;
        TModel model;
        // Controls are kept by pointer because a QObject can be neither copied nor moved, and the
        // bindings need addresses that stay put while the vector grows.
        std::vector<std::unique_ptr<TControl>> texts;
        std::vector<std::unique_ptr<TControl>> numbers;
        TPropertyBinding binder;
        // Bindings of the two properties alternate, so neither property's entries lie in one block
        // in the order they were made.
        for (int i = 0; i < perProperty; ++i) {
            texts.push_back(std::make_unique<TControl>(QStringLiteral("text%1").arg(i)));
            binder.Add(&model, QStringLiteral("Text"), texts.back().get(), QStringLiteral("Text"));
            numbers.push_back(std::make_unique<TControl>(QStringLiteral("number%1").arg(i)));
            binder.Add(&model, QStringLiteral("Number"), numbers.back().get(), QStringLiteral("Number"));
        }
        // The newest text binding runs first and changes Number while the Text pass is running.
        texts.back()->OnWrite = [&] { model.SetNumber(int(model.Text().size())); };
        // "four" has 4 letters. The write to the newest text control sets Number to 4, which runs
        // through all 40 number bindings; only then does the outer pass go on with the other 39
        // text controls. Every control must end up with its value.
        model.SetText(QStringLiteral("four"));
        for (const auto &control : texts) {
            QCOMPARE(control->Text(), QStringLiteral("four"));
        }
        for (const auto &control : numbers) {
            QCOMPARE(control->Number(), 4);
        }
    }

    void KeepsUpdatingAfterAnUpdateFails()
    {
        TModel model;
        TControl view(QStringLiteral("view"));
        TControl mirror(QStringLiteral("mirror"));
        // A text that converts, so that the first copy into Number succeeds and both bindings are
        // in place before the failure.
        model.SetText(QStringLiteral("1"));
        TPropertyBinding binder;
        // The mirror is bound first and is therefore updated second, behind the binding that is
        // going to fail.
        binder.Add(&model, QStringLiteral("Text"), &mirror, QStringLiteral("Text"));
        binder.Add(&model, QStringLiteral("Text"), &view, QStringLiteral("Number"));
        // The newest binding fails; the exception ends the pass and reaches the one who changed.
        GWrites.clear();
        QCOMPARE(RaisedMessage([&] { model.SetText(QStringLiteral("abc")); }),
                 QStringLiteral("Could not convert \"abc\" to int for property TControl.Number"));
        // Neither control was written: the failing one stopped at the conversion, and the mirror's
        // turn never came.
        QCOMPARE(GWrites, QStringList());

        // The exception left the pass half-way, so a new change shows that the binder has put its
        // state in order: both bindings work again.
        model.SetText(QStringLiteral("7"));
        QCOMPARE(view.Number(), 7);
        QCOMPARE(mirror.Text(), QStringLiteral("7"));
        // Removal is tried after the failure as well, as it must not believe that a pass is still
        // running.
        binder.Remove(&model, QStringLiteral("Text"), &mirror, QStringLiteral("Text"));
        model.SetText(QStringLiteral("8"));
        QCOMPARE(view.Number(), 8);
        QCOMPARE(mirror.Text(), QStringLiteral("7"));
    }

    // One row per plain type. The first value always differs from the initial value of the source,
    // and the second from the first.
    void CopiesPlainValuesOnlyWhenTheyDiffer_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::newRow("int") << QByteArray("Int") << QVariant(-3) << QVariant(4);
        // 4000000000 is above the largest int, so a detour through int would spoil it.
        QTest::newRow("uint") << QByteArray("UInt") << QVariant::fromValue(3u) << QVariant::fromValue(4000000000u);
        // 1 << 40 does not fit 32 bits, and the second value differs from it in the lowest bit
        // alone; a comparison in a narrower type would take the two for equal.
        QTest::newRow("qlonglong") << QByteArray("Long") << QVariant::fromValue(qlonglong(1) << 40)
                                   << QVariant::fromValue((qlonglong(1) << 40) + 1);
        // 1 << 63 is above the largest qlonglong and tells an unsigned copy from a signed one.
        QTest::newRow("qulonglong") << QByteArray("ULong") << QVariant::fromValue(qulonglong(1) << 63)
                                    << QVariant::fromValue(qulonglong(5));
        QTest::newRow("bool") << QByteArray("Bool") << QVariant(true) << QVariant(false);
        QTest::newRow("double") << QByteArray("Real") << QVariant(1.5) << QVariant(-0.25);
        QTest::newRow("string") << QByteArray("Text") << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("b"));
        QTest::newRow("byte array") << QByteArray("Bytes") << QVariant(QByteArray("a")) << QVariant(QByteArray("b"));
    }

    void CopiesPlainValuesOnlyWhenTheyDiffer()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        const QString propertyName = QString::fromLatin1(name);
        TValues source;
        TValueSink sink(QStringLiteral("sink"));
        source.setProperty(name.constData(), first);
        TPropertyBinding binder;
        binder.Add(&source, propertyName, &sink, propertyName);
        QCOMPARE(sink.property(name.constData()), first);

        // The target already holds the next value: the change does not write it again.
        sink.setProperty(name.constData(), second);
        // Forgets the first copy and the direct write to the sink just above, which was logged
        // too.
        GWrites.clear();
        source.setProperty(name.constData(), second);
        // The source did change and announce it, but the target already held the value, so no
        // setter was called.
        QCOMPARE(GWrites, QStringList());

        // Going back to the first value makes the two sides differ again, and this time exactly
        // one write must follow.
        source.setProperty(name.constData(), first);
        QCOMPARE(GWrites, QStringList{QStringLiteral("sink.") + propertyName + QLatin1Char('=') + first.toString()});
        QCOMPARE(sink.property(name.constData()), first);
    }

    // The converter registered here stays for the rest of the process, since init does not take it
    // back. It does not affect the other tests because it handles sources named "Loud" only.
    void KeepsTheConverterChosenWhenTheBindingWasMade()
    {
        TValues source;
        TValueSink early(QStringLiteral("early"));
        TValueSink later(QStringLiteral("later"));
        source.SetLoud(QStringLiteral("a"));
        TPropertyBinding binder;
        binder.Add(&source, QStringLiteral("Loud"), &early, QStringLiteral("Text"));
        // At this point the capitals converter is unknown, so the text passes unchanged.
        QCOMPARE(early.Text(), QStringLiteral("a"));

        // Converters are registered at start-up; one registered later serves the bindings made
        // after it, while a binding made before keeps the converter it was made with.
        RegisterPropertyConverter(std::make_unique<TLoudConverter>());
        binder.Add(&source, QStringLiteral("Loud"), &later, QStringLiteral("Text"));
        QCOMPARE(later.Text(), QStringLiteral("A"));
        // One change serves both bindings, and each goes through the converter it got in Add: "b"
        // for the early one, "B" for the later one.
        source.SetLoud(QStringLiteral("b"));
        QCOMPARE(early.Text(), QStringLiteral("b"));
        QCOMPARE(later.Text(), QStringLiteral("B"));
    }

    // A failed first copy is not treated like a missing property: the call raises in both cases,
    // but here the binding stays and works as soon as the source holds something convertible.
    void LeavesBindingRegisteredWhenFirstCopyFails()
    {
        TModel model;
        model.SetText(QStringLiteral("not a number"));
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        QCOMPARE(RaisedMessage([&] { binder.Add(&model, QStringLiteral("Text"), &view, QStringLiteral("Number")); }),
                 QStringLiteral("Could not convert \"not a number\" to int for property TControl.Number"));
        // The view gets 12 without another Add, which shows that the entry was kept.
        model.SetText(QStringLiteral("12"));
        QCOMPARE(view.Number(), 12);
    }

    void DropsBindingsWhenTargetIsDestroyed()
    {
        TModel model;
        TControl survivor(QStringLiteral("survivor"));
        TPropertyBinding binder;
        {
            // Goes out of scope at the closing brace, while the model and the binder live on.
            TControl doomed(QStringLiteral("doomed"));
            binder.Add(&model, QStringLiteral("Text"), &doomed, QStringLiteral("Text"));
            binder.Add(&model, QStringLiteral("Text"), &survivor, QStringLiteral("Text"));
        }
        GWrites.clear();
        model.SetText(QStringLiteral("after"));
        // The change must pass over the destroyed control and still reach the survivor, whose
        // binding was made after it.
        QCOMPARE(GWrites, QStringList{"survivor.Text=after"});
    }

    void DropsBindingsWhenSourceIsDestroyed()
    {
        TControl view(QStringLiteral("view"));
        TPropertyBinding binder;
        {
            TControl control(QStringLiteral("control"));
            // The binder hooks the control's event here, and control and handler then disappear
            // together without a call to Remove.
            binder.Add(&control, QStringLiteral("Text"), &view, QStringLiteral("Text"), QStringLiteral("OnChange"));
        }
        // The entry left with its source: a binding made anew gets only its own copy.
        TControl next(QStringLiteral("next"));
        // This write is logged by the control itself, which is one reason for emptying the log
        // before the edit.
        next.SetText(QStringLiteral("next"));
        binder.Add(&next, QStringLiteral("Text"), &view, QStringLiteral("Text"), QStringLiteral("OnChange"));
        GWrites.clear();
        next.Edit(QStringLiteral("edited"));
        // A single entry means that one binding ran: the one just made.
        QCOMPARE(GWrites, QStringList{"view.Text=edited"});
    }

    // Watches the object that is passed as a value, not the source or the target; both of those
    // stay alive.
    void ClearsTargetObjectWhenPassedObjectIsDestroyed()
    {
        TModel model;
        TControl view(QStringLiteral("view"));
        auto item = std::make_unique<QObject>();
        model.SetItem(item.get());
        TPropertyBinding binder;
        binder.Add(&model, QStringLiteral("Item"), &view, QStringLiteral("Item"));
        QCOMPARE(view.Item(), item.get());
        // Nothing is announced when the item dies, so the binder has to notice its destruction by
        // itself and set the target property to null. Otherwise the view would be left with a
        // pointer to freed memory.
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
        // The cast gives both branches a common type, QObject pointer, which the conditional
        // operator needs for two unrelated classes.
        binder.RemoveBindingsForObject(removeSource ? static_cast<QObject *>(&model) : &view);
        GWrites.clear();
        model.SetText(QStringLiteral("x"));
        model.SetNumber(3);
        // Model and view are still alive and both properties have changed, so the empty log can
        // only come from the removal.
        QCOMPARE(GWrites, QStringList());
    }

    void RestoresPersistedValueWhenBound_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");

        // A stored zero has to be applied like any other number. The test sets Number to 99
        // beforehand, so leaving the property alone would not pass.
        QTest::newRow("zero") << "Number"
                              << "0" << QVariant(0);
        QTest::newRow("integer") << "Number"
                                 << "42" << QVariant(42);
        // Enumerations are stored by the name of the value, not by its number.
        QTest::newRow("enumeration name") << "Color"
                                          << "Blue" << QVariant::fromValue(TModel::TColor::Blue);
        // A set is stored as its names joined by a bar.
        QTest::newRow("set text") << "Options"
                                  << "OptA|OptC" << QVariant::fromValue(TModel::TOptions(TModel::OptA | TModel::OptC));
        // The line reads "StoredKey=a=b": the first equals sign ends the key, and the rest,
        // further signs included, is the value.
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
        // A line of another key comes first, and the key is written in a different letter case
        // from the one passed to Persist.
        GPersisted->Lines = QStringList{"Other=1", "StoredKey=" + stored};
        TPropertyBinding binder;
        binder.Persist(&model, property, QStringLiteral("storedkey"));
        QCOMPARE(model.property(property.toLatin1().constData()), expected);
        // Restoring changes the model, which announces it, but the value just read must not be
        // written back to the settings.
        QCOMPARE(GPersisted->Writes, 0);
    }

    void StoresValueOnEveryChange_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("lines");

        // A key that is not stored yet goes behind the existing lines, and the foreign line stays
        // as it was.
        QTest::newRow("new key appended") << "Number" << QVariant(5) << QStringList{"Other=1", "Height=5"};
        QTest::newRow("enumeration as its name")
            << "Color" << QVariant::fromValue(TModel::TColor::Green) << QStringList{"Other=1", "Height=Green"};
        // Empty text is not stored as "Height=" but takes the whole line away.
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
        // The row for empty text needs a stored line to begin with; without this step the key
        // would be missing anyway and the removal would prove nothing.
        if (property == QLatin1String("Text")) {
            model.SetText(QStringLiteral("stored first"));
            QCOMPARE(GPersisted->Lines, (QStringList{"Other=1", "Height=stored first"}));
        }
        model.setProperty(property.toLatin1().constData(), value);
        // What the binder reports and what the service holds must agree after the change.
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
        // The line is replaced where it stood, so the order is kept, but the key takes the
        // spelling given to Persist: HEIGHT becomes Height.
        QCOMPARE(GPersisted->Lines, (QStringList{"Height=11", "Other=1"}));
    }

    void StoresThroughChangeEvent()
    {
        TControl control(QStringLiteral("control"));
        TPropertyBinding binder;
        binder.Persist(&control, QStringLiteral("Text"), QStringLiteral("Page"), QStringLiteral("OnChange"));
        // Making the binding is no change, so nothing is written before the first edit.
        QCOMPARE(GPersisted->Writes, 0);
        // The edit fires OnChange, the control's only way to tell of a change, and the new text is
        // stored through it.
        control.Edit(QStringLiteral("two"));
        QCOMPARE(GPersisted->Lines, QStringList{"Page=two"});
    }

    void RaisesWhenStoredTextDoesNotConvert()
    {
        TModel model;
        GPersisted->Lines = QStringList{"Height=tall"};
        TPropertyBinding binder;
        // The stored text goes through the same conversion as a bound value, and a failure is
        // raised to the caller of Persist, naming the class and the property.
        QCOMPARE(RaisedMessage([&] { binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height")); }),
                 QStringLiteral("Could not convert \"tall\" to int for property TModel.Number"));
    }

    void PersistRaisesForMissingProperty()
    {
        TModel model;
        TPropertyBinding binder;
        // The property is looked up when the binding is made, so a wrong name raises at once and
        // not at the first change.
        QCOMPARE(RaisedMessage([&] { binder.Persist(&model, QStringLiteral("Width"), QStringLiteral("Width")); }),
                 QStringLiteral("Property Width does not exist in class TModel"));
    }

    void LoadsStoredValuesOnceTheServiceIsThere()
    {
        TModel model;
        // The lines are there but the factory returns null, as if the settings did not exist yet.
        GPersisted->Absent = true;
        GPersisted->Lines = QStringList{"Height=3"};
        TPropertyBinding binder;
        binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height"));
        // Persist accepts the missing service without raising and leaves the property at its own
        // value, 0.
        QCOMPARE(model.Number(), 0);
        model.SetNumber(1);
        // A change made while the service is missing is not stored, and the stored line still says
        // 3.
        QCOMPARE(GPersisted->Writes, 0);

        GPersisted->Absent = false;
        TModel next;
        binder.Persist(&next, QStringLiteral("Number"), QStringLiteral("Height"));
        // The service is asked for again by the next Persist, so its earlier absence has not been
        // remembered and the stored 3 arrives.
        QCOMPARE(next.Number(), 3);
    }

    void DropsPersistBindingWhenSourceIsDestroyed()
    {
        TPropertyBinding binder;
        {
            TModel model;
            // The model is destroyed at the closing brace, and its Height entry in the binder has
            // to go with it.
            binder.Persist(&model, QStringLiteral("Number"), QStringLiteral("Height"));
        }
        TModel next;
        binder.Persist(&next, QStringLiteral("Number"), QStringLiteral("Width"));
        next.SetNumber(4);
        // The change of the second model writes its own key alone; a Height line here would come
        // from the entry of the destroyed one.
        QCOMPARE(GPersisted->Lines, QStringList{"Width=4"});
    }

    // Compares addresses: both calls must return a reference to the same object, since bindings
    // made through one call have to be found through another.
    void ProcessBinderIsOneObject() { QCOMPARE(&PropertyBinder(), &PropertyBinder()); }
};

QTEST_GUILESS_MAIN(TPropertyBindingTest)
#include "TPropertyBindingTest.moc"
