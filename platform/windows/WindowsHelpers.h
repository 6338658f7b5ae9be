// What the Windows implementations share, each written once: the system
// speaks UTF-16 where the game's strings are UTF-8, names accounts by their
// security identifiers, and guards what it makes by security descriptors.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// The UTF-16 form of UTF-8 text; empty when the text is empty, is not UTF-8
// or holds a NUL, which would cut a name short where the system reads it.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The system's own text for an error code, in UTF-8, and for GetLastError().
std::string SystemErrorText(unsigned long code);
std::string LastErrorText();

// What the access token of process says of one kind (its account, the
// owner it gives what it makes), as the system lays it out; empty when
// the system does not say.
std::vector<unsigned char> TokenInfo(HANDLE process, TOKEN_INFORMATION_CLASS kind);

// The security identifier of the account this process runs as, as text
// ("S-1-5-21-..."); empty when the system does not say.
std::wstring CurrentUserSid();

// Whether the process may speak for this account's game: it runs as this
// account, not below medium integrity (or this process's own, if lower) and
// not in an app container, so a sandboxed process of the player cannot
// answer for the game or silence it. False where the system does not say.
bool IsTrustedPeer(unsigned long processId);

// Security attributes that admit this account alone, with full access, to
// what is made with them, inheriting nothing from the folder above. A
// folder passes them on to all it will hold. Null attributes when the
// account is unknown.
class TOwnerOnly {
public:
    enum class TKind { Object, Folder };
    explicit TOwnerOnly(TKind kind);
    ~TOwnerOnly();
    TOwnerOnly(const TOwnerOnly&) = delete;
    TOwnerOnly& operator=(const TOwnerOnly&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr; }

private:
    SECURITY_ATTRIBUTES attributes_{sizeof attributes_, nullptr, FALSE};
};


// Writes every byte of data to file; false with the system's error (where
// the system wrote nothing, ERROR_WRITE_FAULT).
bool WriteAll(HANDLE file, std::string_view data);

// Makes a new file, open for writing and shared with nobody, under a
// temporary name beside path: ".NAME.<random>.tmp" in path's folder, a name
// nobody can guess to put anything under it first; CREATE_NEW refuses
// whatever is there all the same, and a link there is never followed. Its
// handle (with access) and its name in temporary; INVALID_HANDLE_VALUE with the system's
// error when none can be made.
HANDLE CreateTemporary(const std::wstring& path, std::wstring& temporary, DWORD access = GENERIC_WRITE);
// A temporary name for something beside path, as CreateTemporary names
// its files.
std::wstring TemporaryName(const std::wstring& path);
