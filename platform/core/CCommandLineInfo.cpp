#include "CCommandLineInfo.h"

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

namespace {

// The switches the toolkit documents for its applications (the window
// system's and its widgets'), and whether each takes the next argument as
// its value. A few also come as "-name=value".
struct ToolkitSwitch {
    const char* pszName;
    bool bTakesValue;
};
constexpr ToolkitSwitch kToolkitSwitches[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},   {"geometry", true},           {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true}, {"session", true},         {"style", true},         {"stylesheet", true},
    {"reverse", false},  {"widgetcount", false},
};
constexpr const char* kToolkitValueForms[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The switch without its dashes (one or two) when the toolkit takes it.
const ToolkitSwitch* FindToolkitSwitch(const char* pszName) noexcept {
    for (const ToolkitSwitch& entry : kToolkitSwitches) {
        if (std::strcmp(pszName, entry.pszName) == 0) return &entry;
    }
    return nullptr;
}

bool IsToolkitValueForm(const char* pszName) noexcept {
    for (const char* pszForm : kToolkitValueForms) {
        if (std::strncmp(pszName, pszForm, std::strlen(pszForm)) == 0) return true;
    }
    return false;
}

}  // namespace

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
        if (bSwitches && pszArg[0] == '-' && pszArg[1] != '\0') {
            const char* pszName = pszArg + (pszArg[1] == '-' ? 2 : 1);
            if (IsToolkitValueForm(pszName)) {
                m_toolkitArguments.emplace_back(pszArg);
                continue;
            }
            if (const ToolkitSwitch* pSwitch = FindToolkitSwitch(pszName)) {
                m_toolkitArguments.emplace_back(pszArg);
                if (!pSwitch->bTakesValue) continue;
                if (i + 1 >= argc || argv[i + 1] == nullptr) {
                    if (m_strError.empty()) m_strError = std::string("オプションに値がありません: ") + pszArg;
                    continue;
                }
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
