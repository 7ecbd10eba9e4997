/*
 * Builds the import dialog, guesses a text file's format and loads its rows into a new or an
 * existing SQLite table. Showing the dialog or naming an existing file runs AnalyseFile, which
 * fills the format controls and lets MatchTable choose the destination from FTables, the list
 * LoadTableList keeps in step with the combo box. A repeating UpdateControls enables what the
 * present state allows. Import then does the work in one transaction on the main thread. Because
 * its progress callback pumps events, FImporting keeps the other handlers from interfering and
 * FCanceled carries a Cancel click into the running import.
 */
#include "transfer/views/TfrmTextImport.h"

#include "datasets/TDLTable.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/TEncodingDetector.h"
#include "foundation/TServices.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/TReadOnlyCachedFileStream.h"
#include "transfer/TTextImporter.h"
#include "transfer/TextDetection.h"
#include "transfer/views/TextTransferForms_p.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/Localization.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallowin {

namespace {

// A byte-order mark at the start of the file decides its encoding; the detector guesses the rest.
TEncoding FileEncoding(const QString &fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        TEncoding marked;
        qsizetype length = 0;
        // The longest byte-order mark, that of UTF-32, has four bytes, so four are enough to
        // recognise one. A file that cannot be opened or has no mark goes on to the detector.
        if (TEncoding::FromByteOrderMark(file.read(4), marked, length))
            return marked;
    }
    return DetectFileEncoding(fileName);
}

QString CanceledMessage()
{
    return Localize(QStringLiteral("The import has been canceled."));
}

bool Ask(const QString &text, TMsgDlgType type)
{
    IMessageDialog *dialog = MessageDialog();
    // Without a dialog service the answer is false, so nothing counts as confirmed that nobody was
    // asked about.
    return dialog && dialog->MessageDlg(text, type, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0, std::nullopt) ==
                         static_cast<int>(TModalResult::mrYes);
}

QRadioButton *ExclusiveRadio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    // The import clears both destination buttons, which an exclusive pair cannot show.
    radio->setAutoExclusive(false);
    return radio;
}

TQeltToggleSwitch *Switch(const QString &name, const QString &caption, QWidget *parent)
{
    auto *toggle = new TQeltToggleSwitch(parent);
    toggle->setObjectName(name);
    toggle->SetCaption(caption);
    return toggle;
}

} // namespace

TfrmTextImport::TfrmTextImport(QWidget *parent) : TViewForm(parent), FTable(std::make_unique<TDLTable>())
{
    setObjectName(QStringLiteral("frmTextImport"));
    PersistPlacementAs(QStringLiteral("TextImport"));
    setWindowTitle(Localize(QStringLiteral("Import Text File (CSV, TSV)")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    IUxGuide &guide = UxGuide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(),
                               guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());

    layout->addWidget(CreateFileNameGroup(this, QStringLiteral("gbSource"), Localize(QStringLiteral("Source")),
                                          QStringLiteral(":"), FFileNameEdit, FBrowseButton));

    // Encoding, Delimiter, Destination and Options share the width in four equal parts.
    auto *groups = new QHBoxLayout;
    groups->setSpacing(guide.GetSpacingUnrelatedControlsHorz());
    FEncoding = std::make_unique<TEncodingGroup>(this);
    groups->addWidget(FEncoding->Box(), 1);
    FDelimiter = std::make_unique<TDelimiterGroup>(this, QStringLiteral(":"));
    groups->addWidget(FDelimiter->Box(), 1);

    auto *destination = new QGroupBox(Localize(QStringLiteral("Destination")), this);
    destination->setObjectName(QStringLiteral("gbDestination"));
    auto *destinationLayout = new QVBoxLayout(destination);
    FNewTable = ExclusiveRadio(QStringLiteral("rbNewTable"), Localize(QStringLiteral("New Table")) + QLatin1Char(':'),
                               destination);
    destinationLayout->addWidget(FNewTable);
    FTableNameEdit = new TQeltEdit(destination);
    FTableNameEdit->setObjectName(QStringLiteral("edTableName"));
    destinationLayout->addWidget(FTableNameEdit);
    FExistingTable = ExclusiveRadio(QStringLiteral("rbExistingTable"),
                                    Localize(QStringLiteral("Existing table")) + QLatin1Char(':'), destination);
    destinationLayout->addWidget(FExistingTable);
    FTableList = new TQeltComboBox(destination);
    FTableList->setObjectName(QStringLiteral("cbTables"));
    FTableList->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
    destinationLayout->addWidget(FTableList);
    destinationLayout->addStretch(1);
    groups->addWidget(destination, 1);

    auto *options = new QGroupBox(Localize(QStringLiteral("Options")), this);
    options->setObjectName(QStringLiteral("gbOptions"));
    auto *optionsLayout = new QVBoxLayout(options);
    FDeleteExisting =
        Switch(QStringLiteral("tsDeleteExisting"), Localize(QStringLiteral("Delete existing data")), options);
    FFieldNames = Switch(QStringLiteral("tsFieldNames"), Localize(QStringLiteral("Field names on first row")), options);
    FAutoDetect = Switch(QStringLiteral("tsAutoDetect"), Localize(QStringLiteral("Auto detect field types")), options);
    for (QWidget *toggle : {static_cast<QWidget *>(FDeleteExisting), static_cast<QWidget *>(FFieldNames),
                            static_cast<QWidget *>(FAutoDetect)})
        optionsLayout->addWidget(toggle);
    optionsLayout->addStretch(1);
    groups->addWidget(options, 1);
    layout->addLayout(groups);

    layout->addWidget(CreateLogGroup(this, FLog), 1);

    AddStartAndClose(this, layout, FStartButton, FCloseButton);

    // The starting state is set before the signals are connected, so none of the handlers runs on
    // a half-built dialog.
    FExistingTable->setChecked(true);
    FAutoDetect->setVisible(false);
    FBrowseButton->SetOnClick(TNotifyEvent(this, "BrowseClick", [this](QObject *) { BrowseClick(); }));
    FStartButton->SetOnClick(TNotifyEvent(this, "StartClick", [this](QObject *) { StartClick(); }));
    connect(FFileNameEdit, &TQeltEdit::TextChanged, this, [this] { FileNameChanged(); });
    // Connected to clicked rather than toggled: ChooseNewTable calls setChecked on both buttons,
    // which would otherwise call it again.
    connect(FNewTable, &QRadioButton::clicked, this, [this] { ChooseNewTable(true); });
    connect(FExistingTable, &QRadioButton::clicked, this, [this] { ChooseNewTable(false); });

    FAsync = SizeAndTick(*this, 47, 111, [this] { UpdateControls(); });
}

TfrmTextImport::~TfrmTextImport()
{
    // Released before the members go, since the callback reads the controls, FDatabase and
    // FTables.
    FAsync.reset();
}

void TfrmTextImport::SetDatabase(TDLSQLiteDatabase *value)
{
    FDatabase = value;
}

QString TfrmTextImport::TextFileName() const
{
    return FFileNameEdit->Text();
}

void TfrmTextImport::SetTextFileName(const QString &value)
{
    FFileNameEdit->SetText(value);
}

void TfrmTextImport::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // Import fills FImportedTable only after its commit, so after this reset a name in it stems
    // from the present showing.
    FImportedTable.clear();
    // The table is closed before it gets its database, which may differ from that of the last
    // showing. The table names are loaded before AnalyseFile, because the MatchTable call at its
    // end searches them.
    FTable->Close();
    FTable->SetDatabase(FDatabase);
    RefreshTables();
    AnalyseFile();
    FImporting = false;
    UpdateControls();
}

void TfrmTextImport::changeEvent(QEvent *event)
{
    TViewForm::changeEvent(event);
    // Tables may have been created or dropped while another window was active, so the list is read
    // again on return. During an import this is skipped: closing the "Cancel import?" question
    // also activates the window, and a refresh would then change the destination controls in the
    // middle of the work.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !FImporting)
        RunReportingFailure([this] { RefreshTables(); });
}

void TfrmTextImport::closeEvent(QCloseEvent *event)
{
    // An import in progress is still on the call stack and uses this dialog's members and
    // controls, so the window has to stay until it ends. Cancelling goes through the Start button
    // instead.
    if (FImporting) {
        event->ignore();
        return;
    }
    TViewForm::closeEvent(event);
}

void TfrmTextImport::reject()
{
    // Escape reaches a dialog through reject without a close event, so it needs the same check as
    // closeEvent.
    if (!FImporting)
        TViewForm::reject();
}

void TfrmTextImport::RefreshTables()
{
    LoadTableList();
    MatchTable();
}

void TfrmTextImport::LoadTableList()
{
    QStringList tables;
    if (FDatabase) {
        if (!FDatabase->Connected())
            FDatabase->Open();
        // Cleared first so that the names come from the schema as it is now, including changes
        // made since the last call.
        FDatabase->SchemaQueries().ClearDDLCache();
        FDatabase->SchemaQueries().GetTableNames(QStringLiteral("main"), tables, false, false, false);
        std::sort(tables.begin(), tables.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    const QString current = FTableList->Text();
    // FTables and the combo box take the same sorted list. MatchTable and Import depend on this,
    // as they use a position in FTables as the item index.
    FTables = tables;
    FTableList->SetItems(tables);
    // The selection is kept by name, not by position. If the table is gone, indexOf gives -1,
    // nothing is selected and CanStart refuses an existing destination.
    FTableList->SetItemIndex(int(tables.indexOf(current)));
}

QString TfrmTextImport::ProposedTableName() const
{
    // completeBaseName drops only the last extension: "sales.2024.csv" gives the stem
    // "sales.2024". The stem is then quoted where an object name needs it, so the result can go
    // into the name box as it stands.
    const QString stem = QFileInfo(TextFileName()).completeBaseName();
    return stem.isEmpty() ? QString() : QuoteObjectNameIfNeeded(QString(), stem);
}

void TfrmTextImport::MatchTable()
{
    const QString proposed = ProposedTableName();
    // A half-typed or missing file leaves the destination as the user set it.
    if (proposed.isEmpty() || !QFileInfo(TextFileName()).isFile())
        return;
    const auto match = std::find_if(FTables.cbegin(), FTables.cend(),
                                    [&proposed](const QString &table) { return SameObjectName(table, proposed); });
    if (match != FTables.cend())
        FTableList->SetItemIndex(int(match - FTables.cbegin()));
    // A table already bearing the file's name becomes the destination; otherwise a new one is
    // proposed. The name box gets the proposal in both cases, ready for a switch to New Table.
    ChooseNewTable(match == FTables.cend());
    FTableNameEdit->SetText(proposed);
}

void TfrmTextImport::ChooseNewTable(bool newTable)
{
    // The buttons are not auto-exclusive, so both have to be set here. Import reads the type
    // detection switch only when it creates a table, hence it shows and is on for a new table
    // alone.
    FNewTable->setChecked(newTable);
    FExistingTable->setChecked(!newTable);
    FAutoDetect->setVisible(newTable);
    FAutoDetect->SetChecked(newTable);
}

void TfrmTextImport::FileNameChanged()
{
    // Runs on each change of the text, so it waits until the name is that of an existing file. The
    // check of FImporting covers changes arriving through the events pumped by the import.
    if (FImporting || !QFileInfo(TextFileName()).isFile())
        return;
    FTextDataPath = QFileInfo(TextFileName()).absolutePath();
    FLog->clear();
    RunReportingFailure([this] { AnalyseFile(); });
}

void TfrmTextImport::AnalyseFile()
{
    const QString fileName = TextFileName();
    if (!QFileInfo(fileName).isFile())
        return;
    // The order matters, as each guess builds on those before it: the delimiter needs the
    // encoding, the heading row needs both, and the decimal separator needs all three.
    const TEncoding encoding = FileEncoding(fileName);
    FEncoding->SetChoice(ChoiceOfEncoding(encoding));
    const QChar delimiter = DetectFileDelimiter(fileName, encoding);
    FDelimiter->SetDelimiter(delimiter);
    const bool fieldNames = DetectFileFieldNamesOnFirstRow(fileName, encoding, delimiter);
    FFieldNames->SetChecked(fieldNames);
    // The separator has no control of its own; Import uses the value found here.
    FDecimalSeparator = DetectFileDecimalSeparator(fileName, encoding, delimiter, fieldNames);
    MatchTable();
}

bool TfrmTextImport::CanStart() const
{
    if (!FEncoding->Choice() || FDelimiter->Delimiter().isNull() || !FDatabase || TextFileName().isEmpty())
        return false;
    if (FExistingTable->isChecked())
        return FTableList->ItemIndex() >= 0;
    // After a completed import neither destination button is checked, so Start stays disabled
    // until the user chooses again.
    if (!FNewTable->isChecked() || FTableNameEdit->Text().trimmed().isEmpty())
        return false;
    // FTables holds plain names and the box may hold a quoted one, so the quotes come off before
    // comparing. SQLite ignores case in table names: typing "Orders" in quotes is refused when a
    // table orders exists.
    const QString name = DequoteIdentifier(FTableNameEdit->Text().trimmed());
    return std::none_of(FTables.cbegin(), FTables.cend(),
                        [&name](const QString &table) { return table.compare(name, Qt::CaseInsensitive) == 0; });
}

void TfrmTextImport::UpdateControls()
{
    // During an import the Start button serves as Cancel and must stay enabled, whatever CanStart
    // would say.
    if (FImporting) {
        FStartButton->setEnabled(true);
        FStartButton->SetCaption(Localize(QStringLiteral("Cancel")));
    } else {
        FStartButton->SetCaption(Localize(QStringLiteral("Start")));
        FStartButton->setEnabled(CanStart());
    }
    const bool idle = !FImporting;
    for (QWidget *control : std::initializer_list<QWidget *>{
             FCloseButton, FFileNameEdit, FBrowseButton, FDelimiter->Comma(), FDelimiter->Semicolon(),
             FDelimiter->Tab(), FNewTable, FExistingTable, FDeleteExisting, FAutoDetect})
        control->setEnabled(idle);
    FTableNameEdit->setEnabled(idle && FNewTable->isChecked());
    FTableList->setEnabled(idle && FExistingTable->isChecked());
}

void TfrmTextImport::BrowseClick()
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(false);
    dialog->SetInitialDir(FTextDataPath);
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofFileMustExist);
    dialog->SetFilter(TextFileFilter());
    // Setting the text emits TextChanged, so FileNameChanged takes over from here: it stores the
    // folder and analyses the file.
    if (dialog->Execute())
        SetTextFileName(dialog->GetFileName());
}

void TfrmTextImport::StartClick()
{
    // A click during an import arrives through the event pump of the progress callback, inside the
    // running Import. It therefore only sets a flag, which that callback passes to the importer.
    if (FImporting) {
        if (Ask(Localize(QStringLiteral("Cancel import?")), TMsgDlgType::mtConfirmation))
            FCanceled = true;
        return;
    }
    RunReportingFailure([this] { Import(); });
}

void TfrmTextImport::Import()
{
    // 1. The choices the import needs.
    FImporting = true;
    FCanceled = false;
    // Declared before the restore guard and so run after it: the controls come back once the
    // database is back to normal. It also covers the early returns below.
    const auto idle = qScopeGuard([this] {
        FImporting = false;
        UpdateControls();
    });
    const QChar delimiter = FDelimiter->Delimiter();
    const std::optional<TEncoding> encoding = FEncoding->Encoding();
    const QString fileName = TextFileName();
    if (delimiter.isNull() || !encoding || fileName.isEmpty() || !FDatabase)
        return;
    const bool existing = FExistingTable->isChecked();
    // An existing name comes plain from the list, a new one as typed and perhaps already quoted.
    // That is why only the existing one is quoted when the target is set.
    const QString tableName = existing ? FTableList->Text() : FTableNameEdit->Text().trimmed();
    // 2. Emptying a table asks first.
    if (existing && FDeleteExisting->Checked() &&
        !AskWarningYesNo(
            Localize(QStringLiteral("Delete the existing data in the destination table \"%1\"?")).arg(tableName)))
        return;
    UpdateControls();

    // 3. Until the end: the hourglass, the clock, no change notifications; 13. afterwards the
    // default cursor and full synchronisation, whatever happened.
    TDLSQLiteDatabase &database = *FDatabase;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer clock;
    clock.start();
    database.DisableChangeNotifications();
    const auto restore = qScopeGuard([&database] {
        QGuiApplication::restoreOverrideCursor();
        RunReportingFailure([&database] { database.Execute(QStringLiteral("PRAGMA synchronous = FULL;")); });
        database.EnableChangeNotifications();
    });

    // 4. Relaxed synchronisation and one transaction.
    database.Execute(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    // Begun outside the try block: if this fails there is no transaction of ours to roll back.
    database.BeginTransaction();
    try {
        // 5. The target under its name; 6. the importer and the file.
        FTable->Close();
        FTable->SetShowRowID(false);
        FTable->SetTableName(existing ? QuoteIdentifierIfNeeded(tableName) : tableName);
        TTextImporter importer;
        // A row that cannot be inserted is skipped and listed in Errors, which go to the log in
        // step 9, instead of ending the import.
        importer.SetIgnoreErrors(true);
        importer.SetOnProgress([this](TTextImporter *, const QString &msg, bool &canceled) {
            FLog->SetText(msg);
            // The events are handled before FCanceled is read, so a Cancel confirmed during this
            // very call already stops the importer.
            QCoreApplication::processEvents();
            canceled = FCanceled;
        });
        TReadOnlyCachedFileStream stream(fileName);
        // 7. Emptied, or created from the detected columns.
        if (existing) {
            if (FDeleteExisting->Checked())
                FTable->EmptyTable();
        } else {
            FTable->FieldDefs().Clear();
            FTable->ClearFields();
            importer.DetectFields(*FTable, stream, FAutoDetect->Checked(), delimiter, FDecimalSeparator, *encoding,
                                  FFieldNames->Checked());
            // A cancel during the detection leaves no columns, which no table can be made of.
            if (FCanceled || importer.Canceled())
                throw ECustomException(CanceledMessage());
            FTable->CreateTable();
        }
        // 8. The table's real columns, then one insert per row.
        FTable->Close();
        FTable->FieldDefs().Clear();
        FTable->ClearFields();
        FTable->Open();
        // The statements run on the same database and so belong to the transaction begun above.
        TSQLImportStatements statements(database);
        importer.SetOnSQLCallback(statements.Callback());
        importer.SQLImport(FTable.get(), stream, FTable->TableName(), delimiter, FDecimalSeparator, *encoding,
                           FFieldNames->Checked());
        // 9. The skipped rows into the log.
        stream.close();
        // Reopened to read the rows just inserted.
        FTable->Close();
        FTable->Open();
        QStringList lines = FLog->Lines();
        lines.append(importer.Errors());
        FLog->SetLines(lines);
        FTable->First();
        // 10. A cancelled import ends here.
        if (FCanceled || importer.Canceled())
            throw ECustomException(CanceledMessage());
        // 11. Kept.
        database.Commit();
        // The time is formatted first and then placed in the sentence: 1250 gives "Import complete
        // in 1250 ms".
        lines.append(Localize(QStringLiteral("Import complete in %1"))
                         .arg(Localize(QStringLiteral("%1 ms")).arg(clock.elapsed())));
        FLog->SetLines(lines);
        FImportedTable = tableName;
        FTableNameEdit->SetText(QString());
        // With both buttons cleared CanStart answers false, so another click on Start cannot
        // import the same file twice.
        FNewTable->setChecked(false);
        FExistingTable->setChecked(false);
        FAutoDetect->setVisible(false);
        LoadTableList();
        // The list was just reloaded and holds plain names; a new table typed with quotes would
        // not be found unless they were removed.
        FTableList->SetItemIndex(int(FTables.indexOf(DequoteIdentifier(tableName))));
    } catch (...) {
        // 12. Nothing of the attempt stays.
        const QString message = ExceptionMessage(std::current_exception());
        // The table gives up its pending edit and its cursor before the rollback takes away the
        // rows, or the table, it stands on. A failure here is reported on its own and does not
        // prevent the rollback.
        RunReportingFailure([this] {
            if (FTable->Active())
                FTable->Cancel();
            FTable->Close();
        });
        // SQLite ends a transaction by itself after some errors, such as a full disk, and a second
        // rollback would then fail.
        if (database.GetInTransaction())
            database.Rollback();
        FLog->SetLines({message, Localize(QStringLiteral("No data has been imported."))});
        // Passed on to StartClick, which reports it; both guards run on the way out.
        throw;
    }
}

} // namespace Tallowin
