// The process's atom table, which names hot keys: string atoms counted, integer atoms by "#n".

#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

// Exercises the global atom functions with both kinds of name: one test follows a string atom's
// reference count from creation to removal, the other runs integer and malformed names through a
// table of expected results and errors.
TEST(AtomsTest, StringAtomsAreCountedAndCaseInsensitive)
{
    const ATOM atom = GlobalAddAtomW(u"Panecast Start Hot Key");
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(GlobalAddAtomW(u"PANECAST start hot key"), atom);
    // Finding adds no reference, so the count stays at the 2 made by the adds above.
    EXPECT_EQ(GlobalFindAtomW(u"panecast start hot key"), atom);
    EXPECT_NE(GlobalAddAtomW(u"Panecast Stop Hot Key"), atom);
    // Two adds need two deletes.
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Panecast Start Hot Key"), atom);
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtomW(u"Panecast Start Hot Key"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A failed delete returns the atom itself; 0 means success.
    EXPECT_EQ(GlobalDeleteAtom(atom), atom);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(AtomsTest, IntegerAtomsAndBadNames)
{
    struct Case
    {
        const char16_t* name;
        ATOM atom;
        DWORD error;
    };
    // 49151 is 0xBFFF, the last integer atom; 49152 is 0xC000, where string atoms begin.
    const Case cases[] = {
        {u"#1", 1, 0},
        {u"#49151", 0xBFFF, 0},
        {u"#0", 0, ERROR_INVALID_ATOM_NAME},
        {u"#49152", 0, ERROR_INVALID_ATOM_NAME},
        {u"#", 0, ERROR_INVALID_ATOM_NAME},
        {u"", 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared so that an error from the previous row can't pass for this one's.
        SetLastError(0);
        EXPECT_EQ(GlobalAddAtomW(c.name), c.atom) << static_cast<int>(c.name[0]);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The pointer's value is itself the atom, not an address to read.
    EXPECT_EQ(GlobalAddAtomW(reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(42))), 42);
    // One character over the 255 limit.
    EXPECT_EQ(GlobalAddAtomW(std::u16string(256, u'a').c_str()), 0);
    EXPECT_EQ(GlobalDeleteAtom(42), 0); // integer atoms need no delete
}
