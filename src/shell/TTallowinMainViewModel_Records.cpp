// The record commands of the focused grid (copy, paste, delete the selected rows) and the find
// commands, which go to the focused control's own search or to the data search of the grid.
#include "platform/dataaccess/TDataSet.h"
#include "shell/MainDataSearch_p.h"
#include "shell/TCommandState.h"
#include "shell/TTallowinMainViewModel.h"
#include "ui/IFindTarget.h"
#include "ui/IMapFields.h"
#include "ui/views/TDataSearch.h"
#include "ui/views/TQeltDBGrid.h"

namespace Tallowin {

// Carries out the record commands on the focused grid and decides where a search goes. Find and
// find next first ask the focused control's target whether it searches before the data, then try
// the grid on the current dataset, and last fall back to the target. The data search is a single
// TDataSearch, made on first request as a direct child of the model and so destroyed with it.
// CreateMainDataSearch also installs the callbacks from which the command states are worked out,
// so that the commands can follow the focus.
TDataSearch &MainDataSearch(TTallowinMainViewModel &model)
{
    auto *search = model.findChild<TDataSearch *>(QString(), Qt::FindDirectChildrenOnly);
    if (!search)
        search = new TDataSearch(&model);
    return *search;
}

// Works on a copy of the model's sources and hands it back at the end, so entries that are not
// touched here survive.
void CreateMainDataSearch(TTallowinMainViewModel &model)
{
    MainDataSearch(model);
    TTallowinMainViewModel::TCommandStateSources sources = model.CommandStateSources();
    // The callback is stored and can be called late; the guarded pointer makes it answer false
    // once the model is gone.
    QPointer<TTallowinMainViewModel> owner(&model);
    // Set without a test, unlike the sources below, because it must refer to the search object of
    // this very model.
    sources.DataSearchHasText = [owner] {
        return owner && !MainDataSearch(*owner).SearchOptions.gsSearchText.isEmpty();
    };
    // What the focused control's find target can do, and how the focused grid takes the keys:
    // the record and find commands follow them. Sources set before are kept.
    if (!sources.FindTarget) {
        sources.FindTarget = [](QObject *control) {
            TFindAbilities abilities;
            // Without a target the abilities are returned as constructed, with Present not set
            // here.
            if (const std::shared_ptr<IFindTarget> target = GetFindTarget(control)) {
                abilities.Present = true;
                abilities.CanFind = target->CanFind();
                abilities.CanFindNext = target->CanFindNext();
                abilities.CanFindPrev = target->CanFindPrev();
                abilities.CanReplace = target->CanReplace();
            }
            return abilities;
        };
    }
    if (!sources.GridHandlesClipboardKeys) {
        sources.GridHandlesClipboardKeys = [](QObject *grid, QObject *control) {
            auto *dbGrid = qobject_cast<TQeltDBGrid *>(grid);
            if (!dbGrid || !dbGrid->HandlesClipboardKeys())
                return false;
            // Walks up from the focused control, which may be the grid itself or something nested
            // in it. For an editor inside a viewport inside the grid the third step finds the
            // match; a control elsewhere runs out of parents and gives false.
            for (QObject *object = control; object; object = object->parent()) {
                if (object == grid)
                    return true;
            }
            return false;
        };
    }
    if (!sources.IsFilterRowFocused) {
        sources.IsFilterRowFocused = [](QObject *grid) {
            auto *dbGrid = qobject_cast<TQeltDBGrid *>(grid);
            // A grid without a view counts as having no focused filter row.
            return dbGrid && dbGrid->View() && dbGrid->View()->IsFilterRowFocused();
        };
    }
    model.SetCommandStateSources(std::move(sources));
}

void TTallowinMainViewModel::acCopyRecordsExecute(QObject *)
{
    if (auto *grid = qobject_cast<TQeltDBGrid *>(FCurrentGrid.data()))
        grid->CopySelection();
}

void TTallowinMainViewModel::acPasteRecordsExecute(QObject *)
{
    auto *grid = qobject_cast<TQeltDBGrid *>(FCurrentGrid.data());
    if (!grid)
        return;
    // The handler is installed before PasteData so that it is in place if the paste needs the user
    // to match source fields to destination fields. The service is looked up only when the handler
    // runs.
    grid->SetOnMapFields([](TQeltDBGrid *, TDataSet *sourceDataSet, TDataSet *destDataSet, QStringList &sourceFields,
                            QStringList &destFields, const QString &prompt) {
        MapFieldsService()->DataMapFields(sourceDataSet, destDataSet, sourceFields, destFields, prompt);
    });
    grid->PasteData(QString(), true);
}

void TTallowinMainViewModel::acDeleteSelectedRowsExecute(QObject *)
{
    if (auto *grid = qobject_cast<TQeltDBGrid *>(FCurrentGrid.data()))
        grid->PromptDeleteSelectedRows();
}

// The data search is possible when the focused grid shows the current dataset and it has records.
static TQeltDBGrid *DataSearchGrid(QObject *currentGrid, TDataSet *dataSet)
{
    // The order of the tests matters: the dataset is checked for null and for being active before
    // it is asked whether it is empty. A grid that shows another dataset is refused, since the
    // search would move through records the grid does not display.
    auto *grid = qobject_cast<TQeltDBGrid *>(currentGrid);
    if (!grid || !dataSet || !dataSet->Active() || dataSet->IsEmpty() || grid->DataSet() != dataSet)
        return nullptr;
    return grid;
}

// The order decides who gets the command. A target that claims precedence wins even over a grid
// full of records; one that does not is used only when the grid cannot be searched, for instance
// because the dataset is empty.
void TTallowinMainViewModel::acFindExecute(QObject *)
{
    const std::shared_ptr<IFindTarget> target = GetFindTarget(FActiveControl.data());
    if (target && target->SearchesBeforeData()) {
        target->ShowFind();
    } else if (TQeltDBGrid *grid = DataSearchGrid(FCurrentGrid.data(), FCurrentDataSet)) {
        MainDataSearch(*this).ShowSearchDialog(FCurrentDataSet, grid, grid->SelectedField());
    } else if (target) {
        target->ShowFind();
    }
}

// Uses the same order as acFindExecute, so that with unchanged focus and data it continues the
// search that command started.
void TTallowinMainViewModel::acFindNextExecute(QObject *)
{
    const std::shared_ptr<IFindTarget> target = GetFindTarget(FActiveControl.data());
    if (target && target->SearchesBeforeData()) {
        target->FindNext();
    } else if (TQeltDBGrid *grid = DataSearchGrid(FCurrentGrid.data(), FCurrentDataSet)) {
        // The search gets the grid's selected field at the time of the call, so moving to another
        // column between two calls changes the field that is passed.
        MainDataSearch(*this).SearchNext(FCurrentDataSet, grid, grid->SelectedField());
    } else if (target) {
        target->FindNext();
    }
}

void TTallowinMainViewModel::acFindPrevExecute(QObject *)
{
    const std::shared_ptr<IFindTarget> target = GetFindTarget(FActiveControl.data());
    if (target && target->SearchesBeforeData()) {
        target->FindPrev();
    } else if (TQeltDBGrid *grid = DataSearchGrid(FCurrentGrid.data(), FCurrentDataSet)) {
        MainDataSearch(*this).SearchPrev(FCurrentDataSet, grid, grid->SelectedField());
    }
}

// Replacing is left to the focused control's target; the data search of the grid is not involved.
void TTallowinMainViewModel::acReplaceExecute(QObject *)
{
    const std::shared_ptr<IFindTarget> target = GetFindTarget(FActiveControl.data());
    if (target && target->CanReplace())
        target->ShowReplace();
}

} // namespace Tallowin
