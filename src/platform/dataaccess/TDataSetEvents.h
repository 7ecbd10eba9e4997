// The dataset's notify event in the form the action binder binds by name.
#pragma once

#include "foundation/TEvent.h"

namespace Tallowin {

/// A dataset notify event as a published event value: Sender is the dataset. What a dataset
/// publishes this way is the same handler its callback member holds, so code that assigns the
/// member and the binder see one event.
class TDataSetPublishedEvent : public TEvent<TDataSetPublishedEvent, void>
{
public:
    using TEvent::TEvent;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TDataSetPublishedEvent)
