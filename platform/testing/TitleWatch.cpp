#include "platform/testing/TitleWatch.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

namespace {

std::string ReadTitle(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    std::string title;
    if (reply && reply->format == 8) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return title;
}

} // namespace

TitleWatch::TitleWatch(const std::string& display, const std::string& window)
{
    const unsigned long id = std::strtoul(window.c_str(), nullptr, 0);
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c) || id == 0 || pipe(wake_) != 0) {
        if (c) {
            xcb_disconnect(c);
        }
        return;
    }
    // The changes are asked for first and the title read after, so no change falls between.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, static_cast<xcb_window_t>(id), XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        xcb_disconnect(c);
        return;
    }
    titles_.push_back(ReadTitle(c, static_cast<xcb_window_t>(id), XCB_ATOM_WM_NAME));
    started_ = true;
    thread_ = std::thread([this, c, id] { Run(c, id, XCB_ATOM_WM_NAME); });
}

TitleWatch::~TitleWatch()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        const char byte = 0;
        (void)!write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : wake_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void TitleWatch::Run(void* connection, unsigned long window, unsigned atom)
{
    auto* c = static_cast<xcb_connection_t*>(connection);
    for (;;) {
        // Events already read off the connection are taken before waiting on its descriptor.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool title = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                               reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom;
            std::free(event);
            if (title) {
                std::string now = ReadTitle(c, static_cast<xcb_window_t>(window), atom);
                std::lock_guard<std::mutex> hold(lock_);
                titles_.push_back(std::move(now));
                changed_.notify_all();
            }
        }
        if (xcb_connection_has_error(c)) {
            break;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stop_) {
                break;
            }
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents) {
            break;
        }
    }
    xcb_disconnect(c);
}

std::vector<std::string> TitleWatch::Titles() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return titles_;
}

int TitleWatch::WaitFor(int after, const std::function<bool(const std::string&)>& test, int seconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock<std::mutex> hold(lock_);
    size_t next = after > 0 ? size_t(after) : 0;
    for (;;) {
        for (; next < titles_.size(); ++next) {
            if (test(titles_[next])) {
                return int(next);
            }
        }
        if (changed_.wait_until(hold, until) == std::cv_status::timeout) {
            for (; next < titles_.size(); ++next) {
                if (test(titles_[next])) {
                    return int(next);
                }
            }
            return -1;
        }
    }
}

std::string TitleWatch::At(int place) const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (place >= 0 && size_t(place) < titles_.size()) {
        return titles_[size_t(place)];
    }
    return titles_.empty() ? "" : titles_.back();
}

} // namespace TestSupport
