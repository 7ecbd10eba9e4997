/*
 * Edits the JSON of one field in a modal Scintilla window and writes it back in the form in which
 * it was held. EditJson carries the value through: it reads the field in full, turns JSONB into
 * indented text, hands that to LoadText, runs the dialog, and then encodes and writes the result
 * if the text changed. A load ends in callbacks, so FLoadGeneration drops overtaken loads and
 * FLoaded tells when FSource, the UTF-8 reference of TextChanged, can be relied on. The database
 * connection judges validity, both for the status bar and before OK or Format goes ahead. The
 * editor works on LF breaks throughout, and the loaded style in FLineBreak comes back when the
 * text leaves it.
 */
#include "values/views/TfrmJsonView.h"

#include "datasets/JsonHelpers.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/IAsync.h"
#include "foundation/TServices.h"
#include "foundation/TextFiles.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/IUISettings.h"
#include "ui/TFont.h"
#include "ui/TSynKitHighlighters.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/ScintillaTextLoader.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltSynMemo.h"
#include "values/SQLiteValueInfo.h"
#include "values/views/ValueEditorForms_p.h"

#include <QBoxLayout>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>

namespace Tallowin {

namespace {

// Captions and patterns alternate between the bars, so this gives two choices, shared by Load and
// Save.
const QString JsonFilter = QStringLiteral("JSON files (*.json)|*.json|All files (*.*)|*.*");
// Used when Format or OK meets a text that the connection rejects. Both then leave the editor as
// it is and the dialog open.
const QString InvalidJsonWarning =
    QStringLiteral("This is not valid JSON, so SQLite would not store it as JSON.\r\n\r\n"
                   "Correct it, or Cancel to leave the value as it was.");
// Covers two cases in EditJson: a library without jsonb(), and an encoding that gives no bytes.
// Both return before the data set is put into edit state.
const QString JsonbEncodingError =
    QStringLiteral("This value could not be encoded as JSONB; nothing was written.\r\n\r\n"
                   "JSONB needs SQLite 3.45 or later. The library in use may be older.");

// CanEdit opens these kinds without looking at their content. A type that is in neither this list
// nor the next one is refused by DetectStorage.
bool IsTextKind(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftWideString ||
           type == TFieldType::ftWideMemo || type == TFieldType::ftFmtMemo || type == TFieldType::ftFixedChar ||
           type == TFieldType::ftFixedWideChar;
}

bool IsBinaryKind(TFieldType type)
{
    return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
           type == TFieldType::ftGraphic;
}

// The result stays empty when the native read puts nothing into it. Data sets of another class, or
// a field without one, go through the field's own AsBytes.
QByteArray FieldBytes(TField &field)
{
    QByteArray bytes;
    if (auto *dataSet = dynamic_cast<TDLDataSet *>(field.DataSet())) {
        dataSet->GetNativeFieldData(&field, bytes);
        return bytes;
    }
    return field.AsBytes();
}

// Sets storedText to true only if TryGetFieldAsStoredText gave the text. The caller has to keep
// that flag, because such a value must go back through SetFieldAsStoredText. Binary fields report
// false.
QString FieldText(TField &field, bool &storedText)
{
    QString text;
    storedText = false;
    // A binary field's value as text is its bytes read as UTF-8.
    if (IsBinaryKind(field.DataType()))
        return QString::fromUtf8(FieldBytes(field));
    // The cast gives null for another class or for no data set, and the && below then skips the
    // call.
    auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(field.DataSet());
    storedText = sqlDataSet && sqlDataSet->TryGetFieldAsStoredText(&field, text);
    if (!storedText)
        text = field.AsWideString();
    return text;
}

// Shows a message with an OK button, and does nothing when no message dialog is registered.
void ShowMessage(const QString &text, TMsgDlgType type)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, type, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

} // namespace

// Builds the widgets first and connects the signals afterwards. FInitialized stays false
// meanwhile, so that a resize or a status update on the way does not reach for panels that are
// still null.
TfrmJsonView::TfrmJsonView(TDLSQLiteDatabase *database, TJsonFieldStorage storage, QWidget *parent)
    : TViewForm(parent), FAsync(CreateAsync(this)), FDatabase(database), FStorage(storage)
{
    setObjectName(QStringLiteral("JsonEditor"));
    PersistPlacementAs(QStringLiteral("JsonEditor"));
    const TEditorFrame frame = MakeEditorFrame(*this, 900, 660);
    QBoxLayout *outer = frame.Outer;
    QBoxLayout *main = frame.Main;
    QBoxLayout *memoLayout = frame.MemoLayout;
    FMainPanel = frame.MainPanel;
    FMemoPanel = frame.MemoPanel;
    FSynMemo = new TQeltSynMemo(FMemoPanel);
    FSynMemo->setObjectName(QStringLiteral("SynMemo"));
    FHighlighter = new TSynJSONSyn(this);
    FSynMemo->SetHighlighter(FHighlighter);
    if (const auto settings = GetService<IUISettings>(); settings && settings->EditorFont())
        FSynMemo->SetFont(settings->EditorFont());
    FSynMemo->SetShowLineNumbers(true);
    // The margin is as wide as this sample, which leaves room for seven digits.
    FSynMemo->setMarginWidth(TQeltSynMemo::LineNumberMargin, QStringLiteral("0000000"));
    // Enter then inserts LF, the same break LoadText puts in. With mixed breaks the comparison
    // with FSource and with formatted text would see differences that are not there.
    FSynMemo->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_LF);
    FSynMemo->viewport()->setAcceptDrops(true);
    // Drag and drop events of a scroll area arrive at its viewport, so the filter sits there and
    // sees them before the editor does.
    FSynMemo->viewport()->installEventFilter(this);
    memoLayout->addWidget(FSynMemo);
    main->addWidget(FMemoPanel, 1);

    TButtonColumn column = MakeButtonColumn(FMainPanel);
    FPanelRight = column.Panel;
    FFormatButton = column.Add(QStringLiteral("btnFormat"), QStringLiteral("Format"),
                               QStringLiteral("Indent the JSON for reading"));
    FLoadButton = column.Add(QStringLiteral("btnLoad"), QStringLiteral("Load"), QStringLiteral("Load text from file"));
    FSaveButton = column.Add(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save text to file"));
    FClearButton = column.Add(QStringLiteral("btnClear"), QStringLiteral("Clear"), QStringLiteral("Clear text"));
    // No modal result is given here, unlike for Cancel: OKClick decides whether the dialog may
    // close.
    FOKButton = column.Add(QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("Save changes and close"));
    FOKButton->SetDefault(true);
    FCancelButton = column.Add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                               QStringLiteral("Close without saving"), int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    column.Layout->addStretch(1);
    column.FitWidth();
    main->addWidget(FPanelRight);
    outer->addWidget(FMainPanel, 1);

    FStatusBar = MakeEditorStatusBar(*this);
    // The sample text sets the width of the panel, here the word and eleven spaces. The last
    // panel, for validity, gets no width of its own.
    FStatusPanelModified =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("Modified") + QString(11, u' ')));
    FStatusPanelCursor =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("10000000: 100")));
    FStatusPanelFieldName = FStatusBar->AddPanel(
        QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("123456789012345678901234567890")));
    FStatusPanelStorage = FStatusBar->AddPanel(
        QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("Stored as JSONB") + QString(5, u' ')));
    FStatusPanelValid = FStatusBar->AddPanel();
    outer->addWidget(FStatusBar);

    FCursorTimer = new QTimer(this);
    // The caret is polled about 33 times a second instead of being followed by signals.
    FCursorTimer->setInterval(30);
    connect(FCursorTimer, &QTimer::timeout, this, [this] {
        FStatusPanelCursor->setText(QStringLiteral("%1: %2").arg(FSynMemo->CaretY()).arg(FSynMemo->CaretX()));
    });
    FCursorTimer->start();
    // The form outlives its modal run, since EditJson still reads the text from it, so the polling
    // is ended at the close.
    SetOnClose(TCloseEvent(this, "StopCursorTimer", [this](QObject *, TCloseAction &) { FCursorTimer->stop(); }));

    // A paste or a typed run costs one validity query: at most one is pending per dialog.
    const TStoredProc validity = StoreProc([form = QPointer<TfrmJsonView>(this)] {
        // The queued procedure may run after the form is gone; the guarded pointer is null then.
        if (form)
            form->RefreshValidity();
    });
    // The panels follow at once while the query waits in the queue. Three changes in one pass give
    // three status updates but one query, and that query reads the text as it stands when it runs,
    // so the last change is covered.
    connect(FSynMemo, &QsciScintilla::textChanged, this, [this, validity] {
        UpdateStatus();
        FAsync->DoLater(validity, TTaskOption::toIfNotQueued);
    });
    // Catches a change of the flag that comes without a change of the text, such as the reset
    // after a load.
    connect(FSynMemo, &QsciScintilla::modificationChanged, this, [this](bool) { UpdateStatus(); });
    FFormatButton->SetOnClick(TNotifyEvent(this, "FormatClick", [this](QObject *) { FormatClick(); }));
    FLoadButton->SetOnClick(TNotifyEvent(this, "LoadClick", [this](QObject *) { LoadClick(); }));
    FSaveButton->SetOnClick(TNotifyEvent(this, "SaveClick", [this](QObject *) { SaveClick(); }));
    // Clearing stays inside the editor until OK. EditJson then writes NULL, provided the loaded
    // text was not empty already.
    FClearButton->SetOnClick(TNotifyEvent(this, "ClearClick", [this](QObject *) {
        if (FReadOnly)
            return;
        FSynMemo->clear();
        FSynMemo->setModified(true);
        UpdateStatus();
    }));
    FOKButton->SetOnClick(TNotifyEvent(this, "OKClick", [this](QObject *) { OKClick(); }));
    // From here on UpdateStatus and resizeEvent do their work, so this has to come before the
    // first UpdateStatus below.
    FInitialized = true;
    FFormatButton->setEnabled(CanValidate());
    UpdateStatus();
    RefreshValidity();
}

// Stops the tasks while the members and child widgets still exist.
TfrmJsonView::~TfrmJsonView()
{
    FAsync->StopAllTasks();
}

// Tries the cheap refusals first, then NULL, then JSONB, then text. A blob that is not JSONB but
// holds plain JSON text gives true with jfText, so the storage tells the encoding of the value and
// not the type of its field.
bool TfrmJsonView::DetectStorage(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage &storage)
{
    storage = TJsonFieldStorage::jfText;
    if (!field || !database)
        return false;
    const bool binary = IsBinaryKind(field->DataType());
    if (!binary && !IsTextKind(field->DataType()))
        return false;
    if (field->IsNull()) {
        // A NULL has no content to judge, so the type decides: a new value in a binary field will
        // be written as JSONB, one in a text field as text.
        if (binary)
            storage = TJsonFieldStorage::jfBinary;
        return true;
    }
    auto *dataSet = dynamic_cast<TDLDataSet *>(field->DataSet());
    // A cell may hold just part of a long value, and a cut-off JSON would be judged invalid. A row
    // still being inserted is judged as it stands.
    if (dataSet && dataSet->State() != TDataSetState::dsInsert)
        dataSet->RequestFullData(field);
    if (binary && IsJsonbBlob(database, FieldBytes(*field))) {
        storage = TJsonFieldStorage::jfBinary;
        return true;
    }
    bool storedText = false;
    // The flag is needed only for the call; EditJson finds it out again for itself.
    return IsJsonText(database, FieldText(*field, storedText));
}

// A text field qualifies whatever it holds, so a text that is not valid JSON can be opened and
// corrected. Other types must pass DetectStorage, which reads and judges the value.
bool TfrmJsonView::CanEdit(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage &storage)
{
    storage = TJsonFieldStorage::jfText;
    if (!field)
        return false;
    if (IsTextKind(field->DataType()))
        return true;
    return DetectStorage(field, database, storage);
}

// Expects the storage that CanEdit or DetectStorage gave for this field, since it selects both the
// decoding and the way back. Cancel, a read-only field, an unchanged text or a failed encoding
// leaves the data set untouched.
void TfrmJsonView::EditJson(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage storage)
{
    if (!field)
        return;
    // Writing back an edited part would lose the rest of the value, so the whole of it is read
    // first.
    if (!RequestFullValue(*field))
        return;
    TDataSet *dataSet = field->DataSet();
    const auto form = std::make_unique<TfrmJsonView>(database, storage, ApplicationMainForm());
    form->setWindowTitle(QStringLiteral("JSON Editor: ") + field->FieldName());
    // A missing data set counts as read-only. The test after ShowModal returns in that case, which
    // is why dataSet is used without a null check further down.
    const bool readOnly = field->ReadOnly() || !dataSet || !dataSet->CanModify();
    form->SetReadOnly(readOnly);
    form->SetField(field);
    bool storedText = false;
    {
        BeginBusyCursor();
        const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
        QString text;
        // A NULL opens as an empty text. Leaving it empty is then no change, and NULL stays NULL.
        if (!field->IsNull()) {
            // JSONB is shown indented by two spaces, and that indented text becomes the reference.
            // Opening such a value and pressing OK therefore writes nothing.
            if (storage == TJsonFieldStorage::jfBinary)
                text = FormatJsonText(JsonbToText(database, FieldBytes(*field)), 2);
            else
                text = FieldText(*field, storedText);
        }
        // The load may still be under way when this returns. TextChanged answers false until it is
        // done, so an early OK cannot overwrite the value.
        form->LoadText(text);
    }
    if (form->ShowModal() != int(TModalResult::mrOk) || readOnly || !form->TextChanged())
        return;

    const QString text = form->ResultText();
    // White space alone counts as empty: a text of two spaces and a line break is written as NULL
    // below.
    const bool empty = text.trimmed().isEmpty();
    QByteArray bytes;
    if (storage == TJsonFieldStorage::jfBinary && !empty) {
        // A library without jsonb() cannot encode: say so without asking it.
        if (!database || !JsonSupport(*database).Jsonb) {
            ShowMessage(JsonbEncodingError, TMsgDlgType::mtError);
            return;
        }
        BeginBusyCursor();
        const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
        // The LF text is enough here, as line breaks between JSON tokens do not survive in JSONB.
        // An encoded value has at least its header byte, so an empty result means failure.
        bytes = TextToJsonb(database, form->EditorText());
        if (bytes.isEmpty()) {
            ShowMessage(JsonbEncodingError, TMsgDlgType::mtError);
            return;
        }
    }
    // Comes after the encoding, so that a failure does not leave the row in edit state. A row
    // already being edited or inserted is carried on with.
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert)
        dataSet->Edit();
    // The order of the branches matters: an empty text becomes NULL whatever the storage, and
    // JSONB has to be told from JSON text in a blob before the field type is asked.
    if (empty) {
        field->Clear();
    } else if (storage == TJsonFieldStorage::jfBinary) {
        if (auto *dlDataSet = dynamic_cast<TDLDataSet *>(dataSet))
            dlDataSet->SetNativeFieldData(field, bytes, true);
        else
            field->SetAsBytes(bytes);
    } else if (IsBinaryKind(field->DataType())) {
        // JSON text held in a blob stays a blob of its UTF-8 bytes.
        if (auto *dlDataSet = dynamic_cast<TDLDataSet *>(dataSet))
            dlDataSet->SetNativeFieldData(field, text.toUtf8(), true);
        else
            field->SetAsBytes(text.toUtf8());
    } else if (storedText) {
        // The cast holds because storedText is true only after FieldText found this class by
        // dynamic_cast.
        static_cast<TDLSQLDataSet *>(dataSet)->SetFieldAsStoredText(field, text);
    } else {
        field->SetAsWideString(text);
    }
}

// Save stays enabled, since it does not touch the value. Format needs both a writable text and a
// connection that can judge it.
void TfrmJsonView::SetReadOnly(bool value)
{
    FReadOnly = value;
    FSynMemo->setReadOnly(value);
    FFormatButton->setEnabled(!value && CanValidate());
    FLoadButton->setEnabled(!value);
    FClearButton->setEnabled(!value);
}

// The constructor runs before there is a field, so the name panel is filled from here.
void TfrmJsonView::SetField(TField *value)
{
    FField = value;
    UpdateStatus();
}

// Works in two steps, preparing the text and then filling the editor, and each step checks the
// generation. If load 2 starts while load 1 is pending, the counter is 2, the callbacks of load 1
// still carry 1, and they return without touching anything.
void TfrmJsonView::LoadText(const QString &text)
{
    FLoaded = false;
    const quint64 generation = ++FLoadGeneration;
    PrepareEditorText(this, text, [this, generation](const TPreparedText &prepared) {
        if (generation != FLoadGeneration)
            return;
        FLineBreak = prepared.LineBreak;
        LoadScintillaText(FSynMemo, prepared.LfText,
                          [form = QPointer<TfrmJsonView>(this), generation](const QByteArray &utf8) {
                              if (!form || generation != form->FLoadGeneration)
                                  return;
                              // The reference is taken from the loader's bytes once the editor is
                              // filled. The modified flag is cleared after it, because filling the
                              // editor may have raised it.
                              form->FSource = utf8;
                              form->FSynMemo->setModified(false);
                              form->FLoaded = true;
                              form->UpdateStatus();
                              form->RefreshValidity();
                          });
    });
}

// Compares content and does not ask the modified flag. Typing a letter and deleting it leaves the
// flag up, yet the text equals FSource and nothing is written.
bool TfrmJsonView::TextChanged() const
{
    return FLoaded && !ScintillaTextEquals(FSynMemo, FSource);
}

QString TfrmJsonView::EditorText() const
{
    return FSynMemo->text();
}

// A value loaded with CR LF sits in the editor as "{\n}" and leaves it as "{\r\n}".
QString TfrmJsonView::ResultText() const
{
    return WithLineBreaks(EditorText(), FLineBreak);
}

// Callers treat false as no verdict, not as invalid: OK lets the text through and Format does
// nothing. The null check comes first because a dialog may be made without a database.
bool TfrmJsonView::CanValidate() const
{
    return FDatabase && JsonSupport(*FDatabase).JsonValid;
}

// Empties the panel for a text of no length. White space is still put to the connection.
void TfrmJsonView::RefreshValidity()
{
    const QString text = EditorText();
    if (text.isEmpty())
        FStatusPanelValid->setText(QString());
    else if (!CanValidate())
        FStatusPanelValid->setText(QStringLiteral("Cannot validate JSON"));
    else
        FStatusPanelValid->setText(IsJsonText(FDatabase, text) ? QStringLiteral("Valid JSON")
                                                               : QStringLiteral("Not valid JSON"));
}

void TfrmJsonView::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    FSynMemo->ApplyTheme();
    FSynMemo->setFocus();
}

void TfrmJsonView::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    // Resize events can arrive while the constructor is still building the form.
    if (FInitialized)
        SetMinimumClientSize(ValueEditorMinimumSize(6));
}

// Takes over drags that carry files and returns true, so the editor does not insert their names as
// text. Other drags, such as selected text, pass on to the editor.
bool TfrmJsonView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FSynMemo->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        // Qt derives the enter and move events from QDropEvent, so one cast serves all three
        // types.
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (!files.isEmpty()) {
            if (FReadOnly) {
                // Refused but still consumed, so the editor does not get to handle the files
                // either.
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                // Loads the first entry that is a file and ignores the rest: of a folder, a.json
                // and b.json, it takes a.json.
                for (const QString &file : files) {
                    if (QFileInfo(file).isFile()) {
                        LoadFile(file);
                        break;
                    }
                }
            }
            return true;
        }
    }
    return TViewForm::eventFilter(watched, event);
}

void TfrmJsonView::UpdateStatus()
{
    if (!FInitialized)
        return;
    FStatusPanelModified->setText(FSynMemo->isModified() ? QStringLiteral("Modified") : QString());
    FStatusPanelFieldName->setText(FField ? FField->FieldName() : QString());
    FStatusPanelStorage->setText(FStorage == TJsonFieldStorage::jfBinary ? QStringLiteral("Stored as JSONB")
                                                                         : QStringLiteral("Stored as text"));
}

// Indents valid JSON by two spaces. Invalid text gets the warning and stays as typed.
void TfrmJsonView::FormatClick()
{
    if (FReadOnly || !CanValidate())
        return;
    const QString text = EditorText();
    if (!IsJsonText(FDatabase, text)) {
        ShowInvalidJsonWarning();
        return;
    }
    // Brought to LF so that it can be compared with the editor's text. A text already in this form
    // is left alone and not marked as modified.
    const QString formatted = ToLfText(FormatJsonText(text, 2));
    if (formatted == text)
        return;
    FSynMemo->SetText(formatted);
    FSynMemo->setModified(true);
    UpdateStatus();
}

void TfrmJsonView::LoadClick()
{
    if (FReadOnly)
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(false);
    dialog->SetFilter(JsonFilter);
    dialog->SetDefaultExt(QStringLiteral("json"));
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofFileMustExist);
    if (dialog->Execute())
        LoadFile(dialog->GetFileName());
}

// Does not go through LoadText, so FSource and FLineBreak stay those of the field's value. The
// file thus counts as a change when it differs, and it is written back with the value's own line
// breaks.
void TfrmJsonView::LoadFile(const QString &fileName)
{
    QStringList lines;
    LoadStringsFromFile(lines, fileName);
    FSynMemo->SetText(lines.join(u'\n'));
    FSynMemo->setModified(true);
    UpdateStatus();
}

// Works for a read-only value too, and writes the text as it stands, valid or not, in UTF-8 with
// the loaded line breaks.
void TfrmJsonView::SaveClick()
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetFilter(JsonFilter);
    dialog->SetDefaultExt(QStringLiteral("json"));
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofOverwritePrompt);
    if (dialog->Execute())
        SaveTextToFile(ResultText(), dialog->GetFileName(), TEncoding::UTF8());
}

void TfrmJsonView::OKClick()
{
    // Without JSON functions nothing can judge the text: it is not refused.
    const QString text = EditorText();
    // Only a changed text is judged. An invalid value that was merely looked at can be closed with
    // OK, and one of white space passes because it becomes NULL.
    if (!FReadOnly && TextChanged() && !text.trimmed().isEmpty() && CanValidate() && !IsJsonText(FDatabase, text)) {
        ShowInvalidJsonWarning();
        FSynMemo->setFocus();
        return;
    }
    SetModalResult(int(TModalResult::mrOk));
}

void TfrmJsonView::ShowInvalidJsonWarning()
{
    ShowMessage(InvalidJsonWarning, TMsgDlgType::mtWarning);
}

} // namespace Tallowin
