#pragma once
// Every title a window has had since the watch began, in order. The watch asks for the window's
// property changes before it reads the first title, so a title that stands only for a moment
// between the first read and the first change is not lost, however seldom a busy machine lets
// the test look.
//
//   TestSupport::TitleWatch titles(display, window);
//   int at = titles.WaitFor(0, [](const std::string& t) { return t == "Ready"; }, 60);

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class TitleWatch
{
public:
    // window is the X window's id as xdotool prints it (decimal or 0x-prefixed hexadecimal).
    TitleWatch(const std::string& display, const std::string& window);
    ~TitleWatch();
    TitleWatch(const TitleWatch&) = delete;
    TitleWatch& operator=(const TitleWatch&) = delete;

    // False when the display or the window could not be watched.
    bool Started() const { return started_; }
    // The titles so far (WM_NAME), the one at the start first.
    std::vector<std::string> Titles() const;
    // Waits for a title after the first `after` that satisfies the test; its place, or -1 when
    // none came within the time.
    int WaitFor(int after, const std::function<bool(const std::string&)>& test, int seconds) const;
    // The title at a place WaitFor gave, or the last one for -1.
    std::string At(int place) const;

private:
    void Run(void* connection, unsigned long window, unsigned atom);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::string> titles_;
    bool started_ = false;
    bool stop_ = false;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace TestSupport
