/*
 * Counts the X error packets the server sends to each client, by the client's resource id base,
 * through a RECORD context that the control connection creates and the data connection enables.
 * The callback runs only while sentToTheMakerOf processes the data connection's replies, so
 * perClient grows only then, on the calling thread. When any setup step fails, context stays 0 and
 * every count reads 0.
 */
#include "ServerXErrors.h"

#include <X11/extensions/record.h>

namespace
{
void intercepted(XPointer counts, XRecordInterceptData* recorded)
{
    // Every X error packet starts with a 0 byte; replies start with 1 and events with 2 or more.
    constexpr unsigned char errorPacket = 0;
    if (recorded->category == XRecordFromServer && recorded->data != nullptr &&
        recorded->data[0] == errorPacket)
        ++(*reinterpret_cast<std::map<XID, int>*>(counts))[recorded->id_base];
    XRecordFreeData(recorded);
}
} // namespace

ServerXErrors::ServerXErrors() : control(XOpenDisplay(nullptr)), data(XOpenDisplay(nullptr))
{
    int major = 0, minor = 0;
    if (control == nullptr || data == nullptr || XRecordQueryVersion(control, &major, &minor) == 0)
        return;
    XRecordRange* errors = XRecordAllocRange();
    if (errors == nullptr)
        return;
    errors->errors.first = 1;
    errors->errors.last = 255;
    XRecordClientSpec everyClient = XRecordAllClients;
    context = XRecordCreateContext(control, 0, &everyClient, 1, &errors, 1);
    XFree(errors);
    // Syncs so the server has made the context before the other connection enables it.
    XSync(control, False);
    if (context != 0 &&
        XRecordEnableContextAsync(data, context, intercepted, reinterpret_cast<XPointer>(&perClient)) == 0)
    {
        XRecordFreeContext(control, context);
        context = 0;
    }
}

ServerXErrors::~ServerXErrors()
{
    if (context != 0)
    {
        // Stops the intercepting on data before the context is freed and both connections close.
        XRecordDisableContext(control, context);
        XRecordFreeContext(control, context);
        XSync(control, False);
    }
    if (data != nullptr)
        XCloseDisplay(data);
    if (control != nullptr)
        XCloseDisplay(control);
}

int ServerXErrors::sentToTheMakerOf(XID window)
{
    if (context == 0)
        return 0;
    XRecordProcessReplies(data);
    // Keeps only the creator's base bits of the id, so any resource that client made leads to its
    // count.
    const XID base = window & XRecordIdBaseMask(control);
    const auto found = perClient.find(base);
    return found == perClient.end() ? 0 : found->second;
}
