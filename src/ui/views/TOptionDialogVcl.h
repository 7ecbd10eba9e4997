// The option dialog service on TfrmOptionDialog.
#pragma once

#include "foundation/TServices.h"
#include "ui/IOptionDialog.h"

namespace Tallowin {

/// IOptionDialog through a TfrmOptionDialog made for each call. No state; main thread.
class TOptionDialogVcl : public IOptionDialog
{
public:
    int GetOption(const QString &caption, const QString &prompt, const QStringList &options, int defaultAction,
                  int cancelAction) override;
};

/// The service factory: every look-up creates a new TOptionDialogVcl.
using TOptionDialogVclFactory = TServiceFactoryFor<TOptionDialogVcl, IOptionDialog>;

/// Registers TOptionDialogVclFactory with the service registry (once, at start-up).
void RegisterOptionDialogService();

} // namespace Tallowin
