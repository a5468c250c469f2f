// WinString
