// Small helpers the Windows implementations share: the system speaks
// UTF-16, the game's own strings are UTF-8.
#pragma once

#include <string>
#include <string_view>

// Empty when text is not valid UTF-8 (or empty).
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The system's own text for an error code, in UTF-8, and for GetLastError().
std::string SystemErrorText(unsigned long code);
std::string LastErrorText();

// The security identifier of the account this process runs as, as text
// ("S-1-5-21-..."); empty when the system does not say.
std::wstring CurrentUserSid();
// The same for another process, where this account may ask; else empty.
std::wstring ProcessUserSid(unsigned long processId);

// A security descriptor for a folder, in the system's text form, that admits
// only this account, with full access, to it and all it will hold; empty
// when the account is unknown.
std::wstring OwnerOnlyDescriptor();
