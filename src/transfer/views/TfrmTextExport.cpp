/*
 * Builds the export dialog and writes the dataset's rows to the chosen file. The delimiter ties
 * the parts together: it decides the extension of the proposed name, whether the quoting switch
 * shows and which exporter runs. A repeating check sets the Start button from CanStart. Start goes
 * through StartClick to Export, which hands the settings to the exporter, mirrors its progress in
 * the log and keeps the file's folder for the next Browse. The work stays on the calling thread,
 * so Export pumps events itself and disables the dialog meanwhile.
 */
#include "transfer/views/TfrmTextExport.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSet.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TTSVExporter.h"
#include "transfer/views/OpenExportedFile.h"
#include "transfer/views/TextTransferForms_p.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

QString Caption()
{
    return Localize(QStringLiteral("Export To Text File (CSV, TSV)"));
}

} // namespace

TfrmTextExport::TfrmTextExport(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("frmTextExport"));
    PersistPlacementAs(QStringLiteral("TextExport"));
    setWindowTitle(Caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    IUxGuide &guide = UxGuide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(),
                               guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());

    layout->addWidget(CreateFileNameGroup(this, QStringLiteral("gbDestination"),
                                          Localize(QStringLiteral("Destination")), QStringLiteral(": "), FFileNameEdit,
                                          FBrowseButton));

    // The Encoding group takes half of the width it shares with the Delimiter group.
    auto *options = new QHBoxLayout;
    FEncoding = std::make_unique<TEncodingGroup>(this);
    FEncoding->SetChoice(TTextEncodingChoice::Ansi);
    FPreambleSwitch = new TQeltToggleSwitch(FEncoding->Box());
    FPreambleSwitch->setObjectName(QStringLiteral("tsWritePreamble"));
    FPreambleSwitch->SetCaption(Localize(QStringLiteral("Write encoding preamble")));
    FPreambleSwitch->SetChecked(true);
    auto *encodingLayout = static_cast<QVBoxLayout *>(FEncoding->Box()->layout());
    // Index count() - 1 puts the switch above the last item the group already holds: with three
    // items it goes in at index 2 and the old last item moves to index 3.
    encodingLayout->insertWidget(encodingLayout->count() - 1, FPreambleSwitch);
    options->addWidget(FEncoding->Box(), 1);
    FDelimiter = std::make_unique<TDelimiterGroup>(this, QStringLiteral(": "));
    FQuoteSwitch = new TQeltToggleSwitch(FDelimiter->Box());
    FQuoteSwitch->setObjectName(QStringLiteral("tsAlwaysQuote"));
    FQuoteSwitch->SetCaption(Localize(QStringLiteral("Always quote text values")));
    FDelimiter->AddRow(FQuoteSwitch);
    options->addWidget(FDelimiter->Box(), 1);
    layout->addLayout(options);

    layout->addWidget(CreateLogGroup(this, FLog), 1);

    AddStartAndClose(this, layout, FStartButton, FCloseButton);
    FCloseButton->SetDefault(true);

    // Touches both the delimiter group and the quoting switch, so it has to follow their creation.
    SetDelimiter(QLatin1Char(','));
    FBrowseButton->SetOnClick(TNotifyEvent(this, "BrowseClick", [this](QObject *) { BrowseClick(); }));
    FStartButton->SetOnClick(TNotifyEvent(this, "StartClick", [this](QObject *) { StartClick(); }));
    connect(FFileNameEdit, &TQeltEdit::TextChanged, this, [this] { FLog->clear(); });
    // Qt emits clicked for a user's click but not for setChecked, so DelimiterChosen changes the
    // file's extension only when the user picks a delimiter.
    for (QRadioButton *radio : {FDelimiter->Comma(), FDelimiter->Semicolon(), FDelimiter->Tab(), FDelimiter->Other()})
        connect(radio, &QRadioButton::clicked, this, [this] { DelimiterChosen(); });

    FAsync = SizeAndTick(*this, 34, 85, [this] { UpdateStart(); });
}

TfrmTextExport::~TfrmTextExport()
{
    // Released first, while the controls and members its callback reads still exist.
    FAsync.reset();
}

void TfrmTextExport::SetDataSet(TDataSet *value)
{
    // FDataSet is a QPointer: a dataset destroyed while the dialog lives turns it null, and
    // CanStart then answers false.
    FDataSet = value;
}

QString TfrmTextExport::TextFileName() const
{
    return FFileNameEdit->Text();
}

void TfrmTextExport::SetTextFileName(const QString &value)
{
    FFileNameEdit->SetText(value);
}

QChar TfrmTextExport::Delimiter() const
{
    return FDelimiter->Delimiter();
}

void TfrmTextExport::SetDelimiter(QChar value)
{
    FDelimiter->SetDelimiter(value);
    // Export passes the quoting choice to the CSV exporter alone, so the switch hides for tabs.
    FQuoteSwitch->setVisible(value != QLatin1Char('\t'));
}

void TfrmTextExport::SetSource(const QString &value)
{
    FSource = value;
    setWindowTitle(value.isEmpty() ? Caption() : QStringLiteral("%1 - %2").arg(Caption(), value));
}

bool TfrmTextExport::CanStart() const
{
    return !TextFileName().isEmpty() && FDataSet && FDataSet->Active() && !Delimiter().isNull();
}

void TfrmTextExport::UpdateStart()
{
    // A dataset that fails to answer leaves the button as it is.
    RunSwallowingFailure([&] { FStartButton->setEnabled(CanStart()); });
}

void TfrmTextExport::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // With a dataset name set, each showing replaces the file name, even one given through
    // SetTextFileName. "Orders" with a semicolon proposes Orders.csv in FTextDataPath, with a tab
    // Orders.tsv. Without a dataset name the text stays.
    if (!FDataSetName.isEmpty()) {
        const QString ext = Delimiter() == QLatin1Char('\t') ? QStringLiteral(".tsv") : QStringLiteral(".csv");
        SetTextFileName(WithTrailingSeparator(FTextDataPath) + FDataSetName + ext);
    }
    UpdateStart();
}

void TfrmTextExport::DelimiterChosen()
{
    const bool tab = FDelimiter->Tab()->isChecked();
    SetTextFileName(ChangeFileExt(TextFileName(), tab ? QStringLiteral(".tsv") : QStringLiteral(".csv")));
    FQuoteSwitch->setVisible(!tab);
}

void TfrmTextExport::BrowseClick()
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetFileName(TextFileName());
    dialog->SetInitialDir(FTextDataPath);
    dialog->SetFilter(TextFileFilter());
    dialog->SetDefaultExt(Delimiter() == QLatin1Char('\t') ? QStringLiteral(".tsv") : QStringLiteral(".csv"));
    if (!dialog->Execute())
        return;
    SetTextFileName(dialog->GetFileName());
    FTextDataPath = QFileInfo(dialog->GetFileName()).absolutePath();
}

void TfrmTextExport::StartClick()
{
    try {
        // Export has already logged a failure when it rethrows; catching it here keeps the
        // exception from leaving the click handler.
        Export();
    } catch (...) {
        HandleCurrentException();
    }
}

void TfrmTextExport::Export()
{
    const QString fileName = TextFileName();
    // Asked before anything is touched, so a No leaves both the log and the file as they were.
    if (QFileInfo::exists(fileName) && !AskWarningYesNo(Localize(QStringLiteral("Overwrite existing file?"))))
        return;
    FLog->clear();
    const QChar delimiter = Delimiter();
    std::unique_ptr<TTextExporter> exporter;
    if (delimiter == QLatin1Char('\t')) {
        exporter = std::make_unique<TTSVExporter>();
    } else {
        auto csv = std::make_unique<TCSVExporter>();
        csv->SetAlwaysQuoteTextValues(FQuoteSwitch->Checked());
        exporter = std::move(csv);
    }
    QStringList lines;
    exporter->SetDataSet(FDataSet);
    exporter->SetRecordNumbers({});
    exporter->SetDelimiter(delimiter);
    exporter->SetWriteEncodingPreamble(FPreambleSwitch->Checked());
    // CanStart does not require an encoding, so ANSI stands in when none is chosen.
    exporter->SetEncoding(FEncoding->Encoding().value_or(TEncoding::Ansi()));
    exporter->SetErrorLog(&lines);
    exporter->SetOnProgress([this, &lines](TBaseDataSetExporter *, qint64 count) {
        lines = QStringList{Localize(QStringLiteral("%1 rows exported")).arg(count)};
        FLog->SetLines(lines);
        // The export occupies the main thread; without the repaint and the event pump the new
        // count might not appear until it ends.
        FLog->repaint();
        QCoreApplication::processEvents();
    });
    try {
        // The progress callback pumps events, which could otherwise deliver a second Start or a
        // Close into the running export. The guard enables the dialog again both on success and on
        // a throw, before the handler below runs.
        setEnabled(false);
        const auto enable = qScopeGuard([this] { setEnabled(true); });
        exporter->Export(fileName);
    } catch (...) {
        lines.append(ExceptionMessage(std::current_exception()));
        FLog->SetLines(lines);
        throw;
    }
    lines.append(Localize(QStringLiteral("Export successful!")));
    FLog->SetLines(lines);
    FTextDataPath = QFileInfo(fileName).absolutePath();
    OpenExportedFile(fileName);
}

} // namespace Tallowin
