/*
 * Constructs an extension entry whose library handle and entry-point address start out null.
 */
#include "TSQLiteExtension.h"

namespace Tallowin {

TSQLiteExtension::TSQLiteExtension(const QString &fileName, const QString &entryPoint, bool isAuto)
    : FFileName(fileName), FEntryPoint(entryPoint), FAuto(isAuto)
{}

} // namespace Tallowin
