#pragma once

// The preview render thread of a player frame: loads render descriptions into XML video sources
// away from the user-interface thread (opening the clips' files can take a while) and installs
// each one in the player there. Requests do not queue up: a new one replaces the one not yet
// taken, so a burst of edits loads only the last description.
//
// SetSourceXML is the timeline preview: the player keeps its time, or goes to the time given
// (-1.0 keeps it), and, when it was playing, goes on playing the new description. SetEffectXML previews one
// clip or effect, with a mode:
//   0  show the picture at the time, paused;
//   1  play from the time;
//   2  show the picture at the time and keep playing when the player was playing.
// A time of -1.0 keeps the player's current time. An empty description empties the preview:
// the player is left without a source. A request made with restart (flag) false waits while the
// player plays and takes effect when it stops or pauses; with true it takes effect at once.
//
// The calls are made on the user-interface thread; the thread initialises COM for itself and
// installs sources through Synchronize. The player frame must outlive the thread object.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"

#include <condition_variable>
#include <mutex>
#include <optional>

class TFramePlayer;

class TFramePlayerEx : public TThread
{
public:
    explicit TFramePlayerEx(TFramePlayer* player);
    // Drops what is not installed yet and waits for the thread.
    ~TFramePlayerEx() override;

    void SetSourceXML(const UnicodeString& xml, bool restart, double time = -1.0);
    void SetEffectXML(const UnicodeString& xml, int mode, bool flag, double time);
    // True while a request is waiting or being loaded.
    bool IsBusy();
    // The result of the last installed request: S_OK, or why its description did not load.
    HRESULT GetLastResult();

protected:
    void Execute() override;

private:
    struct Request
    {
        UnicodeString xml;
        int mode = 2;
        bool restart = true;
        double time = -1.0;
    };

    void Post(Request request);
    // On the user-interface thread: false when the request has to wait for the play to stop.
    bool Install(const Request& request, IQivXMLVideoSource* source);

    TFramePlayer* player_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    bool working_ = false;
    HRESULT lastResult_ = S_OK;
};
