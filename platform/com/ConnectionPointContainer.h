#pragma once

// IConnectionPointContainer for a server object, listed in its ComObject like an interface:
//
//   class CThing : public Com::ComObject<Com::DispatchImpl<IThing>, Com::ConnectionPointContainer>
//   {
//   public:
//       CThing() : events_(this, DIID_IThingEvents) { AddConnectionPoint(&events_); }
//   private:
//       Com::ConnectionPoint events_;
//   };
//
// The connection points are members of the object; the container does not own them.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ConnectionPoint.h"

#include <vector>

namespace Com {

class PLATFORM_API ConnectionPointContainer : public IConnectionPointContainer
{
public:
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    // CONNECT_E_NOCONNECTION when the object has no connection point for riid.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

protected:
    ConnectionPointContainer() = default;
    ~ConnectionPointContainer() = default;
    // Call from the object's constructor, before the object is handed out.
    void AddConnectionPoint(ConnectionPoint* point) { points_.push_back(point); }

private:
    std::vector<ConnectionPoint*> points_;
};

// QueryInterface finds the container under IID_IConnectionPointContainer.
template <> struct InterfaceIid<ConnectionPointContainer> : InterfaceIid<IConnectionPointContainer>
{
};

} // namespace Com
