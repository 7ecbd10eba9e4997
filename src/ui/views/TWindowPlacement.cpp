/*
 * Saves a window's position as text and restores it on a suitable monitor. GetWindowPlacement
 * fills the record and EncodePlacement writes it; ApplyPlacementText goes the other way through
 * DecodePlacement, then picks the monitor and sets state and geometry. FitToWorkArea and
 * ApplyMinimumClientSize work on the live window instead, and both measure against FormWorkArea
 * with the frame included.
 */
#include "ui/views/TWindowPlacement.h"

#include "foundation/ECustomException.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TScreenList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace Tallowin {

namespace {

// Eleven fields of 4 bytes each, written as 88 digits.
constexpr int RecordSize = 44;

// This order is the stored layout, and the indexes in DecodePlacement must match it. Left is field
// 7, so it takes bytes 28 to 31.
std::array<qint32, 11> Fields(const TWindowPlacement &p)
{
    return {p.Length,          p.Flags, p.ShowCmd, p.MinPosition.x(), p.MinPosition.y(), p.MaxPosition.x(),
            p.MaxPosition.y(), p.Left,  p.Top,     p.Right,           p.Bottom};
}

} // namespace

void TWindowPlacement::SetNormalRect(const QRect &rect)
{
    // Right and Bottom are exclusive, while QRect::right() is inclusive. A rectangle at x 10 with
    // width 100 gives Right 110, and NormalRect subtracts the 1 again.
    Left = rect.left();
    Top = rect.top();
    Right = rect.left() + rect.width();
    Bottom = rect.top() + rect.height();
}

QString EncodePlacement(const TWindowPlacement &placement)
{
    QByteArray bytes;
    // The low byte goes first, so a show command of 3 becomes 03000000. The unsigned cast keeps
    // the shift well defined for negative positions; −1 becomes FFFFFFFF.
    for (qint32 field : Fields(placement))
        for (int i = 0; i < 4; ++i)
            bytes.append(char((quint32(field) >> (8 * i)) & 0xFF));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

TWindowPlacement DecodePlacement(const QString &text)
{
    const ECustomException invalid(QStringLiteral("Invalid buffer size"));
    if (text.size() != 2 * RecordSize)
        throw invalid;
    std::array<qint32, 11> fields{};
    for (int i = 0; i < RecordSize; ++i) {
        bool ok = false;
        const uint byte = QStringView(text).mid(2 * i, 2).toUInt(&ok, 16);
        // toUInt accepts a leading sign, so "+5" would otherwise pass as 5.
        if (!ok || text[2 * i] == QLatin1Char('+') || text[2 * i] == QLatin1Char('-'))
            throw invalid;
        // Byte 29, for example, goes to field 29 / 4 = 7 and is shifted by 8 * (29 % 4) = 8 bits.
        fields[size_t(i / 4)] = qint32(quint32(fields[size_t(i / 4)]) | (byte << (8 * (i % 4))));
    }
    TWindowPlacement p;
    p.Length = fields[0];
    p.Flags = fields[1];
    p.ShowCmd = fields[2];
    p.MinPosition = {fields[3], fields[4]};
    p.MaxPosition = {fields[5], fields[6]};
    p.Left = fields[7];
    p.Top = fields[8];
    p.Right = fields[9];
    p.Bottom = fields[10];
    return p;
}

TWindowPlacement GetWindowPlacement(const QWidget *form)
{
    TWindowPlacement placement;
    placement.ShowCmd = form->isMaximized() ? 3 : form->isMinimized() ? 2 : 1;
    const QRect normal = form->isMaximized() || form->isMinimized() ? form->normalGeometry() : form->geometry();
    // Falls back to the current geometry when Qt has no valid normal geometry to report.
    placement.SetNormalRect(normal.isValid() ? normal : form->geometry());
    return placement;
}

bool ApplyPlacementText(QWidget *form, const QString &text, bool keepSize)
{
    if (text.isEmpty())
        return false;
    TWindowPlacement placement;
    try {
        placement = DecodePlacement(text);
    } catch (const ECustomException &) {
        return false; // a corrupt text is overwritten by the next save
    }
    if (placement.ShowCmd == 2)
        placement.ShowCmd = 1;
    QRect normal = placement.NormalRect();
    // Done before the monitor is looked up, so the nearest monitor and the containment test below
    // use the size the form will really have.
    if (keepSize)
        normal.setSize(form->size());
    // m is the monitor of the saved rectangle and n the one to open on. They are the same when the
    // form is the main form or there is no main form.
    const std::optional<TMonitor> m = MonitorNearest(normal);
    QWidget *mainForm = ApplicationMainForm();
    const std::optional<TMonitor> n = mainForm && mainForm != form ? MonitorNearest(mainForm->frameGeometry()) : m;
    if (placement.ShowCmd == 3) {
        // The position is set before the state because a window maximizes on the monitor it lies
        // on.
        form->setGeometry(normal);
        if (n && (n->Bounds.left() != 0 || n->Bounds.top() != 0))
            form->setGeometry(n->Bounds);
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return true;
    }
    form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    if (n) {
        // Keeps the offset within the monitor: a window at (100, 50) on a monitor at (0, 0) goes
        // to (2020, 50) on one at (1920, 0).
        if (m && !(*m == *n))
            normal.translate(n->Bounds.left() - m->Bounds.left(), n->Bounds.top() - m->Bounds.top());
        if (!n->Bounds.contains(normal))
            normal.moveTopLeft({n->Bounds.left() + (n->Bounds.width() - normal.width()) / 2,
                                n->Bounds.top() + (n->Bounds.height() - normal.height()) / 2});
    }
    form->setGeometry(normal);
    return true;
}

QRect FormWorkArea(const QWidget *form)
{
    if (const std::optional<TMonitor> monitor = MonitorNearest(form->frameGeometry()))
        return monitor->WorkArea;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->availableGeometry().size()) : QRect();
}

void FitToWorkArea(QWidget *form)
{
    // Before the native window exists there is no frame to measure, and a minimized or maximized
    // window must keep its state.
    if (!form->windowHandle() || (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QRect area = FormWorkArea(form);
    if (area.isEmpty())
        return;
    // The frame counts against the work area; Qt's geometry is the client rectangle.
    const QRect frame = form->frameGeometry();
    const QMargins extra(form->geometry().left() - frame.left(), form->geometry().top() - frame.top(),
                         frame.right() - form->geometry().right(), frame.bottom() - form->geometry().bottom());
    QRect bounds = frame;
    // Shrinking comes first, so that the moves below can bring both edges of an axis inside.
    bounds.setWidth(std::min(bounds.width(), area.width()));
    bounds.setHeight(std::min(bounds.height(), area.height()));
    // QRect's right edge is inclusive, hence the + 1: with a right edge of 1919 and a width of 800
    // the left becomes 1120.
    if (bounds.right() > area.right())
        bounds.moveLeft(area.right() + 1 - bounds.width());
    if (bounds.left() < area.left())
        bounds.moveLeft(area.left());
    if (bounds.bottom() > area.bottom())
        bounds.moveTop(area.bottom() + 1 - bounds.height());
    if (bounds.top() < area.top())
        bounds.moveTop(area.top());
    // Takes the frame off again, since setGeometry expects the client rectangle.
    if (bounds != frame)
        form->setGeometry(bounds.marginsRemoved(extra));
}

void ApplyMinimumClientSize(QWidget *form, const QSize &size)
{
    if (size.width() <= 0 && size.height() <= 0)
        return;
    const QRect area = FormWorkArea(form);
    const int extraWidth = form->frameGeometry().width() - form->width();
    const int extraHeight = form->frameGeometry().height() - form->height();
    // The cap applies to the framed size. With a frame of 16, a wish of 1900 and a work area of
    // 1900, the client minimum becomes 1900 - 16 = 1884.
    if (size.width() > 0)
        form->setMinimumWidth(std::min(extraWidth + size.width(), area.width()) - extraWidth);
    if (size.height() > 0)
        form->setMinimumHeight(std::min(extraHeight + size.height(), area.height()) - extraHeight);
}

} // namespace Tallowin
