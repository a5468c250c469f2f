// UnicodeString is header-only; this unit keeps the library non-empty until the others land.
