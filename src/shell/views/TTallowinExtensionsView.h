// The Extensions tab's view: the extension list above, the functions and collations of the
// selected extension side by side below it.
#pragma once

#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TViewPanel.h"

#include <memory>

class QMenu;

namespace Tallowin {

class TDataSource;
class TQeltDBGrid;
class TQeltSplitter;
class TUxGuideNotify;

/// A group box whose Height the persisted view properties keep, and whose caption focuses the
/// grid inside it when clicked.
class TExtensionsGroupBox : public TQeltGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)
    Q_PROPERTY(Tallowin::TNotifyEvent OnCaptionClick READ OnCaptionClick WRITE SetOnCaptionClick)
public:
    explicit TExtensionsGroupBox(QWidget *parent = nullptr) : TQeltGroupBox(parent) {}
    int Height() const { return height(); }
    /// The height the top-aligned box keeps.
    void SetHeight(int value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnCaptionClick)

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

/// Built inside the tab's container (its owner); the three data sources are owned here and
/// given their datasets by the factory. The extensions group's height is a persisted view
/// property ("ExtensionsGridHeight"); margins and the splitter's height follow the layout
/// metrics. Main thread.
class TTallowinExtensionsView : public TViewPanel
{
    Q_OBJECT
public:
    static constexpr const char *GridHeightKey = "ExtensionsGridHeight";

    explicit TTallowinExtensionsView(QWidget *container);
    ~TTallowinExtensionsView() override;

    TDataSource *ExtensionsDataSource() const { return FExtensionsDataSource.get(); }
    TDataSource *FunctionsDataSource() const { return FFunctionsDataSource.get(); }
    TDataSource *CollationsDataSource() const { return FCollationsDataSource.get(); }
    QMenu *ExtensionPopupMenu() const { return FExtensionPopupMenu; }

    TExtensionsGroupBox *ExtensionsGroupBox() const { return FExtensionsGroupBox; }
    TExtensionsGroupBox *FunctionsGroupBox() const { return FFunctionsGroupBox; }
    TExtensionsGroupBox *CollationsGroupBox() const { return FCollationsGroupBox; }
    TQeltDBGrid *ExtensionsGrid() const { return FExtensionsGrid; }
    TQeltDBGrid *FunctionsGrid() const { return FFunctionsGrid; }
    TQeltDBGrid *CollationsGrid() const { return FCollationsGrid; }
    TQeltSplitter *HorzSplitter() const { return FHorzSplitter; }

    /// The width of the functions group for a client width.
    static int FunctionsGroupWidth(int clientWidth, int horzSpacing);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static void Relayout(QObject *target);
    void LayoutMargins();
    void LayoutGroups();
    TExtensionsGroupBox *NewGroupBox(QWidget *parent, const QString &name, const QString &caption, TAlign align);
    TQeltDBGrid *NewGrid(TExtensionsGroupBox *box, TDataSource *source, const QString &name, int stretchColumn);

    std::unique_ptr<TDataSource> FExtensionsDataSource;
    std::unique_ptr<TDataSource> FFunctionsDataSource;
    std::unique_ptr<TDataSource> FCollationsDataSource;
    QWidget *FMainPanel = nullptr;
    TExtensionsGroupBox *FExtensionsGroupBox = nullptr;
    TQeltDBGrid *FExtensionsGrid = nullptr;
    TQeltSplitter *FHorzSplitter = nullptr;
    QWidget *FBottomPanel = nullptr;
    TExtensionsGroupBox *FFunctionsGroupBox = nullptr;
    TQeltDBGrid *FFunctionsGrid = nullptr;
    TExtensionsGroupBox *FCollationsGroupBox = nullptr;
    TQeltDBGrid *FCollationsGrid = nullptr;
    QMenu *FExtensionPopupMenu = nullptr;
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;
};

} // namespace Tallowin
