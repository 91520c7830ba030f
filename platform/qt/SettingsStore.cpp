#include "SettingsStore.h"

#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString Key(const char* lpszSection, const char* lpszEntry) {
    return QString::fromUtf8(lpszSection) + QLatin1Char('/') + QString::fromUtf8(lpszEntry);
}

std::string Text(const QVariant& value) {
    // An unquoted comma in a hand-edited file makes the INI reader split
    // the value into a list; the text as written is what was meant.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                    : value.toString();
    return QFile::encodeName(text).toStdString();
}

// Instances take turns at the settings folder. The lock goes with the
// descriptor, so a process that dies holding it holds it no more.
class FolderLock {
public:
    explicit FolderLock(const QString& dir) noexcept
        : m_fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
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

// The toolkit's store reads the file again only when its size or its
// modification time, to the millisecond, has changed, and a file system
// stamps times from a clock that ticks every few milliseconds: two writes
// of the same size in one tick would look like none to the other
// instances. So every write leaves a time at least a millisecond later
// than the one before it.
void MoveModificationTimeOn(const std::string& strPath, const std::optional<timespec>& before) noexcept {
    struct stat st{};
    if (!before || ::stat(strPath.c_str(), &st) != 0 || Milliseconds(st.st_mtim) > Milliseconds(*before)) return;
    const long long nNext = Milliseconds(*before) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(nNext / 1000), static_cast<long>(nNext % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, strPath.c_str(), times, 0);
}

}  // namespace

SettingsStore::SettingsStore(const char* lpszKey, const char* lpszAppName) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString path = home + QLatin1Char('/') + QString::fromUtf8(lpszKey) + QLatin1Char('/') +
                         QString::fromUtf8(lpszAppName) + QStringLiteral(".ini");
    m_strPath = QFile::encodeName(path).toStdString();
    if (home.isEmpty()) {
        std::fprintf(stderr, "kestrova: 設定の保存先が決まりません (HOME も XDG_CONFIG_HOME もありません)。既定の設定で続けます (設定は保存されません)。\n");
        return;
    }
    // Reading starts as the toolkit's store is made, so it is made only once
    // the file is known to be harmless.
    if (const std::string strProblem = Problem(m_strPath); !strProblem.empty()) {
        Report(strProblem);
        return;
    }
    m_pSettings = std::make_unique<QSettings>(path, QSettings::IniFormat);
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
    if (m_pSettings == nullptr) return false;
    const std::string strProblem = Problem(m_strPath);
    if (strProblem.empty()) return true;
    // One message for the run: from here on the store stays unused.
    Report(strProblem);
    m_pSettings.reset();
    return false;
}

std::optional<std::string> SettingsStore::Value(const char* lpszSection, const char* lpszEntry) const {
    if (m_pSettings == nullptr || lpszSection == nullptr || lpszEntry == nullptr) return std::nullopt;
    const QVariant value = m_pSettings->value(Key(lpszSection, lpszEntry));
    if (!value.isValid()) return std::nullopt;
    return Text(value);
}

bool SettingsStore::Update(const std::function<void(QSettings&)>& change) {
    if (m_pSettings == nullptr) return false;
    const QString dir = QFileInfo(QFile::decodeName(m_strPath.c_str())).absolutePath();
    QDir().mkpath(dir);
    const FolderLock lock(dir);
    if (!Check()) return false;
    // The store's status keeps its first error for good; a store made afresh
    // (which reads the file again) lets this write's own result show.
    if (m_pSettings->status() != QSettings::NoError) {
        m_pSettings = std::make_unique<QSettings>(m_pSettings->fileName(), QSettings::IniFormat);
    }
    // What the others stored meanwhile: with no change of ours pending, a
    // sync reads the file again.
    m_pSettings->sync();
    struct stat st{};
    const std::optional<timespec> before =
        ::stat(m_strPath.c_str(), &st) == 0 ? std::optional<timespec>(st.st_mtim) : std::nullopt;
    change(*m_pSettings);
    m_pSettings->sync();
    MoveModificationTimeOn(m_strPath, before);
    // A format error of the file as read does not stop the new contents from being written.
    return m_pSettings->status() != QSettings::AccessError;
}

bool SettingsStore::WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    if (lpszSection == nullptr || lpszEntry == nullptr) return false;
    return Update([&](QSettings& settings) {
        const QString key = Key(lpszSection, lpszEntry);
        if (lpszValue == nullptr) {
            settings.remove(key);
        } else {
            settings.setValue(key, QFile::decodeName(lpszValue));
        }
    });
}

bool SettingsStore::UpdateSection(const char* lpszSection,
                                  const std::function<ProfileEntries(const ProfileEntries&)>& merge) {
    if (lpszSection == nullptr) return false;
    return Update([&](QSettings& settings) {
        const QString section = QString::fromUtf8(lpszSection);
        ProfileEntries stored;
        settings.beginGroup(section);
        for (const QString& entry : settings.childKeys()) stored.emplace_back(entry.toStdString(), Text(settings.value(entry)));
        settings.endGroup();
        const ProfileEntries entries = merge(stored);
        settings.remove(section);
        for (const auto& [strEntry, strValue] : entries) {
            settings.setValue(section + QLatin1Char('/') + QString::fromUtf8(strEntry), QFile::decodeName(strValue.c_str()));
        }
    });
}

}  // namespace platform
