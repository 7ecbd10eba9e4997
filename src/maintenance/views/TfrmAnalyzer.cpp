/*
 * Runs a space measurement of one database file and presents the outcome as text, grid and pie
 * chart. ShowAnalyzer hands over title and file name before showing the window, because the first
 * show event starts the run. The run calls back into Finished, which fills the memo, points the
 * grid's table at the result and draws the first chart, all from the run's own database.
 * FCloseRequested carries a close request over to the end of a measurement, and FShowError carries
 * a failed start from the show event back to the caller.
 */
#include "maintenance/views/TfrmAnalyzer.h"

#include "datasets/TDLQuery.h"
#include "foundation/BusyCursor.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/TServices.h"
#include "maintenance/TAnalyzerRun.h"
#include "platform/dataaccess/TDataSource.h"
#include "shell/ITallowinPopups.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/IUISettings.h"
#include "ui/TFont.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/SkinThemes.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/ViewTools.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace Tallowin {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmAnalyzer", text);
}

// The process-wide one-window flag.
bool AnalyzerExists = false;

// The palette of one of our skins when it is the application's, else none.
std::optional<QPalette> ActiveSkinPalette()
{
    const QPalette current = QApplication::palette();
    for (const QString &name : {QStringLiteral("DeepWhite"), QStringLiteral("DeepBlack")}) {
        const QPalette skin = SkinPalette(name);
        // A palette carries no skin name, so three colour roles identify it. All three have to
        // match; a palette that differs in one of them counts as no skin.
        if (skin.color(QPalette::Window) == current.color(QPalette::Window) &&
            skin.color(QPalette::Base) == current.color(QPalette::Base) &&
            skin.color(QPalette::Text) == current.color(QPalette::Text))
            return skin;
    }
    return std::nullopt;
}

QFont ApplicationFont()
{
    // A missing settings service and a service without a font both fall back to Qt's application
    // font.
    if (const auto settings = GetService<IUISettings>(); settings && settings->ApplicationFont())
        return ToQFont(*settings->ApplicationFont());
    return QApplication::font();
}

} // namespace

TfrmAnalyzer::TfrmAnalyzer(QWidget *parent)
    : TViewForm(parent), FRun(std::make_unique<TAnalyzerRun>()), FDataSource(std::make_unique<TDataSource>()),
      FTable(std::make_unique<TTallowinDataTable>()), FQuery(std::make_unique<TDLQuery>())
{
    // Stays set until the destructor clears it, which makes ShowAnalyzer return at once in the
    // meantime.
    AnalyzerExists = true;
    setObjectName(QStringLiteral("frmAnalyzer"));
    setWindowTitle(Tr("Disk Space Utilization Report"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    PersistPlacementAs(QStringLiteral("Analyzer"));
    IUxGuide &guide = UxGuide();
    const int smallest = guide.GetSpacingSmallestSpaceBetweenControlsHorz();

    // Both datasets read from the run's connection. The table gets its name in Finished, once
    // there is something to show.
    FTable->SetDatabase(&FRun->Database());
    FQuery->SetDatabase(&FRun->Database());
    FDataSource->SetDataSet(FTable.get());

    FStatusPanel = new QWidget(this);
    FStatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    FStatusPanel->setFixedHeight(ScaleForScreenDpi(34));
    FStatusLabel = new QLabel(FStatusPanel);
    FStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    FStatusLabel->setTextFormat(Qt::PlainText);
    FStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FStopButton = new TQeltButton(FStatusPanel);
    FStopButton->setObjectName(QStringLiteral("StopButton"));
    FStopButton->SetCaption(Tr("Stop"));
    FStopButton->SetAutoWidth(true);
    auto *strip = new QHBoxLayout(FStatusPanel);
    strip->setContentsMargins(smallest, 0, smallest, 0);
    strip->addWidget(FStatusLabel, 1);
    strip->addWidget(FStopButton);
    FStatusPanel->hide();
    connect(FStopButton, &QPushButton::clicked, this, [this] { StopClicked(); });

    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    // Gives the page a layout, which the code below fetches through layout() to add its widgets.
    // The order and captions of the tabs are settled later by addTab.
    const auto makeTab = [this, smallest](const char *name) {
        auto *tab = new QWidget(FPageControl);
        tab->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(tab);
        layout->setContentsMargins(smallest, smallest, smallest, smallest);
        return tab;
    };

    FTabReport = makeTab("TabReport");
    FOutputMemo = new TQeltMemo(FTabReport);
    FOutputMemo->setObjectName(QStringLiteral("OutputMemo"));
    FOutputMemo->setReadOnly(true);
    FOutputMemo->SetWordWrap(false);
    FOutputMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FOutputMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (const auto settings = GetService<IUISettings>(); settings && settings->EditorFont())
        FOutputMemo->SetFont(settings->EditorFont());
    OpenTextPopupOnRightClick(FOutputMemo->viewport());
    FTabReport->layout()->addWidget(FOutputMemo);

    FTabData = makeTab("TabData");
    FGrid = new TSQLiteDBGrid(FTabData);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->SetReadOnly(true);
    FGrid->SetSorting(true);
    FGrid->SetDataSource(FDataSource.get());
    FGrid->SetOnSortingChanged(TNotifyEvent(this, QByteArrayLiteral("GridSortingChanged"),
                                            [this](QObject *) { ApplyGridOrderClause(FGrid); }));
    FTabData->layout()->addWidget(FGrid);

    FTabChart = makeTab("TabChart");
    auto *chart = new QChart();
    // The view takes ownership of the chart and the chart of the series, so FSeries is a plain
    // pointer that lives as long as FChart.
    FSeries = new QPieSeries(chart);
    chart->addSeries(FSeries);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundRoundness(0);
    FChart = new QChartView(chart, FTabChart);
    FChart->setObjectName(QStringLiteral("Chart"));
    FChart->setFrameShape(QFrame::NoFrame);
    FChart->setRenderHint(QPainter::Antialiasing);
    FBottomPanel = new QWidget(FTabChart);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    FBottomPanel->setFixedHeight(guide.GetCommandButtonHeight() + 2 * guide.GetSpacingUnrelatedControlsVert());
    FChartLabel = new QLabel(Tr("Chart"), FBottomPanel);
    FChartLabel->setObjectName(QStringLiteral("ChartLabel"));
    FChartLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FColumnCombo = new TQeltComboBox(FBottomPanel);
    FColumnCombo->setObjectName(QStringLiteral("ColumnCombo"));
    FColumnCombo->SetItems(AnalyzerMeasures());
    FColumnCombo->SetDropDownCount(20);
    // No measure is chosen until Finished picks one. The change signal is connected further down,
    // so filling the list and clearing the choice draw nothing.
    FColumnCombo->SetItemIndex(-1);
    FPreviewButton = new TQeltButton(FBottomPanel);
    FPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    FPreviewButton->SetCaption(Tr("Preview"));
    FPreviewButton->SetAutoWidth(true);
    FPreviewButton->setFixedHeight(guide.GetCommandButtonHeight());
    auto *bottom = new QHBoxLayout(FBottomPanel);
    bottom->setContentsMargins(0, guide.GetSpacingUnrelatedControlsVert(), 0, guide.GetSpacingUnrelatedControlsVert());
    bottom->setSpacing(guide.GetSpacingRelatedControlsHorz());
    bottom->addWidget(FChartLabel);
    bottom->addWidget(FColumnCombo);
    bottom->addWidget(FPreviewButton);
    bottom->addStretch(1);
    FTabChart->layout()->addWidget(FChart);
    FTabChart->layout()->addWidget(FBottomPanel);
    // Index -1 means that the choice was cleared, so there is no measure to draw.
    connect(FColumnCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            DrawChart(FColumnCombo->itemText(index));
    });
    connect(FPreviewButton, &QPushButton::clicked, this, [this] { Preview(); });

    FPageControl->addTab(FTabReport, Tr("Report"));
    FPageControl->addTab(FTabData, Tr("Data"));
    FPageControl->addTab(FTabChart, Tr("Chart"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(smallest, 0, smallest, smallest);
    column->setSpacing(0);
    column->addWidget(FStatusPanel);
    column->addWidget(FPageControl, 1);

    FRun->OnFinished = [this] { Finished(); };
    // Comes after the chart and the combo box were built, since it sets fonts and widths on both.
    ApplyFonts();
    resize(InitialSize(ScreenSizeSource()()));
}

TfrmAnalyzer::~TfrmAnalyzer()
{
    // The busy cursor belongs to the whole application, so a window destroyed in its busy state
    // has to give it back here.
    if (FBusyCursor)
        EndBusyCursor();
    // The grid is a child widget and is deleted by the base class, after the data source and table
    // members are gone. It is detached first so that it holds no pointer to them, and the datasets
    // are closed while the run's connection still exists.
    FGrid->SetDataSource(nullptr);
    FTable->Close();
    FQuery->Close();
    AnalyzerExists = false;
}

bool TfrmAnalyzer::Exists()
{
    return AnalyzerExists;
}

std::function<QSize()> &TfrmAnalyzer::ScreenSizeSource()
{
    // One function object for the process, handed out by reference: assigning to it changes the
    // size that later windows are built for. Without a primary screen the default reports 1024 x
    // 768.
    static std::function<QSize()> source = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry().size() : QSize(1024, 768);
    };
    return source;
}

QSize TfrmAnalyzer::InitialSize(const QSize &screen)
{
    // At a scale of 1, an available area of 1920 x 1080 gives 1024 x 768, because 1728 and 972 are
    // larger. An area of 1024 x 768 gives 921 x 691, the integer division dropping the fraction.
    return {std::min(ScaleForScreenDpi(1024), screen.width() * 9 / 10),
            std::min(ScaleForScreenDpi(768), screen.height() * 9 / 10)};
}

bool TfrmAnalyzer::Working() const
{
    return FRun->Working();
}

void TfrmAnalyzer::SetChartTitle(const QString &value)
{
    FChart->chart()->setTitle(value);
}

void TfrmAnalyzer::ApplyFonts()
{
    const QFont font = ApplicationFont();
    setFont(font);
    QFont title = font;
    // Qt reports a point size of -1 for a font set in pixels, so the title grows in the unit the
    // font uses: 9 points become 11, 12 pixels become 15.
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() + 2);
    else
        title.setPixelSize(title.pixelSize() + 3);
    title.setBold(true);
    FChart->chart()->setTitleFont(title);
    FChart->chart()->legend()->setFont(font);
    // Equal minimum and maximum pin the box to the width of twenty letters, whatever the measures
    // are called. FitLayout reads this minimum.
    FColumnCombo->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("abcdefghijklmnopqrst")));
    FColumnCombo->setMaximumWidth(FColumnCombo->minimumWidth());
}

void TfrmAnalyzer::ApplyColors()
{
    // Qt Charts' legend has no selected item, so the selection colours have no place here.
    const QPalette palette = QApplication::palette();
    const std::optional<QPalette> skin = ActiveSkinPalette();
    // Under one of our skins the chart takes the colours of an edit field, otherwise those of a
    // plain window. DrawChart later reads the chart's background for the slice borders, so this
    // runs before the first chart.
    const QColor content = skin ? skin->color(QPalette::Base) : palette.color(QPalette::Window);
    const QColor contentText = skin ? skin->color(QPalette::Text) : palette.color(QPalette::WindowText);
    QChart *chart = FChart->chart();
    chart->setBackgroundBrush(content);
    chart->setTitleBrush(contentText);
    QLegend *legend = chart->legend();
    legend->setBackgroundVisible(true);
    legend->setBrush(content);
    legend->setPen(Qt::NoPen);
    legend->setLabelColor(contentText);
    FChart->setBackgroundBrush(content);
}

void TfrmAnalyzer::FitLayout()
{
    IUxGuide &guide = UxGuide();
    const int spacing = guide.GetSpacingRelatedControlsHorz();
    // The buttons take their final widths first, because the sums below read them.
    FStopButton->AdjustWidth();
    FPreviewButton->AdjustWidth();
    const int chartRow = FChartLabel->sizeHint().width() + FColumnCombo->minimumWidth() + FPreviewButton->width() +
                         2 * spacing + 4 * guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    // Converts 20 horizontal dialog units to pixels as room for the status text: with a base unit
    // of 6 that is 20 * 6 / 4 = 30.
    const int strip = MulDiv(20, guide.GetHorzBaseUnits(), 4) + FStopButton->width();
    setMinimumWidth(std::max(chartRow, strip));
    // The status strip is counted even while hidden, so its appearance does not push the pages
    // below their minimum.
    setMinimumHeight(FStatusPanel->height() + FBottomPanel->height() + 6 * guide.GetTextBoxHeight());
}

void TfrmAnalyzer::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    ApplyColors();
    // A window can receive several show events. The flag is set before Analyze, so a failed start
    // is not tried again by the next one.
    if (!FLaidOut) {
        FLaidOut = true;
        try {
            Analyze();
        } catch (...) {
            // Raised again by whoever showed the window, which then closes.
            FShowError = std::current_exception();
            // Closing waits for the event loop, so that the show event has returned before the
            // window goes away.
            QTimer::singleShot(0, this, [this] { close(); });
        }
        FitLayout();
    }
}

void TfrmAnalyzer::closeEvent(QCloseEvent *event)
{
    if (FRun->Working()) {
        // Stopping only asks the run to end, so the window has to stay until Finished arrives. The
        // flag makes Finished post the close that is refused here.
        FCloseRequested = true;
        StopClicked();
        event->ignore();
        return;
    }
    TViewForm::closeEvent(event);
}

void TfrmAnalyzer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Goes through close() so that Escape during a measurement meets the same check in
        // closeEvent as the title bar button.
        close();
        return;
    }
    TViewForm::keyPressEvent(event);
}

std::exception_ptr TfrmAnalyzer::TakeShowError()
{
    return std::exchange(FShowError, nullptr);
}

void TfrmAnalyzer::Analyze()
{
    // Comes before SetBusy, so an exception from a failed start leaves neither the status strip
    // nor the busy cursor behind.
    FRun->Analyze(FFileName);
    SetBusy(true);
}

void TfrmAnalyzer::SetBusy(bool on)
{
    FStatusPanel->setVisible(on);
    FStopButton->setEnabled(on);
    if (on)
        FStatusLabel->setText(Tr("Measuring the database. On a large file this takes a while."));
    // The cursor calls have to balance, so they are made only when the state changes. A repeated
    // SetBusy(false) ends nothing twice, and the destructor relies on the same flag.
    if (on != FBusyCursor) {
        FBusyCursor = on;
        if (on)
            BeginBusyCursor();
        else
            EndBusyCursor();
    }
}

void TfrmAnalyzer::StopClicked()
{
    FRun->Stop();
    // A second click would add nothing. SetBusy enables the button again for the next run, and the
    // strip remains until Finished hides it.
    FStopButton->setEnabled(false);
    FStatusLabel->setText(Tr("Stopping..."));
}

void TfrmAnalyzer::Finished()
{
    // Runs on each way out, the early return and an exception included, so the busy state ends
    // with the run. The close is posted rather than made directly, because this code is still
    // inside the run's callback.
    const auto done = qScopeGuard([this] {
        SetBusy(false);
        if (FCloseRequested)
            QTimer::singleShot(0, this, [this] { close(); });
    });
    // Set before the check below, so whatever text a stopped or failed run has left is shown too,
    // while grid and chart are left alone.
    FOutputMemo->SetText(FRun->ReportText());
    if (FRun->StopRequested() || !FRun->Loaded())
        return;
    FTable->SetTableName(QStringLiteral("space_used"));
    RebuildDataSetFields(*FTable, {}, QString(), false);
    // "payload", which draws the first chart.
    const QSignalBlocker blocker(FColumnCombo);
    FColumnCombo->SetItemIndex(3);
    DrawChart(FColumnCombo->itemText(3));
}

void TfrmAnalyzer::DrawChart(const QString &measure)
{
    if (FRun->Working())
        return;
    QChart *chart = FChart->chart();
    // Keeps the caller's title before an error text can take its place. A title set after the
    // first drawing is therefore lost at the next successful one.
    if (!FChartTitleSet) {
        FChartTitleSet = true;
        FChartTitle = chart->title();
    }
    // Cleared before measuring, so after an error the pie is empty and the title holds the
    // message, with no slices of the former measure beside it.
    FSeries->clear();
    const TChartData measured = MeasureChart(FRun->Database(), measure);
    if (!measured.Error.isEmpty()) {
        chart->setTitle(Tr("The chart could not be drawn: %1").arg(measured.Error));
        return;
    }
    for (const TChartSlice &slice : measured.Slices) {
        QPieSlice *added = FSeries->append(slice.Label, slice.Value);
        added->setColor(QColor(slice.Color.Red, slice.Color.Green, slice.Color.Blue));
        // Borders in the background colour look like gaps between neighbouring slices.
        added->setBorderColor(chart->backgroundBrush().color());
    }
    // Puts the title back after an earlier measure had failed.
    chart->setTitle(FChartTitle);
}

void TfrmAnalyzer::Preview()
{
    QPrintPreviewDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChartPreview"));
    // The dialog asks for the pages again when its settings change, so the chart is rendered anew
    // for each request, scaled to the page with its proportions kept.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) {
        QPainter painter(printer);
        FChart->render(&painter, painter.viewport(), FChart->rect(), Qt::KeepAspectRatio);
    });
    dialog.exec();
}

void ShowAnalyzer(const QString &title, const QString &fileName)
{
    if (TfrmAnalyzer::Exists())
        return;
    auto form = std::make_unique<TfrmAnalyzer>();
    // Both values have to be set before ShowModal, whose first show event already measures the
    // file.
    form->SetChartTitle(title);
    form->SetFileName(fileName);
    form->ShowModal();
    // Reached once the modal window has closed. The form is still owned here and is destroyed as
    // the exception leaves the function.
    if (std::exception_ptr error = form->TakeShowError())
        std::rethrow_exception(error);
}

} // namespace Tallowin
