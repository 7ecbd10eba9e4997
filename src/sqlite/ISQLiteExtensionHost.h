// What the extension information list needs of a connection: its driver and the extensions
// loaded into it. The extended connection implements it.
#pragma once

namespace Tallowin {

class TExtensionList;
class TSQLite3Driver;

/// A connection with a list of extensions loaded into it. Not owned by its users; main thread.
class ISQLiteExtensionHost
{
public:
    virtual ~ISQLiteExtensionHost() = default;

    /// The driver the connection runs on.
    virtual TSQLite3Driver *ExtensionDriver() const = 0;
    /// The extensions loaded into the connection, with Auto as recorded for it.
    virtual const TExtensionList &LoadedExtensions() const = 0;
};

} // namespace Tallowin
