// What the Edit commands act on: the focused control as an edit target, found through the
// registered factories.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace Tallowin {

/// The clipboard and selection operations of one control. Holds the control without owning it;
/// the caller keeps the target only while it acts. Main thread.
class IEditTarget
{
public:
    static constexpr const char *IID = "{6A3F2D41-9C7E-4B58-A0D2-7E1B4C935F86}";
    virtual ~IEditTarget() = default;
    virtual void CopyToClipboard() = 0;
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void SelectAll() = 0;
    virtual void ClearSelection() = 0;
};

/// A new target for a control the factory accepts, else null.
using TEditTargetFactory = std::function<std::shared_ptr<IEditTarget>(QObject *control)>;

/// Appends a factory; an empty one is ignored.
void RegisterEditTargetFactory(TEditTargetFactory factory);
/// The first target the factories give in registration order; null for a null control or one
/// no factory accepts.
std::shared_ptr<IEditTarget> GetEditTarget(QObject *control);

} // namespace Tallowin
