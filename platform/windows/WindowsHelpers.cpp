#include "platform/windows/WindowsHelpers.h"

#include <sddl.h>

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty() || text.size() > 0x7fffffff) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    return wide.find(L'\0') == std::wstring::npos ? wide : std::wstring();
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > 0x7fffffff) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD size = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = size > 0 && text != nullptr ? std::wstring(text, size) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : Utf8FromWide(message);
}

std::string LastErrorText() { return SystemErrorText(::GetLastError()); }

std::vector<unsigned char> TokenInfo(HANDLE process, TOKEN_INFORMATION_CLASS kind) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> info(size);
    if (size == 0 || !::GetTokenInformation(token, kind, info.data(), size, &size)) info.clear();
    ::CloseHandle(token);
    return info;
}

namespace {

std::wstring SidOf(HANDLE process) {
    const std::vector<unsigned char> user = TokenInfo(process, TokenUser);
    wchar_t* text = nullptr;
    if (user.empty() || !::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text))
        return {};
    std::wstring sid = text;
    ::LocalFree(text);
    return sid;
}

}  // namespace

std::wstring CurrentUserSid() { return SidOf(::GetCurrentProcess()); }

std::wstring ProcessUserSid(unsigned long processId) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return {};
    std::wstring sid = SidOf(process);
    ::CloseHandle(process);
    return sid;
}

TOwnerOnly::TOwnerOnly(TKind kind) {
    const std::wstring sid = CurrentUserSid();
    if (sid.empty()) return;
    // Protected (P): nothing is inherited from above. A folder's entry is
    // inherited by the files (OI) and folders (CI) made in it.
    const std::wstring descriptor = L"D:P(A;" + std::wstring(kind == TKind::Folder ? L"OICI" : L"") + L";GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &security, nullptr))
        attributes_.lpSecurityDescriptor = security;
}

TOwnerOnly::~TOwnerOnly() {
    if (attributes_.lpSecurityDescriptor) ::LocalFree(attributes_.lpSecurityDescriptor);
}
