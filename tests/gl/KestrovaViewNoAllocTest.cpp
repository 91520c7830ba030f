// Drawing the model, picking and choosing the nearest hit allocate nothing:
// the global operator new is counted around repeated calls.
#include <CKestrovaView.h>
#include <CountingNew.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <WinUser.h>

#include <gtest/gtest.h>

namespace {

TEST(KestrovaViewNoAlloc, DrawingPickingAndChoosingAllocateNothing) {
    ViewHarness<CKestrovaView> harness;
    ASSERT_TRUE(harness.Show(800, 600));
    CKestrovaView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    // With the camera turned, drawing and picking are measured away from the start position.
    view.ApplyRotation(20.0f, 1.0f, 1.0f, 0.0f);

    const GLuint names[CKestrovaView::MAX_SELECTION_NAMES] = {0, CKestrovaView::NAME_LINES, 14};
    // Three selection records, each a name count, the nearest and farthest depth, then the names.
    // The first two tie in depth. The third is nearest at depth 0 and carries eleven names, so the
    // choice also meets a long record.
    const GLuint buffer[] = {3, 10, 20, 0, CKestrovaView::NAME_TRIANGLES, 4,
                             3, 10, 20, 0, CKestrovaView::NAME_POINTS, 6,
                             11, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Row {
        const char* name;
        void (*run)(CKestrovaView& view, const GLuint* pNames, const GLuint* pBuffer);
    };
    const Row rows[] = {
        {"draw, nothing selected",
         [](CKestrovaView& v, const GLuint*, const GLuint*) { v.ProcessScene(CKestrovaView::SCENE_DRAW, nullptr); }},
        {"draw with a highlight",
         [](CKestrovaView& v, const GLuint* pNames, const GLuint*) {
             // The names are stored again in each run, so storing a hit is measured together with
             // the highlighted draw that follows it.
             v.ProcessScene(CKestrovaView::SCENE_APPLY_HIT, pNames);
             v.ProcessScene(CKestrovaView::SCENE_DRAW, nullptr);
         }},
        {"pick a hit", [](CKestrovaView& v, const GLuint*, const GLuint*) { v.PickAt(400, 300); }},
        {"pick nothing", [](CKestrovaView& v, const GLuint*, const GLuint*) { v.PickAt(3, 3); }},
        {"choose among records",
         [](CKestrovaView&, const GLuint*, const GLuint* pBuffer) {
             GLuint result[CKestrovaView::MAX_SELECTION_NAMES];
             CKestrovaView::ChooseNearestHit(pBuffer, 3, result);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first round lets the GL driver build what it caches per state.
        for (int nRound = 0; nRound < 2; ++nRound) {
            // Both rounds are counted but only the second is checked. Its 50 runs must leave the
            // counter where it was, so a single allocation in one of them fails the row.
            const long nBefore = NewCallCount();
            for (int i = 0; i < 50; ++i) row.run(view, names, buffer);
            if (nRound == 1) {
                EXPECT_EQ(NewCallCount() - nBefore, 0);
            }
        }
    }
}

}  // namespace
