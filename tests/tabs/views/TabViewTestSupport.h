// Services for the tab view tests: switchable key/value settings and popups, the layout metrics,
// and a tab container as the main window makes one.
#pragma once

#include "foundation/TServices.h"
#include "maintenance/EstimateTestSupport.h"
#include "shell/ITallowinPopups.h"
#include "support/UseTestService.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltPageControl.h"

#include <QMenu>

#include <memory>

namespace Tallowin::Test {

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
        UseTestService<IKeyValueSettings>(KeyValues);
        UseTestService<ITallowinTextPopup>(TextPopup);
        UseTestService<ITallowinDataPopup>(DataPopup);
    }
    ~TTabViewServices()
    {
        UseTestService<IKeyValueSettings>(nullptr);
        UseTestService<ITallowinTextPopup>(nullptr);
        UseTestService<ITallowinDataPopup>(nullptr);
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
