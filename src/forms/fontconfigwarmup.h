#pragma once
// Loads the system's font configuration on a thread of its own while the application object
// connects to the window system, so that the first text a window lays out finds it ready:
// reading it takes about as long as bringing up an empty window.

#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp() = default;
    ~FontConfigWarmUp() { finish(); }
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Starts loading; does nothing when it was started before.
    void start();
    // Waits until loading is done.
    void finish();

private:
    std::thread loader_;
    bool started_ = false;
};
