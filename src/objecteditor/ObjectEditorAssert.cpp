/*
 * Builds the text of a failed TALLOWIN_REQUIRE and throws it.
 */
#include "objecteditor/ObjectEditorAssert.h"

#include "foundation/ECustomException.h"

#include <QFileInfo>
#include <QString>

namespace Tallowin {

void RaiseAssertionFailure(const char *condition, const char *file, int line)
{
    // The condition is inserted last, so a "%1" inside it is not taken for a placeholder.
    throw ECustomException(QStringLiteral("Assertion failure (%1, line %2): %3")
                               .arg(QFileInfo(QString::fromUtf8(file)).fileName())
                               .arg(line)
                               .arg(QString::fromUtf8(condition)));
}

} // namespace Tallowin
