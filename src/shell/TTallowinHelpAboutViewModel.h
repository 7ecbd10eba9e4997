// The view model of the about box, which also serves as the splash window.
#pragma once

#include "foundation/TEvent.h"
#include "ui/TViewModel.h"

namespace Tallowin {

/// The edition title and the version line of the about box. IsSplashScreen, so the view-factory
/// registry builds a stand-alone form for it. acHelpAbout creates it with its view and calls
/// Execute; closing the view frees it (ViewClose). The splash frees it at once and keeps the form.
/// Main thread.
class TTallowinHelpAboutViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsSplashScreen", "true")
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_PROPERTY(Tallowin::TNotifyEvent OnExecute READ OnExecute WRITE SetOnExecute)
public:
    /// Title "Professional Edition"; Version from the program's file version (VersionLine).
    Q_INVOKABLE explicit TTallowinHelpAboutViewModel(QObject *parent = nullptr);

    /// The edition title is the view model's Title.
    const QString &Version() const { return FVersion; }
    /// Stores and notifies only when the text differs.
    void SetVersion(const QString &value);
    const TNotifyEvent &OnExecute() const { return FOnExecute; }
    void SetOnExecute(const TNotifyEvent &value) { FOnExecute = value; }

    /// Raises OnExecute (the form shows itself modally through the binding).
    Q_INVOKABLE void Execute();
    /// Frees the view model once the closing view's event has returned.
    Q_INVOKABLE void ViewClose(QObject *sender);

    /// "Version: " + the file version ("5.3 (debug)" when there is none) + " (x86)", localized.
    static QString VersionLine(const QString &fileVersion);

private:
    QString FVersion;
    TNotifyEvent FOnExecute;
};

} // namespace Tallowin
