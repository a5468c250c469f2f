// WinNamedObjects
