// The highlighter-list property editor: the colour schemes of the code editors in an object
// editor row, with the scheme editor its "Modify" button opens.
#pragma once

#include "foundation/TEvent.h"
#include "objecteditor/views/TPropertyHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/QsciScintilla_p.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;

namespace Tallowin {

class TColorBox;
class TSynCustomHighlighter;

/// Edits the schemes of a highlighter list in place: a scheme chosen by its display name, its
/// attributes by caption with foreground, background, bold, italic and underline, and the
/// language's sample text previewed live in the scheme's colours. Main thread.
class THighlighterSchemeEditor : public QDialog
{
    Q_OBJECT
public:
    /// list must outlive the dialog.
    explicit THighlighterSchemeEditor(TQeltSyntaxHighlighterList &list, QWidget *parent = nullptr);

    /// Shows the scheme of that display name; false when there is none.
    bool SelectScheme(const QString &displayName);
    /// Shows the attribute of that caption of the current scheme; false when there is none.
    bool SelectAttribute(const QString &caption);
    TSynCustomHighlighter *CurrentScheme() const;
    QsciScintilla *Preview() const { return FPreview; }

private:
    void SchemeChosen(int index);
    void AttributeChosen();
    void AttributeEdited();
    void RefreshPreview();

    TQeltSyntaxHighlighterList &FList;
    QComboBox *FSchemes;
    QListWidget *FAttributes;
    TColorBox *FForeground;
    TColorBox *FBackground;
    QCheckBox *FBold;
    QCheckBox *FItalic;
    QCheckBox *FUnderline;
    QsciScintilla *FPreview;
    QsciLexer *FLexer = nullptr; // child of the preview
    bool FLoading = false;
};

/// The row helper of a highlighter list: the schemes by display name, and the scheme editor.
/// Modify edits a copy; OK makes the copy the helper's list and raises OnChange, which writes
/// it to the property; Cancel drops it. Owned by the object-editor helper; main thread.
class THighlighterListPropertyHelper : public TPropertyHelper
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltSyntaxHighlighterList *Highlighters READ Highlighters WRITE SetHighlighters)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit THighlighterListPropertyHelper(QObject *parent = nullptr) : TPropertyHelper(parent) {}

    TQeltSyntaxHighlighterList *Highlighters() const { return FHighlighters; }
    void SetHighlighters(TQeltSyntaxHighlighterList *value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    void SetSchemeList(QListWidget *list);

    /// Opens the scheme editor on a copy of the list.
    Q_INVOKABLE void Modify();
    /// Runs the scheme editor; replaceable so that tests drive it. Returns false on cancel.
    static std::function<bool(THighlighterSchemeEditor &editor)> &RunSchemeEditor();

private:
    void ShowSchemes();

    QPointer<TQeltSyntaxHighlighterList> FHighlighters;
    TQeltSyntaxHighlighterList FEdited; // the copy the last accepted edit produced
    QPointer<QListWidget> FSchemeList;
    TNotifyEvent FOnChange;
};

/// TQeltSyntaxHighlighterList properties: a panel with the "Modify" button on top (hidden for a
/// read-only row) and the schemes below; ten text-box heights.
class TVclHighlighterListPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclHighlighterListPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    /// Raises an assertion failure for a container that is not a widget.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    int GetHeightUnits(TProperty &) const override { return 10; }
};

} // namespace Tallowin
