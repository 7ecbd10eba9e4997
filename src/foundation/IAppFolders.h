// The folders service: where the system keeps its per-user and machine-wide files.
#pragma once

#include <QString>

namespace Tallowin {

/// Names the machine-wide and the per-user data folder (both end with '/').
/// Installed once at start-up and then read from any thread.
class IAppFolders
{
public:
    virtual ~IAppFolders() = default;

    virtual QString GetCommonDataPath() const = 0;
    virtual QString GetUserDataPath() const = 0;
};

} // namespace Tallowin
