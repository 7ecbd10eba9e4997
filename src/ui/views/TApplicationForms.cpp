#include "ui/views/TApplicationForms.h"

#include <QPointer>
#include <QWidget>

namespace Tallowin {

namespace {

QPointer<QWidget> &MainForm()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

QWidget *ApplicationMainForm()
{
    return MainForm().data();
}

void SetApplicationMainForm(QWidget *form)
{
    if (!MainForm())
        MainForm() = form;
}

} // namespace Tallowin
