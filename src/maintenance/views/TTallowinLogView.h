// The SQL log tab's view: the log's read-only grid above a panel with the Clear button.
#pragma once

#include "platform/dataaccess/TDataSource.h"
#include "ui/views/TViewPanel.h"

#include <memory>

namespace Tallowin {

class TQeltButton;
class TSQLiteDBGrid;
class TUxGuideNotify;

/// Built inside the tab's container (its owner), which it fills. Laid out again whenever the
/// layout metrics change. Main thread.
class TTallowinLogView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(bool ShowCellHints READ ShowCellHints WRITE SetShowCellHints)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClear READ OnClear WRITE SetOnClear)
public:
    explicit TTallowinLogView(QWidget *container);
    ~TTallowinLogView() override;

    bool ShowCellHints() const;
    void SetShowCellHints(bool value);
    /// Raised by the Clear button.
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClear)

    TDataSource *DataSource() { return &FDataSource; }
    TSQLiteDBGrid *Grid() const { return FGrid; }
    TQeltButton *ClearButton() const { return FClearButton; }
    QWidget *BottomPanel() const { return FBottomPanel; }

private:
    static void Relayout(QObject *target);
    void LayoutControls();

    TDataSource FDataSource;
    TSQLiteDBGrid *FGrid = nullptr;      // child
    QWidget *FBottomPanel = nullptr;     // child
    TQeltButton *FClearButton = nullptr; // child of the bottom panel
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;
};

} // namespace Tallowin
