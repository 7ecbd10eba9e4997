/*
 * Lets a long operation on the main thread show progress and be stopped, by running a filtered
 * round of event processing from inside Report. BeginOperation and EndOperation count nesting, and
 * only the outermost pair starts and ends the timing. Report reveals the panel once the busy time
 * reaches the delay, then updates the text and pumps events. Stop sets the cancelled flag, which
 * the caller has to check, since the panel does not unwind the work itself. Hide clears that flag
 * but keeps the record of the Stop, so that operations following closely start cancelled.
 */
#include "ui/views/TQeltOperationProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

namespace Tallowin {

namespace {

// The count wraps after about 49.7 days, which unsigned subtraction absorbs: from 4294967290 to 10
// is 16 ms.
quint32 SystemTickCount()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return quint32(clock.elapsed());
}

bool IsKeyboardInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool IsMouseInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

TQeltOperationProgress::TQeltOperationProgress(QWidget *parent)
    : QWidget(parent), FText(new QLabel(this)), FStopButton(new QPushButton(this)), FHold(new QTimer(this))
{
    setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FText->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(FText, 1);
    FStopButton->setText(QStringLiteral("Stop"));
    FStopButton->setFixedWidth(80);
    FStopButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FStopButton);
    connect(FStopButton, &QPushButton::clicked, this, [this] { Stop(); });
    FHold->setSingleShot(true);
    FHold->setInterval(int(HoldMs));
    connect(FHold, &QTimer::timeout, this, [this] { HoldTimeout(); });
    resize(PanelWidth, height());
    // Hidden explicitly, or the panel would appear together with its parent.
    hide();
}

TQeltOperationProgress::~TQeltOperationProgress()
{
    if (FPumping)
        qApp->removeEventFilter(this);
    // The override cursor belongs to the application and would outlast the panel.
    if (FCursorSet)
        QGuiApplication::restoreOverrideCursor();
}

void TQeltOperationProgress::SetTickSource(TTickSource source)
{
    FTickSource = std::move(source);
}

quint32 TQeltOperationProgress::Now() const
{
    return FTickSource ? FTickSource() : SystemTickCount();
}

QString TQeltOperationProgress::Text() const
{
    return FText->text();
}

void TQeltOperationProgress::BeginOperation()
{
    if (++FDepth > 1)
        return;
    FHold->stop();
    const quint32 now = Now();
    // A run goes on while the panel is up or the last end is at most 1000 ms ago, and it keeps the
    // busy time and any Stop. With a Stop at 5000 and the end at 5100, a start at 5900 continues
    // the run and is cancelled; one at 6400 begins a new run but is still within 1500 ms of the
    // Stop; one at 6600 starts fresh.
    const bool continuesRun = FRevealed || (FEnded && now - FEndTick <= ContinueRunMs);
    if (!continuesRun) {
        FBusyMs = 0;
        FGestureStopped = FEverStopped && now - FStoppedTick < StopGraceMs;
    }
    FCancelled = FGestureStopped;
    FOpStart = now;
    FActive = true;
}

void TQeltOperationProgress::Report(const QString &text)
{
    if (!FActive)
        return;
    const quint32 now = Now();
    // Busy time from earlier operations of the run counts too: after one of 150 ms, a Report 50 ms
    // into the next reaches the default delay of 200.
    const quint32 elapsed = now - FOpStart + FBusyMs;
    if (FRevealed) {
        if (now - FLastPump < PumpIntervalMs)
            return;
    } else {
        if (elapsed < FDelayMs)
            return;
        Reveal();
    }
    FLastPump = now;
    if (elapsed < 2000)
        SetLabelText(text);
    else
        SetLabelText(QStringLiteral("%1  %2s").arg(text).arg(elapsed / 1000));
    ProcessMessages();
    // The filter only notes Escape; Stop runs here, after the pump, so OnCancelled is not raised
    // from within the filter.
    if (!FCancelled && FEscapePressed)
        Stop();
    FEscapePressed = false;
}

void TQeltOperationProgress::EndOperation()
{
    if (FDepth == 0)
        return;
    if (--FDepth > 0)
        return;
    const quint32 now = Now();
    FActive = false;
    FEndTick = now;
    FEnded = true;
    FBusyMs += now - FOpStart;
    // Hide also clears FCancelled, so a caller must read Cancelled before the outermost
    // EndOperation.
    if (FCancelled || !FRevealed)
        Hide();
    else
        FHold->start();
}

void TQeltOperationProgress::Stop()
{
    if (FCancelled)
        return;
    // The flags are set before the handler runs, so a Stop called from it returns at once.
    FCancelled = true;
    FGestureStopped = true;
    FEverStopped = true;
    FStoppedTick = Now();
    SetLabelText(QStringLiteral("Stopping..."));
    // repaint draws at once; update would wait for the event loop that the operation is holding
    // up.
    FText->repaint();
    FOnCancelled(this);
}

void TQeltOperationProgress::Reveal()
{
    FRevealed = true;
    FLastPump = Now();
    FSavedFocus = QApplication::focusWidget();
    if (!FCursorSet) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorSet = true;
    }
    show();
    if (QWidget *owner = parentWidget()) {
        // A panel that no layout places takes the owner's height at the panel's width.
        const QMargins margins = contentsMargins();
        const int wanted = owner->contentsRect().height() - margins.top() - margins.bottom();
        const bool managed = owner->layout() && owner->layout()->indexOf(this) >= 0;
        if (!managed && (height() != wanted || width() <= 0))
            setGeometry(x(), margins.top(), PanelWidth, wanted);
    }
    raise();
    repaint();
    FStopButton->repaint();
}

void TQeltOperationProgress::Hide()
{
    FHold->stop();
    FCancelled = false;
    if (FRevealed) {
        const QCursor *shown = QGuiApplication::overrideCursor();
        if (FCursorSet && shown && shown->shape() == Qt::WaitCursor)
            QGuiApplication::restoreOverrideCursor();
        FCursorSet = false;
        FRevealed = false;
    }
    hide();
    // FSavedFocus is null when the panel was not revealed or the widget has been destroyed since,
    // and then the focus stays where it is.
    if (FSavedFocus)
        FSavedFocus->setFocus();
    FSavedFocus.clear();
}

void TQeltOperationProgress::HoldTimeout()
{
    if (!FActive)
        Hide();
}

void TQeltOperationProgress::SetLabelText(const QString &text)
{
    if (FText->text() == text)
        return;
    FText->setText(text);
    FText->repaint();
}

void TQeltOperationProgress::ProcessMessages()
{
    if (FPumping)
        return;
    FPumping = true;
    // Installed on the application, the filter sees the events of all main-thread objects, so it
    // stays in place only while pumping.
    qApp->installEventFilter(this);
    const auto done = qScopeGuard([this] {
        qApp->removeEventFilter(this);
        FPumping = false;
    });
    // Timers are left for the message loop: one firing here would run inside the operation.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

bool TQeltOperationProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (!FPumping)
        return false;
    const QEvent::Type type = event->type();
    if (IsKeyboardInput(type)) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            const QWidget *active = QApplication::activeWindow();
            const auto *widget = qobject_cast<const QWidget *>(watched);
            // A key event arrives at the native window or at a widget, so either one is matched
            // with the active window.
            if (active && (widget ? widget->window() == active : watched == active->windowHandle()))
                FEscapePressed = true;
        }
        return true;
    }
    // Mouse input and close requests reach a window first and its widgets after; they are
    // judged at the widget, so that a click can still reach the Stop button.
    if (!watched->isWidgetType())
        return false;
    if (type == QEvent::Close)
        return true;
    if (IsMouseInput(type))
        return watched != FStopButton;
    return false;
}

} // namespace Tallowin
