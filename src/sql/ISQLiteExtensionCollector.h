// Where statement analysis hands the extensions a statement loads: the SQLite driver's extension
// list stands above this library, so it receives them through this small interface.
#pragma once

#include <QString>

namespace Tallowin {

/// Receives one load_extension call found in a statement. The SQLite driver (or whoever keeps an
/// extension list) implements it; called on the thread that runs the analysis.
class ISQLiteExtensionCollector
{
public:
    virtual ~ISQLiteExtensionCollector() = default;

    /// An extension library, its entry point (empty for the default one) and whether it loads
    /// automatically with every connection.
    virtual void AddExtension(const QString &fileName, const QString &entryPoint, bool autoLoad) = 0;
};

} // namespace Tallowin
