/*
 * Shows and edits one field's picture in a modal window. EditImage reads the field's bytes, builds
 * the form, runs it and writes the result back only after OK on a modified, writable value. Load,
 * paste, clear, drop and a reload after an outside program's edit replace the picture in FImage
 * and set FModified; LayoutImage, FitWindow and UpdateStatus then bring the window in line. For an
 * outside program the picture goes to a temporary file, which a file watch and a timer read back.
 * Closing, finishing and destroying the form stop the watch before the file is deleted.
 */
#include "values/views/TfrmImageView.h"

#include "datasets/TDLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/TQeltFileNotification.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/views/IImageTools.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TImageTools.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltImage.h"
#include "ui/views/TQeltStatusBar.h"
#include "values/views/DesktopOpener_p.h"
#include "values/views/ValueEditorForms_p.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace Tallowin {

namespace {

// Holds the replacement for opening files, shared by all forms. The static is created on first use
// and returned by reference, so SetFileOpener can overwrite it. While it is empty, OpenExternal
// uses the desktop.
TfrmImageView::TFileOpener &Opener()
{
    static TfrmImageView::TFileOpener opener;
    return opener;
}

// Shared like Opener(). While it is empty, OpenExternal draws its names from QUuid::createUuid().
TfrmImageView::TGuidSource &GuidSource()
{
    static TfrmImageView::TGuidSource source;
    return source;
}

// Gives the text of the status bar's format panel; a format not listed yields an empty string and
// so a blank panel.
QString FormatName(TImageFormat format)
{
    switch (format) {
    case TImageFormat::ifJPG:
        return QStringLiteral("JPG");
    case TImageFormat::ifPNG:
        return QStringLiteral("PNG");
    case TImageFormat::ifGIF:
        return QStringLiteral("GIF");
    case TImageFormat::ifTIFF:
        return QStringLiteral("TIF");
    case TImageFormat::ifBMP:
        return QStringLiteral("BMP");
    case TImageFormat::ifICO:
        return QStringLiteral("ICO");
    default:
        return {};
    }
}

// JPG has no case of its own: it and every format not listed get ".jpg". OpenExternal and
// SaveClick build their file names with this.
QString Extension(TImageFormat format)
{
    switch (format) {
    case TImageFormat::ifPNG:
        return QStringLiteral(".png");
    case TImageFormat::ifGIF:
        return QStringLiteral(".gif");
    case TImageFormat::ifTIFF:
        return QStringLiteral(".tif");
    case TImageFormat::ifBMP:
        return QStringLiteral(".bmp");
    case TImageFormat::ifICO:
        return QStringLiteral(".ico");
    default:
        return QStringLiteral(".jpg");
    }
}

// The part before the bar is what the user reads, the part after it the pattern. An empty result
// means the format cannot be saved to a file, and SaveClick then returns without a dialog.
QString SaveFilter(TImageFormat format)
{
    switch (format) {
    case TImageFormat::ifJPG:
        return QStringLiteral("JPEG files") + QStringLiteral(" (*.JPG)|*.JPG");
    case TImageFormat::ifPNG:
        return QStringLiteral("PNG files") + QStringLiteral(" (*.PNG)|*.PNG");
    case TImageFormat::ifGIF:
        return QStringLiteral("GIF files") + QStringLiteral(" (*.GIF)|*.GIF");
    case TImageFormat::ifTIFF:
        return QStringLiteral("TIFF files") + QStringLiteral(" (*.TIF)|*.TIF");
    case TImageFormat::ifBMP:
        return QStringLiteral("Bitmap files") + QStringLiteral(" (*.BMP)|*.BMP");
    case TImageFormat::ifICO:
        return QStringLiteral("ICO files") + QStringLiteral(" (*.ICO)|*.ICO");
    default:
        return {};
    }
}

// Pictures larger than this are decoded on a task of the pool while the window keeps painting.
constexpr qsizetype LargePictureBytes = 4 * 1024 * 1024;

// Encodes in memory. The writer's result is not passed on, so a failed encoding shows only in what
// the returned array holds.
QByteArray EncodeImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Without a registered message dialog the text is dropped silently.
void ShowEditorMessage(const QString &text, TMsgDlgType type)
{
    if (IMessageDialog *messages = MessageDialog())
        messages->MessageDlg(text, type, TMsgDlgBtn::mbOK, 0, std::nullopt);
}

// Writes bytes into a new file that must not exist yet (a planted file is never written through).
bool CreateExclusive(const QString &fileName, const QByteArray &bytes)
{
    // Returns false only when the file could not be opened, with the reason left in errno for
    // OpenExternal. A failure after that removes the partial file and throws instead. Empty bytes
    // give an empty file and true.
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes an existing name fail with EEXIST. O_CLOEXEC keeps the descriptor out of
    // programs started later, and 0600 lets only the owner read or write the picture.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qint64 written = 0;
    // One write() may take fewer bytes than asked for: of 10 bytes the first call may store 6, and
    // the next then starts at offset 6 with 4 left. A call interrupted by a signal is simply
    // repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    // Reached with a short count when write() failed or stored nothing, for example on a full
    // disk.
    if (written != bytes.size()) {
        QFile::remove(fileName);
        throw ECustomException(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
    }
    return true;
}

} // namespace

// Applies to every form, including those already open, since the opener is looked up at each use.
// An empty one restores the desktop's behaviour.
void TfrmImageView::SetFileOpener(TFileOpener opener)
{
    Opener() = std::move(opener);
}

void TfrmImageView::SetGuidSource(TGuidSource source)
{
    GuidSource() = std::move(source);
}

// Returns the folder after creating it if needed, or throws. Without XDG_RUNTIME_DIR the user id
// is part of the name, so that users sharing one temporary directory get separate folders: user
// 1000 gets "Tallowin-1000" there.
QString TfrmImageView::TemporaryFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty()
                               ? runtime + QStringLiteral("/Tallowin")
                               : QDir::tempPath() + QStringLiteral("/Tallowin-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is no failure here, as the folder normally remains from an earlier call. What exists
    // under the name is examined next.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw ECustomException(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    struct stat info = {};
    // lstat does not follow a symbolic link, so a link under this name is refused as not being a
    // directory. The mask 077 covers the rights of group and others: mode 0700 gives 0 and passes,
    // mode 0755 gives 055 and is refused.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        throw ECustomException(
            QStringLiteral("The folder \"%1\" for temporary images belongs to another user or is open to others.")
                .arg(folder));
    return folder;
}

TfrmImageView::TfrmImageView(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("ImageEditor"));
    PersistPlacementAs(QStringLiteral("ImageEditor"));
    const TEditorFrame frame = MakeEditorFrame(*this, 800, 600);
    frame.MemoLayout->setContentsMargins(0, 0, 0, 0);
    FImagePanel = frame.MemoPanel;
    FImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    // Without this the panel would not paint the black background set through its palette.
    FImagePanel->setAutoFillBackground(true);
    QPalette black = FImagePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    FImagePanel->setPalette(black);
    // The panel and the image share one filter, so a double click works on the picture as well as
    // on the black border around it.
    FImagePanel->installEventFilter(this);
    FImagePanel->setAcceptDrops(true);
    FImage = new TQeltImage(FImagePanel);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->SetStretch(true);
    FImage->installEventFilter(this);
    FNoImageLabel = new QLabel(QStringLiteral("This value is not an image that can be shown."), FImagePanel);
    FNoImageLabel->setObjectName(QStringLiteral("NoImageLabel"));
    FNoImageLabel->setAlignment(Qt::AlignCenter);
    QPalette white = FNoImageLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    FNoImageLabel->setPalette(white);
    FNoImageLabel->hide();
    frame.Main->addWidget(FImagePanel, 1);

    TButtonColumn column = MakeButtonColumn(frame.MainPanel);
    FPanelRight = column.Panel;
    FLoadButton = column.Add(QStringLiteral("btnLoad"), QStringLiteral("Load"), QStringLiteral("Load image from file"));
    FSaveButton = column.Add(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save image to file"));
    FCopyButton =
        column.Add(QStringLiteral("btnCopy"), QStringLiteral("Copy"), QStringLiteral("Copy image to clipboard"));
    FPasteButton =
        column.Add(QStringLiteral("btnPaste"), QStringLiteral("Paste"), QStringLiteral("Paste image from clipboard"));
    FClearButton = column.Add(QStringLiteral("btnClear"), QStringLiteral("Clear"), QStringLiteral("Clear text"));
    FOpenButton =
        column.Add(QStringLiteral("btnOpen"), QStringLiteral("Open"), QStringLiteral("Open with external editor"));
    FOpenWithButton =
        column.Add(QStringLiteral("btnOpenWith"), QStringLiteral("Open with..."), QStringLiteral("Open with..."));
    FOKButton = column.Add(QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("Save changes and close"),
                           int(TModalResult::mrOk));
    FCancelButton = column.Add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                               QStringLiteral("Close without saving"), int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    column.Layout->addStretch(1);
    column.FitWidth();
    frame.Main->addWidget(FPanelRight);
    frame.Outer->addWidget(frame.MainPanel, 1);

    FStatusBar = MakeEditorStatusBar(*this);
    FStatusPanelModified =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("Modified") + QString(11, u' ')));
    FStatusPanelFieldName = FStatusBar->AddPanel(
        QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("123456789012345678901234567890")));
    FStatusPanelSize =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("100000000 bytes")));
    FStatusPanelFormat = FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("Unknown")));
    FStatusPanelScale = FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("10000%")));
    frame.Outer->addWidget(FStatusBar);

    // A change seen by the watch does not load the file at once; it starts the timer, and the
    // timer's ticks do the loading.
    FNotif = new TQeltFileNotification(this);
    FNotif->SetOptions(TQeltFileNotifyOptions(TQeltFileNotifyOption::foNotifySize) |
                       TQeltFileNotifyOption::foNotifyLastWrite);
    FNotif->SetOnChanged([this](TQeltFileNotification &) { ExternalFileChanged(); });
    FTimer = new QTimer(this);
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, [this] { ReloadExternal(); });

    FLoadButton->SetOnClick(TNotifyEvent(this, "LoadClick", [this](QObject *) { LoadClick(); }));
    FSaveButton->SetOnClick(TNotifyEvent(this, "SaveClick", [this](QObject *) { SaveClick(); }));
    FCopyButton->SetOnClick(TNotifyEvent(this, "CopyClick", [this](QObject *) { Copy(); }));
    FPasteButton->SetOnClick(TNotifyEvent(this, "PasteClick", [this](QObject *) { Paste(); }));
    FClearButton->SetOnClick(TNotifyEvent(this, "ClearClick", [this](QObject *) { Clear(); }));
    FOpenButton->SetOnClick(TNotifyEvent(this, "OpenClick", [this](QObject *) { OpenExternal(false); }));
    FOpenWithButton->SetOnClick(TNotifyEvent(this, "OpenWithClick", [this](QObject *) { OpenExternal(true); }));
    // UpdateStatus returns at once until this is set, because it uses status panels and buttons
    // that are created throughout the constructor. The call below fills them for the first time.
    FInitialized = true;
    UpdateStatus();
}

// Covers a form destroyed without having been closed. After done() or closeEvent() this finds no
// file and does nothing more.
TfrmImageView::~TfrmImageView()
{
    FNotif->Stop();
    DeleteTemporaryFile();
}

// Runs the whole edit: read, decode, show, write back. It returns without touching the field when
// there is no field, when reading or decoding does not complete, or when the user does not confirm
// a change.
void TfrmImageView::EditImage(TField *field)
{
    if (!field)
        return;
    auto *dataSet = field->DataSet();
    auto *dlDataSet = dynamic_cast<TDLDataSet *>(dataSet);
    // A row being inserted is not read from the data set, so the editor starts with empty bytes.
    const bool inserting = dlDataSet && dataSet->State() == TDataSetState::dsInsert;
    QByteArray bytes;
    std::shared_ptr<TPicture> decoded;
    {
        // The block ends the read operation before the modal form opens.
        TValueReadOperation operation;
        if (!inserting && !operation.ReadFullValue(*field))
            return;
        if (dlDataSet) {
            if (!inserting)
                dlDataSet->GetNativeFieldData(field, bytes);
        } else
            bytes = field->AsBytes();
        // A value of exactly 4 MiB is still decoded by LoadBytes on this thread; one byte more
        // goes to the task.
        if (bytes.size() > LargePictureBytes) {
            // Qt's reader refuses a picture whose decoded size passes its allocation limit.
            decoded = std::make_shared<TPicture>();
            if (!operation.RunOffMainThread([decoded, bytes] { TImageTools::LoadPictureFromBytes(*decoded, bytes); },
                                            QStringLiteral("Decoding picture...")))
                return;
        }
    }
    const auto form = std::make_unique<TfrmImageView>(ApplicationMainForm());
    // A field without a data set counts as read-only. That also protects the writing part below,
    // which uses dataSet without a further test.
    const bool readOnly = field->ReadOnly() || !dataSet || !dataSet->CanModify();
    form->SetReadOnly(readOnly);
    form->SetTitle(field->FieldName());
    form->SetField(field);
    if (decoded)
        form->LoadDecoded(bytes, *decoded);
    else
        form->LoadBytes(bytes);
    if (form->ShowModal() != int(TModalResult::mrOk) || readOnly || !form->Modified())
        return;
    BeginBusyCursor();
    // Ends the busy cursor on every way out, including an exception while the field is being
    // written.
    const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
    // The data set must be in edit or insert state before the field is written; calling Edit()
    // during an insert is avoided.
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert)
        dataSet->Edit();
    const QByteArray result = form->ResultBytes();
    // A cleared picture empties the field through Clear() instead of storing an empty byte array.
    if (!form->HasPicture())
        field->Clear();
    else if (dlDataSet)
        dlDataSet->SetNativeFieldData(field, result, !result.isEmpty());
    else
        field->SetAsBytes(result);
}

// Copy, Save and both Open buttons stay usable, as they do not change the value. The OK button
// follows through UpdateStatus.
void TfrmImageView::SetReadOnly(bool value)
{
    FReadOnly = value;
    FLoadButton->setEnabled(!value);
    FClearButton->setEnabled(!value);
    FPasteButton->setEnabled(!value);
    FImagePanel->setAcceptDrops(!value);
    UpdateStatus();
}

void TfrmImageView::SetModified(bool value)
{
    FModified = value;
    UpdateStatus();
}

void TfrmImageView::SetTitle(const QString &value)
{
    FTitle = value;
    UpdateStatus();
}

bool TfrmImageView::HasPicture() const
{
    return FImage->HasGraphic();
}

void TfrmImageView::LoadBytes(const QByteArray &bytes)
{
    ImageTools().LoadImageFromBytes(*FImage, bytes);
    ShowLoaded(bytes);
}

// Takes a picture already decoded by EditImage's task, so the bytes are not decoded a second time.
// They serve only to tell an empty value from one that is no image.
void TfrmImageView::LoadDecoded(const QByteArray &bytes, const TPicture &picture)
{
    FImage->SetPicture(picture);
    ShowLoaded(bytes);
}

// Common end of both initial loads. It leaves FModified alone, since showing the stored value is
// not an edit.
void TfrmImageView::ShowLoaded(const QByteArray &bytes)
{
    // An empty value shows just the black panel; the label appears only when there are bytes that
    // gave no picture.
    FNotAnImage = !bytes.isEmpty() && !HasPicture();
    LayoutImage();
    UpdateStatus();
}

QByteArray TfrmImageView::ResultBytes() const
{
    QByteArray bytes;
    if (HasPicture())
        ImageTools().SaveImageToBytes(*FImage, bytes);
    return bytes;
}

// Does not test FReadOnly itself: LoadClick and the drop handler do so before they call it.
void TfrmImageView::LoadFile(const QString &fileName)
{
    // Loading into a separate image keeps the current picture when the file turns out not to be
    // one.
    TQeltImage probe;
    ImageTools().LoadImageFromFile(probe, fileName);
    if (!probe.HasGraphic()) {
        ShowEditorMessage(QStringLiteral("The file is not an image that can be shown: ") + fileName,
                          TMsgDlgType::mtWarning);
        return;
    }
    FImage->SetPicture(probe.Picture());
    FNotAnImage = false;
    SetModified(true);
    FitWindow();
    // FitWindow has just changed the size, so the window is centred on its parent afterwards,
    // using the new width and height.
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmImageView::Copy()
{
    if (HasPicture())
        QGuiApplication::clipboard()->setImage(FImage->Picture().Image);
}

void TfrmImageView::Paste()
{
    if (FReadOnly)
        return;
    const QImage source = QGuiApplication::clipboard()->image();
    if (source.isNull())
        return;
    // Drawn onto a new 24-bit bitmap of the same size, which is stored as a BMP.
    QImage image(source.size(), QImage::Format_RGB888);
    // The new image has no alpha channel and starts with undefined pixels. The white fill is what
    // shows through where the pasted picture is transparent.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is copied and encoded below.
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    }
    TPicture picture;
    picture.Image = image;
    picture.Format = TImageFormat::ifBMP;
    picture.Data = EncodeImage(image, "BMP");
    FImage->SetPicture(picture);
    FNotAnImage = false;
    SetModified(true);
    FitWindow();
    LayoutImage();
}

void TfrmImageView::Clear()
{
    if (FReadOnly)
        return;
    // An empty picture makes HasPicture() false, which EditImage turns into clearing the field
    // after OK.
    FImage->SetPicture(TPicture());
    FNotAnImage = false;
    SetModified(true);
    LayoutImage();
}

// Writes the picture to a temporary file if none exists, opens it, and starts watching it unless
// the form is read-only. It throws when the folder or the file cannot be created.
void TfrmImageView::OpenExternal(bool chooseProgram)
{
    // A file that still exists is opened again as it is, which keeps what the other program last
    // saved in it.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName)) {
        const QString folder = TemporaryFolder();
        const TImageFormat format = HasPicture() ? FImage->Picture().Format : TImageFormat::ifJPG;
        QByteArray bytes = ResultBytes();
        // With no picture the other program gets a white 96 by 96 JPEG to draw on. It matches the
        // JPG format chosen above and so the ".jpg" name.
        if (bytes.isEmpty()) {
            QImage blank(96, 96, QImage::Format_RGB888);
            blank.fill(Qt::white);
            bytes = EncodeImage(blank, "JPEG");
        }
        // A name drawn again while its file exists, so that nothing already there is written.
        for (;;) {
            const QUuid guid = GuidSource() ? GuidSource()() : QUuid::createUuid();
            const QString name = folder + QLatin1Char('/') + guid.toString(QUuid::WithBraces) + Extension(format);
            if (CreateExclusive(name, bytes)) {
                FFileName = name;
                break;
            }
            // Only a name already taken leads to another round. Any other error would come back
            // with every new name, so it ends the loop.
            if (errno != EEXIST)
                throw ECustomException(QStringLiteral("Cannot create file \"%1\".").arg(name));
        }
    }
    if (Opener())
        Opener()(FFileName, chooseProgram);
    else if (chooseProgram)
        // Without a portal the desktop's program opens it: there is no chooser then.
        OpenFileWithChooser(FFileName, QDBusConnection::sessionBus(),
                            [fileName = FFileName] { OpenFileOnDesktop(fileName); });
    else
        OpenFileOnDesktop(FFileName);
    if (!FReadOnly) {
        // Stopped first because a second opening finds the watch already running.
        FNotif->Stop();
        FNotif->SetFileName(FFileName);
        FNotif->Start();
    }
}

void TfrmImageView::ExternalFileChanged()
{
    // Starting a running timer begins its 300 ms anew, so a burst of changes is read only after
    // the last one has settled.
    FTimer->start();
}

void TfrmImageView::ReloadExternal()
{
    // Returning here, or at the two exits below, leaves the timer running, so the next tick tries
    // again. That covers programs which remove the file for a moment while saving.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return;
    TQeltImage probe;
    try {
        ImageTools().LoadImageFromFile(probe, FFileName);
    } catch (const std::exception &) {
        // Still being written: the timer comes again.
        return;
    }
    if (!probe.HasGraphic())
        return;
    // The file has been read completely, so the ticks end here; the next change starts them again.
    FTimer->stop();
    FImage->SetPicture(probe.Picture());
    FNotAnImage = false;
    SetModified(true);
    FitWindow();
    LayoutImage();
}

// May be called repeatedly: FFileName is kept, and a file already gone is skipped.
void TfrmImageView::DeleteTemporaryFile()
{
    if (!FFileName.isEmpty() && QFileInfo::exists(FFileName))
        QFile::remove(FFileName);
}

void TfrmImageView::UpdateStatus()
{
    if (!FInitialized)
        return;
    const bool shown = HasPicture() && FImage->Picture().Image.width() > 0 && FImage->Picture().Image.height() > 0;
    setWindowTitle(shown ? QStringLiteral("Image Editor") + QStringLiteral(": %1").arg(FTitle) : FTitle);
    FStatusPanelModified->setText(FModified ? QStringLiteral(" Modified") : QString());
    FStatusPanelFieldName->setText(FTitle);
    if (shown) {
        const QImage &image = FImage->Picture().Image;
        FStatusPanelSize->setText(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
        FStatusPanelFormat->setText(FormatName(ImageTools().GetImageFormat(*FImage)));
        // The smaller ratio is the one that limits the fit. A 1600x900 image in an 800x600 panel
        // gives 50 and 66, so the panel shows 50%.
        const int scale =
            std::min(FImagePanel->width() * 100 / image.width(), FImagePanel->height() * 100 / image.height());
        FStatusPanelScale->setText(QStringLiteral("%1%").arg(scale));
    } else {
        FStatusPanelSize->clear();
        FStatusPanelFormat->clear();
        FStatusPanelScale->clear();
    }
    // Without a change there is nothing to store, so the dialog can then only be cancelled.
    FOKButton->setEnabled(FModified && !FReadOnly);
    FCopyButton->setEnabled(shown);
    FSaveButton->setEnabled(shown);
}

// Fits the picture into the panel with its proportions kept and centres it. Small pictures are
// enlarged too.
void TfrmImageView::LayoutImage()
{
    const QRect area = FImagePanel->rect();
    FNoImageLabel->setVisible(FNotAnImage);
    FNoImageLabel->setGeometry(area);
    if (!HasPicture() || area.isEmpty()) {
        FImage->hide();
        UpdateStatus();
        return;
    }
    const QImage &image = FImage->Picture().Image;
    const qint64 w = image.width();
    const qint64 h = image.height();
    QSize size;
    // Compares the proportions without division. For 1600x900 in 800x600, 1600*600 is not below
    // 900*800, so the width fills 800 and the height becomes 900*800/1600 = 450, leaving 75 above
    // and below. The products are 64-bit to hold large dimensions.
    if (w * area.height() < h * area.width())
        size = QSize(int(w * area.height() / h), area.height());
    else
        size = QSize(area.width(), int(h * area.width() / w));
    FImage->setGeometry(QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
    FImage->show();
    UpdateStatus();
}

void TfrmImageView::FitWindow()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    if (!HasPicture()) {
        resize(800, 600);
        return;
    }
    const QImage &image = FImage->Picture().Image;
    // Aims at no more than about 70% of the screen and never above full size. A 4000x3000 picture
    // on a 1920x1080 area gives min(0.252, 0.336, 1.0) = 0.252; 1/0.252 rounds to the divisor 4,
    // so the picture part becomes 1000x750.
    const double scale = std::min({0.7 * area.height() / image.height(), 0.7 * area.width() / image.width(), 1.0});
    const int divisor = std::max(1, int(std::lround(1 / scale)));
    // A low picture is raised to the minimum height and widened in proportion: 100x50 with a
    // minimum of 400 gives a picture part of 800x400. The button column and status bar come on top
    // of that.
    const int clientHeight = std::max(image.height() / divisor, FMinClientHeight);
    const int clientWidth = int(qint64(image.width()) * clientHeight / image.height()) + FPanelRight->width();
    resize(clientWidth, clientHeight + FStatusBar->height());
}

void TfrmImageView::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // Applies the current flag to the buttons and the drop target once more before the window is
    // seen.
    SetReadOnly(FReadOnly);
    FitWindow();
    LayoutImage();
}

void TfrmImageView::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    IUxGuide &guide = UxGuide();
    // FitWindow reads this value, so it has to be current before a picture is fitted. It is
    // derived from the guide's sizes: ten button heights, nine gaps and two margins.
    FMinClientHeight = 10 * guide.GetCommandButtonHeight() + 9 * guide.GetSpacingBetweenButtonsVert() +
                       2 * guide.GetSpacingDialogBoxMarginVert();
    const int frame = std::max(0, frameGeometry().height() - height());
    const int minHeight = FMinClientHeight + frame;
    // The minimum keeps a 4:3 shape: a height of 420 requires a width of 560.
    setMinimumSize(minHeight * 4 / 3, minHeight);
    LayoutImage();
}

void TfrmImageView::closeEvent(QCloseEvent *event)
{
    TViewForm::closeEvent(event);
    FNotif->Stop();
    DeleteTemporaryFile();
}

void TfrmImageView::done(int result)
{
    // The watch and the timer stop before the deletion, so that removing the file is not taken for
    // an outside change.
    FNotif->Stop();
    FTimer->stop();
    DeleteTemporaryFile();
    TViewForm::done(result);
}

void TfrmImageView::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must match exactly, so Ctrl+Shift+C goes to the base class. The button's
    // enabled state decides whether the shortcut acts, which covers read-only and empty forms.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C && FCopyButton->isEnabled()) {
        Copy();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_V && FPasteButton->isEnabled()) {
        Paste();
        return;
    }
    TViewForm::keyPressEvent(event);
}

bool TfrmImageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FImagePanel && watched != FImage)
        return TViewForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // The exclusive-or flips only the maximized bit, so a second double click restores the
        // window.
        setWindowState(windowState() ^ Qt::WindowMaximized);
        return true;
    case QEvent::Resize:
        // The image's own resize is ignored: LayoutImage itself sets that size.
        if (watched == FImagePanel)
            LayoutImage();
        break;
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        const QStringList files = DroppedFiles(drag->mimeData());
        // Exactly one supported file is accepted. The drop below repeats the test before loading.
        if (!FReadOnly && files.size() == 1 && ImageTools().IsSupportedImage(files.front()))
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (!FReadOnly && files.size() == 1 && ImageTools().IsSupportedImage(files.front())) {
            drop->acceptProposedAction();
            LoadFile(files.front());
        }
        return true;
    }
    default:
        break;
    }
    return TViewForm::eventFilter(watched, event);
}

void TfrmImageView::LoadClick()
{
    if (FReadOnly)
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(false);
    dialog->SetFilter(
        QStringLiteral("Image files") +
        QStringLiteral(" (*.BMP, *.JPG, *.JPEG, *.PNG, *.ICO, *.GIF, *.TIF)|*.BMP;*.JPG;*.JPEG;*.PNG;*.ICO;"
                       "*.GIF;*.TIF"));
    if (!dialog->Execute())
        return;
    // LoadFile reports a file that is no picture and keeps the current one.
    LoadFile(dialog->GetFileName());
}

void TfrmImageView::SaveClick()
{
    if (!HasPicture())
        return;
    const TImageFormat format = FImage->Picture().Format;
    const QString filter = SaveFilter(format);
    if (filter.isEmpty())
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetFilter(filter);
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofOverwritePrompt);
    if (!dialog->Execute())
        return;
    const QFileInfo chosen(dialog->GetFileName());
    // The extension always follows the picture's format, since the picture is not converted to the
    // typed one: "photo.png" chosen for a JPG picture becomes "photo.jpg" in the same folder.
    const QString name = chosen.path() + QLatin1Char('/') + chosen.completeBaseName() + Extension(format);
    ImageTools().SaveImageToFile(*FImage, name);
}

} // namespace Tallowin
