/*
 * Counts either the errors sent to each client or the requests each client sends, chosen once at
 * construction. rangeOf picks what the RECORD context intercepts, intercepted tallies each
 * matching piece by the client's resource id base into counts, and ofTheMakerOf first drains the
 * data connection so pieces waiting there are counted before it reads. The address of counts goes
 * to the callback, so it must not move while the context is enabled; the deleted copy operations
 * keep it in place.
 */
#include "ServerXRecord.h"

#include <X11/extensions/record.h>

namespace
{
void intercepted(XPointer counting, XRecordInterceptData* recorded)
{
    constexpr unsigned char errorPacket = 0;
    auto& counts = *reinterpret_cast<ServerXRecord::Counts*>(counting);
    // An error counts only when the piece from the server begins with the error packet's 0 byte; a
    // request counts once for each piece from a client that carries data.
    const bool counted = counts.what == ServerXRecord::What::errorsSent
                             ? recorded->category == XRecordFromServer && recorded->data != nullptr &&
                                   recorded->data[0] == errorPacket
                             : recorded->category == XRecordFromClient && recorded->data != nullptr;
    if (counted)
        ++counts.perClient[recorded->id_base];
    XRecordFreeData(recorded);
}

XRecordRange* rangeOf(ServerXRecord::What what)
{
    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr)
        return nullptr;
    if (what == ServerXRecord::What::errorsSent)
    {
        // Takes every error code from 1 to 255.
        range->errors.first = 1;
        range->errors.last = 255;
        return range;
    }
    // Core opcodes run from 1 to 127, and extension majors from 128 to 255 with every minor, so
    // every request a client sends falls in range.
    range->core_requests.first = 1;
    range->core_requests.last = 127;
    range->ext_requests.ext_major.first = 128;
    range->ext_requests.ext_major.last = 255;
    range->ext_requests.ext_minor.first = 0;
    range->ext_requests.ext_minor.last = 65535;
    return range;
}
} // namespace

ServerXRecord::ServerXRecord(What what)
    : control(XOpenDisplay(nullptr)), data(XOpenDisplay(nullptr)), counts{what, {}}
{
    int major = 0, minor = 0;
    if (control == nullptr || data == nullptr || XRecordQueryVersion(control, &major, &minor) == 0)
        return;
    XRecordRange* range = rangeOf(what);
    if (range == nullptr)
        return;
    XRecordClientSpec everyClient = XRecordAllClients;
    context = XRecordCreateContext(control, 0, &everyClient, 1, &range, 1);
    XFree(range);
    XSync(control, False);
    // If enabling fails, the context is freed and left at 0, so recording() is false and every
    // count reads 0.
    if (context != 0 &&
        XRecordEnableContextAsync(data, context, intercepted, reinterpret_cast<XPointer>(&counts)) == 0)
    {
        XRecordFreeContext(control, context);
        context = 0;
    }
}

ServerXRecord::~ServerXRecord()
{
    if (context != 0)
    {
        XRecordDisableContext(control, context);
        XRecordFreeContext(control, context);
        XSync(control, False);
    }
    if (data != nullptr)
        XCloseDisplay(data);
    if (control != nullptr)
        XCloseDisplay(control);
}

int ServerXRecord::ofTheMakerOf(XID window)
{
    if (context == 0)
        return 0;
    XRecordProcessReplies(data);
    // With a base mask of 0x1fe00000, window 0x04a00012 gives base 0x04a00000, the id_base that
    // intercepted records for that client's pieces.
    const XID base = window & XRecordIdBaseMask(control);
    const auto found = counts.perClient.find(base);
    return found == counts.perClient.end() ? 0 : found->second;
}
