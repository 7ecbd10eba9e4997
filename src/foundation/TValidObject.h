// Objects that can be asked whether they are still alive before they are touched.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>

namespace Tallowin {

/// Something that can tell whether it is still a live object.
class IValidObject
{
public:
    virtual ~IValidObject() = default;

    /// True and an empty message for a live object; otherwise false and the reason,
    /// labelled with the two context texts.
    virtual bool CheckObject(const QString &context1, const QString &context2, QString &message) const = 0;
};

/// Root of the system's object model. A process-wide registry of addresses knows every live
/// instance; a heap instance, once destroyed, keeps a "destroyed" mark while its memory is held
/// back from reuse (the last QuarantineCapacity destroyed heap instances), so a check of a
/// destroyed object gives its result without reading freed memory, and no other object can sit
/// at a marked address. Members and stack instances lose their entry when destroyed.
/// Owned by whoever created it (or its QObject parent); the registry is safe from any thread.
class TValidObject : public QObject, public IValidObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TValidObject(QObject *parent = nullptr);
    ~TValidObject() override;

    /// The check of this object (always passes for a live one).
    bool CheckObject(const QString &context1, const QString &context2, QString &message) const override;

    /// The check of whatever is at that address, answered from the registry without touching it:
    /// null gives "Error 100223. Accessing nil object."; a destroyed object
    /// "Error 100224. Accessing destroyed object."; allocated but not yet constructed
    /// "Error 100225. Accessing uninitialized object."; an address the registry does not know as a
    /// TValidObject (any more) "Error 100226. Accessing uninitialized object.". Except for null, the message
    /// ends with " [" + context1 + "] [" + context2 + "]".
    static bool CheckObjectAt(const void *address, const QString &context1, const QString &context2, QString &message);

    /// True when the registry knows a TValidObject (live, destroyed or not yet constructed) at that address.
    static bool IsKnownAddress(const void *address);

    /// How many destroyed heap instances keep their memory and their mark.
    static constexpr std::size_t QuarantineCapacity = 4096;

    /// Allocation enters the address in the registry as not yet constructed.
    static void *operator new(std::size_t size);
    /// A destroyed instance's memory goes to the quarantine (the oldest one there is released);
    /// memory whose object was never constructed is released at once.
    static void operator delete(void *memory, std::size_t size) noexcept;
    /// Placement forms stay available (memory that the caller manages is not entered).
    static void *operator new(std::size_t size, void *where) noexcept
    {
        Q_UNUSED(size);
        return where;
    }
    static void operator delete(void *memory, void *where) noexcept
    {
        Q_UNUSED(memory);
        Q_UNUSED(where);
    }
};

/// The validity check of any object. A TValidObject (by address in the registry) gives the result of
/// its check, with the check's message in *message; any other object, and null, counts as valid.
/// Never reads the object's memory.
bool IsValidObject(const QObject *instance, const QString &context1, const QString &context2,
                   QString *message = nullptr);

/// Hook the binding framework calls before it touches a bound object. Performs no check.
inline void AssertValidObject(const QObject *instance, const QString &className, const QString &propertyName)
{
    Q_UNUSED(instance);
    Q_UNUSED(className);
    Q_UNUSED(propertyName);
}

} // namespace Tallowin
