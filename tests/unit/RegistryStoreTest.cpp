// The settings in the user's registry: what is written reads back (text in
// UTF-16 there, any Unicode), a section is replaced by what merge makes of
// it as stored now, and a key that cannot be written says why in Japanese.
#include <RegistryStore.h>
#include <Win32Backend.h>
#include <Win32Window.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

// A key of this process's own under HKEY_CURRENT_USER\Software, gone after
// the test: test binaries run at once in one prefix.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strKey = "KestrovaTest-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_strAppPath = "Software\\" + m_strKey + "\\Kestrova";
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, platform::win32::Wide("Software\\" + m_strKey).c_str());
    }

    std::unique_ptr<platform::ProfileStore> Open() {
        return platform::win32::Win32Backend().OpenProfileStore(m_strKey.c_str(), "Kestrova");
    }

    // The value as the registry holds it, read past the store.
    std::wstring RawValue(const std::string& strSection, const std::string& strEntry, DWORD& dwType) {
        std::wstring value(256, L'\0');
        DWORD cbData = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        dwType = REG_NONE;
        const LONG nError = ::RegGetValueW(
            HKEY_CURRENT_USER, platform::win32::Wide(m_strAppPath + "\\" + strSection).c_str(),
            platform::win32::Wide(strEntry).c_str(), RRF_RT_ANY | RRF_NOEXPAND, &dwType, value.data(), &cbData);
        if (nError != ERROR_SUCCESS) return L"<" + std::to_wstring(nError) + L">";
        value.resize(cbData / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return value;
    }

    // Writes as another instance would, past this store.
    void WriteRaw(const std::string& strSection, const std::string& strEntry, const std::wstring& value) {
        HKEY hKey = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, platform::win32::Wide(m_strAppPath + "\\" + strSection).c_str(),
                                    0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(hKey, platform::win32::Wide(strEntry).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>((value.size() + 1) * 2));
        ::RegCloseKey(hKey);
    }

    std::string m_strKey;
    std::string m_strAppPath;
};

TEST_F(RegistryStoreTest, WhatIsWrittenReadsBackAsUtf16TextInTheApplicationsKey) {
    struct Row {
        const char* name;
        const char* value;
        const wchar_t* stored;
    };
    const Row rows[] = {
        {"ASCII", "plain", L"plain"},
        {"empty", "", L""},
        {"Japanese path", "C:\\データ\\ファイル.kst", L"C:\\\u30C7\u30FC\u30BF\\\u30D5\u30A1\u30A4\u30EB.kst"},
        {"beyond the basic plane", "\xF0\x9D\x84\x9E clef", L"\xD834\xDD1E clef"},
    };
    const std::unique_ptr<platform::ProfileStore> pStore = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(pStore->WriteValue("Settings", row.name, row.value)) << pStore->WriteFailure();
        EXPECT_EQ(pStore->WriteFailure(), "");
        EXPECT_EQ(pStore->Value("Settings", row.name), std::optional<std::string>(row.value));
        DWORD dwType = REG_NONE;
        EXPECT_EQ(RawValue("Settings", row.name, dwType), row.stored);
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
    }
    // A fresh store reads the same: nothing was only kept in memory.
    EXPECT_EQ(Open()->Value("Settings", "Japanese path"), std::optional<std::string>("C:\\データ\\ファイル.kst"));
    ASSERT_TRUE(pStore->WriteValue("Settings", "ASCII", nullptr));
    EXPECT_EQ(pStore->Value("Settings", "ASCII"), std::nullopt);
    EXPECT_EQ(pStore->Value("Settings", "never written"), std::nullopt);
    EXPECT_EQ(pStore->Value("No Such Section", "ASCII"), std::nullopt);
}

TEST_F(RegistryStoreTest, UpdateSectionMergesWithWhatIsStoredNowAndLeavesExactlyTheResult) {
    const std::unique_ptr<platform::ProfileStore> pStore = Open();
    ASSERT_TRUE(pStore->WriteValue("Recent File List", "File1", "C:\\mine.kst"));
    // Another instance writes meanwhile.
    WriteRaw("Recent File List", "File1", L"C:\\\u4ED6.kst");
    WriteRaw("Recent File List", "File2", L"C:\\old.kst");
    platform::ProfileEntries seen;
    ASSERT_TRUE(pStore->UpdateSection("Recent File List", [&](const platform::ProfileEntries& stored) {
        seen = stored;
        return platform::ProfileEntries{{"File1", "C:\\mine.kst"}, {"File2", "C:\\他.kst"}};
    }));
    std::sort(seen.begin(), seen.end());
    const platform::ProfileEntries expectedSeen{{"File1", "C:\\他.kst"}, {"File2", "C:\\old.kst"}};
    EXPECT_EQ(seen, expectedSeen);
    EXPECT_EQ(pStore->Value("Recent File List", "File1"), std::optional<std::string>("C:\\mine.kst"));
    EXPECT_EQ(pStore->Value("Recent File List", "File2"), std::optional<std::string>("C:\\他.kst"));
    // A shorter result leaves no entry of the old one behind.
    ASSERT_TRUE(pStore->UpdateSection("Recent File List",
                                      [](const platform::ProfileEntries&) { return platform::ProfileEntries{}; }));
    EXPECT_EQ(pStore->Value("Recent File List", "File1"), std::nullopt);
    EXPECT_EQ(pStore->Value("Recent File List", "File2"), std::nullopt);
    // A section not there yet is made.
    ASSERT_TRUE(pStore->UpdateSection("New Section", [](const platform::ProfileEntries& stored) {
        EXPECT_TRUE(stored.empty());
        return platform::ProfileEntries{{"Entry", "値"}};
    }));
    EXPECT_EQ(Open()->Value("New Section", "Entry"), std::optional<std::string>("値"));
}

// The application's key made volatile (gone at the next log-on): the system
// refuses any lasting section under it, as it would refuse a key the user
// may not write. The store says so in Japanese, naming the key, and is
// fine again after a write that succeeds.
TEST_F(RegistryStoreTest, AKeyThatCannotBeWrittenIsToldInJapanese) {
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, platform::win32::Wide(m_strAppPath).c_str(), 0, nullptr,
                                REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
    const std::unique_ptr<platform::ProfileStore> pStore = Open();
    const std::string strKey = "HKEY_CURRENT_USER\\" + m_strAppPath + "\\Recent File List";
    struct Row {
        const char* name;
        std::function<bool()> write;
    };
    const Row rows[] = {
        {"one value", [&] { return pStore->WriteValue("Recent File List", "File1", "C:\\a.kst"); }},
        {"a whole section",
         [&] {
             return pStore->UpdateSection("Recent File List",
                                          [](const platform::ProfileEntries& stored) { return stored; });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.write());
        const std::string strFailure = pStore->WriteFailure();
        EXPECT_NE(strFailure.find("設定のレジストリ キー \"" + strKey + "\" を作れません。"), std::string::npos)
            << strFailure;
        EXPECT_TRUE(strFailure.ends_with("。")) << strFailure;
        EXPECT_EQ(pStore->Value("Recent File List", "File1"), std::nullopt);
    }
    // Volatile sections may be written; the failure is then forgotten.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, platform::win32::Wide(m_strAppPath + "\\Other").c_str(), 0, nullptr,
                                REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
    EXPECT_TRUE(pStore->WriteValue("Other", "Entry", "x"));
    EXPECT_EQ(pStore->WriteFailure(), "");
}

}  // namespace
