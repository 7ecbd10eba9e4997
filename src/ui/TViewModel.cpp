/*
 * Stores a view model's title and selected flag, announcing each by property name once a different
 * value is stored, and answers the class-level questions from Qt class info, so no instance is
 * needed.
 */
#include "ui/TViewModel.h"

#include <QMetaClassInfo>

namespace Tallowin {

namespace {

bool ClassInfoIsTrue(const QMetaObject &metaObject, const char *name)
{
    const int index = metaObject.indexOfClassInfo(name);
    // The nearest declaration wins, so a subclass can undo an inherited "true" by declaring
    // "false"; the comparison is exact, and "True" does not count.
    return index >= 0 && qstrcmp(metaObject.classInfo(index).value(), "true") == 0;
}

} // namespace

TViewModel::TViewModel(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TViewModel::SetTitle(const QString &value)
{
    if (FTitle == value) {
        return;
    }
    FTitle = value;
    NotifyPropertyChanged(QStringLiteral("Title"));
}

void TViewModel::SetSelected(bool value)
{
    if (FSelected == value) {
        return;
    }
    FSelected = value;
    NotifyPropertyChanged(QStringLiteral("Selected"));
}

bool TViewModel::IsSplashScreen(const QMetaObject &viewModelClass)
{
    return ClassInfoIsTrue(viewModelClass, "IsSplashScreen");
}

bool TViewModel::IsMainViewModel(const QMetaObject &viewModelClass)
{
    return ClassInfoIsTrue(viewModelClass, "IsMainViewModel");
}

} // namespace Tallowin
