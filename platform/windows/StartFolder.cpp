#include "platform/StartFolder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/Process.h"

// %LOCALAPPDATA%\Tollyra: the player's own data, which stays on this
// machine (saves and a leader table are no settings to roam with the
// profile), and never beside the program, which may lie where the
// player cannot write.
std::filesystem::path PlayerFolderPath() {
    wchar_t* local = nullptr;
    std::filesystem::path folder;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local) == S_OK)
        folder = std::filesystem::path(local) / L"Tollyra";
    ::CoTaskMemFree(local);
    return folder;
}

std::vector<std::filesystem::path> TemporaryBases() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD size = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (size == 0 || size > MAX_PATH) return {};
    return {std::filesystem::path(std::wstring(buffer, size))};
}

TStartFolder EnterPlayerFolder() {
    // The shipped pictures lie beside tollyra.exe.
    return EnterPreparedFolder(LauncherFile(nullptr).parent_path(), PlayerFolderPath(), TemporaryBases());
}
