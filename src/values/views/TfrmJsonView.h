// The JSON editor: one cell's JSON, held as text or as a JSONB blob, in a window of its own.
#pragma once

#include "ui/views/TViewForm.h"

#include <memory>

class QTimer;

namespace Tallowin {

class IAsync;
class TDLSQLiteDatabase;
class TField;
class TQeltButton;
class TQeltStatusBar;
class TQeltStatusPanel;
class TQeltSynMemo;
class TSynCustomHighlighter;

/// How a JSON value is held: as text, or as SQLite's binary JSONB.
enum class TJsonFieldStorage { jfText, jfBinary };

/// A modal dialog with a JSON code editor, Format, Load, Save, Clear, OK and Cancel and a status
/// bar telling the storage and whether the text is valid JSON (asked of the connection once per
/// pass of the event loop after changes); its placement is kept under "JsonEditor". The editor
/// holds LF line breaks; a confirmed text is written in the one style the loaded text used (CR
/// LF when it used none or several). Built and owned by EditJson (or a test); main thread.
class TfrmJsonView : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TfrmJsonView(TDLSQLiteDatabase *database, TJsonFieldStorage storage, QWidget *parent = nullptr);
    ~TfrmJsonView() override;

    /// Whether the field's value is JSON the editor can open, and how it is held: a NULL of a
    /// text or binary kind, JSONB bytes, or a text the connection takes as JSON.
    static bool DetectStorage(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage &storage);
    /// True for a field of a text kind (storage jfText); otherwise DetectStorage.
    static bool CanEdit(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage &storage);
    /// Edits the field's value as JSON; nothing for no field or after a Stop of the read.
    static void EditJson(TField *field, TDLSQLiteDatabase *database, TJsonFieldStorage storage);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    void SetField(TField *value);

    /// Loads the text (line breaks as LF), notes its line-break style; not modified after.
    void LoadText(const QString &text);
    bool Loaded() const { return FLoaded; }
    /// The editor's text differs from the one loaded.
    bool TextChanged() const;
    QString EditorText() const;
    /// The editor's text in the loaded line-break style.
    QString ResultText() const;
    /// Runs the validity query now (tests; the dialog runs it after each change).
    void RefreshValidity();

    TQeltSynMemo *SynMemo() const { return FSynMemo; }
    TQeltStatusBar *StatusBar() const { return FStatusBar; }
    TQeltButton *FormatButton() const { return FFormatButton; }
    TQeltButton *LoadButton() const { return FLoadButton; }
    TQeltButton *SaveButton() const { return FSaveButton; }
    TQeltButton *ClearButton() const { return FClearButton; }
    TQeltButton *OKButton() const { return FOKButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateStatus();
    void FormatClick();
    void LoadClick();
    void SaveClick();
    void OKClick();
    void LoadFile(const QString &fileName);
    /// Whether the connection can judge JSON at all.
    bool CanValidate() const;
    void ShowInvalidJsonWarning();

    // Children of the form.
    QWidget *FMainPanel = nullptr;
    QWidget *FPanelRight = nullptr;
    QWidget *FMemoPanel = nullptr;
    TQeltButton *FFormatButton = nullptr;
    TQeltButton *FLoadButton = nullptr;
    TQeltButton *FSaveButton = nullptr;
    TQeltButton *FClearButton = nullptr;
    TQeltButton *FOKButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    TQeltSynMemo *FSynMemo = nullptr;
    TQeltStatusBar *FStatusBar = nullptr;
    TQeltStatusPanel *FStatusPanelModified = nullptr;
    TQeltStatusPanel *FStatusPanelCursor = nullptr;
    TQeltStatusPanel *FStatusPanelFieldName = nullptr;
    TQeltStatusPanel *FStatusPanelStorage = nullptr;
    TQeltStatusPanel *FStatusPanelValid = nullptr;
    QTimer *FCursorTimer = nullptr;
    // The JSON colours of the editor (a child of the form).
    TSynCustomHighlighter *FHighlighter = nullptr;
    std::shared_ptr<IAsync> FAsync;
    bool FReadOnly = false;
    bool FInitialized = false;
    TField *FField = nullptr;               // not owned
    TDLSQLiteDatabase *FDatabase = nullptr; // not owned
    TJsonFieldStorage FStorage = TJsonFieldStorage::jfText;
    // The editor's UTF-8 text after loading: the reference of TextChanged.
    QByteArray FSource;
    QString FLineBreak;
    // Loads overtaken by a later one are dropped.
    quint64 FLoadGeneration = 0;
    bool FLoaded = false;
};

} // namespace Tallowin
