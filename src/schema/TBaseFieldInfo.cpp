/*
 * Renames a column and composes its declared type text.
 */
#include "schema/TBaseFieldInfo.h"

namespace Tallowin {

void TBaseFieldInfo::SetFieldName(const TIdentString &value)
{
    if (FFieldName == value)
        return;
    // Copied before the overwrite, because the rename handler needs both names and by then the
    // column already carries the new one.
    const QString oldName = FFieldName;
    FFieldName = value;
    DoRename(oldName, FFieldName);
    NotifyPropertyChanged(QStringLiteral("FieldName"));
}

QString TBaseFieldInfo::FullSQLType() const
{
    QString result = FSQLType;
    // DECIMAL with size 10 and scale 2 gives "DECIMAL(10, 2)"; a scale without a size is left out.
    if (!FSize.isEmpty()) {
        result += u'(' + FSize;
        if (!FScale.isEmpty())
            result += QStringLiteral(", ") + FScale;
        result += u')';
    }
    return result;
}

void TBaseFieldInfo::DoRename(const QString &oldName, const QString &newName)
{
    if (FOnRename)
        FOnRename(this, oldName, newName);
}

} // namespace Tallowin
