// The choice of the nearest hit record, on hand-made selection buffers.
#include <CKestrovaView.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using Names = std::array<GLuint, CKestrovaView::MAX_SELECTION_NAMES>;

constexpr GLuint P = CKestrovaView::NAME_POINTS;
constexpr GLuint L = CKestrovaView::NAME_LINES;
constexpr GLuint T = CKestrovaView::NAME_TRIANGLES;
constexpr GLuint HALF = 0x80000000u;  // window depth 0.5, which converts to 1.0
// Fills the result before a call. No expected result in the table contains it, so a slot that was
// never written shows up as a mismatch.
constexpr GLuint UNTOUCHED = 0xDEADBEEFu;

struct Record {
    GLuint nMinDepth;
    GLuint nMaxDepth;
    std::vector<GLuint> names;
};

// The model's own records: base name 0, group, index.
Record Hit(GLuint nMaxDepth, GLuint nGroup, GLuint nIndex, GLuint nMinDepth = 0) {
    return {nMinDepth, nMaxDepth, {0, nGroup, nIndex}};
}

// For records whose name count is the point of the row: none, one, ten or eleven names instead of
// the usual three. The minimum depth is 0.
Record Named(GLuint nMaxDepth, std::initializer_list<GLuint> names) { return {0, nMaxDepth, names}; }

// Lays the records end to end as OpenGL selection does: name count, minimum depth, maximum depth,
// then the names. Hit(1000, T, 4) becomes the six words 3, 0, 1000, 0, T, 4. Records differ in
// length, so a reader finds the next one only by stepping over the number of names given in the
// first word.
std::vector<GLuint> Buffer(const std::vector<Record>& records) {
    std::vector<GLuint> words;
    for (const Record& r : records) {
        words.push_back(static_cast<GLuint>(r.names.size()));
        words.push_back(r.nMinDepth);
        words.push_back(r.nMaxDepth);
        words.insert(words.end(), r.names.begin(), r.names.end());
    }
    // Words past the last record must never be read as one.
    words.insert(words.end(), 16, 0xFFFFFFFFu);
    return words;
}

Names Untouched() {
    Names n;
    n.fill(UNTOUCHED);
    return n;
}

// The slots after the given names are 0, which is what the rows require of the unused part of a
// result. The list must not hold more than MAX_SELECTION_NAMES entries, as the copy does not
// check.
Names Expect(std::initializer_list<GLuint> names) {
    Names n{};
    std::copy(names.begin(), names.end(), n.begin());
    return n;
}

struct Case {
    const char* name;
    std::vector<Record> records;
    Names expected;
};

// Depths are compared after conversion to single precision, where 2^31 stands for 1.0. From 2^31
// up to 2^32 neighbouring floats are 256 apart in depth words, so 2^31 + 100 and 2^31 + 128 both
// become 2^31 and tie, while 2^31 + 129 becomes 2^31 + 256 and is farther. A tie goes to the
// smaller group name, and if that is equal too, to the record met first.
TEST(ChooseNearestHit, ChoosesByMaximumDepthThenGroupThenBufferOrder) {
    const std::vector<GLuint> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Where a row needs a clearly nearer record it subtracts 0x1000, which is far more than
    // rounding can hide. The skipped record of eleven names has depth 0, so it would win if it
    // took part. The rows with one name or none win their tie because a missing group counts as 0,
    // below NAME_POINTS.
    const Case cases[] = {
        {"single record: its names, the slots after them zeroed", {Hit(1000, T, 4)}, Expect({0, T, 4})},
        {"maximum depth decides, not minimum",
         {Hit(0x90000000u, T, 1, /*min*/ 0x10000000u), Hit(0x80000000u, T, 2, /*min*/ 0x60000000u)},
         Expect({0, T, 2})},
        {"a nearer record wins over a smaller group name", {Hit(0x70000000u, P, 0), Hit(0x60000000u, T, 9)},
         Expect({0, T, 9})},
        {"equal depth: point before edge before face, face met first",
         {Hit(HALF, T, 4), Hit(HALF, L, 14), Hit(HALF, P, 6)}, Expect({0, P, 6})},
        {"equal depth: point before edge before face, point met first",
         {Hit(HALF, P, 6), Hit(HALF, L, 14), Hit(HALF, T, 4)}, Expect({0, P, 6})},
        {"equal depth, equal group: the lower index drawn first stays",
         {Hit(HALF, L, 3), Hit(HALF, L, 7)}, Expect({0, L, 3})},
        {"equal depth, equal group: whichever came first stays", {Hit(HALF, L, 7), Hit(HALF, L, 3)},
         Expect({0, L, 7})},
        {"depth words 2^31 and 2^31 + 100 are equally near", {Hit(HALF, L, 1), Hit(HALF + 100, P, 2)},
         Expect({0, P, 2})},
        {"2^31 + 128 lies halfway and rounds to even, to 1.0", {Hit(HALF, L, 1), Hit(HALF + 128, P, 2)},
         Expect({0, P, 2})},
        {"2^31 + 129 rounds up and is farther", {Hit(HALF, L, 1), Hit(HALF + 129, P, 2)}, Expect({0, L, 1})},
        {"2^31 + 384 lies halfway and rounds up to even, beyond 2^31 + 256",
         {Hit(HALF + 256, T, 1), Hit(HALF + 384, P, 2)}, Expect({0, T, 1})},
        {"the far plane converts to 2.0 and loses to anything nearer", {Hit(0xFFFFFFFFu, P, 0), Hit(0xFFFFFF00u, T, 1)},
         Expect({0, T, 1})},
        {"a record of 11 names is skipped and the walk goes on after it",
         {Record{0, 0, eleven}, Hit(HALF, T, 2)}, Expect({0, T, 2})},
        {"a record of exactly 10 names takes part, all 10 copied",
         {Hit(HALF, T, 2), Named(HALF - 0x1000, {0, L, 3, 4, 5, 6, 7, 8, 9, 10})},
         Expect({0, L, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"a shorter winner zeroes the slots a longer one had filled",
         {Named(HALF, {0, L, 3, 4, 5, 6}), Hit(HALF - 0x1000, T, 2)}, Expect({0, T, 2})},
        {"a record of one name competes with name 1 as 0", {Hit(HALF, P, 1), Named(HALF, {5})}, Expect({5})},
        {"a record of no names competes with name 1 as 0 and clears the result", {Hit(HALF, P, 1), Named(HALF, {})},
         Expect({})},
        {"name 1 compares unsigned", {Named(HALF, {0, 0x80000000u, 1}), Named(HALF, {0, 0x7FFFFFFFu, 2})},
         Expect({0, 0x7FFFFFFFu, 2})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<GLuint> buffer = Buffer(row.records);
        // Starting from the marker instead of zeros proves that the zeros after the winner's names
        // were written by the call.
        Names result = Untouched();
        // The count is in records, not in words of the buffer.
        CKestrovaView::ChooseNearestHit(buffer.data(), static_cast<GLuint>(row.records.size()), result.data());
        EXPECT_EQ(result, row.expected);
    }
}

// With no record to choose, nothing is written, not even zeros, so a caller has to give the result
// a meaningful value beforehand.
TEST(ChooseNearestHit, LeavesResultUntouchedWhenEveryRecordHasTooManyNames) {
    const std::vector<GLuint> eleven = {0, L, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<GLuint> buffer = Buffer({Record{0, 100, eleven}, Record{0, 50, eleven}});
    Names result = Untouched();
    CKestrovaView::ChooseNearestHit(buffer.data(), 2, result.data());
    EXPECT_EQ(result, Untouched());
}

TEST(ChooseNearestHit, ReadsOnlyTheGivenNumberOfRecords) {
    // A nearer record sits after the counted ones.
    const std::vector<GLuint> buffer = Buffer({Hit(HALF, T, 1), Hit(0, P, 0)});
    // The second record has depth 0 and the smaller group name, so it would win if it were read.
    // Only the count of 1 keeps it out.
    Names result = Untouched();
    CKestrovaView::ChooseNearestHit(buffer.data(), 1, result.data());
    EXPECT_EQ(result, Expect({0, T, 1}));
}

}  // namespace
