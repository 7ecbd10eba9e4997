// The counted update of an item that keeps its own creation script (tables, views, virtual
// tables): the script is rendered after each announcement outside an update, and once at the
// end of an outermost update in which anything was announced.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

/// Invariants: LockCount >= 0 is the nesting depth of BeginUpdate; UpdateCount counts the
/// announcements made while LockCount > 0 and is 0 after a balanced pair. Text is the script as
/// last rendered.
class TGeneratedScript
{
public:
    const QString &Text() const { return FText; }

    /// Called after every announcement of the item: counts it inside an update, else re-renders
    /// unless the announcement is "GeneratedSQL" itself.
    template <class Render, class Announce> void Announced(const QString &name, Render render, Announce announce)
    {
        if (FLockCount > 0) {
            ++FUpdateCount;
            return;
        }
        if (name != QLatin1String("GeneratedSQL"))
            Regenerate(render, announce);
    }

    /// Opens an update; true when it is the outermost one (the caller then opens its lists).
    bool Begin()
    {
        const bool outermost = FLockCount == 0;
        if (outermost)
            FUpdateCount = 0;
        ++FLockCount;
        return outermost;
    }

    /// Closes one level. closeLists runs first when the outermost level ends (the item is still
    /// locked, so the lists' own announcements are counted); then, when anything was announced,
    /// the script is rendered once.
    template <class CloseLists, class Render, class Announce>
    void End(CloseLists closeLists, Render render, Announce announce)
    {
        if (FLockCount == 0)
            return;
        if (FLockCount == 1)
            closeLists();
        --FLockCount;
        if (FLockCount == 0 && FUpdateCount > 0) {
            FUpdateCount = 0;
            Regenerate(render, announce);
        }
    }

    int LockCount() const { return FLockCount; }

private:
    template <class Render, class Announce> void Regenerate(Render render, Announce announce)
    {
        const QString text = render();
        if (text == FText)
            return;
        FText = text;
        announce();
    }

    QString FText;
    int FLockCount = 0;
    int FUpdateCount = 0;
};

} // namespace Tallowin
