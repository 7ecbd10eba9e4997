// The spin edit for whole numbers, 64 bits wide (QSpinBox holds only 32).
#pragma once

#include "ui/TColor.h"
#include "ui/views/TControlEvents.h"

#include <QAbstractSpinBox>

namespace Tallowin {

/// A spin edit with Value, Min, Max (Min = Max = 0 means no limits), ReadOnly, Color, BorderStyle
/// (stored only) and OnChange. Owned by its parent widget; main thread.
class TQeltSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(qint64 Value READ Value WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(qint64 Min READ Min WRITE SetMin)
    Q_PROPERTY(qint64 Max READ Max WRITE SetMax)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(Tallowin::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TQeltSpinEdit(QWidget *parent = nullptr);

    qint64 Value() const { return FValue; }
    /// Clamps into Min..Max when limits are set; announces only a change.
    void SetValue(qint64 value);
    qint64 Min() const { return FMin; }
    void SetMin(qint64 value);
    qint64 Max() const { return FMax; }
    void SetMax(qint64 value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value) { FBorderStyle = value; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnChange)

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

Q_SIGNALS:
    void ValueChanged(qint64 value);

protected:
    StepEnabled stepEnabled() const override;

private:
    qint64 Clamp(qint64 value) const;
    bool HasLimits() const { return FMin != 0 || FMax != 0; }

    qint64 FValue = 0;
    qint64 FMin = 0;
    qint64 FMax = 0;
    TColor FColor = SystemWindow;
    int FBorderStyle = 1;
};

} // namespace Tallowin
