/*
 * Answers GetOption by running a TfrmOptionDialog built for that one call and returning what Run
 * gives; the unique_ptr frees the form even when Run throws.
 */
#include "ui/views/TOptionDialogVcl.h"

#include "ui/views/TfrmOptionDialog.h"

#include <memory>

namespace Tallowin {

int TOptionDialogVcl::GetOption(const QString &caption, const QString &prompt, const QStringList &options,
                                int defaultAction, int cancelAction)
{
    const auto form = std::make_unique<TfrmOptionDialog>(caption, prompt, options, defaultAction, cancelAction);
    return form->Run();
}

void RegisterOptionDialogService()
{
    RegisterServiceFactory(std::make_shared<const TOptionDialogVclFactory>());
}

} // namespace Tallowin
