// A headless object editor for the build and buffer tests: every builder call is written to a
// log as one line, containers are plain QObjects named after what they stand for.
#pragma once

#include "objecteditor/EnumerationInfo.h"
#include "objecteditor/TEditorHelper.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TProperty.h"

#include <QStringList>

namespace ObjectEditorFixtures {

/// The log all recording parts write to.
inline QStringList &BuildLog()
{
    // A function-local static in an inline function is one object for all translation units, built
    // at the first call. Nothing in this header empties it, so lines of an earlier build stay in
    // front until a caller clears the list.
    static QStringList log;
    return log;
}

/// A helper whose button updates are counted.
class TRecordingHelper : public Tallowin::TObjectEditorHelper
{
    Q_OBJECT
public:
    using TObjectEditorHelper::TObjectEditorHelper;
    // Shutdown runs here, while the overrides and counters below still exist; once the base
    // destructor has begun, a virtual call would reach the base version instead.
    ~TRecordingHelper() override { Shutdown(); }

    // Keeps a running count but just the name of the latest property, so a test that needs the
    // earlier names has to look after each change.
    void UpdateButtons(QObject *sender, const QString &propertyName) override
    {
        Q_UNUSED(sender);
        ++UpdateCount;
        LastUpdatedProperty = propertyName;
    }
    void MapListBoxToPageControl() override { BuildLog().append("MapListBoxToPageControl"); }
    // Begin and end move the depth in opposite directions, so balanced calls bring it back to 0.
    // Two nested pairs leave VisualDepth at 0 and VisualUpdatesEnded at 2, because inner ends
    // count too.
    void BeginVisualUpdate() override { ++VisualDepth; }
    void EndVisualUpdate() override
    {
        --VisualDepth;
        ++VisualUpdatesEnded;
    }

    int VisualDepth = 0;
    int VisualUpdatesEnded = 0;
    int UpdateCount = 0;
    QString LastUpdatedProperty;
};

/// The helper of one recorded row: it logs when it follows a new buffer.
class TRecordingRowHelper : public Tallowin::TPropertyEditorHelper
{
    Q_OBJECT
public:
    using TPropertyEditorHelper::TPropertyEditorHelper;
    // The source is dropped while this class is still whole, so a virtual call made on the way
    // lands in the overrides below.
    ~TRecordingRowHelper() override { SetSource(nullptr); }

    int Attached = 0;
    int Detached = 0;

protected:
    // A call without a source is not counted, so Attached tells how often the row followed a real
    // buffer; DetachSource applies the same test.
    void AttachSource() override
    {
        if (Source())
            ++Attached;
    }
    void DetachSource() override
    {
        if (Source())
            ++Detached;
    }
};

/// Claims rows by a test of its own; builds a TRecordingRowHelper.
class TRecordingPropertyEditor : public Tallowin::TPropertyEditor
{
    Q_OBJECT
public:
    using TPropertyEditor::TPropertyEditor;

    // The container must not be null, since its object name goes into the log. The row helper is
    // handed the editor's helper and is not deleted here.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                           Tallowin::TObjectEditorHelper &helper, QObject *container,
                           Tallowin::TProperty &prop) const override
    {
        Q_UNUSED(sourceClass);
        Q_UNUSED(prop);
        auto *rowHelper = new TRecordingRowHelper(&helper);
        rowHelper->SetPropertyName(propertyName);
        // metaObject() is virtual, so the line names the most derived editor, and section keeps
        // what follows the last "::". With a container named "row Active" this gives
        // "AddPropertyEditor TTestBooleanEditor Active in row Active".
        BuildLog().append(QStringLiteral("AddPropertyEditor %1 %2 in %3")
                              .arg(QString::fromLatin1(metaObject()->className()).section("::", -1), propertyName,
                                   container->objectName()));
    }
};

/// Boolean properties.
class TTestBooleanEditor : public TRecordingPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestBooleanEditor(QObject *parent = nullptr) : TRecordingPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, Tallowin::TProperty &) const override
    {
        // Compares the exact meta type, so an int property is left to another editor even though
        // it converts to bool.
        return propInfo.metaType() == QMetaType::fromType<bool>();
    }
};

/// Sets, with separators.
class TTestCheckListEditor : public TRecordingPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestCheckListEditor(QObject *parent = nullptr) : TRecordingPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, Tallowin::TProperty &) const override
    {
        return Tallowin::IsSetProperty(propInfo);
    }
    bool RequiresSeparators() const override { return true; }
};

/// Integers and texts.
class TTestValueEditor : public TRecordingPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestValueEditor(QObject *parent = nullptr) : TRecordingPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, Tallowin::TProperty &) const override
    {
        // Exact types again: qint64 or an identifier string is not claimed, although either could
        // be edited as a number or text.
        return propInfo.metaType() == QMetaType::fromType<int>() ||
               propInfo.metaType() == QMetaType::fromType<QString>();
    }
};

/// Never claims a row by itself: only a row's EditorClass uses it (as the theme editor).
class TTestThemeEditor : public TRecordingPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestThemeEditor(QObject *parent = nullptr) : TRecordingPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &, Tallowin::TProperty &) const override { return false; }
};

/// The recording builder.
class TRecordingObjectEditor : public Tallowin::TObjectEditor
{
public:
    void CreatePageList(QObject *container, Tallowin::TObjectEditorHelper &helper) override
    {
        Q_UNUSED(container);
        BuildLog().append("CreatePageList " + helper.Pages().join('|'));
    }
    void ClearContainer(QObject *container) override
    {
        BuildLog().append("ClearContainer");
        qDeleteAll(container->children());
    }
    QObject *CreatePropertyPanel(QObject *groupContainer, Tallowin::TProperty &prop, Tallowin::TObjectEditorHelper &,
                                 const Tallowin::TPropertyEditor &) override
    {
        BuildLog().append("CreatePropertyPanel " + prop.Name());
        // The returned object is named "row " plus the property, and that name reappears in the
        // lines of whatever is logged with this row as its container.
        return Named(groupContainer, "row " + prop.Name());
    }
    // Container i belongs to page i of helper.Pages(), so the loop has to keep that order. The
    // flags print as 1 or 0, as in "CreatePages tabs=1 context=0".
    void CreatePages(QObject *container, Tallowin::TObjectEditorHelper &helper, Tallowin::IObjectEditorContext *context,
                     bool showTabs) override
    {
        BuildLog().append(QStringLiteral("CreatePages tabs=%1 context=%2").arg(showTabs).arg(context != nullptr));
        for (int i = 0; i < helper.Pages().size(); ++i)
            helper.SetPageContainer(i, Named(container, "page " + helper.Pages().at(i)));
    }
    // Logs and names the label by the row's "Label" value, while the panel and hint lines use the
    // property name; the two can differ.
    QObject *CreatePropertyLabel(Tallowin::TProperty &prop, QObject *rowContainer,
                                 Tallowin::TObjectEditorHelper &) override
    {
        BuildLog().append("CreatePropertyLabel " + prop.GetValue("Label"));
        return Named(rowContainer, "label " + prop.GetValue("Label"));
    }
    void ApplyPropertyHint(Tallowin::TProperty &prop, QObject *) override
    {
        BuildLog().append("ApplyPropertyHint " + prop.Name());
    }
    void AlignLabelList(const QList<QObject *> &labels) override
    {
        // The names already carry the prefix from CreatePropertyLabel, so two labels give
        // "AlignLabelList label Name|label Age".
        QStringList names;
        for (const QObject *label : labels)
            names.append(label->objectName());
        BuildLog().append("AlignLabelList " + names.join('|'));
    }
    void SetContainerTitle(QObject *, const Tallowin::TObjectViewModel &model) override
    {
        BuildLog().append("SetContainerTitle " + model.Title());
    }
    void FitContainer(QObject *, const Tallowin::TObjectViewModel &) override { BuildLog().append("FitContainer"); }
    void CreateButtons(QObject *, Tallowin::TObjectEditorHelper &, bool showOk, bool showCancel, bool showApply,
                       bool showReset) override
    {
        // Four digits in the order OK, Cancel, Apply, Reset: a form with the first two buttons
        // logs "CreateButtons 1100".
        BuildLog().append(
            QStringLiteral("CreateButtons %1%2%3%4").arg(showOk).arg(showCancel).arg(showApply).arg(showReset));
    }
    QObject *CreateGroup(QObject *pageContainer, const QString &groupName, Tallowin::TObjectEditorHelper &,
                         bool alignToClient) override
    {
        // The first arg call fills both texts and the second one the flag, which prints as 1 or 0.
        // The page must not be null, as its name is read.
        BuildLog().append(QStringLiteral("CreateGroup %1 in %2 client=%3")
                              .arg(groupName, pageContainer->objectName())
                              .arg(alignToClient));
        return Named(pageContainer, "group " + groupName);
    }
    Tallowin::TObjectEditorHelper *CreateHelper(QObject *container) override
    {
        BuildLog().append("CreateHelper");
        return new TRecordingHelper(container);
    }
    void EndGroup(QObject *groupContainer, const QList<QObject *> &rows) override
    {
        // Logs how many rows the group received, not which ones; their names are in the
        // CreatePropertyPanel lines.
        BuildLog().append(QStringLiteral("EndGroup %1 rows=%2").arg(groupContainer->objectName()).arg(rows.size()));
    }
    void CreateSeparator(QObject *, Tallowin::TObjectEditorHelper &) override { BuildLog().append("CreateSeparator"); }
    std::unique_ptr<QObject> CreateFormContainer(const QString &name) override
    {
        BuildLog().append("CreateFormContainer " + name);
        // The form has no parent, so the caller's unique_ptr is its sole owner; objects that Named
        // creates under it are deleted with it.
        auto form = std::make_unique<QObject>();
        form->setObjectName(name);
        return form;
    }
    bool ShowFormContainer(QObject *container) override
    {
        BuildLog().append("ShowFormContainer");
        // Without a handler the form answers false, as if cancelled, so a test that expects OK has
        // to set OnShow first.
        return OnShow ? OnShow(container) : false;
    }

    /// What "showing" the form does: the test edits the buffer and answers OK or Cancel.
    std::function<bool(QObject *container)> OnShow;

private:
    // The parent owns the new object. It must be a live QObject, for with a null parent nobody
    // would delete the result.
    static QObject *Named(QObject *parent, const QString &name)
    {
        auto *object = new QObject(parent);
        object->setObjectName(name);
        return object;
    }
};

} // namespace ObjectEditorFixtures
