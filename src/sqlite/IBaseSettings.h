// The part of the settings service that the engine layer reads: which SQLite library to load.
#pragma once

#include <QString>

#include <string_view>

namespace Tallowin {

/// The `SQLiteLibrary` setting as the driver list sees it. Implemented by the settings object of
/// the application shell (registered by main); tests inject a fake. Main thread.
class IBaseSettings
{
public:
    static constexpr std::string_view InterfaceId = "{0E6A8C5D-2B7F-4E19-A3D4-7C1B9F2E6A80}";

    virtual ~IBaseSettings() = default;

    /// The library file name or path; empty at first start.
    virtual QString SQLiteLibrary() const = 0;
    virtual void SetSQLiteLibrary(const QString &value) = 0;
};

} // namespace Tallowin
