// WinRegistry
