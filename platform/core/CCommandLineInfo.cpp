/*
 * Sorts the command line into toolkit switches, the framework's own switches and at most one file
 * name. ParseArguments walks argv once, sets the toolkit's share aside and hands the rest to the
 * virtual ParseParam, which records the outcome in the public fields. A mistake does not stop the
 * walk, but only the first one is kept in m_strError.
 */
#include "CCommandLineInfo.h"

#include "Toolkit.h"

#include <cstring>

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    if (pszParam == nullptr) return;
    if (bFlag) {
        if (std::strcmp(pszParam, "help") == 0 || std::strcmp(pszParam, "h") == 0) {
            m_bShowHelp = true;
        } else if (std::strcmp(pszParam, "version") == 0) {
            m_bShowVersion = true;
        } else if (m_strError.empty()) {
            // The switch as the user typed it, dashes and all: without them
            // "-dash.kes" would read as the name of a file.
            m_strError = std::string("不明なオプションです: ") + (m_pszArgument ? m_pszArgument : pszParam);
        }
        return;
    }
    // FileOpen doubles as the mark that a name was already taken: for "a.kes b.kes" the first name
    // stays and the second sets the error.
    if (m_nShellCommand == FileOpen) {
        if (m_strError.empty()) m_strError = "開くファイルは 1 つだけ指定できます。";
        return;
    }
    if (*pszParam == '\0') {
        if (m_strError.empty()) m_strError = "ファイル名が空です。";
        return;
    }
    m_nShellCommand = FileOpen;
    m_strFileName = pszParam;
}

void CCommandLineInfo::ParseArguments(int argc, const char* const* argv) {
    bool bSwitches = true;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        if (pszArg == nullptr) continue;
        const BOOL bLast = i == argc - 1;
        if (bSwitches && std::strcmp(pszArg, "--") == 0) {
            bSwitches = false;
            continue;
        }
        // A lone "-" has no name after its dash, so it falls through and is taken as a file name.
        if (bSwitches && pszArg[0] == '-' && pszArg[1] != '\0') {
            const char* pszName = pszArg + (pszArg[1] == '-' ? 2 : 1);
            // The toolkit is asked first, so a switch it claims does not reach ParseParam.
            const platform::Toolkit* pToolkit = platform::GetToolkit();
            const platform::ToolkitSwitch nKind =
                pToolkit ? pToolkit->FindSwitch(pszName) : platform::ToolkitSwitch::None;
            if (nKind != platform::ToolkitSwitch::None) {
                m_toolkitArguments.emplace_back(pszArg);
                if (nKind != platform::ToolkitSwitch::WithValue) continue;
                if (i + 1 >= argc || argv[i + 1] == nullptr) {
                    if (m_strError.empty()) m_strError = std::string("オプションに値がありません: ") + pszArg;
                    continue;
                }
                // Advancing i consumes the value here, so even one that starts with a dash is not
                // parsed again.
                m_toolkitArguments.emplace_back(argv[++i]);
                continue;
            }
        }
        m_pszArgument = pszArg;
        if (bSwitches && pszArg[0] == '-' && pszArg[1] != '\0') {
            ParseParam(pszArg + (pszArg[1] == '-' ? 2 : 1), TRUE, bLast);
        } else {
            ParseParam(pszArg, FALSE, bLast);
        }
        m_pszArgument = nullptr;
    }
}
