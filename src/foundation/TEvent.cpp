/*
 * Compares event handlers and keeps the process-wide list of event types, which starts with
 * TNotifyEvent and TSQLEvent and grows by registration. EventFromVariant looks up the variant's
 * type there and lets the entry's AsBase reach the TEventBase inside the value.
 */
#include "foundation/TEvent.h"

#include <QVariant>

#include <vector>

namespace Tallowin {

TEventBase::TEventBase(QObject *data, QByteArray code) : FData(data), FCode(std::move(code)), FAssigned(true) {}

bool TEventBase::SameHandler(const TEventBase &other) const
{
    if (FAssigned != other.FAssigned) {
        return false;
    }
    return !FAssigned || (FData == other.FData && FCode == other.FCode);
}

namespace {

// Released when the process ends; lookups after that find nothing.
bool GEventTypesReleased = false;

struct TEventTypes
{
    // The flag is a plain bool, so it can still be read after the vector is gone.
    ~TEventTypes() { GEventTypesReleased = true; }
    std::vector<TEventTypeInfo> Types;
};

template <class T> TEventTypeInfo InfoOf()
{
    return {QMetaType::fromType<T>(), T::ReturnType(), T::ParameterTypes(),
            [](const void *value) -> const TEventBase * { return static_cast<const T *>(value); }};
}

std::vector<TEventTypeInfo> *EventTypes()
{
    if (GEventTypesReleased) {
        return nullptr;
    }
    static TEventTypes types{{InfoOf<TNotifyEvent>(), InfoOf<TSQLEvent>()}};
    return &types.Types;
}

} // namespace

void RegisterEventType(const TEventTypeInfo &info)
{
    // Both tests are needed: FindEventType also returns null once the list is released, and then
    // there is no list to append to.
    if (!FindEventType(info.Type) && EventTypes()) {
        EventTypes()->push_back(info);
    }
}

// The result points into the vector, so a later registration may invalidate it.
const TEventTypeInfo *FindEventType(QMetaType type)
{
    const auto *types = EventTypes();
    if (!types) {
        return nullptr;
    }
    for (const TEventTypeInfo &info : *types) {
        if (info.Type == type) {
            return &info;
        }
    }
    return nullptr;
}

const TEventBase *EventFromVariant(const QVariant &value)
{
    const TEventTypeInfo *info = FindEventType(value.metaType());
    return info ? info->AsBase(value.constData()) : nullptr;
}

} // namespace Tallowin
