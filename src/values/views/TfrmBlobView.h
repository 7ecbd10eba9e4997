// The binary value editor: one cell's bytes in a hex editor of their own window.
#pragma once

#include "ui/views/TViewForm.h"

#include <QByteArray>

#include <memory>

class QTimer;

namespace Tallowin {

class IAsync;
class TField;
class TQeltButton;
class TQeltHexEditor;
class TEditorScrollBar;
class TQeltStatusBar;
class TQeltStatusPanel;

/// A modal dialog over the main form with the bytes in a hex editor, a scroll bar of its own
/// (the control draws only the rows on screen, so values of any size scroll alike), Load, Save,
/// Copy, Paste, Clear, OK and Cancel and a status bar; its placement is kept under "HexEditor".
/// The control shares the loaded bytes (SourceData) until the first edit. Built and owned by
/// EditBlob (or a test); main thread.
class TfrmBlobView : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TfrmBlobView(QWidget *parent = nullptr);
    ~TfrmBlobView() override;

    /// Edits the field's bytes (the full value read first, with progress); nothing for no
    /// field or after a Stop. "Could not load data for field %s" when the value stays partial;
    /// engine errors pass to the caller.
    static void EditBlob(TField *field);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TField *Field() const { return FField; }
    void SetField(TField *value);
    /// The value as loaded; also put into the control.
    const QByteArray &SourceData() const { return FSourceData; }
    void SetSourceData(const QByteArray &value);
    /// The control's bytes differ from SourceData.
    bool Modified() const;

    /// Brings the scroll bar in line with the control (only while showing).
    void SyncScrollBar();
    /// The bar moved to position: the control's top row follows.
    void ScrollBarMoved(int position);

    TQeltHexEditor *HexEditor() const { return FHexEditor; }
    TEditorScrollBar *ScrollBar() const { return FScrollBar; }
    TQeltStatusBar *StatusBar() const { return FStatusBar; }
    TQeltButton *CopyButton() const { return FCopyButton; }
    TQeltButton *PasteButton() const { return FPasteButton; }
    TQeltButton *OKButton() const { return FOKButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateStatus();
    void UpdateCaret();
    void DoLayout();
    bool Poll();
    void LoadClick();
    void SaveClick();
    void LoadFile(const QString &fileName);

    QWidget *FPanelMain = nullptr;
    QWidget *FPanelRight = nullptr;
    QWidget *FPanelLeft = nullptr;
    TQeltButton *FLoadButton = nullptr;
    TQeltButton *FSaveButton = nullptr;
    TQeltButton *FCopyButton = nullptr;
    TQeltButton *FPasteButton = nullptr;
    TQeltButton *FClearButton = nullptr;
    TQeltButton *FOKButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    TQeltHexEditor *FHexEditor = nullptr;
    TEditorScrollBar *FScrollBar = nullptr;
    TQeltStatusBar *FStatusBar = nullptr;
    TQeltStatusPanel *FStatusPanelModified = nullptr;
    TQeltStatusPanel *FStatusPanelCursor = nullptr;
    TQeltStatusPanel *FStatusPanelFieldName = nullptr;
    TQeltStatusPanel *FStatusPanelSize = nullptr;
    TQeltStatusPanel *FStatusPanelKeys = nullptr;
    QTimer *FCursorTimer = nullptr;
    std::shared_ptr<IAsync> FAsync;
    bool FReadOnly = false;
    int FMinClientHeight = 0;
    int FLastTopRow = -1;
    TField *FField = nullptr; // not owned
    QByteArray FSourceData;
};

} // namespace Tallowin
