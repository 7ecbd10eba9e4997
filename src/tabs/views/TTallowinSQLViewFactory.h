// The SQL tab's view factory: creates the view in its tab and binds it to its view model, to the
// main view model and to the settings.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Registered once at start-up (RegisterSQLTab); main thread.
class TTallowinSQLViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *tabContainer) const override;
};

/// Makes the SQL tab the real one: its view model class is what the main view model creates for
/// SQL tabs, its factory and event adapters are registered, the view model asks the window
/// framework about the active form and the cell editor, and the main view model learns whether a
/// modal dialog is open and how the focused editor toggles its line comments. Start-up, once,
/// before the main view model is created.
void RegisterSQLTab();

/// Toggles "--" at the start of the selected lines (of the caret's line without a selection):
/// removed when every non-blank one has it, else added to each.
void ToggleLineComments(class TQeltSynMemo &editor);

} // namespace Tallowin
