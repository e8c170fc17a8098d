#pragma once

// What the X server sends to or receives from every client, seen through its RECORD extension on connections
// of the test's own: whether a request of a plug-in's really failed, whichever handler in its process took
// the error, or how many requests a plug-in's connection made, whatever library in its process made them.

#include <X11/Xlib.h>

#include <map>

class ServerXRecord
{
  public:
    enum class What
    {
        errorsSent,   // the errors the server sends to each client
        requestsMade, // the requests each client sends, the extensions' included
    };

    explicit ServerXRecord(What what);
    ~ServerXRecord();
    ServerXRecord(const ServerXRecord&) = delete;
    ServerXRecord& operator=(const ServerXRecord&) = delete;

    bool recording() const { return context != 0; }

    // How many so far of the client that made the window.
    int ofTheMakerOf(XID window);

    // What the record counts: one of `what` by the client's resource id base.
    struct Counts
    {
        What what;
        std::map<XID, int> perClient;
    };

  private:
    Display* control;
    Display* data;
    unsigned long context = 0;
    Counts counts;
};
