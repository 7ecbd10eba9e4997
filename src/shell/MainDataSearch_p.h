// The main view model's data search (made at its construction) and the command state's answers
// for the record and find commands: the search text, the focused control's find target and the
// focused grid's keys.
#pragma once

namespace Tallowin {

class TDataSearch;
class TTallowinMainViewModel;

/// Creates the model's data search as its child and answers the command state's seams.
void CreateMainDataSearch(TTallowinMainViewModel &model);
/// The model's data search (made when missing).
TDataSearch &MainDataSearch(TTallowinMainViewModel &model);

} // namespace Tallowin
