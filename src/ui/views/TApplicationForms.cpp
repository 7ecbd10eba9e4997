/*
 * Holds the main form through a guarded pointer that empties itself when the form is destroyed, so
 * a later form can take its place.
 */
#include "ui/views/TApplicationForms.h"

#include <QApplication>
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

bool IsMainFormActive()
{
    QWidget *mainForm = MainForm().data();
    if (!mainForm)
        return true;
    if (const QWidget *active = QApplication::activeWindow())
        return active == mainForm;
    // No window of the program is active here; an open modal one would hold the focus instead.
    return !QApplication::activeModalWidget();
}

} // namespace Tallowin
