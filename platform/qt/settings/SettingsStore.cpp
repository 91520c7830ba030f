#include "settings/SettingsStore.h"

#include "SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Instances take turns at the settings folder. The lock goes with the
// descriptor, so a process that dies holding it holds it no more.
class FolderLock {
public:
    explicit FolderLock(const std::string& strDir) noexcept
        : m_fd(::open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0) return;
        for (int i = 0; i < 200; ++i) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(10 * 1000);
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

long long Milliseconds(const timespec& t) noexcept { return t.tv_sec * 1000LL + t.tv_nsec / 1000000; }

// Earlier versions, on the toolkit's own settings store, read the file
// again only when its size or its modification time, to the millisecond,
// has changed, and a file system stamps times from a clock that ticks
// every few milliseconds: two writes of the same size in one tick would
// look like none to such an instance running beside this one. So every
// write leaves a time at least a millisecond later than the one before it.
void MoveModificationTimeOn(const std::string& strPath, const std::optional<timespec>& before) noexcept {
    struct stat st{};
    if (!before || ::stat(strPath.c_str(), &st) != 0 || Milliseconds(st.st_mtim) > Milliseconds(*before)) return;
    const long long nNext = Milliseconds(*before) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(nNext / 1000), static_cast<long>(nNext % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, strPath.c_str(), times, 0);
}

bool IsFolder(const char* pszPath) noexcept {
    struct stat st {};
    return ::stat(pszPath, &st) == 0 && S_ISDIR(st.st_mode);
}

// Why this user cannot write to what st describes at strPath; empty when it
// can. Without any write permission it is read-only for root as well: the
// user made it so on purpose.
std::string WriteProblem(const char* pszWhat, const std::string& strPath, const struct stat& st, int nAccess) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return std::string(pszWhat) + " \"" + strPath + "\" は読み取り専用です。";
    }
    if (::access(strPath.c_str(), nAccess) != 0) {
        return std::string(pszWhat) + " \"" + strPath + "\" に書き込めません。" + SystemErrorText(errno);
    }
    return {};
}

bool WriteAll(int fd, const std::string& strText) noexcept {
    std::size_t nDone = 0;
    while (nDone < strText.size()) {
        const ssize_t n = ::write(fd, strText.data() + nDone, strText.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string SettingsStore::ConfigHome(std::string& strWhy) {
    strWhy.clear();
    // A relative value is to be ignored, as if it were not set.
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig != nullptr && pszConfig[0] == '/') return pszConfig;
    const char* pszHome = std::getenv("HOME");
    if (pszHome == nullptr || *pszHome == '\0') {
        strWhy = "HOME も XDG_CONFIG_HOME もありません";
    } else if (pszHome[0] != '/') {
        strWhy = std::string("HOME の \"") + pszHome + "\" が絶対パスではありません";
    } else if (!IsFolder(pszHome)) {
        strWhy = std::string("ホーム フォルダー \"") + pszHome + "\" がありません";
    } else {
        std::string strHome = pszHome;
        while (strHome.size() > 1 && strHome.back() == '/') strHome.pop_back();
        return (strHome == "/" ? "" : strHome) + "/.config";
    }
    return {};
}

SettingsStore::SettingsStore(const char* lpszKey, const char* lpszAppName) {
    std::string strWhy;
    m_strConfigHome = ConfigHome(strWhy);
    if (m_strConfigHome.empty()) {
        std::fprintf(stderr,
                     "kestrova: 設定の保存先が決まりません (%s)。既定の設定で続けます (設定は保存されません)。\n",
                     strWhy.c_str());
        std::fflush(stderr);
        return;
    }
    m_strPath = m_strConfigHome + "/" + (lpszKey ? lpszKey : "") + "/" + (lpszAppName ? lpszAppName : "") + ".ini";
    if (const std::string strProblem = Problem(m_strPath); !strProblem.empty()) {
        Report(strProblem);
        return;
    }
    std::string strFailure;
    if (!Load(m_file, strFailure)) {
        Report(strFailure);
        return;
    }
    m_bUsable = true;
}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::Problem(const std::string& strPath) {
    const char* pszPath = strPath.c_str();
    struct stat st{};
    if (::lstat(pszPath, &st) != 0) {
        // Nothing there yet: the first write makes it.
        return errno == ENOENT ? std::string() : SystemErrorText(errno);
    }
    if (S_ISLNK(st.st_mode) && ::stat(pszPath, &st) != 0) {
        return errno == ENOENT ? std::string("シンボリック リンクのリンク先がありません。") : SystemErrorText(errno);
    }
    if (std::string strType = NotRegularFileText(st.st_mode); !strType.empty()) return strType;
    if (st.st_size > kMaxBytes) return "設定ファイルとしては大きすぎます (1 MiB まで)。";
    // A regular file cannot block an open; O_NONBLOCK covers one swapped in
    // since the check.
    const int fd = ::open(pszPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    ::close(fd);
    return {};
}

void SettingsStore::Report(const std::string& strProblem) const {
    std::fprintf(stderr, "kestrova: 設定ファイル \"%s\" を使えません。%s既定の設定で続けます (設定は保存されません)。\n",
                 m_strPath.c_str(), strProblem.c_str());
    std::fflush(stderr);
}

bool SettingsStore::Check() {
    if (!m_bUsable) return false;
    const std::string strProblem = Problem(m_strPath);
    if (strProblem.empty()) return true;
    // One message for the run: from here on the store stays unused.
    Report(strProblem);
    m_bUsable = false;
    m_file.clear();
    return false;
}

bool SettingsStore::Load(IniFile& file, std::string& strFailure) const {
    file.clear();
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        strFailure = SystemErrorText(errno);
        return false;
    }
    std::string strText;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            strFailure = SystemErrorText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        strText.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<long long>(strText.size()) > kMaxBytes) {
            ::close(fd);
            strFailure = "設定ファイルとしては大きすぎます (1 MiB まで)。";
            return false;
        }
    }
    ::close(fd);
    file = ParseIni(strText);
    return true;
}

bool SettingsStore::MakeFolders() {
    // The configuration home is made only where its parent is (never a
    // home, nor anything above it); the key's folder beneath it.
    for (const std::string& strDir : {m_strConfigHome, FolderOf(m_strPath)}) {
        if (::mkdir(strDir.c_str(), 0700) == 0 || errno == EEXIST) continue;
        m_strWriteFailure = "設定のフォルダー \"" + strDir + "\" を作れません。" + SystemErrorText(errno);
        return false;
    }
    return true;
}

bool SettingsStore::Save(const IniFile& file) {
    const std::string strText = SerialiseIni(file);
    // Nothing to keep, and nothing the file held is lost by not writing.
    if (strText.empty()) {
        m_strWriteFailure.clear();
        return true;
    }
    // Behind a link the file it names is replaced; the link stays.
    std::string strTarget = m_strPath;
    if (char* pszReal = ::realpath(m_strPath.c_str(), nullptr)) {
        strTarget = pszReal;
        std::free(pszReal);
    }
    const std::string strDir = FolderOf(strTarget);
    struct stat stOld {};
    const bool bExists = ::stat(strTarget.c_str(), &stOld) == 0;
    struct stat stDir {};
    if (::stat(strDir.c_str(), &stDir) != 0) {
        m_strWriteFailure = "設定のフォルダー \"" + strDir + "\" に書き込めません。" + SystemErrorText(errno);
        return false;
    }
    std::string strProblem = bExists ? WriteProblem("設定ファイル", m_strPath, stOld, W_OK) : std::string();
    if (strProblem.empty()) strProblem = WriteProblem("設定のフォルダー", strDir, stDir, W_OK | X_OK);
    if (!strProblem.empty()) {
        m_strWriteFailure = strProblem;
        return false;
    }

    const std::string strBase = strTarget.substr(strDir.size() == 1 ? 1 : strDir.size() + 1);
    std::string strTemp;
    int fd = -1;
    static unsigned s_nSerial = 0;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        strTemp = (strDir == "/" ? "" : strDir) + "/." + strBase + "." + std::to_string(::getpid()) + "." +
                  std::to_string(++s_nSerial);
        fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    const auto fail = [&](int nErrno) {
        if (fd >= 0) ::close(fd);
        ::unlink(strTemp.c_str());
        m_strWriteFailure = "設定ファイル \"" + m_strPath + "\" に書き込めません。" + SystemErrorText(nErrno);
        return false;
    };
    if (fd < 0) return fail(errno);
    if (bExists) {
        // The new file is the old one's in all the user can see of it.
        if (::geteuid() == 0 && ::fchown(fd, stOld.st_uid, stOld.st_gid) != 0) return fail(errno);
        if (::fchmod(fd, stOld.st_mode & 07777) != 0) return fail(errno);
    }
    if (!WriteAll(fd, strText) || ::fsync(fd) != 0) return fail(errno);
    const int nClosed = ::close(fd);
    fd = -1;
    if (nClosed != 0) return fail(errno);
    const std::optional<timespec> before = bExists ? std::optional<timespec>(stOld.st_mtim) : std::nullopt;
    if (::rename(strTemp.c_str(), strTarget.c_str()) != 0) return fail(errno);
    // The rename itself reaches the disk with the folder.
    if (const int dirFd = ::open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    MoveModificationTimeOn(strTarget, before);
    m_strWriteFailure.clear();
    return true;
}

std::optional<std::string> SettingsStore::Value(const char* lpszSection, const char* lpszEntry) const {
    if (!m_bUsable || lpszSection == nullptr || lpszEntry == nullptr) return std::nullopt;
    const IniSection* pSection = FindIniSection(m_file, lpszSection);
    if (pSection == nullptr) return std::nullopt;
    for (const auto& [strName, strValue] : pSection->entries) {
        if (strName == lpszEntry) return strValue;
    }
    return std::nullopt;
}

bool SettingsStore::Update(const std::function<void(IniFile&)>& change) {
    if (!m_bUsable) return false;
    if (!MakeFolders()) return false;
    const FolderLock lock(FolderOf(m_strPath));
    if (!Check()) return false;
    // What the others stored meanwhile: sections and entries this run
    // does not change stay as they are stored now.
    IniFile file;
    if (std::string strFailure; !Load(file, strFailure)) {
        m_strWriteFailure = "設定ファイル \"" + m_strPath + "\" を読み直せません。" + strFailure;
        return false;
    }
    change(file);
    const bool bSaved = Save(file);
    m_file = std::move(file);
    return bSaved;
}

bool SettingsStore::WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    if (lpszSection == nullptr || lpszEntry == nullptr) return false;
    return Update([&](IniFile& file) {
        IniSection* pSection = FindIniSection(file, lpszSection);
        if (pSection == nullptr) {
            if (lpszValue == nullptr) return;
            file.push_back({lpszSection, {}});
            pSection = &file.back();
        }
        ProfileEntries& entries = pSection->entries;
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == lpszEntry; });
        if (lpszValue == nullptr) {
            if (it != entries.end()) entries.erase(it);
        } else if (it != entries.end()) {
            it->second = lpszValue;
        } else {
            entries.emplace_back(lpszEntry, lpszValue);
        }
    });
}

bool SettingsStore::UpdateSection(const char* lpszSection,
                                  const std::function<ProfileEntries(const ProfileEntries&)>& merge) {
    if (lpszSection == nullptr) return false;
    return Update([&](IniFile& file) {
        IniSection* pSection = FindIniSection(file, lpszSection);
        if (pSection == nullptr) {
            file.push_back({lpszSection, {}});
            pSection = &file.back();
        }
        // The section stays, with its header, even when it is left empty.
        pSection->entries = merge(pSection->entries);
    });
}

}  // namespace platform
