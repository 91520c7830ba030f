// What the command line asks the framework to do at start-up. The standard
// parser (CWinApp::ParseCommandLine) feeds it one argument at a time.
//
//   kestrova [TOOLKIT-SWITCHES] [--help | --version] [--] [FILE]
//
// An argument starting with '-' is a switch, up to a lone "--" after which
// every argument is a file name. At most one file name may be given. The
// toolkit's own switches (those the installed toolkit names, Toolkit.h,
// with one dash or two, and their values) are collected for the toolkit,
// which gets nothing else of the command line; so every mistake is found
// before it starts.
#pragma once

#include "AfxTypes.h"

#include <string>
#include <vector>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing = -1 };

    CCommandLineInfo() noexcept = default;
    virtual ~CCommandLineInfo() = default;

    // Feeds argv[1] to argv[argc - 1] to ParseParam: "-x" and "--xyz" are
    // switches (passed without their dashes) until a lone "--"; anything
    // else is a parameter.
    void ParseArguments(int argc, const char* const* argv);

    // One argument: pszParam without its leading dashes when bFlag is true.
    // bLast marks the last argument.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    // True when the line cannot be carried out; m_strError then says why.
    bool HasError() const noexcept { return !m_strError.empty(); }

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;  // the file to open, as given (bytes of the argument)
    bool m_bShowHelp = false;
    bool m_bShowVersion = false;
    std::string m_strError;  // the first problem found, in the user's language
    // The toolkit's switches with their values, in order, as given.
    std::vector<std::string> m_toolkitArguments;

private:
    // The whole argument ParseParam is being fed from ParseArguments, for
    // its messages; null otherwise.
    const char* m_pszArgument = nullptr;
};
