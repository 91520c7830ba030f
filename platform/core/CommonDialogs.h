// Internal: the framework's own file dialogs and error messages. Only
// platform sources include this header.
//
// Every error message goes to standard error ("kestrova: ..."), and is also
// shown in a message box unless dialogs are suppressed: the backend says
// that nobody could see or answer one (WindowBackend::CanShowDialogs).
// With dialogs suppressed a file dialog counts as cancelled, so nothing
// ever waits for a user who is not there.
#pragma once

#include "WindowBackend.h"

#include <string>

namespace platform {

enum class FileError { Open, Save };

// Asks for a file: Open wants an existing file, SaveAs proposes the file
// name of strProposal (a path or a title). The dialog starts in
// FileDialogFolder(strCurrentPath). The chosen path (bytes as the file
// system takes them), or empty when cancelled; a path chosen is the run's
// last folder used from then on (CWinApp::NoteFileUsed). Test answers
// queued through the test hooks come first.
std::string PromptFileName(FileDialogKind nKind, const std::string& strProposal, const std::string& strCurrentPath);

// Where a file dialog starts: the folder of strCurrentPath (the current
// document's file), else the folder of the file last used in this run,
// else the user's documents folder (the backend's); a folder that is no
// longer there is passed over. Never the process's working directory.
std::string FileDialogFolder(const std::string& strCurrentPath);

// The framework's words for a file that could not be opened or saved.
std::string FileErrorText(FileError nError, const char* lpszPathName, const std::string& strReason);

// Reports an error in the framework's words (see above); without bShowBox
// on standard error only. Returns once the user has dismissed the message
// box, or at once when none is shown.
void ReportError(const std::string& strText, bool bShowBox = true);

bool DialogsSuppressed() noexcept;

}  // namespace platform
