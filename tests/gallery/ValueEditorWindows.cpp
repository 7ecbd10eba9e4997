/*
 * Fills the value editors (text, JSON, calculator, image and hex) with sample data and places each
 * in a TValueEditorWindow. That window sets the application-wide dark palette and editor colours
 * before the form is created, and puts them back when it is destroyed. Each function creates the
 * window, makes the form, passes it to Hold and then loads the value. Two of the loads need extra
 * care: the text is waited for, and the hex view is positioned only once the event loop runs.
 */
#include "Gallery.h"
#include "platform/calcedit/TCalcEdit.h"
#include "support/TTestDatabase.h"
#include "ui/IEditorTheme.h"
#include "ui/TColor.h"
#include "values/views/TEditorScrollBar.h"
#include "values/views/TQeltHexEditor.h"
#include "values/views/TfrmBlobView.h"
#include "values/views/TfrmCalcView.h"
#include "values/views/TfrmImageView.h"
#include "values/views/TfrmJsonView.h"
#include "values/views/TfrmMemoView.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace Tallowin::Gallery {

namespace {

const char *const SampleJson = R"({
  "order": 1042,
  "customer": {"name": "Ana Souza", "city": "Porto"},
  "lines": [
    {"sku": "A-17", "quantity": 2, "price": 9.5},
    {"sku": "B-03", "quantity": 1, "price": 120}
  ],
  "paid": true,
  "note": null
})";

/// The text of a long value: paragraphs with a link among them.
QString LongText()
{
    // Gives 401 lines: 400 paragraphs, with the link as the third line, close enough to the top to
    // be in view without scrolling.
    QStringList lines;
    for (int paragraph = 1; paragraph <= 400; ++paragraph) {
        lines << QStringLiteral("Paragraph %1 of the delivery notes: the parcel left the depot in the morning and "
                                "reached the customer before noon.")
                     .arg(paragraph);
        if (paragraph == 2)
            lines << QStringLiteral("Tracking: https://example.com/track?id=1042 (opens after a confirmation)");
    }
    return lines.join(u'\n');
}

/// An editor form held in a window of its own, with the dark palette and editor colours while
/// it lives when dark.
class TValueEditorWindow : public QWidget
{
public:
    explicit TValueEditorWindow(bool dark) : FRestore(dark)
    {
        FOriginal = QApplication::palette();
        if (dark) {
            QApplication::setPalette(DarkGalleryPalette(FOriginal));
            // The lambda captures nothing, so it does not depend on this window while it is
            // installed.
            SetEditorSkinColorsProvider([] {
                return std::optional<TEditorSkinColors>(
                    TEditorSkinColors{TColor::FromRGB(0x1E, 0x1E, 0x1E), TColor::FromRGB(0xF0, 0xF0, 0xF0),
                                      TColor::FromRGB(0x2D, 0x2D, 0x2D), TColor::FromRGB(0x3C, 0x3C, 0x3C)});
            });
        }
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(720, 420);
    }
    ~TValueEditorWindow() override
    {
        // The form before the connection it validates on.
        delete FForm;
        // Reset by hand after the form is deleted. Left to Qt, the form would be destroyed as a
        // child widget, after the members and so after its connection.
        Database.reset();
        // A light window changed nothing global and leaves the palette and the colours alone.
        if (!FRestore)
            return;
        SetEditorSkinColorsProvider({});
        QApplication::setPalette(FOriginal);
    }

    // Call it once for each window: only the last form held is deleted ahead of Database.
    void Hold(QWidget *form)
    {
        FForm = form;
        // Clears the window type, so a form made as a dialog is embedded in the layout instead of
        // opening on its own.
        form->setWindowFlags(Qt::Widget);
        layout()->addWidget(form);
    }

    std::unique_ptr<TDLSQLiteDatabase> Database;

private:
    // Becomes null if the form is deleted elsewhere, which makes the delete in the destructor
    // harmless.
    QPointer<QWidget> FForm;
    QPalette FOriginal;
    bool FRestore = false;
};

/// Runs the queued work of a load (tasks and their replies) until it is done.
template <typename Done> void WaitFor(Done done)
{
    QElapsedTimer timer;
    timer.start();
    // Gives up after 10 seconds without telling the caller, so a load that never ends cannot hang
    // the program. Each pass handles events for up to about 20 ms.
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

QWidget *CreateTextEditorWindow(bool dark)
{
    auto *window = new TValueEditorWindow(dark);
    auto *form = new TfrmMemoView(window);
    window->Hold(form);
    form->LoadText(LongText());
    // The text is not ready when LoadText returns; the queued work has to run first.
    WaitFor([form] { return form->Loaded(); });
    return window;
}

QWidget *CreateJsonEditorWindow(bool dark)
{
    auto *window = new TValueEditorWindow(dark);
    // The validity check runs json_valid on this connection; the window keeps it.
    window->Database = Test::OpenMemoryDatabase();
    // The form gets a bare pointer, so Database is filled before this line and outlives the form.
    auto *form = new TfrmJsonView(window->Database.get(), TJsonFieldStorage::jfText, window);
    window->Hold(form);
    form->LoadText(QString::fromUtf8(SampleJson));
    return window;
}

QWidget *CreateCalculatorWindow(bool dark)
{
    auto *window = new TValueEditorWindow(dark);
    auto *form = new TfrmCalcView(window);
    form->setWindowTitle(QStringLiteral("Numeric Editor: price"));
    window->Hold(form);
    form->Edit()->SetValue(1234.5);
    // The drop-down is a popup window of its own; the picture shows it under the box.
    QFrame *popup = form->Edit()->Popup();
    // Dropping the popup type turns it into an ordinary child that the layout can place.
    popup->setWindowFlags(Qt::Widget);
    popup->setParent(window);
    window->layout()->addWidget(popup);
    form->Edit()->SetDroppedDown(true);
    // setParent hides a widget, so it has to be shown again.
    popup->show();
    // The popup's size hint is added to the form's height, so the box and the drop-down both fit.
    window->resize(form->width(), form->height() + popup->sizeHint().height());
    return window;
}

QWidget *CreateImageEditorWindow(bool dark, bool picture)
{
    auto *window = new TValueEditorWindow(dark);
    auto *form = new TfrmImageView(window);
    form->SetTitle(QStringLiteral("photo"));
    window->Hold(form);
    QByteArray bytes;
    // With picture set, a drawn image is encoded as PNG into bytes. Otherwise the editor gets 20
    // bytes that do not start with a PNG signature.
    if (picture) {
        QImage image(480, 320, QImage::Format_RGB888);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 480, 320);
        gradient.setColorAt(0, QColor(0x2E, 0x86, 0xC1));
        gradient.setColorAt(1, QColor(0xF5, 0xB0, 0x41));
        painter.fillRect(image.rect(), gradient);
        // Alpha 0xC0 is 192 of 255, so about a quarter of the gradient shows through the circle.
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xC0));
        painter.drawEllipse(QPoint(240, 160), 90, 90);
        // Ends the painting before the image is read by save.
        painter.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    } else
        bytes = QByteArray::fromHex("0badf00d0badf00d0badf00d0badf00d0badf00d");
    form->LoadBytes(bytes);
    window->resize(800, 560);
    return window;
}

QWidget *CreateHexEditorWindow(bool dark)
{
    auto *window = new TValueEditorWindow(dark);
    auto *form = new TfrmBlobView(window);
    form->setWindowTitle(QStringLiteral("Hex Editor: payload"));
    window->Hold(form);
    // 104,857,600 bytes, held in memory in full.
    QByteArray bytes(100 * 1024 * 1024, '\0');
    // Marks the first byte of every 4096-byte block with the block number. One byte holds 256
    // values, so block 256 starts at 0 again.
    for (qsizetype i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char(i / 4096);
    const QByteArray sample("Tallowin hex editor: 100 MB, drawn row by row.");
    // Replaces as many bytes as it inserts, so the total size stays the same.
    bytes.replace(bytes.size() / 2, sample.size(), sample);
    form->SetSourceData(bytes);
    window->resize(900, 560);
    // Runs from the event loop, after this function has returned and the window has its size. With
    // form as the context object, the call is dropped if the form is deleted first.
    QTimer::singleShot(0, form, [form] {
        TQeltHexEditor *editor = form->HexEditor();
        // Three rows above the middle, so the sample text does not sit at the very edge.
        editor->SetTopRow(int(editor->RowCount() / 2) - 3);
        // The sample is 46 bytes long, so 48 covers it and the two bytes after it.
        editor->Select(editor->Size() / 2, 48);
        form->SyncScrollBar();
    });
    return window;
}

} // namespace Tallowin::Gallery
