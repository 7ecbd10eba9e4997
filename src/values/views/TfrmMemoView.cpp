/*
 * Shows or edits a text in a modal Scintilla window with clickable links, a word wrap switch and a
 * character count. EditText reads a field in full, loads it through LoadText, and after OK writes
 * it back by the same route it was read, if it differs from FSource. Loads and counts of large
 * texts finish later, so each carries a generation number and a result that was overtaken is
 * dropped. Scintilla asks StyleNeeded for the styles of the lines it shows, and HotspotClicked
 * finds the address again when one of them is clicked. Breaks are LF inside the editor and return
 * to the loaded style in ResultText.
 */
#include "values/views/TfrmMemoView.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/TQeltTaskPool.h"
#include "foundation/TServices.h"
#include "foundation/TextFiles.h"
#include "platform/dataaccess/TField.h"
#include "ui/IEditorTheme.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/IUISettings.h"
#include "ui/TColor.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/ScintillaTextLoader.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "values/SQLiteValueInfo.h"
#include "values/views/ValueEditorForms_p.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <cstddef>
#include <cstring>
#include <memory>

namespace Tallowin {

namespace {

// Style 0 is plain text and this one marks links. The constructor and showEvent give it its look,
// StyleNeeded applies it.
constexpr int UrlStyle = 1;

// Addresses as the text editor marks them; which of them may be opened is the link opener's rule.
const QRegularExpression &UrlPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?i)\\b(?:https?://|ftp://|file://|mailto:|www\\.)[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+"));
    return pattern;
}

// EditText asks this both when reading and when writing, so a value goes back through the setter
// that matches its getter.
bool IsWideKind(const TField &field)
{
    return field.DataType() == TFieldType::ftWideString || field.DataType() == TFieldType::ftWideMemo;
}

// Null when no settings are registered; callers check for it.
std::shared_ptr<IUISettings> Settings()
{
    return GetService<IUISettings>();
}

} // namespace

// Creates the editor, the buttons and the status bar, then connects them, and applies the saved
// wrap setting near the end. FInitialized guards the handlers that would otherwise run on a
// half-built form.
TfrmMemoView::TfrmMemoView(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("TextEditor"));
    PersistPlacementAs(QStringLiteral("TextEditor"));
    const TEditorFrame frame = MakeEditorFrame(*this, 860, 620);
    QBoxLayout *outer = frame.Outer;
    QBoxLayout *main = frame.Main;
    QBoxLayout *memoLayout = frame.MemoLayout;
    FMainPanel = frame.MainPanel;
    FMemoPanel = frame.MemoPanel;
    FDataMemo = new TQeltRichEdit(FMemoPanel);
    FDataMemo->setObjectName(QStringLiteral("DataMemo"));
    FDataMemo->setFont(font());
    // A typed line break is then LF like the loaded ones, so the comparison with FSource sees real
    // changes only.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_LF);
    // With the container lexer Scintilla does no styling of its own and sends SCN_STYLENEEDED
    // instead, which ends up in StyleNeeded.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_CONTAINER);
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STYLESETUNDERLINE, UrlStyle, 1l);
    // A first colour; showEvent replaces it with one chosen for the theme's background.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, UrlStyle, QColor(Qt::blue));
    // Without the hotspot attribute a click on a link would just move the caret and
    // SCN_HOTSPOTCLICK would not come.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STYLESETHOTSPOT, UrlStyle, 1l);
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETHOTSPOTSINGLELINE, 1ul);
    FDataMemo->viewport()->setAcceptDrops(true);
    FDataMemo->viewport()->installEventFilter(this);
    // Hidden until showEvent has given the editor its colours.
    FDataMemo->hide();
    memoLayout->addWidget(FDataMemo);
    main->addWidget(FMemoPanel, 1);

    TButtonColumn column = MakeButtonColumn(FMainPanel);
    FPanelRight = column.Panel;
    FLoadButton = column.Add(QStringLiteral("btnLoad"), QStringLiteral("Load"), QStringLiteral("Load text from file"));
    FSaveButton = column.Add(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save text to file"));
    FClearButton = column.Add(QStringLiteral("btnClear"), QStringLiteral("Clear"), QStringLiteral("Clear text"));
    // Text needs no check before closing, so the button carries the result itself and has no click
    // handler.
    FOKButton = column.Add(QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("Save changes and close"),
                           int(TModalResult::mrOk));
    FOKButton->SetDefault(true);
    FCancelButton = column.Add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                               QStringLiteral("Close without saving"), int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    column.Layout->addStretch(1);
    FWordWrapCheckBox = new TQeltToggleSwitch(FPanelRight);
    FWordWrapCheckBox->setObjectName(QStringLiteral("WordWrapCheckBox"));
    FWordWrapCheckBox->SetCaption(QStringLiteral("Word wrap"));
    column.Layout->addWidget(FWordWrapCheckBox);
    // The switch was not made by the column, so it is named here for the width to take it into
    // account.
    column.FitWidth({FWordWrapCheckBox});
    main->addWidget(FPanelRight);
    outer->addWidget(FMainPanel, 1);

    FStatusBar = MakeEditorStatusBar(*this);
    const QString modifiedSample = QStringLiteral("Modified") + QString(11, u' ');
    FStatusPanelModified = FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, modifiedSample));
    FStatusPanelCursor =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("10000000: 100")));
    FStatusPanelFieldName = FStatusBar->AddPanel(
        QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("123456789012345678901234567890")));
    FStatusPanelSize =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("100000000 chars")));
    FStatusPanelKeys = FStatusBar->AddPanel();
    FStatusPanelKeys->SetStyle(TQeltStatusPanel::TPanelStyle::psKeyboardState);
    outer->addWidget(FStatusBar);

    FCursorTimer = new QTimer(this);
    FCursorTimer->setInterval(30);
    // The caret panel is polled, about 33 times a second.
    connect(FCursorTimer, &QTimer::timeout, this, [this] { UpdateCaret(); });
    FCursorTimer->start();

    FSizeTimer = new QTimer(this);
    // Single-shot and restarted by each change, so a large text is counted 400 ms after the last
    // keystroke and not during typing.
    FSizeTimer->setSingleShot(true);
    FSizeTimer->setInterval(400);
    // The empty argument is a null array, which tells CountLargeText to copy the text from the
    // editor.
    connect(FSizeTimer, &QTimer::timeout, this, [this] { CountLargeText({}); });

    connect(FDataMemo, &QsciScintilla::textChanged, this, [this] { UpdateStatus(); });
    connect(FDataMemo, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { StyleNeeded(position); });
    connect(FDataMemo, &QsciScintillaBase::SCN_HOTSPOTCLICK, this,
            [this](int position, int) { HotspotClicked(position); });
    FLoadButton->SetOnClick(TNotifyEvent(this, "LoadClick", [this](QObject *) { LoadClick(); }));
    FSaveButton->SetOnClick(TNotifyEvent(this, "SaveClick", [this](QObject *) { SaveClick(); }));
    // No flag needs raising, since Modified compares the text itself. SetReadOnly disables the
    // button, which keeps this from a read-only text.
    FClearButton->SetOnClick(TNotifyEvent(this, "ClearClick", [this](QObject *) {
        FDataMemo->clear();
        UpdateStatus();
    }));
    // The wrap follows the switch at once, but the setting is stored only after construction.
    // Otherwise reading the saved value below would write it straight back.
    connect(FWordWrapCheckBox, &TQeltToggleSwitch::CheckedChanged, this, [this](bool checked) {
        ApplyWrap();
        if (!FInitialized)
            return;
        if (const auto settings = Settings())
            settings->SetWordWrap(checked);
    });
    if (const auto settings = Settings())
        FWordWrapCheckBox->SetChecked(settings->WordWrap());
    // Must come after the saved value is set and before UpdateStatus, which returns early without
    // it. ApplyWrap is then called directly, because a switch that already had the saved value may
    // send no signal.
    FInitialized = true;
    ApplyWrap();
    UpdateStatus();
}

TfrmMemoView::~TfrmMemoView() = default;

// Shows a text without a field behind it. The modal result is not looked at, and the form is
// destroyed on return.
void TfrmMemoView::ViewText(const QString &caption, const QString &text)
{
    const auto form = std::make_unique<TfrmMemoView>(ApplicationMainForm());
    form->setWindowTitle(caption);
    form->SetReadOnly(true);
    form->LoadText(text);
    form->ShowModal();
}

// Reads, edits and writes back one field. The data set enters edit state only after OK on a
// writable field whose loaded text really changed.
void TfrmMemoView::EditText(TField *field)
{
    if (!field)
        return;
    // A value read in part and written back would lose its rest, so a stopped read ends the call.
    if (!RequestFullValue(*field))
        return;
    auto *dataSet = field->DataSet();
    auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(dataSet);
    const auto form = std::make_unique<TfrmMemoView>(ApplicationMainForm());
    form->setWindowTitle(QStringLiteral("Text Editor: ") + field->FieldName());
    // Without a data set the text can be read but not written. The check after ShowModal relies on
    // this, as dataSet is used there without another null test.
    const bool readOnly = field->ReadOnly() || !dataSet || !dataSet->CanModify();
    form->SetReadOnly(readOnly);
    form->SetField(field);
    QString text;
    bool storedText = false;
    {
        BeginBusyCursor();
        const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
        // Remembers how the text was obtained. If the data set hands it out as stored text, it has
        // to go back as stored text further down.
        storedText = sqlDataSet && sqlDataSet->TryGetFieldAsStoredText(field, text);
        if (!storedText)
            text = IsWideKind(*field) ? field->AsWideString() : field->AsString();
        form->LoadText(text);
    }
    // Loaded is asked because OK can be pressed while a large text is still on its way into the
    // editor; what is shown then is not the value.
    if (form->ShowModal() != int(TModalResult::mrOk) || readOnly || !form->Loaded() || !form->Modified())
        return;
    BeginBusyCursor();
    const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
    // A row already being edited or inserted keeps its state and its other changes.
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert)
        dataSet->Edit();
    const QString result = form->ResultText();
    // Mirrors the three ways of reading above. storedText can be true only when sqlDataSet is not
    // null.
    if (storedText)
        sqlDataSet->SetFieldAsStoredText(field, result);
    else if (IsWideKind(*field))
        field->SetAsWideString(result);
    else
        field->SetAsString(result);
}

// Save stays enabled because it only reads the text.
void TfrmMemoView::SetReadOnly(bool value)
{
    FReadOnly = value;
    FDataMemo->setReadOnly(value);
    FLoadButton->setEnabled(!value);
    FClearButton->setEnabled(!value);
}

bool TfrmMemoView::WordWrap() const
{
    return FWordWrapCheckBox->Checked();
}

// The switch holds the state. ApplyWrap is called as well, for the case where the value was the
// same and no signal came.
void TfrmMemoView::SetWordWrap(bool value)
{
    FWordWrapCheckBox->SetChecked(value);
    ApplyWrap();
}

void TfrmMemoView::SetField(TField *value)
{
    FField = value;
    UpdateStatus();
}

// With asReference the text becomes the one Modified compares with; a file is loaded without it,
// so FSource stays the field's value. Each call raises the generation, so if a file is chosen
// while the value is loading, the callbacks of the first load find 1 against 2 and return.
void TfrmMemoView::LoadText(const QString &text, bool asReference)
{
    FLoaded = false;
    const quint64 generation = ++FLoadGeneration;
    // The line breaks, the wrap rule and the UTF-8 form of a large text are worked out on tasks.
    PrepareEditorText(this, text, [this, generation, asReference](const TPreparedText &prepared) {
        if (generation != FLoadGeneration)
            return;
        // A loaded file brings its own style: put an LF file into a CR LF value and the result is
        // written with LF.
        FLineBreak = prepared.LineBreak;
        FWrappable = prepared.Wrappable;
        // FWrappable has just changed, and the horizontal scroll bar depends on it.
        ApplyWrap();
        LoadScintillaText(FDataMemo, prepared.LfText,
                          [form = QPointer<TfrmMemoView>(this), generation, asReference](const QByteArray &utf8) {
                              // The loader may call back after the dialog is gone, so the pointer
                              // is tested before the generation is read through it.
                              if (!form || generation != form->FLoadGeneration)
                                  return;
                              if (asReference)
                                  form->FSource = utf8;
                              // Has to be set before UpdateStatus, since Modified answers false
                              // until then.
                              form->FLoaded = true;
                              // The container lexer goes with the document; a new one needs it again.
                              form->FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETLEXER,
                                                             QsciScintillaBase::SCLEX_CONTAINER);
                              // The bytes are passed on so that a large text can be counted
                              // without copying it out of the editor.
                              form->UpdateStatus(utf8);
                          });
    });
}

// Compares content, so undoing an edit by hand, or loading a file equal to the value, is no
// modification. False while a load is running.
bool TfrmMemoView::Modified() const
{
    return FLoaded && !ScintillaTextEquals(FDataMemo, FSource);
}

QString TfrmMemoView::ControlText() const
{
    return FDataMemo->text();
}

// The text for writing and saving: a value loaded with CR LF has "a\nb" in the editor and gives
// "a\r\nb" here.
QString TfrmMemoView::ResultText() const
{
    return WithLineBreaks(ControlText(), FLineBreak);
}

void TfrmMemoView::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // The colours are read at each show, so a dialog shown again takes on the current theme.
    const IEditorTheme &theme = EditorTheme();
    FDataMemo->setPaper(ToQColor(theme.GetColor()));
    FDataMemo->setColor(ToQColor(theme.GetFontColor()));
    // Links on the editor's own paper, in a blue that reads on it.
    // The theme's colour may be a system one: its lightness is read once resolved.
    const QColor paper = ToQColor(theme.GetColor());
    // A style has a background of its own and does not follow the paper set above.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, UrlStyle, paper);
    // Lightness runs from 0 to 255. Black paper has 0 and gets the light blue, white paper has 255
    // and gets the plain blue.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, UrlStyle,
                             paper.lightness() < 128 ? QColor(0x6C, 0xB6, 0xFF) : QColor(Qt::blue));
    FDataMemo->show();
    FDataMemo->setFocus();
}

void TfrmMemoView::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    // A resize during construction is passed over.
    if (FInitialized)
        SetMinimumClientSize(ValueEditorMinimumSize(6));
}

// Handles drags that carry files and leaves the others to the editor, so that dragging text still
// works. Returning true keeps the editor from inserting the file names.
bool TfrmMemoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDataMemo->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (!DroppedFiles(drag->mimeData()).isEmpty()) {
                // Just one file can become the text, so two or more are refused, as is a drag onto
                // a read-only text.
                if (FReadOnly || DroppedFiles(drag->mimeData()).size() != 1)
                    drag->ignore();
                else
                    drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = DroppedFiles(drop->mimeData());
            if (!files.isEmpty()) {
                // FilesDropped tests the count and the read-only state again for itself.
                FilesDropped(files);
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return TViewForm::eventFilter(watched, event);
}

// Called with the loader's bytes after a load and with an empty array otherwise; UpdateSize tells
// the cases apart by length.
void TfrmMemoView::UpdateStatus(const QByteArray &loaded)
{
    if (!FInitialized)
        return;
    FStatusPanelModified->setText(Modified() ? QStringLiteral(" Modified") : QString());
    UpdateSize(loaded);
    FStatusPanelFieldName->setText(FField ? FField->FieldName() : QString());
}

// Chooses between counting now and counting later. The length is in bytes, which is cheap to ask
// for, whereas the characters have to be counted.
void TfrmMemoView::UpdateSize(const QByteArray &loaded)
{
    const long length = FDataMemo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Raised before the choice, so a count still running for the earlier text cannot overwrite the
    // new figure, even when the text has become short.
    ++FSizeGeneration;
    if (length < ScintillaLoaderThreshold) {
        // A pending count for a formerly large text is no longer wanted.
        FSizeTimer->stop();
        FStatusPanelSize->setText(QStringLiteral("%1 chars").arg(CharacterCount(ControlText())));
        return;
    }
    // A text just loaded is counted from the loader's bytes; an edited one once typing pauses.
    if (loaded.size() == length) {
        FSizeTimer->stop();
        // The bytes have the length of the document, so they can stand for it and no copy is
        // needed.
        CountLargeText(loaded);
    } else {
        // Starting a running timer sets it back to the full 400 ms.
        FSizeTimer->start();
    }
}

// Takes a snapshot on the main thread and counts it on the pool. The editor may be touched only
// from the main thread, so the task gets bytes and not the widget.
void TfrmMemoView::CountLargeText(const QByteArray &utf8)
{
    if (!utf8.isNull()) {
        // The array shares its buffer with the loader's, so this copies nothing.
        FSizeSnapshot = utf8;
    } else {
        const long length = FDataMemo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        // The pointer is good only until the document changes, so the bytes are copied before the
        // task starts.
        const auto *bytes = reinterpret_cast<const char *>(
            FDataMemo->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        if (!bytes)
            return;
        // One memory copy here, into the previous snapshot's buffer when no count still holds it.
        if (!FSizeSnapshot.isDetached())
            FSizeSnapshot = QByteArray();
        // The detach test above keeps this from first copying old bytes that a running count still
        // shares, only to overwrite them.
        FSizeSnapshot.resize(length);
        std::memcpy(FSizeSnapshot.data(), bytes, static_cast<std::size_t>(length));
    }
    // A count that a later change overtook is dropped.
    TQeltTaskPool::Run(
        [snapshot = FSizeSnapshot, generation = FSizeGeneration, form = QPointer<TfrmMemoView>(this)]() mutable {
            // Decoded first because the panel shows characters and not bytes: an accented e takes
            // two bytes in UTF-8 but one unit in a QString.
            const int count = CharacterCount(QString::fromUtf8(snapshot));
            // Lets go of the buffer as soon as it is counted, so the next snapshot can reuse it.
            snapshot = QByteArray();
            // The panel has to be set on the main thread. The call is bound to the application
            // object because the form may be gone by then; the guarded pointer is looked at only
            // once it runs there.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [form, generation, count] {
                    if (form && form->FSizeGeneration == generation)
                        form->FStatusPanelSize->setText(QStringLiteral("%1 chars").arg(count));
                },
                Qt::QueuedConnection);
        });
}

void TfrmMemoView::UpdateCaret()
{
    // The position counts from zero, and people count from one: the start of the text shows as "1:
    // 1".
    const QPoint caret = FDataMemo->CharCaretPos();
    FStatusPanelCursor->setText(QStringLiteral("%1: %2").arg(caret.y() + 1).arg(caret.x() + 1));
}

// Sets the wrap mode and the bars together. The horizontal bar goes only when wrapping is on and
// the text can wrap; it stays in the other three combinations.
void TfrmMemoView::ApplyWrap()
{
    const bool wrap = FWordWrapCheckBox->Checked();
    FDataMemo->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    // A text that cannot wrap between words keeps both bars whatever the toggle says.
    const bool horizontal = !FWrappable || !wrap;
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, horizontal ? 1ul : 0ul);
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 1ul);
}

// Replaces the editor's text with a file, by way of LoadText, so the line breaks and the wrap rule
// are worked out for the file too.
void TfrmMemoView::LoadClick()
{
    if (FReadOnly)
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(false);
    if (!dialog->Execute())
        return;
    // A loaded file is a change: the reference stays that of the value.
    LoadText(LoadTextFromFile(dialog->GetFileName()), false);
}

// Saves what is in the editor, confirmed or not, in UTF-8 with the line breaks it would be written
// back with. A read-only text can be saved as well.
void TfrmMemoView::SaveClick()
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofOverwritePrompt);
    if (!dialog->Execute())
        return;
    SaveTextToFile(ResultText(), dialog->GetFileName(), TEncoding::UTF8());
}

void TfrmMemoView::FilesDropped(const QStringList &files)
{
    if (FReadOnly || files.size() != 1)
        return;
    QStringList lines;
    LoadStringsFromFile(lines, files.front());
    // The lines come without their breaks and are joined with CR LF, so a dropped file is written
    // back in that style, while one from the Load button keeps its own.
    LoadText(lines.join(QLatin1String("\r\n")), false);
}

// Styles from the start of the line where styling last ended up to the given position. Going back
// to the line start lets an address that was half styled be matched as a whole.
void TfrmMemoView::StyleNeeded(int position)
{
    // Only the lines Scintilla asks for (those shown, as they come into view) are scanned.
    const long start = FDataMemo->SendScintilla(
        QsciScintillaBase::SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(FDataMemo->SendScintilla(
            QsciScintillaBase::SCI_LINEFROMPOSITION,
            static_cast<unsigned long>(FDataMemo->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED)))));
    const long length = position - start;
    if (length <= 0)
        return;
    const auto *bytes = reinterpret_cast<const char *>(
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
    // The stretch is first set to plain style 0, which also removes the link look from an address
    // that an edit has broken. The matches are then painted over it.
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0l);
    FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(length), 0l);
    if (!bytes)
        return;
    // Addresses are ASCII: one character per byte keeps the offsets those of the document.
    const QString range = QString::fromLatin1(bytes, length);
    QRegularExpressionMatchIterator matches = UrlPattern().globalMatch(range);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The offset of a match counts from start: with start 100 and a match at 4 of length 17,
        // styling begins at 104 and covers 17 bytes.
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING,
                                 static_cast<unsigned long>(start + match.capturedStart()), 0l);
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(match.capturedLength()),
                                 long(UrlStyle));
    }
}

// Scintilla reports just a position, so the address is found by matching the clicked line again.
// It need not remember links from the styling, which edits would put out of date.
void TfrmMemoView::HotspotClicked(int position)
{
    const long line =
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart =
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // This end lies before the line break, so the break is not part of the matched text.
    const long lineEnd =
        FDataMemo->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const auto *bytes = reinterpret_cast<const char *>(FDataMemo->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(lineStart), lineEnd - lineStart));
    if (!bytes)
        return;
    const QString lineText = QString::fromLatin1(bytes, lineEnd - lineStart);
    QRegularExpressionMatchIterator matches = UrlPattern().globalMatch(lineText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The match offsets count from the line start, so the click is brought to the same base:
        // position 110 in a line starting at 100 is 10, which falls inside a match from 4 to 21.
        // The end is exclusive.
        const long offset = position - lineStart;
        if (offset >= match.capturedStart() && offset < match.capturedEnd()) {
            // Only an address that is itself http, https, mailto or "www." opens, and only after
            // the user confirms; file and ftp addresses never do.
            static const QRegularExpression openable(QStringLiteral("^(?i)(?:https?://|mailto:|www\\.)"));
            if (openable.match(match.captured(0)).hasMatch())
                TQeltDBGridDX::OpenConfirmedLink(match.captured(0));
            // Matches do not overlap, so no later one can hold the click, whether or not this one
            // was opened.
            return;
        }
    }
}

} // namespace Tallowin
