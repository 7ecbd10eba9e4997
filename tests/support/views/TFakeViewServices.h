// Fake services for view tests: layout metrics with given base units, placement and persisted
// properties held in memory, and a helper that acts on the next modal window.
#pragma once

#include "ui/IPersistedProperties.h"
#include "ui/IPlacementSettings.h"
#include "ui/views/TUxGuide.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Tallowin::Test {

/// Layout metrics on fixed base units (settable), with a settable character height for the
/// toggle switch and an optional main form.
class TFakeUxGuide : public TUxGuideMetrics
{
public:
    TFakeUxGuide(int horzBaseUnits, int vertBaseUnits) : FHorz(horzBaseUnits), FVert(vertBaseUnits) {}

    /// Changes the units and announces "BaseUnits" when they differ.
    void SetBaseUnits(int horz, int vert);

    int GetHorzBaseUnits() override { return FHorz; }
    int GetVertBaseUnits() override { return FVert; }
    QFont GetMainFont() override;
    QWidget *GetMainForm() override { return FMainForm; }
    void SetMainForm(QWidget *form) override { FMainForm = form; }
    void CheckModified() override {}

    int CharHeight = 13;

protected:
    int FontCharHeight(const QFont &) override { return CharHeight; }

private:
    int FHorz;
    int FVert;
    QWidget *FMainForm = nullptr;
};

/// Placements held in memory.
class TFakePlacementSettings : public IPlacementSettings
{
public:
    QStringList Placements() const override { return Lines; }
    void SetPlacements(const QStringList &lines) override { Lines = lines; }
    QStringList Lines;
};

/// Persisted view properties held in memory.
class TFakePersistedProperties : public IPersistedProperties
{
public:
    QStringList StoredProperties() const override { return Lines; }
    void SetStoredProperties(const QStringList &lines) override { Lines = lines; }
    QStringList Lines;
};

/// The service registry has no removal: these register once per process a switchable instance,
/// which the test sets (or clears, so that the service answers as if missing).
void UseUxGuide(std::shared_ptr<IUxGuide> guide);
void UsePlacementSettings(std::shared_ptr<IPlacementSettings> settings);
void UsePersistedProperties(std::shared_ptr<IPersistedProperties> properties);

/// Acts on the next modal window once it shows: a single-shot timer polls
/// QApplication::activeModalWidget() and then runs action on it. Use before the modal call.
void OnNextModalWindow(std::function<void(QWidget *window)> action);
/// Clicks the button with that object name (or, failing that, that caption without "&") on the
/// next modal window.
void ClickOnNextModalWindow(const QString &buttonNameOrCaption);
/// Presses a key on the next modal window.
void PressKeyOnNextModalWindow(int key);
/// On the next modal window: "Esc" or "Enter" presses that key, "close" closes the window, any
/// other text clicks the button of that name or caption.
void ActOnNextModalWindow(const QString &action);

} // namespace Tallowin::Test
