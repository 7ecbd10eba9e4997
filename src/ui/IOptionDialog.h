// The option dialog service: a prompt with one button per option, answered by the index of the
// button pressed ("Apply", "Do not apply", "Cancel").
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

namespace Tallowin {

/// Asks the user to choose one of several options. Main thread.
class IOptionDialog
{
public:
    static constexpr std::string_view InterfaceId = "{8FC01EC9-D644-45AF-8DAD-968E0E7DF81E}";

    virtual ~IOptionDialog() = default;

    /// Shows the prompt with one button per option, in option order; Enter presses the button of
    /// defaultAction and Esc that of cancelAction. Returns the index (from 0) of the option
    /// chosen, or cancelAction when the dialog was cancelled or closed (also when cancelAction
    /// names no button).
    virtual int GetOption(const QString &caption, const QString &prompt, const QStringList &options, int defaultAction,
                          int cancelAction) = 0;
};

/// The registered option dialog; throws the registry's "Service factory not found for " when
/// none is registered.
std::shared_ptr<IOptionDialog> OptionDialog();

} // namespace Tallowin
