// What the value editors share: the button column and the status bar, the full value read with
// progress and Stop, the line-break style a confirmed text is written back with, the character
// count, wrappability, dropped files and the caret timer.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QMimeData;
class QWidget;

namespace Tallowin {

class TField;
class TQeltButton;
class TQeltStatusBar;
class TQeltStatusPanel;
class TViewForm;

/// "Could not load data for field %s" with the field's display name.
[[noreturn]] void RaiseCouldNotLoadField(const TField &field);

class TQeltOperationProgress;

/// One operation of a progress panel in a small window of its own over the main form, for the
/// work an editor does before it opens: the panel shows after its delay, and Stop or Escape
/// turns into a stop. The window stays hidden until the panel reveals itself, so that short
/// work shows nothing. Main thread; lives for the duration of an editor's entry point.
class TValueReadOperation
{
public:
    TValueReadOperation();
    ~TValueReadOperation();
    TValueReadOperation(const TValueReadOperation &) = delete;
    TValueReadOperation &operator=(const TValueReadOperation &) = delete;

    /// Requests the field's full value when its dataset is a record-store dataset, reporting
    /// "Reading value... %d%%". True when the value is there (or the dataset keeps no partial
    /// values); false after a Stop. A value that could not be read without a stop raises
    /// RaiseCouldNotLoadField; engine errors pass.
    bool ReadFullValue(TField &field);
    /// Runs work on a task of the pool and waits for it, reporting text, with the windows
    /// painting meanwhile. False after a Stop: work then ends unobserved, so it must own all it
    /// touches. An exception of work is raised here.
    bool RunOffMainThread(std::function<void()> work, const QString &text);

private:
    // Shows the window once the panel has revealed itself; true when the user stopped.
    bool Stopped();

    std::unique_ptr<QWidget> FWindow;
    TQeltOperationProgress *FProgress = nullptr; // owned by FWindow
};

/// TValueReadOperation::ReadFullValue in an operation of its own.
bool RequestFullValue(TField &field);

/// Called with the read's progress panel once its operation has begun (tests: a clock of their
/// own, a Stop); empty restores nothing but the default.
void SetValueReadProgressHook(std::function<void(TQeltOperationProgress &progress)> hook);

/// The text a confirmed LF text is written with: lineBreak when the loaded text used exactly that
/// one style, CR LF when it used none or several.
QString WithLineBreaks(const QString &lfText, const QString &lineBreak);
/// CR LF and lone CR as LF, the one style the controls work in.
QString ToLfText(const QString &text);

/// A text made ready for an editor: LF line breaks, the style it had, and its wrappability.
struct TPreparedText
{
    QString LfText;
    QString LineBreak;
    bool Wrappable = true;
};
/// Prepares text for an editor and hands it to done: at once for a small text, from a task of
/// the pool for a large one (done then runs on the main thread, unless owner is gone).
void PrepareEditorText(QObject *owner, const QString &text, std::function<void(const TPreparedText &)> done);

/// The number of user-perceived characters (a letter with its combining marks counts once).
int CharacterCount(const QString &text);

/// Shorter than 200 characters, or without a run of more than 200 characters free of TAB, LF, CR
/// and blank.
bool IsWrappableText(const QString &text);

/// The local files of a drop, in order.
QStringList DroppedFiles(const QMimeData *data);

/// The width of a status panel that holds sample.
int StatusPanelWidth(const QWidget &bar, const QString &sample);

/// The right-hand column of a value editor: buttons top-down, their column as wide as the widest
/// optimal width plus twice the horizontal dialog margin.
struct TButtonColumn
{
    QWidget *Panel = nullptr;
    QBoxLayout *Layout = nullptr;
    std::vector<TQeltButton *> Buttons;

    TQeltButton *Add(const QString &name, const QString &caption, const QString &hint, int modalResult = 0);
    /// Fixes the column's width once every control is in.
    void FitWidth(const std::vector<QWidget *> &extraControls = {});
};
TButtonColumn MakeButtonColumn(QWidget *parent);

/// A value editor's window settings (dialog frame, main font, ValueEditorSize of width and
/// height) and its frame: the main panel across the top holding the memo panel, whose layout
/// keeps the dialog margins but on the right; the status bar goes below in Outer.
struct TEditorFrame
{
    QBoxLayout *Outer = nullptr;
    QWidget *MainPanel = nullptr;
    QBoxLayout *Main = nullptr;
    QWidget *MemoPanel = nullptr;
    QBoxLayout *MemoLayout = nullptr;
};
TEditorFrame MakeEditorFrame(QWidget &form, int width, int height);

/// The editors' status bar, one label line high.
TQeltStatusBar *MakeEditorStatusBar(QWidget &form);

/// The minimum client size of the editors: `controls` control heights, controls - 1 spacings,
/// twice the vertical margin, one combo-box height, the caption and two frames; width 4/3 of it.
QSize ValueEditorMinimumSize(int controls);

/// The form's size: the smaller of width and height scaled pixels and nine tenths of the screen.
QSize ValueEditorSize(const QWidget &form, int width, int height);

} // namespace Tallowin
