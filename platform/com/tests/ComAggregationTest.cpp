/*
 * Exercises COM aggregation with a class table holding one class that can be aggregated and one
 * that cannot. COuter asks the table for a class factory, creates the inner with itself as the
 * controlling object, and keeps the inner's own unknown in inner_. FindInterface then offers the
 * inner's interfaces as if they were the outer's, and references to them count on the outer. The
 * tests watch that count, the IUnknown identity and a process-wide flag that tells whether the
 * inner has been destroyed.
 */
#include "platform/com/Com.h"
#include "platform/testing/HResultText.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

namespace {

using Com::ComPtr;

constexpr GUID kInnerClass = Platform::GuidLiteral("{A6D2F2DE-10B3-4394-B11A-4B737159CF6C}");
constexpr GUID kPlainClass = Platform::GuidLiteral("{27BC9B26-B257-46BE-ADB0-2C98326C4110}");

// One flag serves the whole process: the CInner constructor clears it and the destructor sets it.
// With two CInner objects alive it would only tell about the one made or destroyed last.
bool& InnerGone()
{
    static bool gone = false;
    return gone;
}

// The aggregatable server object: it offers ISupportErrorInfo.
class CInner : public Com::AggregatableObject<ISupportErrorInfo>
{
public:
    explicit CInner(IUnknown* outer = nullptr) : AggregatableObject(outer) { InnerGone() = false; }
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

protected:
    ~CInner() override { InnerGone() = true; }
};

class CPlain : public Com::ComObject<ISupportErrorInfo>
{
public:
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
};

// The callers pass the table's length as a literal 2, so a new entry needs those calls changed
// too. The entry for CInner names a second creator for use under an outer; the one for CPlain
// leaves it out, and the CLASS_E_NOAGGREGATION cases rest on that.
const Com::ClassEntry kClasses[] = {
    {&kInnerClass, nullptr, u"Inner", u"Both", &Com::CreateObject<CInner>, &Com::CreateAggregatable<CInner>},
    {&kPlainClass, nullptr, u"Plain", u"Both", &Com::CreateObject<CPlain>},
};

// The outer object: IPropertyNotifySink of its own, and the inner's interfaces through the
// inner's non-delegating unknown, which it keeps.
class COuter : public Com::ComObject<IPropertyNotifySink>
{
public:
    HRESULT Aggregate(REFCLSID clsid, REFIID riid)
    {
        ComPtr<IClassFactory> factory;
        HRESULT hr =
            Com::GetClassObjectFromTable(kClasses, 2, clsid, IID_IClassFactory, factory.PutVoid(), nullptr);
        if (FAILED(hr)) {
            return hr;
        }
        // The outer hands itself over as the controlling unknown. The riid must be IID_IUnknown
        // for this to succeed, because only the inner's own unknown can be kept in inner_ without
        // its calls being sent back to the outer.
        return factory->CreateInstance(static_cast<IPropertyNotifySink*>(this), riid, inner_.PutVoid());
    }
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
    ULONG Count()
    {
        // IUnknown has no call that merely reads the count, so a reference is taken and the count
        // left after giving it back is returned.
        AddRef();
        return Release();
    }
    ComPtr<IUnknown> inner_;

protected:
    void* FindInterface(REFIID riid) override
    {
        void* found = nullptr;
        if (inner_ && SUCCEEDED(inner_->QueryInterface(riid, &found))) {
            // ComObject adds the reference of the answer; the inner's QueryInterface added one too.
            static_cast<IUnknown*>(found)->Release();
        }
        return found;
    }
};

IUnknown* Identity(IUnknown* p)
{
    ComPtr<IUnknown> u;
    EXPECT_HRESULT(S_OK, p->QueryInterface(IID_IUnknown, u.PutVoid()));
    // The reference taken here ends with u, so the result is good only for comparing addresses
    // while the caller still holds the object.
    return u.Get();
}

TEST(ComAggregationTest, ClassesOfferAggregationOnlyWhenTheyCan)
{
    struct Case
    {
        const char* what;
        const GUID* clsid;
        bool outer;
        const IID* riid;
        HRESULT result;
    };
    const Case cases[] = {
        {"aggregatable, alone", &kInnerClass, false, &IID_ISupportErrorInfo, S_OK},
        {"aggregatable, for IUnknown", &kInnerClass, true, &IID_IUnknown, S_OK},
        {"aggregatable, for another interface", &kInnerClass, true, &IID_ISupportErrorInfo,
         CLASS_E_NOAGGREGATION},
        {"not aggregatable", &kPlainClass, true, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {"not aggregatable, alone", &kPlainClass, false, &IID_ISupportErrorInfo, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<COuter> outer = ComPtr<COuter>::Adopt(new COuter);
        if (c.outer) {
            EXPECT_HRESULT(c.result, outer->Aggregate(*c.clsid, *c.riid));
            // A refused creation must leave inner_ null, or FindInterface would go on to use it.
            EXPECT_EQ(static_cast<bool>(outer->inner_), SUCCEEDED(c.result));
            continue;
        }
        ComPtr<IClassFactory> factory;
        ASSERT_HRESULT(S_OK, Com::GetClassObjectFromTable(kClasses, 2, *c.clsid, IID_IClassFactory,
                                                          factory.PutVoid(), nullptr));
        ComPtr<ISupportErrorInfo> alone;
        ASSERT_HRESULT(c.result, factory->CreateInstance(nullptr, *c.riid, alone.PutVoid()));
        EXPECT_EQ(Identity(alone.Get()), static_cast<IUnknown*>(alone.Get())) << "its own identity";
        EXPECT_FALSE(alone.As<IPropertyNotifySink>());
    }
}

TEST(ComAggregationTest, TheAggregateIsOneObjectToItsClients)
{
    ComPtr<COuter> outer = ComPtr<COuter>::Adopt(new COuter);
    ASSERT_HRESULT(S_OK, outer->Aggregate(kInnerClass, IID_IUnknown));
    IUnknown* outerIdentity = Identity(static_cast<IPropertyNotifySink*>(outer.Get()));
    // Measured after the aggregation, so whatever the set-up left on the outer belongs to the
    // baseline.
    const ULONG before = outer->Count();

    ComPtr<ISupportErrorInfo> part;
    ASSERT_HRESULT(S_OK, outer->QueryInterface(IID_ISupportErrorInfo, part.PutVoid()));
    EXPECT_HRESULT(S_OK, part->InterfaceSupportsErrorInfo(IID_IUnknown)) << "the inner's own method";
    EXPECT_EQ(outer->Count(), before + 1) << "a reference to the part counts on the outer";
    EXPECT_EQ(Identity(part.Get()), outerIdentity) << "the part's IUnknown is the outer's";
    EXPECT_TRUE(part.As<IPropertyNotifySink>()) << "the part reaches the outer's interfaces";
    {
        ComPtr<ISupportErrorInfo> copy = part;
        EXPECT_EQ(outer->Count(), before + 2);
    }
    part = nullptr;
    EXPECT_EQ(outer->Count(), before);

    // The inner goes with the outer's reference to it, and not before.
    EXPECT_FALSE(InnerGone());
    // This is the last reference to the aggregate, as part was cleared above. If the inner held a
    // counted reference to its outer, the two would keep each other alive and the flag would stay
    // false.
    outer = nullptr;
    EXPECT_TRUE(InnerGone());
}

} // namespace
