/*
 * Resolves a command against a target's chain of message maps and runs the entry found, or only
 * reports it for a query.
 */
#include "CCmdTarget.h"

constinit const CRuntimeClass CCmdTarget::s_runtimeClass{"CCmdTarget", &CObject::s_runtimeClass, nullptr};
constinit const MessageMap CCmdTarget::s_messageMap{nullptr, {}};

bool CCmdTarget::DispatchOwnCommand(UINT nID, int nCode, CCmdUI* pCmdUI) {
    // A query looks for the CN_COMMAND entry, so it succeeds exactly where running the command
    // would find a handler.
    const int nLookup = nCode == CN_QUERY_COMMAND ? CN_COMMAND : nCode;
    const MessageEntry* pEntry = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, nLookup, nID);
    if (pEntry == nullptr) return false;
    if (nCode != CN_QUERY_COMMAND) {
        pEntry->pfn(*this, nID, 0, reinterpret_cast<LPARAM>(pCmdUI));
    }
    return true;
}

bool CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchOwnCommand(nID, nCode, pCmdUI);
}

void AfxUpdateCommandUI(CCmdTarget& route, CCmdUI& cmdUI) {
    if (route.OnCmdMsg(cmdUI.m_nID, CN_UPDATE_COMMAND_UI, &cmdUI)) return;
    // Reached only when no update handler matched; the query runs nothing, so it needs no CCmdUI.
    cmdUI.Enable(route.OnCmdMsg(cmdUI.m_nID, CN_QUERY_COMMAND, nullptr));
    cmdUI.SetCheck(0);
}
