// Service registry: a service is asked for by its interface and created by the first
// registered factory whose class implements that interface.
#pragma once

#include <QMetaType>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

namespace Tallowin {

/// A service interface names itself with a braced GUID text:
/// `static constexpr std::string_view InterfaceId = "{...}";`
template <class I>
concept ServiceInterface = requires
{
    {
        I::InterfaceId
        } -> std::convertible_to<std::string_view>;
};

/// Base of service factories. A factory names the class that provides the service, tells which
/// interfaces that class implements (its interface table, ancestors included) and creates the
/// service; it decides itself whether each call gets a new object or a shared one.
/// Factories are shared by the registry for the life of the process; called from any thread.
class TServiceFactory
{
public:
    virtual ~TServiceFactory() = default;

    /// Name of the class that provides the service (without namespace).
    virtual QString ClassName() const = 0;
    /// True when the providing class implements the interface with that identifier
    /// (compared ignoring case).
    virtual bool Implements(std::string_view interfaceId) const = 0;
    /// The service, pointing at its subobject of the interface with that identifier;
    /// empty when the class does not implement it. May throw what the class's constructor throws.
    virtual std::shared_ptr<void> CreateService(std::string_view interfaceId) const = 0;
};

namespace Detail {
/// Interface identifiers compare ignoring ASCII case.
bool SameInterfaceId(std::string_view a, std::string_view b);
/// "TFoo" for "Tallowin::TFoo".
QString StripNamespace(const QString &qualifiedName);
} // namespace Detail

/// The standard factory: the class TClass provides the interfaces TInterfaces (each one a base of
/// TClass, directly or through an ancestor; checked at compile time). By default every call
/// creates a new TClass; a creator function may hand out a shared instance instead.
template <class TClass, ServiceInterface... TInterfaces>
requires(std::derived_from<TClass, TInterfaces> &&...) class TServiceFactoryFor : public TServiceFactory
{
public:
    using TCreator = std::function<std::shared_ptr<TClass>()>;

    TServiceFactoryFor() requires std::is_default_constructible_v<TClass>
        : FCreate([] { return std::make_shared<TClass>(); })
    {}
    explicit TServiceFactoryFor(TCreator create) : FCreate(std::move(create)) {}

    QString ClassName() const override
    {
        return Detail::StripNamespace(QString::fromLatin1(QMetaType::fromType<TClass>().name()));
    }

    bool Implements(std::string_view interfaceId) const override
    {
        return (Detail::SameInterfaceId(TInterfaces::InterfaceId, interfaceId) || ...);
    }

    std::shared_ptr<void> CreateService(std::string_view interfaceId) const override
    {
        std::shared_ptr<void> result;
        if (!Implements(interfaceId))
            return result;
        std::shared_ptr<TClass> instance = FCreate();
        if (!instance)
            return result;
        // The first listed interface with that identifier gives the subobject.
        auto pick = [&]<class I>() {
            if (!result && Detail::SameInterfaceId(I::InterfaceId, interfaceId))
                result = std::shared_ptr<void>(instance, static_cast<I *>(instance.get()));
        };
        (pick.template operator()<TInterfaces>(), ...);
        return result;
    }

private:
    TCreator FCreate;
};

/// Appends a factory to the process-wide list. Called during start-up registration only
/// (the list is not locked; it is read afterwards from any thread). Null is ignored.
void RegisterServiceFactory(std::shared_ptr<const TServiceFactory> factory);

/// Registers the standard factory of TClass for the interfaces TInterfaces.
template <class TClass, ServiceInterface... TInterfaces> void RegisterServiceFactory()
{
    RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<TClass, TInterfaces...>>());
}

/// Registers the standard factory of TClass with a creator (for shared instances).
template <class TClass, ServiceInterface... TInterfaces>
void RegisterServiceFactory(std::function<std::shared_ptr<TClass>()> create)
{
    RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<TClass, TInterfaces...>>(std::move(create)));
}

/// Walks the factories in registration order and returns the service of the first one whose
/// class implements the interface; empty when none does. Never throws for a missing service.
std::shared_ptr<void> GetService(std::string_view interfaceId);

/// As GetService; throws ECustomException "Service factory not found for " + the braced
/// identifier when no factory serves the interface.
std::shared_ptr<void> GetRequiredService(std::string_view interfaceId);

/// Typed form of GetService: empty when no factory serves I.
template <ServiceInterface I> std::shared_ptr<I> GetService()
{
    return std::static_pointer_cast<I>(GetService(I::InterfaceId));
}

/// Typed form of GetRequiredService: never empty; throws when no factory serves I.
template <ServiceInterface I> std::shared_ptr<I> GetRequiredService()
{
    return std::static_pointer_cast<I>(GetRequiredService(I::InterfaceId));
}

} // namespace Tallowin
