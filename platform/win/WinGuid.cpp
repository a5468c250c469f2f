// WinGuid
