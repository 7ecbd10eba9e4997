/*
 * Fills, places, filters and closes the popup list of completions for the attached editors.
 * Execute hands the text and caret to the FExecute handler and loads the items it returns into
 * FModel; after that Filter hides rows as the text or caret changes, and Complete puts the chosen
 * row's insert text in place of the typed word. The list is set up not to take the focus, so its
 * keys arrive through eventFilter, which AddEditor installs on the editor. FActiveEditor,
 * FWordLine and FWordStart belong together: Execute sets them and Close resets them.
 */
#include "ui/views/TSynCompletionProposal.h"

#include "ui/TFont.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallowin {

namespace {

// These roles keep the split parts of a row beside its display text, so painting and filtering
// need not parse the markup again.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;
constexpr int InsertRole = Qt::UserRole + 3;

// Decides both where TypedWord starts the word and when Filter sees it end. The set shares no
// character with IsEndCharacter.
bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool IsEndCharacter(const QString &text)
{
    // Keys such as Shift have an empty text, so the length is tested before text[0] is read.
    static const QString endCharacters = QStringLiteral(" .,();");
    return text.size() == 1 && endCharacters.contains(text[0]);
}

// Paints the kind word in the first column and the name, in bold, in the second.
class TProposalDelegate : public QStyledItemDelegate
{
public:
    explicit TProposalDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style draws only background and selection. With the text cleared, the raw display
        // text and its markup stay out of the row, and both columns are drawn by hand below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(option.font);
        // A fixed sample sets the column width, so the names line up in all rows; a wider kind
        // word is clipped. sizeHint measures the same sample and must change with it.
        const int firstColumn = metrics.horizontalAdvance(QStringLiteral("entry point "));
        QRect kindRect = option.rect.adjusted(2, 0, 0, 0);
        kindRect.setWidth(firstColumn);
        painter->setFont(option.font);
        painter->drawText(kindRect, Qt::AlignVCenter | Qt::AlignLeft, index.data(KindRole).toString());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QRect nameRect = option.rect.adjusted(2 + firstColumn, 0, 0, 0);
        painter->drawText(
            nameRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(bold).elidedText(index.data(NameRole).toString(), Qt::ElideRight, nameRect.width()));
        painter->restore();
    }

    // Ignores the index and gives one size for all rows, which setUniformItemSizes relies on.
    // Execute takes the window height from it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics metrics(option.font);
        const int width = metrics.horizontalAdvance(QStringLiteral("entry point ")) +
                          QFontMetrics(bold).horizontalAdvance(QStringLiteral("CREATE VIRTUAL TABLE")) + 4;
        Q_UNUSED(index);
        return {width, QFontMetrics(bold).height() + 2};
    }
};

} // namespace

TSynCompletionProposal::TSynCompletionProposal()
{
    // The form has no parent, so the destructor deletes it; layout, list, delegate and model hang
    // below it and go with it.
    FForm = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    FForm->setObjectName(QStringLiteral("CompletionProposalForm"));
    // With WindowDoesNotAcceptFocus and the list's NoFocus this keeps the focus in the editor,
    // whose FocusOut would close the list.
    FForm->setAttribute(Qt::WA_ShowWithoutActivating);
    FForm->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(FForm);
    layout->setContentsMargins(1, 1, 1, 1);
    FList = new QListView(FForm);
    FList->setObjectName(QStringLiteral("CompletionProposalList"));
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setUniformItemSizes(true);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setItemDelegate(new TProposalDelegate(FList));
    FModel = new QStandardItemModel(FList);
    FList->setModel(FModel);
    layout->addWidget(FList);
    connect(FList, &QListView::doubleClicked, this, [this] { Complete(); });
    // Every start() begins the wait anew, so a burst of typing leads to one timeout after the last
    // change.
    FTimer.setSingleShot(true);
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TSynCompletionProposal::TimerFired);
    FFont = QApplication::font();
}

TSynCompletionProposal::~TSynCompletionProposal()
{
    for (const QPointer<QsciScintilla> &editor : std::as_const(FEditors)) {
        if (editor)
            editor->removeEventFilter(this);
    }
    delete FForm;
}

void TSynCompletionProposal::AddEditor(QObject *object)
{
    auto *editor = qobject_cast<QsciScintilla *>(object);
    if (!editor || FEditors.contains(editor))
        return;
    FEditors.append(editor);
    editor->installEventFilter(this);
    // The lambdas can hold the raw editor pointer because Qt ends these connections when the
    // editor is destroyed.
    connect(editor, &QsciScintilla::textChanged, this, [this, editor] { EditorTextChanged(editor); });
    connect(editor, &QsciScintilla::cursorPositionChanged, this, [this, editor] {
        if (editor == FActiveEditor && IsVisible() && !FInserting)
            Filter();
    });
    connect(editor, &QObject::destroyed, this, [this, object] { RemoveEditor(object); });
}

// Serves explicit removal and the destroyed signal. By the time of the signal the QPointers are
// null and the cast below fails, so the entry leaves through the isNull test and no filter or
// connection needs removing.
bool TSynCompletionProposal::RemoveEditor(QObject *object)
{
    bool found = false;
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (qsizetype i = FEditors.size(); i-- > 0;) {
        const bool isObject = FEditors[i].data() == object;
        found = found || isObject;
        // Editors that are gone leave with any call.
        if (isObject || FEditors[i].isNull())
            FEditors.removeAt(i);
    }
    if (auto *editor = qobject_cast<QsciScintilla *>(object)) {
        editor->removeEventFilter(this);
        disconnect(editor, nullptr, this, nullptr);
    }
    if (FActiveEditor.isNull() || FActiveEditor.data() == object)
        Close();
    if (FTimerEditor.isNull() || FTimerEditor.data() == object)
        FTimer.stop();
    return found;
}

void TSynCompletionProposal::SetAutoInvoke(bool value)
{
    // Stopping the timer also drops an invocation that is already waiting.
    FAutoInvoke = value;
    if (!value)
        FTimer.stop();
}

void TSynCompletionProposal::SetTimerInterval(int value)
{
    FTimer.setInterval(std::max(0, value));
}

void TSynCompletionProposal::SetFont(const TFont &font)
{
    FFont = ToQFont(font);
    FList->setFont(FFont);
}

// Copies colours into palettes of the list and the form, so a later change of the application
// palette shows only after another call. The box frame is drawn in WindowText, which is why the
// border colour goes there.
void TSynCompletionProposal::ApplyColors()
{
    // The application palette is the active skin's when the look and feel uses one, else the
    // desktop's: selected text, selection, (title), background and border in that order.
    const QPalette palette = QApplication::palette();
    QPalette list = FList->palette();
    list.setColor(QPalette::HighlightedText, palette.color(QPalette::HighlightedText));
    list.setColor(QPalette::Highlight, palette.color(QPalette::Highlight));
    list.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    list.setColor(QPalette::Base, palette.color(QPalette::Window));
    FList->setPalette(list);
    QPalette frame = FForm->palette();
    frame.setColor(QPalette::WindowText, palette.color(QPalette::Button));
    FForm->setPalette(frame);
}

bool TSynCompletionProposal::IsVisible() const
{
    return FForm->isVisible();
}

// Reads the hidden flags the last Filter left. Close does not empty the model, so the result may
// be non-empty while the window is hidden.
QStringList TSynCompletionProposal::VisibleItems() const
{
    QStringList items;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        if (!FList->isRowHidden(row))
            items.append(FModel->item(row)->data(Qt::DisplayRole).toString());
    }
    return items;
}

// For "table\column{}\style{+B}orders\style{-B}" the marker is found at 5, so kind is "table" and
// the name starts at 5 + 9 = 14, giving "orders" once the style marks are removed. Without the
// marker, kind is empty and the whole text is the name.
void TSynCompletionProposal::SplitPrettyText(const QString &display, QString &kind, QString &name)
{
    const qsizetype column = display.indexOf(QLatin1String("\\column{}"));
    kind = column < 0 ? QString() : display.left(column);
    name = column < 0 ? display : display.mid(column + 9);
    name.remove(QLatin1String("\\style{+B}"));
    name.remove(QLatin1String("\\style{-B}"));
}

// Walks back from the caret over word characters. In "SELECT ord" with the caret at 10, wordStart
// becomes 7 and the result is "ord"; after a blank the word is empty and wordStart is the caret
// itself.
QString TSynCompletionProposal::TypedWord(QsciScintilla *editor, int &wordStart) const
{
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    const QString text = editor->text(line);
    wordStart = std::min(index, int(text.size()));
    while (wordStart > 0 && IsWordCharacter(text[wordStart - 1]))
        --wordStart;
    return text.mid(wordStart, index - wordStart);
}

void TSynCompletionProposal::Execute(QsciScintilla *editor)
{
    FTimer.stop();
    if (!editor || !FExecute)
        return;
    TCompletionRequest request;
    QString text = editor->text();
    // Without the carriage returns, CRLF and LF texts split into the same lines.
    text.remove(QLatin1Char('\r'));
    request.Lines = text.split(QLatin1Char('\n'));
    editor->getCursorPosition(&request.CaretLine, &request.CaretColumn);
    int wordStart = 0;
    request.CurrentInput = TypedWord(editor, wordStart);
    QList<TCompletionItem> items;
    // Ctrl+Space can come while a list is open, so a failed or empty answer must close the old
    // one.
    if (!FExecute(request, items) || items.isEmpty()) {
        Close();
        return;
    }
    FItems = items;
    // Clearing resets the view, which also forgets the current row and the hidden flags of the
    // last opening.
    FModel->clear();
    for (const TCompletionItem &item : std::as_const(FItems)) {
        QString kind;
        QString name;
        SplitPrettyText(item.Display, kind, name);
        auto *row = new QStandardItem(item.Display);
        row->setData(kind, KindRole);
        row->setData(name, NameRole);
        row->setData(item.Insert, InsertRole);
        FModel->appendRow(row);
    }
    // Must be set before Filter runs below. FWordStart then stays fixed while the word grows to
    // its right.
    FActiveEditor = editor;
    FWordLine = request.CaretLine;
    FWordStart = wordStart;

    // Beside the caret, below its line, kept on the screen.
    const long position = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0ul, position));
    const int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0ul, position));
    const int lineHeight =
        int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(request.CaretLine)));
    const QPoint at = editor->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    // 96 dpi counts as 1, so at 144 dpi the factor is 1.5 and the width 520 becomes 780.
    const qreal scale = editor->logicalDpiX() / 96.0;
    FList->setFont(FFont);
    const int rowHeight = FList->sizeHintForRow(0) > 0 ? FList->sizeHintForRow(0) : QFontMetrics(FFont).height() + 2;
    QSize size(int(WindowWidth * scale), rowHeight * VisibleLines + 4);
    QRect geometry(at, size);
    if (const QScreen *screen = editor->screen()) {
        const QRect available = screen->availableGeometry();
        // at.y() is the lower edge of the caret line, so subtracting lineHeight puts the list
        // above that line: with the line's top at 1000 and a height of 20, the bottom moves from
        // below 1020 to 1000.
        if (geometry.bottom() > available.bottom())
            geometry.moveBottom(at.y() - lineHeight);
        if (geometry.right() > available.right())
            geometry.moveRight(available.right());
    }
    FForm->setGeometry(geometry);
    FForm->show();
    FForm->raise();
    // Comes last because it hides the rows that do not fit, picks the current one, and closes the
    // window again if none is left.
    Filter();
}

// May be called when nothing is open. It forgets the word position, so Complete calls it only
// after the replacement.
void TSynCompletionProposal::Close()
{
    FForm->hide();
    FActiveEditor = nullptr;
    FWordLine = -1;
    FWordStart = -1;
}

// Matches the text between FWordStart and the caret; what follows the caret does not count.
// Leaving the line, moving before the word's start or having a non-word character in between
// closes the list.
void TSynCompletionProposal::Filter()
{
    QsciScintilla *editor = FActiveEditor.data();
    if (!editor) {
        Close();
        return;
    }
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    if (line != FWordLine || index < FWordStart) {
        Close();
        return;
    }
    const QString word = editor->text(line).mid(FWordStart, index - FWordStart);
    if (std::any_of(word.begin(), word.end(), [](QChar c) { return !IsWordCharacter(c); })) {
        Close();
        return;
    }
    int first = -1;
    const int current = FList->currentIndex().isValid() ? FList->currentIndex().row() : -1;
    bool currentStays = false;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const QStandardItem *item = FModel->item(row);
        // An empty word is a prefix of every text, so it keeps all rows.
        const bool stays = item->data(NameRole).toString().startsWith(word, Qt::CaseInsensitive) ||
                           item->data(InsertRole).toString().startsWith(word, Qt::CaseInsensitive);
        FList->setRowHidden(row, !stays);
        if (stays && first < 0)
            first = row;
        if (stays && row == current)
            currentStays = true;
    }
    if (first < 0) {
        Close();
        return;
    }
    // A typed word selects the first match anew each time, even if the current row still fits;
    // with an empty word a valid current row is kept.
    if (!word.isEmpty() || !currentStays) {
        // The first item that begins with the word is chosen.
        FList->setCurrentIndex(FModel->index(first, 0));
    }
    FList->scrollTo(FList->currentIndex());
}

// Needs a live editor and a current row that is not hidden; otherwise it only closes the list.
void TSynCompletionProposal::Complete(const QString &endCharacter)
{
    QsciScintilla *editor = FActiveEditor.data();
    const QModelIndex current = FList->currentIndex();
    if (!editor || !current.isValid() || FList->isRowHidden(current.row())) {
        Close();
        return;
    }
    const QString insert = current.data(InsertRole).toString();
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    // The two edits below emit cursor and text signals at once. The flag makes both handlers
    // ignore them, or they would filter or close the list halfway through.
    FInserting = true;
    // With "SELECT ord", FWordStart 7 and the caret at 10, insert text "orders" and end character
    // "." give "SELECT orders.".
    editor->setSelection(line, FWordStart, line, index);
    editor->replaceSelectedText(insert + endCharacter);
    FInserting = false;
    Close();
}

// Counts in positions among the visible rows, not in model rows, and stops at both ends. With rows
// 0, 3 and 7 visible and 3 current, Down goes from position 1 to 2, which is row 7.
void TSynCompletionProposal::MoveSelection(int key)
{
    QList<int> rows;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        if (!FList->isRowHidden(row))
            rows.append(row);
    }
    if (rows.isEmpty())
        return;
    // Without a current visible row this is -1, and Down then lands on the first one.
    int at = int(rows.indexOf(FList->currentIndex().row()));
    // One row less than a full page, so a row of the old page stays in view.
    const int page = VisibleLines - 1;
    switch (key) {
    case Qt::Key_Up:
        at = std::max(0, at - 1);
        break;
    case Qt::Key_Down:
        at = std::min(int(rows.size()) - 1, at + 1);
        break;
    case Qt::Key_PageUp:
        at = std::max(0, at - page);
        break;
    case Qt::Key_PageDown:
        at = std::min(int(rows.size()) - 1, std::max(0, at) + page);
        break;
    case Qt::Key_Home:
        at = 0;
        break;
    case Qt::Key_End:
        at = int(rows.size()) - 1;
        break;
    default:
        return;
    }
    FList->setCurrentIndex(FModel->index(rows[std::max(0, at)], 0));
    FList->scrollTo(FList->currentIndex());
}

bool TSynCompletionProposal::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QsciScintilla *>(watched);
    if (!editor)
        return false;
    if (event->type() == QEvent::FocusOut && editor == FActiveEditor) {
        // A platform that activates the list window itself takes the focus only to it.
        if (QApplication::activeWindow() != FForm)
            Close();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Tested before the visibility check below, since this key has to work while the list is
    // closed.
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
        Execute(editor);
        return true;
    }
    if (!IsVisible() || editor != FActiveEditor)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        Close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        Complete();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        MoveSelection(key->key());
        return true;
    // Calling event() directly passes by the event filters, so this does not recurse; returning
    // true keeps the key from being delivered twice. The cast is needed because event() is public
    // in QObject but protected in QWidget.
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The editor moves the caret at once; the list follows before the next key.
        static_cast<QObject *>(editor)->event(event);
        Filter();
        return true;
    default:
        break;
    }
    // Shift is allowed, as many layouts need it for "(" and ")"; Ctrl and Alt combinations go on
    // to the editor.
    if (IsEndCharacter(key->text()) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Complete(key->text());
        return true;
    }
    return false;
}

// An open list is refiltered at once; otherwise the wait for automatic opening starts over. The
// focus test keeps changes made to an editor in the background from opening a list.
void TSynCompletionProposal::EditorTextChanged(QsciScintilla *editor)
{
    if (FInserting)
        return;
    if (IsVisible() && editor == FActiveEditor) {
        Filter();
        return;
    }
    if (FAutoInvoke && editor->hasFocus()) {
        FTimerEditor = editor;
        FTimer.start();
    }
}

void TSynCompletionProposal::TimerFired()
{
    QsciScintilla *editor = FTimerEditor.data();
    // Focus, setting and editor may all have changed during the wait, so they are tested again.
    if (FAutoInvoke && editor && editor->hasFocus() && !IsVisible())
        Execute(editor);
}

void RegisterCompletionProposalWindow()
{
    // Creating the window builds widgets and needs a QApplication; the lambda leaves that to the
    // moment the factory is called.
    SetCompletionWindowFactory([] { return std::make_unique<TSynCompletionProposal>(); });
}

} // namespace Tallowin
