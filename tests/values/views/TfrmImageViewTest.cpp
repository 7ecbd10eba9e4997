// The image editor as a user meets it: a real picture blob opened, shown scaled, left alone or
// changed through Load, Paste and Clear; bytes that are no picture; and editing in an external
// program (a shell script here) through a private temporary file that is reloaded on each save.
#include "values/views/TfrmImageView.h"

#include "ValueEditorTestSupport.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltImage.h"
#include "ui/views/TQeltStatusBar.h"
#include "values/views/DesktopOpener_p.h"
#include "values/views/TQeltHexEditor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Builds a one-colour picture in memory as the bytes of a real image file. JPEG loses detail, so
// tests compare these bytes with the stored ones and not pixels.
QByteArray Encoded(const QSize &size, const char *format, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Writes the bytes as an SQL blob literal, two hex digits a byte: the bytes 0B AD become x'0bad'.
QString BlobLiteral(const QByteArray &bytes)
{
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

// The text that Stored is expected to return for a blob holding these bytes. The digits are upper
// case here, unlike in BlobLiteral, and the comparison is exact.
QString HexStored(const QByteArray &bytes)
{
    return QStringLiteral("blob:") + QString::fromLatin1(bytes.toHex().toUpper());
}

// Set this before EditImage, which blocks until the form closes. The action runs inside that modal
// loop, and its QVERIFY leaves the lambda alone, so results go into locals that are checked
// afterwards.
void OnImageEditor(std::function<void(TfrmImageView &)> action, const QString &button = QStringLiteral("btnOK"))
{
    OnNextModalWindow([action = std::move(action), button](QWidget *window) {
        auto *form = qobject_cast<TfrmImageView *>(window);
        QVERIFY(form);
        action(*form);
        if (!button.isEmpty())
            form->findChild<TQeltButton *>(button)->click();
    });
}

// Panel 1 holds the field's name, 2 the size as width x height, and 3 the format; the last two
// follow the picture on show.
QString Panel(TfrmImageView &form, int index)
{
    return form.StatusBar()->Panel(index)->text();
}

TRecordingMessageDialog &Messages()
{
    return *TValueEditorServices::Instance().Messages;
}

// A stand-in for the desktop portal's OpenURI interface: notes what it was asked.
class TFakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    int Calls = 0;
    QByteArray Content;
    QVariantMap Options;

public Q_SLOTS:
    // Qt D-Bus derives the method's signature from the parameter types, so they must match what
    // the caller sends: a string, a file descriptor and a map of options.
    QDBusObjectPath OpenFile(const QString &, const QDBusUnixFileDescriptor &fd, const QVariantMap &options)
    {
        ++Calls;
        Options = options;
        // The descriptor object closes its own handle when it goes. QFile therefore gets a
        // duplicate, which AutoCloseHandle closes, and neither closes the other's.
        QFile file;
        if (file.open(::dup(fd.fileDescriptor()), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            Content = file.readAll();
        // The interface answers with the path of a request object. A fixed path is enough here, as
        // no such object is registered.
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
    }
};

} // namespace

// Tests share one runtime folder and the static hooks for opening files and drawing GUIDs. Those
// that check the database go through EditImage on a one-cell table; the folder test drives a form
// directly.
class TfrmImageViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first test. The editor's temporary folder is looked for below
        // XDG_RUNTIME_DIR, so pointing that at a directory of the test's own keeps the user's real
        // one out of it.
        QVERIFY(FRuntime.isValid());
        qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
    }
    void init() { TValueEditorServices::Instance().Reset(); }
    void cleanup()
    {
        // The hooks are static and the lambdas given to them refer to a test's locals, so they
        // must be dropped before another test can call them.
        TfrmImageView::SetFileOpener({});
        TfrmImageView::SetGuidSource({});
    }

    void PicturesRoundTripUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        QTest::newRow("PNG") << Encoded(QSize(40, 30), "PNG") << "PNG";
        // The form's name for the format is the short one: bytes written as "JPEG" are shown as
        // "JPG".
        QTest::newRow("JPEG") << Encoded(QSize(40, 30), "JPEG") << "JPG";
    }
    void PicturesRoundTripUntouched()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        TValueTable table(QStringLiteral("blob"), BlobLiteral(bytes));
        QString caption;
        QStringList panels;
        QStringList buttons;
        bool okEnabled = true;
        bool imageShown = false;
        OnImageEditor(
            [&](TfrmImageView &form) {
                // The picture may appear only after the form shows, so the event loop runs until
                // it does; panels and geometry are read after that.
                QTRY_VERIFY(form.Image()->isVisible());
                imageShown = !form.NoImageLabel()->isVisible();
                caption = form.windowTitle();
                panels << Panel(form, 0) << Panel(form, 1) << Panel(form, 2) << Panel(form, 3);
                okEnabled = form.OKButton()->isEnabled();
                for (QObject *child : form.findChildren<TQeltButton *>())
                    buttons << static_cast<TQeltButton *>(child)->Caption();
                // Scaled to fit, its aspect kept.
                const QRect shown = form.Image()->geometry();
                // A 40x30 picture keeps its aspect when width * 30 equals height * 40. Whole
                // pixels cannot always meet that: 400x300 gives 0 and 400x301 gives 40, so the
                // limit allows a height one pixel off.
                QVERIFY(qAbs(shown.width() * 30 - shown.height() * 40) <= 40);
            },
            QStringLiteral("btnCancel"));
        TfrmImageView::EditImage(table.Value());
        QVERIFY(imageShown);
        QCOMPARE(caption, QStringLiteral("Image Editor: v"));
        QCOMPARE(panels, (QStringList{QString(), QStringLiteral("v"), QStringLiteral("40x30"), format}));
        // OK stays disabled until something changes, so merely looking at a picture cannot write
        // it back.
        QVERIFY(!okEnabled);
        QCOMPARE(buttons.size(), 9);
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        // Compares the bytes, not the picture: decoding for display must not lead to the blob
        // being encoded again.
        QCOMPARE(table.Stored(), HexStored(bytes));
    }

    void BytesThatAreNoPictureShowTheNotice()
    {
        const QByteArray noise = QByteArray::fromHex("0badf00d0badf00d0badf00d0badf00d0badf00d");
        TValueTable table(QStringLiteral("blob"), BlobLiteral(noise));
        bool notice = false;
        bool okEnabled = true;
        QString text;
        // Starts as something other than the expected empty text, so an action that did not run
        // cannot pass for an empty size panel.
        QString sizePanel = QStringLiteral("?");
        OnImageEditor([&](TfrmImageView &form) {
            QTRY_VERIFY(form.NoImageLabel()->isVisible());
            notice = true;
            text = form.NoImageLabel()->text();
            okEnabled = form.OKButton()->isEnabled();
            sizePanel = Panel(form, 2);
            // Clear works on bytes that are no picture too. It counts as a change, so OK becomes
            // enabled, and the helper's click on it stores NULL.
            form.findChild<TQeltButton *>(QStringLiteral("btnClear"))->click();
            QVERIFY(form.OKButton()->isEnabled());
        });
        TfrmImageView::EditImage(table.Value());
        QVERIFY(notice);
        QCOMPARE(text, QStringLiteral("This value is not an image that can be shown."));
        QVERIFY(!okEnabled);
        QCOMPARE(sizePanel, QString());
        // EditImage leaves the change in the dataset's edit buffer; it reaches the table with this
        // Post.
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("null:"));
    }

    void ALoadedFileThatIsNoPictureKeepsThePicture()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just words\n");
        }
        const QByteArray png = Encoded(QSize(20, 10), "PNG");
        TValueTable table(QStringLiteral("blob"), BlobLiteral(png));
        // Both flags start at the opposite of the expected result, so they prove something only if
        // the action ran.
        bool modified = true;
        bool stillShown = false;
        OnImageEditor(
            [&](TfrmImageView &form) {
                // The recorded open dialog answers with this path, so it has to be set before Load
                // is clicked.
                TValueEditorServices::Instance().OpenDialog->Chosen = text;
                form.findChild<TQeltButton *>(QStringLiteral("btnLoad"))->click();
                modified = form.Modified();
                stillShown = form.HasPicture();
            },
            QStringLiteral("btnCancel"));
        TfrmImageView::EditImage(table.Value());
        QVERIFY(!modified);
        QVERIFY(stillShown);
        // The refusal names the file. The list must hold this one text, so a second message would
        // fail as well.
        QCOMPARE(Messages().Texts, QStringList{QStringLiteral("The file is not an image that can be shown: ") + text});
        QCOMPARE(TValueEditorServices::Instance().OpenDialog->Filter,
                 QStringLiteral("Image files (*.BMP, *.JPG, *.JPEG, *.PNG, *.ICO, *.GIF, *.TIF)|*.BMP;*.JPG;*.JPEG;"
                                "*.PNG;*.ICO;*.GIF;*.TIF"));
        QCOMPARE(table.Stored(), HexStored(png));
    }

    void APastedPictureIsStoredAsABitmap()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("null"));
        QImage source(12, 8, QImage::Format_ARGB32);
        source.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(source);
        QString size;
        OnImageEditor([&](TfrmImageView &form) {
            // Pastes by the keyboard, so the form's handling of Ctrl+V is covered along with the
            // paste itself.
            QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
            QVERIFY(form.Modified());
            size = Panel(form, 2);
        });
        TfrmImageView::EditImage(table.Value());
        QCOMPARE(size, QStringLiteral("12x8"));
        table.DataSet->Post();
        // The clipboard holds pixels and no file, so the form has to choose a format. 42 4D is the
        // signature that opens a BMP file.
        QVERIFY(table.Stored().startsWith(QStringLiteral("blob:424D")));
    }

    void AnExternalSaveReloadsThePicture()
    {
        QTemporaryDir dir;
        const QString replacement = dir.filePath(QStringLiteral("new.png"));
        {
            // The block closes the file, and so writes out its buffer, before the script reads it.
            QFile file(replacement);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Encoded(QSize(64, 48), "PNG", Qt::green));
        }
        // The fake editor: a half-written file first, the whole picture a little later.
        const QString script = dir.filePath(QStringLiteral("editor.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Called with the finished picture as $1 and the temporary file as $2. The first save
            // holds 20 bytes, less than a PNG's signature and header chunk, which take 33, so it
            // cannot be decoded; the whole picture follows 0.8 seconds later.
            file.write("#!/bin/sh\nsleep 0.3\nhead -c 20 \"$1\" > \"$2\"\nsleep 0.8\ncat \"$1\" > \"$2\"\n");
        }
        QString opened;
        bool chooser = true;
        // Takes the place of the desktop's program. The script is started detached so that this
        // returns at once and the form stays free to notice the saves.
        TfrmImageView::SetFileOpener([&](const QString &fileName, bool chooseProgram) {
            opened = fileName;
            chooser = chooseProgram;
            QProcess::startDetached(QStringLiteral("/bin/sh"), {script, replacement, fileName});
        });
        const QByteArray png = Encoded(QSize(20, 10), "PNG");
        TValueTable table(QStringLiteral("blob"), BlobLiteral(png));
        QString sizeAfter;
        OnImageEditor([&](TfrmImageView &form) {
            form.findChild<TQeltButton *>(QStringLiteral("btnOpen"))->click();
            QVERIFY(QFileInfo::exists(opened));
            // Opening alone is no change. The script sleeps 0.3 seconds before its first write,
            // which leaves time for this check.
            QVERIFY(!form.Modified());
            // Both saves are done after about 1.1 seconds, well within the five that QTRY_VERIFY
            // waits. Had the half-written file been taken, the size read next would not be 64x48.
            QTRY_VERIFY(form.Modified());
            sizeAfter = Panel(form, 2);
        });
        TfrmImageView::EditImage(table.Value());
        QVERIFY(!chooser);
        QCOMPARE(QFileInfo(opened).path(), FRuntime.filePath(QStringLiteral("Tallowin")));
        QVERIFY(QFileInfo(opened).fileName().startsWith(u'{'));
        QVERIFY(opened.endsWith(QStringLiteral(".png")));
        QCOMPARE(sizeAfter, QStringLiteral("64x48"));
        // The temporary file lasts no longer than the editor: it existed after Open and must be
        // gone once EditImage has returned.
        QVERIFY(!QFileInfo::exists(opened));
        table.DataSet->Post();
        QFile replaced(replacement);
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        // The blob must equal the file that the script copied, byte for byte, so an external save
        // is stored as it is and not encoded again.
        QCOMPARE(table.Stored(), HexStored(replaced.readAll()));
    }

    void TheTemporaryFolderIsPrivateAndPlantedFilesStayUntouched()
    {
        const QString folder = TfrmImageView::TemporaryFolder();
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also carries.
        // 0700 lets the owner in and nobody else.
        QCOMPARE(int(info.st_mode & 0777), 0700);
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        // Built the way the form names its files: the GUID in braces, then the extension of the
        // picture's format. The first name drawn is thus already taken.
        const QString planted = folder + QLatin1Char('/') + first.toString(QUuid::WithBraces) + QStringLiteral(".png");
        {
            QFile file(planted);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("planted");
        }
        int drawn = 0;
        // The first draw gives the taken name and later ones the free name, so the form has to
        // notice the clash and draw again.
        TfrmImageView::SetGuidSource([&] { return drawn++ == 0 ? first : second; });
        QString opened;
        TfrmImageView::SetFileOpener([&](const QString &fileName, bool) { opened = fileName; });
        // No modal loop is needed: the form is filled and asked to open its picture directly, and
        // the opener hook records the path before the check.
        TfrmImageView form;
        form.LoadBytes(Encoded(QSize(4, 4), "PNG"));
        form.OpenExternal(true);
        QCOMPARE(opened, folder + QLatin1Char('/') + second.toString(QUuid::WithBraces) + QStringLiteral(".png"));
        QFile file(planted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The planted file must still hold its own text, which shows that the form neither
        // overwrote nor emptied it.
        QCOMPARE(file.readAll(), QByteArray("planted"));
        file.close();
        QFile::remove(planted);
        // A folder open to others is refused, with its name.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QString error;
        // The check on the message waits until the mode is back at 0700. A failing QVERIFY returns
        // at once and would leave the shared folder refused for the tests that follow.
        try {
            TfrmImageView::TemporaryFolder();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QVERIFY(error.contains(folder));
    }

    void ALargePictureIsDecodedBeforeTheEditorOpens()
    {
        // Noise does not compress: the PNG passes 4 MiB.
        QImage noise(1500, 1200, QImage::Format_RGB888);
        // Each row is filled as 32-bit words, which suits QImage's 4-byte row alignment. A row
        // takes 1500 * 3 = 4500 bytes, so 1125 words cover it exactly.
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            QRandomGenerator::global()->fillRange(line, noise.bytesPerLine() / 4);
        }
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, "PNG").write(noise));
        }
        // Checks the test's own premise. The pixels take 5,400,000 bytes and 4 MiB is 4,194,304,
        // so noise that hardly shrinks stays above the mark.
        QVERIFY(bytes.size() > 4 * 1024 * 1024);
        TValueTable table(QStringLiteral("blob"), BlobLiteral(bytes));
        // Posted work runs while the picture is decoded, before any editor exists.
        bool ranBeforeTheEditor = false;
        // A queued call waits for the event loop, and nothing before EditImage runs one. It can
        // therefore run early only if EditImage handles events while the picture is being decoded.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                // True when no image editor is among the top-level windows at that moment. Had the
                // call been handled in the form's own modal loop, the form would be found and this
                // would be false.
                ranBeforeTheEditor = std::none_of(windows.begin(), windows.end(), [](QWidget *window) {
                    return qobject_cast<TfrmImageView *>(window) != nullptr;
                });
            },
            Qt::QueuedConnection);
        QString size;
        QString format;
        bool notice = true;
        OnImageEditor(
            [&](TfrmImageView &form) {
                // Read without waiting: since decoding comes before the form, its size and format
                // must be there as soon as it shows.
                size = Panel(form, 2);
                format = Panel(form, 3);
                notice = form.NoImageLabel()->isVisible();
            },
            QStringLiteral("btnCancel"));
        TfrmImageView::EditImage(table.Value());
        QVERIFY(ranBeforeTheEditor);
        QCOMPARE(size, QStringLiteral("1500x1200"));
        QCOMPARE(format, QStringLiteral("PNG"));
        QVERIFY(!notice);
        QCOMPARE(table.Stored(), HexStored(bytes));
    }

    void OpenWithAsksThePortalAndFallsBackWithoutOne()
    {
        // A bus of the test's own, with a portal on one connection and the editor on another. It
        // activates no services, so that a real portal installed here never answers.
        QTemporaryDir busDir;
        const QString config = busDir.filePath(QStringLiteral("bus.conf"));
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy>"
                       "</busconfig>\n");
        }
        QProcess daemon;
        // --nofork keeps the daemon as the child process, so that it can be stopped later, and
        // --print-address=1 writes its address to standard output, where readLine picks it up.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000))
            QSKIP("dbus-daemon is not installed");
        // The address is the only way to reach this bus, so nothing can go on until the daemon has
        // printed it.
        QVERIFY(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Runs on every way out from here, a failed QVERIFY included. The named connections are
        // closed before the daemon stops, and the guard, declared after the daemon, runs before
        // that object is destroyed.
        const auto stopDaemon = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
            QDBusConnection::disconnectFromBus(QStringLiteral("editor"));
            daemon.terminate();
            daemon.waitForFinished(5000);
        });
        // Portal and editor get connections of their own, so that the call and its file descriptor
        // really cross the bus.
        QDBusConnection editorBus = QDBusConnection::connectToBus(address, QStringLiteral("editor"));
        QVERIFY(editorBus.isConnected());
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("{picture}.png"));
        const QByteArray png = Encoded(QSize(4, 4), "PNG");
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(png);
        }

        // No portal on the bus: the desktop's program opens it.
        int fallbacks = 0;
        // The answer that there is no portal comes back over the bus, so the fallback is counted
        // and waited for.
        OpenFileWithChooser(fileName, editorBus, [&] { ++fallbacks; });
        QTRY_COMPARE(fallbacks, 1);

        TFakePortal portal;
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        // The object is registered before the service name is claimed, so a caller who finds the
        // name also finds the object behind it.
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        OpenFileWithChooser(fileName, editorBus, [&] { ++fallbacks; });
        // The portal lives in this same thread, so waiting here also delivers the call to it. The
        // slot has finished by the time the count is seen, so Options and Content are complete.
        QTRY_COMPARE(portal.Calls, 1);
        QCOMPARE(portal.Options.value(QStringLiteral("ask")), QVariant(true));
        QCOMPARE(portal.Content, png);
        // Leaves time for a late fallback to arrive. The count must stay at the 1 from before the
        // portal existed, or the file would be opened twice.
        QTest::qWait(50);
        QCOMPARE(fallbacks, 1);
    }

    void EvenDigitsBlendTowardsTheOtherEnd_data()
    {
        QTest::addColumn<QColor>("odd");
        QTest::addColumn<QColor>("even");
        // Each channel moves a quarter of the way to the other end, fractions dropped. Towards
        // white, 0x20 is 32 and (32 * 3 + 255) / 4 = 87.75, so 87 or 0x57; towards black, 200 * 3
        // / 4 = 150.
        QTest::newRow("dark: towards white") << QColor(0x20, 0x40, 0x60) << QColor(0x57, 0x6F, 0x87);
        QTest::newRow("light: towards black") << QColor(200, 220, 240) << QColor(150, 165, 180);
    }
    void EvenDigitsBlendTowardsTheOtherEnd()
    {
        QFETCH(QColor, odd);
        QFETCH(QColor, even);
        QCOMPARE(TQeltHexEditor::EvenDigitColor(odd), even);
    }

private:
    // A member, so that the directory exists for all the tests and is removed with the test
    // object.
    QTemporaryDir FRuntime;
};

// The .moc file included after this carries the meta-object code of both classes here, the fake
// portal included; its slot could not be exported to the bus without it.
QTEST_MAIN(TfrmImageViewTest)
#include "TfrmImageViewTest.moc"
