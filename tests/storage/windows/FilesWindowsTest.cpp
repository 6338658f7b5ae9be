// The whole-file writes in what only Windows files have: access rules of
// their own, which a replaced file keeps.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/windows/AccessRules.h"
#include "platform/windows/WindowsHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/storage/windows/Descriptor.h"

namespace {

std::wstring Sddl(PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                                &text, nullptr))
        return {};
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

// The access rules of the file at path, as text; empty when unreadable.
std::wstring RulesOf(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    std::wstring text = Sddl(descriptor);
    ::LocalFree(descriptor);
    return text;
}

// Only the rules set on the file itself are carried over, with whether it
// cut off its folder's: the inherited ones come from the folder anyway.
TEST(AccessRulesTest, KeepsTheFilesOwnRulesAndItsCutFromTheFolder) {
    const struct {
        const wchar_t* descriptor;
        bool kept;
        const wchar_t* rules;
        bool isProtected;
    } cases[] = {
        {L"D:P(A;;FA;;;SY)", true, L"D:(A;;FA;;;SY)", true},
        {L"D:P", true, L"D:", true},
        {L"D:AI(A;;FR;;;WD)(A;ID;FA;;;SY)(A;ID;FA;;;BA)", true, L"D:(A;;FR;;;WD)", false},
        {L"D:AI(D;;FR;;;BU)(A;ID;FA;;;SY)", true, L"D:(D;;FR;;;BU)", false},
        {L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)", false, L"", false},
        {L"O:BA", false, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.descriptor, c.descriptor + wcslen(c.descriptor)));
        TDescriptor descriptor(c.descriptor);
        ASSERT_NE(descriptor.Value, nullptr);
        std::vector<unsigned char> rules;
        bool isProtected = !c.isProtected;
        ASSERT_EQ(OwnAccessRules(descriptor.Value, rules, isProtected), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(isProtected, c.isProtected);
        SECURITY_DESCRIPTOR made{};
        ASSERT_TRUE(::InitializeSecurityDescriptor(&made, SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(::SetSecurityDescriptorDacl(&made, TRUE, reinterpret_cast<PACL>(rules.data()), FALSE));
        EXPECT_EQ(Sddl(&made), c.rules);
    }
}

// A file the player made private stays private after a save replaced it,
// where the system keeps the rules a program sets on a file.
TEST(AccessRulesTest, AReplacedFileKeepsItsOwnRules) {
    const std::filesystem::path folder = MakeTempFolder("tollyra-rules-");
    ASSERT_FALSE(folder.empty());
    const std::wstring path = folder.wstring() + L"\\tollyra.sav";
    ASSERT_TRUE(WriteFileAtomically(Utf8FromWide(path), "old"));
    const std::wstring me = CurrentUserSid();
    ASSERT_FALSE(me.empty());
    TDescriptor ownerOnly(L"D:P(A;;FA;;;" + me + L")");
    BOOL present = FALSE, defaulted = FALSE;
    PACL rules = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(ownerOnly.Value, &present, &rules, &defaulted));
    ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, rules, nullptr),
              ERROR_SUCCESS);
    const std::wstring before = RulesOf(path);
    const bool kept = before.find(L"WD)") == std::wstring::npos;
    if (kept) {
        ASSERT_TRUE(WriteFileAtomically(Utf8FromWide(path), "new"));
        EXPECT_EQ(RulesOf(path), before);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!kept) GTEST_SKIP() << "the system keeps no rules set on a file";
}

}  // namespace
