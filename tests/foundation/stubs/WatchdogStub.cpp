// A stand-in for the outside watchdog program: appends what it was started with to the file
// named by $TALLOWIN_WATCHDOG_REPORT, in one write: its arguments, whether it leads a
// session of its own, where its standard streams go and which descriptors it holds.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>

#include <unistd.h>

namespace {

std::string LinkTarget(const std::string &path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    return length < 0 ? std::string("?") : std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

int main(int argc, char *argv[])
{
    const char *reportPath = std::getenv("TALLOWIN_WATCHDOG_REPORT");
    if (reportPath == nullptr || *reportPath == '\0') {
        return 2;
    }
    std::string report = "argc=" + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) {
        report += "arg" + std::to_string(i) + "=" + argv[i] + "\n";
    }
    report += std::string("session-leader=") + (::getsid(0) == ::getpid() ? "yes" : "no") + "\n";
    for (int fd = 0; fd <= 2; ++fd) {
        report += "fd" + std::to_string(fd) + "=" + LinkTarget("/proc/self/fd/" + std::to_string(fd)) + "\n";
    }
    std::string descriptors;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) {
                continue;
            }
            descriptors += descriptors.empty() ? "" : ",";
            descriptors += entry->d_name;
        }
        ::closedir(dir);
    }
    report += "fds=" + descriptors + "\nend\n";
    const int out = ::open(reportPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) {
        return 3;
    }
    const ssize_t written = ::write(out, report.data(), report.size());
    ::close(out);
    return written == static_cast<ssize_t>(report.size()) ? 0 : 4;
}
