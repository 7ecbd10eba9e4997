/*
 * Qt Test cases for the rows of an object editor and for the view models that own them. Rows are
 * first built alone, to pin down how attribute text is split, looked up, replaced and read as
 * flags. Models then show how a row gets its owner and is announced, and the last cases follow a
 * QMetaProperty through the choice of a row kind to an initialized row. Row kinds and view model
 * classes sit in process-wide registries, so the kinds are registered before the first test, and
 * the models one test registers are not taken out again.
 */
#include "objecteditor/TObjectViewModel.h"

#include "ObjectEditorFixtures.h"
#include "objecteditor/TBaseListProperty.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFieldListProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TStringProperty.h"
#include "support/RaisedMessage.h"

#include <QTest>

using namespace Tallowin;
using namespace ObjectEditorFixtures;
using Tallowin::Test::RaisedMessage;

namespace {

/// Records the rows the model announces.
class TInitRecorder : public QObject
{
    Q_OBJECT
public:
    // Has the shape TPropertyInit::FromMethod binds to: the announcing object first, then the new
    // row.
    void Init(QObject *sender, TProperty *row)
    {
        Senders.append(sender);
        Rows.append(row);
        // The owner is read during the call. Read after Add has returned, it would be set in
        // either case and would not show that the owner comes before the announcement.
        OwnersAtInit.append(row->Owner());
    }
    QList<QObject *> Senders;
    QList<TProperty *> Rows;
    QList<TObjectViewModel *> OwnersAtInit;
};

/// A model of TEmployee, registered twice, and one of TPerson registered after it.
class TEmployeeViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    // Q_INVOKABLE is what lets QMetaObject::newInstance call this constructor when only the
    // class's meta-object is at hand.
    Q_INVOKABLE explicit TEmployeeViewModel(QObject *parent = nullptr) : TObjectViewModel(parent) {}
    // The class returned here is the key FindViewModelClass compares with; without the override
    // the model would stand for QObject.
    const QMetaObject &SourceClassType() const override { return TEmployee::staticMetaObject; }
};

// Competes with TPersonViewModel for the same source class, so that the registry test can show
// which of the two is found.
class TSecondPersonViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSecondPersonViewModel(QObject *parent = nullptr) : TObjectViewModel(parent) {}
    const QMetaObject &SourceClassType() const override { return TPerson::staticMetaObject; }
};

// Finds inherited properties too, but the name must match in case. An unknown name gives index -1
// and so an invalid QMetaProperty, not a failure, which is why a test driven by names checks
// isValid() first.
QMetaProperty PropertyOf(const QMetaObject &classRef, const char *name)
{
    return classRef.property(classRef.indexOfProperty(name));
}

} // namespace

class TObjectViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. The kinds must be registered before a test
    // asks for the kind of a property.
    void initTestCase() { RegisterPropertyKinds(); }

    // Qt Test pairs a _data slot with the slot of the same name and runs the latter once for each
    // row of the table.
    void SplitsAttributeTextStrictly_data();
    void SplitsAttributeTextStrictly();
    void ReadsAttributesIgnoringCase();
    void SetValueReplacesAppendsAndDeletes();
    void FlagsFollowTrueAndFalseInAnyCase_data();
    void FlagsFollowTrueAndFalseInAnyCase();
    void InitializeLeavesOnlyTheLabel();
    void EditorClassAcceptsOnlyPropertyEditors();

    void NewModelHasItsDefaults();
    void AddSetsOwnerAndRaisesAttributeInitWithoutInitialize();
    void GetPropertyByNameIgnoresCaseAndClearFreesRows();
    void ModelRegistryMatchesTheExactClassInOrder();

    void KindsAreRegisteredInTheirOrder();
    void ChoosesTheKindForEachPropertyType_data();
    void ChoosesTheKindForEachPropertyType();
    void AddPublishedPropertiesAppendsMissingRowsInheritedFirst();

    void DisplayValueFallsBackToTheItem();
    void PickListOfAnEnumerationCarriesOrdinals();
    void CheckListOfASetKeepsDisplayValues();
    void ListsNotStartingAtZeroRaiseAssertions_data();
    void ListsNotStartingAtZeroRaiseAssertions();
};

void TObjectViewModelTest::SplitsAttributeTextStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Empty text gives no items at all, while a single comma gives two empty ones: the number of
    // items is the number of separators plus one only once there is text.
    QTest::newRow("empty") << QString() << QStringList();
    // The empty item before the leading comma is kept, so this text has five items and not four.
    QTest::newRow("leading comma") << ",Label=PK,ColumnTitle=PK,ShowInEditor=False,ReadOnly=True"
                                   << QStringList{"", "Label=PK", "ColumnTitle=PK", "ShowInEditor=False",
                                                  "ReadOnly=True"};
    // Blanks belong to the item, around the name as well as around the value; nothing is trimmed.
    QTest::newRow("blanks kept") << " Label = A ,Hint=a b" << QStringList{" Label = A ", "Hint=a b"};
    QTest::newRow("trailing comma") << "Page=A," << QStringList{"Page=A", ""};
    QTest::newRow("comma alone") << "," << QStringList{"", ""};
    // Quotes enclose the whole item, name included. The comma between them does not separate, and
    // the quotes themselves are dropped.
    QTest::newRow("quoted item") << "Page=A,\"Hint=one, two\",Group=G"
                                 << QStringList{"Page=A", "Hint=one, two", "Group=G"};
    // Without the C++ escapes the text is "Hint=say ""hi""": the outer quotes go and each doubled
    // quote inside becomes one.
    QTest::newRow("doubled quote") << "\"Hint=say \"\"hi\"\"\"" << QStringList{"Hint=say \"hi\""};
    // An unquoted comma cuts the value, and the rest becomes an item of its own with its leading
    // blank.
    QTest::newRow("comma without quotes") << "Hint=one, two" << QStringList{"Hint=one", " two"};
}

void TObjectViewModelTest::SplitsAttributeTextStrictly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    TProperty row;
    row.SetProperties(text);
    QCOMPARE(row.Properties(), items);
}

void TObjectViewModelTest::ReadsAttributesIgnoringCase()
{
    TProperty row;
    row.SetProperties(",Label=PK,ColumnTitle=PK,ShowInEditor=False,ReadOnly=True");
    // The empty item before the first comma counts: one empty and four named.
    QCOMPARE(row.Properties().size(), 5);
    QCOMPARE(row.GetValue("label"), QString("PK"));
    QVERIFY(!row.IsNotOff("ShowInEditor"));
    QVERIFY(row.IsOn("readonly"));
    // A missing name reads as an empty string, so GetValue alone cannot tell an absent attribute
    // from an empty one.
    QCOMPARE(row.GetValue("Missing"), QString());

    // Two rules in one text: of two items with the same name the first wins, and an item is
    // divided at its first equals sign, so "Value=a=b" has the value "a=b".
    row.SetProperties("Page=A,\"Hint=one, two\",Hint=three,Value=a=b");
    QCOMPARE(row.GetValue("Hint"), QString("one, two"));
    QCOMPARE(row.GetValue("Value"), QString("a=b"));

    row.SetProperties("Hint=one, two");
    QCOMPARE(row.GetValue("Hint"), QString("one"));
    // The cut-off piece " two" has no equals sign, so even its exact text finds no value.
    QCOMPARE(row.GetValue(" two"), QString());
}

void TObjectViewModelTest::SetValueReplacesAppendsAndDeletes()
{
    TProperty row;
    row.SetProperties(",Min=0,Max=10000");
    QCOMPARE(row.GetValue("Min"), QString("0"));
    QCOMPARE(row.GetValue("Max"), QString("10000"));
    // Setting an empty value deletes the item, found here as "Max" although asked for as "max".
    // The empty first item is left alone.
    row.SetValue("max", QString());
    QCOMPARE(row.Properties(), (QStringList{"", "Min=0"}));

    row.SetProperties("Label=A,Label=B");
    QCOMPARE(row.GetValue("Label"), QString("A"));
    // Only the first match is replaced, and the item takes the spelling of the call: "Label=A"
    // becomes "LABEL=C" while "Label=B" stays.
    row.SetValue("LABEL", "C");
    QCOMPARE(row.Properties(), (QStringList{"LABEL=C", "Label=B"}));
    row.SetValue("Hint", "H");
    QCOMPARE(row.Properties().last(), QString("Hint=H"));
    // Deleting a name that is not there changes nothing; LABEL=C, Label=B and Hint=H remain.
    row.SetValue("Absent", QString());
    QCOMPARE(row.Properties().size(), 3);
}

void TObjectViewModelTest::FlagsFollowTrueAndFalseInAnyCase_data()
{
    // The two flag readers are not opposites. IsOn wants the word True and IsNotOff fails only on
    // the word False, so "1", "0" and "Yes" are not on and yet not off. Which reader is used
    // therefore decides the default of an attribute.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("notOff");
    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("tRUE") << "tRUE" << true << true;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("Yes") << "Yes" << false << true;
    QTest::newRow("False") << "False" << false << false;
    QTest::newRow("fALSE") << "fALSE" << false << false;
    QTest::newRow("0") << "0" << false << true;
    // SetValue with an empty string adds no item, so this row reads attributes that do not exist.
    QTest::newRow("absent") << QString() << false << true;
}

void TObjectViewModelTest::FlagsFollowTrueAndFalseInAnyCase()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    QFETCH(bool, notOff);
    TProperty row;
    row.SetValue("AlignToClient", value);
    row.SetValue("ShowGutter", value);
    QCOMPARE(row.IsOn("AlignToClient"), on);
    QCOMPARE(row.IsNotOff("ShowGutter"), notOff);
}

void TObjectViewModelTest::InitializeLeavesOnlyTheLabel()
{
    TProperty row;
    row.SetProperties("Page=A,Group=B");
    // Initialize takes the name from the property and discards the earlier items, Page and Group
    // here. Attributes that are to last must be set after it.
    row.Initialize(PropertyOf(TPerson::staticMetaObject, "Age"));
    QCOMPARE(row.Name(), QString("Age"));
    QCOMPARE(row.Properties(), QStringList{"Label=Age"});
}

void TObjectViewModelTest::EditorClassAcceptsOnlyPropertyEditors()
{
    TProperty row;
    QCOMPARE(RaisedMessage([&] { row.SetEditorClass(&TPerson::staticMetaObject); }),
             QString("Invalid Value parameter in TAttribute.SetEditorClass"));
    QVERIFY(row.EditorClass() == nullptr);
    row.SetEditorClass(&TPropertyEditor::staticMetaObject);
    QVERIFY(row.EditorClass() == &TPropertyEditor::staticMetaObject);
    // An ancestor of TPropertyEditor is refused as well, and the refused call leaves the class
    // accepted before in place.
    QVERIFY(!RaisedMessage([&] { row.SetEditorClass(&QObject::staticMetaObject); }).isEmpty());
    QVERIFY(row.EditorClass() == &TPropertyEditor::staticMetaObject);
    // Null is a valid argument and clears the editor class; it raises nothing.
    row.SetEditorClass(nullptr);
    QVERIFY(row.EditorClass() == nullptr);
}

void TObjectViewModelTest::NewModelHasItsDefaults()
{
    TObjectViewModel model;
    QCOMPARE(model.Properties().Count(), 0);
    QCOMPARE(model.Title(), QString());
    QVERIFY(model.ShowList());
    QVERIFY(model.ShowTabs());
    QVERIFY(model.ShowOkButton());
    QVERIFY(model.ShowApplyButton());
    QVERIFY(model.ShowCancelButton());
    // The only one of these switches that is off by default.
    QVERIFY(!model.ShowResetButton());
    // Addresses are compared, because a class is identified by its one static meta-object. A plain
    // model stands for QObject until a descendant overrides SourceClassType.
    QVERIFY(&model.SourceClassType() == &QObject::staticMetaObject);
}

void TObjectViewModelTest::AddSetsOwnerAndRaisesAttributeInitWithoutInitialize()
{
    TObjectViewModel model;
    TInitRecorder recorder;
    // Set before the first Add, so that the very first row is recorded.
    model.SetOnAttributeInit(TPropertyInit::FromMethod(&recorder, &TInitRecorder::Init));
    TStringProperty *row = model.Add<TStringProperty>("Name", "Page=General,MultiLine=true");
    QCOMPARE(row->Name(), QString("Name"));
    // The items are exactly those of the text. Initialize would have left "Label=Name" instead, so
    // this shows that Add does not run it.
    QCOMPARE(row->Properties(), (QStringList{"Page=General", "MultiLine=true"}));
    QVERIFY(row->MultiLine());
    QCOMPARE(row->Owner(), &model);
    QCOMPARE(recorder.Rows, QList<TProperty *>{row});
    // The sender is the model, not the row or its list.
    QCOMPARE(recorder.Senders, QList<QObject *>{&model});
    QCOMPARE(recorder.OwnersAtInit, QList<TObjectViewModel *>{&model});

    // A row appended to the list directly is announced the same way.
    auto direct = std::make_unique<TProperty>();
    // The raw pointer is taken before the move, since the list owns the row afterwards and the
    // unique_ptr is empty.
    TProperty *directRow = direct.get();
    model.Properties().Add(std::move(direct));
    QCOMPARE(directRow->Owner(), &model);
    QCOMPARE(recorder.Rows.size(), 2);
    // A class that is no row kind is a programming error.
    QVERIFY(RaisedMessage([&] { model.Add(TPerson::staticMetaObject, "X", ""); }).startsWith("Assertion failure"));
}

void TObjectViewModelTest::GetPropertyByNameIgnoresCaseAndClearFreesRows()
{
    TObjectViewModel model;
    TProperty *first = model.Add<TProperty>("Name", "");
    // Names that differ only in case may both be added; the lookup then returns the earlier row.
    model.Add<TProperty>("NAME", "");
    QCOMPARE(model.GetPropertyByName("name"), first);
    QVERIFY(model.GetPropertyByName("Missing") == nullptr);
    // QPointer turns null when its object is destroyed, so the last check proves that Clear
    // deletes the rows and does not merely take them off the list.
    QPointer<TProperty> watched = first;
    model.Clear();
    QCOMPARE(model.Properties().Count(), 0);
    QVERIFY(watched.isNull());
}

void TObjectViewModelTest::ModelRegistryMatchesTheExactClassInOrder()
{
    // A class without a model gives null. This must come before the registrations below, which
    // stay in force for the rest of the run.
    QVERIFY(FindViewModelClass(TPerson::staticMetaObject) == nullptr);
    // TEmployee descends from TPerson and its model is registered first, yet the lookup for
    // TPerson must pass over it.
    RegisterObjectViewModel(TEmployeeViewModel::staticMetaObject);
    RegisterObjectViewModel(TPersonViewModel::staticMetaObject);
    // A second model for TPerson is accepted, but the one registered earlier is still found.
    RegisterObjectViewModel(TSecondPersonViewModel::staticMetaObject);
    // Registering the same class again is harmless: the lookup for TEmployee gives the same model.
    RegisterObjectViewModel(TEmployeeViewModel::staticMetaObject);
    QVERIFY(FindViewModelClass(TPerson::staticMetaObject) == &TPersonViewModel::staticMetaObject);
    QVERIFY(FindViewModelClass(TEmployee::staticMetaObject) == &TEmployeeViewModel::staticMetaObject);
    // A model of an ancestor does not serve a descendant.
    QVERIFY(FindViewModelClass(TResetablePerson::staticMetaObject) == nullptr);
}

void TObjectViewModelTest::KindsAreRegisteredInTheirOrder()
{
    // The order is compared along with the contents, so a new kind has to be put in this list at
    // the place where it is registered.
    const QList<const QMetaObject *> expected{&TProperty::staticMetaObject,
                                              &TStringProperty::staticMetaObject,
                                              &TFileNameProperty::staticMetaObject,
                                              &TBaseListProperty::staticMetaObject,
                                              &TPickListProperty::staticMetaObject,
                                              &TCheckListProperty::staticMetaObject,
                                              &TDirectoryNameProperty::staticMetaObject,
                                              &TFieldListProperty::staticMetaObject,
                                              &TCommandProperty::staticMetaObject};
    QCOMPARE(RegisteredPropertyKinds(), expected);
    // A repeated call adds nothing. initTestCase has already registered the kinds, and the list
    // still has nine entries.
    RegisterPropertyKinds();
    QCOMPARE(RegisteredPropertyKinds().size(), expected.size());
}

void TObjectViewModelTest::ChoosesTheKindForEachPropertyType_data()
{
    // Property names refer to TKindSample; kinds are written without their namespace, which the
    // test puts in front.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("kind");
    QTest::newRow("bool") << "Flag"
                          << "TBaseListProperty";
    QTest::newRow("int") << "Count"
                         << "TBaseListProperty";
    QTest::newRow("qint64") << "Big"
                            << "TBaseListProperty";
    // TStringProperty also handles this property, yet the lookup gives TBaseListProperty, which is
    // registered after it. File and TFileNameProperty behave alike.
    QTest::newRow("QString") << "Text"
                             << "TBaseListProperty";
    QTest::newRow("TIdentString") << "Ident"
                                  << "TBaseListProperty";
    QTest::newRow("TFileName") << "File"
                               << "TBaseListProperty";
    QTest::newRow("TDirectoryName") << "Folder"
                                    << "TDirectoryNameProperty";
    QTest::newRow("TColor") << "Color"
                            << "TBaseListProperty";
    QTest::newRow("enumeration") << "Mode"
                                 << "TPickListProperty";
    QTest::newRow("set") << "Options"
                         << "TCheckListProperty";
}

void TObjectViewModelTest::ChoosesTheKindForEachPropertyType()
{
    QFETCH(QString, property);
    QFETCH(QString, kind);
    // The temporary from toLatin1() lives until the end of the full statement, so the pointer is
    // valid throughout the call.
    const QMetaProperty propInfo = PropertyOf(TKindSample::staticMetaObject, property.toLatin1().constData());
    QVERIFY(propInfo.isValid());
    const QMetaObject *found = FindPropertyClass(propInfo);
    QVERIFY(found);
    QCOMPARE(QString::fromLatin1(found->className()), "Tallowin::" + kind);
    // Creating the row must lead to the same kind as the lookup above, and the row comes back
    // initialized, with its label as the only item.
    std::unique_ptr<TProperty> row = CreatePropertyForPropInfo(propInfo);
    QCOMPARE(QString::fromLatin1(row->metaObject()->className()), "Tallowin::" + kind);
    QCOMPARE(row->Properties(), QStringList{"Label=" + property});

    // The kinds' own tests, which only a model's Add puts to use.
    QCOMPARE(TStringProperty::HandlesProperty(propInfo), property == "Text" || property == "Ident");
    QCOMPARE(TFileNameProperty::HandlesProperty(propInfo), property == "File");
    // These two kinds accept none of the sample properties.
    QVERIFY(!TFieldListProperty::HandlesProperty(propInfo));
    QVERIFY(!TCommandProperty::HandlesProperty(propInfo));
}

void TObjectViewModelTest::AddPublishedPropertiesAppendsMissingRowsInheritedFirst()
{
    TObjectViewModel model;
    // The name differs in case from the published Age, but still counts as present: no second row
    // is made and the label "Years" is kept.
    model.Add<TProperty>("age", "Label=Years");
    AddPublishedProperties(model, TEmployee::staticMetaObject);
    QStringList names;
    for (const TProperty *row : model.Properties())
        names.append(row->Name());
    // The existing row stays first, then come the inherited Name and Active and last TEmployee's
    // own Salary. The objectName every QObject has gets no row.
    QCOMPARE(names, (QStringList{"age", "Name", "Active", "Salary"}));
    QCOMPARE(model.Properties().Items(0)->GetValue("Label"), QString("Years"));

    TPersonViewModel personModel;
    // Without a class argument the properties are those of the model's own source class, three for
    // TPerson.
    AddPublishedProperties(personModel);
    QCOMPARE(personModel.Properties().Count(), 3);
}

void TObjectViewModelTest::DisplayValueFallsBackToTheItem()
{
    TBaseListProperty row;
    row.SetItems({"a", "b", "c"});
    // One display value fewer than items: indexes 0 and 1 show Alpha and Beta, while index 2 has
    // none and shows its item "c".
    row.SetDisplayValues({"Alpha", "Beta"});
    QCOMPARE(row.GetDisplayValue(0), QString("Alpha"));
    QCOMPARE(row.GetDisplayValue(1), QString("Beta"));
    QCOMPARE(row.GetDisplayValue(2), QString("c"));
    // Items set by hand carry no ordinals, which reads as -1.
    QCOMPARE(row.ItemOrdinal(2), -1);
}

void TObjectViewModelTest::PickListOfAnEnumerationCarriesOrdinals()
{
    std::unique_ptr<TProperty> made = CreatePropertyForPropInfo(PropertyOf(TKindSample::staticMetaObject, "Mode"));
    // The cast only looks at the row; made keeps owning it.
    auto *row = qobject_cast<TPickListProperty *>(made.get());
    QVERIFY(row);
    QCOMPARE(row->EditorType(), TPickListProperty::TPickListEditorType::plRadioGroup);
    QCOMPARE(row->Items(), (QStringList{"mdFirst", "mdSecond", "mdThird"}));
    // Display values start out as a copy of the value names.
    QCOMPARE(row->DisplayValues(), row->Items());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(row->ItemOrdinal(i), i);
}

void TObjectViewModelTest::CheckListOfASetKeepsDisplayValues()
{
    // Built by hand, because CreatePropertyForPropInfo returns a new row and could not show what
    // happens to lists filled earlier.
    TCheckListProperty row;
    row.SetDisplayValues({"Shown"});
    row.SetItems({"old"});
    // Initialize replaces the items, so "old" is gone, but leaves display values that were already
    // set, even though there is one for three items.
    row.Initialize(PropertyOf(TKindSample::staticMetaObject, "Options"));
    QCOMPARE(row.Items(), (QStringList{"opOne", "opTwo", "opThree"}));
    QCOMPARE(row.ItemOrdinal(2), 2);
    QCOMPARE(row.DisplayValues(), QStringList{"Shown"});
    QCOMPARE(row.Properties(), QStringList{"Label=Options"});
}

void TObjectViewModelTest::ListsNotStartingAtZeroRaiseAssertions_data()
{
    // Both samples lack a value at position zero. In the lists above the item at index i has
    // ordinal i, which cannot hold for a type that starts at 1.
    QTest::addColumn<QString>("property");
    QTest::newRow("enumeration from 1") << "Late";
    QTest::newRow("set from bit 1") << "LateOptions";
}

void TObjectViewModelTest::ListsNotStartingAtZeroRaiseAssertions()
{
    QFETCH(QString, property);
    const QMetaProperty propInfo = PropertyOf(TKindSample::staticMetaObject, property.toLatin1().constData());
    // The assertion arrives as a message that can be compared, so the test goes on after it.
    QVERIFY(RaisedMessage([&] { CreatePropertyForPropInfo(propInfo); }).startsWith("Assertion failure"));
}

// Starts only a QCoreApplication, so no test here may create a widget. The .moc include that
// follows is needed because the Q_OBJECT classes are declared in a .cpp.
QTEST_GUILESS_MAIN(TObjectViewModelTest)
#include "TObjectViewModelTest.moc"
