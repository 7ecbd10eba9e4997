/* An extension library whose one entry point is named at build time (TALLOWIN_ENTRY_POINT), for
 * the tests that guess an entry point from a library's file name. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

int TALLOWIN_ENTRY_POINT(sqlite3 *db, char **errmsg, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)db;
    (void)errmsg;
    return SQLITE_OK;
}
