#include "start/ProcessResources.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// The least number of descriptors (ulimit -n) a start needs: the release
// build started reliably from 18 on, with the few a launcher passes on.
constexpr rlim_t MIN_DESCRIPTORS = 64;

// The least memory (ulimit -v and -d, in KiB) a start needs. The OpenGL
// driver (llvmpipe) starts a thread per core, each with a stack and memory
// of its own: the release build started reliably from about 400 MB with one
// such thread, 650 MB with 15 and 900 MB with 32. This is half as much
// again.
rlim_t MinMemoryKib() noexcept {
    const long nCores = ::sysconf(_SC_NPROCESSORS_ONLN);
    const rlim_t nThreads = nCores < 1 ? 1 : nCores > 64 ? 64 : static_cast<rlim_t>(nCores);
    return (640 + 24 * nThreads) * 1024;
}

[[noreturn]] void OnOutOfMemory() {
    // Nothing here may allocate; write() needs nothing.
    static constexpr char MESSAGE[] = "kestrova: メモリが足りなくなったため終了します。\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    ::_exit(1);
}

// The address space (ulimit -v) and the data segment with every private
// writable mapping (ulimit -d), each of which the start needs as much of.
bool CheckMemory() noexcept {
    struct MemoryLimit {
        int nResource;
        const char* pszSaid;
    };
    static constexpr MemoryLimit LIMITS[] = {
        {RLIMIT_AS, "アドレス空間の上限 (ulimit -v)"},
        {RLIMIT_DATA, "データ領域の上限 (ulimit -d)"},
    };
    const rlim_t nNeededKib = MinMemoryKib();
    bool bEnough = true;
    for (const MemoryLimit& entry : LIMITS) {
        rlimit limit{};
        if (::getrlimit(entry.nResource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        // Each thread that allocates gets a malloc arena of its own that
        // reserves 64 MiB of address space ahead, and the driver starts a
        // thread per core: under a limit those reservations take what the
        // libraries need (with 15 cores the start failed now and then even
        // with 3.2 GB of it, with one arena it needed 0.65 GB). One arena
        // makes the limit count what is used, whatever the cores
        // (StartEnvironmentTest's rows of just enough memory fail without it).
        mallopt(M_ARENA_MAX, 1);
        if (limit.rlim_cur / 1024 >= nNeededKib) continue;
        std::fprintf(
            stderr,
            "kestrova: メモリが足りないため起動できません: %s が %llu KiB です。少なくとも %llu KiB 必要です。\n",
            entry.pszSaid, static_cast<unsigned long long>(limit.rlim_cur / 1024),
            static_cast<unsigned long long>(nNeededKib));
        bEnough = false;
    }
    return bEnough;
}

bool CheckDescriptors() noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= MIN_DESCRIPTORS) return true;
    // The soft limit is there to be raised by a program that needs more, up
    // to the hard one, so a low soft limit alone stops nothing. Only to what
    // a start needs: children inherit it.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= MIN_DESCRIPTORS) {
        const rlim_t nSoft = limit.rlim_cur;
        limit.rlim_cur = MIN_DESCRIPTORS;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
        limit.rlim_cur = nSoft;
    }
    std::fprintf(
        stderr,
        "kestrova: ファイル記述子が足りないため起動できません: 開けるファイル記述子の上限 (ulimit -n) が %llu です。"
        "少なくとも %llu 必要です。\n",
        static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(MIN_DESCRIPTORS));
    return false;
}

}  // namespace

bool OpenStandardDescriptors() noexcept {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower ones are open by now, so this one is the lowest free.
        const int fdNull = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (fdNull < 0) return false;
        if (fdNull != fd) {
            const bool bMoved = ::dup2(fdNull, fd) == fd;
            ::close(fdNull);
            if (!bMoved) return false;
        }
    }
    return true;
}

bool CheckResourceLimits() noexcept {
    const bool bDescriptors = CheckDescriptors();
    const bool bMemory = CheckMemory();
    std::fflush(stderr);
    if (!bDescriptors || !bMemory) return false;
    // An allocation that fails from here on would otherwise throw through
    // the toolkit's event handlers or leave a thread it waits for unstarted.
    std::set_new_handler(&OnOutOfMemory);
    return true;
}

}  // namespace platform
