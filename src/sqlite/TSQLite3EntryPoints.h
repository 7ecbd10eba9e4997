// The entry points of the SQLite C interface that the driver binds, as lists of
// (name, result type, parameter list), in the order in which they are looked up.
#pragma once

// Describes the SQLite C interface as data, so that declaring, looking up and resetting the
// function pointers can all be generated from the same lists. Each list macro applies the caller's
// X to a name, a result type and a parenthesised parameter list; the parentheses keep the commas
// inside from splitting the macro argument. The structs are declared at global scope and stay
// incomplete, since the lists pass them only by pointer. The callback aliases are written as
// SQLite3Types::Name, so an expansion must stand where that name resolves, such as inside
// namespace Tallowin.
struct sqlite3;
// A prepared statement, written through the sqlite3_stmt ** parameter of the prepare functions and
// released by sqlite3_finalize. Its entries show how a list expands: if X is defined as "result
// (*name) params;", the entry X(sqlite3_step, int, (sqlite3_stmt *)) becomes "int (*sqlite3_step)
// (sqlite3_stmt *);". Two index bases meet in these functions: bound parameters count from 1 and
// result columns from 0, so the first value is bound at index 1 but the first column is read at
// index 0. sqlite3_next_stmt, sqlite3_sql and sqlite3_stmt_busy are optional, so their pointers
// need a test even after a library has loaded.
struct sqlite3_stmt;
// One SQL value, as handed to a user function in the array parameter of ScalarFunc; the int before
// it is the number of elements. The engine owns these values, so a callback must copy what it
// wants to keep after it returns. Fetch the text before its length, and use the pair of one
// encoding: sqlite3_value_text with sqlite3_value_bytes, sqlite3_value_text16 with
// sqlite3_value_bytes16. Asking for the other encoding can convert the value and make the earlier
// pointer invalid. Both lengths are in bytes: "abc" gives 3 in UTF-8 and 6 in UTF-16.
struct sqlite3_value;
// The call context through which a user function returns its result and reaches its user data. In
// the sqlite3_create_function family the scalar and the step callback share the type ScalarFunc: a
// scalar function fills the first and leaves step and final null, an aggregate does the reverse.
// sqlite3_create_window_function takes step, final, value and inverse in that order, where step
// and inverse share one type and final and value the other. The compiler therefore can't notice
// two swapped callbacks. The Destructor of the blob and text results tells the engine how to treat
// the buffer; null means it stays valid and unchanged.
struct sqlite3_context;
// A running copy from one database to another. The first connection and name given to
// sqlite3_backup_init are the destination and the second pair is the source; both pairs have the
// same types, so swapping them compiles and copies the wrong way. A null result means the backup
// did not start, and the error is then found on the destination connection.
// sqlite3_backup_remaining and sqlite3_backup_pagecount show the state as of the last step, so
// they tell nothing useful before the first one. sqlite3_backup_finish must follow each successful
// init, also after a failed step. All five functions are optional and need a test before use.
struct sqlite3_backup;
// An open handle on a single blob, for reading it in pieces. sqlite3_blob_open takes the database,
// table and column names, the rowid, a flag that is nonzero for write access, and the place for
// the handle. In sqlite3_blob_read the two ints are the byte count and then the offset, an order
// that is easy to swap unnoticed. The range must lie within sqlite3_blob_bytes: in a blob of 10
// bytes, reading 4 at offset 6 ends exactly at 10 and works, while 4 at offset 8 would end at 12
// and fails. The lists bind no write function, so the handle serves for reading here.
struct sqlite3_blob;
// The method table of a virtual table module. The engine keeps the pointer given to
// sqlite3_create_module, so the table must outlive the registration and can't be a local variable.
// Code that fills one needs the full definition, as only the name is declared here. The _v2 form
// adds a Destructor for the client data. The engine runs it even when the registration fails, as
// it does for sqlite3_create_function_v2, so the caller must not free the data again.
// sqlite3_create_collation_v2 differs: its destructor is not run on failure, and the caller has to
// clean up.
struct sqlite3_module;
// A recovery job that salvages content from a damaged database. sqlite3_recover_init writes the
// result to the database file named by its last parameter, while sqlite3_recover_init_sql hands
// the SQL text piece by piece to a RecoverSqlFunc, which stops the job by returning nonzero.
// Options are set with sqlite3_recover_config before the work starts; then either
// sqlite3_recover_run does all of it or repeated sqlite3_recover_step calls do it in parts.
// sqlite3_recover_finish releases the handle, also after an error, so read sqlite3_recover_errmsg
// first. These functions come from a separate SQLite extension and are optional here, so a library
// may lack them.
struct sqlite3_recover;
// The table of engine functions that a loadable extension receives at its entry point. None of the
// lists names this type; it is declared for code that handles such tables, and its members need
// the full definition. sqlite3_auto_extension takes its argument as void (*)(void), although the
// engine calls the entry point with a connection, a place for an error message and this table, so
// the real address has to be converted to the plain type first. When extending the lists, put a
// function that older libraries lack into an optional one, because a single missing required name
// makes the whole library unusable.
struct sqlite3_api_routines;

namespace Tallowin::SQLite3Types {
using Int64 = long long;
using UInt64 = unsigned long long;
using Destructor = void (*)(void *);
using ScalarFunc = void (*)(sqlite3_context *, int, sqlite3_value **);
using FinalFunc = void (*)(sqlite3_context *);
using CompareFunc = int (*)(void *, int, const void *, int, const void *);
using ExecCallback = int (*)(void *, int, char **, char **);
using AuthorizerFunc = int (*)(void *, int, const char *, const char *, const char *, const char *);
using ProfileFunc = void (*)(void *, const char *, UInt64);
using CollationNeededFunc = void (*)(void *, sqlite3 *, int, const char *);
using CollationNeeded16Func = void (*)(void *, sqlite3 *, int, const void *);
using RecoverSqlFunc = int (*)(void *, const char *);
} // namespace Tallowin::SQLite3Types

// X(name, result, (parameters)): every one must exist or the library is refused.
#define TALLOWIN_SQLITE3_REQUIRED_ENTRY_POINTS(X)                                                                      \
    X(sqlite3_initialize, int, (void))                                                                                 \
    X(sqlite3_shutdown, int, (void))                                                                                   \
    X(sqlite3_close, int, (sqlite3 *))                                                                                 \
    X(sqlite3_open, int, (const char *, sqlite3 **))                                                                   \
    X(sqlite3_open16, int, (const void *, sqlite3 **))                                                                 \
    X(sqlite3_open_v2, int, (const char *, sqlite3 **, int, const char *))                                             \
    X(sqlite3_bind_parameter_count, int, (sqlite3_stmt *))                                                             \
    X(sqlite3_bind_parameter_name, const char *, (sqlite3_stmt *, int))                                                \
    X(sqlite3_bind_parameter_index, int, (sqlite3_stmt *, const char *))                                               \
    X(sqlite3_busy_handler, int, (sqlite3 *, int (*)(void *, int), void *))                                            \
    X(sqlite3_busy_timeout, int, (sqlite3 *, int))                                                                     \
    X(sqlite3_changes, int, (sqlite3 *))                                                                               \
    X(sqlite3_collation_needed, int, (sqlite3 *, void *, SQLite3Types::CollationNeededFunc))                           \
    X(sqlite3_collation_needed16, int, (sqlite3 *, void *, SQLite3Types::CollationNeeded16Func))                       \
    X(sqlite3_column_blob, const void *, (sqlite3_stmt *, int))                                                        \
    X(sqlite3_column_bytes, int, (sqlite3_stmt *, int))                                                                \
    X(sqlite3_column_bytes16, int, (sqlite3_stmt *, int))                                                              \
    X(sqlite3_column_count, int, (sqlite3_stmt *))                                                                     \
    X(sqlite3_column_double, double, (sqlite3_stmt *, int))                                                            \
    X(sqlite3_column_int, int, (sqlite3_stmt *, int))                                                                  \
    X(sqlite3_column_int64, SQLite3Types::Int64, (sqlite3_stmt *, int))                                                \
    X(sqlite3_column_text, const unsigned char *, (sqlite3_stmt *, int))                                               \
    X(sqlite3_column_text16, const void *, (sqlite3_stmt *, int))                                                      \
    X(sqlite3_column_type, int, (sqlite3_stmt *, int))                                                                 \
    X(sqlite3_column_decltype, const char *, (sqlite3_stmt *, int))                                                    \
    X(sqlite3_column_decltype16, const void *, (sqlite3_stmt *, int))                                                  \
    X(sqlite3_column_name, const char *, (sqlite3_stmt *, int))                                                        \
    X(sqlite3_column_name16, const void *, (sqlite3_stmt *, int))                                                      \
    X(sqlite3_complete, int, (const char *))                                                                           \
    X(sqlite3_complete16, int, (const void *))                                                                         \
    X(sqlite3_create_collation, int, (sqlite3 *, const char *, int, void *, SQLite3Types::CompareFunc))                \
    X(sqlite3_create_collation_v2, int,                                                                                \
      (sqlite3 *, const char *, int, void *, SQLite3Types::CompareFunc, SQLite3Types::Destructor))                     \
    X(sqlite3_create_collation16, int, (sqlite3 *, const void *, int, void *, SQLite3Types::CompareFunc))              \
    X(sqlite3_data_count, int, (sqlite3_stmt *))                                                                       \
    X(sqlite3_errcode, int, (sqlite3 *))                                                                               \
    X(sqlite3_errmsg, const char *, (sqlite3 *))                                                                       \
    X(sqlite3_errmsg16, const void *, (sqlite3 *))                                                                     \
    X(sqlite3_exec, int, (sqlite3 *, const char *, SQLite3Types::ExecCallback, void *, char **))                       \
    X(sqlite3_finalize, int, (sqlite3_stmt *))                                                                         \
    X(sqlite3_free, void, (void *))                                                                                    \
    X(sqlite3_get_table, int, (sqlite3 *, const char *, char ***, int *, int *, char **))                              \
    X(sqlite3_free_table, void, (char **))                                                                             \
    X(sqlite3_interrupt, void, (sqlite3 *))                                                                            \
    X(sqlite3_last_insert_rowid, SQLite3Types::Int64, (sqlite3 *))                                                     \
    X(sqlite3_prepare, int, (sqlite3 *, const char *, int, sqlite3_stmt **, const char **))                            \
    X(sqlite3_prepare16, int, (sqlite3 *, const void *, int, sqlite3_stmt **, const void **))                          \
    X(sqlite3_prepare_v2, int, (sqlite3 *, const char *, int, sqlite3_stmt **, const char **))                         \
    X(sqlite3_prepare16_v2, int, (sqlite3 *, const void *, int, sqlite3_stmt **, const void **))                       \
    X(sqlite3_reset, int, (sqlite3_stmt *))                                                                            \
    X(sqlite3_step, int, (sqlite3_stmt *))                                                                             \
    X(sqlite3_total_changes, int, (sqlite3 *))                                                                         \
    X(sqlite3_libversion, const char *, (void))                                                                        \
    X(sqlite3_bind_blob, int, (sqlite3_stmt *, int, const void *, int, SQLite3Types::Destructor))                      \
    X(sqlite3_bind_double, int, (sqlite3_stmt *, int, double))                                                         \
    X(sqlite3_bind_int, int, (sqlite3_stmt *, int, int))                                                               \
    X(sqlite3_bind_int64, int, (sqlite3_stmt *, int, SQLite3Types::Int64))                                             \
    X(sqlite3_bind_null, int, (sqlite3_stmt *, int))                                                                   \
    X(sqlite3_bind_text, int, (sqlite3_stmt *, int, const char *, int, SQLite3Types::Destructor))                      \
    X(sqlite3_bind_text16, int, (sqlite3_stmt *, int, const void *, int, SQLite3Types::Destructor))                    \
    X(sqlite3_progress_handler, void, (sqlite3 *, int, int (*)(void *), void *))                                       \
    X(sqlite3_result_blob, void, (sqlite3_context *, const void *, int, SQLite3Types::Destructor))                     \
    X(sqlite3_result_double, void, (sqlite3_context *, double))                                                        \
    X(sqlite3_result_error, void, (sqlite3_context *, const char *, int))                                              \
    X(sqlite3_result_error16, void, (sqlite3_context *, const void *, int))                                            \
    X(sqlite3_result_int, void, (sqlite3_context *, int))                                                              \
    X(sqlite3_result_int64, void, (sqlite3_context *, SQLite3Types::Int64))                                            \
    X(sqlite3_result_null, void, (sqlite3_context *))                                                                  \
    X(sqlite3_result_text, void, (sqlite3_context *, const char *, int, SQLite3Types::Destructor))                     \
    X(sqlite3_result_text16, void, (sqlite3_context *, const void *, int, SQLite3Types::Destructor))                   \
    X(sqlite3_result_text16be, void, (sqlite3_context *, const void *, int, SQLite3Types::Destructor))                 \
    X(sqlite3_result_text16le, void, (sqlite3_context *, const void *, int, SQLite3Types::Destructor))                 \
    X(sqlite3_result_value, void, (sqlite3_context *, sqlite3_value *))                                                \
    X(sqlite3_value_blob, const void *, (sqlite3_value *))                                                             \
    X(sqlite3_value_bytes, int, (sqlite3_value *))                                                                     \
    X(sqlite3_value_bytes16, int, (sqlite3_value *))                                                                   \
    X(sqlite3_value_double, double, (sqlite3_value *))                                                                 \
    X(sqlite3_value_int, int, (sqlite3_value *))                                                                       \
    X(sqlite3_value_int64, SQLite3Types::Int64, (sqlite3_value *))                                                     \
    X(sqlite3_value_text, const unsigned char *, (sqlite3_value *))                                                    \
    X(sqlite3_value_text16, const void *, (sqlite3_value *))                                                           \
    X(sqlite3_value_text16be, const void *, (sqlite3_value *))                                                         \
    X(sqlite3_value_text16le, const void *, (sqlite3_value *))                                                         \
    X(sqlite3_value_type, int, (sqlite3_value *))                                                                      \
    X(sqlite3_db_config, int, (sqlite3 *, int, ...))                                                                   \
    X(sqlite3_mprintf, char *, (const char *, ...))                                                                    \
    X(sqlite3_create_module, int, (sqlite3 *, const char *, const sqlite3_module *, void *))                           \
    X(sqlite3_create_module_v2, int,                                                                                   \
      (sqlite3 *, const char *, const sqlite3_module *, void *, SQLite3Types::Destructor))                             \
    X(sqlite3_declare_vtab, int, (sqlite3 *, const char *))                                                            \
    X(sqlite3_user_data, void *, (sqlite3_context *))                                                                  \
    X(sqlite3_create_function, int,                                                                                    \
      (sqlite3 *, const char *, int, int, void *, SQLite3Types::ScalarFunc, SQLite3Types::ScalarFunc,                  \
       SQLite3Types::FinalFunc))                                                                                       \
    X(sqlite3_create_function16, int,                                                                                  \
      (sqlite3 *, const void *, int, int, void *, SQLite3Types::ScalarFunc, SQLite3Types::ScalarFunc,                  \
       SQLite3Types::FinalFunc))                                                                                       \
    X(sqlite3_create_function_v2, int,                                                                                 \
      (sqlite3 *, const char *, int, int, void *, SQLite3Types::ScalarFunc, SQLite3Types::ScalarFunc,                  \
       SQLite3Types::FinalFunc, SQLite3Types::Destructor))                                                             \
    X(sqlite3_get_autocommit, int, (sqlite3 *))                                                                        \
    X(sqlite3_enable_load_extension, int, (sqlite3 *, int))                                                            \
    X(sqlite3_load_extension, int, (sqlite3 *, const char *, const char *, char **))                                   \
    X(sqlite3_auto_extension, int, (void (*)(void)))                                                                   \
    X(sqlite3_reset_auto_extension, void, (void))                                                                      \
    X(sqlite3_threadsafe, int, (void))                                                                                 \
    X(sqlite3_db_readonly, int, (sqlite3 *, const char *))

// Looked up whatever the required lookup found.
#define TALLOWIN_SQLITE3_OPTIONAL_FIRST_ENTRY_POINTS(X)                                                                \
    X(sqlite3_close_v2, int, (sqlite3 *))                                                                              \
    X(sqlite3_error_offset, int, (sqlite3 *))                                                                          \
    X(sqlite3_next_stmt, sqlite3_stmt *, (sqlite3 *, sqlite3_stmt *))                                                  \
    X(sqlite3_sql, const char *, (sqlite3_stmt *))                                                                     \
    X(sqlite3_stmt_busy, int, (sqlite3_stmt *))                                                                        \
    X(sqlite3_set_authorizer, int, (sqlite3 *, SQLite3Types::AuthorizerFunc, void *))                                  \
    X(sqlite3_extended_errcode, int, (sqlite3 *))                                                                      \
    X(sqlite3_changes64, SQLite3Types::Int64, (sqlite3 *))                                                             \
    X(sqlite3_total_changes64, SQLite3Types::Int64, (sqlite3 *))

// Looked up after all required ones were found. Window functions are optional here:
// SQLCipher 3.4.1, the key-capable library of this platform, predates them.
#define TALLOWIN_SQLITE3_OPTIONAL_ENTRY_POINTS(X)                                                                      \
    X(sqlite3_backup_init, sqlite3_backup *, (sqlite3 *, const char *, sqlite3 *, const char *))                       \
    X(sqlite3_backup_step, int, (sqlite3_backup *, int))                                                               \
    X(sqlite3_backup_finish, int, (sqlite3_backup *))                                                                  \
    X(sqlite3_backup_remaining, int, (sqlite3_backup *))                                                               \
    X(sqlite3_backup_pagecount, int, (sqlite3_backup *))                                                               \
    X(sqlite3_key, int, (sqlite3 *, const void *, int))                                                                \
    X(sqlite3_rekey, int, (sqlite3 *, const void *, int))                                                              \
    X(sqlite3_key_v2, int, (sqlite3 *, const char *, const void *, int))                                               \
    X(sqlite3_rekey_v2, int, (sqlite3 *, const char *, const void *, int))                                             \
    X(sqlite3_profile, void *, (sqlite3 *, SQLite3Types::ProfileFunc, void *))                                         \
    X(sqlite3_txn_state, int, (sqlite3 *, const char *))                                                               \
    X(sqlite3_keyword_count, int, (void))                                                                              \
    X(sqlite3_keyword_name, int, (int, const char **, int *))                                                          \
    X(sqlite3_keyword_check, int, (const char *, int))                                                                 \
    X(sqlite3_recover_init, sqlite3_recover *, (sqlite3 *, const char *, const char *))                                \
    X(sqlite3_recover_init_sql, sqlite3_recover *, (sqlite3 *, const char *, SQLite3Types::RecoverSqlFunc, void *))    \
    X(sqlite3_recover_config, int, (sqlite3_recover *, int, void *))                                                   \
    X(sqlite3_recover_step, int, (sqlite3_recover *))                                                                  \
    X(sqlite3_recover_run, int, (sqlite3_recover *))                                                                   \
    X(sqlite3_recover_errmsg, const char *, (sqlite3_recover *))                                                       \
    X(sqlite3_recover_errcode, int, (sqlite3_recover *))                                                               \
    X(sqlite3_recover_finish, int, (sqlite3_recover *))                                                                \
    X(sqlite3_column_database_name, const char *, (sqlite3_stmt *, int))                                               \
    X(sqlite3_column_database_name16, const void *, (sqlite3_stmt *, int))                                             \
    X(sqlite3_column_table_name, const char *, (sqlite3_stmt *, int))                                                  \
    X(sqlite3_column_table_name16, const void *, (sqlite3_stmt *, int))                                                \
    X(sqlite3_column_origin_name, const char *, (sqlite3_stmt *, int))                                                 \
    X(sqlite3_column_origin_name16, const void *, (sqlite3_stmt *, int))                                               \
    X(sqlite3_create_window_function, int,                                                                             \
      (sqlite3 *, const char *, int, int, void *, SQLite3Types::ScalarFunc, SQLite3Types::FinalFunc,                   \
       SQLite3Types::FinalFunc, SQLite3Types::ScalarFunc, SQLite3Types::Destructor))                                   \
    X(sqlite3_blob_open, int,                                                                                          \
      (sqlite3 *, const char *, const char *, const char *, SQLite3Types::Int64, int, sqlite3_blob **))                \
    X(sqlite3_blob_bytes, int, (sqlite3_blob *))                                                                       \
    X(sqlite3_blob_read, int, (sqlite3_blob *, void *, int, int))                                                      \
    X(sqlite3_blob_close, int, (sqlite3_blob *))                                                                       \
    X(sqlite3_clear_bindings, int, (sqlite3_stmt *))
