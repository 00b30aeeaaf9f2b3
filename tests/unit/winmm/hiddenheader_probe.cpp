// Built as the program is built, with one header of the service's insides or of a sound
// server's library: the build must fail, for the program sees the service through mmsystem.h
// alone.

#include "mmsystem.h"

#include HIDDEN_HEADER

int main()
{
    return 0;
}
