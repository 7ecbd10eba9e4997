/*
 * Keeps the installed message box alive through one shared pointer and lends it out as a raw
 * pointer.
 */
#include "ui/IMessageDialog.h"

namespace Tallowin {

namespace {
std::shared_ptr<IMessageDialog> &InstalledDialog()
{
    static std::shared_ptr<IMessageDialog> dialog;
    return dialog;
}
} // namespace

IMessageDialog *MessageDialog()
{
    return InstalledDialog().get();
}

void SetMessageDialog(std::shared_ptr<IMessageDialog> dialog)
{
    // Drops the previous box's reference, so pointers fetched earlier may dangle.
    InstalledDialog() = std::move(dialog);
}

} // namespace Tallowin
