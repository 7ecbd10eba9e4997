/* A tiny SQLite extension for the inventory tests. It registers functions and collations
 * through every creating member of the extension API table that the inventory records. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

static void half(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    /* The argument is read as a double, so 3 gives 1.5, not 1. */
    sqlite3_result_double(context, sqlite3_value_double(argv[0]) / 2.0);
}

static void twice(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    sqlite3_result_int64(context, sqlite3_value_int64(argv[0]) * 2);
}

/* Looks only at the number of arguments, not their values, so one function body serves
   registrations of different arity. */
static void count_args(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argv;
    sqlite3_result_int(context, argc);
}

static void sum_step(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    /* SQLite zeroes this memory when it first hands it out, so the sum starts at 0 without any
       setup. The pointer is null if the allocation fails. */
    sqlite3_int64 *sum = sqlite3_aggregate_context(context, sizeof(*sum));
    (void)argc;
    if (sum)
        *sum += sqlite3_value_int64(argv[0]);
}

/* Also registered as the window function's "current value" callback, which may run many times per
   partition. That works because it reads the sum without changing it. */
static void sum_final(sqlite3_context *context)
{
    /* A size of 0 asks for the existing memory without allocating any. If no row was stepped the
       pointer is null and the result is 0, where SQL's own sum() would give NULL. */
    sqlite3_int64 *sum = sqlite3_aggregate_context(context, 0);
    sqlite3_result_int64(context, sum ? *sum : 0);
}

/* Takes a row out of the sum when it leaves the window frame. When a frame moves from 1, 2 to 2,
   3, the sum goes from 3 to 5 by adding 3 and subtracting 1. */
static void sum_inverse(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    sqlite3_int64 *sum = sqlite3_aggregate_context(context, sizeof(*sum));
    (void)argc;
    if (sum)
        *sum -= sqlite3_value_int64(argv[0]);
}

/* Reversed byte order: for "a" against "b" the result is 98 - 97 = 1, so "a" sorts after "b".
   SQLite passes lengths in bytes, and the strings need not end in a zero. */
static int reverse_compare(void *arg, int n1, const void *s1, int n2, const void *s2)
{
    int n = n1 < n2 ? n1 : n2;
    int i;
    (void)arg;
    for (i = 0; i < n; ++i) {
        /* Unsigned, so that bytes from 0x80 up compare as larger than ASCII and not as negative
           numbers. */
        unsigned char a = ((const unsigned char *)s1)[i];
        unsigned char b = ((const unsigned char *)s2)[i];
        if (a != b)
            return b - a;
    }
    /* With an equal common part the longer string comes first: "abc" sorts before "ab". Only
       identical strings give 0. */
    return n2 - n1;
}

/* Spelled out unit by unit because the "16" calls expect zero-terminated UTF-16, while wide string
   literals have 4-byte characters on Linux. */
static const unsigned short wide_name[] = {'t', 'a', 'l', 'l', 'o', 'w', 'i', 'n', '_', 'w', 'i', 'd', 'e', 0};
static const unsigned short wide_collation[] = {'t', 'a', 'l', 'l', 'o', 'w', 'i', 'n', '_', 'w', 'c', 0};

int sqlite3_tallowintest_init(sqlite3 *db, char **errmsg, const sqlite3_api_routines *api)
{
    /* Carries the first failure through the chain: later registrations are skipped, and returning
       the code makes the load fail. */
    int rc;
    SQLITE_EXTENSION_INIT2(api);
    (void)errmsg;
    rc = sqlite3_create_function_v2(db, "tallowin_half", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, 0, half, 0, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "tallowin_twice", 1, SQLITE_UTF8, 0, twice, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function16(db, wide_name, -1, SQLITE_UTF16, 0, count_args, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation(db, "tallowin_reverse", SQLITE_UTF8, 0, reverse_compare);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "tallowin_reverse2", SQLITE_UTF8, 0, reverse_compare, 0);
    /* Here the comparison receives UTF-16LE bytes, so the low byte of each character is compared
       before its high byte. */
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation16(db, wide_collation, SQLITE_UTF16LE, 0, reverse_compare);
    /* Window functions exist from SQLite 3.25.0 on. */
    if (rc == SQLITE_OK && sqlite3_libversion_number() >= 3025000)
        rc = sqlite3_create_window_function(db, "tallowin_wsum", 1, SQLITE_UTF8, 0, sum_step, sum_final, sum_final,
                                            sum_inverse, 0);
    return rc;
}

/* A second entry point of the same library: one function only. */
int sqlite3_tallowinalt_init(sqlite3 *db, char **errmsg, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)errmsg;
    /* Takes no arguments, so a call gives 0. */
    return sqlite3_create_function(db, "tallowin_alt", 0, SQLITE_ANY, 0, count_args, 0, 0);
}

/* An entry point that fails after registering one function. */
int sqlite3_tallowinfail_init(sqlite3 *db, char **errmsg, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    /* The result is ignored because the load fails either way. The message comes from
       sqlite3_mprintf because the loader releases it with sqlite3_free. */
    sqlite3_create_function(db, "tallowin_before_failure", 0, SQLITE_UTF8, 0, count_args, 0, 0);
    *errmsg = sqlite3_mprintf("the test extension refuses to load");
    return SQLITE_ERROR;
}

/* Registers "b", "B" and "a", in that order: the inventory records every call, whatever the
 * engine keeps of names that differ only in case. */
int sqlite3_tallowinorder_init(sqlite3 *db, char **errmsg, const sqlite3_api_routines *api)
{
    int rc;
    SQLITE_EXTENSION_INIT2(api);
    (void)errmsg;
    /* "b" takes no argument and "B" takes one. SQLite ignores case in function names but tells
       them apart by argument count. */
    rc = sqlite3_create_function(db, "b", 0, SQLITE_UTF8, 0, count_args, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "B", 1, SQLITE_UTF8, 0, count_args, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "a", 0, SQLITE_UTF8, 0, count_args, 0, 0);
    return rc;
}
