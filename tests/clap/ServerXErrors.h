#pragma once

// The X errors the X server sends to every client, seen through its RECORD extension on connections of the
// test's own: whether a request of a plug-in's really failed, whichever handler in its process took the
// error.

#include <X11/Xlib.h>

#include <map>

class ServerXErrors
{
  public:
    ServerXErrors();
    ~ServerXErrors();
    ServerXErrors(const ServerXErrors&) = delete;
    ServerXErrors& operator=(const ServerXErrors&) = delete;

    bool recording() const { return context != 0; }

    // The errors sent so far to the client that made the window.
    int sentToTheMakerOf(XID window);

  private:
    Display* control;
    Display* data;
    unsigned long context = 0;
    std::map<XID, int> perClient; // by the client's resource id base
};
