// The base of every view model: a plain observable object holding what a view shows,
// reached by the view only through the names of its properties and methods.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QPointer>

namespace Tallowin {

/// Base of all view models (tabs, the main window, the splash window). A class answers
/// IsSplashScreen or IsMainViewModel with true by declaring Q_CLASSINFO("IsSplashScreen", "true")
/// or Q_CLASSINFO("IsMainViewModel", "true"). Owned by the application shell's list of view
/// models or by a parent view model; main thread only.
class TViewModel : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
public:
    Q_INVOKABLE explicit TViewModel(QObject *parent = nullptr);

    /// The caption of the view (tab text or window caption).
    const QString &Title() const { return FTitle; }
    /// Notifies "Title" when the text differs (letter case counts).
    void SetTitle(const QString &value);

    /// Whether this view model's view is the selected (focused) one.
    bool Selected() const { return FSelected; }
    /// Notifies "Selected" when the value differs; overridden by tabs that react to selection.
    virtual void SetSelected(bool value);

    /// The control or form hosting the view, set by the view factory; not owned.
    QObject *ViewContainer() const { return FViewContainer.data(); }
    void SetViewContainer(QObject *value) { FViewContainer = value; }

    /// Whether the view-model class (or an ancestor) declares itself the splash window's.
    static bool IsSplashScreen(const QMetaObject &viewModelClass);
    /// Whether the view-model class (or an ancestor) declares itself the main window's.
    static bool IsMainViewModel(const QMetaObject &viewModelClass);

private:
    QString FTitle;
    bool FSelected = false;
    // The hosting container (not owned); forgotten when it is destroyed.
    QPointer<QObject> FViewContainer;
};

} // namespace Tallowin
