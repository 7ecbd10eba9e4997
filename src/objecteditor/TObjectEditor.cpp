/*
 * Builds an editing view for an object from a view model and runs it as a dialog. EditObject makes
 * a container, has MakeObjectView fill it, then gives the source to the helper and shows the
 * container. MakeObjectView gets the model, sets up the helper and goes down through pages, groups
 * and rows, where a property editor adds the controls of a row. The active editor and the
 * registered property kinds are shared by the whole program, so both have to be set up before the
 * first edit.
 */
#include "objecteditor/TObjectEditor.h"

#include "foundation/TIdentString.h"
#include "foundation/TRtti.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TBaseListProperty.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFieldListProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TStringProperty.h"

#include <mutex>

namespace Tallowin {

namespace {

std::shared_ptr<TObjectEditor> &ActiveEditor()
{
    static std::shared_ptr<TObjectEditor> editor;
    return editor;
}

const QString PageAttribute = QStringLiteral("Page");
const QString GroupAttribute = QStringLiteral("Group");

/// The distinct values in order of first occurrence, duplicates recognised ignoring case.
void AddDistinct(QStringList &names, const QString &name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names.append(name);
}

// Has to ignore case as AddDistinct does: of "Main" and "main" only the first spelling is kept as
// a name, and rows with the other spelling are found through this comparison.
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void TObjectEditor::RegisterPropertyEditor(std::unique_ptr<TPropertyEditor> editor)
{
    RegisterPropertyEditorInstance(std::move(editor));
}

void TObjectEditor::RegisterAttribute(const QMetaObject &propertyClass, TPropertyKindTest handles)
{
    RegisterPropertyKind(propertyClass, handles);
}

void TObjectEditor::ApplyPropertyHint(TProperty &prop, QObject *rowContainer)
{
    Q_UNUSED(prop);
    Q_UNUSED(rowContainer);
}

// Does nothing by default; called last for a group, with the containers of the rows that were
// built, so the list is empty when every row was skipped.
void TObjectEditor::EndGroup(QObject *groupContainer, const QList<QObject *> &rows)
{
    Q_UNUSED(groupContainer);
    Q_UNUSED(rows);
}

// The context is asked first, then the class registered for sourceClass, and a plain
// TObjectViewModel is the last resort. A context that returns null, as TInputQueryContext does for
// other classes, simply passes the choice on.
std::unique_ptr<TObjectViewModel> TObjectEditor::CreateViewModel(const QMetaObject &sourceClass,
                                                                 const std::shared_ptr<IObjectEditorContext> &context)
{
    std::unique_ptr<TObjectViewModel> model;
    if (context)
        model = context->CreateViewModel(sourceClass);
    if (!model) {
        const QMetaObject *modelClass = FindViewModelClass(sourceClass);
        std::unique_ptr<QObject> made =
            CreateInstanceByRtti(modelClass ? *modelClass : TObjectViewModel::staticMetaObject);
        // The cast is unchecked, so a registered model class must descend from TObjectViewModel.
        model.reset(static_cast<TObjectViewModel *>(made.release()));
    }
    if (context && context->GetReadOnly()) {
        for (TProperty *row : model->Properties())
            row->SetValue(QStringLiteral("ReadOnly"), QStringLiteral("True"));
    }
    return model;
}

TObjectEditorHelper *TObjectEditor::MakeObjectView(const QMetaObject &sourceClass, QObject *container,
                                                   const std::shared_ptr<IObjectEditorContext> &context)
{
    TALLOWIN_REQUIRE(container != nullptr);
    ClearContainer(container);
    std::unique_ptr<TObjectViewModel> model = CreateViewModel(sourceClass, context);
    // A plain model describes QObject, so the rows come from the edited class itself.
    if (model->Properties().Count() == 0)
        AddPublishedProperties(*model, sourceClass);
    TALLOWIN_REQUIRE(model->ShowList() || model->ShowTabs());
    SetContainerTitle(container, *model);

    TObjectEditorHelper *helper = CreateHelper(container);
    TALLOWIN_REQUIRE(helper != nullptr);
    // Taken before the move below, which leaves model null; the reference stays on the same
    // object, now held by the helper.
    TObjectViewModel &rows = *model;
    helper->SetContext(context);
    helper->SetBuffered(rows.ShowOkButton() || rows.ShowCancelButton() || rows.ShowApplyButton());
    helper->SetSourceClass(&sourceClass);
    helper->SetViewModel(std::move(model));

    // Reset alone creates no buttons: it is passed on only when OK, Cancel or Apply is shown, the
    // same test that turns buffering on.
    if (rows.ShowOkButton() || rows.ShowCancelButton() || rows.ShowApplyButton())
        CreateButtons(container, *helper, rows.ShowOkButton(), rows.ShowCancelButton(), rows.ShowApplyButton(),
                      rows.ShowResetButton());

    QStringList pages;
    // Rows with Page values "Main", "main" and "Extra" give two pages, "Main" and "Extra", in that
    // order; an empty Page counts as a page too.
    for (const TProperty *row : rows.Properties())
        AddDistinct(pages, row->GetValue(PageAttribute));
    helper->SetPages(pages);
    if (rows.ShowList() && pages.size() > 1)
        CreatePageList(container, *helper);
    CreatePages(container, *helper, context.get(), rows.ShowTabs());
    for (const QString &page : pages) {
        QList<QObject *> labels;
        BuildPage(*helper, page, labels);
        helper->AddLabelList(labels);
    }
    helper->AlignLabels();
    helper->MapListBoxToPageControl();
    if (!helper->Buffer())
        helper->LoadBuffer();
    FitContainer(container, rows);
    return helper;
}

// Groups appear in the order of their first row in the model, so the rows of one group need not be
// adjacent.
void TObjectEditor::BuildPage(TObjectEditorHelper &helper, const QString &pageName, QList<QObject *> &labels)
{
    QStringList groups;
    for (const TProperty *row : helper.ViewModel()->Properties()) {
        if (SameName(row->GetValue(PageAttribute), pageName))
            AddDistinct(groups, row->GetValue(GroupAttribute));
    }
    for (const QString &group : groups)
        BuildGroup(helper, pageName, labels, group);
}

void TObjectEditor::BuildGroup(TObjectEditorHelper &helper, const QString &pageName, QList<QObject *> &labels,
                               const QString &groupName)
{
    const TObjectViewModel &model = *helper.ViewModel();
    const QMetaObject &sourceClass = *helper.SourceClass();
    QObject *pageContainer = helper.GetContainer(pageName);
    bool alignToClient = false;
    // One row with AlignToClient on is enough for the whole group; the scan comes first because
    // CreateGroup needs the answer before any row is built.
    for (const TProperty *row : model.Properties()) {
        if (SameName(row->GetValue(PageAttribute), pageName) && SameName(row->GetValue(GroupAttribute), groupName) &&
            row->IsOn(QStringLiteral("AlignToClient")))
            alignToClient = true;
    }
    QObject *groupContainer = CreateGroup(pageContainer, groupName, helper, alignToClient);
    QList<QObject *> rowContainers;
    const TPropertyEditor *previous = nullptr;
    for (TProperty *row : model.Properties()) {
        // A model row whose name is no published property of the source class is skipped without
        // an error, as is one that belongs to another page or group or is hidden.
        const QMetaProperty propInfo = FindPublishedProperty(sourceClass, row->Name());
        if (!propInfo.isValid() || !SameName(row->GetValue(PageAttribute), pageName) ||
            !SameName(row->GetValue(GroupAttribute), groupName) || !row->IsNotOff(QStringLiteral("ShowInEditor")))
            continue;
        const TPropertyEditor *editor =
            row->EditorClass() ? PropertyEditorOf(row->EditorClass()) : FindPropertyEditor(propInfo, *row);
        if (!editor)
            continue;
        // previous is the editor of the last row actually built, so skipped rows cause no
        // separator and the first row has none above it. Either neighbour can ask for one.
        if (previous && (previous->RequiresSeparators() || editor->RequiresSeparators()))
            CreateSeparator(groupContainer, helper);
        QObject *rowContainer = CreatePropertyPanel(groupContainer, *row, helper, *editor);
        if (!row->GetValue(QStringLiteral("Label")).isEmpty())
            labels.append(CreatePropertyLabel(*row, rowContainer, helper));
        editor->AddPropertyEditor(sourceClass, row->Name(), helper, rowContainer, *row);
        ApplyPropertyHint(*row, rowContainer);
        rowContainers.append(rowContainer);
        previous = editor;
    }
    EndGroup(groupContainer, rowContainers);
}

bool TObjectEditor::EditObject(QObject &source, const std::shared_ptr<IObjectEditorContext> &context)
{
    std::unique_ptr<QObject> container = CreateFormContainer(ClassNameOf(source) + QStringLiteral("_Editor"));
    TObjectEditorHelper *helper = MakeObjectView(*source.metaObject(), container.get(), context);
    // Set only after the view is built, so the rows exist when the helper receives the object.
    helper->SetSource(&source);
    return ShowFormContainer(container.get());
}

TObjectEditor &ObjectEditorClass()
{
    // Requires an earlier SetObjectEditorClass with a non-null editor; HasObjectEditorClass tells
    // whether that holds.
    TALLOWIN_REQUIRE(ActiveEditor() != nullptr);
    return *ActiveEditor();
}

bool HasObjectEditorClass()
{
    return ActiveEditor() != nullptr;
}

void SetObjectEditorClass(std::shared_ptr<TObjectEditor> editor)
{
    ActiveEditor() = std::move(editor);
}

void RegisterPropertyKinds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterIdentStringType();
        // TFileName and TDirectoryName are metatypes of their own, so QVariant needs these
        // converters to turn them into text and back.
        QMetaType::registerConverter<TFileName, QString>([](const TFileName &value) { return value.Value; });
        QMetaType::registerConverter<QString, TFileName>([](const QString &value) { return TFileName(value); });
        QMetaType::registerConverter<TDirectoryName, QString>([](const TDirectoryName &value) { return value.Value; });
        QMetaType::registerConverter<QString, TDirectoryName>(
            [](const QString &value) { return TDirectoryName(value); });
        TObjectEditor::RegisterAttribute<TProperty>();
        TObjectEditor::RegisterAttribute<TStringProperty>();
        TObjectEditor::RegisterAttribute<TFileNameProperty>();
        TObjectEditor::RegisterAttribute<TBaseListProperty>();
        TObjectEditor::RegisterAttribute<TPickListProperty>();
        TObjectEditor::RegisterAttribute<TCheckListProperty>();
        TObjectEditor::RegisterAttribute<TDirectoryNameProperty>();
        TObjectEditor::RegisterAttribute<TFieldListProperty>();
        TObjectEditor::RegisterAttribute<TCommandProperty>();
    });
}

} // namespace Tallowin
