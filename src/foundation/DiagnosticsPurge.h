// Housekeeping of the diagnostics folder that the Options page shows.
#pragma once

#include <QString>

namespace Tallowin {

/// The size and number of the files directly in folder: "Nothing yet" when there are none,
/// else "1.1 KB in 3 files", "1000 bytes in 1 file", "2.5 MB in 12 files" (one decimal in the
/// user's locale for KB and MB).
QString DescribeDiagnosticsFolder(const QString &folder);
/// The same for the diagnostics folder.
QString DescribeDiagnosticsFolder();

} // namespace Tallowin
