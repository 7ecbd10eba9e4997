// The base of every dialog and view window: a modal result, Esc through the cancel button only,
// the close and close-query events, placement memory and the minimum client size.
#pragma once

#include "ui/TWindowEvents.h"
#include "ui/views/TControlEvents.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace Tallowin {

/// A top-level window with ModalResult. Esc clicks the visible, enabled button of this form
/// marked Cancel and does nothing else. Closing asks OnCloseQuery (CanClose passes from target to
/// target), saves the placement when persisting, then tells OnClose. The placement is stored
/// under PlacementKey, or the form's name unless that is "ViewForm"; it is read once and applied
/// on every show. Owned by its parent (or, as an application form, by whoever created it); main
/// thread.
class TQeltForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool PersistPlacement READ PersistPlacement WRITE SetPersistPlacement)
    Q_PROPERTY(Tallowin::TNotifyEvent OnShow READ OnShow WRITE SetOnShow)
    Q_PROPERTY(Tallowin::TCloseEvent OnClose READ OnClose WRITE SetOnClose)
    Q_PROPERTY(Tallowin::TCloseQueryEvent OnCloseQuery READ OnCloseQuery WRITE SetOnCloseQuery)
public:
    explicit TQeltForm(QWidget *parent = nullptr);
    ~TQeltForm() override;

    int ModalResult() const { return FModalResult; }
    /// A result other than 0 closes the form (through the close query).
    void SetModalResult(int value);
    bool PersistPlacement() const { return FPersistPlacement; }
    void SetPersistPlacement(bool value);
    QString PlacementKey() const { return FPlacementKey; }
    void SetPlacementKey(const QString &value);
    /// Sets the key and turns persistence on.
    void PersistPlacementAs(const QString &key);
    bool PlacementApplied() const { return FPlacementApplied; }
    QSize MinimumClientSize() const { return FMinimumClientSize; }
    /// Applied at once while the form is showing.
    void SetMinimumClientSize(const QSize &value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnShow)
    TALLOWIN_EVENT_PROPERTY(TCloseEvent, OnClose)
    TALLOWIN_EVENT_PROPERTY(TCloseQueryEvent, OnCloseQuery)

    /// The key the placement is stored under; empty when there is none.
    QString EffectivePlacementKey() const;
    /// Shows the form modally (through ExecuteModal) and returns its ModalResult.
    int ShowModal();

    /// Descendants compute a minimum from their content.
    virtual QSize GetMinimumClientSize() const { return FMinimumClientSize; }
    /// 4 pixels at 96 dots per inch, scaled by the screen's dots per inch (at least 96).
    virtual int ResizeBandWidth() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void RestoreIfPersisting();
    void SavePlacement();
    void ApplyMinimumSize();
    void GuideChanged(QObject *sender, const QString &propertyName);

    QSize FMinimumClientSize;
    bool FPersistPlacement = false;
    QString FPlacementKey;
    bool FRestored = false;
    QString FPlacementValue;
    bool FPlacementApplied = false;
    bool FCentreOnOwner = false;
    int FModalResult = 0;
    bool FClosing = false;
};

/// The placement memory for windows that do not derive from TQeltForm. Not owning the form.
class TFormPlacement
{
public:
    TFormPlacement(QWidget *form, QString key);

    bool Applied() const { return FApplied; }
    /// Reads the stored placement once and applies it (keeping the size of a form that is not
    /// resizable), then fits the form to its work area.
    void Restore();
    /// Stores the form's placement under the key.
    void Save();

private:
    QPointer<QWidget> FForm;
    QString FKey;
    QString FValue;
    bool FApplied = false;
    bool FRead = false;
};

/// Keeps the timing of the composited opening: Qt paints a window's first frame whole already,
/// so nothing is switched; the stopper still ends on the fourth 16 ms tick (after a 30 ms grace
/// when a rich-text editor is visible, at the latest after 2 s) and then calls AfterDropped.
class TCompositingStopper : public QObject
{
    Q_OBJECT
public:
    explicit TCompositingStopper(QWidget *form);

    void Start(const TNotifyEvent &afterDropped);
    bool IsRunning() const { return FTimer.isActive(); }

private:
    void Tick();
    void Finish();

    QTimer FTimer;
    QPointer<QWidget> FForm;
    TNotifyEvent FAfterDropped;
    int FTicks = 0;
    bool FStorms = false;
    bool FDecided = false;
    qint64 FDeadline = 0;
    qint64 FGraceUntil = 0;
    QElapsedTimer FClock;
};

/// Starts the form's stopper (creating it the first time). Nothing for no form.
void StopCompositingAfterOpening(QWidget *form, const TNotifyEvent &afterDropped = {});

/// The process-wide notice that a modal window is about to show, as a signal and as the
/// application's one modal-begin handler (the splash guard takes the handler over while the
/// splash is up, closes the splash and calls the handler it replaced).
class TModalNotifier : public QObject
{
    Q_OBJECT
public:
    using THandler = std::function<void(QWidget *window)>;

    static TModalNotifier &Instance();

    /// The modal-begin handler, called after ModalBegin is announced; empty for none.
    const THandler &Handler() const { return FHandler; }
    void SetHandler(THandler handler) { FHandler = std::move(handler); }

Q_SIGNALS:
    void ModalBegin(QWidget *window);

private:
    THandler FHandler;
};

/// The one place every modal showing passes: announces ModalBegin, then runs the dialog.
int ExecuteModal(QDialog *dialog);

} // namespace Tallowin
