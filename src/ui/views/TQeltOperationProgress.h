// The panel with a Stop button that a long operation on the main thread shows once it has taken
// a while: it keeps the windows painting and turns Stop or Escape into a cancellation.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace Tallowin {

/// Wraps long main-thread work: BeginOperation and EndOperation around it (they nest), Report
/// from its loop, and the work stops when Cancelled is true. OnCancelled lets the caller
/// interrupt the engine at once.
///
/// The panel stays hidden for the first Delay ms of busy time, then shows the message (after two
/// seconds with the whole seconds added), is pumped at most every 250 ms and, after the last
/// operation ends, is held for 400 ms. Operations less than 1000 ms apart continue the busy time;
/// an operation that starts within 1500 ms of a Stop, or later in the same close run, is
/// cancelled from its start. While Report pumps, keyboard input, window close requests and mouse
/// input for anything but the Stop button are dropped (Escape in the active window acts as Stop),
/// and timers wait until the operation is over, so that none re-enters the running work.
/// Owned by its parent widget; main thread only.
class TQeltOperationProgress : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active)
    Q_PROPERTY(bool Cancelled READ Cancelled)
    Q_PROPERTY(uint Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(Tallowin::TNotifyEvent OnCancelled READ OnCancelled WRITE SetOnCancelled)
public:
    /// The millisecond tick count (32 bits, compared by unsigned differences).
    using TTickSource = std::function<quint32()>;

    static constexpr int PanelWidth = 340;
    static constexpr quint32 HoldMs = 400;
    static constexpr quint32 ContinueRunMs = 1000;
    static constexpr quint32 StopGraceMs = 1500;
    static constexpr quint32 PumpIntervalMs = 250;

    explicit TQeltOperationProgress(QWidget *parent = nullptr);
    ~TQeltOperationProgress() override;

    void BeginOperation();
    void Report(const QString &text);
    void EndOperation();
    /// What the Stop button and Escape do: marks the operation cancelled, shows "Stopping..."
    /// and raises OnCancelled; nothing when already cancelled.
    void Stop();

    bool Active() const { return FActive; }
    bool Cancelled() const { return FCancelled; }
    quint32 Delay() const { return FDelayMs; }
    void SetDelay(quint32 value) { FDelayMs = value; }
    /// Whether the panel is showing (revealed and not yet hidden).
    bool Revealed() const { return FRevealed; }
    QString Text() const;
    QPushButton *StopButton() const { return FStopButton; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnCancelled)

public:
    /// Replaces the tick count (tests); an empty source returns to the system's.
    void SetTickSource(TTickSource source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    quint32 Now() const;
    void Reveal();
    void Hide();
    void HoldTimeout();
    void ProcessMessages();
    void SetLabelText(const QString &text);

    QLabel *FText = nullptr;
    QPushButton *FStopButton = nullptr;
    QTimer *FHold = nullptr;
    TTickSource FTickSource;
    quint32 FDelayMs = 200;
    quint32 FOpStart = 0;
    quint32 FBusyMs = 0;
    bool FActive = false;
    int FDepth = 0;
    bool FRevealed = false;
    bool FCancelled = false;
    bool FGestureStopped = false;
    bool FCursorSet = false;
    QPointer<QWidget> FSavedFocus;
    quint32 FStoppedTick = 0;
    quint32 FEndTick = 0;
    bool FEnded = false;
    bool FEverStopped = false;
    quint32 FLastPump = 0;
    bool FPumping = false;
    bool FEscapePressed = false;
};

} // namespace Tallowin
