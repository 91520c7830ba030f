/*
 * The runtime class carries a creation function, so the template can make the document from the
 * class pointer alone.
 */
#include "CKestrovaDoc.h"

constinit const CRuntimeClass CKestrovaDoc::s_runtimeClass{"CKestrovaDoc", &CDocument::s_runtimeClass,
                                                            &AfxCreateObject<CKestrovaDoc>};
constinit const MessageMap CKestrovaDoc::s_messageMap{&CDocument::s_messageMap, {}};

BOOL CKestrovaDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    return TRUE;
}
