// The tape transport of a DV camcorder on IEEE 1394.

#include "suite/QivDxGrab4/AvcTransport.h"

#include "suite/QivGrabDv/QivGrabDv.h"

#include <libavc1394/avc1394.h>
#include <libavc1394/avc1394_vcr.h>
#include <libraw1394/raw1394.h>

#include <cstdio>

namespace DxCapture {

struct AvcTransport::State
{
    raw1394handle_t handle = nullptr;
    nodeid_t node = 0;
};

std::unique_ptr<AvcTransport> AvcTransport::Open(std::string& error)
{
    raw1394handle_t handle = raw1394_new_handle();
    if (!handle) {
        error = "This machine has no IEEE 1394 (FireWire) access (raw1394).";
        return nullptr;
    }
    raw1394_portinfo ports[16];
    int count = raw1394_get_port_info(handle, ports, 16);
    for (int port = 0; port < count && port < 16; ++port) {
        if (raw1394_set_port(handle, port) < 0) {
            continue;
        }
        int nodes = raw1394_get_nodecount(handle);
        for (int n = 0; n < nodes; ++n) {
            nodeid_t node = nodeid_t(0xffc0 | n);
            if (node == raw1394_get_local_id(handle)) {
                continue;
            }
            if (avc1394_check_subunit_type(handle, node, AVC1394_SUBUNIT_TYPE_VCR)) {
                std::unique_ptr<AvcTransport> transport(new AvcTransport());
                transport->state_ = std::make_unique<State>();
                transport->state_->handle = handle;
                transport->state_->node = node;
                return transport;
            }
        }
        // The next port needs a handle of its own.
        raw1394_destroy_handle(handle);
        handle = raw1394_new_handle();
        if (!handle) {
            break;
        }
    }
    if (handle) {
        raw1394_destroy_handle(handle);
    }
    error = "No DV tape recorder answers on the IEEE 1394 bus.";
    return nullptr;
}

AvcTransport::~AvcTransport()
{
    if (state_ && state_->handle) {
        raw1394_destroy_handle(state_->handle);
    }
}

bool AvcTransport::Command(LONG code)
{
    raw1394handle_t h = state_->handle;
    nodeid_t n = state_->node;
    switch (code) {
    case QivDvPlay:
        avc1394_vcr_play(h, n);
        return true;
    case QivDvStop:
        avc1394_vcr_stop(h, n);
        return true;
    case QivDvPause:
        avc1394_vcr_pause(h, n);
        return true;
    case QivDvForward:
        avc1394_vcr_trick_play(h, n, 8); // fast play forward, the picture shown
        return true;
    case QivDvRewind:
        avc1394_vcr_trick_play(h, n, -8);
        return true;
    case QivDvForwardFastest:
        avc1394_vcr_forward(h, n); // wind
        return true;
    case QivDvRewindFastest:
        avc1394_vcr_rewind(h, n);
        return true;
    case QivDvStepForward:
        avc1394_vcr_next(h, n);
        return true;
    case QivDvStepRewind:
        avc1394_vcr_previous(h, n);
        return true;
    default:
        return false;
    }
}

LONG AvcTransport::Status()
{
    quadlet_t status = avc1394_vcr_status(state_->handle, state_->node);
    quadlet_t state = status & 0x0000FF00;
    quadlet_t mode = status & 0x000000FF;
    switch (state) {
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_PLAY:
        if (mode == AVC1394_VCR_OPERAND_PLAY_FORWARD) {
            return QivDvPlay;
        }
        if (mode == AVC1394_VCR_OPERAND_PLAY_FORWARD_PAUSE ||
            mode == AVC1394_VCR_OPERAND_PLAY_REVERSE_PAUSE) {
            return QivDvPause;
        }
        // 0x40 to 0x4F and 0x65 play backwards; the other play modes forwards.
        return (mode >= 0x40 && mode <= 0x4F) || mode == AVC1394_VCR_OPERAND_PLAY_REVERSE ? QivDvRewind
                                                                                          : QivDvForward;
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_WIND:
        if (mode == AVC1394_VCR_OPERAND_WIND_STOP) {
            return QivDvStop;
        }
        if (mode == AVC1394_VCR_OPERAND_WIND_FAST_FORWARD) {
            return QivDvForwardFastest;
        }
        return QivDvRewindFastest;
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_RECORD:
        return 6;
    default:
        return 0;
    }
}

bool AvcTransport::Cassette()
{
    quadlet_t state = avc1394_vcr_status(state_->handle, state_->node) & 0x0000FF00;
    return state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_PLAY ||
           state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_WIND ||
           state == AVC1394_VCR_RESPONSE_TRANSPORT_STATE_RECORD;
}

bool AvcTransport::TimeCode(ULONG& hour, ULONG& minute, ULONG& second)
{
    char text[16] = {};
    if (avc1394_vcr_get_timecode2(state_->handle, state_->node, text) < 0) {
        return false;
    }
    unsigned h = 0, m = 0, s = 0, f = 0;
    if (std::sscanf(text, "%u:%u:%u:%u", &h, &m, &s, &f) < 3) {
        return false;
    }
    hour = h;
    minute = m;
    second = s;
    return true;
}

} // namespace DxCapture
