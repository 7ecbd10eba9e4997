// The file dialog service: every open and save dialog of the system, looked up in the service
// registry so that view models never touch the window toolkit's dialogs.
#pragma once

#include <QFlags>
#include <QString>

#include <string_view>

namespace Tallowin {

/// The open options, bits 0 to 21 in this order.
enum class TOpenOption : unsigned {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

/// The extended open options.
enum class TOpenOptionEx : unsigned { ofExNoPlacesBar = 1u << 0 };
Q_DECLARE_FLAGS(TOpenOptionsEx, TOpenOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptionsEx)

/// One open or save dialog. Obtain it, set IsSaveDialog when a save dialog is wanted, then the
/// other properties, call Execute and on true read FileName. Every look-up gives a new dialog,
/// freed when the last reference goes. Filter is "description|pattern|description|pattern…",
/// patterns separated by ";". Main thread.
class IOpenDialog
{
public:
    static constexpr std::string_view InterfaceId = "{3DE36EB0-516D-4E70-BB13-EEEDCC28DA92}";

    virtual ~IOpenDialog() = default;

    virtual QString GetDefaultExt() = 0;
    virtual QString GetFileName() = 0;
    virtual QString GetFilter() = 0;
    virtual QString GetInitialDir() = 0;
    virtual TOpenOptions GetOptions() = 0;
    virtual QString GetTitle() = 0;
    virtual void SetDefaultExt(const QString &value) = 0;
    virtual void SetFileName(const QString &value) = 0;
    virtual void SetFilter(const QString &value) = 0;
    virtual void SetInitialDir(const QString &value) = 0;
    virtual void SetOptions(TOpenOptions value) = 0;
    virtual void SetTitle(const QString &value) = 0;
    virtual bool GetIsSaveDialog() = 0;
    /// Only before any other property is touched: the kind of dialog cannot change afterwards
    /// (raises an "Assertion failure" then).
    virtual void SetIsSaveDialog(bool value) = 0;
    virtual TOpenOptionsEx GetOptionsEx() = 0;
    virtual void SetOptionsEx(TOpenOptionsEx value) = 0;
    /// Shows the dialog; true when the user confirmed a file, FileName then holding it. A save
    /// dialog with ofOverwritePrompt asks "Overwrite existing file?" itself and, on No, shows the
    /// dialog again.
    virtual bool Execute() = 0;
};

} // namespace Tallowin
