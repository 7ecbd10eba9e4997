/* The recover extension's eight entry points as a scripted fake, added to a shim that forwards
 * everything else to the real libsqlite3.so.0 (tests/sqlite/shim). Debian's library has no
 * recover extension, so this is how the recover engine's side of the contract is tested; the
 * page-level recovery itself is not. A recovery object hands the statements of the loaded script
 * to its callback, one per step, and then reports SQLITE_DONE; it can be told to fail after a
 * given number of statements. The test-only entry points below load the script and read back the
 * options the engine set. Not thread-safe: one test thread at a time. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RECOVER_DONE 101
#define RECOVER_MISUSE 21
#define RECOVER_OPTIONS 8

typedef int (*recover_sql_fn)(void *, const char *);

typedef struct sqlite3_recover
{
    recover_sql_fn callback;
    void *context;
    int next;
    int errcode;
    char *errmsg;
} sqlite3_recover;

static char **script;
static int script_count;
static int error_after = -1;
static int error_code;
static char *error_message;
static int init_fails;
static int option_given[RECOVER_OPTIONS];
static int option_number[RECOVER_OPTIONS];
static char *option_text[RECOVER_OPTIONS];
static int finish_count;

static char *copy_text(const char *text)
{
    char *copy;
    if (!text)
        return 0;
    copy = malloc(strlen(text) + 1);
    if (copy)
        strcpy(copy, text);
    return copy;
}

static void clear_options(void)
{
    int i;
    for (i = 0; i < RECOVER_OPTIONS; ++i) {
        option_given[i] = 0;
        option_number[i] = 0;
        free(option_text[i]);
        option_text[i] = 0;
    }
}

/* --- test-only entry points --- */

void shim_recover_load_script(const char *const *statements, int count)
{
    int i;
    for (i = 0; i < script_count; ++i)
        free(script[i]);
    free(script);
    script = count > 0 ? calloc((size_t)count, sizeof(char *)) : 0;
    script_count = script ? count : 0;
    for (i = 0; i < script_count; ++i)
        script[i] = copy_text(statements[i]);
    error_after = -1;
    init_fails = 0;
    finish_count = 0;
    clear_options();
}

/* The step after the first `statements` statements fails with code and message; -1: none. */
void shim_recover_fail_after(int statements, int code, const char *message)
{
    error_after = statements;
    error_code = code;
    free(error_message);
    error_message = copy_text(message);
}

void shim_recover_fail_init(int fails)
{
    init_fails = fails;
}

/* -1 when the engine never set the option; else the number it gave (1 for a text option). */
int shim_recover_option(int option)
{
    if (option < 0 || option >= RECOVER_OPTIONS || !option_given[option])
        return -1;
    return option_number[option];
}

const char *shim_recover_option_text(int option)
{
    return option >= 0 && option < RECOVER_OPTIONS ? option_text[option] : 0;
}

int shim_recover_finish_count(void)
{
    return finish_count;
}

/* --- the extension's interface --- */

sqlite3_recover *sqlite3_recover_init_sql(void *db, const char *schema, recover_sql_fn callback, void *context)
{
    sqlite3_recover *recover;
    (void)db;
    (void)schema;
    clear_options();
    if (init_fails)
        return 0;
    recover = calloc(1, sizeof(sqlite3_recover));
    if (!recover)
        return 0;
    recover->callback = callback;
    recover->context = context;
    return recover;
}

sqlite3_recover *sqlite3_recover_init(void *db, const char *schema, const char *uri)
{
    (void)uri;
    return sqlite3_recover_init_sql(db, schema, 0, 0);
}

int sqlite3_recover_config(sqlite3_recover *recover, int option, void *value)
{
    if (!recover || option < 0 || option >= RECOVER_OPTIONS)
        return RECOVER_MISUSE;
    option_given[option] = 1;
    if (option == 1) {
        free(option_text[option]);
        option_text[option] = copy_text((const char *)value);
        option_number[option] = 1;
    } else {
        option_number[option] = value ? *(const int *)value : 0;
    }
    return 0;
}

int sqlite3_recover_step(sqlite3_recover *recover)
{
    int rc;
    if (!recover)
        return RECOVER_MISUSE;
    if (recover->errcode)
        return recover->errcode;
    if (error_after >= 0 && recover->next == error_after) {
        recover->errcode = error_code;
        recover->errmsg = copy_text(error_message);
        return recover->errcode;
    }
    if (recover->next >= script_count)
        return RECOVER_DONE;
    rc = recover->callback ? recover->callback(recover->context, script[recover->next]) : 0;
    ++recover->next;
    if (rc) {
        char text[64];
        snprintf(text, sizeof(text), "callback returned an error - %d", rc);
        recover->errcode = rc;
        recover->errmsg = copy_text(text);
        return rc;
    }
    return 0;
}

int sqlite3_recover_run(sqlite3_recover *recover)
{
    int rc;
    while ((rc = sqlite3_recover_step(recover)) == 0) {
    }
    return rc == RECOVER_DONE ? 0 : rc;
}

const char *sqlite3_recover_errmsg(sqlite3_recover *recover)
{
    return recover ? recover->errmsg : "out of memory";
}

int sqlite3_recover_errcode(sqlite3_recover *recover)
{
    return recover ? recover->errcode : 7;
}

int sqlite3_recover_finish(sqlite3_recover *recover)
{
    int rc;
    if (!recover)
        return 0;
    rc = recover->errcode;
    free(recover->errmsg);
    free(recover);
    ++finish_count;
    return rc;
}
