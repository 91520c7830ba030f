// Objects that receive messages and commands through their message maps.
#pragma once

#include "MessageMap.h"
#include "RuntimeClass.h"

// What the update pass of one command asks its route: enable, check, text.
// The platform builds one per menu item or toolbar button before showing it.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID) noexcept : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool bOn = true) noexcept { m_bEnabled = bOn; }
    virtual void SetCheck(int nCheck = 1) noexcept { m_nCheck = nCheck; }

    UINT m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
};

// Runs the update pass of one command on a route: an update handler decides
// where one exists; otherwise the command is enabled exactly when some table
// on the route handles it, and unchecked.
void AfxUpdateCommandUI(CCmdTarget& route, CCmdUI& cmdUI);

class CCmdTarget : public CObject {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    virtual const MessageMap* GetMessageMap() const noexcept { return &s_messageMap; }

    // Looks the command up along this target's route (its own chain of maps;
    // frames and views override this to forward). CN_COMMAND runs the first
    // handler found; CN_UPDATE_COMMAND_UI runs the first update handler on
    // pCmdUI; CN_QUERY_COMMAND runs nothing. True when a matching entry was
    // found, so "enabled" and "handled" come from the same look-up.
    virtual bool OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI);

    // One target's own look-up (its chain of maps), without any forwarding.
    bool DispatchOwnCommand(UINT nID, int nCode, CCmdUI* pCmdUI);

protected:
    CCmdTarget() = default;
};
