// The object-list property editor: a property holding a list of objects is edited in place as a
// grid, one row per item and one column per property the item's model shows, with buttons (and
// keys, and a context menu inside a window with a bar manager) to add, insert, delete, modify in
// a nested editor, reorder, copy and paste the items.
#pragma once

#include "foundation/IAsync.h"
#include "objecteditor/TEditorHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;
class QMenu;

namespace Tallowin {

class IObjectEditorContext;
class TBaseObjectDataSet;
class TDataSource;
class TField;
class TListPropertyHelper;
class TObjectViewModel;
class TQeltPanel;

/// The grid of an object list: the data grid with the model of the item class, whose rows give
/// each column its editor (check box, combo box of a pick-list row, read-only). A QWidget owned
/// by its parent; main thread.
class TQeltListGrid : public TQeltDBGrid
{
    Q_OBJECT
public:
    explicit TQeltListGrid(QWidget *parent = nullptr);
    ~TQeltListGrid() override;

    TObjectViewModel *ViewModel() const { return FViewModel.get(); }
    /// Takes the model of the item class; the columns are set up again from it.
    void SetViewModel(std::unique_ptr<TObjectViewModel> model);
    /// The dataset whose current object a pick-list row is asked with (not owned).
    void SetObjectDataSet(TBaseObjectDataSet *dataSet) { FObjectDataSet = dataSet; }
    TBaseObjectDataSet *ObjectDataSet() const { return FObjectDataSet; }

    /// The 0-based record indexes of the selected rows in the order they were selected; with no
    /// selection and at least one record, the current record's index alone.
    QList<int> SelectedRowIndexes() const;
    /// Selects exactly the rows of those record indexes.
    void SelectRows(const QList<int> &indexes);

protected:
    void InitColumn(int column) override;

private:
    std::unique_ptr<TObjectViewModel> FViewModel;
    TBaseObjectDataSet *FObjectDataSet = nullptr; // the helper's, which outlives the grid
};

/// A context-menu item of a list: it runs its button's command, and reacts to its shortcut only
/// while the grid (or a control in it) has the focus. Owned by the helper's menu.
class TListClipboardAction : public QAction
{
    Q_OBJECT
public:
    TListClipboardAction(TListPropertyHelper &helper, TQeltButton *button, QObject *parent);

    TQeltButton *Button() const { return FButton; }
    /// The button's caption, enabled state and visibility.
    void CopyFromButton();

private:
    void Run();

    TListPropertyHelper &FHelper;
    QPointer<TQeltButton> FButton;
};

/// The helper of one object-list row: it owns the dataset over the list, the grid, the button
/// refresh timer and the context menu, and carries out the eight commands. Owned by the
/// object-editor helper; main thread.
class TListPropertyHelper : public TPropertyEditorHelper
{
    Q_OBJECT
public:
    explicit TListPropertyHelper(QObject *parent = nullptr);
    ~TListPropertyHelper() override;

    TQeltListGrid *Grid() const { return FGrid; }
    TBaseObjectDataSet *ObjectDataSet() const { return FObjectDataSet.get(); }
    TDataSource *DataSource() const { return FDataSource.get(); }
    const std::shared_ptr<IObjectEditorContext> &Context() const { return FContext; }
    void SetContext(std::shared_ptr<IObjectEditorContext> value) { FContext = std::move(value); }
    /// The MIME name of the list's rows on the clipboard; empty when copy and paste are off.
    const QString &ClipboardFormat() const { return FClipboardFormat; }
    void SetClipboardFormat(const QString &value) { FClipboardFormat = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Pasting() const { return FPasting; }
    QMenu *PopupMenu() const;
    const QList<TListClipboardAction *> &PopupItems() const { return FPopupItems; }
    QTimer &ButtonsTimer() { return FButtonsTimer; }

    TQeltButton *AddButton() const { return FAddButton; }
    TQeltButton *InsertButton() const { return FInsertButton; }
    TQeltButton *DeleteButton() const { return FDeleteButton; }
    TQeltButton *ModifyButton() const { return FModifyButton; }
    TQeltButton *MoveUpButton() const { return FMoveUpButton; }
    TQeltButton *MoveDownButton() const { return FMoveDownButton; }
    TQeltButton *CopyButton() const { return FCopyButton; }
    TQeltButton *PasteButton() const { return FPasteButton; }
    /// The buttons in their order: Add, Insert, Delete, Modify, Move Up, Move Down, Copy, Paste.
    QList<TQeltButton *> Buttons() const;
    void SetButtons(const QList<TQeltButton *> &buttons);

    /// Takes the grid (watched: a destroyed grid is forgotten and the timer stops) and shows the
    /// dataset in it; its keys are handled here from now on.
    void SetGrid(TQeltListGrid *grid);
    /// Builds the context menu over the buttons and makes it the grid's.
    void CreatePopupMenu();

    /// Sets the buttons' enabled states from the dataset, the selection and the clipboard.
    void RefreshButtons();
    /// Asks for one RefreshButtons on the main loop; requests meanwhile are coalesced.
    void QueueRefreshButtons();

    // The commands (sender: the button or menu item; unused).
    Q_INVOKABLE void AddClick(QObject *sender);
    Q_INVOKABLE void InsertClick(QObject *sender);
    Q_INVOKABLE void DeleteClick(QObject *sender);
    Q_INVOKABLE void ModifyClick(QObject *sender);
    Q_INVOKABLE void MoveUpClick(QObject *sender);
    Q_INVOKABLE void MoveDownClick(QObject *sender);
    Q_INVOKABLE void CopyClick(QObject *sender);
    Q_INVOKABLE void PasteClick(QObject *sender);

protected:
    void AttachSource() override;
    void DetachSource() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TFieldChangeLink;
    friend class TFieldChangeLink;

    /// Appends (or inserts before the current record) a posted item and edits it; a cancelled
    /// edit deletes it again.
    void AddItem(bool append);
    /// The field-change rule: a Boolean turned null becomes true, then a pending edit or insert
    /// is posted unless a paste is running.
    void FieldChanged(TField *field);
    bool HandleKey(QKeyEvent *event);
    bool ClipboardHoldsFormat() const;
    bool HasRecords() const;
    bool IsBrowsing() const;
    void GridDestroyed();

    QPointer<TQeltListGrid> FGrid;
    std::unique_ptr<TDataSource> FDataSource;
    std::unique_ptr<TBaseObjectDataSet> FObjectDataSet;
    std::unique_ptr<TFieldChangeLink> FFieldLink;
    std::shared_ptr<IObjectEditorContext> FContext;
    QPointer<TQeltButton> FInsertButton, FAddButton, FDeleteButton, FModifyButton, FMoveUpButton, FMoveDownButton,
        FCopyButton, FPasteButton;
    QString FClipboardFormat;
    QPointer<QWidget> FPopupMenu;              // a QMenu, the grid's child
    QList<TListClipboardAction *> FPopupItems; // the menu's children
    bool FPasting = false;
    bool FReadOnly = false;
    QTimer FButtonsTimer;
    // The deferred button refresh after a move of the dataset.
    std::shared_ptr<IAsync> FAsync;
    TStoredProc FRefreshProc;
};

/// Class-typed properties whose class descends from TQeltObjectListBase: a grid over the list
/// eleven text-box heights tall with a button panel on its right. Attributes: "Sortable" (Move
/// Up and Move Down), "AllowCopyPaste" (Copy, Paste and the clipboard keys), "ReadOnly" (no
/// buttons, no menu, no editing). Rows are separated by lines.
class TVclObjectListPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclObjectListPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    /// Raises an assertion failure for an empty property name or a container that is not a widget.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    int GetHeightUnits(TProperty &) const override { return 11; }
    bool RequiresSeparators() const override { return true; }
};

/// The clipboard format of a list property: "QELT_LIST_" + the property's class name when it is
/// class-typed, else the edited class's name + "." + the property name.
QString ListClipboardFormat(const QMetaObject &sourceClass, const QString &propertyName);

} // namespace Tallowin
