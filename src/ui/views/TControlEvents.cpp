/*
 * Recognises input controls by a class-info mark, which subclasses inherit because the lookup also
 * searches base classes; radio buttons are decided by their checked state before that.
 */
#include "ui/views/TControlEvents.h"

#include <QMetaClassInfo>
#include <QRadioButton>
#include <QWidget>

namespace Tallowin {

bool IsInputControl(const QWidget *control)
{
    if (!control)
        return false;
    if (const auto *radio = qobject_cast<const QRadioButton *>(control))
        return radio->isChecked();
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfClassInfo("InputControl");
    return index >= 0 && qstrcmp(meta->classInfo(index).value(), "true") == 0;
}

} // namespace Tallowin
