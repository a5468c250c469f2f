// The shell's folder browser reaches its window only through the host the class library
// registers: without one the call fails with ERROR_NOT_SUPPORTED; with one the request reaches
// it whole and its answer comes back.

#include "platform/win/WinShellBrowse.h"

#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

TEST(WinShellBrowseTest, TheCallGoesToTheRegisteredHostOrFails)
{
    Platform::FolderBrowserHost previous = Platform::SetFolderBrowserHost(nullptr);
    SetLastError(0);
    EXPECT_EQ(nullptr, SHBrowseForFolderW(nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());

    BROWSEINFOW info{};
    info.lpszTitle = u"Where";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lParam = 42;
    SetLastError(0);
    EXPECT_EQ(nullptr, SHBrowseForFolderW(&info));
    EXPECT_EQ(DWORD(ERROR_NOT_SUPPORTED), GetLastError()) << "no window without a host";

    const BROWSEINFOW* seen = nullptr;
    Platform::SetFolderBrowserHost([&](BROWSEINFOW& request) {
        seen = &request;
        return ILCreateFromPathW(u"/tmp");
    });
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    EXPECT_EQ(&info, seen);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    EXPECT_EQ(std::u16string(u"/tmp"), std::u16string(path));
    ILFree(chosen);
    Platform::SetFolderBrowserHost(previous);
}
