/* Stand-ins for the JSONB functions of newer SQLite libraries, for the tests of the JSON helpers
 * on a library without them: json_valid(x, flags), json(x) and jsonb(x), each counting its calls
 * (read with tallowin_json_calls(name), cleared with tallowin_json_reset()).
 *
 * The stand-in "JSONB" is a blob of the bytes "JSONB:" followed by the JSON text. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <string.h>

static const char Prefix[] = "JSONB:";
/* Counts the six characters without the terminating zero; sizeof(Prefix) would give 7. */
#define PREFIX_LENGTH 6

/* The counters belong to the loaded library, not to a connection, so calls made on several
   connections add up until tallowin_json_reset() clears them. */
static int ValidCalls = 0;
static int JsonCalls = 0;
static int JsonbCalls = 0;

/* The length is tested before memcmp so that a shorter blob is not read past its end. Only the
   prefix counts: the six bytes "JSONB:" alone pass. */
static int IsStandInJsonb(sqlite3_value *value)
{
    return sqlite3_value_type(value) == SQLITE_BLOB && sqlite3_value_bytes(value) >= PREFIX_LENGTH &&
           memcmp(sqlite3_value_blob(value), Prefix, PREFIX_LENGTH) == 0;
}

/* Looks at the first character only: "nonsense" passes because of its n, while " [1]" fails
   because of its leading space. Empty text is refused first, as strchr would find its zero byte at
   the end of the list. */
static int LooksLikeJsonText(sqlite3_value *value)
{
    const unsigned char *text;
    if (sqlite3_value_type(value) != SQLITE_TEXT || sqlite3_value_bytes(value) == 0)
        return 0;
    text = sqlite3_value_text(value);
    return strchr("[{\"-0123456789tfn", text[0]) != NULL;
}

static void json_valid2(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const int flags = sqlite3_value_int(argv[1]);
    int valid = 0;
    (void)argc;
    ++ValidCalls;
    if ((flags & 1) && LooksLikeJsonText(argv[0]))
        valid = 1;
    if ((flags & 8) && IsStandInJsonb(argv[0]))
        valid = 1;
    sqlite3_result_int(context, valid);
}

static void json1(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    /* Counted before the argument is examined, so calls that end in an error count too. */
    ++JsonCalls;
    if (IsStandInJsonb(argv[0])) {
        const char *bytes = sqlite3_value_blob(argv[0]);
        /* The 9 bytes "JSONB:[1]" give the 3 bytes "[1]". SQLite must copy them
           (SQLITE_TRANSIENT), since they lie inside the argument's own buffer. */
        sqlite3_result_text(context, bytes + PREFIX_LENGTH, sqlite3_value_bytes(argv[0]) - PREFIX_LENGTH,
                            SQLITE_TRANSIENT);
    } else if (LooksLikeJsonText(argv[0])) {
        sqlite3_result_value(context, argv[0]);
    } else {
        sqlite3_result_error(context, "malformed JSON", -1);
    }
}

static void jsonb1(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    int length;
    char *bytes;
    (void)argc;
    ++JsonbCalls;
    if (!LooksLikeJsonText(argv[0])) {
        sqlite3_result_error(context, "malformed JSON", -1);
        return;
    }
    length = sqlite3_value_bytes(argv[0]);
    bytes = sqlite3_malloc(PREFIX_LENGTH + length);
    if (bytes == NULL) {
        sqlite3_result_error_nomem(context);
        return;
    }
    memcpy(bytes, Prefix, PREFIX_LENGTH);
    memcpy(bytes + PREFIX_LENGTH, sqlite3_value_text(argv[0]), (size_t)length);
    /* Passing sqlite3_free hands the buffer to SQLite, which releases it when done. It therefore
       has to come from sqlite3_malloc and must not be freed here. */
    sqlite3_result_blob(context, bytes, PREFIX_LENGTH + length, sqlite3_free);
}

static void calls(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const char *name = (const char *)sqlite3_value_text(argv[0]);
    /* An unknown or NULL name keeps this 0, the same answer as for a function that was not called. */
    int count = 0;
    (void)argc;
    if (name != NULL && strcmp(name, "json_valid") == 0)
        count = ValidCalls;
    else if (name != NULL && strcmp(name, "json") == 0)
        count = JsonCalls;
    else if (name != NULL && strcmp(name, "jsonb") == 0)
        count = JsonbCalls;
    sqlite3_result_int(context, count);
}

static void reset(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    (void)argv;
    ValidCalls = JsonCalls = JsonbCalls = 0;
    sqlite3_result_null(context);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_jsonstandin_init(sqlite3 *db, char **error, const sqlite3_api_routines *api)
{
    (void)error;
    /* Stores the API table that the sqlite3_* calls below go through, so it has to come first. */
    SQLITE_EXTENSION_INIT2(api);
    /* Registered for two arguments only, so a built-in json_valid(x) with one argument stays as it
       is. */
    sqlite3_create_function(db, "json_valid", 2, SQLITE_UTF8, NULL, json_valid2, NULL, NULL);
    sqlite3_create_function(db, "json", 1, SQLITE_UTF8, NULL, json1, NULL, NULL);
    sqlite3_create_function(db, "jsonb", 1, SQLITE_UTF8, NULL, jsonb1, NULL, NULL);
    sqlite3_create_function(db, "tallowin_json_calls", 1, SQLITE_UTF8, NULL, calls, NULL, NULL);
    sqlite3_create_function(db, "tallowin_json_reset", 0, SQLITE_UTF8, NULL, reset, NULL, NULL);
    return SQLITE_OK;
}
