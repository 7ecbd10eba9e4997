/*
 * Checks a dataset that shows the objects of a list as records, one per item, with fields derived
 * from the published properties of the item class. Each test fills a list, mostly through
 * TSampleFixture, sets options, opens the dataset, and then moves, edits or posts through it while
 * comparing both sides: the objects in the list and the fields of the current record. Values
 * travel from object to field on opening and on outside changes, and from field to object on Post.
 * Record numbers count from 1 and list indexes from 0, so record 2 stands for Item(1). The kinds
 * and column models must be registered before the tests run, which initTestCase does.
 */
#include "objecteditor/TBaseObjectDataSet.h"

#include "RecordingObjectEditor.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TEvent.h"
#include "foundation/TIdentString.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "objecteditor/TDLObjectDataSet.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectViewModel.h"
#include "platform/dataaccess/TDataSource.h"
#include "sqlite/TSQLiteExtensionInfo.h"
#include "support/RaisedMessage.h"
#include "support/TestPropertyMacro.h"
#include "ui/TColor.h"
#include "values/DayCount.h"

#include <QDateTime>
#include <QPointer>
#include <QTest>

using namespace Tallowin;
using Tallowin::Test::RaisedMessage;

namespace {

/// The object child of TSampleItem.
class TSampleChild : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER FValue)
    Q_PROPERTY(QString Label MEMBER FLabel)
public:
    // Invokable, so the class can also be created through its meta-object without naming the type.
    Q_INVOKABLE explicit TSampleChild(QObject *parent = nullptr) : QObject(parent) {}
    // PostFillsTheObjectChildFromItsJSON searches the JSON for "Value":1, so a new default here
    // needs the same change there.
    int FValue = 1;
    QString FLabel = QStringLiteral("a");
};

/// An observable item with a property of every kind the dataset tells apart.
class TSampleItem : public TNotifyPropertyChanged
{
    Q_OBJECT
public:
    // The values run from 0, so Red is what a zeroed enumeration would hold, while the item itself
    // starts with Blue.
    enum class TColour { Red, Green, Blue };
    Q_ENUM(TColour)
    enum class TStyle { Bold = 1, Italic = 2, Underline = 4 };
    // The enumerators are separate bits (1, 2, 4), so Bold with Underline is 5 and shows as
    // "Bold,Underline".
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

private:
    // The declaration order is the field order that FieldsFollowThePropertyKinds expects, so a
    // property added here needs its entry at the same place in that list. Summary has no WRITE and
    // is computed from two other properties.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(short Small READ Small WRITE SetSmall)
    Q_PROPERTY(uint Unsigned READ Unsigned WRITE SetUnsigned)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(Tallowin::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QChar Letter READ Letter WRITE SetLetter)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TColour Colour READ Colour WRITE SetColour)
    Q_PROPERTY(TStyles Styles READ Styles WRITE SetStyles)
    Q_PROPERTY(TSampleChild *Child READ Child WRITE SetChild)
    Q_PROPERTY(Tallowin::TIdentString Ident READ Ident WRITE SetIdent)
    Q_PROPERTY(Tallowin::TFileName File READ File WRITE SetFile)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(QDate Day READ Day WRITE SetDay)
    Q_PROPERTY(QTime Clock READ Clock WRITE SetClock)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(float Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(QString Summary READ Summary)

public:
    // The child is a member and also has the item as its QObject parent. That works because
    // members are destroyed before the QObject base: the child takes itself off the parent's list
    // before the base deletes what is left there.
    Q_INVOKABLE explicit TSampleItem(QObject *parent = nullptr) : TNotifyPropertyChanged(parent), FChild(this) {}

    TALLOWIN_TEST_PROPERTY(QString, Name)
    int Count() const { return FCount; }
    /// Takes 0..150 only.
    void SetCount(int value)
    {
        // Clamping comes before the comparison: 200 becomes 150, and setting 200 a second time
        // finds 150 already there and notifies nobody.
        value = std::clamp(value, 0, 150);
        if (FCount == value)
            return;
        FCount = value;
        // Sent after the field has changed, so a listener that reads Count or Summary in its
        // handler gets the new value.
        NotifyPropertyChanged(QStringLiteral("Count"));
    }
    TALLOWIN_TEST_PROPERTY(short, Small)
    TALLOWIN_TEST_PROPERTY(uint, Unsigned)
    TALLOWIN_TEST_PROPERTY(qint64, Big)
    TALLOWIN_TEST_PROPERTY(Tallowin::TColor, Color)
    TALLOWIN_TEST_PROPERTY(QChar, Letter)
    TALLOWIN_TEST_PROPERTY(bool, Active)
    TALLOWIN_TEST_PROPERTY(TColour, Colour)
    TALLOWIN_TEST_PROPERTY(TStyles, Styles)
    TSampleChild *Child() const { return const_cast<TSampleChild *>(&FChild); }
    // Copies just the number out of the given object and ignores null. The child itself is not
    // replaced, so a pointer from Child() stays good as long as the item lives, and a Label in the
    // given object is not carried over.
    void SetChild(TSampleChild *value)
    {
        if (value)
            FChild.FValue = value->FValue;
    }
    TALLOWIN_TEST_PROPERTY(Tallowin::TIdentString, Ident)
    TALLOWIN_TEST_PROPERTY(Tallowin::TFileName, File)
    TALLOWIN_TEST_PROPERTY(QByteArray, Data)
    TALLOWIN_TEST_PROPERTY(QStringList, Lines)
    TALLOWIN_TEST_PROPERTY(QDate, Day)
    TALLOWIN_TEST_PROPERTY(QTime, Clock)
    TALLOWIN_TEST_PROPERTY(QDateTime, Stamp)
    TALLOWIN_TEST_PROPERTY(double, Ratio)
    TALLOWIN_TEST_PROPERTY(float, Weight)
    QString Summary() const { return FName + QLatin1Char('/') + QString::number(FCount); }

private:
    QString FName;
    // Class default that tests rely on: a new record shows 10, and the Summary of an untouched
    // item "b" reads "b/10".
    int FCount = 10;
    short FSmall = 0;
    uint FUnsigned = 0;
    qint64 FBig = 0;
    Tallowin::TColor FColor;
    // Not a null character, so the row "empty character" can tell a value that was left alone from
    // one that was cleared.
    QChar FLetter = QLatin1Char('q');
    bool FActive = false;
    // Not the zero enumerator, so a new record showing Blue must have taken it from an object and
    // not from a zeroed value.
    TColour FColour = TColour::Blue;
    TStyles FStyles;
    TSampleChild FChild;
    Tallowin::TIdentString FIdent;
    Tallowin::TFileName FFile;
    QByteArray FData;
    QStringList FLines;
    QDate FDay;
    QTime FClock;
    QDateTime FStamp;
    double FRatio = 0;
    float FWeight = 0;
};

// A scoped enumeration has no | of its own; this makes Bold | Underline yield a TStyles. It has to
// stand outside the class, after the flags type is declared.
Q_DECLARE_OPERATORS_FOR_FLAGS(TSampleItem::TStyles)

class TSampleList : public TQeltObjectList<TSampleItem>
{
    Q_OBJECT
public:
    // This constructor serves creation through the meta-object; the inherited ones below serve
    // calls such as List(ownsObjects) in the fixture.
    Q_INVOKABLE explicit TSampleList(QObject *parent = nullptr) : TQeltObjectList(parent) {}
    using TQeltObjectList::TQeltObjectList;
};

// An item class that cannot be opened, because of its QVariant property. It has no column model
// either, which CreateFieldsFromViewModelWithoutModelChangesNothing depends on.
class TVariantItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER FNumber)
    Q_PROPERTY(QVariant Value MEMBER FValue)
public:
    Q_INVOKABLE explicit TVariantItem(QObject *parent = nullptr) : QObject(parent) {}
    int FNumber = 0;
    QVariant FValue;
};

// An item class whose event property the dataset refuses by name when it is opened.
class TEventItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange MEMBER FOnChange)
public:
    Q_INVOKABLE explicit TEventItem(QObject *parent = nullptr) : QObject(parent) {}
    TNotifyEvent FOnChange;
};

/// The column model of TSampleItem.
class TSampleItemColumns : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleItemColumns(QObject *parent = nullptr) : TObjectViewModel(parent)
    {
        // The five rows cover a title, three spellings of false that hide a column, and a 0 that
        // does not. RecNo and Colour have no row here, and the column tests expect them hidden for
        // that reason.
        Add<TProperty>(QStringLiteral("Name"), QStringLiteral("ColumnTitle=Caption"));
        Add<TProperty>(QStringLiteral("Count"), QStringLiteral("ColumnVisible=False"));
        Add<TProperty>(QStringLiteral("Small"), QStringLiteral("ColumnVisible=FALSE"));
        Add<TProperty>(QStringLiteral("Unsigned"), QStringLiteral("ColumnVisible=false"));
        Add<TProperty>(QStringLiteral("Big"), QStringLiteral("ColumnVisible=0,ColumnTitle="));
    }
    const QMetaObject &SourceClassType() const override { return TSampleItem::staticMetaObject; }
};

/// The column model of TSampleChild, with a row for the row numbers.
class TSampleChildColumns : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleChildColumns(QObject *parent = nullptr) : TObjectViewModel(parent)
    {
        Add<TProperty>(QStringLiteral("RecNo"), QStringLiteral("ColumnTitle=#"));
        // Written in lower case although the property is Value: rows are matched to properties
        // without regard to case.
        Add<TProperty>(QStringLiteral("value"), QStringLiteral("ColumnTitle=Amount"));
    }
    const QMetaObject &SourceClassType() const override { return TSampleChild::staticMetaObject; }
};

/// Counts what the data links hear.
class TRecordingLink : public TDataLink
{
public:
    // The two counters are kept apart because a change to the current record is expected to arrive
    // as a record change, while one elsewhere may arrive as either.
    int RecordChanges = 0;
    int DataSetChanges = 0;

protected:
    void RecordChanged(TField *) override { ++RecordChanges; }
    void DataSetChanged() override { ++DataSetChanges; }
};

/// A list of named sample items and a typed dataset over it.
struct TSampleFixture
{
    // Builds the items and attaches the list but leaves the dataset closed, so a test can still
    // set options that an open dataset refuses.
    explicit TSampleFixture(const QStringList &names, bool ownsObjects = true) : List(ownsObjects)
    {
        for (const QString &name : names) {
            auto *item = new TSampleItem;
            item->SetName(name);
            List.Add(item);
            // An owning list deletes its items itself. Otherwise Unowned takes them, so that each
            // item has exactly one owner.
            if (!ownsObjects)
                Unowned.emplace_back(item);
        }
        DataSet.SetItems(&List);
    }

    // Takes a list index from 0, not a record number: Item(1) is the object behind record 2.
    TSampleItem *Item(int index) const { return List.Items(index); }
    // Reads the objects directly; RecordNames reads the same names through the dataset, so
    // comparing the two shows whether records and list agree.
    QStringList Names() const
    {
        QStringList names;
        for (TSampleItem *item : List)
            names.append(item->Name());
        return names;
    }
    // Walks the dataset and leaves the cursor at the end, so checks of the current record belong
    // before this call, or after a new SetRecNo. An empty dataset gives an empty list.
    QStringList RecordNames()
    {
        QStringList names;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
            names.append(DataSet.FieldByName(QStringLiteral("Name"))->AsString());
        return names;
    }
    // Moves the cursor just as RecordNames does, and needs the RecNo field, so it does not suit a
    // dataset with SetShowRecNo(false).
    QList<int> RecordNumbers()
    {
        QList<int> numbers;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
            numbers.append(DataSet.FieldByName(QStringLiteral("RecNo"))->AsInteger());
        return numbers;
    }
    TField *Field(const char *name) const { return DataSet.FieldByName(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: first the dataset, then the list, then these items.
    // Declared after List, they would be gone while the list still pointed to them.
    std::vector<std::unique_ptr<TSampleItem>> Unowned;
    TSampleList List;
    TDLObjectDataSet<TSampleItem> DataSet;
};

struct TExpectedField
{
    QString Name;
    TFieldType Type;
    // Length of a sized text; the numeric, boolean, date and memo kinds expect 0.
    int Size;
};

// The record numbers expected of a dataset with count rows: 3 gives 1, 2, 3, and 0 gives an empty
// list.
QList<int> Numbers(int count)
{
    QList<int> numbers;
    for (int i = 1; i <= count; ++i)
        numbers.append(i);
    return numbers;
}

} // namespace

class TBaseObjectDataSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the others. A slot ending in _data fills the table for
    // the test of the same name, which then runs once per row.
    void initTestCase();

    void FieldsFollowThePropertyKinds_data();
    void FieldsFollowThePropertyKinds();
    void OpeningRaisesForAClassItCannotShow_data();
    void OpeningRaisesForAClassItCannotShow();
    void OpenShowsOneNumberedRecordPerItem();

    void PostWritesTheObjectAndShowsWhatItAccepted_data();
    void PostWritesTheObjectAndShowsWhatItAccepted();
    void PostFillsTheObjectChildFromItsJSON();
    void PostKeepsTheDateTimeDayCount();
    void FailingPostLeavesTheObjectAndTheEdit_data();
    void FailingPostLeavesTheObjectAndTheEdit();

    void NewRecordShowsTheClassDefaults();
    void InsertBeforeARowPutsTheItemAtItsIndex();
    void AppendAndInsertIntoAnEmptyListAddAtTheEnd_data();
    void AppendAndInsertIntoAnEmptyListAddAtTheEnd();
    void DeletingTheOnlyRowEmptiesListAndDataSet();
    void DeletingARowBeingEditedRemovesItsObject();
    void ExchangeSwapsTheObjectsAndRenumbers();
    void EditOfARowWhoseObjectWasRemovedWritesToTheRowsObject();
    void NewRowInAListThatDoesNotOwnItsItemsIsRefused();

    void OutsideChangeShowsInItsRecordAndTheCursorStays();
    void OutsideChangeDuringAnEditKeepsTheTypedValue();
    void ReloadItemsCancelsAnInsertAndShowsNewItems();
    void SettingItemsWhileOpenShowsTheNewList();
    void CurrentIsTheItemAtTheRecordNumber();
    void ActiveRecordToObjectCarriesTheTypedValues();

    void CreateFieldsFromViewModelLabelsAndHidesColumns_data();
    void CreateFieldsFromViewModelLabelsAndHidesColumns();
    void CreateFieldsFromViewModelWithoutModelChangesNothing();
    void SettingsOfTheFieldsRaiseWhileOpen();
    void ReadOnlyDataSetRefusesEdits();

    void ExtensionListShowsItsFunctionsAsJSONAndKeepsThem();
    void FunctionEncodingIsShownButNeverWritten();

private:
    // The test object holds its own share of the editor, so it lives through all the tests.
    std::shared_ptr<ObjectEditorFixtures::TRecordingObjectEditor> FEditor;
};

void TBaseObjectDataSetTest::initTestCase()
{
    // The kinds have to be known before any dataset derives fields from a meta-object, so the
    // registrations stand here and not in the single tests.
    RegisterIdentStringType();
    RegisterPropertyKinds();
    RegisterEventType<TNotifyEvent>();
    // CreateFieldsFromViewModel(nullptr) finds its models through these registrations.
    // TVariantItem is left out, and one test needs it to have no model.
    RegisterObjectViewModel(TSampleItemColumns::staticMetaObject);
    RegisterObjectViewModel(TSampleChildColumns::staticMetaObject);
    FEditor = std::make_shared<ObjectEditorFixtures::TRecordingObjectEditor>();
    // Installs the recording editor, which builds plain QObjects, so no test here needs a window.
    SetObjectEditorClass(FEditor);
}

// --- Field definitions -------------------------------------------------------------------------------

void TBaseObjectDataSetTest::FieldsFollowThePropertyKinds_data()
{
    QTest::addColumn<int>("maxStringSize");
    QTest::addColumn<bool>("showRecNo");
    // A size of 0 stands for texts of any length, shown as memos; 40 makes each of them a sized
    // string.
    QTest::newRow("memo texts, row numbers") << 0 << true;
    QTest::newRow("memo texts, no row numbers") << 0 << false;
    QTest::newRow("sized texts, row numbers") << 40 << true;
    QTest::newRow("sized texts, no row numbers") << 40 << false;
}

void TBaseObjectDataSetTest::FieldsFollowThePropertyKinds()
{
    QFETCH(int, maxStringSize);
    QFETCH(bool, showRecNo);
    TSampleFixture fixture({QStringLiteral("one")});
    // Both options come before Open, because they decide which fields are made at that moment.
    fixture.DataSet.SetMaxStringSize(maxStringSize);
    fixture.DataSet.SetShowRecNo(showRecNo);
    fixture.DataSet.Open();

    using FT = TFieldType;
    const FT text = maxStringSize ? FT::ftWideString : FT::ftWideMemo;
    QList<TExpectedField> expected;
    // The row number is a field of its own in front of the properties, so switching it on moves
    // each property field up by one.
    if (showRecNo)
        expected.append({"RecNo", FT::ftInteger, 0});
    // Several kinds share a field type. A short widens to an integer, while uint goes to a large
    // integer since its upper half does not fit 32 signed bits. Enumerations, sets, objects, bytes
    // and lists appear as texts and follow the size option; Letter keeps length 1 either way.
    expected += QList<TExpectedField>{
        {"Name", text, maxStringSize},   {"Count", FT::ftInteger, 0},     {"Small", FT::ftInteger, 0},
        {"Unsigned", FT::ftLargeint, 0}, {"Big", FT::ftLargeint, 0},      {"Color", FT::ftInteger, 0},
        {"Letter", FT::ftWideString, 1}, {"Active", FT::ftBoolean, 0},    {"Colour", text, maxStringSize},
        {"Styles", text, maxStringSize}, {"Child", text, maxStringSize},  {"Ident", text, maxStringSize},
        {"File", text, maxStringSize},   {"Data", text, maxStringSize},   {"Lines", text, maxStringSize},
        {"Day", FT::ftDate, 0},          {"Clock", FT::ftTime, 0},        {"Stamp", FT::ftDateTime, 0},
        {"Ratio", FT::ftFloat, 0},       {"Summary", text, maxStringSize}};
    QCOMPARE(fixture.DataSet.FieldCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const TField *field = fixture.DataSet.Field(i);
        QCOMPARE(field->FieldName(), expected[i].Name);
        QCOMPARE(field->DataType(), expected[i].Type);
        QCOMPARE(field->Size(), expected[i].Size);
    }
    // A float property gets no field and raises nothing, in contrast to a variant or event
    // property, which stops the opening.
    QVERIFY(!fixture.DataSet.FindField(QStringLiteral("Weight")));
}

void TBaseObjectDataSetTest::OpeningRaisesForAClassItCannotShow_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    // The empty name matches neither branch of the test, so the list stays without an item class.
    QTest::newRow("no class") << QString() << "Unassigned object class";
    QTest::newRow("variant") << "TVariantItem"
                             << "TDLObjectDataSet: Unsupported property type Value: tkVariant";
    QTest::newRow("event") << "TEventItem"
                           << "TDLObjectDataSet: Unsupported property type OnChange: tkMethod";
}

void TBaseObjectDataSetTest::OpeningRaisesForAClassItCannotShow()
{
    QFETCH(QString, className);
    QFETCH(QString, message);
    TQeltObjectListBase list;
    if (className == QLatin1String("TVariantItem"))
        list.SetItemClass(&TVariantItem::staticMetaObject);
    else if (className == QLatin1String("TEventItem"))
        list.SetItemClass(&TEventItem::staticMetaObject);
    // QObject as the template argument does not count as an item class: with nothing set on the
    // list, Open still raises "Unassigned object class".
    TDLObjectDataSet<QObject> dataSet;
    dataSet.SetItems(&list);
    QCOMPARE(RaisedMessage([&] { dataSet.Open(); }), message);
    // The failed Open must leave the dataset closed, not half open with some of its fields.
    QVERIFY(!dataSet.Active());
}

void TBaseObjectDataSetTest::OpenShowsOneNumberedRecordPerItem()
{
    TSampleFixture fixture({"a", "b", "c"});
    // Both values are set before Open, so the records pick them up on loading and not through a
    // notification.
    fixture.Item(1)->SetStyles(TSampleItem::TStyle::Bold | TSampleItem::TStyle::Underline);
    fixture.Item(2)->SetLines({"x", "y"});
    fixture.DataSet.Open();
    QCOMPARE(fixture.DataSet.RecordCount(), 3);
    QCOMPARE(fixture.RecordNames(), QStringList({"a", "b", "c"}));
    QCOMPARE(fixture.RecordNumbers(), Numbers(3));
    // The two walks above ended behind the last record, so the cursor has to be placed again
    // before single fields are read.
    fixture.DataSet.SetRecNo(2);
    // Members are joined by a comma without a space, in the order of their declaration.
    QCOMPARE(fixture.Field("Styles")->AsString(), QStringLiteral("Bold,Underline"));
    QCOMPARE(fixture.Field("Colour")->AsString(), QStringLiteral("Blue"));
    QCOMPARE(fixture.Field("Summary")->AsString(), QStringLiteral("b/10"));
    // The item's QDate was never set and is invalid; the field shows that as null, not as some
    // first day.
    QVERIFY(fixture.Field("Day")->IsNull());
    fixture.DataSet.SetRecNo(3);
    // Entries are joined with a carriage return and line feed, and none follows the last entry.
    QCOMPARE(fixture.Field("Lines")->AsString(), QStringLiteral("x\r\ny"));
}

// --- Posting -----------------------------------------------------------------------------------------

void TBaseObjectDataSetTest::PostWritesTheObjectAndShowsWhatItAccepted_data()
{
    // Each row types a text into one field, then names the value the property must hold after Post
    // and the text the field must show. The last two differ from the typed text where the object
    // or the conversion adjusts it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("objectValue");
    QTest::addColumn<QString>("readBack");
    using TColour = TSampleItem::TColour;
    using TStyle = TSampleItem::TStyle;
    using TStyles = TSampleItem::TStyles;
    QTest::newRow("enumeration") << "Colour"
                                 << "Green" << QVariant::fromValue(TColour::Green) << "Green";
    // Case is ignored on input, and the read-back has the enumerator's own spelling: "red" is
    // stored as Red and shown as "Red".
    QTest::newRow("enumeration in other case") << "Colour"
                                               << "red" << QVariant::fromValue(TColour::Red) << "Red";
    // Empty text names no enumerator. It raises nothing and leaves the property at its default,
    // Blue.
    QTest::newRow("empty enumeration") << "Colour"
                                       << "" << QVariant::fromValue(TColour::Blue) << "Blue";
    QTest::newRow("set") << "Styles"
                         << "Bold,Italic" << QVariant::fromValue(TStyles(TStyle::Bold | TStyle::Italic))
                         << "Bold,Italic";
    // Brackets around the members are accepted on input but do not come back in the shown text.
    QTest::newRow("set in brackets") << "Styles"
                                     << "[Bold]" << QVariant::fromValue(TStyles(TStyle::Bold)) << "Bold";
    // For a set, empty text is a proper value, the set without members, which is also what a new
    // item holds.
    QTest::newRow("empty set") << "Styles"
                               << "" << QVariant::fromValue(TStyles()) << "";
    // The first character is taken and the rest dropped; the next row shows that empty text keeps
    // the old character.
    QTest::newRow("character") << "Letter"
                               << "xyz" << QVariant(QChar(u'x')) << "x";
    QTest::newRow("empty character") << "Letter"
                                     << "" << QVariant(QChar(u'q')) << "q";
    // The field accepts 200, the setter stores 150, and after Post the field shows 150, since it
    // is read again from the object.
    QTest::newRow("clamped integer") << "Count"
                                     << "200" << QVariant(150) << "150";
    // 3000000000 lies above 2147483647, the largest signed 32-bit value, yet within uint, so a
    // detour through int on either way would break it.
    QTest::newRow("unsigned beyond 32-bit signed") << "Unsigned"
                                                   << "3000000000" << QVariant(3000000000u) << "3000000000";
    QTest::newRow("identifier") << "Ident"
                                << "my table" << QVariant::fromValue(TIdentString("my table")) << "my table";
    QTest::newRow("file name") << "File"
                               << "/tmp/a.db" << QVariant::fromValue(TFileName("/tmp/a.db")) << "/tmp/a.db";
    // Three characters stand against five bytes here, as each é takes two bytes in UTF-8, so a
    // Latin-1 conversion would be noticed.
    QTest::newRow("bytes as UTF-8") << "Data" << QString::fromUtf8("\xc3\xa9t\xc3\xa9")
                                    << QVariant(QByteArray("\xc3\xa9t\xc3\xa9"))
                                    << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
    // Both kinds of line break separate entries, and the final one adds no empty fourth entry. The
    // read-back uses one style throughout.
    QTest::newRow("lines") << "Lines"
                           << "one\ntwo\r\nthree\r\n"
                           << QVariant(QStringList({"one", "two", "three"})) << "one\r\ntwo\r\nthree";
    QTest::newRow("boolean") << "Active"
                             << "True" << QVariant(true) << "True";
}

void TBaseObjectDataSetTest::PostWritesTheObjectAndShowsWhatItAccepted()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, objectValue);
    QFETCH(QString, readBack);
    TSampleFixture fixture({"a", "b"});
    fixture.DataSet.Open();
    // Works on the second record, so that a write to the wrong object shows up in the first item.
    fixture.DataSet.SetRecNo(2);
    fixture.DataSet.Edit();
    fixture.DataSet.FieldByName(field)->SetAsString(typed);
    fixture.DataSet.Post();

    QCOMPARE(fixture.Item(1)->property(field.toLatin1().constData()), objectValue);
    QCOMPARE(fixture.DataSet.RecNo(), 2);
    QCOMPARE(fixture.DataSet.FieldByName(field)->AsString(), readBack);
    // The untouched first item is compared with a fresh one. This holds for the fields in the
    // table, but a row for Name or Summary would fail, as the fixture names the first item "a".
    QCOMPARE(fixture.Item(0)->property(field.toLatin1().constData()),
             TSampleItem().property(field.toLatin1().constData()));
}

void TBaseObjectDataSetTest::PostFillsTheObjectChildFromItsJSON()
{
    TSampleFixture fixture({"a"});
    // Kept to show later that Post filled this very object and did not put another in its place.
    TSampleChild *child = fixture.Item(0)->Child();
    fixture.DataSet.Open();
    const QString before = fixture.Field("Child")->AsString();
    QCOMPARE(before, ObjectToJSONString(child));
    // Guards the replacement below, which would silently change nothing if the serializer wrote
    // the pair in another way.
    QVERIFY(before.contains(QLatin1String("\"Value\":1")));

    fixture.DataSet.Edit();
    QString typed = before;
    typed.replace(QLatin1String("\"Value\":1"), QLatin1String("\"Value\":7"));
    fixture.Field("Child")->SetAsString(typed);
    fixture.DataSet.Post();

    QCOMPARE(fixture.Item(0)->Child(), child);
    QCOMPARE(child->FValue, 7);
    // The label was not edited in the JSON and has to come through the round trip unchanged.
    QCOMPARE(child->FLabel, QStringLiteral("a"));
    QCOMPARE(fixture.Field("Child")->AsString(), ObjectToJSONString(child));
}

void TBaseObjectDataSetTest::PostKeepsTheDateTimeDayCount()
{
    TSampleFixture fixture({"a"});
    fixture.DataSet.Open();
    TDateTime stamp = 0;
    // A leap day with 250 milliseconds: the day count must carry the date in its whole part and
    // keep the small fraction of a day.
    QVERIFY(TryEncodeDateTime({2024, 2, 29, 13, 45, 30, 250}, stamp));
    TDateTime day = 0;
    QVERIFY(TryEncodeDate(1999, 12, 31, day));
    fixture.DataSet.Edit();
    fixture.Field("Stamp")->SetAsDateTime(stamp);
    fixture.Field("Day")->SetAsDateTime(day);
    fixture.DataSet.Post();

    QCOMPARE(fixture.Item(0)->Stamp(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 250)));
    QCOMPARE(fixture.Item(0)->Day(), QDate(1999, 12, 31));
    // A time that was never written stays invalid after Post; it must not turn into midnight,
    // which would be a valid value.
    QVERIFY(!fixture.Item(0)->Clock().isValid());
    QCOMPARE(fixture.Field("Stamp")->AsDateTime(), stamp);
    QCOMPARE(fixture.Field("Day")->AsDateTime(), day);
    QVERIFY(fixture.Field("Clock")->IsNull());

    // A null field makes the value invalid again.
    fixture.DataSet.Edit();
    fixture.Field("Day")->Clear();
    fixture.DataSet.Post();
    QVERIFY(!fixture.Item(0)->Day().isValid());
    QVERIFY(fixture.Field("Day")->IsNull());
}

void TBaseObjectDataSetTest::FailingPostLeavesTheObjectAndTheEdit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("enumeration") << "Colour"
                                 << "Purple"
                                 << "Invalid property element: Purple";
    // The message names just the member that is unknown: Bold is accepted and Heavy is reported.
    QTest::newRow("set member") << "Styles"
                                << "Bold,Heavy"
                                << "Invalid property element: Heavy";
    // A short ends at 32767, but its field is a plain integer and accepts 70000, so the error
    // comes from Post and not from typing.
    QTest::newRow("out of a short's range") << "Small"
                                            << "70000"
                                            << "Range check error";
}

void TBaseObjectDataSetTest::FailingPostLeavesTheObjectAndTheEdit()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TSampleFixture fixture({"a"});
    fixture.DataSet.Open();
    const QVariant before = fixture.Item(0)->property(field.toLatin1().constData());
    fixture.DataSet.Edit();
    // Name comes before the failing properties in the class. A Post that wrote one property after
    // another would have renamed the object by the time it failed; the checks below require that
    // nothing was written.
    fixture.Field("Name")->SetAsString(QStringLiteral("changed"));
    fixture.DataSet.FieldByName(field)->SetAsString(typed);

    QCOMPARE(RaisedMessage([&] { fixture.DataSet.Post(); }), message);
    QCOMPARE(fixture.Item(0)->Name(), QStringLiteral("a"));
    QCOMPARE(fixture.Item(0)->property(field.toLatin1().constData()), before);
    // The record stays in edit state with the typed text, so the wrong value can be corrected and
    // posted again, or cancelled.
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("changed"));
}

// --- Rows --------------------------------------------------------------------------------------------

void TBaseObjectDataSetTest::NewRecordShowsTheClassDefaults()
{
    TSampleFixture fixture({"a"});
    // The existing item is moved away from the defaults, so a new record showing 10 and Blue
    // cannot have copied them from the row next to it.
    fixture.Item(0)->SetCount(99);
    fixture.Item(0)->SetColour(TSampleItem::TColour::Red);
    fixture.DataSet.Open();
    fixture.DataSet.Append();
    QCOMPARE(fixture.Field("Count")->AsInteger(), 10);
    QCOMPARE(fixture.Field("Colour")->AsString(), QStringLiteral("Blue"));
    QCOMPARE(fixture.Field("Letter")->AsString(), QStringLiteral("q"));
    QCOMPARE(fixture.Field("Name")->AsString(), QString());
    fixture.DataSet.Cancel();
    // The appended record did not leave an object in the list: after Cancel there is still the one
    // item.
    QCOMPARE(fixture.List.Count(), 1);
}

void TBaseObjectDataSetTest::InsertBeforeARowPutsTheItemAtItsIndex()
{
    TSampleFixture fixture({"a", "b", "c"});
    fixture.DataSet.Open();
    fixture.DataSet.SetRecNo(2);
    // Inserting at record 2 puts the new item at index 1, before "b". "b" and "c" move on to
    // records 3 and 4, so their numbers have to be renewed as well.
    fixture.DataSet.Insert();
    fixture.Field("Name")->SetAsString(QStringLiteral("new"));
    fixture.Field("Count")->SetAsInteger(5);
    fixture.DataSet.Post();

    QCOMPARE(fixture.Names(), QStringList({"a", "new", "b", "c"}));
    QCOMPARE(fixture.Item(1)->Count(), 5);
    QCOMPARE(fixture.DataSet.RecNo(), 2);
    QCOMPARE(fixture.Field("RecNo")->AsInteger(), 2);
    // Stands after the RecNo checks because the walk moves the cursor.
    QCOMPARE(fixture.RecordNames(), fixture.Names());
    QCOMPARE(fixture.RecordNumbers(), Numbers(4));
}

void TBaseObjectDataSetTest::AppendAndInsertIntoAnEmptyListAddAtTheEnd_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("append");
    QTest::newRow("append") << QStringList({"a", "b"}) << true;
    // In an empty list there is no row to insert before, so Insert has to end the same way as
    // Append.
    QTest::newRow("insert into an empty list") << QStringList() << false;
}

void TBaseObjectDataSetTest::AppendAndInsertIntoAnEmptyListAddAtTheEnd()
{
    QFETCH(QStringList, names);
    QFETCH(bool, append);
    TSampleFixture fixture(names);
    fixture.DataSet.Open();
    if (append)
        fixture.DataSet.Append();
    else
        fixture.DataSet.Insert();
    fixture.Field("Name")->SetAsString(QStringLiteral("last"));
    fixture.DataSet.Post();

    QCOMPARE(fixture.Names(), names + QStringList{"last"});
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("last"));
    // The new record takes the next number: 3 after "a" and "b", and 1 in the empty list.
    QCOMPARE(fixture.Field("RecNo")->AsInteger(), names.size() + 1);
    QCOMPARE(fixture.RecordNumbers(), Numbers(names.size() + 1));
}

void TBaseObjectDataSetTest::DeletingTheOnlyRowEmptiesListAndDataSet()
{
    TSampleFixture fixture({"only"});
    // A QPointer turns null when its object is destroyed, which shows below that Delete freed the
    // item and did not merely take it off the list.
    const QPointer<TSampleItem> item = fixture.Item(0);
    fixture.DataSet.Open();
    fixture.DataSet.Delete();
    QCOMPARE(fixture.List.Count(), 0);
    QVERIFY(fixture.DataSet.IsEmpty());
    QCOMPARE(fixture.DataSet.RecordCount(), 0);
    QVERIFY(item.isNull());
}

void TBaseObjectDataSetTest::DeletingARowBeingEditedRemovesItsObject()
{
    TSampleFixture fixture({"a", "b", "c"});
    const QPointer<TSampleItem> second = fixture.Item(1);
    fixture.DataSet.Open();
    fixture.DataSet.SetRecNo(2);
    fixture.DataSet.Edit();
    fixture.Field("Name")->SetAsString(QStringLiteral("typed"));
    // Delete during an edit drops the typed name together with the record. The object at index 1
    // goes, and "c" is renumbered from 3 to 2.
    fixture.DataSet.Delete();

    QVERIFY(second.isNull());
    QCOMPARE(fixture.Names(), QStringList({"a", "c"}));
    QCOMPARE(fixture.RecordNames(), QStringList({"a", "c"}));
    QCOMPARE(fixture.RecordNumbers(), Numbers(2));
}

void TBaseObjectDataSetTest::ExchangeSwapsTheObjectsAndRenumbers()
{
    TSampleFixture fixture({"a", "b", "c"});
    TSampleItem *first = fixture.Item(0);
    TSampleItem *second = fixture.Item(1);
    fixture.DataSet.Open();
    fixture.DataSet.SetRecNo(2);
    // The arguments are record numbers from 1, so this swaps the list entries 0 and 1. The
    // pointers change places and no property is copied.
    fixture.DataSet.Exchange(1, 2);

    QCOMPARE(fixture.Item(0), second);
    QCOMPARE(fixture.Item(1), first);
    // The cursor stays on its number, not on its object: record 2 now shows the item that was
    // first.
    QCOMPARE(fixture.DataSet.RecNo(), 2);
    QCOMPARE(fixture.DataSet.CurrentItem(), first);
    QCOMPARE(fixture.RecordNames(), QStringList({"b", "a", "c"}));
    QCOMPARE(fixture.RecordNumbers(), Numbers(3));
}

void TBaseObjectDataSetTest::EditOfARowWhoseObjectWasRemovedWritesToTheRowsObject()
{
    TSampleFixture fixture({"a", "b"});
    fixture.DataSet.Open();
    fixture.DataSet.Edit();
    fixture.Field("Name")->SetAsString(QStringLiteral("typed"));
    // Takes "a" out of the list while its record is being edited. "b" moves to index 0, where
    // record 1 points, and so the typed name ends up in it.
    fixture.List.Delete(0);
    fixture.DataSet.Post();

    QCOMPARE(fixture.Names(), QStringList({"typed"}));
}

void TBaseObjectDataSetTest::NewRowInAListThatDoesNotOwnItsItemsIsRefused()
{
    // With false the list holds pointers it does not own, and the fixture keeps the items alive.
    TSampleFixture fixture({"a"}, false);
    fixture.DataSet.Open();
    fixture.DataSet.Append();
    fixture.Field("Name")->SetAsString(QStringLiteral("new"));
    // Append itself is allowed, and the refusal comes at Post, where an object would have to be
    // added that nobody would delete. The record stays pending until the Cancel below.
    QCOMPARE(RaisedMessage([&] { fixture.DataSet.Post(); }), QStringLiteral("The list does not own its items"));
    QCOMPARE(fixture.List.Count(), 1);
    fixture.DataSet.Cancel();
    QCOMPARE(fixture.DataSet.RecordCount(), 1);
}

// --- Following the list ------------------------------------------------------------------------------

void TBaseObjectDataSetTest::OutsideChangeShowsInItsRecordAndTheCursorStays()
{
    TSampleFixture fixture({"a", "b", "c"});
    TDataSource source;
    TRecordingLink link;
    // The link hears the dataset through the data source in between, so both connections are
    // needed before its counters can move.
    link.SetDataSource(&source);
    source.SetDataSet(&fixture.DataSet);
    fixture.DataSet.Open();

    fixture.Item(2)->SetName(QStringLiteral("outside"));
    QCOMPARE(fixture.DataSet.RecNo(), 1);
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("a"));
    // The changed record is not the current one, so either kind of notification is accepted here.
    QVERIFY(link.DataSetChanges + link.RecordChanges > 0);
    fixture.DataSet.SetRecNo(3);
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("outside"));
    QCOMPARE(fixture.Field("Summary")->AsString(), QStringLiteral("outside/10"));

    // The record under the cursor shows the change at once and tells the links about that record.
    const int recordChanges = link.RecordChanges;
    fixture.Item(2)->SetCount(3);
    QCOMPARE(fixture.Field("Count")->AsInteger(), 3);
    QCOMPARE(fixture.DataSet.RecNo(), 3);
    // Exactly one more: a change to the current record must reach the links once, not once per
    // field.
    QCOMPARE(link.RecordChanges, recordChanges + 1);
    QCOMPARE(fixture.Field("RecNo")->AsInteger(), 3);
}

void TBaseObjectDataSetTest::OutsideChangeDuringAnEditKeepsTheTypedValue()
{
    TSampleFixture fixture({"a", "b", "c"});
    fixture.DataSet.Open();
    fixture.DataSet.Edit();
    fixture.Field("Name")->SetAsString(QStringLiteral("typed"));
    fixture.Item(2)->SetName(QStringLiteral("outside"));
    // Changes the very object being edited, in a property other than the typed one. The edit goes
    // on, and the new Count shows after Cancel, when the record is read again.
    fixture.Item(0)->SetCount(7);

    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("typed"));
    QCOMPARE(fixture.Item(0)->Name(), QStringLiteral("a"));
    fixture.DataSet.Cancel();
    QCOMPARE(fixture.Field("Count")->AsInteger(), 7);
    QCOMPARE(fixture.RecordNames(), QStringList({"a", "b", "outside"}));
}

void TBaseObjectDataSetTest::ReloadItemsCancelsAnInsertAndShowsNewItems()
{
    TSampleFixture fixture({"a"});
    fixture.DataSet.Open();
    fixture.DataSet.Append();
    fixture.Field("Name")->SetAsString(QStringLiteral("pending"));
    // Items are added behind the dataset's back while an insert is pending. ReloadItems then drops
    // "pending" and numbers the three real items from 1.
    for (const char *name : {"x", "y"}) {
        auto item = std::make_unique<TSampleItem>();
        item->SetName(QString::fromLatin1(name));
        fixture.List.Add(std::move(item));
    }
    fixture.DataSet.ReloadItems();

    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
    QCOMPARE(fixture.Names(), QStringList({"a", "x", "y"}));
    QCOMPARE(fixture.RecordNames(), QStringList({"a", "x", "y"}));
    QCOMPARE(fixture.RecordNumbers(), Numbers(3));
}

void TBaseObjectDataSetTest::SettingItemsWhileOpenShowsTheNewList()
{
    TSampleFixture fixture({"a", "b"});
    fixture.DataSet.Open();
    TSampleList other;
    auto item = std::make_unique<TSampleItem>();
    item->SetName(QStringLiteral("other"));
    other.Add(std::move(item));
    // Unlike the field options, the list may be changed while the dataset is open.
    fixture.DataSet.SetItems(&other);
    QCOMPARE(fixture.DataSet.RecordCount(), 1);
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("other"));

    // The old list is no longer followed; the new one is.
    fixture.Item(0)->SetName(QStringLiteral("ignored"));
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("other"));
    other.Items(0)->SetName(QStringLiteral("followed"));
    QCOMPARE(fixture.Field("Name")->AsString(), QStringLiteral("followed"));
    // Detaches the dataset before "other" goes: declared after the fixture, that list is destroyed
    // first. Without a list the open dataset counts as empty.
    fixture.DataSet.SetItems(nullptr);
    QVERIFY(fixture.DataSet.IsEmpty());
}

void TBaseObjectDataSetTest::CurrentIsTheItemAtTheRecordNumber()
{
    TSampleFixture empty({});
    empty.DataSet.Open();
    QVERIFY(!empty.DataSet.Current());

    TSampleFixture fixture({"a", "b"});
    // Before Open there is no current item, although the list has two.
    QVERIFY(!fixture.DataSet.Current());
    fixture.DataSet.Open();
    QCOMPARE(fixture.DataSet.Current(), fixture.Item(0));
    fixture.DataSet.SetRecNo(2);
    QCOMPARE(fixture.DataSet.CurrentItem(), fixture.Item(1));
    fixture.DataSet.Edit();
    // During an edit the current item is still the list's own object, not a working copy; typed
    // values reach it at Post.
    QCOMPARE(fixture.DataSet.CurrentItem(), fixture.Item(1));
    fixture.DataSet.Cancel();
    fixture.DataSet.Append();
    // An appended record has no object behind it yet, so callers must expect null here.
    QVERIFY(!fixture.DataSet.Current());
}

void TBaseObjectDataSetTest::ActiveRecordToObjectCarriesTheTypedValues()
{
    TSampleFixture fixture({"a"});
    fixture.DataSet.Open();
    fixture.DataSet.Edit();
    fixture.Field("Name")->SetAsString(QStringLiteral("typed"));
    fixture.Field("Colour")->SetAsString(QStringLiteral("Green"));
    // Builds a separate object from the record as typed, without posting. The caller owns it, and
    // neither the list nor its item changes.
    const std::unique_ptr<QObject> made = fixture.DataSet.ActiveRecordToObject();

    auto *item = qobject_cast<TSampleItem *>(made.get());
    QVERIFY(item);
    QCOMPARE(item->Name(), QStringLiteral("typed"));
    QCOMPARE(item->Colour(), TSampleItem::TColour::Green);
    QCOMPARE(fixture.List.Count(), 1);
    QCOMPARE(fixture.Item(0)->Name(), QStringLiteral("a"));
    // Making the object does not end the edit, so it can still be posted or cancelled.
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsEdit);
}

// --- Columns from the object model -------------------------------------------------------------------

void TBaseObjectDataSetTest::CreateFieldsFromViewModelLabelsAndHidesColumns_data()
{
    // Chooses between the two column models: "item" takes TSampleItem, and the other rows take
    // TSampleChild.
    QTest::addColumn<QString>("itemClass");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("label");
    QTest::newRow("titled") << "item"
                            << "Name" << true << "Caption";
    QTest::newRow("False hides") << "item"
                                 << "Count" << false << "";
    QTest::newRow("FALSE hides") << "item"
                                 << "Small" << false << "";
    QTest::newRow("false hides") << "item"
                                 << "Unsigned" << false << "";
    // The three words for false above hide a column, but 0 is not read as false. The empty title
    // leaves the label empty.
    QTest::newRow("0 does not hide, empty title") << "item"
                                                  << "Big" << true << "";
    QTest::newRow("property without a row") << "item"
                                            << "Colour" << false << "";
    // RecNo is treated like a property: without a row in the model it is hidden, and with one it
    // appears under the title given there.
    QTest::newRow("RecNo without a row") << "item"
                                         << "RecNo" << false << "";
    QTest::newRow("RecNo with a row") << "child"
                                      << "RecNo" << true << "#";
    QTest::newRow("row named in other case") << "child"
                                             << "Value" << true << "Amount";
    QTest::newRow("child property without a row") << "child"
                                                  << "Label" << false << "";
}

void TBaseObjectDataSetTest::CreateFieldsFromViewModelLabelsAndHidesColumns()
{
    QFETCH(QString, itemClass);
    QFETCH(QString, field);
    QFETCH(bool, visible);
    QFETCH(QString, label);
    TQeltObjectListBase list;
    list.SetItemClass(itemClass == QLatin1String("item") ? &TSampleItem::staticMetaObject
                                                         : &TSampleChild::staticMetaObject);
    // The two branches have different pointer types, so both are cast to QObject * to give the
    // conditional one type.
    list.Add(itemClass == QLatin1String("item") ? static_cast<QObject *>(new TSampleItem)
                                                : static_cast<QObject *>(new TSampleChild));
    TDLObjectDataSet<QObject> dataSet;
    dataSet.SetItems(&list);
    // Comes before Open, since it raises on an open dataset. With nullptr the columns come from
    // the model registered for the item class.
    dataSet.CreateFieldsFromViewModel(nullptr);
    dataSet.Open();

    const TField *found = dataSet.FieldByName(field);
    QCOMPARE(found->Visible(), visible);
    QCOMPARE(found->DisplayLabel(), label);
    // The columns keep the meta-object order, not the model's.
    QCOMPARE(dataSet.Field(0)->FieldName(), QStringLiteral("RecNo"));
    QCOMPARE(dataSet.Field(1)->FieldName(),
             itemClass == QLatin1String("item") ? QStringLiteral("Name") : QStringLiteral("Value"));
    // Fields the caller made outlive a close.
    dataSet.Close();
    // Reads the field on the closed dataset, which works because the fields were made beforehand
    // and not by Open.
    QCOMPARE(dataSet.FieldByName(field)->Visible(), visible);
}

void TBaseObjectDataSetTest::CreateFieldsFromViewModelWithoutModelChangesNothing()
{
    TSampleList list;
    TDLObjectDataSet<QObject> dataSet;
    list.SetItemClass(&TSampleItem::staticMetaObject);
    // The dataset's own item class decides, not that of the list: TSampleItem has a model, and its
    // fields would appear if the list's class were used.
    dataSet.SetItemClass(&TVariantItem::staticMetaObject);
    dataSet.SetItems(&list);
    // TVariantItem has no model: nothing is built, so nothing raises for its variant either.
    dataSet.CreateFieldsFromViewModel(nullptr);
    QCOMPARE(dataSet.FieldCount(), 0);
    QVERIFY(dataSet.FieldDefs().IsEmpty());
}

void TBaseObjectDataSetTest::SettingsOfTheFieldsRaiseWhileOpen()
{
    TSampleFixture fixture({"a"});
    fixture.DataSet.Open();
    const QString message = QStringLiteral("Cannot perform this operation on an open dataset");
    QCOMPARE(RaisedMessage([&] { fixture.DataSet.SetMaxStringSize(10); }), message);
    QCOMPARE(RaisedMessage([&] { fixture.DataSet.CreateFieldsFromViewModel(nullptr); }), message);
    // The refused call must not have stored the 10, which would otherwise take effect unnoticed at
    // the next Open.
    QCOMPARE(fixture.DataSet.MaxStringSize(), 0);
    // The model would have set "Caption", so the empty label shows that the refused call changed
    // no field.
    QCOMPARE(fixture.Field("Name")->DisplayLabel(), QString());

    // Closed, a new size takes effect at the next open.
    fixture.DataSet.Close();
    fixture.DataSet.SetMaxStringSize(10);
    fixture.DataSet.Open();
    // At the first Open the size was 0 and Name was a memo; the fields are made anew, now as
    // strings of length 10.
    QCOMPARE(fixture.Field("Name")->DataType(), TFieldType::ftWideString);
    QCOMPARE(fixture.Field("Name")->Size(), 10);
}

void TBaseObjectDataSetTest::ReadOnlyDataSetRefusesEdits()
{
    TSampleFixture fixture({"a"});
    fixture.DataSet.SetReadOnly(true);
    fixture.DataSet.Open();
    // Refused already at Edit, before anything can be typed, and the dataset stays in browse
    // state.
    QCOMPARE(RaisedMessage([&] { fixture.DataSet.Edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
    QCOMPARE(fixture.DataSet.State(), TDataSetState::dsBrowse);
}

// --- The extension lists -----------------------------------------------------------------------------

void TBaseObjectDataSetTest::ExtensionListShowsItsFunctionsAsJSONAndKeepsThem()
{
    TQeltObjectList<TSQLiteExtensionInfo> extensions;
    auto extension = std::make_unique<TSQLiteExtensionInfo>();
    extension->SetFileName(QStringLiteral("/usr/lib/pcre.so"));
    auto function = std::make_unique<TSQLiteFunction>();
    function->SetName(QStringLiteral("regexp"));
    function->SetArgs(2);
    function->SetTextRep(1);
    extension->Functions()->Add(std::move(function));
    // Taken before the extension moves into the list. Moving a unique_ptr does not move the
    // object, so the pointer stays good for the comparisons below.
    TSQLiteFunctionList *functions = extension->Functions();
    extensions.Add(std::move(extension));

    TDLObjectDataSet<TSQLiteExtensionInfo> dataSet;
    dataSet.SetItems(&extensions);
    dataSet.Open();
    const QString json = dataSet.FieldByName(QStringLiteral("Functions"))->AsString();
    QCOMPARE(json, ObjectToJSONString(functions));
    QVERIFY(json.contains(QLatin1String("\"regexp\"")));
    QCOMPARE(dataSet.FieldByName(QStringLiteral("Collations"))->AsString(),
             ObjectToJSONString(extensions.Items(0)->Collations()));

    dataSet.Edit();
    // Empty text does not mean an empty list: Post leaves the nested functions alone. The file
    // name changes in the same Post, which shows that it did write.
    dataSet.FieldByName(QStringLiteral("Functions"))->SetAsString(QString());
    dataSet.FieldByName(QStringLiteral("FileName"))->SetAsString(QStringLiteral("/usr/lib/other.so"));
    dataSet.Post();
    QCOMPARE(extensions.Items(0)->FileName(), QStringLiteral("/usr/lib/other.so"));
    QCOMPARE(extensions.Items(0)->Functions(), functions);
    QCOMPARE(functions->Count(), 1);
    QCOMPARE(dataSet.FieldByName(QStringLiteral("Functions"))->AsString(), json);
}

void TBaseObjectDataSetTest::FunctionEncodingIsShownButNeverWritten()
{
    TSQLiteFunctionList functions;
    auto function = std::make_unique<TSQLiteFunction>();
    function->SetName(QStringLiteral("upper"));
    // 1 is SQLite's code for UTF-8, which the Encoding field shows as text.
    function->SetTextRep(1);
    functions.Add(std::move(function));

    TDLObjectDataSet<TSQLiteFunction> dataSet;
    dataSet.SetMaxStringSize(50);
    dataSet.SetItems(&functions);
    dataSet.Open();
    QCOMPARE(dataSet.FieldByName(QStringLiteral("Encoding"))->AsString(), QStringLiteral("UTF-8"));
    dataSet.Edit();
    // The field accepts the text, but Post does not carry it to the object, and the field shows
    // "UTF-8" again afterwards.
    dataSet.FieldByName(QStringLiteral("Encoding"))->SetAsString(QStringLiteral("ANY"));
    // In SQLite -1 stands for any number of arguments. Being written in the same Post, it shows
    // that just Encoding was left out.
    dataSet.FieldByName(QStringLiteral("Args"))->SetAsInteger(-1);
    dataSet.Post();
    QCOMPARE(functions.Items(0)->TextRep(), 1);
    QCOMPARE(functions.Items(0)->Args(), -1);
    QCOMPARE(dataSet.FieldByName(QStringLiteral("Encoding"))->AsString(), QStringLiteral("UTF-8"));
}

// Runs the tests on a core application without a GUI, so they need no display. The moc include
// after it is required because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TBaseObjectDataSetTest)
#include "TBaseObjectDataSetTest.moc"
