/* A stand-in for sqlite3_analyzer in the analyzer tests, for what the real tool cannot be made
   to print. TALLOWIN_STUB_ANALYZER chooses: "script25" a report of 25 objects, "text" plain
   text, "empty" nothing at all, "hang" nothing until it is killed, anything else (or unset) its arguments, one a line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void PrintScript(int objects)
{
    printf("/** Disk-Space Utilization Report For the stub\n\nPage size in bytes... 4096\n*/\n");
    printf("BEGIN;\nCREATE TABLE space_used(\n   name clob,\n   tblname clob,\n   is_index boolean,\n"
           "   is_without_rowid boolean,\n   nentry int,\n   leaf_entries int,\n   depth int,\n   payload int,\n"
           "   ovfl_payload int,\n   ovfl_cnt int,\n   mx_payload int,\n   int_pages int,\n   leaf_pages int,\n"
           "   ovfl_pages int,\n   int_unused int,\n   leaf_unused int,\n   ovfl_unused int,\n   gap_cnt int,\n"
           "   compressed_size int\n);\n");
    /* Object i has payload (i + 1) x 100 and depth (i mod 4) + 1. */
    for (int i = 0; i < objects; ++i)
        printf("INSERT INTO space_used VALUES('t%02d','t%02d',0,0,%d,%d,%d,%d,0,0,%d,0,1,0,0,%d,0,0,4096);\n", i, i,
               i + 1, i + 1, i % 4 + 1, (i + 1) * 100, i + 10, 4000 - i);
    printf("COMMIT;\n");
}

int main(int argc, char **argv)
{
    const char *mode = getenv("TALLOWIN_STUB_ANALYZER");
    if (mode && strcmp(mode, "script25") == 0) {
        PrintScript(25);
        return 0;
    }
    if (mode && strcmp(mode, "text") == 0) {
        printf("This is a report, but no SQL.\nNothing here runs.\n");
        return 0;
    }
    if (mode && strcmp(mode, "empty") == 0)
        return 1;
    if (mode && strcmp(mode, "hang") == 0) {
        printf("measuring...\n");
        fflush(stdout);
        for (;;)
            sleep(1);
    }
    for (int i = 1; i < argc; ++i)
        printf("argument: %s\n", argv[i]);
    return 0;
}
