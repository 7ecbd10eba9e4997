// The text editor: one cell's text in a window of its own, also the read-only viewer of a long
// text.
#pragma once

#include "ui/views/TViewForm.h"

#include <QByteArray>

class QTimer;

namespace Tallowin {

class TField;
class TQeltButton;
class TQeltRichEdit;
class TQeltStatusBar;
class TQeltStatusPanel;
class TQeltToggleSwitch;

/// A modal dialog over the main form with the text, Load, Save, Clear, OK and Cancel, a word-wrap
/// toggle and a status bar; its placement is kept under "TextEditor". Addresses in the text are
/// marked as the editor styles the lines it shows; a click opens http, https and mailto ones
/// after the user confirms. The controls hold the text with LF line breaks; a confirmed text is
/// written back in the one line-break style it was loaded with (CR LF when it had none or
/// several). Built and owned by ViewText or EditText (or a test); main thread.
class TfrmMemoView : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TfrmMemoView(QWidget *parent = nullptr);
    ~TfrmMemoView() override;

    /// Shows text read-only under caption; returns when the dialog closes.
    static void ViewText(const QString &caption, const QString &text);
    /// Edits the field's value (its full value read first, with progress); nothing for no field
    /// or after a Stop. Engine errors pass to the caller.
    static void EditText(TField *field);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool WordWrap() const;
    void SetWordWrap(bool value);
    TField *Field() const { return FField; }
    void SetField(TField *value);

    /// Puts text into the control (its line breaks as LF), notes its line-break style and its
    /// wrappability; with asReference the control's text becomes the reference of the
    /// modification mark once it is in (Loaded). A large text is prepared and loaded on tasks.
    void LoadText(const QString &text, bool asReference = true);
    /// Whether the last LoadText has reached the control.
    bool Loaded() const { return FLoaded; }
    /// The control's text differs from the reference.
    bool Modified() const;
    /// The control's text with LF line breaks.
    QString ControlText() const;
    /// The control's text in the loaded line-break style, as it is written back.
    QString ResultText() const;
    bool Wrappable() const { return FWrappable; }

    TQeltRichEdit *DataMemo() const { return FDataMemo; }
    TQeltStatusBar *StatusBar() const { return FStatusBar; }
    TQeltToggleSwitch *WordWrapCheckBox() const { return FWordWrapCheckBox; }
    TQeltButton *LoadButton() const { return FLoadButton; }
    TQeltButton *SaveButton() const { return FSaveButton; }
    TQeltButton *ClearButton() const { return FClearButton; }
    TQeltButton *OKButton() const { return FOKButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The status panels; \p loaded is the text's UTF-8 form when it was just loaded.
    void UpdateStatus(const QByteArray &loaded = {});
    /// The size panel; a large text is counted on a task, after edits once they pause.
    void UpdateSize(const QByteArray &loaded = {});
    void CountLargeText(const QByteArray &utf8);
    void UpdateCaret();
    void ApplyWrap();
    void LoadClick();
    void SaveClick();
    void StyleNeeded(int position);
    void HotspotClicked(int position);
    void FilesDropped(const QStringList &files);

    // Children of the form.
    QWidget *FMainPanel = nullptr;
    QWidget *FPanelRight = nullptr;
    QWidget *FMemoPanel = nullptr;
    TQeltButton *FLoadButton = nullptr;
    TQeltButton *FSaveButton = nullptr;
    TQeltButton *FClearButton = nullptr;
    TQeltButton *FOKButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    TQeltRichEdit *FDataMemo = nullptr;
    TQeltToggleSwitch *FWordWrapCheckBox = nullptr;
    TQeltStatusBar *FStatusBar = nullptr;
    TQeltStatusPanel *FStatusPanelModified = nullptr;
    TQeltStatusPanel *FStatusPanelCursor = nullptr;
    TQeltStatusPanel *FStatusPanelFieldName = nullptr;
    TQeltStatusPanel *FStatusPanelSize = nullptr;
    TQeltStatusPanel *FStatusPanelKeys = nullptr;
    QTimer *FCursorTimer = nullptr;
    QTimer *FSizeTimer = nullptr;
    bool FReadOnly = false;
    bool FInitialized = false;
    TField *FField = nullptr; // not owned
    // The control's UTF-8 text after loading: the reference of the modification mark.
    QByteArray FSource;
    QString FLineBreak;
    bool FWrappable = true;
    bool FLoaded = false;
    // Counts of the size panel still running are dropped once this moves on.
    quint64 FSizeGeneration = 0;
    // The bytes a large text was last counted from; reused once its count is done, so a new
    // count copies into memory already mapped.
    QByteArray FSizeSnapshot;
    // Loads overtaken by a later one are dropped.
    quint64 FLoadGeneration = 0;
};

} // namespace Tallowin
