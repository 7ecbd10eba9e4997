/*
 * Builds object editor views through a recording editor and compares the log that building leaves
 * behind with the expected steps. A view model supplies the rows, and the resulting helper holds a
 * buffer that stands between the edited source object and the row helpers. The later tests drive
 * that buffer through apply, cancel, reset and a confirmed or cancelled edit, and check which
 * object changed and which events fired. One editor instance, the build log and the installed
 * message dialog are shared between tests, so they are set up once and cleared before each test.
 */
#include "objecteditor/TObjectEditor.h"

#include "ObjectEditorFixtures.h"
#include "RecordingObjectEditor.h"
#include "foundation/TRtti.h"
#include "objecteditor/TApplyChangesEventSourceInfo.h"
#include "objecteditor/TObjectEditorContext.h"
#include "support/RaisedMessage.h"
#include "support/TRecordingMessageDialog.h"
#include "ui/IMessageDialog.h"

#include <QTest>

#include <functional>

using namespace Tallowin;
using namespace ObjectEditorFixtures;
using Tallowin::Test::RaisedMessage;
using Tallowin::Test::TRecordingMessageDialog;

namespace {

/// The class the build tests edit.
class TLayoutSample : public QObject
{
    Q_OBJECT
public:
    // The values are separate bits, so both options can be held at once: opOne | opTwo is 3.
    enum class TOption { opOne = 1, opTwo = 2 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    Q_PROPERTY(bool Flag MEMBER FFlag)
    Q_PROPERTY(bool Hidden MEMBER FHidden)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TOptions Options2 READ Options2 WRITE SetOptions2)
    Q_PROPERTY(qint64 Big MEMBER FBig)
    Q_PROPERTY(qint64 Huge MEMBER FHuge)

public:
    // Q_INVOKABLE puts the constructor in the meta-object, which QMetaObject::newInstance needs to
    // create an instance when just the class's meta-object is at hand.
    Q_INVOKABLE explicit TLayoutSample(QObject *parent = nullptr) : QObject(parent) {}

    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions value) { FOptions = value; }
    TOptions Options2() const { return FOptions2; }
    void SetOptions2(TOptions value) { FOptions2 = value; }

private:
    bool FFlag = false;
    bool FHidden = false;
    int FCount = 0;
    QString FText;
    // Needs no initializer: a default-constructed QFlags holds no flags.
    TOptions FOptions;
    TOptions FOptions2;
    qint64 FBig = 0;
    qint64 FHuge = 0;
};

/// A context whose model, validation and defaults the test sets.
class TTestContext : public TObjectEditorContext
{
public:
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override
    {
        // Calling an empty std::function would throw std::bad_function_call, so a context without
        // a MakeModel answers null instead.
        return MakeModel ? MakeModel(sourceClass) : nullptr;
    }
    // Keeps the bare pointer without owning it. The build test uses the list to see that defaults
    // were requested exactly once, for the buffer.
    void SetDefault(QObject *source) override { Defaulted.append(source); }

    std::function<std::unique_ptr<TObjectViewModel>(const QMetaObject &)> MakeModel;
    QList<QObject *> Defaulted;
};

/// The methods a designer binds to the apply events by name.
class TDesignerTarget : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the method reachable by its name, which is how ActionBinder is given it.
    // Of the three handlers this one alone stores its arguments, so the lists grow by one entry
    // per apply.
    Q_INVOKABLE void BeforeApply(QObject *sender, QObject *source, QObject *target)
    {
        Calls.append("Before");
        Senders.append(sender);
        Sources.append(source);
        Targets.append(target);
    }
    // Does the copying itself, from target (the buffer) into source (the edited object). The
    // upper-casing marks the result as this handler's work: "low" in the buffer becomes "LOW" in
    // the source.
    Q_INVOKABLE void DoApply(QObject *, QObject *source, QObject *target)
    {
        // Logged before the possible throw, so a failing run still shows that the handler was
        // reached.
        Calls.append("On");
        if (FailApply)
            throw ECustomException("apply failed");
        static_cast<TPerson *>(source)->SetName(static_cast<TPerson *>(target)->Name().toUpper());
    }
    Q_INVOKABLE void AfterApply(QObject *, QObject *, QObject *) { Calls.append("After"); }

    bool FailApply = false;
    QStringList Calls;
    QList<QObject *> Senders, Sources, Targets;
};

// Adds the rows in list order. A pair holds the property name and a comma-separated list of
// Name=Value attributes; an empty string adds a row without attributes.
std::unique_ptr<TObjectViewModel> ModelWith(const QList<std::pair<QString, QString>> &rows)
{
    auto model = std::make_unique<TObjectViewModel>();
    model->SetTitle("Sample");
    for (const auto &[name, attributes] : rows)
        model->Add<TProperty>(name, attributes);
    return model;
}

} // namespace

class TObjectEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void BuildsPagesGroupsRowsAndSeparatorsInOrder();
    void OnePageMakesNoPageList();
    void ModelWithoutListAndTabsRaisesAnAssertion();
    void ReadOnlyContextMarksEveryRow();
    void ModelWithoutRowsShowsThePublishedProperties();

    void BufferFollowsTheSourceThroughApplyAndCancel();
    void UnbufferedEditorEditsTheSourceDirectly();
    void CancelOnAnUnchangedBufferOnlyRaisesTheEvent();
    void ResetAsksOnlyForResetableBuffers_data();
    void ResetAsksOnlyForResetableBuffers();
    void CustomApplyRaisesAfterApplyWhenApplyingFails();
    void SourceOfAnotherClassRaisesAnAssertion();

    void EditObjectAnswersWhetherTheUserConfirmed_data();
    void EditObjectAnswersWhetherTheUserConfirmed();

private:
    // Shared with the global registration made in initTestCase, and reused by all tests.
    std::shared_ptr<TRecordingObjectEditor> FEditor;
};

void TObjectEditorTest::initTestCase()
{
    // Runs once, before the first test. The property kinds, event handlers and property editors
    // are registered here because the views built later depend on them. TTestThemeEditor is left
    // out on purpose of this list's effect: the build test names it on a row instead.
    RegisterPropertyKinds();
    RegisterObjectEditorEventHandlers();
    TObjectEditor::RegisterPropertyEditor<TTestBooleanEditor>();
    TObjectEditor::RegisterPropertyEditor<TTestCheckListEditor>();
    TObjectEditor::RegisterPropertyEditor<TTestValueEditor>();
    FEditor = std::make_shared<TRecordingObjectEditor>();
    SetObjectEditorClass(FEditor);
}

void TObjectEditorTest::init()
{
    // The log is shared, so entries of an earlier test would otherwise break exact comparisons and
    // the first() check in the EditObject test.
    BuildLog().clear();
    // The handler set by the EditObject test captures that test's locals by reference and must not
    // be called once they are gone.
    FEditor->OnShow = nullptr;
    SetMessageDialog(nullptr);
}

void TObjectEditorTest::BuildsPagesGroupsRowsAndSeparatorsInOrder()
{
    auto context = std::make_shared<TTestContext>();
    context->MakeModel = [](const QMetaObject &) {
        // General, general and GENERAL name one page, and G1 and g1 one group, because case is
        // ignored. Missing matches no property of the class and gives no row. Hidden gives no row
        // either, yet its AlignToClient still makes the group log client=1. Text has no Page and
        // lands on a second page with an empty name.
        auto model = ModelWith({{"Options", "Page=General,Group=G1,Label=Options"},
                                {"Count", "Page=general,Label=Count,Hint=How many"},
                                {"Text", "Label=Text"},
                                {"Missing", "Page=General,Label=Missing"},
                                {"Options2", "Page=GENERAL,Group=g1,Label=More"},
                                {"Hidden", "Page=General,Group=G1,ShowInEditor=False,AlignToClient=True"},
                                {"Big", "Page=General,Group=G1,Label=Big"},
                                {"Huge", "Page=General,Group=G1"},
                                {"Flag", "Page=General,Group=G1,Label=Flag"}});
        // Huge has the same type as Big, for which no editor is registered. Big therefore gets no
        // row, while naming an editor class gives Huge one.
        model->GetPropertyByName("Huge")->SetEditorClass(&TTestThemeEditor::staticMetaObject);
        return model;
    };
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(TLayoutSample::staticMetaObject, &container, context);
    // Groups come in order of first appearance within a page, so Options2, Huge and Flag join
    // Options in G1 (rows=4) ahead of the ungrouped Count. Separators stand next to the check list
    // rows: one between Options and Options2, one after Options2, none between Huge and Flag. Huge
    // has no Label, so it logs no label and is absent from the label alignment, which runs once
    // per page and across its groups.
    const QStringList expected{"ClearContainer",
                               "SetContainerTitle Sample",
                               "CreateHelper",
                               "CreateButtons 1110",
                               "CreatePageList General|",
                               "CreatePages tabs=1 context=1",
                               "CreateGroup G1 in page General client=1",
                               "CreatePropertyPanel Options",
                               "CreatePropertyLabel Options",
                               "AddPropertyEditor TTestCheckListEditor Options in row Options",
                               "ApplyPropertyHint Options",
                               "CreateSeparator",
                               "CreatePropertyPanel Options2",
                               "CreatePropertyLabel More",
                               "AddPropertyEditor TTestCheckListEditor Options2 in row Options2",
                               "ApplyPropertyHint Options2",
                               "CreateSeparator",
                               "CreatePropertyPanel Huge",
                               "AddPropertyEditor TTestThemeEditor Huge in row Huge",
                               "ApplyPropertyHint Huge",
                               "CreatePropertyPanel Flag",
                               "CreatePropertyLabel Flag",
                               "AddPropertyEditor TTestBooleanEditor Flag in row Flag",
                               "ApplyPropertyHint Flag",
                               "EndGroup group G1 rows=4",
                               "CreateGroup  in page General client=0",
                               "CreatePropertyPanel Count",
                               "CreatePropertyLabel Count",
                               "AddPropertyEditor TTestValueEditor Count in row Count",
                               "ApplyPropertyHint Count",
                               "EndGroup group  rows=1",
                               "CreateGroup  in page  client=0",
                               "CreatePropertyPanel Text",
                               "CreatePropertyLabel Text",
                               "AddPropertyEditor TTestValueEditor Text in row Text",
                               "ApplyPropertyHint Text",
                               "EndGroup group  rows=1",
                               "AlignLabelList label Options|label More|label Flag|label Count",
                               "AlignLabelList label Text",
                               "MapListBoxToPageControl",
                               "FitContainer"};
    QCOMPARE(BuildLog(), expected);
    QCOMPARE(helper->parent(), &container);
    QCOMPARE(helper->Pages(), (QStringList{"General", ""}));
    // Page lookup ignores case as well, and an unknown page name gives null rather than raising.
    QCOMPARE(helper->GetContainer("GENERAL")->objectName(), QString("page General"));
    QVERIFY(helper->GetContainer("Other") == nullptr);
    QVERIFY(helper->Buffered());
    QVERIFY(qobject_cast<TLayoutSample *>(helper->Buffer()));
    // One entry means the context was asked for defaults a single time, on the buffer made while
    // building.
    QCOMPARE(context->Defaulted, QList<QObject *>{helper->Buffer()});

    // Rebuilding empties the container first, freeing the old helper.
    QPointer<TObjectEditorHelper> old = helper;
    // From here on helper points to a deleted object; the QPointer is what can still be read.
    FEditor->MakeObjectView(TLayoutSample::staticMetaObject, &container, context);
    QVERIFY(old.isNull());
}

void TObjectEditorTest::OnePageMakesNoPageList()
{
    auto context = std::make_shared<TTestContext>();
    // Neither row names a page, so both share the single page with the empty name. Count has no
    // Label and therefore does not appear in the alignment entry.
    context->MakeModel = [](const QMetaObject &) { return ModelWith({{"Flag", "Label=Flag"}, {"Count", ""}}); };
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(TLayoutSample::staticMetaObject, &container, context);
    QCOMPARE(helper->Pages(), QStringList{""});
    QVERIFY(!BuildLog().join('\n').contains("CreatePageList"));
    QVERIFY(BuildLog().contains("AlignLabelList label Flag"));
}

void TObjectEditorTest::ModelWithoutListAndTabsRaisesAnAssertion()
{
    auto context = std::make_shared<TTestContext>();
    context->MakeModel = [](const QMetaObject &) {
        auto model = ModelWith({{"Flag", ""}});
        model->SetShowList(false);
        model->SetShowTabs(false);
        return model;
    };
    QObject container;
    // Just the start of the message is compared, so the text after the prefix may change without
    // breaking the test.
    QVERIFY(RaisedMessage([&] {
                FEditor->MakeObjectView(TLayoutSample::staticMetaObject, &container, context);
            }).startsWith("Assertion failure"));
    QVERIFY(RaisedMessage([&] {
                FEditor->MakeObjectView(TLayoutSample::staticMetaObject, nullptr, context);
            }).startsWith("Assertion failure"));
}

void TObjectEditorTest::ReadOnlyContextMarksEveryRow()
{
    auto context = std::make_shared<TTestContext>();
    context->MakeModel = [](const QMetaObject &) {
        return ModelWith({{"Flag", "ReadOnly=False"}, {"Count", "Label=Count"}});
    };
    context->SetReadOnly(true);
    // Asks the editor for the model directly, without a container, so the test owns the result and
    // no view is built.
    std::unique_ptr<TObjectViewModel> model = FEditor->CreateViewModel(TLayoutSample::staticMetaObject, context);
    for (const TProperty *row : model->Properties())
        QVERIFY(row->IsOn("ReadOnly"));
    // A single entry shows that the context's setting replaced the row's own ReadOnly=False
    // instead of being added next to it.
    QCOMPARE(model->Properties().Items(0)->Properties(), QStringList{"ReadOnly=True"});
}

void TObjectEditorTest::ModelWithoutRowsShowsThePublishedProperties()
{
    // No context and no registered model: the plain model gets the class's own properties.
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(TPerson::staticMetaObject, &container, nullptr);
    QStringList names;
    for (const TProperty *row : helper->ViewModel()->Properties())
        names.append(row->Name());
    QCOMPARE(names, (QStringList{"Name", "Age", "Active"}));
    // context=0 reflects the null context passed above; the build test, which passes one, logs
    // context=1.
    QVERIFY(BuildLog().contains("CreatePages tabs=1 context=0"));
    QVERIFY(BuildLog().contains("AlignLabelList label Name|label Age|label Active"));
}

void TObjectEditorTest::BufferFollowsTheSourceThroughApplyAndCancel()
{
    QObject container;
    // The cast is unchecked and relies on the recording editor creating TRecordingHelper objects.
    auto *helper =
        static_cast<TRecordingHelper *>(FEditor->MakeObjectView(TPerson::staticMetaObject, &container, nullptr));
    // The search is recursive and finds one row helper each for Name, Age and Active. The same row
    // helpers stay in use while the buffer behind them is replaced.
    QList<TRecordingRowHelper *> rows = helper->findChildren<TRecordingRowHelper *>();
    QCOMPARE(rows.size(), 3);
    QObject *fresh = helper->Buffer();
    QVERIFY(qobject_cast<TPerson *>(fresh));
    QCOMPARE(rows.first()->Source(), fresh);

    int bufferChanges = 0;
    QObject listener;
    // Attached after the view is built, so the creation of the first buffer is not counted.
    helper->SetOnBufferChange(TNotifyEvent(&listener, "count", [&](QObject *) { ++bufferChanges; }));

    TPerson source;
    source.SetName("Ann");
    source.SetAge(40);
    helper->SetSource(&source);
    auto *buffer = qobject_cast<TPerson *>(helper->Buffer());
    QVERIFY(buffer && buffer != &source);
    QCOMPARE(buffer->Name(), QString("Ann"));
    // Once for releasing the fresh object, once for the copy.
    QCOMPARE(bufferChanges, 2);
    QCOMPARE(rows.first()->Source(), buffer);
    // The rows detach once although the buffer changed twice.
    QCOMPARE(rows.first()->Detached, 1);

    // Taken after SetSource, so the next check sees just the update caused by the edit: one more
    // call, carrying the property's name, while the source keeps "Ann".
    const int updates = helper->UpdateCount;
    buffer->SetName("Bob");
    QCOMPARE(helper->UpdateCount, updates + 1);
    QCOMPARE(helper->LastUpdatedProperty, QString("Name"));
    QCOMPARE(source.Name(), QString("Ann"));

    // Writes the source's values back into the existing buffer, which is why the buffer pointer is
    // still good to read here.
    helper->Cancel(nullptr);
    QCOMPARE(buffer->Name(), QString("Ann"));

    buffer->SetAge(41);
    QPointer<TPerson> oldBuffer = buffer;
    // Writes the buffer to the source, then replaces the buffer with a new copy. The old one is
    // deleted, so buffer must not be used below. The change count goes from 2 to 4, again one
    // release and one new copy.
    helper->Apply(nullptr);
    QCOMPARE(source.Age(), 41);
    QVERIFY(oldBuffer.isNull());
    QVERIFY(helper->Buffer() != nullptr && helper->Buffer() != &source);
    QCOMPARE(qobject_cast<TPerson *>(helper->Buffer())->Age(), 41);
    QCOMPARE(bufferChanges, 4);
    QCOMPARE(rows.first()->Source(), helper->Buffer());
    // Zero means that the visual updates begun so far have also been ended.
    QCOMPARE(helper->VisualDepth, 0);

    // Detaching the source gives a fresh object again; the source itself is never freed.
    helper->SetSource(nullptr);
    QVERIFY(helper->Buffer() != &source);
    // Age 0 comes from a newly created person; the detached source still holds 41.
    QCOMPARE(qobject_cast<TPerson *>(helper->Buffer())->Age(), 0);
}

void TObjectEditorTest::UnbufferedEditorEditsTheSourceDirectly()
{
    // With OK, Cancel and Apply hidden there is no moment at which edits could be confirmed, so
    // the helper works without a buffer. Showing Reset does not change that, and no buttons are
    // created.
    auto context = std::make_shared<TTestContext>();
    context->MakeModel = [](const QMetaObject &) {
        auto model = ModelWith({{"Name", "Label=Name"}});
        model->SetShowOkButton(false);
        model->SetShowCancelButton(false);
        model->SetShowApplyButton(false);
        model->SetShowResetButton(true);
        return model;
    };
    auto dialog = std::make_shared<TRecordingMessageDialog>();
    // Yes would let a reset go ahead, so the unchanged name and the empty Texts below together
    // show that Reset neither asked nor acted.
    dialog->Answer = TModalResult::mrYes;
    SetMessageDialog(dialog);
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(TResetablePerson::staticMetaObject, &container, context);
    QVERIFY(!BuildLog().join('\n').contains("CreateButtons"));
    QVERIFY(!helper->Buffered());

    TResetablePerson source;
    helper->SetSource(&source);
    // Without buffering, Buffer() is the source object itself, not a copy.
    QCOMPARE(helper->Buffer(), &source);
    int cancels = 0;
    QObject listener;
    helper->SetOnCancelChanges(TNotifyEvent(&listener, "cancel", [&](QObject *) { ++cancels; }));
    source.SetName("Direct");
    // None of the three calls changes the source or swaps the buffer. Cancel still raises its
    // event, hence the count of 1.
    helper->Apply(nullptr);
    helper->Cancel(nullptr);
    helper->Reset(nullptr);
    QCOMPARE(source.Name(), QString("Direct"));
    QCOMPARE(helper->Buffer(), &source);
    QCOMPARE(cancels, 1);
    QVERIFY(dialog->Texts.isEmpty());
}

void TObjectEditorTest::CancelOnAnUnchangedBufferOnlyRaisesTheEvent()
{
    QObject container;
    auto *helper =
        static_cast<TRecordingHelper *>(FEditor->MakeObjectView(TPerson::staticMetaObject, &container, nullptr));
    TPerson source;
    helper->SetSource(&source);
    int cancels = 0;
    QObject listener;
    helper->SetOnCancelChanges(TNotifyEvent(&listener, "cancel", [&](QObject *) { ++cancels; }));
    // Read after SetSource, so updates made while attaching the source do not count. An equal
    // number after Cancel means that nothing was copied back.
    const int updates = helper->UpdateCount;
    helper->Cancel(nullptr);
    QCOMPARE(cancels, 1);
    QCOMPARE(helper->UpdateCount, updates);
}

void TObjectEditorTest::ResetAsksOnlyForResetableBuffers_data()
{
    QTest::addColumn<bool>("resetable");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name");
    // The answer travels as int to match the column type, which QTest checks when the data is
    // added; the test casts it back.
    QTest::newRow("resetable, Yes") << true << int(TModalResult::mrYes) << "Default";
    QTest::newRow("resetable, No") << true << int(TModalResult::mrNo) << "Edited";
    // Answers Yes although no question is expected, so a reset that skipped the class check would
    // show up as a changed name.
    QTest::newRow("not resetable") << false << int(TModalResult::mrYes) << "Edited";
}

void TObjectEditorTest::ResetAsksOnlyForResetableBuffers()
{
    QFETCH(bool, resetable);
    QFETCH(int, answer);
    QFETCH(QString, name);
    auto dialog = std::make_shared<TRecordingMessageDialog>();
    dialog->Answer = static_cast<TModalResult>(answer);
    SetMessageDialog(dialog);
    const QMetaObject &sourceClass = resetable ? TResetablePerson::staticMetaObject : TPerson::staticMetaObject;
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(sourceClass, &container, nullptr);
    // The test keeps ownership; SetSource receives a plain pointer.
    std::unique_ptr<QObject> source = CreateInstanceByRtti(sourceClass);
    helper->SetSource(source.get());
    // Differs from both the source's empty name and the reset value "Default", so the final name
    // tells which path ran.
    static_cast<TPerson *>(helper->Buffer())->SetName("Edited");
    helper->Reset(nullptr);
    QCOMPARE(static_cast<TPerson *>(helper->Buffer())->Name(), name);
    if (resetable) {
        QCOMPARE(dialog->Texts, QStringList{"Reset to default values?"});
        QCOMPARE(dialog->Types.first(), TMsgDlgType::mtWarning);
        QCOMPARE(dialog->Buttons.first(), TMsgDlgButtons(TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo));
    } else {
        QVERIFY(dialog->Texts.isEmpty());
    }
    // Reset works on the buffer alone. The source keeps its empty name because Apply is not
    // called.
    QCOMPARE(static_cast<TPerson *>(source.get())->Name(), QString());
}

void TObjectEditorTest::CustomApplyRaisesAfterApplyWhenApplyingFails()
{
    QObject container;
    auto *helper =
        static_cast<TRecordingHelper *>(FEditor->MakeObjectView(TPerson::staticMetaObject, &container, nullptr));
    TDesignerTarget designer;
    // Binds an event of the helper, by name, to a method of designer, also by name. A renamed
    // event or method is not caught by the compiler.
    ActionBinder().Add(helper, "BeforeApplyChanges", &designer, "BeforeApply");
    ActionBinder().Add(helper, "OnApplyChanges", &designer, "DoApply");
    ActionBinder().Add(helper, "AfterApplyChanges", &designer, "AfterApply");
    // Hands the copying to the OnApplyChanges handler.
    helper->SetCustomApplyChanges(true);
    TPerson source;
    helper->SetSource(&source);
    // Saved before Apply, which can replace the buffer; afterwards the pointer is compared but not
    // dereferenced.
    QObject *buffer = helper->Buffer();
    static_cast<TPerson *>(buffer)->SetName("low");

    helper->Apply(nullptr);
    QCOMPARE(designer.Calls, (QStringList{"Before", "On", "After"}));
    QCOMPARE(designer.Senders.first(), helper);
    QCOMPARE(designer.Sources.first(), &source);
    QCOMPARE(designer.Targets.first(), buffer);
    QCOMPARE(source.Name(), QString("LOW"));

    // Just Calls is emptied. The other lists keep their entries from the first run, which were
    // already checked.
    designer.Calls.clear();
    designer.FailApply = true;
    const int ended = helper->VisualUpdatesEnded;
    // The handler's exception must reach the caller of Apply unchanged, after AfterApplyChanges
    // was raised and the visual update ended. Without that cleanup the depth would stay above
    // zero.
    QCOMPARE(RaisedMessage([&] { helper->Apply(nullptr); }), QString("apply failed"));
    QCOMPARE(designer.Calls, (QStringList{"Before", "On", "After"}));
    QCOMPARE(helper->VisualUpdatesEnded, ended + 1);
    QCOMPARE(helper->VisualDepth, 0);
    // designer is a local object while the binder is reached through a global function, so the
    // bindings are removed before designer is destroyed.
    ActionBinder().RemoveBindingsForObject(&designer);
}

void TObjectEditorTest::SourceOfAnotherClassRaisesAnAssertion()
{
    QObject container;
    TObjectEditorHelper *helper = FEditor->MakeObjectView(TEmployee::staticMetaObject, &container, nullptr);
    TPerson person;
    QVERIFY(RaisedMessage([&] { helper->SetSource(&person); }).startsWith("Assertion failure"));
    // A helper created outside MakeObjectView was never given a class to edit, and refuses a
    // source too. The same holds for the lone row helper below.
    TRecordingHelper bare;
    QVERIFY(RaisedMessage([&] { bare.SetSource(&person); }).startsWith("Assertion failure"));
    TRecordingRowHelper row;
    QVERIFY(RaisedMessage([&] { row.SetSource(&person); }).startsWith("Assertion failure"));
}

void TObjectEditorTest::EditObjectAnswersWhetherTheUserConfirmed_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TObjectEditorTest::EditObjectAnswersWhetherTheUserConfirmed()
{
    QFETCH(bool, confirm);
    QPointer<QObject> form;
    // Plays the user while the form is open: finds the helper inside the form, edits the buffer,
    // then confirms or cancels. The returned value is the form's result, which EditObject passes
    // on.
    FEditor->OnShow = [&](QObject *container) {
        form = container;
        auto *helper = container->findChild<TObjectEditorHelper *>();
        static_cast<TPerson *>(helper->Buffer())->SetName("Changed");
        if (confirm)
            helper->Ok(nullptr);
        else
            helper->Cancel(nullptr);
        return confirm;
    };
    TPerson source;
    source.SetName("Original");
    QCOMPARE(FEditor->EditObject(source, nullptr), confirm);
    // The edit reaches the source through Ok; after Cancel the source keeps "Original" because the
    // change was made to the buffer.
    QCOMPARE(source.Name(), confirm ? QString("Changed") : QString("Original"));
    // The form is created before the view is built inside it, and its name starts with the class
    // name of the source.
    QCOMPARE(BuildLog().first(), QString("CreateFormContainer TPerson_Editor"));
    // The QPointer has become null, so the form no longer exists once EditObject has returned.
    QVERIFY(form.isNull());
}

// Runs on QCoreApplication, so no real widgets can be created here. The moc file is included below
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TObjectEditorTest)
#include "TObjectEditorTest.moc"
