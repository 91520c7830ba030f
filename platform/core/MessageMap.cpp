/*
 * Finds the handler entry for a message or command along a chain of maps.
 */
#include "MessageMap.h"

const MessageEntry* AfxFindMessageEntry(const MessageMap* pMap, UINT nMessage, int nCode, UINT nID) noexcept {
    for (; pMap != nullptr; pMap = pMap->pBaseMap) {
        for (const MessageEntry& entry : pMap->entries) {
            if (entry.nMessage != nMessage || entry.nCode != nCode) continue;
            // Only commands are matched by id; for window messages nID is ignored.
            if (nMessage == WM_COMMAND && (nID < entry.nFirstID || nID > entry.nLastID)) continue;
            return &entry;
        }
    }
    return nullptr;
}
