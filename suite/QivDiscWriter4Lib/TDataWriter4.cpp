#include "suite/QivDiscWriter4Lib/TDataWriter4.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/RunningObjectTable.h"

namespace {

// A BSTR owned for one call.
Com::Bstr CallText(const UnicodeString& text)
{
    return Com::Bstr(text.c_str(), size_t(text.Length()));
}

} // namespace

TDataWriter4::TDataWriter4(TComponent* AOwner) : TComponent(AOwner) {}

TDataWriter4::~TDataWriter4()
{
    *alive_ = false;
    Disconnect();
}

void TDataWriter4::Connect()
{
    if (writer_) {
        return;
    }
    Com::ComPtr<IDataWriter4> writer;
    bool made = false;
    if (connectKind_ != TConnectKind::ckNewInstance) {
        Com::ComPtr<IUnknown> running;
        if (SUCCEEDED(GetActiveObject(CLSID_DataWriter4, nullptr, running.Put()))) {
            OLE_CHECK(running->QueryInterface(IID_IDataWriter4, writer.PutVoid()));
        } else if (connectKind_ == TConnectKind::ckRunningInstance) {
            OLE_CHECK(MK_E_UNAVAILABLE);
        }
    }
    if (!writer) {
        OLE_CHECK(CoCreateInstance(CLSID_DataWriter4, nullptr, CLSCTX_INPROC_SERVER, IID_IDataWriter4,
                                   writer.PutVoid()));
        made = true;
    }
    std::weak_ptr<bool> alive = alive_;
    auto sink =
        Com::DispatchSink::Create(DIID__IDataWriter4Events, [this, alive](DISPID member, const DISPPARAMS&) {
            if (member == DISPID_OnMediaChange) {
                TThread::Queue(nullptr, [this, alive] {
                    auto still = alive.lock();
                    if (still && *still && OnMediaChange) {
                        OnMediaChange(this);
                    }
                });
            }
            return S_OK;
        });
    OLE_CHECK(Com::Advise(writer.Get(), DIID__IDataWriter4Events, sink.Get(), &sinkCookie_));
    sink_ = Com::ComPtr<IDispatch>(static_cast<IDispatch*>(sink.Get()));
    if (made && connectKind_ == TConnectKind::ckRunningOrNew) {
        RegisterActiveObject(writer.Get(), CLSID_DataWriter4, ACTIVEOBJECT_WEAK, &runningCookie_);
    }
    writer_ = std::move(writer);
}

void TDataWriter4::Disconnect()
{
    if (!writer_) {
        return;
    }
    if (runningCookie_) {
        RevokeActiveObject(runningCookie_, nullptr);
        runningCookie_ = 0;
    }
    Com::ComPtr<IConnectionPointContainer> container;
    if (sinkCookie_ &&
        SUCCEEDED(writer_->QueryInterface(IID_IConnectionPointContainer, container.PutVoid()))) {
        Com::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(container->FindConnectionPoint(DIID__IDataWriter4Events, point.Put()))) {
            point->Unadvise(sinkCookie_);
        }
    }
    sinkCookie_ = 0;
    sink_ = nullptr;
    writer_ = nullptr;
}

IDataWriter4* TDataWriter4::DefaultInterface()
{
    Connect();
    return writer_.Get();
}

HRESULT TDataWriter4::ItemAdd(const UnicodeString& path)
{
    return DefaultInterface()->ItemAdd(CallText(path).Get());
}

HRESULT TDataWriter4::SetAdditionalParam(const UnicodeString& name, const VARIANT& value)
{
    return DefaultInterface()->SetAdditionalParam(CallText(name).Get(), value);
}

VARIANT TDataWriter4::GetAdditionalParam(const UnicodeString& name)
{
    Com::Variant value;
    OLE_CHECK_REPORT(DefaultInterface()->GetAdditionalParam(CallText(name).Get(), &value));
    return value.Detach();
}

#define QIV_READ(TYPE, NAME)                                                                                 \
    TYPE TDataWriter4::get_##NAME()                                                                          \
    {                                                                                                        \
        TYPE value = 0;                                                                                      \
        OLE_CHECK_REPORT(DefaultInterface()->get_##NAME(&value));                                            \
        return value;                                                                                        \
    }
#define QIV_READ_TEXT(NAME)                                                                                  \
    UnicodeString TDataWriter4::get_##NAME()                                                                 \
    {                                                                                                        \
        Com::Bstr value;                                                                                     \
        OLE_CHECK_REPORT(DefaultInterface()->get_##NAME(value.Out()));                                       \
        return UnicodeString(value.View());                                                                  \
    }
#define QIV_WRITE(TYPE, NAME)                                                                                \
    void TDataWriter4::set_##NAME(TYPE value)                                                                \
    {                                                                                                        \
        OLE_CHECK_REPORT(DefaultInterface()->put_##NAME(value));                                             \
    }
#define QIV_WRITE_TEXT(NAME)                                                                                 \
    void TDataWriter4::set_##NAME(const UnicodeString& value)                                                \
    {                                                                                                        \
        OLE_CHECK_REPORT(DefaultInterface()->put_##NAME(CallText(value).Get()));                             \
    }

QIV_READ(SHORT, driveCount)
QIV_READ(SHORT, driveNum)
QIV_WRITE(SHORT, driveNum)
QIV_READ_TEXT(driveLetter)
QIV_READ_TEXT(driveVendor)
QIV_READ_TEXT(driveModel)
QIV_READ(LONG, operation)
QIV_READ(LONG, writePhase)
QIV_READ(LONG, operationLastError)
QIV_READ(LONG, discType)
QIV_READ(LONG, cdState)
QIV_READ(LONG, cdATIPEnabled)
QIV_READ(LONG, cdATIPVolumeMaxSizeBytes)
QIV_READ(LONG, sectorSizeBytes)
QIV_READ(LONG, cdUsedSpaceBytes)
QIV_WRITE(LONG, cdWriteClosed)
QIV_READ(LONG, sectorsEsitmated)
QIV_READ(LONG, sectorsWritten)
QIV_READ(LONG, volumeImageSizeSectors)
QIV_READ(SHORT, volumeFileSystem)
QIV_WRITE(SHORT, volumeFileSystem)
QIV_WRITE_TEXT(volumeLabel)
QIV_WRITE_TEXT(volumePathToTempDirectory)
QIV_READ_TEXT(itemSource)
QIV_READ(LONG, itemType)
QIV_READ(LONG, itemID)
QIV_READ_TEXT(itemProcessingPath)
QIV_READ(SHORT, writeSpeedCount)
QIV_WRITE(SHORT, writeSpeedNum)
QIV_READ(LONG, writeSpeedValue)
QIV_WRITE_TEXT(logFileName)

void TDataWriter4::set_logFileEnabled(bool value)
{
    OLE_CHECK_REPORT(DefaultInterface()->put_logFileEnabled(value ? VARIANT_TRUE : VARIANT_FALSE));
}
