// WinVersion
