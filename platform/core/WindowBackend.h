// The toolkit under the framework, as the framework needs it: it makes the
// native windows (NativeWindow.h), runs the message loop and offers the
// per-user settings store, the file dialogs and message boxes, and the
// keyboard's lock states. One backend
// is installed for a run (the toolkit's, made at start-up; a fake one in
// display-free tests).
#pragma once

#include "AfxTypes.h"
#include "NativeWindow.h"
#include "TestHooks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DialogTemplate;

namespace platform {

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// The per-user settings: sections of named text entries. Every write goes
// to the store at once.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    // The entry's text as written, or nothing when it is not stored.
    virtual std::optional<std::string> Value(const char* lpszSection, const char* lpszEntry) const = 0;
    // Stores one entry (lpszValue null removes it).
    virtual bool WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) = 0;
    // Replaces a whole section by what merge makes of the section as stored
    // now (another instance may have written it meanwhile). False when the
    // store cannot be used or written.
    virtual bool UpdateSection(const char* lpszSection,
                               const std::function<ProfileEntries(const ProfileEntries&)>& merge) = 0;
    // Why the last write failed, in the user's words (whole sentences);
    // empty once a write has succeeded, and for a store that said when it
    // was opened that it keeps nothing.
    virtual std::string WriteFailure() const = 0;
};

enum class FileDialogKind { Open, SaveAs };

// The keyboard's toggle locks as the window system holds them; a lock it
// does not tell (no such indicator, no keyboard) counts as off.
struct KeyLocks {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
    bool operator==(const KeyLocks&) const = default;
};

// Told whenever the window system gives a sign that the lock states may
// have changed: a key pressed or released, the application activated, a
// new state sent on its own. Most signs bring no change; the listener reads
// the states again (ReadKeyLocks) and compares.
class KeyLocksListener {
public:
    virtual void OnKeyLocksMayHaveChanged() = 0;

protected:
    ~KeyLocksListener() = default;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Native windows for pWnd. A view's is an OpenGL surface: in hParent's
    // client area, or top level (cx × cy device pixels when given) without
    // a parent; its title is the class name, by which tools find it.
    virtual NativeWindow* CreateViewWindow(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy) = 0;
    virtual FrameWindowHost* CreateFrameWindow(CWnd* pWnd) = 0;
    // A bar in frame: dwStyle's WS_VISIBLE, CBRS_ALIGN_* (the first side),
    // CBRS_GRIPPER; dwCtrlStyle's TBSTYLE_FLAT. Screen readers know a bar
    // by the name of the View menu item that shows and hides it, which
    // carries the bar's id as its command.
    virtual ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle,
                                       DWORD dwStyle) = 0;
    virtual StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) = 0;
    // A dialog owned by hOwner's top-level window (none: unowned).
    virtual DialogHost* CreateDialogWindow(CWnd* pWnd, const DialogTemplate& dlgTemplate, HWND hOwner) = 0;

    // The native window behind a live handle (null once its window is
    // gone). By default handles are the native windows' own addresses; a
    // window system that makes handles itself looks them up.
    virtual NativeWindow* WindowFromHandle(HWND hWnd) noexcept { return reinterpret_cast<NativeWindow*>(hWnd); }

    // Runs the message loop until QuitMessageLoop; its exit code.
    virtual int RunMessageLoop() = 0;
    virtual void QuitMessageLoop(int nExitCode) noexcept = 0;

    // The settings store under the key and the application's name.
    virtual std::unique_ptr<ProfileStore> OpenProfileStore(const char* lpszKey, const char* lpszAppName) = 0;

    // False where nobody could see or answer a dialog (no real screen).
    virtual bool CanShowDialogs() const noexcept = 0;
    // A file dialog owned by hOwner, showing strFolder, with strName (a
    // file name, no folder) proposed when not empty; the chosen path, empty
    // when cancelled.
    virtual std::string PromptFileName(FileDialogKind nKind, const std::string& strFolder, const std::string& strName,
                                       HWND hOwner) = 0;
    // The user's documents folder as the desktop names it where it exists,
    // else the home folder: where file dialogs start when nothing nearer
    // to the user's work is known.
    virtual std::string DocumentsFolder() const = 0;
    // A warning box with an OK button, owned by hOwner.
    virtual void ShowMessageBox(const std::string& strTitle, const std::string& strText, HWND hOwner) = 0;

    // The file system's rules for paths, by default POSIX's (through the
    // standard library): a path is absolute when it starts at the root;
    // one is made absolute against the current folder and normalised
    // lexically; its canonical form has its links resolved as far as it
    // exists; and two canonical forms name the same file when their bytes
    // are the same.
    virtual bool IsAbsolutePath(std::string_view path) const noexcept { return path.starts_with('/'); }
    virtual std::string AbsolutePath(const std::string& strPath) const;
    virtual std::string CanonicalPath(const std::string& strPath) const;
    virtual bool IsSamePath(std::string_view a, std::string_view b) const noexcept { return a == b; }
    // A file the user opened or saved, for the desktop's own list of recent
    // documents where it keeps one.
    virtual void AddToRecentDocuments(const std::string&) {}

    // The lock states now.
    virtual KeyLocks ReadKeyLocks() noexcept = 0;
    // listener hears of possible changes until it is removed, which it must
    // be before it goes. Watching costs the window system's side a look at
    // every event while anyone listens.
    virtual void AddKeyLocksListener(KeyLocksListener& listener) = 0;
    virtual void RemoveKeyLocksListener(KeyLocksListener& listener) noexcept = 0;

    // The test seams that only the window system's side can carry out
    // (TestHooks.h says what each does).
    virtual void PumpEvents() noexcept = 0;
    virtual bool WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept = 0;
    virtual void ObservePresents(testing::PresentObserver pObserver) noexcept = 0;
    virtual void HoldSelectionWarmUps(bool bHold) noexcept = 0;
};

// The standard library's forms of a path, the backend's defaults: made
// absolute against the current folder and normalised lexically (the path
// as given when that fails), and that with its links resolved as far as
// the path exists.
std::string StandardAbsolutePath(const std::string& strPath);
std::string StandardCanonicalPath(const std::string& strPath);

// The parts of an absolute, normalised path at its last separator ('/',
// and on Windows '\' too): the file's name (the whole path without a
// separator), and the folder it is in (empty without a separator; a root
// keeps its separator: "/", "C:\").
std::string FileNameOf(const std::string& strPath);
std::string FolderOf(const std::string& strPath);

// The installed backend; null before start-up installs one.
WindowBackend* GetBackend() noexcept;
// Installs pBackend (not owned; null uninstalls it).
void SetBackend(WindowBackend* pBackend) noexcept;

}  // namespace platform
