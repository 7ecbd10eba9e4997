// The stored form of a window's placement: the platform's 44-byte placement record written as
// 88 hexadecimal digits, and applying it to a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace Tallowin {

/// The placement record: length 44, flags, show command (1 normal, 2 minimized, 3 maximized),
/// minimized and maximized positions, and the normal rectangle (left, top, right, bottom, the
/// right and bottom edges exclusive).
struct TWindowPlacement
{
    qint32 Length = 44;
    qint32 Flags = 0;
    qint32 ShowCmd = 1;
    QPoint MinPosition{-1, -1};
    QPoint MaxPosition{-1, -1};
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    QRect NormalRect() const { return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)); }
    void SetNormalRect(const QRect &rect);
};

/// The 44 bytes (little-endian 32-bit fields) as upper-case hexadecimal pairs.
QString EncodePlacement(const TWindowPlacement &placement);
/// Reads 88 hexadecimal digits (either case); throws ECustomException "Invalid buffer size" for
/// another length or a pair that is not hexadecimal.
TWindowPlacement DecodePlacement(const QString &text);

/// The window's placement: its show command and normal rectangle (its normal geometry); flags 0
/// and the two points −1, −1, which Qt has no counterpart for.
TWindowPlacement GetWindowPlacement(const QWidget *form);
/// Applies a placement text: nothing for an empty or corrupt text (the failure is swallowed);
/// minimized opens normal; a maximized window is maximized on the main form's monitor; a normal
/// rectangle moves to the main form's monitor and is centred on it unless wholly inside. With
/// keepSize the form keeps its size and takes only the position. Returns whether it applied.
bool ApplyPlacementText(QWidget *form, const QString &text, bool keepSize);

/// The work area of the monitor nearest to the form; (0, 0, primary work-area size) without one.
QRect FormWorkArea(const QWidget *form);
/// For a normal-state form whose window exists: shrinks it to the work area and moves it inside.
void FitToWorkArea(QWidget *form);
/// Minimum size constraints from a minimum client size (each dimension only when positive),
/// capped at the work area (frame included).
void ApplyMinimumClientSize(QWidget *form, const QSize &size);

} // namespace Tallowin
