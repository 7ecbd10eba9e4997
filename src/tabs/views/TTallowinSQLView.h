// The SQL tab's panel: the SQL editor, a bar with the navigator, the Execute and Explain buttons,
// the run's progress and the script's name, and below a splitter the Results page (the data grid
// or a text rendering) and the Plan page (the query plan of the statement under the caret).
#pragma once

#include "foundation/TEvent.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/TWindowEvents.h"
#include "ui/UISettingsTypes.h"
#include "ui/views/TViewPanel.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMainWindow;
class QMenu;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QWidget;

Q_MOC_INCLUDE("schema/TMetadataList.h")
Q_MOC_INCLUDE("ui/TFont.h")

namespace Tallowin {

class TDLSQLDataSet;
class TDLSQLiteDatabase;
class TFont;
class TMetadataList;
class TQeltButton;
class TQeltDBNavigator;
class TQeltLabel;
class TQeltOperationProgress;
class TQeltPanel;
class TQeltRichEdit;
class TQeltSynMemo;
class TQeltSynSQLiteSyn;
class TQueryPlan;
class TUxGuideNotify;
class TSQLiteDBGrid;

/// The text around the caret split into the statement under it: the last statement before the
/// caret (none when that one is complete) joined with the rest of the statement behind the caret.
/// before is the text up to the caret, after the text from it.
QString StatementUnderCaret(const QString &before, const QString &after);

/// The SQL tab's view. A QWidget owned by its tab container; main thread.
class TTallowinSQLView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString SelectedSQL READ SelectedSQL)
    Q_PROPERTY(QString CurrentSQLLine READ CurrentSQLLine)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(QString FileNameCaption READ FileNameCaption WRITE SetFileNameCaption)
    Q_PROPERTY(QString FileNameHint READ FileNameHint WRITE SetFileNameHint)
    Q_PROPERTY(bool ShowFilter READ ShowFilter WRITE SetShowFilter)
    Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
    Q_PROPERTY(bool ShowCellHints READ ShowCellHints WRITE SetShowCellHints)
    Q_PROPERTY(bool CellAutoHeight READ CellAutoHeight WRITE SetCellAutoHeight)
    Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(bool ShowEditButtons READ ShowEditButtons WRITE SetShowEditButtons)
    Q_PROPERTY(bool ShowNullValues READ ShowNullValues WRITE SetShowNullValues)
    Q_PROPERTY(bool ShowHyperlinks READ ShowHyperlinks WRITE SetShowHyperlinks)
    Q_PROPERTY(bool HighlightSuspiciousValues READ HighlightSuspiciousValues WRITE SetHighlightSuspiciousValues)
    Q_PROPERTY(Tallowin::UITypes::TQeltHorzAlignment HorzAlignment READ HorzAlignment WRITE SetHorzAlignment)
    Q_PROPERTY(Tallowin::UITypes::TQeltVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment)
    Q_PROPERTY(Tallowin::TFont *EditorFont READ EditorFont WRITE SetEditorFont)
    Q_PROPERTY(Tallowin::UITypes::TShowResults ShowResults READ ShowResults WRITE SetShowResults)
    Q_PROPERTY(int MaxTextSize READ MaxTextSize WRITE SetMaxTextSize)
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList WRITE SetMetadataList)
    Q_PROPERTY(Tallowin::TFileEvent OnDropFile READ OnDropFile WRITE SetOnDropFile)
    Q_PROPERTY(Tallowin::TFileEvent OnOpenRecentSQLScript READ OnOpenRecentSQLScript WRITE SetOnOpenRecentSQLScript)
    Q_PROPERTY(Tallowin::TNotifyEvent OnGridDblClick READ OnGridDblClick WRITE SetOnGridDblClick)
    Q_PROPERTY(Tallowin::TNotifyEvent OnQueryAborted READ OnQueryAborted WRITE SetOnQueryAborted)
    Q_PROPERTY(Tallowin::TSQLEvent OnNewSQLTab READ OnNewSQLTab WRITE SetOnNewSQLTab)

public:
    explicit TTallowinSQLView(QWidget *owner);
    ~TTallowinSQLView() override;

    TDataSource *DataSource() { return &FDataSource; }
    QString SQL() const;
    void SetSQL(const QString &value);
    const QString &SelectedSQL() const { return FSelectedSQL; }
    const QString &CurrentSQLLine() const { return FCurrentSQLLine; }
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    const QString &FileNameCaption() const { return FFileNameCaption; }
    void SetFileNameCaption(const QString &value);
    const QString &FileNameHint() const { return FFileNameHint; }
    void SetFileNameHint(const QString &value);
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
    bool ShowEditButtons() const;
    void SetShowEditButtons(bool value);
    bool ShowNullValues() const;
    void SetShowNullValues(bool value);
    bool ShowHyperlinks() const;
    void SetShowHyperlinks(bool value);
    bool HighlightSuspiciousValues() const;
    void SetHighlightSuspiciousValues(bool value);
    TQeltHorzAlignment HorzAlignment() const;
    void SetHorzAlignment(TQeltHorzAlignment value);
    TQeltVertAlignment VertAlignment() const;
    void SetVertAlignment(TQeltVertAlignment value);
    /// The font of the editor, its gutter and the text rendering: the editor's own copy, so a
    /// binding from the settings' font writes again whenever that font changes.
    TFont *EditorFont() const;
    void SetEditorFont(TFont *value);
    TShowResults ShowResults() const { return FShowResults; }
    void SetShowResults(TShowResults value);
    int MaxTextSize() const { return FMaxTextSize; }
    void SetMaxTextSize(int value);
    TMetadataList *MetadataList() const { return FMetadataList.data(); }
    void SetMetadataList(TMetadataList *value);
    const TFileEvent &OnDropFile() const { return FOnDropFile; }
    void SetOnDropFile(const TFileEvent &value) { FOnDropFile = value; }
    const TFileEvent &OnOpenRecentSQLScript() const { return FOnOpenRecentSQLScript; }
    void SetOnOpenRecentSQLScript(const TFileEvent &value) { FOnOpenRecentSQLScript = value; }
    const TNotifyEvent &OnGridDblClick() const { return FOnGridDblClick; }
    void SetOnGridDblClick(const TNotifyEvent &value) { FOnGridDblClick = value; }
    const TNotifyEvent &OnQueryAborted() const { return FOnQueryAborted; }
    void SetOnQueryAborted(const TNotifyEvent &value) { FOnQueryAborted = value; }
    const TSQLEvent &OnNewSQLTab() const { return FOnNewSQLTab; }
    void SetOnNewSQLTab(const TSQLEvent &value) { FOnNewSQLTab = value; }

    TQeltSynMemo *SynMemo() const { return FSynMemo; }
    TQeltButton *ExecuteButton() const { return FExecuteButton; }
    TQeltButton *ExplainButton() const { return FExplainButton; }
    TSQLiteDBGrid *Grid() const { return FGrid; }
    /// The editor's context menu, filled from the main view model's editor menu.
    QMenu *SQLPopupMenu() const { return FSQLPopupMenu; }
    /// Fills the editor menu from the main window's commands (menu, the main window); called
    /// once, when the menu is first wanted inside a main window.
    using TPopupMenuFiller = std::function<void(QMenu *menu, QMainWindow *window)>;
    void SetPopupMenuFiller(TPopupMenuFiller filler) { FPopupMenuFiller = std::move(filler); }
    /// Fills the editor menu unless it is filled or the view is not inside a main window; then
    /// attaches the recent scripts under its "Open Recent SQL Script". True when it is filled.
    bool EnsurePopupMenu();
    TQeltDBNavigator *Navigator() const { return FNavigator; }
    TQeltOperationProgress *Progress() const { return FProgress; }
    TQeltRichEdit *TextResults() const { return FTextResults; }
    QTabWidget *Pages() const { return FPages; }
    QWidget *BottomPanel() const { return FBottomPanel; }
    QWidget *TopPanel() const { return FTopPanel; }
    QSplitter *Splitter() const { return FSplitter; }
    QWidget *ButtonBar() const;
    QTreeWidget *PlanTree() const { return FPlanTree; }
    QLabel *PlanHeader() const { return FPlanHeader; }
    QLabel *PlanEmptyLabel() const { return FPlanEmptyLabel; }
    QWidget *GetFirstFocusControl() const override;

    Q_INVOKABLE void GetCurrentSQLStatement(QObject *sender, QString &sql);
    Q_INVOKABLE void ShowSQLResults(QObject *sender);
    Q_INVOKABLE void ExplainQueryPlan(QObject *sender);
    /// Selects the error in the occurrence of the executed text that holds the caret.
    Q_INVOKABLE void SQLErrorPosition(QObject *sender, const QString &executedSQL, int position, int length);
    Q_INVOKABLE void QueryStarted(QObject *sender);
    Q_INVOKABLE void QueryStopped(QObject *sender);
    Q_INVOKABLE void HighlightersChange(QObject *sender);
    /// The highlighter list's change notice.
    void HighlighterListChanged(QObject *sender, const QString &propertyName);
    /// Binds the editor menu's font to the settings' MenuFont and keeps the settings for the
    /// recent scripts, whose choice raises OnOpenRecentSQLScript.
    void AfterBinding(QObject *settings);
    /// Shows the dataset's loads in the progress panel.
    void ShowProgressFor(TDLSQLDataSet *dataSet);
    /// Recomputes SelectedSQL and CurrentSQLLine from the editor; OnChange when one changed.
    void UpdateEditorTexts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void Relayout(QObject *target);
    /// Sizes and margins from the layout guide.
    void LayoutControls();
    /// The findings panel: up to three findings of two lines each, and its button bar.
    void LayoutFindings();
    /// Gives a squeezed editor a quarter of the splitter, once.
    void CheckEditorHeight();
    /// The buttons whose width follows their caption.
    std::array<TQeltButton *, 5> Buttons() const;
    TDLSQLiteDatabase *CurrentConnection() const;
    void UpdateResultsMode();
    void RenderTextResults();
    void RevealBottomPanel(bool onlyWhenLow);
    void ShowPlan();
    void ApplyErrorHighlight();

    TDataSource FDataSource;
    QString FSelectedSQL;
    QString FCurrentSQLLine;
    TNotifyEvent FOnChange;
    QString FFileNameCaption;
    QString FFileNameHint;
    TShowResults FShowResults = TShowResults::srGrid;
    int FMaxTextSize = 0;
    QPointer<TMetadataList> FMetadataList;
    TFileEvent FOnDropFile;
    TFileEvent FOnOpenRecentSQLScript;
    TNotifyEvent FOnGridDblClick;
    TNotifyEvent FOnQueryAborted;
    TSQLEvent FOnNewSQLTab;
    bool FQueryInProgress = false;
    int FRunningReads = 0;
    int FHighlightStart = -1;
    int FHighlightEnd = -1;
    std::unique_ptr<TQueryPlan> FPlan;
    QPointer<TDLSQLiteDatabase> FProgressConnection;
    bool FEditorHeightChecked = false;
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;

    QSplitter *FSplitter = nullptr;            // child
    QWidget *FTopPanel = nullptr;              // the splitter's child
    TQeltSynMemo *FSynMemo = nullptr;          // the top panel's child
    TQeltSynSQLiteSyn *FHighlighter = nullptr; // child
    QMenu *FSQLPopupMenu = nullptr;            // child
    TPopupMenuFiller FPopupMenuFiller;
    bool FPopupMenuFilled = false;
    QPointer<QObject> FSettings;
    TQeltPanel *FButtonBar = nullptr;       // the top panel's child
    TQeltDBNavigator *FNavigator = nullptr; // the bar's child
    TQeltButton *FExecuteButton = nullptr;  // the bar's child
    TQeltButton *FExplainButton = nullptr;  // the bar's child
    TQeltOperationProgress *FProgress = nullptr;
    TQeltLabel *FStateLabel = nullptr;
    TQeltLabel *FFileNameLabel = nullptr;
    QWidget *FBottomPanel = nullptr; // the splitter's child
    QTabWidget *FPages = nullptr;    // the bottom panel's child
    TSQLiteDBGrid *FGrid = nullptr;  // the Results page's child
    TQeltRichEdit *FTextResults = nullptr;
    TQeltPanel *FPlanHeaderBar = nullptr; // the Plan page's child
    QLabel *FPlanHeader = nullptr;
    TQeltButton *FCopyPlanButton = nullptr;
    QTreeWidget *FPlanTree = nullptr;
    TQeltPanel *FPlanEmptyPanel = nullptr;
    QLabel *FPlanEmptyLabel = nullptr;
    TQeltPanel *FExplainBar = nullptr;
    TQeltButton *FPlanExplainButton = nullptr;
    TQeltPanel *FFindingsPanel = nullptr;
    QTreeWidget *FFindings = nullptr;
    TQeltPanel *FFindingsBar = nullptr;
    TQeltButton *FCreateIndexButton = nullptr;
    class TStateLink;
    std::unique_ptr<TStateLink> FStateLink;
};

} // namespace Tallowin
