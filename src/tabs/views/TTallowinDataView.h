// The Data tab's panel: the navigator bar with the Refresh button, the load progress and the
// state label over the data grid, and a read-only text rendering of the rows.
#pragma once

#include "foundation/TEvent.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/UISettingsTypes.h"
#include "ui/views/TViewPanel.h"

#include <QPointer>

#include <memory>

class QTimer;

Q_MOC_INCLUDE("schema/TMetadataList.h")
Q_MOC_INCLUDE("ui/TFont.h")

namespace Tallowin {

class TDLSQLDataSet;
class TField;
class TFont;
class TJsonbVerdictCache;
class TMetadataList;
class TQeltButton;
class TQeltDBNavigator;
class TQeltLabel;
class TQeltOperationProgress;
class TQeltPanel;
class TQeltRichEdit;
class TSQLiteDBGrid;

/// The Data tab's view. The grid options read and write the grid's own properties; the text
/// rendering follows ShowResults and MaxTextSize (MiB). A QWidget owned by its tab container;
/// main thread.
class TTallowinDataView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(bool ShowFilter READ ShowFilter WRITE SetShowFilter)
    Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
    Q_PROPERTY(bool ShowCellHints READ ShowCellHints WRITE SetShowCellHints)
    Q_PROPERTY(bool CellAutoHeight READ CellAutoHeight WRITE SetCellAutoHeight)
    Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(bool ShowJsonbAsText READ ShowJsonbAsText WRITE SetShowJsonbAsText)
    Q_PROPERTY(bool FormatJsonbText READ FormatJsonbText WRITE SetFormatJsonbText)
    Q_PROPERTY(bool ShowEditButtons READ ShowEditButtons WRITE SetShowEditButtons)
    Q_PROPERTY(bool ShowNullValues READ ShowNullValues WRITE SetShowNullValues)
    Q_PROPERTY(bool ShowHyperlinks READ ShowHyperlinks WRITE SetShowHyperlinks)
    Q_PROPERTY(Tallowin::UITypes::TShowResults ShowResults READ ShowResults WRITE SetShowResults)
    Q_PROPERTY(int MaxTextSize READ MaxTextSize WRITE SetMaxTextSize)
    Q_PROPERTY(Tallowin::TFont *EditorFont READ EditorFont WRITE SetEditorFont)
    Q_PROPERTY(bool HighlightSuspiciousValues READ HighlightSuspiciousValues WRITE SetHighlightSuspiciousValues)
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList WRITE SetMetadataList)
    Q_PROPERTY(Tallowin::TNotifyEvent OnGridDblClick READ OnGridDblClick WRITE SetOnGridDblClick)
    Q_PROPERTY(QObject *RefreshButton READ RefreshButtonObject)
    Q_PROPERTY(Tallowin::UITypes::TQeltHorzAlignment HorzAlignment READ HorzAlignment WRITE SetHorzAlignment)
    Q_PROPERTY(Tallowin::UITypes::TQeltVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment)

public:
    explicit TTallowinDataView(QWidget *owner);
    ~TTallowinDataView() override;

    TDataSource *DataSource() { return &FDataSource; }
    bool ShowFilter() const;
    void SetShowFilter(bool value);
    bool CellSelect() const;
    void SetCellSelect(bool value);
    bool ShowCellHints() const;
    void SetShowCellHints(bool value);
    bool CellAutoHeight() const;
    void SetCellAutoHeight(bool value);
    bool ImmediateEditor() const;
    void SetImmediateEditor(bool value);
    bool ShowImages() const;
    void SetShowImages(bool value);
    bool ShowJsonbAsText() const { return FShowJsonbAsText; }
    void SetShowJsonbAsText(bool value);
    bool FormatJsonbText() const { return FFormatJsonbText; }
    void SetFormatJsonbText(bool value);
    bool ShowEditButtons() const;
    void SetShowEditButtons(bool value);
    bool ShowNullValues() const;
    void SetShowNullValues(bool value);
    bool ShowHyperlinks() const;
    void SetShowHyperlinks(bool value);
    TShowResults ShowResults() const { return FShowResults; }
    void SetShowResults(TShowResults value);
    int MaxTextSize() const { return FMaxTextSize; }
    void SetMaxTextSize(int value);
    TFont *EditorFont() const { return FEditorFont; }
    void SetEditorFont(TFont *value);
    bool HighlightSuspiciousValues() const;
    void SetHighlightSuspiciousValues(bool value);
    TMetadataList *MetadataList() const;
    void SetMetadataList(TMetadataList *value);
    const TNotifyEvent &OnGridDblClick() const { return FOnGridDblClick; }
    void SetOnGridDblClick(const TNotifyEvent &value) { FOnGridDblClick = value; }
    TQeltButton *RefreshButton() const { return FRefreshButton; }
    QObject *RefreshButtonObject() const;
    TQeltHorzAlignment HorzAlignment() const;
    void SetHorzAlignment(TQeltHorzAlignment value);
    TQeltVertAlignment VertAlignment() const;
    void SetVertAlignment(TQeltVertAlignment value);

    TSQLiteDBGrid *Grid() const { return FGrid; }
    TQeltDBNavigator *Navigator() const { return FNavigator; }
    TQeltLabel *StateLabel() const { return FStateLabel; }
    TQeltOperationProgress *Progress() const { return FProgress; }
    TQeltRichEdit *TextResults() const { return FTextResults; }
    QWidget *TopPanel() const;

    QWidget *GetFirstFocusControl() const override;
    /// Saves the grid's scroll position before a reload.
    Q_INVOKABLE void RefreshBegins(QObject *sender);
    /// Restores the saved position just after the reload.
    Q_INVOKABLE void RefreshEnds(QObject *sender);
    /// Shows the dataset's loads in the progress panel.
    void ShowProgressFor(TDLSQLDataSet *dataSet);
    /// The text of a load progress report ("Scanning..." while negative).
    static QString ProgressText(qint64 count);
    /// The state label is shown only when it fits beside the bar's left controls.
    void CheckStateLabelFits();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayoutControls();
    void UpdateResultsMode();
    void RenderTextResults();
    void DataSourceStateChanged();
    void RestoreScrollLater();
    void GetBlobDisplayText(TField *field, const QVariant &value, bool needText, QString &text, bool &handled);

    TQeltPanel *FGridResultsPanel = nullptr; // child
    TQeltRichEdit *FTextResults = nullptr;   // child
    TQeltPanel *FTopPanel = nullptr;         // the grid panel's child
    TSQLiteDBGrid *FGrid = nullptr;          // the grid panel's child
    int FSavedScrollPosition = -1;
    QTimer *FScrollRestoreTimer = nullptr; // child, made on first use
    bool FShowJsonbAsText = false;
    bool FFormatJsonbText = false;
    std::unique_ptr<TJsonbVerdictCache> FJsonbVerdicts;
    TQeltDBNavigator *FNavigator = nullptr; // the top bar's child
    TDataSource FDataSource;
    TShowResults FShowResults = TShowResults::srGrid;
    int FMaxTextSize = 0;
    TFont *FEditorFont = nullptr; // child: a copy of the settings' font, so that a binding from it
                                  // writes again whenever that font changes
    TNotifyEvent FOnGridDblClick;
    TQeltButton *FRefreshButton = nullptr;       // the top bar's child
    TQeltLabel *FStateLabel = nullptr;           // the top bar's child
    TQeltOperationProgress *FProgress = nullptr; // the top bar's child
    // Follows the data source's state for the text rendering and the state label.
    class TStateLink;
    std::unique_ptr<TStateLink> FStateLink;
};

} // namespace Tallowin
