#include "start/ToolkitEnd.h"

#include "WindowSystem.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// A workaround for a fault of Qt 6.4's Wayland plug-in (measured with
// 6.4.2): its connection has two reader threads. The main one reads on
// behalf of the user-interface thread, which prepares each read
// (wl_display_prepare_read) and then wakes it. When the toolkit is torn down
// in the short time between that wake-up and the reader thread taking it,
// the reader sees its stop flag and ends without cancelling the read; the
// connection then counts a reader that will never read, the second
// (frame-event) thread blocks in wl_display_read_events for good as soon as
// the compositor sends anything, and the teardown waits for that thread
// forever: the process never exits. It shows as a run of the GL layer on
// Wayland that ends only at its time-out: UpdateWindowTest.wayland in
// ctest -L wayland on a loaded machine, whose stacks then show the
// user-interface thread in ~QWaylandDisplay waiting for the one reader
// thread left, blocked in wl_display_read_events. Under 15 busy loops,
// without this 4 of 46 runs of the gl layer's 16 Wayland tests hung, each
// time in UpdateWindowTest.wayland; with it, none of 94.
//
// A reader thread that has reached poll() holds the prepared read itself
// and cancels it when stopped; so the teardown is safe once every such
// thread is in poll(). The threads are found by the name the toolkit gives
// them and their state read from /proc. Where that cannot be read, or the
// threads do not settle in a second, the teardown goes ahead as it would
// have without this. It runs on Wayland with Qt 6.4 only, the version the
// fault was seen with; others are left alone until one is shown to need it.

namespace platform {

namespace {

// The toolkit's name for its reader threads, as the kernel keeps it (15
// characters at most).
constexpr char kReaderName[] = "WaylandEventThr";

// Reads a small /proc file whole; false when it cannot be read.
bool ReadSmallFile(const char* pszPath, char* pBuffer, std::size_t nSize) {
    const int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t nRead = ::read(fd, pBuffer, nSize - 1);
    ::close(fd);
    if (nRead <= 0) return false;
    pBuffer[nRead] = '\0';
    return true;
}

bool IsWaitingInPoll(long nSyscall) {
#ifdef SYS_poll
    if (nSyscall == SYS_poll) return true;
#endif
    return nSyscall == SYS_ppoll;
}

enum class Readers { settled, busy, unknown };

Readers ReaderState() {
    DIR* pTasks = ::opendir("/proc/self/task");
    if (pTasks == nullptr) return Readers::unknown;
    Readers state = Readers::settled;
    while (const dirent* pEntry = ::readdir(pTasks)) {
        if (pEntry->d_name[0] == '.') continue;
        char szPath[sizeof "/proc/self/task//syscall" + sizeof pEntry->d_name];
        char szText[128];
        std::snprintf(szPath, sizeof szPath, "/proc/self/task/%s/comm", pEntry->d_name);
        if (!ReadSmallFile(szPath, szText, sizeof szText)) continue;
        if (std::strncmp(szText, kReaderName, sizeof kReaderName - 1) != 0) continue;
        // The first field is the number of the system call the thread is
        // blocked in, or "running".
        std::snprintf(szPath, sizeof szPath, "/proc/self/task/%s/syscall", pEntry->d_name);
        if (!ReadSmallFile(szPath, szText, sizeof szText)) {
            state = Readers::unknown;
            break;
        }
        char* pEnd = nullptr;
        const long nSyscall = std::strtol(szText, &pEnd, 10);
        if (pEnd == szText || !IsWaitingInPoll(nSyscall)) state = Readers::busy;
    }
    ::closedir(pTasks);
    return state;
}

}  // namespace

void SettleToolkitReaders() noexcept {
    if (CurrentWindowSystem() != WindowSystem::Wayland) return;
    // The toolkit that runs, which may be newer than the one built against.
    const QVersionNumber version = QLibraryInfo::version();
    if (version.majorVersion() != 6 || version.minorVersion() != 4) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ReaderState() == Readers::busy && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace platform
