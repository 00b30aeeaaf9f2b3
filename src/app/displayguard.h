#pragma once
// While the application object is made: a toolkit that finds no display to open ends the
// program with one line that says so and exit status 1, instead of aborting with a core dump
// and advice to reinstall.

#include <QtGlobal>

class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    QtMessageHandler previous_;
};
