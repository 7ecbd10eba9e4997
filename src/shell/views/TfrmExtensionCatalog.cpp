/*
 * Runs a modal window that lists the extension catalogue and hands back a library file whose
 * checksum matched. The first show sizes the window and loads the catalogue; FillGrid then copies
 * the entries into an in-memory dataset shown by the grid. Each row carries its entry's index,
 * through which CurrentEntry leads from the selected row back to the catalogue for the details and
 * the button handlers. A refresh replaces the list and fills the grid again. Only LocateClick
 * stores a selection and closes the window with OK.
 */
#include "shell/views/TfrmExtensionCatalog.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "shell/ITallowinPopups.h"
#include "shell/ProductWebSite.h"
#include "shell/TExtensionCatalog.h"
#include "shell/TExtensionOptions.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallowin {

namespace {

QString Tr(const QString &text)
{
    return Localize(text);
}

void ShowMessage(const QString &text, TMsgDlgType type)
{
    // Without a message dialog the text is dropped silently.
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, type, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

TQeltButton *MakeButton(QWidget *parent, const char *name, const QString &caption, int height)
{
    auto *button = new TQeltButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(caption);
    button->SetAutoWidth(true);
    button->setFixedHeight(height);
    return button;
}

QVBoxLayout *GroupLayout(QGroupBox *group, QWidget *content)
{
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return layout;
}

// A group box's height beyond its content's.
int GroupChrome(const QGroupBox *group)
{
    // The group must already have its layout, so GroupLayout has to run first. The title is
    // counted as one line of the group's font.
    const QMargins margins = group->layout()->contentsMargins();
    return margins.top() + margins.bottom() + group->fontMetrics().height();
}

} // namespace

TfrmExtensionCatalog::TfrmExtensionCatalog(QWidget *parent)
    : TViewForm(parent), FCatalog(std::make_unique<TExtensionCatalog>()), FDataSet(std::make_unique<TDLMemDataSet>()),
      FDataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmExtensionCatalog"));
    setWindowTitle(Tr(QStringLiteral("Available extensions")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    PersistPlacementAs(QStringLiteral("ExtensionCatalog"));
    IUxGuide &guide = UxGuide();

    FDataSet->setObjectName(QStringLiteral("CatalogDataSet"));
    FDataSet->AddField(QStringLiteral("Name"), TFieldType::ftWideString, 60)
        ->SetDisplayLabel(Tr(QStringLiteral("Name")));
    FDataSet->AddField(QStringLiteral("Summary"), TFieldType::ftWideString, 300)
        ->SetDisplayLabel(Tr(QStringLiteral("What it does")));
    FDataSet->AddField(QStringLiteral("License"), TFieldType::ftWideString, 60)
        ->SetDisplayLabel(Tr(QStringLiteral("Licence")));
    FDataSet->AddField(QStringLiteral("Platforms"), TFieldType::ftWideString, 30)
        ->SetDisplayLabel(Tr(QStringLiteral("Builds")));
    // The hidden field keeps the entry's position in the catalogue, so a row still finds its entry
    // after the user sorts the grid.
    FDataSet->AddField(QStringLiteral("Index"), TFieldType::ftInteger)->SetVisible(false);
    FDataSet->Open();
    FDataSource->SetDataSet(FDataSet.get());

    gbCatalog = new QGroupBox(QStringLiteral(" %1 ").arg(Tr(QStringLiteral("Extensions"))), this);
    gbCatalog->setObjectName(QStringLiteral("gbCatalog"));
    grdCatalog = new TQeltDBGrid(gbCatalog);
    grdCatalog->setObjectName(QStringLiteral("grdCatalog"));
    grdCatalog->SetReadOnly(true);
    grdCatalog->SetSorting(true);
    grdCatalog->SetShowCellHints(true);
    grdCatalog->SetCellSelect(false);
    grdCatalog->SetStretchColumn(3);
    grdCatalog->SetDataSource(FDataSource.get());
    grdCatalog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdCatalog, &QWidget::customContextMenuRequested, this, [] {
        if (const auto popup = GetService<ITallowinDataPopup>())
            popup->PopupAtCursor();
    });
    GroupLayout(gbCatalog, grdCatalog);

    gbDetails = new QGroupBox(QStringLiteral(" %1 ").arg(Tr(QStringLiteral("Details"))), this);
    gbDetails->setObjectName(QStringLiteral("gbDetails"));
    memDetails = new QPlainTextEdit(gbDetails);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GroupLayout(gbDetails, memDetails);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    const int buttonHeight = guide.GetCommandButtonHeight();
    btnDownload = MakeButton(pnlBottom, "btnDownload", Tr(QStringLiteral("Download Page...")), buttonHeight);
    btnLocate = MakeButton(pnlBottom, "btnLocate", Tr(QStringLiteral("Locate...")), buttonHeight);
    btnLocate->SetDefault(true);
    btnRefresh = MakeButton(pnlBottom, "btnRefresh", Tr(QStringLiteral("Refresh List")), buttonHeight);
    btnClose = MakeButton(pnlBottom, "btnClose", Tr(QStringLiteral("Close")), buttonHeight);
    btnClose->SetCancel(true);
    btnClose->SetModalResult(static_cast<int>(TModalResult::mrCancel));
    auto *buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, guide.GetSpacingSmallestSpaceBetweenControlsVert(), 0,
                                guide.GetSpacingSmallestSpaceBetweenControlsVert());
    buttons->setSpacing(guide.GetSpacingBetweenButtonsHorz());
    buttons->addStretch(1);
    for (TQeltButton *button : {btnDownload, btnLocate, btnRefresh, btnClose})
        buttons->addWidget(button);

    connect(btnDownload, &QPushButton::clicked, this, [this] { DownloadClick(); });
    connect(btnLocate, &QPushButton::clicked, this, [this] { LocateClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshClick(); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { SetModalResult(static_cast<int>(TModalResult::mrCancel)); });

    // No row exists yet; ShowDetails switches both buttons according to the current entry.
    btnDownload->setEnabled(false);
    btnLocate->setEnabled(false);
    // Once the controls exist: the grid's binding scrolls the dataset too.
    FDataSet->AfterScroll = [this](TDataSet *) {
        if (!FFilling)
            ShowDetails();
    };
    // A size change leads through resizeEvent to FitLayout, which uses both groups and the bottom
    // panel, so they must exist by now.
    resize(120 * guide.GetHorzBaseUnits(), 34 * guide.GetVertBaseUnits());
}

TfrmExtensionCatalog::~TfrmExtensionCatalog()
{
    // The data source and the dataset are members and die before the base class deletes the child
    // widgets, so the grid has to let go of them here.
    grdCatalog->SetDataSource(nullptr);
}

QString TfrmExtensionCatalog::UsablePage(const QString &downloadPage, const QString &homepage)
{
    // The homepage steps in only for an empty download page, not for an unusable one: an ftp
    // download page gives an empty result even beside an https homepage.
    const QString page = downloadPage.isEmpty() ? homepage : downloadPage;
    const QUrl url(page, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only a web page is opened: a file, a script or a program named by the catalogue never is.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return page;
}

const TCatalogEntry *TfrmExtensionCatalog::CurrentEntry() const
{
    if (!FDataSet->Active() || FDataSet->IsEmpty())
        return nullptr;
    // The result points into the catalogue's own list; callers look it up afresh instead of
    // storing it. An index outside 0 to Count() - 1 gives null.
    const int index = FDataSet->FieldByName(QStringLiteral("Index"))->AsInteger();
    return index >= 0 && index < FCatalog->Count() ? &FCatalog->Items(index) : nullptr;
}

void TfrmExtensionCatalog::LoadCatalog()
{
    // The outcome is not examined: the grid is filled after a failure too, and with no entries
    // ShowDetails leaves the message in the memo.
    RunReportingFailure([this] {
        if (!FCatalog->Load())
            memDetails->setPlainText(Tr(QStringLiteral("The extension list could not be read.")));
    });
    FillGrid();
}

void TfrmExtensionCatalog::FillGrid()
{
    {
        // While the flag is set, AfterScroll does not rebuild the details for every appended row.
        // The guard clears it even when filling throws.
        FFilling = true;
        const auto filled = qScopeGuard([this] { FFilling = false; });
        // No row is deleted one by one; the refill relies on closing and reopening to start from
        // an empty dataset.
        FDataSet->Close();
        FDataSet->Open();
        for (int i = 0; i < FCatalog->Count(); ++i) {
            const TCatalogEntry &entry = FCatalog->Items(i);
            // The values follow the order of the AddField calls in the constructor, with the
            // catalogue index last; the third entry stores 2.
            FDataSet->AppendRecord({entry.FName, entry.FSummary, entry.FLicense, entry.PlatformText(), i});
        }
        FDataSet->First();
    }
    // Makes up for the scroll notifications ignored during the fill, and also updates the buttons
    // when the list is empty.
    ShowDetails();
}

void TfrmExtensionCatalog::ShowDetails()
{
    const TCatalogEntry *entry = CurrentEntry();
    // Without an entry the memo keeps what it says (the reason the list is empty).
    if (entry)
        memDetails->setPlainText(entry->DetailsText(FCatalog->Updated()));
    // Locating needs only an entry, while downloading also needs a page that UsablePage accepts.
    btnDownload->setEnabled(entry && !UsablePage(entry->FDownloadPage, entry->FHomepage).isEmpty());
    btnLocate->setEnabled(entry != nullptr);
}

void TfrmExtensionCatalog::DownloadClick()
{
    const TCatalogEntry *entry = CurrentEntry();
    if (!entry)
        return;
    // Checked again because the handler is public and can be called while the button is disabled.
    const QString page = UsablePage(entry->FDownloadPage, entry->FHomepage);
    if (!page.isEmpty())
        OpenURL(QUrl(page, QUrl::StrictMode));
}

void TfrmExtensionCatalog::LocateClick()
{
    const TCatalogEntry *entry = CurrentEntry();
    if (!entry)
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetTitle(Tr(QStringLiteral("Look for: %1")).arg(entry->FFileName));
    dialog->SetFileName(entry->FFileName);
    dialog->SetDefaultExt(QStringLiteral(".so"));
    dialog->SetFilter(TExtensionOptionsViewModel::LibraryFilter());
    dialog->SetOptions(TOpenOption::ofPathMustExist | TOpenOption::ofFileMustExist);
    // The settings are optional; without them no initial directory is set. The stored directory is
    // only read here.
    if (const auto settings = GetService<IKeyValueSettings>())
        dialog->SetInitialDir(settings->GetValues(QStringLiteral("LastExtensionDirectory")));
    // Cancelling keeps the window open and leaves the selection untouched.
    if (!dialog->Execute())
        return;
    const QString fileName = dialog->GetFileName();
    const QString checksum = entry->ChecksumHere();
    // A file that cannot be compared is turned down like one that differs; in both cases the
    // window stays open for another try.
    if (checksum.isEmpty()) {
        ShowMessage(NoChecksumText(entry->FName), TMsgDlgType::mtWarning);
        return;
    }
    if (!FileMatchesChecksum(fileName, checksum)) {
        ShowMessage(ChecksumMismatchText(fileName), TMsgDlgType::mtWarning);
        return;
    }
    // Stored only after the checksum matched, and before the modal result is set, because the
    // caller reads these values once ShowModal returns OK.
    FSelectedFileName = fileName;
    FSelectedEntryPoint = entry->FEntryPoint;
    FSelectedChecksum = checksum;
    SetModalResult(static_cast<int>(TModalResult::mrOk));
}

void TfrmExtensionCatalog::RefreshClick()
{
    if (FRefreshURL.isEmpty()) {
        ShowMessage(NoProductSiteMessage(), TMsgDlgType::mtInformation);
        return;
    }
    // The download runs a local event loop: the button stays off until it is done.
    btnRefresh->setEnabled(false);
    // The guard lasts until the method returns, so the button also stays off while the closing
    // message is shown, and comes back on every early return.
    const auto enable = qScopeGuard([this] { btnRefresh->setEnabled(true); });
    bool refreshed = false;
    QString error;
    // Two kinds of failure are kept apart: one already reported by RunReportingFailure ends
    // quietly below, while a false result from Refresh brings its own error text to show. Neither
    // reaches FillGrid, so the grid keeps its rows.
    const bool finished = RunReportingFailure([&] {
        // Lives only inside the lambda, so the busy cursor has ended before the messages below
        // appear.
        const TBusyCursorScope busy;
        refreshed = FCatalog->Refresh(FRefreshURL, error);
    });
    if (!finished)
        return;
    if (!refreshed) {
        ShowMessage(error, TMsgDlgType::mtWarning);
        return;
    }
    FillGrid();
    ShowMessage(Tr(QStringLiteral("The extension list is up to date (%1).")).arg(FCatalog->Updated()),
                TMsgDlgType::mtInformation);
}

void TfrmExtensionCatalog::FitLayout()
{
    IUxGuide &guide = UxGuide();
    const int clientHeight = height();
    // One button plus the spacing above and below it, matching the margins given to the button row
    // in the constructor.
    const int bottom = guide.GetCommandButtonHeight() + 2 * guide.GetSpacingSmallestSpaceBetweenControlsVert();
    // With a base unit of 16 the details get at least 144: a height of 600 gives them a quarter,
    // 150, while 480 gives 144 instead of 120. With 600 and a bottom of 40 the grid group gets
    // 410.
    const int details = std::max(clientHeight / 4, 9 * guide.GetVertBaseUnits());
    const int top = std::max(0, clientHeight - bottom - details);
    // The groups and the buttons keep the dialog margin from the sides.
    const int margin = guide.GetSpacingDialogBoxMarginHorz();
    const int inner = std::max(0, width() - 2 * margin);
    gbCatalog->setGeometry(margin, 0, inner, top);
    gbDetails->setGeometry(margin, top, inner, details);
    pnlBottom->setGeometry(margin, clientHeight - bottom, inner, bottom);
}

void TfrmExtensionCatalog::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // Sizing, placing and loading happen once; a later show keeps the window and its list as they
    // are.
    if (FShownOnce)
        return;
    FShownOnce = true;
    IUxGuide &guide = UxGuide();
    const int margin = guide.GetSpacingDialogBoxMarginHorz();
    int buttonsWidth = 0;
    for (TQeltButton *button : {btnDownload, btnLocate, btnRefresh, btnClose}) {
        // The width has to be adjusted before it is added up, since the sum sets the window's
        // minimum width. One gap is counted per button, which leaves one gap to spare.
        button->AdjustWidth();
        buttonsWidth += button->width() + guide.GetSpacingBetweenButtonsHorz();
    }
    const int bottom = guide.GetCommandButtonHeight() + 2 * guide.GetSpacingSmallestSpaceBetweenControlsVert();
    const int minDetails = 9 * guide.GetVertBaseUnits();
    const int gridChrome = GroupChrome(gbCatalog) + guide.GetTextBoxHeight();
    // Keeps at least five grid rows visible above the smallest details and the buttons.
    const int minHeight = gridChrome + 5 * guide.GetTextBoxHeight() + minDetails + bottom;
    SetMinimumClientSize(QSize(buttonsWidth + 2 * margin, minHeight));
    // A restored placement wins over the default size and the centring.
    if (!PlacementApplied()) {
        // Twelve grid rows: the details take 9 base units unless that is less than a quarter.
        const int rest = gridChrome + 12 * guide.GetTextBoxHeight() + bottom;
        // The second value makes rest three quarters of the height, rounded up. With minDetails
        // 144, a rest of 400 gives max(544, 534) = 544, where the details take 144; a rest of 500
        // gives max(644, 667) = 667, where they take a quarter, 166, and 501 remain.
        const int height = std::max(rest + minDetails, (rest * 4 + 2) / 3);
        resize(width(), std::max(height, minHeight));
        // Centring comes after the resize so that it uses the new size. Without a visible main
        // form the position is left alone.
        if (const QWidget *mainForm = ApplicationMainForm(); mainForm && mainForm->isVisible()) {
            const QRect area = mainForm->frameGeometry();
            move(area.left() + (area.width() - frameGeometry().width()) / 2,
                 area.top() + (area.height() - frameGeometry().height()) / 2);
        }
    }
    // Called directly because a resize to the same size, or none at all, would bring no
    // resizeEvent.
    FitLayout();
    // The list is read on the first show rather than in the constructor, so a form that was only
    // created has an empty dataset.
    LoadCatalog();
}

void TfrmExtensionCatalog::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    FitLayout();
}

void RegisterExtensionCatalogView()
{
    SetExtensionCatalogDialog([](const QString &refreshURL, TCatalogChoice &choice) {
        // Without a parent: the form centres itself on the main form when it shows.
        TfrmExtensionCatalog form;
        // Set before the form is shown, since the first show measures the buttons and the group
        // titles with the font in force.
        form.setFont(UxGuide().GetMainFont());
        form.SetRefreshURL(refreshURL);
        // Any result other than OK leaves the caller's choice unchanged.
        if (form.ShowModal() != static_cast<int>(TModalResult::mrOk))
            return false;
        // Copied out here because the form is destroyed when the function returns.
        choice = TCatalogChoice{form.SelectedFileName(), form.SelectedEntryPoint(), form.SelectedChecksum()};
        return !choice.FileName.isEmpty();
    });
}

} // namespace Tallowin
