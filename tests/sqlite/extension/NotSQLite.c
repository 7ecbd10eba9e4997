/* A shared library that exports nothing of SQLite: the driver must refuse it. */
int tallowin_not_sqlite(void)
{
    return 42;
}
