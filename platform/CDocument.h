// Documents: the data a view shows, with a title and a path.
#pragma once

#include "CCmdTarget.h"

#include <string>

class CView;
class CDocTemplate;
class CArchive;

// Carries only title, path, modified flag and view link. A derived class adds the content and
// overrides the virtual hooks, whose versions here report success without touching a file.
class CDocument : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CDocument() noexcept = default;
    ~CDocument() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    void AddView(CView* pView) noexcept;
    void RemoveView(CView* pView) noexcept;
    CView* GetFirstView() const noexcept { return m_pView; }

    const std::string& GetTitle() const noexcept { return m_strTitle; }
    virtual void SetTitle(const std::string& strTitle);
    const std::string& GetPathName() const noexcept { return m_strPathName; }
    // Replaces the title too, with the last part of the path, so a title of one's own must be set
    // afterwards.
    virtual void SetPathName(const std::string& strPathName, bool bAddToMRU = true);

    bool IsModified() const noexcept { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) noexcept { m_bModified = bModified; }

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    virtual BOOL OnSaveDocument(const char* lpszPathName);
    virtual void Serialize(CArchive& ar);

    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    void UpdateAllViews() noexcept;

    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    // Not owned. While it is set, the view's m_pDocument points back here; change it through
    // AddView and RemoveView to keep both ends matched.
    CView* m_pView = nullptr;
};
