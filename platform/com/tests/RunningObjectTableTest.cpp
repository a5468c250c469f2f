/*
 * Exercises RegisterActiveObject, GetActiveObject and RevokeActiveObject on one thread and then on
 * eight. A CRunning object sets a caller's flag in its destructor, so a test can tell whether the
 * table still holds a reference. Found objects come back as IUnknown and are compared with what
 * Identity returns. The first test's steps share two cookies and one class, so they only make
 * sense in the order written.
 */
#include "platform/com/Com.h"
#include "platform/testing/HResultText.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Com::ComPtr;

constexpr GUID kWriterClass = Platform::GuidLiteral("{5133E467-4331-433E-A43C-C36859385531}");
constexpr GUID kOtherClass = Platform::GuidLiteral("{A6D2F2DE-10B3-4394-B11A-4B737159CF6C}");

// An object that says when it goes.
class CRunning : public Com::ComObject<IPropertyNotifySink>
{
public:
    explicit CRunning(bool* gone) : gone_(gone) {}
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }

protected:
    ~CRunning() override { *gone_ = true; }

private:
    // Not owned. The flag must outlive the object, because the destructor writes through it,
    // possibly from inside RevokeActiveObject.
    bool* gone_;
};

// COM guarantees one pointer per object only for IUnknown, so both sides of a comparison must go
// through it. The reference taken here is dropped on return: the result serves for comparing while
// the caller keeps the object alive, not for calling.
IUnknown* Identity(IUnknown* p)
{
    ComPtr<IUnknown> u;
    p->QueryInterface(IID_IUnknown, u.PutVoid());
    return u.Get();
}

TEST(RunningObjectTableTest, FindsRegisteredObjectsUntilTheyAreRevoked)
{
    bool firstGone = false, secondGone = false;
    ComPtr<IPropertyNotifySink> first = ComPtr<IPropertyNotifySink>::Adopt(new CRunning(&firstGone));
    ComPtr<IPropertyNotifySink> second = ComPtr<IPropertyNotifySink>::Adopt(new CRunning(&secondGone));
    DWORD firstCookie = 0, secondCookie = 0;

    // Each step and what GetActiveObject finds for the writer's class afterwards.
    struct Step
    {
        const char* what;
        std::function<HRESULT()> run;
        HRESULT result;
        IPropertyNotifySink* found; // null: MK_E_UNAVAILABLE
    };
    // The lambdas capture the cookies by reference, since a later step revokes the value that an
    // earlier one stored. With both objects registered the first is found; once its cookie is
    // revoked the second is, and a failed step leaves that answer unchanged.
    const std::vector<Step> steps = {
        {"nothing runs yet", [] { return S_OK; }, S_OK, nullptr},
        {"the first registers strongly",
         [&] { return RegisterActiveObject(first.Get(), kWriterClass, ACTIVEOBJECT_STRONG, &firstCookie); },
         S_OK, first.Get()},
        {"the second registers weakly",
         [&] { return RegisterActiveObject(second.Get(), kWriterClass, ACTIVEOBJECT_WEAK, &secondCookie); },
         S_OK, first.Get()},
        {"the first is revoked", [&] { return RevokeActiveObject(firstCookie, nullptr); }, S_OK,
         second.Get()},
        {"a cookie revoked twice", [&] { return RevokeActiveObject(firstCookie, nullptr); }, E_INVALIDARG,
         second.Get()},
        {"an unknown flag",
         [&] {
             // 2 is neither ACTIVEOBJECT_STRONG (0) nor ACTIVEOBJECT_WEAK (1).
             DWORD c = 0;
             return RegisterActiveObject(first.Get(), kWriterClass, 2, &c);
         },
         E_INVALIDARG, second.Get()},
        {"the second is revoked", [&] { return RevokeActiveObject(secondCookie, nullptr); }, S_OK, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_HRESULT(s.result, s.run());
        ComPtr<IUnknown> found;
        EXPECT_HRESULT(s.found ? S_OK : MK_E_UNAVAILABLE,
                       GetActiveObject(kWriterClass, nullptr, found.Put()));
        EXPECT_EQ(found.Get(), s.found ? Identity(s.found) : nullptr);
        ComPtr<IUnknown> other;
        EXPECT_HRESULT(MK_E_UNAVAILABLE, GetActiveObject(kOtherClass, nullptr, other.Put()))
            << "classes are kept apart";
    }
    EXPECT_NE(firstCookie, 0u);
    EXPECT_NE(firstCookie, secondCookie);

    // The table keeps a registered object alive, whichever kind, and lets go on revoking.
    DWORD cookie = 0;
    ASSERT_HRESULT(S_OK, RegisterActiveObject(first.Get(), kWriterClass, ACTIVEOBJECT_WEAK, &cookie));
    // The steps ended with no registration left, so from here the new one holds the last
    // reference.
    first = nullptr;
    EXPECT_FALSE(firstGone);
    ComPtr<IUnknown> running;
    ASSERT_HRESULT(S_OK, GetActiveObject(kWriterClass, nullptr, running.Put()));
    EXPECT_TRUE(running.As<IPropertyNotifySink>()) << "the running object answers for its interfaces";
    // This reference has to go before the revoke, or the object would survive it and firstGone
    // would stay false.
    running = nullptr;
    EXPECT_HRESULT(S_OK, RevokeActiveObject(cookie, nullptr));
    EXPECT_TRUE(firstGone);
    second = nullptr;
    EXPECT_TRUE(secondGone);

    // A non-null start value that is never dereferenced; it shows that a failed lookup still
    // clears the out parameter.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_HRESULT(E_INVALIDARG, RegisterActiveObject(nullptr, kWriterClass, 0, &cookie));
    EXPECT_HRESULT(E_INVALIDARG, GetActiveObject(kWriterClass, nullptr, nullptr));
    EXPECT_HRESULT(MK_E_UNAVAILABLE, GetActiveObject(kWriterClass, nullptr, &none));
    EXPECT_EQ(none, nullptr);
}

TEST(RunningObjectTableTest, ThreadsRegisterAndRevokeAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            // A class of its own per thread, so each finds its own object (whose end it checks).
            GUID clsid = kOtherClass;
            // Threads 0 to 7 differ only in Data1, which makes eight distinct class ids.
            clsid.Data1 = static_cast<DWORD>(t);
            for (int i = 0; i < 200; ++i) {
                bool gone = false;
                ComPtr<IPropertyNotifySink> object = ComPtr<IPropertyNotifySink>::Adopt(new CRunning(&gone));
                DWORD cookie = 0;
                ASSERT_HRESULT(S_OK, RegisterActiveObject(object.Get(), clsid, ACTIVEOBJECT_STRONG, &cookie));
                ComPtr<IUnknown> found;
                ASSERT_HRESULT(S_OK, GetActiveObject(clsid, nullptr, found.Put()));
                ASSERT_EQ(found.Get(), Identity(object.Get()));
                // With both local references dropped, the table has the last one, so the revoke
                // itself must destroy the object before it returns.
                found = nullptr;
                object = nullptr;
                ASSERT_HRESULT(S_OK, RevokeActiveObject(cookie, nullptr));
                ASSERT_TRUE(gone);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Runs after the joins, so a registration that a revoke had missed would still be found here.
    for (int t = 0; t < 8; ++t) {
        GUID clsid = kOtherClass;
        clsid.Data1 = static_cast<DWORD>(t);
        ComPtr<IUnknown> found;
        EXPECT_HRESULT(MK_E_UNAVAILABLE, GetActiveObject(clsid, nullptr, found.Put()));
    }
}

} // namespace
