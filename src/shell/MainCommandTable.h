// The main window's command table and its twelve menus, as data: the names, captions, shortcuts
// and images of the commands, and the item lists the menu bar, toolbars and popups are made from.
#pragma once

#include "foundation/TEvent.h"

#include <QSet>
#include <QString>

#include <functional>

namespace Tallowin {

class TQeltActionList;
class TQeltMenu;

/// Gives the execute handler of a command by its name.
using TCommandHandlerFactory = std::function<TNotifyEvent(const QString &commandName)>;

/// Clears the list and adds the 146 commands in table order inside one update block (closed also
/// on failure). The database-maintenance commands get no handler: the database-properties tab
/// executes them. Main thread.
void FillMainCommandTable(TQeltActionList &actions, const TCommandHandlerFactory &handlerFor);

/// The commands whose work lands with later parts of the program; the command-state rules keep
/// them disabled until their handler does something. A command leaves this set when its handler
/// is written.
const QSet<QString> &CommandsAwaitingHandlers();

/// The twelve menu builders. Each clears its menu and adds its items inside one update block.
void BuildMainMenu(TQeltMenu &menu);
void BuildToolbarMenu(TQeltMenu &menu);
void BuildTreePopupMenu(TQeltMenu &menu);
void BuildMainDataPopupMenu(TQeltMenu &menu);
void BuildDataPopupMenu(TQeltMenu &menu);
void BuildSQLPopupMenu(TQeltMenu &menu);
void BuildSQLTabPopupMenu(TQeltMenu &menu);
void BuildLogTabPopupMenu(TQeltMenu &menu);
void BuildScriptingPopupMenu(TQeltMenu &menu);
void BuildScriptingOutputPopupMenu(TQeltMenu &menu);
void BuildTextPopupMenu(TQeltMenu &menu);
void BuildExtensionPopupMenu(TQeltMenu &menu);

} // namespace Tallowin
