// The Lua engine the system registers: the Lua engine with the functions and object tables
// through which a script reaches the user's open databases, makes connections and queries of its
// own, walks records and fields, and shows a result set in the Scripting tab.
#pragma once

#include "scripting/TLuaScriptEngine.h"

namespace Tallowin {

/// The Lua surface of the system. Beside print and io.write the script sees, in this order:
/// displaydata, the query factory global "A40C48B6F2F445E2BA2CDE1003049DA0", sqlitequery,
/// getdatabase, getcurrentdatabase, getcurrentdataset, the database factory global
/// "A364764EC2F34D418723706DDF52400E" and sqlitedatabase.
///
/// Databases, datasets and fields are plain tables (no metatable; their functions take the table
/// as argument 1, so scripts call them with the colon) holding the object's address under
/// "Lua_DB_DatabaseHandle", "Lua_DB_DatasetHandle" or "Lua_DB_FieldHandle" and, under a key of
/// its own, a reference that follows the object's life: a table whose object is gone (or whose
/// field's dataset closed or rebuilt its fields) acts as an empty one. Database and dataset tables
/// are cached per object while Lua keeps them; a field table is new at every getfield.
///
/// Host objects (getdatabase, getcurrentdatabase, getcurrentdataset) stay the host's; objects of
/// sqlitequery.new and sqlitedatabase.new are the run's created objects, freed by their free or
/// when the run ends. The same thread and life as every engine.
class TLuaScriptEngineExt : public TLuaScriptEngine
{
protected:
    void RegisterFunctions(lua_State *L) override;
};

} // namespace Tallowin
