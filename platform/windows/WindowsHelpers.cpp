/*
 * Converts between UTF-8 and UTF-16 with the system converters, turns error codes into UTF-8 text,
 * and reads access tokens for the current account's SID and for a peer's account, integrity level
 * and app-container flag. Every token read goes through TokenInfo, which opens and closes its own
 * token handle, and IsTrustedPeer combines three such reads on the peer with one on this process.
 * TOwnerOnly builds an SDDL descriptor granting full access to the current SID alone and frees it
 * with LocalFree when destroyed. TemporaryName and CreateTemporary give a fresh, randomly named
 * file beside a target, and WriteAll pushes every byte into it.
 */
#include "platform/windows/WindowsHelpers.h"

#include <sddl.h>

#include <algorithm>
#include <random>

std::wstring WideFromUtf8(std::string_view text) {
    // An empty view returns empty without calling the system; the length must fit the int the
    // converter takes, so more than 2^31-1 bytes is refused too.
    if (text.empty() || text.size() > 0x7fffffff) return {};
    const int length = static_cast<int>(text.size());
    // This first call, with no buffer, only measures; MB_ERR_INVALID_CHARS makes it return 0 on
    // invalid UTF-8 instead of substituting replacement characters.
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    // A NUL converts like any other character, so a result holding one is dropped whole.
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
    // System messages end in a period and a line break; stripping them lets the text sit inside a
    // sentence of the caller's.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    // A code the system has no text for still yields "error " followed by the decimal code.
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

// The integrity level of process (its mandatory label's last part), or -1.
long long IntegrityOf(HANDLE process) {
    const std::vector<unsigned char> label = TokenInfo(process, TokenIntegrityLevel);
    if (label.empty()) return -1;
    const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
    const UCHAR parts = *::GetSidSubAuthorityCount(sid);
    // The integrity level is the label SID's last sub-authority; a label with no sub-authorities
    // counts as unknown.
    return parts == 0 ? -1 : *::GetSidSubAuthority(sid, parts - 1u);
}

}  // namespace

std::wstring CurrentUserSid() { return SidOf(::GetCurrentProcess()); }

bool IsTrustedPeer(unsigned long processId) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return false;
    const std::wstring sid = SidOf(process);
    const long long level = IntegrityOf(process);
    const std::vector<unsigned char> contained = TokenInfo(process, TokenIsAppContainer);
    ::CloseHandle(process);
    const long long own = IntegrityOf(::GetCurrentProcess());
    // The floor is medium, or this process's own level when that is lower, so a game running at
    // low integrity still accepts peers at its own level.
    const long long least = std::min<long long>(own, SECURITY_MANDATORY_MEDIUM_RID);
    // Each unknown refuses: an empty SID, a level of -1 for either process, or a
    // TokenIsAppContainer answer shorter than a DWORD; the flag must also be zero.
    return !sid.empty() && sid == CurrentUserSid() && level >= 0 && own >= 0 && level >= least &&
           contained.size() >= sizeof(DWORD) && *reinterpret_cast<const DWORD*>(contained.data()) == 0;
}

TOwnerOnly::TOwnerOnly(TKind kind) {
    const std::wstring sid = CurrentUserSid();
    if (sid.empty()) return;
    // Protected (P): nothing is inherited from above. A folder's entry is
    // inherited by the files (OI) and folders (CI) made in it.
    const std::wstring descriptor = L"D:P(A;" + std::wstring(kind == TKind::Folder ? L"OICI" : L"") + L";GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    // If conversion fails the descriptor stays null, and Attributes() then returns nullptr.
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &security, nullptr))
        attributes_.lpSecurityDescriptor = security;
}

TOwnerOnly::~TOwnerOnly() {
    if (attributes_.lpSecurityDescriptor) ::LocalFree(attributes_.lpSecurityDescriptor);
}

bool WriteAll(HANDLE file, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // Each WriteFile takes at most 1 MiB, so the count always fits the DWORD it is passed as.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, data.data() + done, chunk, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

std::wstring TemporaryName(const std::wstring& path) {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t name = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring temporary = path.substr(0, name) + L"." + path.substr(name) + L".";
    // Sixteen hex digits from random_device; e.g. "C:\saves\game.dat" becomes
    // "C:\saves\.game.dat.<16 hex digits>.tmp".
    for (int i = 0; i < 16; ++i) temporary += L"0123456789abcdef"[digit(device)];
    return temporary + L".tmp";
}

HANDLE CreateTemporary(const std::wstring& path, std::wstring& temporary, DWORD access) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(path);
        const HANDLE file = ::CreateFileW(temporary.c_str(), access, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // The error is read at once, before another call can overwrite it.
        const DWORD error = ::GetLastError();
        // Only a name clash tries again; any other failure returns at once with its error still
        // set, and after 100 clashes INVALID_HANDLE_VALUE is returned.
        if (file != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) return file;
    }
    return INVALID_HANDLE_VALUE;
}
