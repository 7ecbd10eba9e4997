#include "foundation/TNotifyPropertyChanged.h"

#include <algorithm>

namespace Tallowin {

TNotifyPropertyChanged::TNotifyPropertyChanged(QObject *parent) : TValidObject(parent) {}

TNotifyPropertyChanged::~TNotifyPropertyChanged()
{
    for (const QMetaObject::Connection &connection : std::as_const(FWatched))
        QObject::disconnect(connection);
}

void TNotifyPropertyChanged::NotifyPropertyChanged(const QString &propertyName)
{
    if (!FObservers.empty())
        NotifyPropertyChanged(this, propertyName);
}

void TNotifyPropertyChanged::NotifyPropertyChanged(QObject *sender, const QString &propertyName)
{
    // By index over the live list, re-reading the size each time (see the header); the entry is
    // held while its handler runs, so a handler may remove itself.
    for (std::size_t i = 0; i < FObservers.size(); ++i) {
        std::shared_ptr<const TEntry> entry = FObservers[i];
        if (entry->Observer && !entry->Alive)
            continue; // the observer is gone; its handler must not run
        if (entry->Handler)
            entry->Handler(sender, propertyName);
    }
}

void TNotifyPropertyChanged::AddObserver(const TPropertyChangedEvent &handler)
{
    for (const auto &entry : FObservers)
        if (entry->Observer == handler.Observer && entry->Code == handler.Code)
            return;
    auto entry = std::make_shared<TEntry>();
    entry->Observer = handler.Observer;
    entry->Alive = handler.Observer;
    entry->Code = handler.Code;
    entry->Handler = handler.Handler;
    FObservers.push_back(std::move(entry));

    if (handler.Observer && handler.Observer != this && AutoRemoveObservers() && !FWatched.contains(handler.Observer)) {
        const QObject *observer = handler.Observer;
        FWatched.insert(observer, QObject::connect(handler.Observer, &QObject::destroyed, this,
                                                   [this, observer] { DropObserversOf(observer); }));
    }
}

void TNotifyPropertyChanged::RemoveObserver(const TPropertyChangedEvent &handler)
{
    try {
        const auto before = FObservers.size();
        std::erase_if(FObservers, [&handler](const auto &entry) {
            return entry->Observer == handler.Observer && entry->Code == handler.Code;
        });
        if (FObservers.size() != before && handler.Observer &&
            std::none_of(FObservers.begin(), FObservers.end(),
                         [&handler](const auto &entry) { return entry->Observer == handler.Observer; }))
            Unwatch(handler.Observer);
    } catch (...) {
        // Unsubscribing never fails its caller.
    }
}

void TNotifyPropertyChanged::RemoveObserverFrom(TNotifyPropertyChanged *notifier, const TPropertyChangedEvent &handler)
{
    if (!IsValidObject(notifier, QString(), QStringLiteral("TNotifyPropertyChanged.RemoveObserver")))
        return;
    if (notifier)
        notifier->RemoveObserver(handler);
}

void TNotifyPropertyChanged::DropObserversOf(const QObject *object)
{
    for (auto i = FObservers.size(); i-- > 0;)
        if (FObservers[i]->Observer == object)
            FObservers.erase(FObservers.begin() + static_cast<std::ptrdiff_t>(i));
    Unwatch(object);
}

void TNotifyPropertyChanged::Unwatch(const QObject *object)
{
    auto it = FWatched.find(object);
    if (it == FWatched.end())
        return;
    QObject::disconnect(it.value());
    FWatched.erase(it);
}

} // namespace Tallowin
