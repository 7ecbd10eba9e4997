/* A stand-in SQLite library for the driver tests: it loads the real libsqlite3.so.0 itself
 * (it is not linked against it) and forwards every entry point to it, except that, chosen at
 * build time, some probe statements fail (SHIM_FAIL_PROBES, a bit mask) or the change counters
 * report values above 2^31 - 1 (SHIM_BIG_CHANGES), or auto-extensions are accepted but never
 * run (SHIM_NOOP_AUTO_EXTENSION). Entry points are left out with a linker
 * version script. */
#include "ShimEntryPoints.h"

#include <string.h>

#include <dlfcn.h>

#ifndef SHIM_FAIL_PROBES
/* An empty mask: no probe is made to fail. */
#define SHIM_FAIL_PROBES 0
#endif

/* Emits a bare jump through a pointer, so registers and stack reach the real function untouched
   and no prototype is needed, even for variadic functions. The pointer is not static, so that the
   assembler text can name it, and hidden, so that it can be addressed relative to %rip inside a
   shared library. The code is x86-64 only. */
#define SHIM_DEFINE_FORWARD(name)                                                                                      \
    __attribute__((visibility("hidden"))) void *shim_##name = 0;                                                       \
    __asm__(".pushsection .text\n"                                                                                     \
            ".globl " #name "\n"                                                                                       \
            ".type " #name ", @function\n" #name ":\n"                                                                 \
            "\tjmp *shim_" #name "(%rip)\n"                                                                            \
            ".size " #name ", .-" #name "\n"                                                                           \
            ".popsection\n");
SHIM_FORWARDED_ENTRY_POINTS(SHIM_DEFINE_FORWARD)

static void *real_exec;
/* These entry points are ordinary C functions further down, because each can behave differently
   from the real one; they need their own pointers. */
static void *real_changes;
static void *real_total_changes;
static void *real_auto_extension;

typedef int (*exec_fn)(void *, const char *, void *, void *, char **);
typedef int (*changes_fn)(void *);

/* Runs while the shim is being loaded, so the pointers are filled before a caller can reach an
   entry point. */
__attribute__((constructor)) static void shim_load_real_library(void)
{
    /* RTLD_LOCAL keeps the real library's symbols, which have the same names as the shim's, out of
       the global scope. The lookups below therefore go through this handle. */
    void *real = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!real)
        return;
#define SHIM_RESOLVE(name) shim_##name = dlsym(real, #name);
    SHIM_FORWARDED_ENTRY_POINTS(SHIM_RESOLVE)
    real_exec = dlsym(real, "sqlite3_exec");
    real_changes = dlsym(real, "sqlite3_changes");
    real_total_changes = dlsym(real, "sqlite3_total_changes");
    real_auto_extension = dlsym(real, "sqlite3_auto_extension");
}

/* A mask of 5 (1 + 4) fails the fts3 and fts5 statements and lets fts4 through. The text may stand
   anywhere in the SQL but must match in case. */
static int fails_probe(const char *sql)
{
    static const struct
    {
        int bit;
        const char *text;
    } probes[] = {
        {1, "using fts3("}, {2, "using fts4("}, {4, "using fts5("}, {8, "using rtree("}, {16, "icu_load_collation"}};
    unsigned i;
    if (!sql)
        return 0;
    for (i = 0; i < sizeof(probes) / sizeof(probes[0]); ++i) {
        if ((SHIM_FAIL_PROBES & probes[i].bit) && strstr(sql, probes[i].text))
            return 1;
    }
    return 0;
}

int sqlite3_exec(void *db, const char *sql, void *callback, void *arg, char **errmsg)
{
    /* The real library is not called, so a failed probe leaves nothing behind in the database. The
       message pointer is cleared so that the caller does not read or free an uninitialized one; 1
       is SQLITE_ERROR. */
    if (fails_probe(sql)) {
        if (errmsg)
            *errmsg = 0;
        return 1;
    }
    return ((exec_fn)real_exec)(db, sql, callback, arg, errmsg);
}

#ifdef SHIM_BIG_CHANGES
#define SHIM_BIG_COUNT 3000000000LL
int sqlite3_changes(void *db)
{
    (void)db;
    /* The count cut to 32 bits: 3000000000 - 4294967296 = -1294967296. A caller that reads this
       counter and not the 64-bit one is recognized by the negative number. */
    return (int)(unsigned)SHIM_BIG_COUNT;
}
int sqlite3_total_changes(void *db)
{
    (void)db;
    /* One more than the plain change count, so that a mix-up of the two counters is visible. */
    return (int)(unsigned)(SHIM_BIG_COUNT + 1);
}
long long sqlite3_changes64(void *db)
{
    (void)db;
    return SHIM_BIG_COUNT;
}
long long sqlite3_total_changes64(void *db)
{
    (void)db;
    return SHIM_BIG_COUNT + 1;
}
#else
int sqlite3_changes(void *db)
{
    return ((changes_fn)real_changes)(db);
}
int sqlite3_total_changes(void *db)
{
    return ((changes_fn)real_total_changes)(db);
}
#endif

typedef int (*auto_extension_fn)(void (*)(void));

int sqlite3_auto_extension(void (*entry)(void))
{
#ifdef SHIM_NOOP_AUTO_EXTENSION
    (void)entry;
    /* Reports SQLITE_OK without registering anything, so a caller cannot tell from the result that
       its entry point will not run. */
    return 0;
#else
    return ((auto_extension_fn)real_auto_extension)(entry);
#endif
}
