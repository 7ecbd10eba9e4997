/*
 * Builds and adjusts the widgets the maintenance dialogs have in common. The two makers create a
 * layout and a button owned by the widget passed in, so the caller frees neither. The rest work on
 * an existing widget: they place a form, drive a progress bar or paint a text that is too long.
 * Nothing is remembered between calls.
 */
#include "maintenance/views/MaintenanceForms_p.h"

#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QRect>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace Tallowin {

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    // Ignored makes a layout disregard the text's width, so the label takes the room it is given
    // and paintEvent cuts the text to that.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString full = text();
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, contentsRect().width());
    if (shown == full) {
        QLabel::paintEvent(event);
        return;
    }
    // Painted through the base with the cut text, the full one restored without a repaint.
    const bool blocked = blockSignals(true);
    setUpdatesEnabled(false);
    QLabel::setText(shown);
    QLabel::paintEvent(event);
    QLabel::setText(full);
    setUpdatesEnabled(true);
    blockSignals(blocked);
}

void CentreOnMainForm(QWidget *form)
{
    const QWidget *owner = ApplicationMainForm();
    QRect area = owner != nullptr ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
        area = QGuiApplication::primaryScreen()->availableGeometry();
    // With neither a main form nor a screen the form stays put. Give it its size first, as half of
    // it is subtracted: a centre of (959, 519) puts a 400 x 300 form at (759, 369).
    if (!area.isEmpty())
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

void ShowProgressFraction(QProgressBar *bar, double fraction)
{
    if (fraction < 0) {
        // A range of 0 to 0 is Qt's busy indicator; the check avoids setting it again on repeated
        // calls.
        if (bar->maximum() != 0)
            bar->setRange(0, 0);
        return;
    }
    if (bar->maximum() != 100)
        bar->setRange(0, 100);
    // Halves round to the even number by default: 0.125 gives 12.5 and shows 12. QProgressBar
    // ignores values outside its range.
    bar->setValue(int(std::nearbyint(fraction * 100)));
}

QVBoxLayout *MakeDialogColumn(QWidget *form, IUxGuide &guide, int spacing)
{
    auto *column = new QVBoxLayout(form);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(),
                               guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());
    column->setSpacing(spacing);
    return column;
}

TQeltButton *MakeCloseButton(QWidget *parent, IUxGuide &guide, const QString &caption)
{
    auto *button = new TQeltButton(parent);
    button->setObjectName(QStringLiteral("btnClose"));
    button->SetCaption(caption);
    button->SetCancel(true);
    button->SetDefault(true);
    button->setFixedHeight(guide.GetCommandButtonHeight());
    return button;
}

} // namespace Tallowin
