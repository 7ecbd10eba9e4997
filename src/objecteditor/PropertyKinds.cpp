// The type tests of the text and path row kinds.
#include "foundation/TIdentString.h"
#include "objecteditor/TDirectoryNameProperty.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TStringProperty.h"

namespace Tallowin {

// The exact meta types are compared, so other string types such as TFileName are left to their own
// row kinds.
bool TStringProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    const QMetaType type = propInfo.metaType();
    return type == QMetaType::fromType<QString>() || type == QMetaType::fromType<TIdentString>();
}

// A plain QString property is not claimed, even if it holds a path; the declared type decides.
bool TFileNameProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    return propInfo.metaType() == QMetaType::fromType<TFileName>();
}

bool TDirectoryNameProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    return propInfo.metaType() == QMetaType::fromType<TDirectoryName>();
}

} // namespace Tallowin
