// Where the framework's file dialogs start, on a backend with no window
// system that keeps what each dialog was asked to show: beside the current
// document's file, else in the folder last used in the run, else in the
// user's documents folder; never in the process's working directory.
#include "FakeBackend.h"

#include <CDocument.h>
#include <CSingleDocTemplate.h>
#include <CWinApp.h>
#include <CountedDocClasses.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// One run of the framework: application, template and backend, whose file
// dialogs show (to the fake) and are cancelled unless answered.
struct Session {
    Session() {
        m_backend.m_bCanShowDialogs = true;
        m_pTemplate = new CSingleDocTemplate(128, &CTestDoc::s_runtimeClass, &CTestFrame::s_runtimeClass,
                                             &CTestView::s_runtimeClass);
        m_app.AddDocTemplate(m_pTemplate);
    }
    ~Session() {
        if (m_app.m_pMainWnd != nullptr) m_app.m_pMainWnd->DestroyWindow();
    }
    void Open(const fs::path& path) { Keep(m_pTemplate->OpenDocumentFile(path.c_str())); }
    void New() { Keep(m_pTemplate->OpenDocumentFile(nullptr)); }
    // File > Open, with answer (if any) chosen in its dialog.
    void OpenCommand(const std::string& strAnswer = {}) {
        if (!strAnswer.empty()) m_backend.m_fileAnswers.push_back(strAnswer);
        m_app.OnFileOpen();
    }

    void Keep(CDocument* pDoc) {
        if (pDoc != nullptr) m_pDoc = pDoc;
    }

    fake::Backend m_backend;
    CWinApp m_app{"FileDialogFolderTest"};
    CSingleDocTemplate* m_pTemplate = nullptr;
    CDocument* m_pDoc = nullptr;  // the one document, once made
};

class FileDialogFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("KESTROVA_NO_DIALOGS");
        m_root = testsupport::MakeTempDir("kestrova-dialog-folder");
        fs::create_directory(m_root / "b");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path m_root;
};

TEST_F(FileDialogFolderTest, OpenAndSaveAsStartBesideTheDocumentElseInTheLastFolderElseInDocuments) {
    struct Row {
        const char* name;
        std::function<void(Session&, const fs::path&)> before;
        std::string folder;  // under m_root; "" for the documents folder
        std::string proposal;
    };
    const Row rows[] = {
        {"a new run's untitled document", [](Session& run, const fs::path&) { run.New(); }, "", "無題"},
        {"a document with a file", [](Session& run, const fs::path& root) { run.Open(root / "a" / "model.kes"); }, "a",
         "model.kes"},
        {"a document with a file, another folder chosen since",
         [](Session& run, const fs::path& root) {
             run.Open(root / "a" / "model.kes");
             // Chosen, but it cannot be opened: the document stays.
             run.OpenCommand((root / "b" / "missing.kes").string());
         },
         "a", "model.kes"},
        {"untitled after a file was opened",
         [](Session& run, const fs::path& root) {
             run.Open(root / "a" / "model.kes");
             run.New();
         },
         "a", "無題"},
        {"untitled after a folder was chosen",
         [](Session& run, const fs::path& root) {
             run.New();
             run.OpenCommand((root / "b" / "missing.kes").string());
         },
         "b", "無題"},
        {"a document whose folder has gone",
         [](Session& run, const fs::path& root) {
             run.Open(root / "a" / "model.kes");
             run.OpenCommand((root / "b" / "missing.kes").string());
             fs::remove_all(root / "a");
         },
         "b", "model.kes"},
        {"untitled after the last folder used has gone",
         [](Session& run, const fs::path& root) {
             run.Open(root / "a" / "model.kes");
             run.New();
             fs::remove_all(root / "a");
         },
         "", "無題"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Some rows remove it.
        fs::create_directory(m_root / "a");
        std::ofstream(m_root / "a" / "model.kes") << "x";
        Session run;
        row.before(run, m_root);
        ASSERT_NE(run.m_pDoc, nullptr);
        const std::string strFolder =
            row.folder.empty() ? run.m_backend.m_strDocuments : (m_root / row.folder).string();
        const std::size_t nAsked = run.m_backend.m_fileDialogs.size();
        run.OpenCommand();
        run.m_pDoc->OnFileSaveAs();
        const auto& asked = run.m_backend.m_fileDialogs;
        ASSERT_EQ(asked.size(), nAsked + 2);
        EXPECT_EQ(asked[nAsked].nKind, platform::FileDialogKind::Open);
        EXPECT_EQ(asked[nAsked].strFolder, strFolder) << "Open";
        EXPECT_EQ(asked[nAsked].strName, "");
        EXPECT_EQ(asked[nAsked + 1].nKind, platform::FileDialogKind::SaveAs);
        EXPECT_EQ(asked[nAsked + 1].strFolder, strFolder) << "Save As";
        EXPECT_EQ(asked[nAsked + 1].strName, row.proposal) << "a name of its own, without a folder";
    }
}

}  // namespace
