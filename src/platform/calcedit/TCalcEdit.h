// An edit box that holds a number, with a drop-down calculator.
#pragma once

#include "platform/calcedit/TCalculator.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Tallowin {

/// A right-aligned edit box holding a double, typed and shown with DecimalSeparator ("." reads
/// as well), and a button that drops a calculator down under it. The calculator starts at the
/// box's value; "=" or Enter there puts the result into the box and closes it, Escape closes it
/// and leaves the box as it was. A text that is no number leaves Value at its last number.
/// ReadOnly keeps the box and the drop-down closed to changes. A QWidget owned by its parent;
/// main thread.
class TCalcEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool DroppedDown READ DroppedDown WRITE SetDroppedDown)
public:
    explicit TCalcEdit(QWidget *parent = nullptr);
    ~TCalcEdit() override;

    double Value() const { return FValue; }
    void SetValue(double value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value);

    QLineEdit *Edit() const { return FEdit; }
    QToolButton *DropDownButton() const { return FButton; }
    /// The drop-down (its keys are buttons named "Key" + the key, e.g. "Key7", "Key+", "KeyMS").
    QFrame *Popup() const { return FPopup; }
    /// The calculator's display while dropped down.
    QString PopupDisplay() const;
    /// Presses a key of the calculator (as its button does).
    void PressKey(const QString &key);

Q_SIGNALS:
    void ValueChanged(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPopup();
    void ShowText();
    void ReadText();
    void CloseUp(bool accept);

    QLineEdit *FEdit = nullptr;
    QToolButton *FButton = nullptr;
    QFrame *FPopup = nullptr;
    QLabel *FDisplay = nullptr;
    TCalculator FCalculator;
    double FValue = 0;
    bool FReadOnly = false;
    QChar FDecimalSeparator = u'.';
};

} // namespace Tallowin
