// A CLAP host that ends its process while an instance of the module is alive, as a host's error path or
// crash handler does: it calls exit() without destroying the instance or calling the entry's deinit, and the
// module stays loaded. Its exit status is then the host's own (0 here) unless the module's teardown fails.
//
//   solk_clap_exiting_host <module> <case>
//
// The cases name what is alive at the exit: "created", "initialised", "processing", "editor" (open in a
// window of the host's on $DISPLAY), "own-loop" (a host without timers or descriptors, whose instance the
// module's own loop thread serves) and "two" (an instance of each kind, the first processing).
#include "ClapTestHost.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int refuse(const char* why)
{
    std::fprintf(stderr, "solk_clap_exiting_host: %s\n", why);
    return 2;
}

const clapabi::Plugin* createdPlugin(const ClapModule& module, ClapTestHost& host)
{
    return module.factory->createPlugin(module.factory, host.record(), module.descriptor()->id);
}

bool startProcessing(const clapabi::Plugin* plugin)
{
    if (!plugin->activate(plugin, 48000.0, 1, 256) || !plugin->startProcessing(plugin))
        return false;
    AudioBlock block(256, 2, 2);
    EventList events;
    EventSink sink;
    for (int i = 0; i < 20; ++i)
    {
        const auto process = block.process(events.input(), sink.output());
        if (plugin->process(plugin, &process) != clapabi::processContinue)
            return false;
    }
    return true;
}

// The editor in a plain X window of the host's, on a connection of the host's own that stays open.
bool openEditor(const clapabi::Plugin* plugin, ClapTestHost& host)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const ::Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 339, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    const auto* gui = static_cast<const clapabi::PluginGui*>(plugin->getExtension(plugin, clapabi::extGui));
    clapabi::Window parent{};
    parent.api = clapabi::windowApiX11;
    parent.x11 = window;
    if (gui == nullptr || !gui->create(plugin, clapabi::windowApiX11, false) ||
        !gui->setParent(plugin, &parent) || !gui->show(plugin))
        return false;
    host.pump(1000); // the editor paints, its timers run
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return refuse("usage: solk_clap_exiting_host <module> <case>");
    const std::string what = argv[2];
    if (what != "created" && what != "initialised" && what != "processing" && what != "editor" &&
        what != "own-loop" && what != "two")
        return refuse("unknown case");

    // Never destroyed: the host ends with the module loaded (its entry initialised), as a process that exits.
    auto* module = new ClapModule(argv[1]);
    if (!module->loaded())
        return refuse(module->error().c_str());

    auto* host = new ClapTestHost(what == "own-loop" ? kNoExtensions : HostOffers{});
    const auto* plugin = createdPlugin(*module, *host);
    if (plugin == nullptr)
        return refuse("no plug-in created");
    if (what != "created")
    {
        if (!plugin->init(plugin))
            return refuse("the plug-in's init failed");
        host->attach(plugin);
        host->pump(200);
    }

    if (what == "processing" && !startProcessing(plugin))
        return refuse("the plug-in did not process");
    if (what == "editor" && !openEditor(plugin, *host))
        return refuse("the editor did not open");
    if (what == "two")
    {
        if (!startProcessing(plugin))
            return refuse("the plug-in did not process");
        auto* other = new ClapTestHost(kNoExtensions);
        const auto* second = createdPlugin(*module, *other);
        if (second == nullptr || !second->init(second))
            return refuse("the second plug-in did not init");
        other->attach(second);
        host->pump(200);
    }

    std::fflush(stdout);
    std::exit(0);
}
