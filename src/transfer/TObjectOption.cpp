/*
 * Pairs a source object with an owned clone and two switches for structure and data. SetSource
 * alone creates and frees the clone, while the switches only store their value and notify on a
 * change.
 */
#include "transfer/TObjectOption.h"

#include "foundation/TRtti.h"
#include "schema/TMetadataBaseItem.h"

namespace Tallowin {

TObjectOption::TObjectOption(QObject *parent) : TNotifyPropertyChanged(parent) {}

TObjectOption::~TObjectOption() = default;

void TObjectOption::SetSource(QObject *value)
{
    if (value == FSource)
        return;
    // The old clone goes before the new one is made, so Dest never belongs to a former source,
    // even if cloning throws.
    FDest.reset();
    FSource = value;
    if (value != nullptr)
        FDest = CloneObject(*value);
}

void TObjectOption::SetIncludeStructure(bool value)
{
    if (FIncludeStructure == value)
        return;
    FIncludeStructure = value;
    NotifyPropertyChanged(QStringLiteral("IncludeStructure"));
}

void TObjectOption::SetIncludeData(bool value)
{
    if (FIncludeData == value)
        return;
    FIncludeData = value;
    NotifyPropertyChanged(QStringLiteral("IncludeData"));
}

QString MigrationObjectName(const QObject *object)
{
    if (object == nullptr)
        return {};
    if (const auto *item = qobject_cast<const TMetadataBaseItem *>(object))
        return item->Name();
    return QString::fromLatin1(object->metaObject()->className());
}

} // namespace Tallowin
