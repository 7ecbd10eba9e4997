/*
 * Supports dialogs that show and edit one value: it fetches the full value, prepares the text and
 * builds the window's parts. TValueReadOperation keeps one progress panel alive from constructor
 * to destructor, and both of its working methods poll Stopped, since a stop is noticed only there.
 * Text goes in through PrepareEditorText, which notes the line-break style before reducing it to
 * LF, and comes back out through WithLineBreaks. For the layout, MakeEditorFrame and
 * MakeButtonColumn create panels that the caller still has to place, and FitWidth comes after the
 * last Add.
 */
#include "values/views/ValueEditorForms_p.h"

#include "datasets/TDLDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/TQeltTaskPool.h"
#include "platform/dataaccess/TField.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/ScintillaTextLoader.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TQeltStatusBar.h"
#include "values/SQLiteValueInfo.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace Tallowin {

void RaiseCouldNotLoadField(const TField &field)
{
    throw ECustomException(QStringLiteral("Could not load data for field %1").arg(field.DisplayName()));
}

namespace {

// A function-local static is built on first use, so the hook can be set at any point of start-up.
// No lock guards it.
std::function<void(TQeltOperationProgress &)> &ProgressHook()
{
    static std::function<void(TQeltOperationProgress &)> hook;
    return hook;
}

} // namespace

void SetValueReadProgressHook(std::function<void(TQeltOperationProgress &progress)> hook)
{
    ProgressHook() = std::move(hook);
}

TValueReadOperation::TValueReadOperation()
{
    QWidget *owner = ApplicationMainForm();
    FWindow = std::make_unique<QWidget>(owner, Qt::Tool | Qt::FramelessWindowHint);
    FWindow->setObjectName(QStringLiteral("ValueReadProgress"));
    auto *layout = new QHBoxLayout(FWindow.get());
    layout->setContentsMargins(8, 8, 8, 8);
    FProgress = new TQeltOperationProgress(FWindow.get());
    layout->addWidget(FProgress);
    // The extra 16 pixels are the layout's two 8-pixel margins, so the panel gets its full
    // PanelWidth.
    FWindow->resize(TQeltOperationProgress::PanelWidth + 16, FProgress->sizeHint().height() + 16);
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                 : QRect(0, 0, 800, 600));
    FWindow->move(area.center() - QPoint(FWindow->width() / 2, FWindow->height() / 2));
    // The hook (tests) may set the panel's clock: it runs before the operation takes its start.
    if (ProgressHook())
        ProgressHook()(*FProgress);
    FProgress->BeginOperation();
}

TValueReadOperation::~TValueReadOperation()
{
    // The members are destroyed after this body, so the panel, a child of FWindow, still exists
    // here.
    FProgress->EndOperation();
}

bool TValueReadOperation::Stopped()
{
    if (FProgress->Revealed() && !FWindow->isVisible())
        FWindow->show();
    return FProgress->Cancelled();
}

bool TValueReadOperation::ReadFullValue(TField &field)
{
    auto *dataSet = dynamic_cast<TDLDataSet *>(field.DataSet());
    // The null test must come first: the cast gives null for a field without a dataset or with one
    // of another class.
    if (!dataSet || dataSet->State() == TDataSetState::dsInsert || dataSet->HasFullData(&field))
        return true;
    bool stopped = false;
    // The callback writes to the local stopped by reference, so it must not be called once
    // RequestFullData has returned.
    const bool loaded = dataSet->RequestFullData(&field, [&](qint64 done, qint64 total, bool &continueReading) {
        // Whole percent, rounded down: 2 of 3 gives 66. A total of 0 counts as 100, which also
        // avoids a division by zero.
        const qint64 percent = total > 0 ? done * 100 / total : 100;
        FProgress->Report(QStringLiteral("Reading value... %1%").arg(percent));
        if (Stopped()) {
            stopped = true;
            continueReading = false;
        }
    });
    // Tested before loaded, so that a read cut short by the user returns false and does not raise
    // the load error.
    if (stopped)
        return false;
    if (!loaded)
        RaiseCouldNotLoadField(field);
    return true;
}

// The calling thread waits in slices of 10 ms and between them reports, polls for a stop and lets
// the windows paint. A result that is already there wins over a stop, because Done is looked at
// first in each round.
bool TValueReadOperation::RunOffMainThread(std::function<void()> work, const QString &text)
{
    struct TState
    {
        std::mutex Lock;
        std::condition_variable Finished;
        bool Done = false;
        std::exception_ptr Failure;
    };
    // Shared with the task, because after a stop this method returns while work may still be
    // running; the task's own copy keeps the mutex and the condition alive until it has signalled.
    const auto state = std::make_shared<TState>();
    TQeltTaskPool::Run([state, work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            // Carried to the main thread, which raises it.
            failure = std::current_exception();
        }
        // Taken only after work has ended, so the waiting thread is never held up by it. Failure
        // and Done change under the same lock, so whoever sees Done also sees the matching
        // Failure.
        const std::lock_guard<std::mutex> guard(state->Lock);
        state->Failure = failure;
        state->Done = true;
        state->Finished.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(state->Lock);
            // The predicate covers a task that finished before the wait began as well as spurious
            // wake-ups. The lock ends with this block, before events are processed.
            state->Finished.wait_for(guard, std::chrono::milliseconds(10), [&] { return state->Done; });
            if (state->Done) {
                if (state->Failure)
                    std::rethrow_exception(state->Failure);
                return true;
            }
        }
        FProgress->Report(text);
        if (Stopped())
            return false;
        // Until the panel shows, it pumps nothing: paint here, leaving input and timers for later.
        if (!FProgress->Revealed())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    }
}

// Makes the same test as ReadFullValue up front, so that no window is built when there is nothing
// to read.
bool RequestFullValue(TField &field)
{
    auto *dataSet = dynamic_cast<TDLDataSet *>(field.DataSet());
    if (!dataSet || dataSet->State() == TDataSetState::dsInsert || dataSet->HasFullData(&field))
        return true;
    TValueReadOperation operation;
    return operation.ReadFullValue(field);
}

QString ToLfText(const QString &text)
{
    QString result = text;
    // Pairs go first: replacing lone CRs before them would turn "a\r\nb" into "a\n\nb", doubling
    // the break.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

// Expects text with LF breaks only; a CR LF already in it would come out as CR CR LF when the
// style is CR LF.
QString WithLineBreaks(const QString &lfText, const QString &lineBreak)
{
    const QString style = lineBreak.isEmpty() ? QStringLiteral("\r\n") : lineBreak;
    if (style == QLatin1String("\n"))
        return lfText;
    QString result = lfText;
    result.replace(u'\n', style);
    return result;
}

void PrepareEditorText(QObject *owner, const QString &text, std::function<void(const TPreparedText &)> done)
{
    const auto prepare = [](const QString &source) {
        // Style and wrappability are taken from source, since the LF text no longer shows which
        // breaks it had.
        return TPreparedText{ToLfText(source), DetectLineBreak(source), IsWrappableText(source)};
    };
    // A UTF-16 unit takes at most three bytes in UTF-8, so a text below a third of the threshold
    // stays below it in bytes too. Here done runs before this function returns, so a small text
    // can overtake a large one requested earlier.
    if (text.size() < ScintillaLoaderThreshold / 3) {
        done(prepare(text));
        return;
    }
    // The call is posted to the application object, which does not depend on owner still existing.
    // The QPointer is tested on the main thread right before done, so an owner living there cannot
    // vanish between test and call.
    TQeltTaskPool::Run([text, prepare, target = QPointer<QObject>(owner), done = std::move(done)] {
        const TPreparedText prepared = prepare(text);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [prepared, target, done] {
                if (target)
                    done(prepared);
            },
            Qt::QueuedConnection);
    });
}

// toNextBoundary returns -1 at the end, which stops the loop; an empty text gives 0. For "e"
// followed by a combining accent the boundaries are 2, then -1, so the count is 1.
int CharacterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Counts UTF-16 units, so a character outside the basic plane adds two to a run. A run of exactly
// 200 still passes and the 201st unit fails it; 150 letters, a blank and 150 more pass, as the
// blank resets the run.
bool IsWrappableText(const QString &text)
{
    if (text.size() < 200)
        return true;
    qsizetype run = 0;
    for (QChar ch : text) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ') {
            run = 0;
        } else if (++run > 200) {
            return false;
        }
    }
    return true;
}

// Null data gives an empty list, and URLs that are not local files are skipped.
QStringList DroppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// Measured in the bar's font at the time of the call, plus 12 pixels: a sample 60 pixels wide
// gives 72.
int StatusPanelWidth(const QWidget &bar, const QString &sample)
{
    return bar.fontMetrics().horizontalAdvance(sample) + 12;
}

// Needs a column from MakeButtonColumn, as Panel and Layout are null by default. The button
// belongs to Panel; Buttons only remembers it for FitWidth.
TQeltButton *TButtonColumn::Add(const QString &name, const QString &caption, const QString &hint, int modalResult)
{
    auto *button = new TQeltButton(Panel);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->setToolTip(hint);
    if (modalResult != 0)
        button->SetModalResult(modalResult);
    button->setFixedHeight(UxGuide().GetCommandButtonHeight());
    Layout->addWidget(button);
    Buttons.push_back(button);
    return button;
}

// The extra controls are only measured, not added to the layout. With a widest control of 80 and a
// margin of 10, the panel is fixed at 100.
void TButtonColumn::FitWidth(const std::vector<QWidget *> &extraControls)
{
    int widest = 0;
    for (const TQeltButton *button : Buttons)
        widest = std::max(widest, button->GetOptimalWidth());
    for (const QWidget *control : extraControls)
        widest = std::max(widest, control->sizeHint().width());
    Panel->setFixedWidth(widest + 2 * UxGuide().GetSpacingDialogBoxMarginHorz());
}

TButtonColumn MakeButtonColumn(QWidget *parent)
{
    TButtonColumn column;
    column.Panel = new QWidget(parent);
    column.Panel->setObjectName(QStringLiteral("PanelRight"));
    column.Layout = new QVBoxLayout(column.Panel);
    IUxGuide &guide = UxGuide();
    const int horz = guide.GetSpacingDialogBoxMarginHorz();
    const int vert = guide.GetSpacingDialogBoxMarginVert();
    column.Layout->setContentsMargins(horz, vert, horz, vert);
    column.Layout->setSpacing(guide.GetSpacingBetweenButtonsVert());
    return column;
}

TEditorFrame MakeEditorFrame(QWidget &form, int width, int height)
{
    // Changing the flags of a visible window hides it, so this belongs before the form is shown.
    form.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowCloseButtonHint);
    form.setFont(UxGuide().GetMainFont());
    form.resize(ValueEditorSize(form, width, height));
    TEditorFrame frame;
    frame.Outer = new QVBoxLayout(&form);
    frame.Outer->setContentsMargins(0, 0, 0, 0);
    frame.Outer->setSpacing(0);
    frame.MainPanel = new QWidget(&form);
    frame.Main = new QHBoxLayout(frame.MainPanel);
    frame.Main->setContentsMargins(0, 0, 0, 0);
    frame.Main->setSpacing(0);
    frame.MemoPanel = new QWidget(frame.MainPanel);
    frame.MemoLayout = new QVBoxLayout(frame.MemoPanel);
    const int margin = UxGuide().GetSpacingDialogBoxMarginHorz();
    // No right margin: the button column brings its own left one.
    frame.MemoLayout->setContentsMargins(margin, margin, 0, margin);
    return frame;
}

TQeltStatusBar *MakeEditorStatusBar(QWidget &form)
{
    auto *bar = new TQeltStatusBar(&form);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedHeight(UxGuide().GetTextLabelHeight() + 2 * UxGuide().GetSpacingSmallestSpaceBetweenControlsVert());
    return bar;
}

QSize ValueEditorMinimumSize(int controls)
{
    IUxGuide &guide = UxGuide();
    const QStyle *style = QApplication::style();
    const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int height = controls * guide.GetCommandButtonHeight() +
                       (controls - 1) * guide.GetSpacingBetweenButtonsVert() +
                       2 * guide.GetSpacingDialogBoxMarginVert() + guide.GetComboBoxHeight() + caption + 2 * frame;
    // Multiplied before dividing, as 4 / 3 alone is 1 in integers: a height of 180 gives a width
    // of 240.
    return {height * 4 / 3, height};
}

// Sizes are meant for 96 dpi, and each side is capped on its own, so the proportions can change.
// At 192 dpi 600 x 400 becomes 1200 x 800, which an available area of 1280 x 800 cuts to 1152 x
// 720.
QSize ValueEditorSize(const QWidget &form, int width, int height)
{
    const qreal scale = form.logicalDpiX() / 96.0;
    const QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    return {std::min(int(width * scale), area.width() * 9 / 10), std::min(int(height * scale), area.height() * 9 / 10)};
}

} // namespace Tallowin
