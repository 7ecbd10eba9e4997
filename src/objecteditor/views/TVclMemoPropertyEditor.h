// The memo property editor: texts of many lines and string lists, in a plain memo or in a code
// memo with line numbers and, for SQL, the SQLite highlighter.
#pragma once

#include "objecteditor/views/TPropertyHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"

#include <QFrame>
#include <QPointer>

#include <memory>

namespace Tallowin {

class IUISettings;

/// The frame around a memo row: a raised outer and a lowered inner bevel, one pixel each.
class TMemoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TMemoFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// The row helper of a memo. While it has a source it binds the memo's "Lines" (a string-list
/// property) or "Text" (a text property) both ways, the UI settings' editor font, tab width,
/// smart tabs and word wrap one way to the memo; the code memo follows the changes of the
/// editors' colour schemes itself. A right button press on a code memo opens the main window's
/// text popup when that service is registered. Owned by the object-editor helper; main thread.
class TMemoPropertyHelper : public TPropertyHelper
{
    Q_OBJECT
    Q_PROPERTY(QWidget *Memo READ Memo)
public:
    explicit TMemoPropertyHelper(QObject *parent = nullptr) : TPropertyHelper(parent) {}
    ~TMemoPropertyHelper() override;

    /// The memo (a TQeltSynMemo or a TQeltMemo); null before SetMemo.
    QWidget *Memo() const { return FMemo; }
    /// The memo edits a string-list property (its "Lines") or a text property (its "Text").
    void SetMemo(QWidget *memo, bool stringList);

    /// Recolours the code memo's highlighter for the editor theme.
    Q_INVOKABLE void HighlightersChange(QObject *sender);

protected:
    /// Raises an assertion failure for a source set before the memo exists.
    void AttachSource() override;
    void DetachSource() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FMemo;
    // The settings the memo follows while there is a source.
    std::shared_ptr<IUISettings> FSettings;
};

/// QStringList properties, and text properties whose row is a multi-line TStringProperty: a
/// framed memo ten text-box heights tall. Attributes: "Syntax" (non-empty: a code memo; "SQL":
/// with the SQLite highlighter), "ReadOnly", "ShowGutter" (code memo; on unless "False").
class TVclMemoPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclMemoPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    /// Raises an assertion failure for a container that is not a widget.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    int GetHeightUnits(TProperty &) const override { return 10; }
};

} // namespace Tallowin
