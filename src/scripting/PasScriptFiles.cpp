// The files and folders of the Pascal Script library on Linux: paths with "/", attributes from
// stat, handles as file descriptors the script opened, packed local date-times, and the search
// record behind FindFirst.
#include "platform/pascalscript/TPSCompiler.h"
#include "scripting/PasScriptLibrary.h"
#include "scripting/PasScriptLibrary_p.h"
#include "values/DayCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <set>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Tallowin::PasScriptLibrary {

namespace {

// Implements file routines for Pascal scripts as a table that pairs each script declaration with a
// handler calling Qt or POSIX. Handlers read their arguments from the call context and mostly
// report failure through the result: false, -1 or an errno value. Descriptors from open pass
// through Track into one shared set, and the handle routines look them up there through Descriptor
// until FileClose or CloseLeftHandles removes them. A search runs from FindFirst, which snapshots
// the matching names in an object owned by the script engine, through Advance for each further
// entry, to FindClose, which frees the object. File times travel as packed local values, converted
// by PackLocal and UnpackTime.
constexpr int faReadOnly = 1;
constexpr int faHidden = 2;
constexpr int faSysFile = 4;
constexpr int faDirectory = 16;
constexpr int faSymLink = 64;

constexpr int ErrorFileNotFound = 2;
constexpr int ErrorNoMoreFiles = 18;

// Gives the bytes the system calls expect. The returned array must outlive the pointer taken from
// it; the inline calls rely on the temporary living until the end of the full expression.
QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

/// The descriptors the scripts opened and did not close yet. A handle a script did not open is
/// refused like a closed one, so that no script reaches the program's own files (its databases).
std::set<int> &OpenDescriptors()
{
    // One set for the whole process, created at first use and not tied to a TPSExec.
    static std::set<int> descriptors;
    return descriptors;
}

/// The script's descriptor, or -1 for one it did not open; a range error for a negative one.
int Descriptor(TPSCallContext &ctx, int index, bool negativeIsRangeError)
{
    // Kept in 64 bits so that the sign test comes before the narrowing to int.
    const qint64 handle = ctx.Int(index);
    if (handle < 0 && negativeIsRangeError)
        RaiseRange(ctx.Exec);
    if (handle < 0 || !OpenDescriptors().count(static_cast<int>(handle))) {
        // Sets the error the kernel would give for a closed descriptor, although no system call
        // was made.
        errno = EBADF;
        return -1;
    }
    return static_cast<int>(handle);
}

// Records a freshly opened descriptor and passes it on, so it can wrap the open call directly. A
// failed open (-1) goes through unrecorded.
int Track(int fd)
{
    if (fd >= 0)
        OpenDescriptors().insert(fd);
    return fd;
}

// --- packed date-times: years since 1980, month, day | hours, minutes, seconds halved ---

qint32 PackLocal(const struct tm &t)
{
    // Years before 1980 would make the year field negative. The 0 returned instead has month 0 and
    // day 0, which no real date produces.
    if (t.tm_year + 1900 < 1980)
        return 0;
    // Seven bits of year, four of month, five of day. For 2024-03-15 the year field is 44, giving
    // 22528 + 96 + 15 = 0x586F.
    const quint32 date = static_cast<quint32>(((t.tm_year + 1900 - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    // Five bits of hours, six of minutes, five of halved seconds, so odd seconds are lost.
    // 14:30:45 gives 0x73D6, and with the date above the whole value is 0x586F73D6.
    const quint32 time = static_cast<quint32>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    // From 2044 on the year field reaches the top bit and the result is negative, so a negative
    // value is not in itself an error.
    return static_cast<qint32>((date << 16) | time);
}

// Converts a UTC time stamp to the packed form in the time zone of the process.
qint32 PackTime(time_t value)
{
    struct tm t
    {};
    localtime_r(&value, &t);
    return PackLocal(t);
}

/// false for a packed value that is no date.
bool UnpackParts(qint32 packed, TDateTimeParts &p)
{
    // Works unsigned because packed dates from 2044 on are negative as qint32.
    const quint32 v = static_cast<quint32>(packed);
    p.Year = static_cast<int>((v >> 25) & 0x7F) + 1980;
    p.Month = static_cast<int>((v >> 21) & 0x0F);
    p.Day = static_cast<int>((v >> 16) & 0x1F);
    p.Hour = static_cast<int>((v >> 11) & 0x1F);
    p.Minute = static_cast<int>((v >> 5) & 0x3F);
    // Doubling restores an even second: 0x586F73D6 yields 14:30:44 for a time packed at 14:30:45.
    p.Second = static_cast<int>(v & 0x1F) * 2;
    p.MilliSecond = 0;
    TDateTime unused = 0;
    // Only the verdict counts here. The bit fields can hold impossible values such as month 15 or
    // day 0, and the encoder is used to reject them.
    return TryEncodeDateTime(p, unused);
}

// The reverse of PackTime: takes the packed value as local time and returns UTC seconds. The value
// is usable only when the result is true.
bool UnpackTime(qint32 packed, time_t &value)
{
    TDateTimeParts p;
    if (!UnpackParts(packed, p))
        return false;
    struct tm t
    {};
    t.tm_year = p.Year - 1900;
    t.tm_mon = p.Month - 1;
    t.tm_mday = p.Day;
    t.tm_hour = p.Hour;
    t.tm_min = p.Minute;
    t.tm_sec = p.Second;
    // Lets mktime work out whether daylight saving time applies on that date; a fixed 0 would
    // shift summer times by an hour where it is observed.
    t.tm_isdst = -1;
    value = mktime(&t);
    // Minus one can only mean failure here, since packed dates start in 1980, well after the
    // second before the epoch.
    return value != static_cast<time_t>(-1);
}

// Unlike the packed form, this keeps odd seconds and milliseconds: 250000000 nanoseconds become
// 250 milliseconds.
double LocalDateTime(const struct timespec &when)
{
    struct tm t
    {};
    localtime_r(&when.tv_sec, &t);
    TDateTimeParts p{t.tm_year + 1900,
                     t.tm_mon + 1,
                     t.tm_mday,
                     t.tm_hour,
                     t.tm_min,
                     t.tm_sec,
                     static_cast<int>(when.tv_nsec / 1000000)};
    TDateTime value = 0;
    TryEncodeDateTime(p, value);
    return value;
}

// --- attributes ---

bool IsDotEntry(const QString &name)
{
    return name == u"." || name == u"..";
}

/// The attributes of path by stat (links followed), or -1; withLink adds faSymLink by lstat.
int Attributes(const QString &path, bool withLink)
{
    const QByteArray native = Native(path);
    struct stat st
    {};
    // Because links are followed, a link whose target is gone counts as missing, and Advance
    // therefore skips it.
    if (::stat(native.constData(), &st) != 0)
        return -1;
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    // Read-only means that this process may not write to the path, for whatever reason, and not
    // merely that the write bits are off.
    if (::access(native.constData(), W_OK) != 0)
        attr |= faReadOnly;
    const QString name = QFileInfo(path).fileName();
    // A leading dot marks a hidden name, but the entries for the folder itself and its parent are
    // exempt.
    if (name.startsWith(u'.') && !IsDotEntry(name))
        attr |= faHidden;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        attr |= faSysFile;
    if (withLink) {
        // Needs its own lstat, because the stat above already describes the target of the link.
        struct stat link
        {};
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            attr |= faSymLink;
    }
    return attr;
}

// --- paths ---

QString FilePath(const QString &name)
{
    // Keeps the trailing slash, so a name can be appended directly: "/a/b.txt" gives "/a/".
    // Without a slash lastIndexOf returns -1 and the result is empty.
    return name.left(name.lastIndexOf(u'/') + 1);
}

// Drops the trailing slash except for the root: "/a/b" gives "/a", "/b" gives "/", and "b" gives
// an empty string.
QString FileDir(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : name.left(slash);
}

// The counterpart of FilePath: the two results joined give the name again. A name ending in a
// slash has an empty file part.
QString FileNamePart(const QString &name)
{
    return name.mid(name.lastIndexOf(u'/') + 1);
}

// Index of the dot that starts the extension, or -1. A dot within a folder name does not count: in
// "/a.d/b" the dot at 2 lies before the slash at 4. For ".profile" the result is 0, so the whole
// name is the extension.
qsizetype ExtensionStart(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > name.lastIndexOf(u'/') ? dot : -1;
}

// Makes the name absolute against the current folder and resolves "." and ".." in the text alone,
// without looking at links on disk.
QString ExpandName(const QString &name)
{
    if (name.isEmpty())
        return QString();
    QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(name));
    // cleanPath removes a trailing slash, but FilePath needs it to tell a folder from a file name.
    // The second test keeps the root from becoming "//".
    if (name.endsWith(u'/') && !expanded.endsWith(u'/'))
        expanded += u'/';
    return expanded;
}

// With directory false, anything that exists and is not a folder counts, devices and pipes
// included. Links are judged by their target.
bool Exists(const QString &path, bool directory)
{
    struct stat st
    {};
    return ::stat(Native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) == directory;
}

// Pass the system call directly as the argument, since any call in between could change errno.
int ErrnoResult(int rc)
{
    return rc == 0 ? 0 : errno;
}

// --- the search record ---

/// The object behind a TSearchRec: what FindFirst found and where it goes on. The folder's
/// entries are read once, in name order, so that a search does not depend on the order the file
/// system keeps them in.
class TSearchRecObject : public TPSObject
{
public:
    // Attribute bits that rule an entry out; set once by FindFirst.
    int ExcludeMask = 0;
    // Either empty, for the current folder, or ending in a slash, so that Folder + name is a valid
    // path.
    QString Folder;
    QStringList Entries; // the entries matching the pattern
    // Index of the next entry to examine, not of the one currently shown.
    qsizetype Next = 0;
    qint32 Time = 0;
    qint64 Size = 0;
    int Attr = 0;
    QString Name;

    /// Fills the values from the next entry that carries no excluded attribute; false at the end.
    bool Advance()
    {
        // Attributes are read at each step and not when the folder was listed, so entries deleted
        // meanwhile are passed over. At the end the fields keep the values of the last entry
        // found.
        while (Next < Entries.size()) {
            const QString name = Entries.at(Next++);
            const QString path = Folder + name;
            // The link bit is reported in Attr but never excludes an entry, because FindFirst does
            // not put it into the mask.
            const int attr = Attributes(path, true);
            if (attr < 0 || (attr & ExcludeMask) != 0)
                continue;
            struct stat st
            {};
            ::stat(Native(path).constData(), &st);
            Name = name;
            Attr = attr;
            Size = st.st_size;
            Time = PackTime(st.st_mtim.tv_sec);
            return true;
        }
        return false;
    }
};

TSearchRecObject &SearchRecOf(TPSCallContext &ctx)
{
    return ctx.SelfAs<TSearchRecObject>();
}

bool MatchesPattern(const QString &pattern, const QString &name)
{
    // "*.*" stands for every name, with or without a dot, as scripts written for Windows expect.
    const QString p = pattern == u"*.*" ? QStringLiteral("*") : pattern;
    // Without flags the match is case-sensitive and a wildcard also matches a leading dot. So "*"
    // finds hidden names as well as "." and "..", and only the attribute mask can drop them later.
    return ::fnmatch(Native(p).constData(), Native(name).constData(), 0) == 0;
}

// Returns 0 on success, errno if the folder cannot be opened, ErrorFileNotFound if no name
// matches, and ErrorNoMoreFiles if names match but Advance accepts none of them.
int FindFirst(TPSCallContext &ctx)
{
    TPSValue &f = *ctx.Args[2];
    // Cleared first, so that after a failed search FindClose finds nothing to free.
    f.I = 0;
    const QString path = ctx.Str(0);
    auto search = std::make_unique<TSearchRecObject>();
    // The script names the special kinds it wants in addition to plain files; the rest are
    // excluded. Attr 16 gives ~16 & 22 = 6, which admits folders but drops hidden and system
    // entries. Attr 0 gives 22 and drops all three kinds.
    search->ExcludeMask = ~static_cast<int>(ctx.Int(1)) & (faHidden | faSysFile | faDirectory);
    search->Folder = FilePath(path);
    const QString pattern = FileNamePart(path);
    // Only the opendir call needs "." for an empty folder; Folder itself stays empty so that the
    // paths built from it remain relative.
    DIR *dir = ::opendir(Native(search->Folder.isEmpty() ? QStringLiteral(".") : search->Folder).constData());
    if (!dir)
        return errno;
    while (dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (MatchesPattern(pattern, name))
            search->Entries << name;
    }
    ::closedir(dir);
    // Also the outcome for a path ending in a slash, whose pattern is empty and matches no name.
    if (search->Entries.isEmpty())
        return ErrorFileNotFound;
    // Must come before the first Advance, which walks the list by index.
    search->Entries.sort();
    if (!search->Advance())
        return ErrorNoMoreFiles;
    // The engine takes ownership of the object, and the script variable holds only its id, which
    // FindNext and FindClose use to reach it.
    f.I = ctx.Exec.AddObject(std::move(search), ctx.Exec.Program().FindClass(QStringLiteral("TSearchRec")));
    return 0;
}

} // namespace

// Each property reads the field that Advance last filled, so one object shows a different entry
// after every successful FindNext.
void RegisterSearchRec(TPSCompiler &c)
{
    // Declared writable, as the scripts know it; assigning has no implementation and fails at run time.
    TPSClass *searchRec = c.AddClass(QStringLiteral("TSearchRec"), QStringLiteral("TObject"));
    TPSProperty *time = c.AddProperty(searchRec, QStringLiteral("Time"), QStringLiteral("Integer"), true, true);
    time->Read = [](TPSCallContext &ctx) { ctx.Result->I = SearchRecOf(ctx).Time; };
    TPSProperty *size = c.AddProperty(searchRec, QStringLiteral("Size"), QStringLiteral("Int64"), true, true);
    size->Read = [](TPSCallContext &ctx) { ctx.Result->I = SearchRecOf(ctx).Size; };
    TPSProperty *attr = c.AddProperty(searchRec, QStringLiteral("Attr"), QStringLiteral("Integer"), true, true);
    attr->Read = [](TPSCallContext &ctx) { ctx.Result->I = SearchRecOf(ctx).Attr; };
    TPSProperty *name = c.AddProperty(searchRec, QStringLiteral("Name"), QStringLiteral("string"), true, true);
    name->Read = [](TPSCallContext &ctx) { ctx.Result->S = SearchRecOf(ctx).Name; };
}

// Closes whatever earlier scripts left open. The descriptors are kept for the process and not per
// engine, which is why exec is not needed.
void PrepareRun(TPSExec &exec)
{
    Q_UNUSED(exec);
    CloseLeftHandles();
}

void CloseLeftHandles()
{
    // The set is emptied only after the loop, as erasing during the iteration would invalidate it.
    // It must be emptied, though: the system reuses descriptor numbers, and a stale entry would
    // let a script reach a file the program opened later.
    for (int fd : OpenDescriptors())
        ::close(fd);
    OpenDescriptors().clear();
}

// Builds the table of declarations and handlers. The arguments are numbered from 0 in the order
// declared, and var or out parameters are written through ctx.Args.
std::vector<TRoutine> FileRoutines()
{
    return {
        {"function FileExists(const FileName: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = Exists(ctx.Str(0), false) ? 1 : 0; }},
        {"function DirectoryExists(const Directory: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = Exists(ctx.Str(0), true) ? 1 : 0; }},
        {"function ForceDirectories(Dir: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = !ctx.Str(0).isEmpty() && QDir().mkpath(ctx.Str(0)) ? 1 : 0; }},
        {"function ChangeFileExt(const FileName, Extension: string): string;",
         [](TPSCallContext &ctx) {
             // The new extension is appended as given, dot included: "a.txt" with ".bak" becomes
             // "a.bak". A name without an extension simply gains it.
             const qsizetype dot = ExtensionStart(ctx.Str(0));
             ctx.Result->S = (dot < 0 ? ctx.Str(0) : ctx.Str(0).left(dot)) + ctx.Str(1);
         }},
        {"function ExtractFilePath(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = FilePath(ctx.Str(0)); }},
        {"function ExtractFileDir(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = FileDir(ctx.Str(0)); }},
        // No drive letters here.
        {"function ExtractFileDrive(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S.clear(); }},
        {"function ExtractFileName(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = FileNamePart(ctx.Str(0)); }},
        {"function ExtractFileExt(const FileName: string): string;",
         [](TPSCallContext &ctx) {
             const qsizetype dot = ExtensionStart(ctx.Str(0));
             // The extension includes its dot.
             ctx.Result->S = dot < 0 ? QString() : ctx.Str(0).mid(dot);
         }},
        {"function ExpandFileName(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = ExpandName(ctx.Str(0)); }},
        {"function FileSetDateByHandle(Handle: Integer; Age: Integer): Integer;",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, false);
             time_t when = 0;
             if (fd < 0) {
                 // The result is an error number here, with 0 for success, and not -1 as in the
                 // other handle routines.
                 ctx.Result->I = EBADF;
                 return;
             }
             if (!UnpackTime(static_cast<qint32>(ctx.Int(1)), when)) {
                 ctx.Result->I = EINVAL;
                 return;
             }
             // Sets both access and modification time to the same whole second.
             const struct timespec times[2] = {{when, 0}, {when, 0}};
             ctx.Result->I = ErrnoResult(::futimens(fd, times));
         }},
        {"function FileGetAttr(const FileName: string): Integer;",
         [](TPSCallContext &ctx) { ctx.Result->I = Attributes(ctx.Str(0), false); }},
        {"function FileSetAttr(const FileName: string; Attr: Integer): Integer;",
         [](TPSCallContext &ctx) {
             // Only the write permission follows faReadOnly; the other bits have no meaning here.
             const QByteArray native = Native(ctx.Str(0));
             struct stat st
             {};
             if (::stat(native.constData(), &st) != 0) {
                 ctx.Result->I = errno;
                 return;
             }
             // Keeps the permission bits and drops the file type, which chmod does not take.
             mode_t mode = st.st_mode & 07777;
             // Read-only removes write permission for everyone, while clearing it restores only
             // the owner's: 0664 becomes 0444 and then 0644.
             if (ctx.Int(1) & faReadOnly)
                 mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
             else
                 mode |= S_IWUSR;
             ctx.Result->I = ErrnoResult(::chmod(native.constData(), mode));
         }},
        {"function FileIsReadOnly(const FileName: string): Boolean;",
         [](TPSCallContext &ctx) {
             // A missing file yields -1, which has every bit set and would pass the mask test, so
             // the sign is checked first.
             const int attr = Attributes(ctx.Str(0), false);
             ctx.Result->I = attr >= 0 && (attr & faReadOnly) ? 1 : 0;
         }},
        {"function DeleteFile(const FileName: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = ::unlink(Native(ctx.Str(0)).constData()) == 0 ? 1 : 0; }},
        {"function RenameFile(const OldName, NewName: string): Boolean;",
         [](TPSCallContext &ctx) {
             // POSIX rename would replace an existing file silently; the routine refuses instead.
             struct stat st
             {};
             // Uses lstat so that even a link without a target blocks the new name.
             if (::lstat(Native(ctx.Str(1)).constData(), &st) == 0) {
                 ctx.Result->I = 0;
                 return;
             }
             ctx.Result->I = ::rename(Native(ctx.Str(0)).constData(), Native(ctx.Str(1)).constData()) == 0 ? 1 : 0;
         }},
        {"function FileGetDate(Handle: Integer): Integer;",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, false);
             struct stat st
             {};
             // Returns -1 for a handle that is not open or cannot be queried; a file older than
             // 1980 gives 0 instead.
             ctx.Result->I = fd >= 0 && ::fstat(fd, &st) == 0 ? PackTime(st.st_mtim.tv_sec) : -1;
         }},
        {"function FileSetDate(const FileName: string; Age: Integer): Integer;",
         [](TPSCallContext &ctx) {
             time_t when = 0;
             if (!UnpackTime(static_cast<qint32>(ctx.Int(1)), when)) {
                 ctx.Result->I = EINVAL;
                 return;
             }
             const struct timespec times[2] = {{when, 0}, {when, 0}};
             // Relative names start from the current folder, and with flags 0 a link's target is
             // changed, not the link.
             ctx.Result->I = ErrnoResult(::utimensat(AT_FDCWD, Native(ctx.Str(0)).constData(), times, 0));
         }},
        {"function GetCurrentDir: string;", [](TPSCallContext &ctx) { ctx.Result->S = QDir::currentPath(); }},
        {"function SetCurrentDir(const Dir: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = QDir::setCurrent(ctx.Str(0)) ? 1 : 0; }},
        {"function CreateDir(const Dir: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = ::mkdir(Native(ctx.Str(0)).constData(), 0777) == 0 ? 1 : 0; }},
        {"function RemoveDir(const Dir: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = ::rmdir(Native(ctx.Str(0)).constData()) == 0 ? 1 : 0; }},
        // No UNC or short names here: the expanded name.
        {"function ExpandUNCFileName(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = ExpandName(ctx.Str(0)); }},
        {"function ExtractRelativePath(const BaseName, DestName: string): string;",
         [](TPSCallContext &ctx) {
             // Everything after the last slash of the base is ignored: base "/a/b/x.txt" and
             // destination "/a/c.txt" give "../c.txt". A folder as base therefore needs its
             // trailing slash.
             const QString base = FilePath(ExpandName(ctx.Str(0)));
             ctx.Result->S = QDir(base.isEmpty() ? QStringLiteral("/") : base).relativeFilePath(ExpandName(ctx.Str(1)));
         }},
        {"function ExtractShortPathName(const FileName: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = ExpandName(ctx.Str(0)); }},
        {"function FileSearch(const Name, DirList: string): string;",
         [](TPSCallContext &ctx) {
             ctx.Result->S.clear();
             // The name as given wins over the list, and then comes back unchanged, not expanded.
             if (Exists(ctx.Str(0), false)) {
                 ctx.Result->S = ctx.Str(0);
                 return;
             }
             // Accepts the Linux and the Windows separator, so a folder whose name contains either
             // character cannot be listed.
             static const QRegularExpression separators(QStringLiteral("[:;]"));
             // Takes a copy of each folder because a slash may be appended to it.
             for (QString folder : ctx.Str(1).split(separators, Qt::SkipEmptyParts)) {
                 if (!folder.endsWith(u'/'))
                     folder += u'/';
                 if (Exists(folder + ctx.Str(0), false)) {
                     ctx.Result->S = folder + ctx.Str(0);
                     return;
                 }
             }
         }},
        {"function DiskFree(Drive: Byte): Int64;",
         [](TPSCallContext &ctx) {
             struct statvfs fs
             {};
             // Only drive 0, the current folder, is supported; other numbers give -1. f_bavail
             // counts the blocks open to ordinary users, which can be fewer than all free blocks.
             ctx.Result->I = ctx.Int(0) == 0 && ::statvfs(".", &fs) == 0
                                 ? static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize)
                                 : -1;
         }},
        {"function DiskSize(Drive: Byte): Int64;",
         [](TPSCallContext &ctx) {
             struct statvfs fs
             {};
             // Uses the total block count in the same unit, so the result is comparable with
             // DiskFree.
             ctx.Result->I = ctx.Int(0) == 0 && ::statvfs(".", &fs) == 0
                                 ? static_cast<qint64>(fs.f_blocks) * static_cast<qint64>(fs.f_frsize)
                                 : -1;
         }},
        {"function FileDateToDateTime(FileDate: Integer): TDateTime;",
         [](TPSCallContext &ctx) {
             TDateTimeParts p;
             TDateTime value = 0;
             // A packed 0, as PackLocal returns for early years, has no valid month or day and
             // ends in the conversion error.
             if (!UnpackParts(static_cast<qint32>(ctx.Int(0)), p) || !TryEncodeDateTime(p, value))
                 RaiseConvert(ctx.Exec, QStringLiteral("Invalid argument to date encode"));
             ctx.Result->R = value;
         }},
        {"function DateTimeToFileDate(DateTime: TDateTime): Integer;",
         [](TPSCallContext &ctx) {
             TDateTimeParts p;
             // A date-time that cannot be decoded becomes 0, the same value PackLocal gives for
             // years before 1980.
             try {
                 p = DecodeDateTime(ctx.Real(0));
             } catch (const std::exception &) {
                 ctx.Result->I = 0;
                 return;
             }
             struct tm t
             {};
             // Brings the parts into the offsets PackLocal expects: years from 1900 and months
             // from 0. Milliseconds have no place in the packed form.
             t.tm_year = p.Year - 1900, t.tm_mon = p.Month - 1, t.tm_mday = p.Day;
             t.tm_hour = p.Hour, t.tm_min = p.Minute, t.tm_sec = p.Second;
             ctx.Result->I = PackLocal(t);
         }},
        {"function FileAge(const FileName: string; out FileDateTime: TDateTime): Boolean; ",
         [](TPSCallContext &ctx) {
             struct stat st
             {};
             const bool ok = ::stat(Native(ctx.Str(0)).constData(), &st) == 0;
             // The out parameter is set to 0 on failure, so it does not keep an old value.
             ctx.Args[1]->R = ok ? LocalDateTime(st.st_mtim) : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function FileOpen(const FileName: string; Mode: LongWord): Integer;",
         [](TPSCallContext &ctx) {
             // Linux has no share modes: the share flags above the access mode are ignored.
             static const int access[] = {O_RDONLY, O_WRONLY, O_RDWR};
             // The low two bits choose the access: 0 reads, 1 writes, 2 does both, and 3 is
             // refused with -1. Mode 66, for instance, gives 66 & 3 = 2, read and write.
             const qint64 mode = ctx.Int(1) & 3;
             // The close-on-exec flag keeps programs started later from inheriting the descriptor.
             ctx.Result->I = mode > 2 ? -1 : Track(::open(Native(ctx.Str(0)).constData(), access[mode] | O_CLOEXEC));
         }},
        {"function FileCreate(const FileName: string; Mode: LongWord; Rights: Integer): Integer;",
         [](TPSCallContext &ctx) {
             // Rights of 0 stand for the usual 0666; in either case the umask of the process still
             // removes bits.
             const mode_t rights = ctx.Int(2) == 0 ? 0666 : static_cast<mode_t>(ctx.Int(2));
             ctx.Result->I =
                 Track(::open(Native(ctx.Str(0)).constData(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, rights));
         }},
        {"function FileRead(Handle: Integer; var Buffer: TBytes; Count: LongWord): Integer;",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, true);
             TPSValue &buffer = *ctx.Args[1];
             qint64 count = ctx.Int(2);
             struct stat st
             {};
             // No more than what the file still holds, so that a large count allocates nothing.
             if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                 // Seeking by 0 from the current position reports it without moving it.
                 const off_t at = ::lseek(fd, 0, SEEK_CUR);
                 // With 100 bytes in the file and the position at 90, a count of 4096 shrinks to
                 // 10. Past the end the remainder is held at 0.
                 count = std::min<qint64>(count, std::max<qint64>(0, st.st_size - (at < 0 ? 0 : at)));
             } else {
                 // Pipes and devices have no usable size, so a fixed limit of 64 MiB bounds the
                 // allocation.
                 count = std::min<qint64>(count, 64 * 1024 * 1024);
             }
             QByteArray bytes(static_cast<qsizetype>(count), '\0');
             const ssize_t read = fd < 0 ? -1 : (count == 0 ? 0 : ::read(fd, bytes.data(), bytes.size()));
             // The script's buffer ends up exactly as long as the data read, and empty on an error
             // or at the end of the file.
             bytes.resize(read > 0 ? static_cast<qsizetype>(read) : 0);
             SetBytes(buffer, bytes);
             ctx.Result->I = read;
         }},
        {"function FileWrite(Handle: Integer; var Buffer: TBytes; Count: LongWord): Integer;",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, true);
             const QByteArray bytes = BytesOf(*ctx.Args[1]);
             // Never reads past the buffer, even if the script asks for more bytes than it holds.
             const qint64 count = std::min<qint64>(ctx.Int(2), bytes.size());
             if (count <= 0) {
                 ctx.Result->I = 0;
                 return;
             }
             // The result is the number of bytes actually written, which can be less than
             // requested, or -1.
             ctx.Result->I = fd < 0 ? -1 : ::write(fd, bytes.constData(), static_cast<size_t>(count));
         }},
        {"function FileSeek(Handle: Integer; const Offset: Int64; Origin: Integer): Int64; ",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, false);
             static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
             const qint64 origin = ctx.Int(2);
             // The range test comes first, because origin indexes the table of three.
             ctx.Result->I = fd < 0 || origin < 0 || origin > 2 ? -1 : ::lseek(fd, ctx.Int(1), origins[origin]);
         }},
        {"procedure FileClose(Handle: Integer);",
         [](TPSCallContext &ctx) {
             const int fd = Descriptor(ctx, 0, false);
             // A handle the script does not own is ignored silently; closing it could hit one of
             // the program's files.
             if (fd >= 0) {
                 ::close(fd);
                 // Forgets the number at once, since the next open anywhere in the program may
                 // receive it.
                 OpenDescriptors().erase(fd);
             }
         }},
        {"function FindFirst(const Path: string; Attr: Integer; var F: TSearchRec): Integer;",
         [](TPSCallContext &ctx) { ctx.Result->I = FindFirst(ctx); }},
        {"function FindNext(var F: TSearchRec): Integer;",
         [](TPSCallContext &ctx) {
             // The id may belong to an object of another class; the cast then gives null and the
             // script gets an error.
             auto *search = dynamic_cast<TSearchRecObject *>(ctx.Exec.Object(ctx.Args[0]->I));
             if (!search)
                 ctx.Exec.Raise(QStringLiteral("Invalid type cast."));
             ctx.Result->I = search->Advance() ? 0 : ErrorNoMoreFiles;
         }},
        {"procedure FindClose(var F: TSearchRec);",
         [](TPSCallContext &ctx) {
             // The liveness check avoids freeing an object that is already gone, and 0 is what a
             // failed FindFirst left.
             if (ctx.Args[0]->I != 0 && ctx.Exec.IsLive(ctx.Args[0]->I))
                 ctx.Exec.FreeObject(ctx.Args[0]->I);
             // Makes a second FindClose on the same variable do nothing.
             ctx.Args[0]->I = 0;
         }},
        {"function ExpandFileNameCase(const FileName: string; out MatchFound: TFilenameCaseMatch): string;",
         [](TPSCallContext &ctx) {
             // The positions are the values handed to the script, 0 to 3, so the order must stay
             // as it is.
             enum { mkNone, mkExactMatch, mkSingleMatch, mkAmbiguous };
             const QString expanded = ExpandName(ctx.Str(0));
             // This default stands for an exact match and also when nothing matches.
             ctx.Result->S = expanded;
             ctx.Args[1]->I = mkNone;
             struct stat st
             {};
             if (::lstat(Native(expanded).constData(), &st) == 0) {
                 ctx.Args[1]->I = mkExactMatch;
                 return;
             }
             // Only the last part of the path is compared without regard to case; the folders
             // before it must be spelled exactly.
             const QString folder = FilePath(expanded);
             const QString name = FileNamePart(expanded);
             QStringList matches;
             const QStringList entries = QDir(folder).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
             for (const QString &entry : entries)
                 if (entry.compare(name, Qt::CaseInsensitive) == 0)
                     matches << entry;
             if (matches.isEmpty())
                 return;
             // With several candidates, such as "README" and "Readme" for "readme", the first in
             // name order is returned and flagged as ambiguous.
             ctx.Result->S = folder + matches.first();
             ctx.Args[1]->I = matches.size() == 1 ? mkSingleMatch : mkAmbiguous;
         }},
    };
}

} // namespace Tallowin::PasScriptLibrary
