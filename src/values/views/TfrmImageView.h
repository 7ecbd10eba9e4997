// The image editor: one cell's picture in a window of its own, with editing in the user's own
// image program through a private temporary file.
#pragma once

#include "ui/views/TViewForm.h"

#include <QString>
#include <QUuid>

#include <functional>

class QLabel;
class QTimer;

namespace Tallowin {

class TField;
class TQeltButton;
class TQeltFileNotification;
class TQeltImage;
class TQeltStatusBar;
class TQeltStatusPanel;
struct TPicture;

/// A modal dialog over the main form with the picture scaled to fit a black area, Load, Save,
/// Copy, Paste, Clear, Open, Open with..., OK and Cancel and a status bar; its placement is kept
/// under "ImageEditor". Bytes that give no picture are shown as a notice and kept as they are
/// unless the user changes something. Open writes the picture to a file of its own in a private
/// folder, hands it to the desktop's program, and reloads the picture whenever that program
/// saves it; the file is deleted when the dialog closes. Built and owned by EditImage (or a
/// test); main thread.
class TfrmImageView : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
public:
    /// Opens a local file in an external program (Open, Open with); by default the desktop's
    /// program, or for Open with the desktop portal's chooser when a portal answers.
    using TFileOpener = std::function<void(const QString &fileName, bool chooseProgram)>;
    /// Draws the names of temporary files.
    using TGuidSource = std::function<QUuid()>;

    explicit TfrmImageView(QWidget *parent = nullptr);
    ~TfrmImageView() override;

    /// Edits the field's picture (the full value read first, with progress, and a picture above
    /// 4 MiB decoded on a task of the pool); nothing for no field or after a Stop. "Could not
    /// load data for field %s" when the value stays partial.
    static void EditImage(TField *field);

    /// The opener and the name source for every dialog (tests); empty restores the desktop's.
    static void SetFileOpener(TFileOpener opener);
    static void SetGuidSource(TGuidSource source);
    /// The private folder of the temporary files: $XDG_RUNTIME_DIR/Tallowin, else the system's
    /// temporary folder + "/Tallowin-" + the user id; created with mode 0700. Raises an error
    /// naming the folder when it belongs to someone else or others may use it.
    static QString TemporaryFolder();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value);
    TField *Field() const { return FField; }
    void SetField(TField *value) { FField = value; }

    /// Shows the picture of bytes (none when they are no picture; the notice is shown then).
    void LoadBytes(const QByteArray &bytes);
    /// The same with the picture already decoded from bytes (empty when they gave none).
    void LoadDecoded(const QByteArray &bytes, const TPicture &picture);
    bool HasPicture() const;
    /// The bytes to write back: the picture in its own format, empty without a picture.
    QByteArray ResultBytes() const;
    /// Loads a picture file the user chose or dropped; a file that gives no picture keeps the
    /// picture and shows a warning.
    void LoadFile(const QString &fileName);
    void Paste();
    void Copy();
    void Clear();
    /// Open (false) or Open with... (true).
    void OpenExternal(bool chooseProgram);
    /// The temporary file, empty until the first Open.
    QString TemporaryFile() const { return FFileName; }
    /// Looks at the temporary file now, as its change notification does.
    void ExternalFileChanged();

    TQeltImage *Image() const { return FImage; }
    QLabel *NoImageLabel() const { return FNoImageLabel; }
    TQeltStatusBar *StatusBar() const { return FStatusBar; }
    TQeltButton *OKButton() const { return FOKButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowLoaded(const QByteArray &bytes);
    void UpdateStatus();
    void LayoutImage();
    void FitWindow();
    void ReloadExternal();
    void DeleteTemporaryFile();
    void LoadClick();
    void SaveClick();

    QWidget *FPanelRight = nullptr;
    QWidget *FImagePanel = nullptr;
    TQeltImage *FImage = nullptr;
    QLabel *FNoImageLabel = nullptr;
    TQeltButton *FLoadButton = nullptr;
    TQeltButton *FSaveButton = nullptr;
    TQeltButton *FCopyButton = nullptr;
    TQeltButton *FPasteButton = nullptr;
    TQeltButton *FClearButton = nullptr;
    TQeltButton *FOKButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    TQeltButton *FOpenButton = nullptr;
    TQeltButton *FOpenWithButton = nullptr;
    TQeltStatusBar *FStatusBar = nullptr;
    TQeltStatusPanel *FStatusPanelModified = nullptr;
    TQeltStatusPanel *FStatusPanelFieldName = nullptr;
    TQeltStatusPanel *FStatusPanelSize = nullptr;
    TQeltStatusPanel *FStatusPanelFormat = nullptr;
    TQeltStatusPanel *FStatusPanelScale = nullptr;
    TQeltFileNotification *FNotif = nullptr;
    QTimer *FTimer = nullptr;
    QString FTitle;
    QString FFileName;
    int FMinClientHeight = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FInitialized = false;
    // The loaded bytes gave no picture: they stay as they were unless the user changes something.
    bool FNotAnImage = false;
    TField *FField = nullptr; // not owned
};

} // namespace Tallowin
