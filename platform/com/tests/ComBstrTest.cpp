/*
 * Checks who owns what in the BSTR and VARIANT holders. Texts are followed by comparing pointers
 * and contents through copy, move, detach and attach. Variants hold a stack object whose reference
 * count shows at each step whether a holder took, passed on or gave back a reference.
 */
#include "platform/com/ComBstr.h"
#include "platform/win/Unknwn.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// An object that only counts its references, so a holder's copies, moves and clears show.
struct Counted : IUnknown
{
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, so a Counted can live on the stack. It must outlive the
    // variants that hold it.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

Com::Variant Holding(Counted& object)
{
    Com::Variant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;
    // The fields are set by hand, so the reference the variant will release must be added by hand
    // too: refs goes from 1 to 2.
    object.AddRef();
    return v;
}

TEST(ComBstrTest, HoldsCopiesAndHandsOverTexts)
{
    const char16_t withZero[] = {u'a', 0, u'b'};
    // The explicit length carries the text past its embedded zero; a search for the terminator
    // would stop after one character.
    const Com::Bstr zeros(withZero, 3);
    EXPECT_EQ(zeros.Length(), 3u);
    EXPECT_EQ(zeros.Str(), std::u16string(withZero, 3));

    const Com::Bstr none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.View(), u"");
    EXPECT_EQ(none.Copy(), nullptr);
    EXPECT_FALSE(Com::Bstr(static_cast<const OLECHAR*>(nullptr)));
    const Com::Bstr empty(u"");
    EXPECT_TRUE(empty) << "an allocated empty text is not the null BSTR";
    EXPECT_TRUE(empty.Empty());

    // A copy is a string of its own; a detached one belongs to the caller.
    Com::Bstr text(std::u16string(u"Clip 1"));
    BSTR copy = text.Copy();
    ASSERT_NE(copy, text.Get());
    EXPECT_EQ(Com::TakeBstr(copy), u"Clip 1");
    BSTR handed = text.Detach();
    EXPECT_FALSE(text);
    EXPECT_EQ(Com::Bstr::Attach(handed).Str(), u"Clip 1");

    // Moves leave the source null; Out() lets a call replace the text.
    Com::Bstr first(u"first");
    Com::Bstr second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.View(), u"first");
    first = std::move(second);
    EXPECT_EQ(first.View(), u"first");
    *first.Out() = SysAllocString(u"second");
    // Out() gives the address of the holder's BSTR, so the string stored through it now belongs to
    // first.
    EXPECT_EQ(first.View(), u"second");
    first.Reset(SysAllocString(u"third"));
    EXPECT_EQ(first.Str(), u"third");
}

TEST(ComVariantTest, CopiesMovesAndClearsCountTheirReferences)
{
    Counted object;
    {
        Com::Variant held = Holding(object);
        EXPECT_EQ(object.refs, 2u);
        Com::Variant copy(held);
        EXPECT_EQ(object.refs, 3u) << "a copy holds a reference of its own";
        Com::Variant moved(std::move(copy));
        EXPECT_EQ(object.refs, 3u) << "a move takes the reference along";
        EXPECT_EQ(copy.vt, VT_EMPTY);
        Com::Variant assigned;
        assigned = held;
        EXPECT_EQ(object.refs, 4u);
        assigned = Com::Variant::FromText(u"text");
        EXPECT_EQ(object.refs, 3u) << "the value replaced is cleared";
        EXPECT_EQ(assigned.vt, VT_BSTR);
        EXPECT_EQ(std::u16string(assigned.bstrVal, SysStringLen(assigned.bstrVal)), u"text");
        VARIANT* out = moved.Out();
        EXPECT_EQ(object.refs, 2u) << "Out() clears before the call fills it";
        EXPECT_EQ(out->vt, VT_EMPTY);

        VARIANT raw = held.Detach();
        EXPECT_EQ(held.vt, VT_EMPTY);
        EXPECT_EQ(object.refs, 2u) << "the detached value keeps its reference";
        Com::Variant adopted = Com::Variant::Attach(raw);
        EXPECT_EQ(raw.vt, VT_EMPTY);
        EXPECT_EQ(adopted.punkVal, &object);
    }
    // Here moved and assigned no longer hold the object, held was detached and copy was moved
    // from. Only adopted releases on leaving the block, taking refs from 2 to 1.
    EXPECT_EQ(object.refs, 1u) << "every holder released what it held";
}

} // namespace
