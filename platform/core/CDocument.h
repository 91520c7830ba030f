// Documents: the data a view shows, with a title and a path, and the
// framework's Save and Save As commands.
#pragma once

#include "CCmdTarget.h"

#include <string>

class CView;
class CDocTemplate;
class CArchive;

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
    CDocTemplate* GetDocTemplate() const noexcept { return m_pDocTemplate; }

    const std::string& GetTitle() const noexcept { return m_strTitle; }
    // Sets the title and has the view's frame update its caption.
    virtual void SetTitle(const std::string& strTitle);
    const std::string& GetPathName() const noexcept { return m_strPathName; }
    // Takes strPathName (made absolute) as the document's file; the title
    // becomes the file's name, and with bAddToMRU the path goes to the top
    // of the application's recent-file list.
    virtual void SetPathName(const std::string& strPathName, bool bAddToMRU = true);

    bool IsModified() const noexcept { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) noexcept { m_bModified = bModified; }

    // New: clears the contents and the path. True when the document is ready.
    virtual BOOL OnNewDocument();
    // Open: opens the file for reading (regular files only) and loads it
    // through Serialize. A file that cannot be opened is reported in the
    // framework's words and the document is left exactly as it was.
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Save: creates or truncates the file and stores through Serialize.
    // Failure is reported and leaves the document as it was.
    virtual BOOL OnSaveDocument(const char* lpszPathName);
    // Reads or writes the document's data; the base has none.
    virtual void Serialize(CArchive& ar);
    // Drops the contents before new ones are made or loaded.
    virtual void DeleteContents() {}

    // Saves to lpszPathName, or asks for a path first when it is null or
    // empty. bReplace: the document takes the new path. False when cancelled
    // or failed.
    virtual BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE);

    // Requests a repaint of the document's view (pSender excepted).
    void UpdateAllViews(CView* pSender) noexcept;

    void OnFileSave();
    void OnFileSaveAs();

    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    CView* m_pView = nullptr;

private:
    static const MessageEntry s_messageEntries[];
};
