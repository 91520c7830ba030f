// When the early driver load may search the driver's own libraries first:
// only while every allocator entry and the standard streams the process
// uses are the C and C++ libraries' own, and nothing is preloaded. The same
// source is three binaries (CMakeLists.txt): a plain one, one that replaces
// operator new and delete, and one that replaces malloc and free; the two
// replacements must be told from the plain process by what the dynamic
// linker finds, not by any switch.
#include <DriverWarmUp.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

FILE** ProgramStderr();

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime replaces the allocator of every binary.
constexpr bool kPlainProcessOwnsItsAllocator = false;
#else
constexpr bool kPlainProcessOwnsItsAllocator = KESTROVA_EXPECT_OWN_ALLOCATOR;
#endif

// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* pszName, const char* pszValue) : m_name(pszName) {
        if (const char* pszOld = std::getenv(pszName)) {
            m_old = pszOld;
            m_bHad = true;
        }
        if (pszValue != nullptr) {
            setenv(pszName, pszValue, 1);
        } else {
            unsetenv(pszName);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (m_bHad) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad = false;
};

TEST(DriverBindingTest, OnlyAProcessWithTheLibrariesOwnEntryPointsAndNothingPreloadedMayBindTheDriverToItself) {
    const ScopedVariable noPreload("LD_PRELOAD", nullptr);
    const ScopedVariable noAudit("LD_AUDIT", nullptr);
    const ScopedVariable noSwitch("KESTROVA_DRIVER_WARMUP", nullptr);
    EXPECT_EQ(platform::DriverMayBindToItself(), kPlainProcessOwnsItsAllocator);

    struct Row {
        const char* name;
        const char* value;
    };
    // Each of these alone rules it out; an empty one does not.
    const Row rows[] = {{"LD_PRELOAD", "libm.so.6"}, {"LD_AUDIT", "libm.so.6"},
                        {"KESTROVA_DRIVER_WARMUP", "global-driver"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            const ScopedVariable set(row.name, row.value);
            EXPECT_FALSE(platform::DriverMayBindToItself());
        }
        const ScopedVariable empty(row.name, "");
        EXPECT_EQ(platform::DriverMayBindToItself(), kPlainProcessOwnsItsAllocator);
    }
}

TEST(DriverBindingTest, AReassignedStandardStreamRulesItOut) {
    const ScopedVariable noPreload("LD_PRELOAD", nullptr);
    const ScopedVariable noAudit("LD_AUDIT", nullptr);
    const ScopedVariable noSwitch("KESTROVA_DRIVER_WARMUP", nullptr);
    // The program holds its own copy of the pointer (ProgramStreams.cpp),
    // which the driver, bound to itself, would not see.
    void* pC = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(pC, nullptr);
    ASSERT_NE(static_cast<void*>(ProgramStderr()), dlsym(pC, "stderr"));
    dlclose(pC);
    FILE* const pSaved = *ProgramStderr();
    FILE* pOther = std::tmpfile();
    ASSERT_NE(pOther, nullptr);
    *ProgramStderr() = pOther;
    const bool bWithOther = platform::DriverMayBindToItself();
    *ProgramStderr() = pSaved;
    std::fclose(pOther);
    EXPECT_FALSE(bWithOther);
    EXPECT_EQ(platform::DriverMayBindToItself(), kPlainProcessOwnsItsAllocator);
}

}  // namespace
