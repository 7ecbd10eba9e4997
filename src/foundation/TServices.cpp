/*
 * Keeps one process-wide list of factories and answers lookups by a linear search through it.
 * Registration appends, so of two factories implementing the same interface the earlier one wins.
 * The header's typed templates call the lookups here and cast the void pointer straight back,
 * which relies on the factory having returned the address of the interface subobject.
 */
#include "foundation/TServices.h"

#include "foundation/ECustomException.h"

#include <vector>

namespace Tallowin {

namespace {

// Filled during start-up registration only, read afterwards from any thread (no lock).
std::vector<std::shared_ptr<const TServiceFactory>> &Factories()
{
    // Built on first use, so a registration made during static initialization already finds a
    // constructed list.
    static std::vector<std::shared_ptr<const TServiceFactory>> factories;
    return factories;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

namespace Detail {

bool SameInterfaceId(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

QString StripNamespace(const QString &qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1String("::"));
    // For "Tallowin::TFoo" the index is 8 and mid(10) gives "TFoo".
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 2);
}

} // namespace Detail

void RegisterServiceFactory(std::shared_ptr<const TServiceFactory> factory)
{
    if (factory)
        Factories().push_back(std::move(factory));
}

std::shared_ptr<void> GetService(std::string_view interfaceId)
{
    // The first match ends the search, even when its CreateService returns empty.
    for (const auto &factory : Factories())
        if (factory->Implements(interfaceId))
            return factory->CreateService(interfaceId);
    return {};
}

std::shared_ptr<void> GetRequiredService(std::string_view interfaceId)
{
    std::shared_ptr<void> service = GetService(interfaceId);
    if (!service)
        throw ECustomException(QStringLiteral("Service factory not found for ") +
                               QString::fromUtf8(interfaceId.data(), static_cast<qsizetype>(interfaceId.size())));
    return service;
}

} // namespace Tallowin
