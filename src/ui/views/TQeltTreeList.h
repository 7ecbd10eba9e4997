// The tree list: a tree view with ItemIndex and rounded corners while a skin asks for them.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QTreeView>

#include <functional>

namespace Tallowin {

/// A tree view with ItemIndex (the focused top-level row, −1 without one; an index outside
/// 0..count−1 removes the focus) and OnSelectionChanged. While the corner-radius hook answers
/// r > 0 and 2r is below the width and the height, the window is a rounded rectangle. Owned by its
/// parent widget; main thread.
class TQeltTreeList : public QTreeView
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnSelectionChanged READ OnSelectionChanged WRITE SetOnSelectionChanged)
public:
    explicit TQeltTreeList(QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnSelectionChanged)

    void setModel(QAbstractItemModel *model) override;

    /// The corner radius the skins answer (0 while no hook is installed or no own skin is active).
    static void SetCornerRadiusHook(std::function<int()> hook);
    static int CornerRadius();
    /// Applies or removes the rounded window region.
    void UpdateRegion();

Q_SIGNALS:
    void ItemIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace Tallowin
