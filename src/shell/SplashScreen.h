// Start-up's window steps: the language, the splash window (created, placed, shown once, closed
// by the first modal dialog at the latest) and views made for view-model classes.
#pragma once

#include "shell/TTallowinHelpAboutViewModel.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace Tallowin {

/// Creates an instance of viewModelClass (which must derive from TViewModel) through run-time
/// type information into viewModel, then its view through the view-factory registry; returns
/// the view's container. Throws as TViewFactory::CreateView, or ECustomException when the class
/// is no view model.
QObject *CreateViewModelWithView(const QMetaObject &viewModelClass, std::unique_ptr<TViewModel> &viewModel);

/// Loads the language files into the localizer; an empty setting `Language` becomes "English";
/// the localizer's CurrentLanguage and Language take the setting's value.
void SelectLanguage();

/// Creates the splash window, hidden, unless one of the arguments (the program's, without the
/// program itself) equals "-ns" ignoring case; installs the modal guard. Nothing when a splash
/// exists already.
void ShowSplashScreen(const QStringList &arguments);
/// ShowSplashScreen with the program's command line.
void ShowSplashScreen();
/// Shows the splash window, if one was created, paints it once and stops its updates.
void DisplaySplashScreen();
/// Removes the modal guard and frees the splash window; the first call that frees one asks the
/// log to check the start-up time against 14 seconds. reason names the caller (for the log of a
/// reader only). Safe to call any number of times.
void CloseSplashScreen(const QString &reason);
/// Centres form on the monitor nearest to the main window's saved normal rectangle (the
/// placement stored under "TTallowinMainViewModel"); leaves it where it is when there is no
/// usable placement.
void PositionSplashScreen(QWidget *form);
/// The splash window while it exists; null otherwise.
QWidget *SplashForm();

/// The guard that closes the splash when a modal window begins, then calls the handler that was
/// installed before it. One instance, created by the first ShowSplashScreen.
class TSplashModalGuard
{
public:
    void ModalBegin(QWidget *window);
};

} // namespace Tallowin
