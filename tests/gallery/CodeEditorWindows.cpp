/*
 * Builds ready-filled windows and returns each as a new widget without a parent, which the caller
 * has to delete. The memo window is the shared piece: it shows the sample script and can switch
 * the whole application to a dark palette for as long as it lives. The replace picture reuses it,
 * selects a word in it and paints it together with two dialogs into a single label. The lists of
 * highlighting schemes are filled with defaults only while they are empty, so repeated calls reuse
 * them.
 */
#include "Gallery.h"
#include "objecteditor/views/TVclHighlighterListPropertyEditor.h"
#include "sql/SQLQuoting.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TfrmTextSearchDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace Tallowin::Gallery {

namespace {

// Offers the highlighter a bit of everything: both comment styles, bracketed and quoted names,
// strings, numbers and a blob literal. The replace picture selects order_id by position, so the
// first four lines must keep their layout.
const char *const SampleScript = R"(-- Orders of the last week, with their customers
CREATE TABLE "order lines" (
  [id] INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL REFERENCES orders(id),
  note TEXT DEFAULT 'none', price REAL CHECK (price >= 0.5)
);
/* Keeps the total up to date
   whenever a line is added */
CREATE TRIGGER trg_total AFTER INSERT ON "order lines"
BEGIN
  UPDATE orders SET total = total + NEW.price WHERE id = NEW.order_id;
END;
SELECT o.id, count(*), x'00FF' FROM orders AS o LIMIT 10;
)";

/// A memo with the sample script, its own highlighter and a palette of its own.
class TMemoWindow : public QWidget
{
public:
    explicit TMemoWindow(bool dark)
    {
        LoadDefaultKeywords();
        if (GlobalHighlighters().Count() == 0)
            ResetDefaultHighlighters(GlobalHighlighters());
        // The palette belongs to the application, not to this window, so the original is kept
        // first. The dark one is set before the memo is created.
        FOriginal = QApplication::palette();
        if (dark)
            QApplication::setPalette(DarkGalleryPalette(FOriginal));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *memo = new TQeltSynMemo(this);
        memo->SetHighlighter(&FHighlighter);
        memo->SetText(QString::fromUtf8(SampleScript));
        layout->addWidget(memo);
        resize(640, 300);
        FRestore = dark;
    }
    // Only a dark window puts the palette back, so a picture of it has to be taken before it is
    // deleted.
    ~TMemoWindow() override
    {
        if (FRestore)
            QApplication::setPalette(FOriginal);
    }

private:
    TQeltSynSQLiteSyn FHighlighter;
    QPalette FOriginal;
    bool FRestore = false;
};

} // namespace

// Changes six roles in all colour groups, so disabled text turns white too; every other role stays
// as in the base palette.
QPalette DarkGalleryPalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

QWidget *CreateCodeMemoWindow(bool dark)
{
    return new TMemoWindow(dark);
}

QWidget *CreateSearchDialog()
{
    auto *dialog = new TfrmTextSearchDialog();
    dialog->SetSearchTextHistory(QStringLiteral("orders\r\nprice"));
    dialog->SetSearchText(QStringLiteral("orders"));
    dialog->SetSearchWholeWords(true);
    return dialog;
}

QWidget *CreateReplaceConfirmationWindow()
{
    // The script with a match selected, the question beside it as the replace asks it, and the
    // Replace dialog that started it: three windows painted into one picture.
    TMemoWindow memoWindow(false);
    auto *memo = memoWindow.findChild<TQeltSynMemo *>();
    memo->setSelection(3, 2, 3, 10);
    TfrmTextReplaceDialog replace;
    replace.SetSearchText(QStringLiteral("order_id"));
    replace.SetReplaceText(QStringLiteral("orderId"));
    replace.SetSearchFromCursor(true);
    replace.ArrangeControls();
    TConfirmReplaceDialog confirm;
    confirm.PrepareShow(QRect(0, 0, 640, 300), 24, 62, 78, QStringLiteral("order_id"));
    confirm.ArrangeControls();
    memoWindow.show();
    QApplication::processEvents();

    // The height is the memo's 300, a gap of 8 and the Replace dialog, which is therefore painted
    // from y = 308.
    QPixmap picture(640, 300 + 8 + replace.height());
    picture.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, memoWindow.grab());
    const auto framed = [&painter](const QPoint &at, QWidget &window) {
        const QPixmap shot = window.grab();
        painter.drawPixmap(at, shot);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height. Taking 1
        // off the right and bottom keeps the frame on the picture's own edge.
        painter.drawRect(QRect(at, shot.size()).adjusted(0, 0, -1, -1));
    };
    framed(QPoint(24, 82), confirm);
    // Aligned to the right edge: a dialog 400 wide starts at x = 240.
    framed(QPoint(640 - replace.width(), 308), replace);
    // Painting has to end before the pixmap is handed on. The label keeps only the picture, so the
    // three local windows may go when the function returns.
    painter.end();
    auto *label = new QLabel();
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}

QWidget *CreateSchemeEditorWindow()
{
    // Static because the editor is built on this list and is still in use after the function
    // returns. It is separate from the global list, and later calls find it already filled.
    static TQeltSyntaxHighlighterList schemes;
    if (schemes.Count() == 0)
        ResetDefaultHighlighters(schemes);
    auto *editor = new THighlighterSchemeEditor(schemes);
    editor->SelectScheme(QStringLiteral("SQL Dark"));
    editor->SelectAttribute(QStringLiteral("Reserved Word"));
    return editor;
}

} // namespace Tallowin::Gallery
