// The push button of every dialog: sizes itself to its caption, never narrower than a command
// button of the layout metrics.
#pragma once

#include "ui/TQeltAction.h"
#include "ui/views/TControlEvents.h"

#include <QPointer>
#include <QPushButton>

namespace Tallowin {

/// A push button with Caption (accelerator marks as "&"), AutoWidth, CommandButton, Kind, the
/// speed-button pass-throughs GroupIndex, AllowAllUp and Down, ModalResult, Cancel and Default,
/// OnClick, and Action: a command of the command model whose caption, tooltip and enabled state
/// the button shows and which a click executes. Owned by its parent widget; main thread.
class TQeltButton : public QPushButton
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption NOTIFY CaptionChanged)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(bool CommandButton READ CommandButton WRITE SetCommandButton)
    Q_PROPERTY(Tallowin::TQeltButton::TButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(bool Down READ Down WRITE SetDown NOTIFY DownChanged)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(Tallowin::TQeltAction *Action READ Action WRITE SetAction)
public:
    enum class TButtonKind { cbkStandard, cbkDropDown, cbkDropDownButton };
    Q_ENUM(TButtonKind)

    explicit TQeltButton(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool value);
    bool CommandButton() const { return FCommandButton; }
    void SetCommandButton(bool value);
    TButtonKind Kind() const { return FKind; }
    void SetKind(TButtonKind value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool Down() const { return isChecked(); }
    void SetDown(bool value);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    /// A cancel button is what Esc clicks in its form.
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool Default() const { return isDefault(); }
    void SetDefault(bool value) { setDefault(value); }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClick)
    TQeltAction *Action() const { return FAction.data(); }
    /// Follows the action's changes from now on; null detaches. The caption follows the action's
    /// until SetCaption gives the button one of its own.
    void SetAction(TQeltAction *value);

    /// Text width of the caption without accelerator marks (a blank when empty) + 3 × the width
    /// of "R" + 14, + 2 × "R" for the drop-down kinds; at least the command-button width while
    /// CommandButton.
    int GetOptimalWidth() const;
    /// Sets the width to GetOptimalWidth, keeping position and height.
    void AdjustWidth();

    /// The caption as shown: "&&" is "&", a single "&" marks the next character, a final "&" is "_".
    static QString StripAccelerators(const QString &caption);

Q_SIGNALS:
    void CaptionChanged();
    void DownChanged();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void AdjustIfAuto();
    void ActionChanged(QObject *sender, const QString &propertyName);
    void ShowAction();
    void ApplyCaption(const QString &value);

    QString FCaption;
    bool FCaptionFromAction = false;
    bool FAutoWidth = false;
    bool FCommandButton = true;
    TButtonKind FKind = TButtonKind::cbkStandard;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    int FModalResult = 0;
    bool FCancel = false;
    QPointer<TQeltAction> FAction;
};

} // namespace Tallowin
