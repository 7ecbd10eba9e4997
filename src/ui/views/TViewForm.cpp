/*
 * The window that carries a view: it chooses its starting size, can drop its border for a size
 * grip, and reports when it gains or loses activation.
 */
#include "ui/views/TViewForm.h"

#include "foundation/TServices.h"
#include "ui/views/IUxGuide.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>

namespace Tallowin {

TViewForm::TViewForm(QWidget *parent) : TQeltForm(parent)
{
    setObjectName(QStringLiteral("ViewForm"));
    const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>();
    // Without a main form there are no measured units, so the size falls back to four fifths of
    // the primary screen.
    if (guide && guide->GetMainForm()) {
        resize(50 * guide->GetHorzBaseUnits(), 5 * guide->GetVertBaseUnits());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        resize(screen->geometry().width() * 4 / 5, screen->geometry().height() * 4 / 5);
    }
}

void TViewForm::SetHideBorder(bool value)
{
    if (FHideBorder == value)
        return;
    FHideBorder = value;
    // Qt hides a visible window when its flags change, so the caller has to show it again.
    setWindowFlag(Qt::FramelessWindowHint, value);
    if (!FSizeGrip)
        FSizeGrip = new QSizeGrip(this);
    FSizeGrip->setVisible(value);
    PlaceSizeGrip();
}

void TViewForm::PlaceSizeGrip()
{
    if (FSizeGrip) {
        FSizeGrip->resize(FSizeGrip->sizeHint());
        FSizeGrip->move(width() - FSizeGrip->width(), height() - FSizeGrip->height());
        FSizeGrip->raise();
    }
}

void TViewForm::resizeEvent(QResizeEvent *event)
{
    TQeltForm::resizeEvent(event);
    PlaceSizeGrip();
}

void TViewForm::SetSelected(bool value)
{
    if (FSelected == value)
        return;
    FSelected = value;
    FOnSelectedChanged(this);
}

void TViewForm::Execute(QObject *sender)
{
    Q_UNUSED(sender);
    // Returns once the form is closed; it then deletes itself, so it must be created with new and
    // not used afterwards.
    ShowModal();
    deleteLater();
}

void TViewForm::changeEvent(QEvent *event)
{
    TQeltForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        SetSelected(isActiveWindow());
}

} // namespace Tallowin
