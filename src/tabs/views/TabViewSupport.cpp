/*
 * Places a tab's view in its container and turns right presses on a text control into the main
 * window's text popup, through an event filter that the control owns.
 */
#include "tabs/views/TabViewSupport.h"

#include "foundation/TServices.h"
#include "shell/ITallowinPopups.h"
#include "ui/views/TAlignLayout.h"

#include <QMouseEvent>
#include <QWidget>

namespace Tallowin {

namespace {

class TTextPopupFilter : public QObject
{
public:
    explicit TTextPopupFilter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            // The service is looked up at each press, so a popup installed after the filter still
            // works. Returning true consumes the press before the control sees it; without the
            // service the press takes its usual way.
            if (std::shared_ptr<ITallowinTextPopup> popup = GetService<ITallowinTextPopup>()) {
                popup->PopupAtCursor();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void OpenTextPopupOnRightClick(QWidget *target)
{
    target->installEventFilter(new TTextPopupFilter(target));
}

void FillContainer(QWidget *container, QWidget *view)
{
    QLayout *layout = container->layout();
    if (!layout)
        layout = new TAlignLayout(container);
    if (auto *align = qobject_cast<TAlignLayout *>(layout))
        align->AddWidget(view, TAlign::alClient);
    else
        layout->addWidget(view);
}

} // namespace Tallowin
