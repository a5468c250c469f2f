#pragma once

// The model's global initialisation: COM on the constructing thread, the video and image files
// caches, the global events dispatcher and the effect catalogue. The first Init object creates
// them, the last one to go frees them. Every module of a program that uses the model holds one
// static Init object, so the state exists from static initialisation to static finalisation;
// the count is changed on that one thread only and has no lock.

namespace TimeLineEditing {

class Init
{
public:
    Init();
    ~Init();
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;
};

} // namespace TimeLineEditing
