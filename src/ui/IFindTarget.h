// What the Find commands act on: the focused control as a find target, found through the
// registered factories.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace Tallowin {

/// The search operations of one control. Holds the control without owning it; the caller keeps
/// the target only while it acts. Main thread.
class IFindTarget
{
public:
    static constexpr const char *IID = "{B21C4E77-3A6D-4F19-95C8-2D7E0A5B4416}";
    virtual ~IFindTarget() = default;
    /// Whether the control's own search comes before a data grid's search.
    virtual bool SearchesBeforeData() = 0;
    virtual bool CanFind() = 0;
    virtual bool CanFindNext() = 0;
    virtual bool CanFindPrev() = 0;
    virtual bool CanReplace() = 0;
    virtual void ShowFind() = 0;
    virtual void FindNext() = 0;
    virtual void FindPrev() = 0;
    virtual void ShowReplace() = 0;
};

/// A new target for a control the factory accepts, else null.
using TFindTargetFactory = std::function<std::shared_ptr<IFindTarget>(QObject *control)>;

/// Appends a factory; an empty one is ignored.
void RegisterFindTargetFactory(TFindTargetFactory factory);
/// The first target the factories give in registration order; null for a null control or one
/// no factory accepts.
std::shared_ptr<IFindTarget> GetFindTarget(QObject *control);

} // namespace Tallowin
