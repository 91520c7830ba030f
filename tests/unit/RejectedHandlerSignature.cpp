// Compiled by the build's checks, never linked: a handler whose signature
// does not match its message must not compile; the same map with the right
// signature must (so the failure is the signature's, not the file's).
#include <CWnd.h>

class CProbeWnd : public CWnd {
public:
#ifdef KESTROVA_RIGHT_SIGNATURE
    void OnSize(UINT nType, int cx, int cy);
#else
    void OnSize(int cx, int cy);
#endif
    static const MessageEntry s_messageEntries[];
};

constinit const MessageEntry CProbeWnd::s_messageEntries[] = {
    On<WM_SIZE, &CProbeWnd::OnSize>(),
};
