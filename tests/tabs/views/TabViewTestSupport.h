// Services for the tab view tests: switchable key/value settings and popups, the layout metrics,
// and a tab container as the main window makes one.
#pragma once

#include "foundation/TServices.h"
#include "maintenance/EstimateTestSupport.h"
#include "shell/ITallowinPopups.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltPageControl.h"

#include <QMenu>

#include <memory>

namespace Tallowin::Test {

/// Registers once per process a service of I that answers with the instance set last.
template <class I> void UseService(std::shared_ptr<I> value)
{
    static std::shared_ptr<I> current;
    static const bool registered = [] {
        RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<I, I>>(
            std::function<std::shared_ptr<I>()>([] { return current; })));
        return true;
    }();
    Q_UNUSED(registered);
    current = std::move(value);
}

/// Counts the text popups asked for.
class TCountingTextPopup : public ITallowinTextPopup
{
public:
    void PopupAtCursor() override { ++Count; }
    int Count = 0;
};

/// Counts the data popups asked for.
class TCountingDataPopup : public ITallowinDataPopup
{
public:
    void PopupAtCursor() override { ++Count; }
    QMenu *GetPopupMenu() override { return nullptr; }
    int Count = 0;
};

/// The metrics, the key/value settings and the popups of a fresh test.
struct TTabViewServices
{
    TTabViewServices()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePersistedProperties(Persisted);
        UseService<IKeyValueSettings>(KeyValues);
        UseService<ITallowinTextPopup>(TextPopup);
        UseService<ITallowinDataPopup>(DataPopup);
    }
    ~TTabViewServices()
    {
        UseService<IKeyValueSettings>(nullptr);
        UseService<ITallowinTextPopup>(nullptr);
        UseService<ITallowinDataPopup>(nullptr);
        UsePersistedProperties(nullptr);
    }

    std::shared_ptr<TFakePersistedProperties> Persisted = std::make_shared<TFakePersistedProperties>();
    std::shared_ptr<TFakeKeyValueSettings> KeyValues = std::make_shared<TFakeKeyValueSettings>();
    std::shared_ptr<TCountingTextPopup> TextPopup = std::make_shared<TCountingTextPopup>();
    std::shared_ptr<TCountingDataPopup> DataPopup = std::make_shared<TCountingDataPopup>();
};

/// A page control with one tab sheet, the container of a tab's view.
struct TTabHost
{
    explicit TTabHost(int width = 900, int height = 600)
    {
        Pages.resize(width, height);
        Container = Pages.AddTab(QString());
    }
    TQeltPageControl Pages;
    TQeltTabSheet *Container = nullptr;
};

} // namespace Tallowin::Test
