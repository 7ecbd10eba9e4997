// The data navigator of the product's views: a bar of sixteen buttons that move between the
// records of a dataset and insert, delete, edit, post, cancel and refresh them.
#pragma once

#include "foundation/TEvent.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QToolButton;

namespace Tallowin {

class TDataSource;
class TDataSet;

/// A click on a navigator button (sender, button index); clearing doContinue skips the
/// button's own action.
using TNavigatorButtonClickEvent = std::function<void(QObject *sender, int index, bool &doContinue)>;

/// The navigator bar. Button indexes: 0 First, 1 Prior page, 2 Prior, 3 Next, 4 Next page,
/// 5 Last, 6 Insert, 7 Append, 8 Delete, 9 Edit, 10 Post, 11 Cancel, 12 Refresh, 13 Save
/// bookmark, 14 Go to bookmark, 15 Filter. The buttons follow the data source's dataset: moving
/// buttons while browsing away from that end, editing buttons by the dataset's state. A QWidget
/// owned by its parent; main thread.
class TQeltDBNavigator : public QWidget
{
    Q_OBJECT

public:
    enum TButton {
        nbFirst,
        nbPriorPage,
        nbPrior,
        nbNext,
        nbNextPage,
        nbLast,
        nbInsert,
        nbAppend,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh,
        nbSaveBookmark,
        nbGotoBookmark,
        nbFilter,
        ButtonTotal
    };

    explicit TQeltDBNavigator(QWidget *parent = nullptr);
    ~TQeltDBNavigator() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *value);
    /// The number of buttons the layout sizes the bar by: always 14.
    static int ButtonCount() { return 14; }
    /// Raised before a button's own action (null: the action runs).
    TNavigatorButtonClickEvent OnButtonClick;
    QToolButton *Button(int index) const;
    /// Shows or hides one button.
    void SetButtonVisible(int index, bool visible);
    /// Presses a button as a click would: OnButtonClick, then its action unless stopped.
    void BtnClick(int index);
    /// Records moved by the page buttons.
    int PageSize() const { return FPageSize; }
    void SetPageSize(int value) { FPageSize = value; }
    /// Enables the buttons for the dataset's current state.
    void UpdateButtons();

private:
    class TLink;
    void DefaultAction(int index);

    std::unique_ptr<TLink> FLink;
    std::array<QToolButton *, ButtonTotal> FButtons{}; // children
    int FPageSize = 10;
    QByteArray FBookmark;
    bool FHasBookmark = false;
};

} // namespace Tallowin
