/*
 * Fills, searches, sorts and copies the editable list of declared types. AddTypeMapping and
 * EnsureTypeMapping look a name up first, by a linear search that ignores ASCII case, so neither
 * adds a second item for it; the copying methods append without that check. EnsureFrom, Sort and
 * the Assign that takes a run-time list hold an update scope while they change the list.
 */
#include "values/TDLTypeMappingsExt.h"

#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "foundation/TUpdateScope.h"
#include "values/TDLTypeMappings.h"
#include "values/TDLTypeMappings_p.h"

#include <QMetaType>

#include <memory>

namespace Tallowin {

TDLTypeMappingsExt::TDLTypeMappingsExt(QObject *parent) : TQeltObjectList<TDLTypeMappingExt>(parent) {}

void TDLTypeMappingsExt::AddTypeMapping(const QString &declaredType, TFieldType dataType)
{
    if (FindDeclaredType(declaredType))
        throw ECustomException(
            QStringLiteral("Assertion failed: the declared type %1 is already mapped").arg(declaredType));
    // The name is stored upper-cased, so "varchar" is kept as "VARCHAR".
    Add(std::make_unique<TDLTypeMappingExt>(Detail::AsciiUpper(declaredType), dataType));
}

TDLTypeMappingExt *TDLTypeMappingsExt::FindDeclaredType(const QString &declaredType) const
{
    for (TDLTypeMappingExt *item : *this) {
        if (Detail::AsciiSameText(item->DeclaredType(), declaredType))
            return item;
    }
    return nullptr;
}

void TDLTypeMappingsExt::EnsureTypeMapping(const QString &declaredType, TFieldType dataType)
{
    if (!FindDeclaredType(declaredType))
        AddTypeMapping(declaredType, dataType);
}

void TDLTypeMappingsExt::EnsureFrom(const TDLTypeMappings *source)
{
    if (!source)
        return;
    TUpdateScope<TQeltObjectListBase> update(*this);
    // Entries already in the list win: with INT mapped to ftInteger, a source entry "int" with
    // ftLargeint changes nothing. If source repeats a name, its first entry counts.
    for (int i = 0; i < source->Count(); ++i)
        EnsureTypeMapping(source->Item(i)->DeclaredType, source->Item(i)->DataType);
}

void TDLTypeMappingsExt::EnsureSQLiteTypeMappings()
{
    EnsureTypeMapping(QStringLiteral("INT"), TFieldType::ftLargeint);
    EnsureTypeMapping(QStringLiteral("INTEGER"), TFieldType::ftLargeint);
    EnsureTypeMapping(QStringLiteral("REAL"), TFieldType::ftFloat);
    EnsureTypeMapping(QStringLiteral("TEXT"), TFieldType::ftWideString);
    EnsureTypeMapping(QStringLiteral("BLOB"), TFieldType::ftBlob);
    EnsureTypeMapping(QStringLiteral("ANY"), TFieldType::ftWideString);
}

void TDLTypeMappingsExt::Assign(const TDLTypeMappingsExt &source)
{
    CopyFrom(source);
}

void TDLTypeMappingsExt::Assign(const TDLTypeMappings &source)
{
    TUpdateScope<TQeltObjectListBase> update(*this);
    Clear();
    // AddTypeMapping is bypassed on purpose of a faithful copy: it would upper-case names and
    // throw at a repeated one halfway through, after the old items were cleared.
    for (int i = 0; i < source.Count(); ++i)
        Add(std::make_unique<TDLTypeMappingExt>(source.Item(i)->DeclaredType, source.Item(i)->DataType));
}

void TDLTypeMappingsExt::AssignTo(TDLTypeMappings &target) const
{
    target.Clear();
    for (const TDLTypeMappingExt *item : *this)
        target.Add(TDLTypeMapping{item->DeclaredType(), item->DataType()});
}

void TDLTypeMappingsExt::Sort()
{
    TUpdateScope<TQeltObjectListBase> update(*this);
    TQeltObjectListBase::Sort([](const QObject *a, const QObject *b) {
        // The casts rely on the list holding only TDLTypeMappingExt items. Equal names must give
        // false here, as a sort needs a strict order.
        return Detail::AsciiCompareText(static_cast<const TDLTypeMappingExt *>(a)->DeclaredType(),
                                        static_cast<const TDLTypeMappingExt *>(b)->DeclaredType()) < 0;
    });
}

void RegisterTypeMappingClasses()
{
    qRegisterMetaType<TDLTypeMappingExt *>();
    qRegisterMetaType<TDLTypeMappingsExt *>();
    RegisterPersistentClass(TDLTypeMappingExt::staticMetaObject);
    RegisterPersistentClass(TDLTypeMappingsExt::staticMetaObject);
}

} // namespace Tallowin
