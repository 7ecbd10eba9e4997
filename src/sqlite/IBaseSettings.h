// The part of the settings service that the engine layer reads: which SQLite library to load.
#pragma once

#include <QString>

namespace Tallowin {

/// The `SQLiteLibrary` setting as the driver list sees it. Implemented by the settings object of
/// the application shell (registered by main); tests inject a fake. Main thread.
class IBaseSettings
{
public:
    virtual ~IBaseSettings() = default;

    /// The library file name or path; empty at first start.
    virtual QString SQLiteLibrary() const = 0;
    virtual void SetSQLiteLibrary(const QString &value) = 0;
};

} // namespace Tallowin
